/*
 * Sets the camera manager's shared state by hand, through the one instance that cam() returns, so
 * that its readers can be tested without capture.
 */
#include "common/camera_standin.h"

#include <QDir>
#include <QMutexLocker>

#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "camera/cameramanager.h"

namespace {

CameraManager* cam()
{
    return CameraManager::getInstance();
}

} // namespace

bool CameraStandIn::open(const QString& folder)
{
    ParamManage* params = ParamManage::getParamManage();
    if (!params)
        return false;
    const QString path = QDir(folder).filePath(QStringLiteral("standin-frame.png"));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    if (!picture.save(path))
        return false;
    // The setting must name the saved picture before openCamera() runs, or the device has no frame
    // file from here to open.
    params->setParam(QLatin1String(SettingKeys::CameraSimFrame), path);
    return cam()->openCamera(0);
}

void CameraStandIn::close()
{
    cam()->closeCamera();
}

void CameraStandIn::setThreadRunning(bool running)
{
    cam()->videoThreadRun = running;
}

void CameraStandIn::publishFrame(const QImage& frame)
{
    // Image and flag change under one lock, so a reader holding it sees a matching pair.
    QMutexLocker lock(&cam()->imageMutex);
    cam()->latestCorrectImage = frame;
    cam()->captureOk = true;
}

void CameraStandIn::failCapture()
{
    QMutexLocker lock(&cam()->imageMutex);
    cam()->latestCorrectImage = QImage();
    cam()->captureOk = false;
}

QMutex& CameraStandIn::frameLock()
{
    return cam()->imageMutex;
}
