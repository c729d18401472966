/*
 * Turns raw camera frames into undistorted pictures and, on request, into a square overlay of the
 * lens field. initCorrectParam prepares the remap tables and the homography from the calibration
 * and the low trace points, and has to run again whenever one of these changes. correctNormalImage
 * then applies them to a frame: undistortion first, the perspective warp second, because the trace
 * points are used as positions in the undistorted frame. m_correctMutex guards the prepared data,
 * and is held only while it is handed over.
 */
#include "camera/cameramanager.h"

#include <QDebug>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace {
constexpr double kFrameEnlarge = 1.2;      // undistorted frame is 1.2 x the camera frame
constexpr double kOverlayPxPerMm = 3.0;    // overlay image resolution
constexpr double kRansacThreshold = 3.0;
constexpr int kRansacIterations = 2000;
constexpr double kRansacConfidence = 0.995;
} // namespace

bool CameraManager::hasOverlay() const
{
    QMutexLocker lock(&m_correctMutex);
    return !overlayHomography.empty();
}

void CameraManager::initCorrectParam()
{
    const int w = int(cameraFrameWidth);
    const int h = int(cameraFrameHeight);
    // A 1920 x 1080 camera gives 2304 x 1296, leaving room for picture parts that undistortion
    // pushes outwards.
    const int w2 = int(w * kFrameEnlarge);
    const int h2 = int(h * kFrameEnlarge);
    cv::Mat map1, map2, homography;
    const bool intrinsicsOk = cameraMatrix.rows == 3 && cameraMatrix.cols == 3 && cameraMatrix.type() == CV_64F
                              && cameraDistCoeffs.total() == 12 && cameraDistCoeffs.type() == CV_64F;
    if (w > 0 && h > 0 && intrinsicsOk) {
        // A clone, because a plain cv::Mat assignment shares its data and the shift would then
        // move the stored cameraMatrix further on every call.
        cv::Mat newMatrix = cameraMatrix.clone();
        // Moves the optical centre by half the added size, 192 and 108 pixels in that example, so
        // the picture stays centred in the larger frame.
        newMatrix.at<double>(0, 2) += (w2 - w) * 0.5;
        newMatrix.at<double>(1, 2) += (h2 - h) * 0.5;
        try {
            cv::initUndistortRectifyMap(cameraMatrix, cameraDistCoeffs, cv::Mat(), newMatrix, cv::Size(w2, h2),
                                        CV_32FC1, map1, map2);
        } catch (const cv::Exception& e) {
            qDebug() << "camera undistortion maps not built:" << e.what();
            // Both go, since correctNormalImage looks only at map1 to decide whether to remap.
            map1.release();
            map2.release();
        }
    } else {
        qDebug() << "camera calibration unusable: frame" << w << "x" << h << "matrix" << cameraMatrix.rows << "x"
                 << cameraMatrix.cols << "coefficients" << int(cameraDistCoeffs.total());
    }

    // With lensSizeMM 100 and rectTestSizeMM 60, the overlay is 300 pixels wide, side is 180 and o
    // is 60, so the test square runs from (60, 60) to (240, 240).
    const double s = kOverlayPxPerMm * lensSizeMM;
    const double side = rectTestSizeMM * s / lensSizeMM;
    const double o = (s - side) * 0.5;
    // Clockwise from the top left; cameraLowPoints must follow the same order, or the overlay
    // comes out turned or mirrored.
    const std::vector<cv::Point2f> square = {cv::Point2f(o, o), cv::Point2f(o + side, o),
                                             cv::Point2f(o + side, o + side), cv::Point2f(o, o + side)};
    const std::vector<cv::Point2f> corners = {cv::Point2f(0, 0), cv::Point2f(s, 0), cv::Point2f(s, s),
                                              cv::Point2f(0, s)};
    // The homography needs the four corners of the test square; without them
    // the frames are still undistorted but no overlay is shown.
    if (cameraLowPoints.size() == 4) {
        try {
            // Maps overlay pixels to the camera frame. Four pairs are the least a homography
            // needs, so RANSAC has none to spare.
            const cv::Mat h1 = cv::findHomography(square, cameraLowPoints, cv::RANSAC, kRansacThreshold, cv::noArray(),
                                                  kRansacIterations, kRansacConfidence);
            if (!h1.empty()) {
                std::vector<cv::Point2f> seen;
                // Finds where the corners of the whole field lie in the camera frame; pairing them
                // the other way round gives the frame-to-overlay mapping that warpPerspective is
                // handed.
                cv::perspectiveTransform(corners, seen, h1);
                homography = cv::findHomography(seen, corners, cv::RANSAC, kRansacThreshold, cv::noArray(),
                                                kRansacIterations, kRansacConfidence);
            }
        } catch (const cv::Exception& e) {
            qDebug() << "camera overlay homography not built:" << e.what();
            homography.release();
        }
    }
    if (homography.empty())
        qDebug() << "camera overlay off: no usable trace points";

    // The slow work above ran on local matrices. Publishing them under one lock keeps a reader
    // from pairing a new map1 with an old map2.
    QMutexLocker lock(&m_correctMutex);
    correctImageSize = s;
    undistortMap1 = map1;
    undistortMap2 = map2;
    overlayHomography = homography;
}

