/*
 * Plays a camera from a picture file: open loads it, and each read loads it again if its time or
 * size has changed.
 */
#include "camera/simcameradevice.h"

#include <QFileInfo>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "app/services/opencvio.h"
#include "app/services/utils.h"

SimCameraDevice::SimCameraDevice(const QString& framePath) : m_path(framePath) {}

bool SimCameraDevice::open(int index)
{
    release();
    // There is one simulated camera, so a probe of further indexes finds nothing.
    if (index != 0)
        return false;
    m_open = loadIfChanged() && !m_frame.empty();
    // What a typical camera reports before anything was set.
    m_props = {{cv::CAP_PROP_BRIGHTNESS, 0}, {cv::CAP_PROP_CONTRAST, 32}, {cv::CAP_PROP_SATURATION, 64},
               {cv::CAP_PROP_EXPOSURE, -2},  {cv::CAP_PROP_GAIN, 0},      {cv::CAP_PROP_FPS, 10}};
    return m_open;
}

bool SimCameraDevice::isOpened() const
{
    return m_open;
}

void SimCameraDevice::release()
{
    m_open = false;
    m_frame.release();
    // Forgetting the stamp and size with the frame makes the next open load afresh.
    m_stamp = QDateTime();
    m_size = -1;
}

bool SimCameraDevice::loadIfChanged()
{
    const QFileInfo info(m_path);
    if (!info.isFile())
        return false;
    const QDateTime stamp = info.lastModified();
    if (!m_frame.empty() && stamp == m_stamp && info.size() == m_size)
        return true;
    cv::Mat img;
    img = OpenCvIo::imread(Utils::chineseQStringToStdString(m_path), cv::IMREAD_COLOR);
    if (img.empty())
        return false;
    // Set only after a successful decode, so a file caught half-written fails this read and is
    // tried again at the next.
    m_frame = img;
    m_stamp = stamp;
    m_size = info.size();
    return true;
}

bool SimCameraDevice::read(cv::Mat& frame)
{
    // A frame file that went away is a camera that was unplugged.
    if (!m_open || !loadIfChanged())
        return false;
    // A deep copy, because callers may draw on their frame and the cached one is handed out again.
    m_frame.copyTo(frame);
    return true;
}

bool SimCameraDevice::set(int propId, double value)
{
    // The frame size comes from the file and cannot be set.
    if (!m_open || propId == cv::CAP_PROP_FRAME_WIDTH || propId == cv::CAP_PROP_FRAME_HEIGHT)
        return false;
    m_props[propId] = value;
    return true;
}

double SimCameraDevice::get(int propId) const
{
    if (!m_open)
        return 0;
    if (propId == cv::CAP_PROP_FRAME_WIDTH)
        return m_frame.cols;
    if (propId == cv::CAP_PROP_FRAME_HEIGHT)
        return m_frame.rows;
    return m_props.value(propId, 0);
}
