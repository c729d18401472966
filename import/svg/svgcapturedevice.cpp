/*
 * Gives a painter a surface of 2^20 by 2^20 px at 96 dpi and hands what is drawn on it to the one
 * capture engine the device owns, which lives exactly as long as the device.
 */
#include "svgcapturedevice.h"

#include "import/svg/svgcaptureengine.h"

SvgCaptureDevice::SvgCaptureDevice() : m_pEngine(new SvgCaptureEngine) {}

SvgCaptureDevice::~SvgCaptureDevice() = default;

QPaintEngine* SvgCaptureDevice::paintEngine() const
{
    return m_pEngine.get();
}

int SvgCaptureDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
    case PdmHeight:
        return 1 << 20; // nothing is clipped to the device
    case PdmWidthMM:
    case PdmHeightMM:
        // 1048576 px at 96 dpi, rounded down to 277435 mm.
        return (1 << 20) * 254 / 960;
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    }
    return 0;
}
