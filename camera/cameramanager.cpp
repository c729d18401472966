/*
 * Owns the capture device, turns its frames into QImages and runs the loop that publishes
 * corrected frames for polling. Device access goes through m_deviceMutex, while latestCorrectImage
 * is handed over under imageMutex, so a poll does not wait for a camera read. A device has to be
 * open before startVideoThread does anything, and closing stops the thread before it touches the
 * device. The built-in calibration set here stays in use until other values replace it.
 */
#include "camera/cameramanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QThread>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "app/services/appproperties.h"
#include "app/services/opencvio.h"
#include "app/services/utils.h"

namespace {

// Corners in the order top left, top right, bottom right, bottom left, with y pointing down. All
// three planes start from these same points.
const float kDefaultTracePoints[4][2] = {{345, 78}, {831, 76}, {834, 558}, {350, 564}};

// Row by row: focal lengths of about 398 pixels on the diagonal and the principal point at 645.6,
// 464.4, close to the middle of the default 1280 x 960 frame.
const double kDefaultCameraMatrix[9] = {397.5518074415427, 0, 645.6022189642327,
                                        0, 397.756583174748, 464.3894350213519,
                                        0, 0, 1};

// k1, k2, p1, p2, k3, k4, k5, k6, s1, s2, s3, s4 (rational model with thin-prism terms)
const double kDefaultDistCoeffs[12] = {0.30987842576779995,    -0.1349161682019445,    0.0002894718833343063,
                                       -0.00045477458488055086, -0.007948441357205783,  0.5213486771378552,
                                       -0.11216198649642468,    -0.030627971163916332,  0.0016401862639988645,
                                       -0.00003878376285612795, 0.0003229848262930386, -0.00011770166681201116};

} // namespace

CameraManager* CameraManager::getInstance()
{
    static CameraManager instance;
    return &instance;
}

CameraManager::CameraManager()
{
    resetToDefaults();
}

CameraManager::~CameraManager()
{
    destroy();
}

// Restores settings and calibration but leaves an open device, a running capture thread and the
// latest image alone. Only the maps and the homography are changed under a lock.
void CameraManager::resetToDefaults()
{
    minCalibrateImages = 6;
    videoIntervalMs = 100;
    rectTestCreated = false;
    rectTestSizeMM = 150;
    lensSizeMM = 340;
    captureOk = true;
    cameraDebug = false;
    boardWidth = 10;
    boardHeight = 7;
    squareSize = 15.0f;
    cameraFrameWidth = 1280;
    cameraFrameHeight = 960;
    cameraLowMM = 1;
    cameraHighMM = 25;
    cameraFindMM = 9;
    cameraLowPoints.clear();
    for (const auto& p : kDefaultTracePoints)
        cameraLowPoints.emplace_back(p[0], p[1]);
    cameraHightPoints = cameraLowPoints;
    cameraFindPoints = cameraLowPoints;
    // The Mat constructor only wraps the constant array, hence the const_cast; clone gives the
    // member its own memory, so later writes cannot reach the defaults.
    cameraMatrix = cv::Mat(3, 3, CV_64F, const_cast<double*>(kDefaultCameraMatrix)).clone();
    cameraDistCoeffs = cv::Mat(12, 1, CV_64F, const_cast<double*>(kDefaultDistCoeffs)).clone();
    cameraRMS = 100.0;
    {
        QMutexLocker lock(&m_correctMutex);
        undistortMap1.release();
        undistortMap2.release();
        overlayHomography.release();
    }
    correctImageSize = 1020;
    objectPointsList.clear();
    imagePointsList.clear();
    m_bLastWriteOk = true;
    m_strLastWriteError.clear();
    m_strCalibrationRefusal.clear();
    initObjs();
}

// The correction is built whatever the read returned, so a missing or refused file does not leave
// the manager without it.
bool CameraManager::init()
{
    const bool read = readCameraCalibrateFromFile();
    initCorrectParam();
    return read;
}

void CameraManager::destroy()
{
    closeCamera();
}

void CameraManager::closeCamera()
{
    // Must come before the lock: the capture thread needs m_deviceMutex for its reads, and waiting
    // for it with the mutex held would never end.
    stopVideoThread();
    QMutexLocker lock(&m_deviceMutex);
    if (capture && capture->isOpened())
        capture->release();
    // The device may come from the video-capture module; dropping it here
    // leaves nothing of that module for this instance's destructor at exit,
    // after the module's own statics are gone. An open makes a new one.
    capture.reset();
    m_bDeviceOpen = false;
}

