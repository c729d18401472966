#pragma once

// Keys of "config.ini": group, slash, key; the letter after the slash gives
// the type where there is one ("i" integer, "f" real, "b" boolean, "str" text).
namespace SettingKeys {

constexpr char SysLang[] = "SYS/lang";
constexpr char SysLangChanged[] = "SYS/langChanged";
constexpr char SysMagic[] = "SYS/Magic";              // hidden-mode access code as entered
constexpr char SysMagicCode[] = "SYS/MagicCode";      // the access code it must equal
constexpr char SysMagicCodeDefault[] = "wopa584";

constexpr char MotorType[] = "MOTOR/motorType";
constexpr char MotorPerPulse[] = "MOTOR/motor%1PerPulse";     // %1: motor type
constexpr char MotorDiameter[] = "MOTOR/motor%1Diameter";     // %1: motor type, mm
constexpr char Motor4PulseMM[] = "MOTOR/motor4PulseMM";
constexpr char Motor2PulseMM[] = "MOTOR/motor2PulseMM";

constexpr char MainConnectType[] = "MAIN/connectType"; // 2 USB serial, 3 network
constexpr char MarkParamGroup[] = "MARK_PARAM";        // job parameters carried in documents

} // namespace SettingKeys