QImage CameraManager::captureAndCorrectOneNormalImage(bool perspective)
{
    cv::Mat frame;
    if (!readFrame(frame))
        return QImage();
    return correctNormalImage(frame, perspective);
}

QImage CameraManager::correctNormalImage(cv::Mat& frame, bool perspective)
{
    if (frame.empty()) {
        qDebug() << "originalImage empty!";
        return QImage();
    }
    cv::Mat map1, map2;
    {
        QMutexLocker lock(&m_correctMutex);
        // Copies only the headers. The buffers stay valid after unlocking, because
        // initCorrectParam puts new matrices in place and does not write into the old ones.
        map1 = undistortMap1;
        map2 = undistortMap2;
    }
    cv::Mat undistorted;
    // Without maps the frame goes on uncorrected, at its own size.
    if (map1.empty())
        undistorted = frame;
    else
        cv::remap(frame, undistorted, map1, map2, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    if (cameraDebug)
        saveDebugImage(undistorted, "camera_calibrate_temp", QStringLiteral("camera_correct.png"));
    cv::Mat result = cropWithCenterAndPadding(undistorted, perspective);
    if (result.empty())
        return QImage();
    if (cameraDebug)
        saveDebugImage(result, "camera_calibrate_temp", QStringLiteral("camera_correct_mid.png"));
    // The copy gives the picture pixels of its own, so it does not depend on result, which ends
    // here.
    return cvFrameToQImage(result, false, QString()).copy();
}

// Without perspective the frame comes back whole. With it, an empty matrix means that there is no
// homography, and the caller returns a null image.
cv::Mat CameraManager::cropWithCenterAndPadding(cv::Mat& frame, bool perspective)
{
    if (!perspective)
        return frame;
    cv::Mat homography;
    int s = 0;
    {
        QMutexLocker lock(&m_correctMutex);
        homography = overlayHomography;
        s = int(correctImageSize);
    }
    if (homography.empty())
        return cv::Mat();
    // The transparent border needs an alpha channel; the conversions make the camera's own pixels
    // opaque.
    cv::Mat withAlpha;
    if (frame.channels() == 1)
        cv::cvtColor(frame, withAlpha, cv::COLOR_GRAY2BGRA);
    else if (frame.channels() == 3)
        cv::cvtColor(frame, withAlpha, cv::COLOR_BGR2BGRA);
    else
        withAlpha = frame;
    cv::Mat overlay;
    // Parts of the field the camera does not see stay fully transparent.
    cv::warpPerspective(withAlpha, overlay, homography, cv::Size(s, s), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                        cv::Scalar(0, 0, 0, 0));
    return overlay;
}

// Stores the points of plane 1 (low) or 2 (high). Any other plane stores nothing, reloads the file
// and returns true even if that read fails. After a failed write the new points stay in use,
// though the result is false.
bool CameraManager::setTracePoints(int plane, int heightMM, QList<QPointF> points)
{
    std::vector<cv::Point2f> list;
    for (const QPointF& p : points)
        list.emplace_back(float(p.x()), float(p.y()));
    bool written = true;
    if (plane == 1 || plane == 2) {
        if (plane == 1) {
            cameraLowMM = heightMM;
            cameraLowPoints = list;
        } else {
            cameraHighMM = heightMM;
            cameraHightPoints = list;
        }
        written = writeCameraCalibrateToFile();
        // Read back only what was written: an older file must not replace
        // the points just stored.
        if (written)
            readCameraCalibrateFromFile();
    } else {
        readCameraCalibrateFromFile();
    }
    // Needed on both paths, as the read may have changed the calibration too. Of the two planes
    // only the low one shapes the overlay.
    initCorrectParam();
    return written;
}

// Averages opposite corners into an upright rectangle, taking them clockwise from the top left.
// (0, 0), (10, 2), (12, 12), (2, 10) gives left 1, right 11, top 1 and bottom 11. Points after the
// fourth are dropped.
std::vector<cv::Point2f> CameraManager::parallelogramToRect(std::vector<cv::Point2f> points)
{
    if (points.size() < 4)
        return points;
    const float left = (points[0].x + points[3].x) / 2;
    const float right = (points[1].x + points[2].x) / 2;
    const float top = (points[0].y + points[1].y) / 2;
    const float bottom = (points[2].y + points[3].y) / 2;
    return {cv::Point2f(left, top), cv::Point2f(right, top), cv::Point2f(right, bottom), cv::Point2f(left, bottom)};
}
