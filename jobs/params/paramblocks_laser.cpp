/*
 * Builds the laser and motor parameter blocks from the stored settings or from an edited map, and
 * decodes the machine's reports of them into maps. Fields have no tags: their place in the block
 * is their identity, so the order of the append calls must match the offsets in the decoders.
 * Multi-byte numbers go high byte first. The laser block is 25 bytes, the motor block 47 and the
 * motor move block 35; the decoders fill in values where a report is shorter.
 */
#include "jobs/params/paramblocks.h"

#include <cstring>

#include "app/services/lasertype.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "jobs/pens/lasersource.h"
#include "link/bigendian.h"

namespace {

QVariant setting(const QString& key)
{
    return ParamManage::getParamManage()->readParam(key);
}

int intSetting(const char* key)
{
    return setting(QString::fromLatin1(key)).toInt();
}

// The key is a template whose placeholder takes the motor's number or prefix, so one constant
// serves several motors.
int motorSetting(const char* key, const QString& motor)
{
    return setting(QString::fromLatin1(key).arg(motor)).toInt();
}

void append8(QByteArray& out, int v) { out.append(char(v & 0xFF)); }

// Whole numbers in 16 bits go as their low 16 bits (a negative one as its
// two's complement).
using BigEndian::append16;
using BigEndian::append32;

// Copies the bit pattern instead of converting the number, because the block carries the float's
// own 32 bits: 50.0f becomes 0x42480000, not 50.
quint32 floatBits(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Does no length check of its own. The caller must make sure four bytes exist from o on, as
// decodeLaser does by its thresholds and decodeMotor by padding.
quint32 u32At(const QByteArray& d, int o)
{
    return (quint32(uchar(d.at(o))) << 24) | (quint32(uchar(d.at(o + 1))) << 16) | (quint32(uchar(d.at(o + 2))) << 8)
           | quint32(uchar(d.at(o + 3)));
}

int u16At(const QByteArray& d, int o)
{
    return (uchar(d.at(o)) << 8) | uchar(d.at(o + 1));
}

// A maximum not above the minimum is raised to 110 % of the minimum.
quint32 raisedMax(quint32 minSpeed, quint32 maxSpeed)
{
    // With a minimum of 2000 and a maximum of 1500 the result is 2200. The fraction is dropped, so
    // 15 and 10 give 16.
    if (minSpeed < maxSpeed)
        return maxSpeed;
    return quint32(quint64(double(minSpeed) + double(minSpeed) * 0.1));
}

} // namespace

QByteArray ParamBlocks::laserBlockFromSettings()
{
    QByteArray out;
    out.reserve(25);
    // Frequencies, the preview power and the power limit, each checked
    // against the source's own range; the switches are single bytes.
    const LaserSource laser = LaserSource::fromSettings(*ParamManage::getParamManage());
    append8(out, laser.laserType);
    append8(out, intSetting(SettingKeys::LaserMoAlwayOpen));
    append8(out, intSetting(SettingKeys::LaserMoOpenDelay));
    append8(out, intSetting(SettingKeys::LaserPwmPolar));
    append8(out, intSetting(SettingKeys::LaserGatePolar));
    append8(out, intSetting(SettingKeys::LaserInRedLaser));
    // Frequencies are kept in kHz and travel in Hz; power in per cent, travels in tenths.
    append32(out, laser.previewFreqHz());
    append32(out, laser.previewPowerTenths());

    // A source of unknown type has no range of its own, so fixed values fill the same 11 bytes.
    // The block stays 25 bytes long and the field offsets hold in both branches.
    if (!laser.knownType) {
        append32(out, 100);
        append32(out, 100);
        append16(out, quint16(1000));
        append8(out, 0);
        return out;
    }
    append32(out, quint32(laser.minFreqKHz) * 1000u);
    append32(out, quint32(laser.maxFreqKHz) * 1000u);
    append16(out, quint16(laser.maxPowerPercent * 10));
    // The two source types with a pulse width switch keep it under separate settings; the others
    // send 0.
    int pulse = 0;
    if (laser.laserType == LaserType::UV)
        pulse = intSetting(SettingKeys::LaserUVEnablePulseWidth);
    else if (laser.laserType == LaserType::FiberMopa)
        pulse = intSetting(SettingKeys::LaserMOPAEnablePulseWidth);
    append8(out, pulse);
    return out;
}

// A short report leaves the later fields as they were in previous, or 0 where previous lacks them.
// The first six bytes are different: a missing one is set to 0 even if previous had a value. The
// old bReadFlag is dropped so that it can't pass for the state of this report.
QVariantMap ParamBlocks::decodeLaser(const QByteArray& data, const QVariantMap& previous)
{
    QVariantMap map = previous;
    map.remove(QStringLiteral("bReadFlag"));
    static const char* const bytes[6] = {"type", "moAlwaysOpen", "moDelay", "pwmReverse", "gateReverse", "inRedLaser"};
    for (int i = 0; i < 6; ++i)
        map.insert(QString::fromLatin1(bytes[i]), i < data.size() ? int(uchar(data.at(i))) : 0);
    // Length thresholds count the two leading bytes of the report.
    const int n = data.size() + 2;
    // The threshold is the end of the field plus two: previewFreq fills bytes 6 to 9, so it needs
    // 10 data bytes, which makes n 12.
    if (n >= 12)
        map.insert(QStringLiteral("previewFreq"), u32At(data, 6));
    if (n >= 16)
        map.insert(QStringLiteral("previewPower"), u32At(data, 10));
    if (n >= 20)
        map.insert(QStringLiteral("minFreq"), u32At(data, 14));
    if (n >= 24)
        map.insert(QStringLiteral("maxFreq"), u32At(data, 18));
    if (n >= 26)
        map.insert(QStringLiteral("maxPower"), u16At(data, 22));
    if (n > 26)
        map.insert(QStringLiteral("enablePulsewidth"), int(uchar(data.at(24))));
    for (const char* key : {"previewFreq", "previewPower", "minFreq", "maxFreq"})
        if (!map.contains(QString::fromLatin1(key)))
            map.insert(QString::fromLatin1(key), 0u);
    for (const char* key : {"maxPower", "enablePulsewidth"})
        if (!map.contains(QString::fromLatin1(key)))
            map.insert(QString::fromLatin1(key), 0);
    return map;
}

// One mode byte, 19 bytes for each of two motors, then two floats: 1 + 38 + 8 = 47. The first
// motor's settings are those of the selected motor type, the second's are those stored under
// number 2.
QByteArray ParamBlocks::motorBlockFromSettings()
{
    const int t = intSetting(SettingKeys::MotorType);
    const QString m1 = QString::number(t);
    const QString m2 = QStringLiteral("2");
    QByteArray out;
    out.reserve(47);
    append8(out, intSetting(SettingKeys::MotorMode));
    for (const QString& m : {m1, m2}) {
        const quint32 minSpeed = quint32(motorSetting(SettingKeys::MotorMinSpeed, m));
        const quint32 maxSpeed = quint32(motorSetting(SettingKeys::MotorMaxSpeed, m));
        append32(out, quint32(motorSetting(SettingKeys::MotorPerPulse, m)));
        append32(out, minSpeed);
        append32(out, raisedMax(minSpeed, maxSpeed));
        append16(out, quint16(motorSetting(SettingKeys::MotorStepTime, m)));
        append8(out, motorSetting(SettingKeys::MotorReverse, m));
        append32(out, quint32(motorSetting(SettingKeys::MotorReturnSpeed, m)));
    }
    // Type 4 is described by its pulse setting instead of a diameter, yet travels in the same four
    // bytes.
    const float d1 = t == 4 ? setting(QString::fromLatin1(SettingKeys::MotorPulseMM).arg(4)).toFloat()
                            : setting(QString::fromLatin1(SettingKeys::MotorDiameter).arg(m1)).toFloat();
    append32(out, floatBits(d1));
    append32(out, floatBits(setting(QString::fromLatin1(SettingKeys::MotorPulseMM).arg(m2)).toFloat()));
    return out;
}

// Unlike motorBlockFromSettings, this sends the stored maximum speed as it is, without raising it
// above the minimum, and carries no diameters.
QByteArray ParamBlocks::motorMoveBlockFromSettings()
{
    QByteArray out;
    out.reserve(35);
    append8(out, intSetting(SettingKeys::MotorMode));
    for (const QString& m : {QString::fromLatin1(SettingKeys::MotorMovePrefix), QStringLiteral("2")}) {
        append32(out, quint32(motorSetting(SettingKeys::MotorPerPulse, m)));
        append32(out, quint32(motorSetting(SettingKeys::MotorMinSpeed, m)));
        append32(out, quint32(motorSetting(SettingKeys::MotorMaxSpeed, m)));
        append16(out, quint16(motorSetting(SettingKeys::MotorStepTime, m)));
        append8(out, motorSetting(SettingKeys::MotorReverse, m));
        // The return speed goes out for the first motor only. Its block stands at 16 bytes here
        // and grows to 20; the second motor's 15 bytes then bring it to exactly 35, which ends the
        // block.
        if (out.size() < 35)
            append32(out, quint32(motorSetting(SettingKeys::MotorReturnSpeed, m)));
    }
    return out;
}

// Takes the keys decodeMotor produces, but not for the whole block: the mode and the second
// motor's last float come from the settings, so changing "mode" or "motor2_diameter" in the map
// has no effect here. Keys absent from the map are sent as 0.
QByteArray ParamBlocks::motorBlockFromMap(const QVariantMap& map)
{
    QByteArray out;
    out.reserve(47);
    append8(out, intSetting(SettingKeys::MotorMode));
    auto v = [&](const char* key) { return map.value(QString::fromLatin1(key)).toLongLong(); };
    for (const char* m : {"motor1_", "motor2_"}) {
        const QByteArray p(m);
        append32(out, quint32(v(p + "perPulse")));
        append32(out, quint32(v(p + "speed_min")));
        append32(out, quint32(v(p + "speed_max")));
        append16(out, quint16(int(v(p + "stepTime"))));
        append8(out, int(v(p + "reverse")));
        append32(out, quint32(v(p + "speed_return")));
    }
    // The map holds this diameter as the float's raw bits, the way decodeMotor read them, so it is
    // passed on unconverted. Applying floatBits here would encode the bit pattern as a number.
    append32(out, quint32(v("motor1_diameter")));
    append32(out, floatBits(setting(QString::fromLatin1(SettingKeys::MotorPulseMM).arg(2)).toFloat()));
    return out;
}

QVariantMap ParamBlocks::decodeMotor(const QByteArray& raw)
{
    QByteArray data = raw;
    // Taken before the padding, since afterwards the length no longer tells a short report from a
    // full one.
    const bool full = data.size() >= 47;
    if (data.size() < 47)
        data.append(QByteArray(47 - data.size(), '\0'));
    QVariantMap map;
    map.insert(QStringLiteral("mode"), int(uchar(data.at(0))));
    map.insert(QStringLiteral("motor1_perPulse"), u32At(data, 1));
    map.insert(QStringLiteral("motor1_speed_min"), u32At(data, 5));
    map.insert(QStringLiteral("motor1_speed_max"), u32At(data, 9));
    map.insert(QStringLiteral("motor1_stepTime"), u16At(data, 13));
    map.insert(QStringLiteral("motor1_reverse"), int(uchar(data.at(15))));
    map.insert(QStringLiteral("motor1_speed_return"), u32At(data, 16));
    map.insert(QStringLiteral("motor2_perPulse"), u32At(data, 20));
    map.insert(QStringLiteral("motor2_speed_min"), u32At(data, 24));
    map.insert(QStringLiteral("motor2_speed_max"), u32At(data, 28));
    map.insert(QStringLiteral("motor2_stepTime"), u16At(data, 32));
    map.insert(QStringLiteral("motor2_reverse"), int(uchar(data.at(34))));
    // These last three fields count only in a full report. Otherwise they get fixed values, even
    // if some of their bytes arrived. Both diameters are the raw 32 bits of a float, not a number
    // to display.
    map.insert(QStringLiteral("motor2_speed_return"), full ? u32At(data, 35) : 0u);
    map.insert(QStringLiteral("motor1_diameter"), full ? u32At(data, 39) : 1u);
    map.insert(QStringLiteral("motor2_diameter"), full ? u32At(data, 43) : 1u);
    return map;
}
