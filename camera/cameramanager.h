#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointF>
#include <QString>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "camera/capturedevice.h"

class QThread;

// The one owner of the camera: opens it by index, reads and sets its
// properties, corrects frames (undistortion, then the perspective onto the
// marking field) and runs the capture thread whose latest overlay frame the
// canvas polls. It also holds the whole calibration: chessboard, trace points,
// camera matrix, distortion coefficients, the maps and the homography built
// from them, and "CameraCalibrate.json" in the application folder.
//
// Pixels: trace points are in pixels of the undistorted frame enlarged by 1.2;
// the overlay image is 3 pixels per millimetre, its top-left pixel at the
// field's top-left corner.
class CameraManager
{
public:
    static CameraManager* getInstance();
    ~CameraManager();

    bool init();
    void destroy();
    void closeCamera();

    int getCameraCount();
    bool openCamera(int index);
    bool isCameraOpen() const;
    bool setCameraParam(int propId, double value);
    double getCameraParam(int propId);
    bool resetCameraParam();
    QImage captureOneRawImage();
    QImage cvFrameToQImage(cv::Mat& frame, bool copy, QString debugPath);

    void startVideoThread();
    void stopVideoThread();
    bool isVideoThreadRun() const { return videoThreadRun; }
    // Copy of the latest overlay frame under a try-lock; null when the lock
    // is busy or no frame exists yet.
    QImage getLatestCorrectImage();

    // Correction (undistortion maps and overlay homography).
    void initCorrectParam();
    QImage captureAndCorrectOneNormalImage(bool perspective);
    QImage correctNormalImage(cv::Mat& frame, bool perspective);
    cv::Mat cropWithCenterAndPadding(cv::Mat& frame, bool perspective);
    // Plane 1 (low) or 2 (high); returns whether the calibration file was written.
    bool setTracePoints(int plane, int heightMM, QList<QPointF> points);
    std::vector<cv::Point2f> parallelogramToRect(std::vector<cv::Point2f> points);
    bool hasOverlay() const;

    // Chessboard calibration.
    void initObjs();
    bool captureOneImageAndFindCorners(QImage& image);
    bool findImageCorners(cv::Mat& image, bool save);
    bool findImageCorners(QString path, bool save);
    void clearFindCorners();
    int findCornersCount() const { return int(imagePointsList.size()); }
    double calibrateNormalCamera();
    // The same calibration in three steps, so that the long middle one can
    // run on a worker thread: take copies the views on the GUI thread (none
    // when they are fewer than minCalibrateImages), run touches nothing of
    // the manager, apply stores, writes and uses a result on the GUI thread
    // and returns its RMS (1000 without one, nothing changed).
    struct CalibrationRun {
        std::vector<std::vector<cv::Point3f>> objectPoints;
        std::vector<std::vector<cv::Point2f>> imagePoints;
        cv::Size frameSize;  // px
        cv::Mat matrix;
        cv::Mat coeffs;
        double rms = 1000;  // px; 1000 until run() found a result
    };
    CalibrationRun takeCalibrationRun() const;
    static void runCalibration(CalibrationRun& run);
    double applyCalibration(const CalibrationRun& run);
    bool isImageClear(const cv::Mat& image, double threshold);
    bool arePointsDiverse(const std::vector<cv::Point2f>& corners, cv::Size boardSize);

    // Calibration file.
    std::string getCameraCalibrateFile();
    bool readCameraCalibrateFromFile();
    // Why the last read refused a file that is there (naming it, in the
    // user's language), for the window to tell; empty after a read that
    // took the file and when there is no file.
    QString calibrationRefusal() const { return m_strCalibrationRefusal; }
    // Replaces the file in one step; false when any byte did not reach the
    // disk, the earlier file then untouched. Changes no member but the two below.
    bool writeCameraCalibrateToFile();
    // Whether the last write of the calibration file succeeded, and if not,
    // why (the system's words, with the path), for the window to show.
    bool lastWriteOk() const { return m_bLastWriteOk; }
    QString lastWriteError() const { return m_strLastWriteError; }

    // The machine's copy (232 bytes, 29 little-endian doubles).
    QByteArray createCameraCalibrateDataToDev();
    // False only when a full record was taken and the file could not be
    // written (lastWriteError() says why); no record or a short one is no failure.
    bool updateDevCameraCalibrateToFile(QMap<uchar, QByteArray> extData);

    // Puts every member back to the constructor's values (tests).
    void resetToDefaults();

    int minCalibrateImages = 6;
    int videoIntervalMs = 100;  // capture thread pause and overlay refresh, ms
    bool rectTestCreated = false;
    double rectTestSizeMM = 150;
    double lensSizeMM = 340;
    std::atomic<bool> captureOk{true};
    std::unique_ptr<CaptureDevice> capture;
    bool cameraDebug = false;
    int boardWidth = 10;
    int boardHeight = 7;
    float squareSize = 15.0f;
    double cameraFrameWidth = 1280;
    double cameraFrameHeight = 960;
    int cameraLowMM = 1;
    int cameraHighMM = 25;
    int cameraFindMM = 9;
    std::vector<cv::Point2f> cameraLowPoints;
    std::vector<cv::Point2f> cameraHightPoints;
    std::vector<cv::Point2f> cameraFindPoints;
    cv::Mat cameraMatrix;
    cv::Mat cameraDistCoeffs;
    double cameraRMS = 100.0;
    cv::Mat undistortMap1;
    cv::Mat undistortMap2;
    cv::Mat overlayHomography;
    double correctImageSize = 1020;
    std::vector<std::vector<cv::Point3f>> objectPointsList;
    std::vector<std::vector<cv::Point2f>> imagePointsList;
    std::vector<cv::Point3f> boardObjectPoints;
    QThread* videoThread = nullptr;
    std::atomic<bool> videoThreadRun{false};
    QMutex imageMutex;
    QImage latestCorrectImage;

private:
    CameraManager();
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    void videoThreadFunc();
    bool readFrame(cv::Mat& frame);
    QString debugDir(const char* folder) const;
    void saveDebugImage(const cv::Mat& image, const char* folder, const QString& name = QString());

    // The capture device is used from the GUI thread, the open worker and the
    // capture thread; every read and property access holds this lock.
    mutable QMutex m_deviceMutex;
    // Guards the maps and the homography, which the GUI thread replaces while
    // the capture thread corrects with them.
    mutable QMutex m_correctMutex;
    std::atomic<bool> m_bDeviceOpen{false};  // capture is open; read without the device lock
    bool m_bLastWriteOk = true;
    QString m_strLastWriteError;
    QString m_strCalibrationRefusal;
};
