#include "camera/cameramanager.h"

CameraManager* CameraManager::getInstance()
{
    static CameraManager instance;
    return &instance;
}

QImage CameraManager::getLatestCorrectImage()
{
    if (!m_mutexFrame.tryLock())
        return QImage();
    QImage copy = m_imgLatest.copy();
    m_mutexFrame.unlock();
    return copy;
}

void CameraManager::setLatestCorrectImage(const QImage& img)
{
    QMutexLocker lock(&m_mutexFrame);
    m_imgLatest = img;
    captureOk = true;
}

void CameraManager::setCaptureFailed()
{
    QMutexLocker lock(&m_mutexFrame);
    m_imgLatest = QImage();
    captureOk = false;
}
