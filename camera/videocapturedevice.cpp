/*
 * Passes each call on to one cv::VideoCapture and turns the OpenCV exceptions that open and read
 * may throw into false.
 */
#include "camera/videocapturedevice.h"

bool VideoCaptureDevice::open(int index)
{
    try {
        return m_capture.open(index, cv::CAP_ANY);
    } catch (const cv::Exception&) {
        return false;
    }
}

bool VideoCaptureDevice::isOpened() const
{
    return m_capture.isOpened();
}

void VideoCaptureDevice::release()
{
    m_capture.release();
}

bool VideoCaptureDevice::read(cv::Mat& frame)
{
    try {
        // A read that succeeds but leaves an empty frame also counts as failed.
        return m_capture.read(frame) && !frame.empty();
    } catch (const cv::Exception&) {
        return false;
    }
}

bool VideoCaptureDevice::set(int propId, double value)
{
    return m_capture.set(propId, value);
}

double VideoCaptureDevice::get(int propId) const
{
    return m_capture.get(propId);
}
