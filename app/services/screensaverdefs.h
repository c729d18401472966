#pragma once

// Constants of the machine panel's screen saver and its backlight driver.
namespace ScreenSaverDefs {

// Linux display driver of the panel's LCD.
constexpr const char kDispDevicePath[] = "/dev/disp";
// Driver request that sets the backlight; its argument is three unsigned
// 64-bit words {screen, level 0..255, 0}.
constexpr unsigned long kDispLcdSetBrightness = 0x102;
constexpr unsigned long kDispScreen = 0;

// Slide-show pictures, by file name below this folder.
constexpr const char kSaverImageFolder[] = "/opt/saverImage/";

// m_nTimeSec value that disables the automatic start.
constexpr int kTimeSecNever = 99999;
constexpr int kTimeSecMinimum = 10;

// The user that never gets the automatic saver is the setting
// "SYS/strSuperAdmin" (SettingKeys::SysSuperAdmin).

} // namespace ScreenSaverDefs
