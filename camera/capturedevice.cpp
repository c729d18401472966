#include "camera/capturedevice.h"

#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "camera/simcameradevice.h"
#include "camera/videocapturedevice.h"

std::unique_ptr<CaptureDevice> CaptureDevice::create()
{
    const ParamManage* params = ParamManage::getParamManage();
    const QString simFrame =
        params ? params->readParam(QLatin1String(SettingKeys::CameraSimFrame)).toString() : QString();
    if (!simFrame.isEmpty())
        return std::make_unique<SimCameraDevice>(simFrame);
    return std::make_unique<VideoCaptureDevice>();
}