int CameraManager::getCameraCount()
{
    // A probe device of the same kind as the one openCamera uses, so that
    // every index counted here opens there.
    std::unique_ptr<CaptureDevice> probe = CaptureDevice::create();
    int count = 0;
    // Stops at the first index that does not open, so cameras at 0 and 2 count as one.
    while (probe->open(count)) {
        probe->release();
        ++count;
    }
    return count;
}

// Holds the device lock throughout, so reads and property calls wait until the new device is set
// up. False can also mean that only the exposure change was refused; isCameraOpen() then still
// tells true.
bool CameraManager::openCamera(int index)
{
    QMutexLocker lock(&m_deviceMutex);
    if (capture && capture->isOpened())
        capture->release();
    m_bDeviceOpen = false;
    capture = CaptureDevice::create();
    if (!capture->open(index)) {
        captureOk = false;
        return false;
    }
    {
        // Drops the previous device's last frame so that a poll cannot show it for the new one.
        // imageMutex is taken inside the device lock here, so no code may take the two in the
        // opposite order.
        QMutexLocker imageLock(&imageMutex);
        latestCorrectImage = QImage();
    }
    captureOk = true;
    m_bDeviceOpen = true;
    capture->set(cv::CAP_PROP_FRAME_WIDTH, cameraFrameWidth);
    capture->set(cv::CAP_PROP_FRAME_HEIGHT, cameraFrameHeight);
    // The driver may settle on another size than requested. The members take the real one, which
    // is also what the next open asks for.
    cameraFrameWidth = capture->get(cv::CAP_PROP_FRAME_WIDTH);
    cameraFrameHeight = capture->get(cv::CAP_PROP_FRAME_HEIGHT);
    const double exposure = capture->get(cv::CAP_PROP_EXPOSURE);
    qDebug() << "camera param" << cameraFrameWidth << cameraFrameHeight << capture->get(cv::CAP_PROP_AUTO_EXPOSURE)
             << capture->get(cv::CAP_PROP_AUTO_WB) << capture->get(cv::CAP_PROP_GAIN) << exposure
             << capture->get(cv::CAP_PROP_GAMMA) << capture->get(cv::CAP_PROP_BACKLIGHT)
             << capture->get(cv::CAP_PROP_BRIGHTNESS) << capture->get(cv::CAP_PROP_CONTRAST)
             << capture->get(cv::CAP_PROP_SATURATION) << capture->get(cv::CAP_PROP_HUE)
             << capture->get(cv::CAP_PROP_FOURCC) << capture->get(cv::CAP_PROP_FORMAT)
             << capture->get(cv::CAP_PROP_WB_TEMPERATURE) << capture->get(cv::CAP_PROP_FPS)
             << capture->get(cv::CAP_PROP_MODE);
    bool result = true;
    // Only low exposures are raised: -4 becomes -2, while -3 stays.
    if (exposure <= -4)
        result = capture->set(cv::CAP_PROP_EXPOSURE, -2);
    cv::Mat discard;
    // Two frames are read and dropped, so callers start with the third. A failed read here does
    // not change the result.
    capture->read(discard);
    capture->read(discard);
    return result;
}

bool CameraManager::isCameraOpen() const
{
    // Reads the atomic flag, so the caller is not held up while openCamera keeps the device lock.
    // A failed frame read does not clear it; that shows in captureOk.
    return m_bDeviceOpen;
}

bool CameraManager::setCameraParam(int propId, double value)
{
    QMutexLocker lock(&m_deviceMutex);
    return capture && capture->isOpened() && capture->set(propId, value);
}

double CameraManager::getCameraParam(int propId)
{
    QMutexLocker lock(&m_deviceMutex);
    // 0.0 also stands for no open device, so it cannot be told from a property whose value is 0.
    return capture && capture->isOpened() ? capture->get(propId) : 0.0;
}

bool CameraManager::resetCameraParam()
{
    const struct {
        int id;
        double value;
        const char* log;
    } resets[] = {
        {cv::CAP_PROP_AUTOFOCUS, 1, "set CAP_PROP_AUTOFOCUS"},  {cv::CAP_PROP_AUTO_WB, 1, "set CAP_PROP_AUTO_WB"},
        {cv::CAP_PROP_BRIGHTNESS, 0, "set CAP_PROP_BRIGHTNESS"}, {cv::CAP_PROP_CONTRAST, 32, "set CAP_PROP_CONTRAST"},
        {cv::CAP_PROP_SATURATION, 64, "set CAP_PROP_SATURATION"}, {cv::CAP_PROP_EXPOSURE, -2, "set CAP_PROP_EXPOSURE"},
        {cv::CAP_PROP_GAIN, 0, "set CAP_PROP_GAIN"},
    };
    // Each property is tried even if an earlier one was refused; refusals are only logged and the
    // method still returns true. The lock is taken anew for each, so a frame may be read in
    // between.
    for (const auto& r : resets)
        qDebug() << r.log << (setCameraParam(r.id, r.value) ? "true" : "false");
    return true;
}

