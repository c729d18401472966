#include "configdefaults.h"

#include <QSettings>
#include <QVariant>

#include "app/services/settingkeys.h"

namespace {

using SettingKeys::LensTypePrefix;

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

QString motorKey(const char* pattern, int motor)
{
    return QString::fromLatin1(pattern).arg(motor);
}

struct KeyDefault {
    const char* key;   // for the motor block a pattern with %1 for the motor
    QVariant value;
};

// Each motor's block in the order it is written: diameter in mm, pulses per
// revolution, speeds, step time, return speed, pulses per mm.
const KeyDefault kMotorDefaults[] = {
    {SettingKeys::MotorDiameter, 1.6},      {SettingKeys::MotorPerPulse, 10000},
    {SettingKeys::MotorMaxSpeed, 20000},    {SettingKeys::MotorMinSpeed, 10000},
    {SettingKeys::MotorStepTime, 100},      {SettingKeys::MotorReturnSpeed, 20000},
    {SettingKeys::MotorPulseMM, 2000},
};

// Written per lens type under the "LENSTYPE<n>_" prefix. The mirror and swap
// switches are stored as the integers 1 and 0 and read back as booleans; the
// X lens offset is an integer 0 (Y has no stored default).
const KeyDefault kLensDefaults[] = {
    {SettingKeys::LensMirrorX, 1},         {SettingKeys::LensMirrorY, 1},
    {SettingKeys::LensXYSwap, 0},          {SettingKeys::LensDistorX, 1.0},
    {SettingKeys::LensDistorY, 1.0},       {SettingKeys::LensOrthoX, 1.0},
    {SettingKeys::LensOrthoY, 1.0},        {SettingKeys::LensScaleX, 1.0},
    {SettingKeys::LensScaleY, 1.0},        {SettingKeys::LensTrapezoidX, 1.0},
    {SettingKeys::LensTrapezoidY, 1.0},    {SettingKeys::LensSize, 100},
    {SettingKeys::LensMarkFreq, 90},       {SettingKeys::LensMarkPower, 90},
    {SettingKeys::LensMarkSpeed, 900},     {SettingKeys::LensRectSize, 100},
    {SettingKeys::LensOffsetX, 0},
};

const KeyDefault kPreviewDefaults[] = {
    {SettingKeys::PreviewRedOffsetX, 0.0}, {SettingKeys::PreviewRedOffsetY, 0.0},
    {SettingKeys::PreviewRedScaleX, 1.0},  {SettingKeys::PreviewRedScaleY, 1.0},
};

// Written only when absent: a present key keeps whatever it holds.
const KeyDefault kSingleDefaults[] = {
    {SettingKeys::SysKeyMoveObjStep, 5.0},      {SettingKeys::SysCtrlKeyMoveObjStep, 1.0},
    {SettingKeys::SysShiftKeyMoveObjStep, 20.0}, {SettingKeys::SysEnableScanWiFi, 0},
    {SettingKeys::MainConnectType, 2},           {SettingKeys::GrblMoveStep, 100},
};

void setIfAbsent(QSettings& settings, const QString& name, const QVariant& value)
{
    if (!settings.contains(name))
        settings.setValue(name, value);
}

// Writes what is pending; remembers the first failure and carries on, so
// that a later flush may still get the rest of the values onto disk.
void flush(QSettings& settings, ConfigDefaults::Result& result)
{
    settings.sync();
    if (settings.status() == QSettings::AccessError && result.ok) {
        result.ok = false;
        result.reason = QStringLiteral("config.ini could not be written: %1").arg(settings.fileName());
    }
}

void completeMotors(QSettings& settings, ConfigDefaults::Result& result)
{
    if (settings.value(key(SettingKeys::MotorType), 0).toInt() != 0)
        return;
    settings.setValue(key(SettingKeys::MotorType), 1);
    // The Z axis (motor 2) keeps what the user set; the extension-axis kinds
    // 3 and 4 start again from the defaults.
    for (const KeyDefault& d : kMotorDefaults)
        setIfAbsent(settings, motorKey(d.key, 2), d.value);
    for (int motor : {3, 4}) {
        for (const KeyDefault& d : kMotorDefaults)
            settings.setValue(motorKey(d.key, motor), d.value);
    }
    flush(settings, result);
}

void completeLenses(QSettings& settings, ConfigDefaults::Result& result)
{
    if (settings.value(key(SettingKeys::LensType), 0).toInt() != 0)
        return;
    settings.setValue(key(SettingKeys::LensType), 1);
    for (int lensType : {1, 2}) {
        const QString prefix = QString::fromLatin1(LensTypePrefix).arg(lensType);
        for (const KeyDefault& d : kLensDefaults)
            settings.setValue(prefix + key(d.key), d.value);
        for (const KeyDefault& d : kPreviewDefaults)
            settings.setValue(prefix + key(d.key), d.value);
    }
    flush(settings, result);
}

} // namespace

ConfigDefaults::Result ConfigDefaults::complete(const QString& iniPath)
{
    Result result;
    QSettings settings(iniPath, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    completeMotors(settings, result);
    completeLenses(settings, result);
    for (const KeyDefault& d : kSingleDefaults)
        setIfAbsent(settings, key(d.key), d.value);
    flush(settings, result);
    return result;
}
