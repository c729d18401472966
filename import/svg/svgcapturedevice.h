#pragma once

#include <QPaintDevice>

#include <memory>

class SvgCaptureEngine;

// The paint device that SVG documents are rendered onto to collect their
// outlines (see SvgCaptureEngine).
class SvgCaptureDevice : public QPaintDevice
{
public:
    SvgCaptureDevice();
    ~SvgCaptureDevice() override;

    QPaintEngine* paintEngine() const override;
    SvgCaptureEngine* captureEngine() const { return m_pEngine.get(); }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<SvgCaptureEngine> m_pEngine;
};
