#pragma once

#include <QImage>
#include <QString>

class QMutex;

// Puts the camera manager into the states its readers (the canvas overlay)
// react to, the way the capture layer and the capture thread would: a camera
// opened through the simulated capture device, a frame published, a read
// that failed. No camera and no capture thread are needed.
namespace CameraStandIn {

// Opens camera 0 of the simulated capture device on a small frame file
// written into folder (the settings store of the running context names it);
// false when it does not open.
bool open(const QString& folder);
// Closes it again.
void close();
// What the capture thread does: the running flag, a published frame, a
// failed read, and the lock readers only try.
void setThreadRunning(bool running);
void publishFrame(const QImage& frame);
void failCapture();
QMutex& frameLock();

} // namespace CameraStandIn
