// The page factories of the settings dialog, by page type.
#include "settingmain.h"

#include "ui/settings/settingaboutwnd.h"
#include "ui/settings/settingcaliwnd.h"
#include "ui/settings/settingcommonwnd.h"
#include "ui/settings/settingfocusdepthwnd.h"
#include "ui/settings/settinglaserform.h"
#include "ui/settings/settinglaserwnd.h"
#include "ui/settings/settinglenshparamwnd.h"
#include "ui/settings/settinglenswnd.h"
#include "ui/settings/settingmotor2wnd.h"
#include "ui/settings/settingmotorwnd.h"

namespace {

// Gives each page class a plain function of the same signature, which a table of function pointers
// can hold.
template <class Page>
QWidget* make(QWidget* parent)
{
    return new Page(parent);
}

// The position is the page type, so the rows must keep the order of the WND_ values. A missing
// last row would leave a null entry.
const SettingMain::PageFactory kPages[SettingMain::WND_COUNT] = {
    &make<SettingCommonWnd>, // WND_COMMON
    &make<SettingAboutWnd>,  // WND_ABOUT
    &make<SettingLaserForm>, // WND_LASER
    &make<SettingLaserWnd>, // WND_LASER_TEST
    &make<SettingLensWnd>,   // WND_LENS
    &make<SettingLensHParamWnd>, // WND_LENS_HPARAM
    &make<SettingMotorWnd>, // WND_MOTOR
    &make<SettingMotor2Wnd>, // WND_MOTOR2
    &make<SettingFocusDepthWnd>, // WND_FOCUS_DEPTH
    &make<SettingCaliWnd>,  // WND_LENS_CAL
};

} // namespace

// The type is a plain int, so it is checked before indexing: -1 or WND_COUNT gives null.
SettingMain::PageFactory SettingMain::pageFactory(int type)
{
    return type >= 0 && type < WND_COUNT ? kPages[type] : nullptr;
}
