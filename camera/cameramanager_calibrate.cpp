/*
 * Calibrates the camera from several views of a chessboard. A view that passes findImageCorners
 * adds one entry to imagePointsList and one to objectPointsList, so an index means the same view
 * in both. calibrateNormalCamera copies the lists into a run, solves it and puts the result in
 * force. initObjs has to fill boardObjectPoints before the first view, because an accepted view
 * stores a copy of it.
 */
#include "camera/cameramanager.h"

#include <QDebug>

#include <cfloat>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/services/opencvio.h"
#include "app/services/utils.h"

namespace {
constexpr int kChessboardFlags = cv::CALIB_CB_ADAPTIVE_THRESH | cv::CALIB_CB_NORMALIZE_IMAGE | cv::CALIB_CB_FAST_CHECK;
// Six radial terms with the rational model, two tangential and four thin prism terms make the 12.
constexpr int kCalibrateFlags = cv::CALIB_RATIONAL_MODEL | cv::CALIB_THIN_PRISM_MODEL;  // 12 coefficients
} // namespace

// Lists the corners row by row, the order in which findChessboardCorners reports them, so point k
// of a view pairs with point k here. With boardWidth 9 and squareSize 20, index 10 is i = 1, j =
// 1, which gives (20, 20, 0).
void CameraManager::initObjs()
{
    boardObjectPoints.clear();
    for (int i = 0; i < boardHeight; ++i)
        for (int j = 0; j < boardWidth; ++j)
            boardObjectPoints.emplace_back(j * squareSize, i * squareSize, 0.0f);
}

bool CameraManager::captureOneImageAndFindCorners(QImage& image)
{
    cv::Mat frame;
    if (!readFrame(frame))
        return false;
    // Saved before the search, so a frame in which no board is found can still be looked at.
    if (cameraDebug)
        saveDebugImage(frame, "camera_calibrate_temp");
    if (!findImageCorners(frame, true))
        return false;
    // The search takes the frame by reference, so in debug mode this picture carries the drawn
    // corners. On failure image keeps its old content.
    image = cvFrameToQImage(frame, true, QString());
    return true;
}

bool CameraManager::findImageCorners(cv::Mat& image, bool save)
{
    if (image.empty())
        return false;
    std::vector<cv::Point2f> corners;
    try {
        cv::Mat gray;
        if (image.channels() == 3)
            cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
        else if (image.channels() == 4)
            cv::cvtColor(image, gray, cv::COLOR_BGRA2GRAY);
        else if (image.channels() == 1)
            gray = image.clone();
        else
            return false;
        // Works in place on gray, which is why the one-channel case clones: a shared buffer would
        // change the caller's picture. Only 8-bit data is accepted; a 16-bit file throws and ends
        // as false.
        cv::equalizeHist(gray, gray);
        const cv::Size pattern(boardWidth, boardHeight);
        if (!cv::findChessboardCorners(gray, pattern, corners, kChessboardFlags))
            return false;
        // The window is a half size: each corner is refined within 23 x 23 pixels, until it moves
        // less than 0.01 pixel or 40 rounds are done.
        cv::cornerSubPix(gray, corners, cv::Size(11, 11), cv::Size(-1, -1),
                         cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 40, 0.01));
    } catch (const cv::Exception& e) {
        qDebug() << "OpenCV 异常：" << e.what();
        return false;
    }
    imagePointsList.push_back(corners);
    objectPointsList.push_back(boardObjectPoints);
    if (save && cameraDebug)
        saveDebugImage(image, "camera_calibrate");
    // Debug mode marks the corners on the picture handed back; it opens no
    // window and waits for nothing.
    if (cameraDebug)
        cv::drawChessboardCorners(image, cv::Size(boardWidth, boardHeight), corners, true);
    return true;
}

bool CameraManager::findImageCorners(QString path, bool save)
{
    cv::Mat image;
    // Keeps the file's own channels, hence the gray and alpha cases in the overload above.
    image = OpenCvIo::imread(path.toUtf8().toStdString(), cv::IMREAD_UNCHANGED);
    if (image.empty())
        return false;
    if (!findImageCorners(image, save)) {
        qDebug() << "未发现corners!" << path;
        return false;
    }
    return true;
}

void CameraManager::clearFindCorners()
{
    imagePointsList.clear();
    objectPointsList.clear();
}

double CameraManager::calibrateNormalCamera()
{
    CalibrationRun run = takeCalibrationRun();
    runCalibration(run);
    return applyCalibration(run);
}

