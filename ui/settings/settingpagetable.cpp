// The page factories of the settings dialog, by page type. A page class is
// plugged in by replacing its stand-in line with `&make<ItsClass>` and
// including its header; a stand-in is an empty widget under the page's name.
#include "settingmain.h"

#include "ui/main/placeholderpages.h"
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

template <class Page>
QWidget* make(QWidget* parent)
{
    return new Page(parent);
}

template <const char* Name>
QWidget* standIn(QWidget* parent)
{
    return PlaceholderPages::make(QLatin1String(Name), parent);
}

constexpr char kCommon[] = "SettingCommonWnd";
constexpr char kAbout[] = "SettingAboutWnd";
constexpr char kLaser[] = "SettingLaserForm";
constexpr char kLaserTest[] = "SettingLaserWnd";
constexpr char kLens[] = "SettingLensWnd";
constexpr char kLensHParam[] = "SettingLensHParamWnd";
constexpr char kMotor[] = "SettingMotorWnd";
constexpr char kMotor2[] = "SettingMotor2Wnd";
constexpr char kFocusDepth[] = "SettingFocusDepthWnd";
constexpr char kLensCal[] = "SettingCaliWnd";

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

SettingMain::PageFactory SettingMain::pageFactory(int type)
{
    return type >= 0 && type < WND_COUNT ? kPages[type] : nullptr;
}