bool CameraManager::readFrame(cv::Mat& frame)
{
    QMutexLocker lock(&m_deviceMutex);
    const bool ok = capture && capture->isOpened() && capture->read(frame) && !frame.empty();
    captureOk = ok;
    return ok;
}

QImage CameraManager::captureOneRawImage()
{
    cv::Mat frame;
    if (!readFrame(frame))
        return QImage();
    // The copy is required: the image may point into frame's pixels, which go away when this
    // method returns.
    return cvFrameToQImage(frame, true, QString());
}

// Without copy, one-channel and 8-bit four-channel images borrow the frame's memory and are valid
// only while it lives unchanged. Unsupported types give a null image.
QImage CameraManager::cvFrameToQImage(cv::Mat& frame, bool copy, QString debugPath)
{
    QImage image;
    switch (frame.type()) {
    case CV_8UC1:
        image = QImage(frame.data, frame.cols, frame.rows, int(frame.step), QImage::Format_Grayscale8);
        break;
    case CV_8UC3:
        // Blue-green-red to red-green-blue; rgbSwapped owns its pixels.
        image = QImage(frame.data, frame.cols, frame.rows, int(frame.step), QImage::Format_RGB888).rgbSwapped();
        break;
    case CV_8UC4:
        // ARGB32 lies in memory as blue, green, red, alpha on little-endian machines, which is
        // OpenCV's order, so no swap is needed.
        image = QImage(frame.data, frame.cols, frame.rows, int(frame.step), QImage::Format_ARGB32);
        break;
    case CV_16UC4:
        image = QImage(frame.data, frame.cols, frame.rows, int(frame.step), QImage::Format_RGBA64).rgbSwapped();
        break;
    default:
        return QImage();
    }
    if (cameraDebug && !debugPath.isEmpty())
        image.save(debugPath);
    return copy ? image.copy() : image;
}

void CameraManager::startVideoThread()
{
    if (videoThread) {
        qDebug() << "videoThread is already running";
        return;
    }
    if (!isCameraOpen())
        return;
    videoThread = QThread::create([this] { videoThreadFunc(); });
    // Set before the start; otherwise the loop could see false and end at once.
    videoThreadRun = true;
    videoThread->start(QThread::InheritPriority);
}

void CameraManager::stopVideoThread()
{
    if (!videoThread)
        return;
    videoThreadRun = false;
    // Lasts until the current frame is done and the pause after it is over, so up to
    // videoIntervalMs plus one frame. Calling this from the capture thread itself would hang.
    videoThread->wait();
    delete videoThread;
    videoThread = nullptr;
}

void CameraManager::videoThreadFunc()
{
    while (videoThreadRun) {
        // Captured before the lock is taken, so imageMutex is held only for the assignment. The
        // pause is added to the processing time, so frames come less often than every
        // videoIntervalMs.
        QImage image = captureAndCorrectOneNormalImage(true);
        {
            QMutexLocker lock(&imageMutex);
            latestCorrectImage = image;
        }
        QThread::msleep(videoIntervalMs);
    }
}

QImage CameraManager::getLatestCorrectImage()
{
    if (!imageMutex.tryLock())
        return QImage();
    // Shares the pixels instead of duplicating them. The thread assigns a new image rather than
    // painting into this one, so the caller's stays as it was.
    QImage shared = latestCorrectImage;
    imageMutex.unlock();
    return shared;
}

QString CameraManager::debugDir(const char* folder) const
{
    const QString dir = QCoreApplication::instance()
                            ? QCoreApplication::instance()->property(AppProperty::ClientParamPath).toString()
                            : QString();
    // Joined without a separator, so the property has to end in one or the folder begin with one.
    return dir + QLatin1String(folder);
}

// Debug images go under the application folder only, named by the time of
// saving unless a name is given.
void CameraManager::saveDebugImage(const cv::Mat& image, const char* folder, const QString& name)
{
    const QString dir = debugDir(folder);
    QDir().mkpath(dir);
    // A given name is used as it is and needs its own extension, which imwrite uses to choose the
    // format. Generated names go down to the millisecond, and two saves within the same one share
    // a file.
    const QString file = name.isEmpty()
                             ? QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss-zzz")) + ".png"
                             : name;
    QString why;
    if (!OpenCvIo::imwrite((dir + QLatin1Char('/') + file).toUtf8().toStdString(), image, &why))
        qDebug() << "camera debug image not written:" << why;
}