CameraManager::CalibrationRun CameraManager::takeCalibrationRun() const
{
    CalibrationRun run;
    // Too few views: an empty run, which calibrates nothing.
    if (int(objectPointsList.size()) < minCalibrateImages)
        return run;
    // Copies, so views added or cleared later do not change this run.
    run.objectPoints = objectPointsList;
    run.imagePoints = imagePointsList;
    run.frameSize = cv::Size(int(cameraFrameWidth), int(cameraFrameHeight));
    return run;
}

void CameraManager::runCalibration(CalibrationRun& run)
{
    // Stands for "not calibrated". It is replaced only at the end, together with matrix, so an
    // empty matrix tells applyCalibration that nothing was solved.
    run.rms = 1000;
    if (run.objectPoints.empty() || run.objectPoints.size() != run.imagePoints.size())
        return;
    cv::Mat matrix, coeffs = cv::Mat::zeros(12, 1, CV_64F);
    std::vector<cv::Mat> rvecs, tvecs;
    double rms = 0;
    try {
        rms = cv::calibrateCamera(run.objectPoints, run.imagePoints, run.frameSize, matrix, coeffs, rvecs, tvecs,
                                  kCalibrateFlags,
                                  cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 30, DBL_EPSILON));
    } catch (const cv::Exception& e) {
        // A degenerate set of views: the calibration in force stays.
        qDebug() << "OpenCV 异常：" << e.what();
        return;
    }
    if (!std::isfinite(rms) || matrix.empty()) {
        qDebug() << "Calibration failed, rms" << rms;
        return;
    }
    run.matrix = matrix;
    // One column of 12 rows; initCorrectParam builds no maps from any other count.
    run.coeffs = coeffs.reshape(1, 12);
    run.rms = rms;
}

double CameraManager::applyCalibration(const CalibrationRun& run)
{
    if (run.matrix.empty())
        return 1000;
    // All three are set before the write, which stores them. A high rms is only logged: a run at
    // 1.4 is still put in force.
    cameraMatrix = run.matrix;
    cameraDistCoeffs = run.coeffs;
    cameraRMS = run.rms;
    if (run.rms > 1.0)
        qDebug() << "Calibration rms > 1.0, indicate unreliable parameters" << run.rms;
    else
        qDebug() << "Calibration rms < 1.0" << run.rms;
    // Read back only a file just written: an older file must not replace the
    // new calibration.
    if (writeCameraCalibrateToFile())
        readCameraCalibrateFromFile();
    // Comes last, since the read may have replaced the matrix and frame size that the maps are
    // built from.
    initCorrectParam();
    return run.rms;
}

// Sharp edges give a few large gradients among many small ones, so their spread is wide; blur
// narrows it. An evenly gray picture has spread 0.
bool CameraManager::isImageClear(const cv::Mat& image, double threshold)
{
    cv::Mat gray, gx, gy, magnitude;
    if (image.channels() == 3)
        cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
    else if (image.channels() == 4)
        cv::cvtColor(image, gray, cv::COLOR_BGRA2GRAY);
    else
        gray = image;
    // Float output keeps negative slopes, which 8-bit output would cut to 0, and cv::magnitude
    // needs it.
    cv::Sobel(gray, gx, CV_32F, 1, 0, 3);
    cv::Sobel(gray, gy, CV_32F, 0, 1, 3);
    cv::magnitude(gx, gy, magnitude);
    cv::Scalar mean, stddev;
    cv::meanStdDev(magnitude, mean, stddev);
    return stddev[0] > threshold;
}

bool CameraManager::arePointsDiverse(const std::vector<cv::Point2f>& corners, cv::Size boardSize)
{
    const size_t w = size_t(boardSize.width);
    const size_t h = size_t(boardSize.height);
    if (corners.size() < 4 || w < 1 || h < 1 || w * h > corners.size())
        return false;
    // The vectors run along the first row and down the first column. For a 9 x 6 board they end at
    // corners 8 and 45.
    const cv::Point2f a = corners[w - 1] - corners[0];
    const cv::Point2f b = corners[w * (h - 1)] - corners[0];
    const double na = std::hypot(a.x, a.y), nb = std::hypot(b.x, b.y);
    // A board one corner wide or high gives a zero vector, which has no angle.
    if (na == 0 || nb == 0)
        return false;
    // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp. Vectors
    // (100, 0) and (100, 20) are about 11 degrees apart, so that view is refused as too slanted.
    const double angle = std::acos(std::max(-1.0, std::min(1.0, (a.x * b.x + a.y * b.y) / (na * nb)))) * 180 / CV_PI;
    return angle > 20 && angle < 160;
}
