#pragma once

#include <memory>

#include <opencv2/core.hpp>

// The capture layer under the camera manager: one camera opened by index.
// Real cameras go through OpenCV's video capture; on machines without one the
// simulated camera (a frame file that the simulated machine keeps rewriting)
// stands in. The probe and the open always use the same kind of device.
class CaptureDevice
{
public:
    virtual ~CaptureDevice() = default;

    virtual bool open(int index) = 0;
    virtual bool isOpened() const = 0;
    virtual void release() = 0;
    virtual bool read(cv::Mat& frame) = 0;
    // OpenCV property ids (cv::CAP_PROP_*); a camera may refuse any of them.
    virtual bool set(int propId, double value) = 0;
    virtual double get(int propId) const = 0;

    // The device the settings choose: the simulated camera when
    // "CAMERA/simCameraFrame" names a frame file, else OpenCV's video capture.
    static std::unique_ptr<CaptureDevice> create();
};
