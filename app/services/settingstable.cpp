#include "settingstable.h"

#include "app/services/linkkeys.h"
#include "app/services/settingkeys.h"

namespace SettingsTable {

namespace {

using namespace SettingKeys;
using T = Type;
using S = Stored;

// Rows of one block are written in the order they stand here.
QVector<Setting> buildTable()
{
    return {
        // System, language and panel.
        {SysLang, T::Text, S::Never, {}, QStringLiteral("EN_US")},
        {SysLangChanged, T::Boolean, S::Never, {}, {}},
        {SysName, T::Text, S::Never, {}, {}},
        {SysVersion, T::Text, S::Never, {}, QStringLiteral(BEAMDESK_VERSION)}, // the build's version
        {FileOpenLastFile, T::Boolean, S::Never, {}, {}},
        {FileStrName, T::Text, S::Never, {}, {}},
        {SysMagic, T::Text, S::Never, {}, {}},
        {SysMagicCode, T::Text, S::Never, {}, QStringLiteral("wopa584")},
        {SysSuperAdmin, T::Text, S::Never, {}, QStringLiteral("KV-SUPER-ADMIN")},
        {SysEnableScanWiFi, T::Integer, S::IfAbsent, 0, {}},
        {SysKeyMoveObjStep, T::Real, S::IfAbsent, 5.0, {}},           // mm
        {SysCtrlKeyMoveObjStep, T::Real, S::IfAbsent, 1.0, {}},       // mm
        {SysShiftKeyMoveObjStep, T::Real, S::IfAbsent, 20.0, {}},     // mm
        {DefaultDevType, T::Integer, S::Never, {}, {}},
        {MainConnectType, T::Integer, S::IfAbsent, 2, {}},
        {DxfHatchToPath, T::Boolean, S::Never, {}, {}},
        {CameraSimFrame, T::Text, S::Never, {}, {}},

        // Motors. The block is written for the Z axis (2) and the motor
        // kinds 3 and 4; no key of motor 1 has a stored default. A roller
        // diameter of 0 is taken as 30 mm.
        {MotorType, T::Integer, S::BlockType, 1, {}},
        {MotorDiameter, T::Real, S::MotorBlock, 1.6, 30.0},           // mm
        {MotorPerPulse, T::Integer, S::MotorBlock, 10000, {}},        // pulses per revolution
        {MotorMaxSpeed, T::Integer, S::MotorBlock, 20000, {}},
        {MotorMinSpeed, T::Integer, S::MotorBlock, 10000, {}},
        {MotorStepTime, T::Integer, S::MotorBlock, 100, {}},
        {MotorReturnSpeed, T::Integer, S::MotorBlock, 20000, {}},
        {MotorPulseMM, T::Real, S::MotorBlock, 2000, {}},             // pulses per mm
        {MotorReverse, T::Boolean, S::Never, {}, {}},
        {MotorMode, T::Integer, S::Never, {}, {}},
        {MotorCurZAxis, T::Real, S::Never, {}, {}},                   // mm
        {MotorTray, T::Boolean, S::Never, {}, {}},
        {MotorStepDeep, T::Real, S::Never, {}, {}},                   // mm per layer
        {MotorDeep, T::Real, S::Never, {}, {}},                       // mm
        {MotorMovePerPulse, T::Real, S::Never, {}, {}},               // pulses per mm
        {MotorMoveDelay, T::Real, S::Never, {}, {}},
        {MotorCustomSpeed, T::Real, S::Never, {}, {}},                // mm/min
        {MotorCustomDeepEnable, T::Boolean, S::Never, {}, {}},
        {MotorCustomStartZEnable, T::Boolean, S::Never, {}, {}},
        {MotorCustomStartZ, T::Real, S::Never, {}, {}},               // mm
        {MotorCustomDelayOutEnable, T::Boolean, S::Never, {}, {}},
        {MotorCustomDelayOutOpen, T::Integer, S::Never, {}, {}},      // ms
        {MotorCustomDelayOutClose, T::Integer, S::Never, {}, {}},     // ms
        {CaliPos, T::Text, S::Never, {}, {}},
        {CaliMarkPower, T::Integer, S::Never, {}, {}},                // per cent

        // Lenses. The block is written for lens types 1 and 2; the switches
        // are stored as the integers 1 and 0, the X offset as the integer 0
        // (Y has no stored default).
        {LensType, T::Integer, S::BlockType, 1, {}},
        {LensMirrorX, T::Boolean, S::LensBlock, 1, {}},
        {LensMirrorY, T::Boolean, S::LensBlock, 1, {}},
        {LensXYSwap, T::Boolean, S::LensBlock, 0, {}},
        {LensDistorX, T::Real, S::LensBlock, 1.0, {}},
        {LensDistorY, T::Real, S::LensBlock, 1.0, {}},
        {LensOrthoX, T::Real, S::LensBlock, 1.0, {}},
        {LensOrthoY, T::Real, S::LensBlock, 1.0, {}},
        {LensScaleX, T::Real, S::LensBlock, 1.0, {}},
        {LensScaleY, T::Real, S::LensBlock, 1.0, {}},
        {LensTrapezoidX, T::Real, S::LensBlock, 1.0, {}},
        {LensTrapezoidY, T::Real, S::LensBlock, 1.0, {}},
        {LensSize, T::Integer, S::LensBlock, 100, 100},                // mm
        {LensMarkFreq, T::Integer, S::LensBlock, 90, {}},
        {LensMarkPower, T::Integer, S::LensBlock, 90, {}},
        {LensMarkSpeed, T::Integer, S::LensBlock, 900, {}},
        {LensRectSize, T::Integer, S::LensBlock, 100, {}},
        {LensOffsetX, T::Real, S::LensBlock, 0, {}},
        {PreviewRedOffsetX, T::Real, S::LensBlock, 0.0, {}},
        {PreviewRedOffsetY, T::Real, S::LensBlock, 0.0, {}},
        {PreviewRedScaleX, T::Real, S::LensBlock, 1.0, {}},
        {PreviewRedScaleY, T::Real, S::LensBlock, 1.0, {}},
        {LensOffsetY, T::Real, S::Never, {}, {}},

        // Laser source; "%1" is the source name (CO2, IPG, UV, YAG, Blue).
        {LaserType, T::Integer, S::Never, {}, {}},
        {LaserMoAlwayOpen, T::Integer, S::Never, {}, {}},
        {LaserMoOpenDelay, T::Integer, S::Never, {}, {}},
        {LaserPwmPolar, T::Boolean, S::Never, {}, {}},
        {LaserGatePolar, T::Boolean, S::Never, {}, {}},
        {LaserInRedLaser, T::Integer, S::Never, {}, {}},
        {LaserPreviewFreq, T::Integer, S::Never, {}, {}},             // kHz
        {LaserPreviewPower, T::Integer, S::Never, {}, {}},            // per cent
        {LaserMinFreq, T::Integer, S::Never, {}, {}},                 // kHz
        {LaserMaxFreq, T::Integer, S::Never, {}, {}},                 // kHz
        {LaserMaxPower, T::Integer, S::Never, {}, {}},                // per cent
        {LaserUVEnablePulseWidth, T::Boolean, S::Never, {}, {}},
        {LaserMOPAEnablePulseWidth, T::Boolean, S::Never, {}, {}},
        {LaserFirstPulseEnable, T::Boolean, S::Never, {}, {}},
        {LaserFirstPulseStartPower, T::Integer, S::Never, {}, {}},    // per cent
        {LaserFirstPowerAdd, T::Integer, S::Never, {}, {}},           // per cent
        {LaserStandbyEnable, T::Boolean, S::Never, {}, {}},
        {LaserStandbyFrq, T::Real, S::Never, {}, {}},                 // kHz
        {LaserStandbyPulseWidth, T::Integer, S::Never, {}, {}},       // tenths of a microsecond
        {LaserUVBrand, T::Integer, S::Never, {}, {}},
        {LaserYAGAnalogMode, T::Integer, S::Never, {}, {}},

        // Jobs, preview and the G-code device.
        {MarkMode, T::Integer, S::Never, {}, {}},
        {TmpMaxMarkSpeed, T::Real, S::Never, {}, {}},                 // mm/s, memory only
        {PreviewSpeed, T::Real, S::Never, {}, {}},
        {PreviewOutline, T::Boolean, S::Never, {}, {}},
        {PipelineEncoDiameter, T::Real, S::Never, {}, {}},            // mm
        {PipelineEncoPulse, T::Integer, S::Never, {}, {}},            // pulses per revolution
        {GrblLensSize, T::Integer, S::Never, {}, 100},                 // mm
        {GrblMoveStep, T::Integer, S::IfAbsent, 100, {}},

        // The link: the values the machine firmware is built with, taken
        // whenever the setting is absent, empty or not usable.
        {LinkKeys::kCmdKey, T::Text, S::Never, {}, QStringLiteral("21E930F64A661AD25C3CD74351F7E9E0")},
        {LinkKeys::kReplyKey, T::Text, S::Never, {}, QStringLiteral("DEB96B56AA2AEC069456C1D477705671")},
        {LinkKeys::kCmdIv, T::Text, S::Never, {}, QStringLiteral("F6B42E8CDBF234C97688F7649B0FD2E0")},
        {LinkKeys::kReplyIv, T::Text, S::Never, {}, QStringLiteral("66EDD40E540ED15A1E17EEC61325CF2B")},
        {LinkKeys::kFirmwareKey, T::Text, S::Never, {}, QStringLiteral("6A525E88639B400C6ADBF9454BFBCF55")},
        {LinkKeys::kFirmwareIv, T::Text, S::Never, {}, QStringLiteral("F930E45F30D23233F2911473AC78B97C")},
        {LinkKeys::kFileAesPass, T::Text, S::Never, {}, QStringLiteral("tulmeb")},
        {LinkKeys::kFileRc4Pass, T::Text, S::Never, {}, QStringLiteral("pwr71mqx2vn5tob")},
        {LinkKeys::kTcpPort, T::Integer, S::Never, {}, 8000},
        {LinkKeys::kApAddress, T::Text, S::Never, {}, QStringLiteral("192.168.4.1")},
        {LinkKeys::kOpensslProgram, T::Text, S::Never, {}, QStringLiteral("openssl")},
    };
}

} // namespace

const QVector<Setting>& all()
{
    static const QVector<Setting> table = buildTable();
    return table;
}

const Setting* find(const QString& key)
{
    for (const Setting& s : all()) {
        if (key == QLatin1String(s.key))
            return &s;
    }
    return nullptr;
}

QVariant fallback(const char* key)
{
    const Setting* s = find(QLatin1String(key));
    return s ? s->fallback : QVariant();
}

} // namespace SettingsTable
