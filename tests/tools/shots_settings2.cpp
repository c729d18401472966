// Pictures of the machine settings pages: field calibration, laser test,
// extension axis, Z axis, marking parameters, focus depth, the measuring
// dialogs and the custom deep-marking dialog.
#include <QDoubleSpinBox>
#include <QPushButton>

#include "app/appcontext.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "tests/tools/shots.h"
#include "ui/main/mainframeless.h"
#include "ui/main/qwmainwindow.h"
#include "ui/settings/customdeepmarkset.h"
#include "ui/settings/motortest2dialog.h"
#include "ui/settings/motortestdialog.h"
#include "ui/settings/motortestzdialog.h"
#include "ui/settings/settingcaliwnd.h"
#include "ui/settings/settingfocusdepthwnd.h"
#include "ui/settings/settinglaserwnd.h"
#include "ui/settings/settinglenshparamwnd.h"
#include "ui/settings/settingmotor2wnd.h"
#include "ui/settings/settingmotorwnd.h"

#include <memory>

namespace {

// Builds each settings page as a window of its own, at a fixed size, and grabs it without going
// through the settings dialog. The page template creates, shows, grabs and destroys one widget per
// call, so no state is carried over inside a widget; what differs between two pictures of the same
// class comes from the stored parameters. The custom deep-marking dialog is the exception: it is
// taken from the main window.
template <class W>
int page(Shots::Session& s, const char* name, QSize size)
{
    auto w = std::make_unique<W>();
    w->resize(size);
    w->show();
    s.wait(100);
    const bool ok = s.grab(w.get(), QLatin1String(name));
    w->hide();
    return ok ? 0 : 1;
}

} // namespace

// Ten pages and one dialog, each worth at most one failure, so the result ranges from 0 to 11.
static const bool registered = Shots::add("settings2", [](Shots::Session& s) {
    int failures = 0;
    failures += page<SettingCaliWnd>(s, "settings-calibration", QSize(920, 600));
    failures += page<SettingLaserWnd>(s, "settings-lasertest", QSize(860, 600));
    failures += page<SettingMotorWnd>(s, "settings-extensionaxis", QSize(915, 600));
    // The linear kind: pulses per mm in the per-revolution row's place, no diameter.
    s.context->paramManage()->setParam(QLatin1String(SettingKeys::MotorType), 4);
    failures += page<SettingMotorWnd>(s, "settings-extensionaxis-linear", QSize(915, 600));
    s.context->paramManage()->setParam(QLatin1String(SettingKeys::MotorType), 1);
    failures += page<SettingMotor2Wnd>(s, "settings-zaxis", QSize(915, 600));
    failures += page<SettingLensHParamWnd>(s, "settings-markparams", QSize(700, 600));
    failures += page<SettingFocusDepthWnd>(s, "settings-focusdepth", QSize(700, 400));
    failures += page<MotorTestDialog>(s, "settings-pulsetest", QSize(431, 460));
    failures += page<MotorTest2Dialog>(s, "settings-linetest", QSize(431, 460));
    failures += page<MotorTestZDialog>(s, "settings-ztest", QSize(431, 284));
    // This dialog belongs to the window, so it is hidden after the grab and not destroyed. If it
    // is not found, that counts as one failure.
    if (auto* deep = s.window->findChild<CustomDeepMarkSet*>(QStringLiteral("CustomDeepMarkSet"))) {
        deep->show();
        s.wait(100);
        failures += s.grab(deep, QStringLiteral("customdeepmark")) ? 0 : 1;
        deep->hide();
    } else {
        ++failures;
    }
    return failures;
});
