#pragma once

#include <opencv2/videoio.hpp>

#include "camera/capturedevice.h"

// A real camera through OpenCV's video capture, by index, with whatever
// backend the platform offers (cv::CAP_ANY) for the probe and the open alike.
class VideoCaptureDevice : public CaptureDevice
{
public:
    bool open(int index) override;
    bool isOpened() const override;
    void release() override;
    bool read(cv::Mat& frame) override;
    bool set(int propId, double value) override;
    double get(int propId) const override;

private:
    cv::VideoCapture m_capture;
};
