#pragma once

#include <QImage>
#include <QMutex>

// Process-wide camera manager: what the canvas overlay reads of it.
class CameraManager
{
public:
    static CameraManager* getInstance();

    bool isCameraOpen() const { return m_bCameraOpen; }
    bool isVideoThreadRun() const { return m_bVideoThreadRun; }
    // Copy of the latest corrected frame under a try-lock; null when the lock
    // is busy or no frame exists yet.
    QImage getLatestCorrectImage();

    // Capture side: store a corrected frame, or report a failed read.
    void setLatestCorrectImage(const QImage& img);
    void setCaptureFailed();
    void setCameraOpen(bool open) { m_bCameraOpen = open; }
    void setVideoThreadRun(bool run) { m_bVideoThreadRun = run; }
    QMutex& frameMutex() { return m_mutexFrame; }

    int videoIntervalMs = 100;  // video thread sleep and overlay refresh, ms
    bool captureOk = true;      // last frame read succeeded
    double lensSizeMM = 340;

private:
    CameraManager() = default;
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    bool m_bCameraOpen = false;
    bool m_bVideoThreadRun = false;
    QMutex m_mutexFrame;
    QImage m_imgLatest;
};
