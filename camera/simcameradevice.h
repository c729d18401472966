#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

#include "camera/capturedevice.h"

// The simulated camera: index 0 is the frame file that the simulated machine
// rewrites (by rename, so a read never sees half a picture) whenever what it
// shows changes. Each read returns the newest picture; the frame size is the
// picture's, as a camera with one fixed mode. Picture properties are kept and
// reported back but do not change the picture.
class SimCameraDevice : public CaptureDevice
{
public:
    explicit SimCameraDevice(const QString& framePath);

    bool open(int index) override;
    bool isOpened() const override;
    void release() override;
    bool read(cv::Mat& frame) override;
    bool set(int propId, double value) override;
    double get(int propId) const override;

private:
    bool loadIfChanged();

    QString m_path;
    bool m_open = false;
    cv::Mat m_frame;
    QDateTime m_stamp;
    qint64 m_size = -1;
    QMap<int, double> m_props;
};
