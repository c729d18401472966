/*
 * Switches the video timer with the display and keeps the newest camera image for drawBackground,
 * asking for a repaint when there is one.
 */
#include "document/mygraphicsview.h"

#include <QTimer>

#include "camera/cameramanager.h"

void MyGraphicsView::setVideoVisable(bool on)
{
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    m_bShowVideo = on;
    m_pVideoTimer->setInterval(CameraManager::getInstance()->videoIntervalMs);
    if (on)
        m_pVideoTimer->start();
    else
        m_pVideoTimer->stop();
}

void MyGraphicsView::updateVideo()
{
    if (!m_bShowVideo)
        return;
    CameraManager* cam = CameraManager::getInstance();
    if (!cam->isCameraOpen() || !cam->isVideoThreadRun())
        return;
    m_imgVideo = cam->getLatestCorrectImage();
    if (!m_imgVideo.isNull()) {
        viewport()->update();
        return;
    }
    // An empty image counts as camera loss only when the capture flag is down too.
    if (!cam->captureOk)
        reportCameraError();
}
