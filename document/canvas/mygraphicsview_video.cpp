#include "document/canvas/mygraphicsview.h"

#include <QTimer>

#include "camera/cameramanager.h"

void MyGraphicsView::setVideoVisable(bool on)
{
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    // Qt paints every frame from now on, and its note of where each item
    // was painted is what a smart update repaints from.
    disconnect(m_sceneChanges);
    viewport()->update();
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
    if (!cam->captureOk)
        reportCameraError();
}
