/*
 * Picks the kind of camera device at run time and hands its ownership to the caller, who gets a
 * usable object even when no camera support is present.
 */
#include "camera/capturedevice.h"

#include "app/services/opencvio.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "camera/simcameradevice.h"

namespace {

// Without OpenCV's video capture there is no camera to open.
class NoCaptureDevice : public CaptureDevice
{
public:
    bool open(int) override { return false; }
    bool isOpened() const override { return false; }
    void release() override {}
    bool read(cv::Mat&) override { return false; }
    bool set(int, double) override { return false; }
    double get(int) const override { return 0; }
};

} // namespace

std::unique_ptr<CaptureDevice> CaptureDevice::create()
{
    const ParamManage* params = ParamManage::getParamManage();
    // Without a parameter store the name stays empty, which leads to the real camera.
    const QString simFrame =
        params ? params->readParam(QLatin1String(SettingKeys::CameraSimFrame)).toString() : QString();
    if (!simFrame.isEmpty())
        return std::make_unique<SimCameraDevice>(simFrame);
    if (std::unique_ptr<CaptureDevice> camera{OpenCvIo::newVideoCapture()})
        return camera;
    // Reached when no video capture could be made; open then fails like a missing camera, and
    // callers need no null check.
    return std::make_unique<NoCaptureDevice>();
}
