/*
 * Turns the parameter map of a pen or an object into the twelve numbers the device records carry.
 * filled completes a map from a lower layer, faults and replaceFaults vet it, read converts it and
 * records lists the result. read tests only that each value is there and finite, so ranges must be
 * vetted separately. Both fault and read convert speeds through the same helpers, so the number
 * judged is the number sent, given the same scale.
 */
#include "jobs/pens/penvalues.h"

#include <QtGlobal>

#include <cmath>
#include <limits>

#include "app/services/virtualfield.h"
#include "jobs/records/markopcodes.h"
#include "jobs/records/markrecordlist.h"
#include "jobs/pens/penparamkeys.h"

namespace {

// A whole-number key as the settings reader's numbers convert: the nearest
// integer, kept inside 32 bits.
int penWholeNumber(double v)
{
    // Only NaN differs from itself; it has to go first, as converting it to an integer is
    // undefined.
    if (!(v == v))
        return 0;
    // Clamped while still a double, because rounding a value such as 1e300 would overflow the
    // integer.
    const double lo = double(std::numeric_limits<int>::min());
    const double hi = double(std::numeric_limits<int>::max());
    return int(qRound64(qBound(lo, v, hi)));
}

// Virtual units per millimetre: half the field width gives twice the units. devWidthMm must not be
// 0; fault tests this itself, read relies on its caller.
double penPerMm(const PenValues::Scale& scale)
{
    return double(VirtualField::kSpan) / scale.devWidthMm;
}

qint32 penMarkSpeedUnits(double speed, bool percent, const PenValues::Scale& scale)
{
    // 50 % of a maximum of 6000 becomes 3000 mm/s before scaling.
    if (percent && scale.maxMarkSpeed)
        speed = speed * *scale.maxMarkSpeed / 100.0;
    return truncToInt(speed * penPerMm(scale));
}

qint32 penJumpSpeedUnits(int speed, const PenValues::Scale& scale)
{
    return truncToInt(double(speed) * penPerMm(scale));
}

QString penShown(const QVariant& value)
{
    return value.canConvert<QString>() ? value.toString() : QString::fromLatin1(value.typeName());
}

bool penKeyIs(const QString& key, const char* name)
{
    return key == QLatin1String(name);
}

} // namespace

// The order is a contract: read picks its numbers by position, so freq must stay eighth for n[7].
// A new key also needs a larger n there and its own assignment.
const QStringList& PenValues::recordKeys()
{
    static const QStringList keys{PenKey::MarkSpeed,    PenKey::PulseWidth, PenKey::LaserOnDelay,
                                  PenKey::LaserOffDelay, PenKey::JumpSpeed, PenKey::MarkEndDelay,
                                  PenKey::MarkPoint,    PenKey::Freq,       PenKey::JumpDelay,
                                  PenKey::Power,        PenKey::PolygonDelay, PenKey::MarkCount};
    return keys;
}

// Values in map win; below only fills gaps, and only for the record keys.
QVariantMap PenValues::filled(const QVariantMap& map, const QVariantMap& below)
{
    QVariantMap out = map;
    const QString percentKey = QLatin1String(PenKey::IsSpeedPercent);
    for (const QString& key : recordKeys()) {
        if (out.contains(key) || !below.contains(key))
            continue;
        out.insert(key, below.value(key));
        // The speed is read in the unit it was written in.
        if (penKeyIs(key, PenKey::MarkSpeed)) {
            // Flag and speed move together. If map holds the percent flag but no speed, and below
            // has 1500 mm/s without a flag, a flag left behind would turn that into 1500 %.
            if (below.contains(percentKey))
                out.insert(percentKey, below.value(percentKey));
            else
                out.remove(percentKey);
        }
    }
    return out;
}

// Needs all record keys, so fill the map first. out is assigned only at the end and keeps its old
// content on failure.
bool PenValues::read(const QVariantMap& map, const Scale& scale, PenValues& out, QString* why)
{
    double n[12] = {};
    const QStringList& keys = recordKeys();
    for (int i = 0; i < keys.size(); ++i) {
        const auto it = map.constFind(keys.at(i));
        if (it == map.constEnd()) {
            if (why)
                *why = tr("缺少 %1，无处可取").arg(keys.at(i));
            return false;
        }
        if (!PenLimits::numberOf(it.value(), n[i]) || !std::isfinite(n[i])) {
            if (why)
                *why = PenLimits::tr("%1 = %2 不是有限数值").arg(keys.at(i), penShown(it.value()));
            return false;
        }
    }
    PenValues v;
    // Speed, pulse width, frequency and power keep their fractions; the other numbers are rounded
    // to whole ones.
    v.markSpeed = n[0];
    v.pulseWidth = n[1];
    v.laserOnDelay = penWholeNumber(n[2]);
    v.laserOffDelay = penWholeNumber(n[3]);
    v.jumpSpeed = penWholeNumber(n[4]);
    v.markEndDelay = penWholeNumber(n[5]);
    v.markPoint = penWholeNumber(n[6]);
    v.freqKHz = n[7];
    v.jumpDelay = penWholeNumber(n[8]);
    v.power = n[9];
    v.polygonDelay = penWholeNumber(n[10]);
    v.markCount = penWholeNumber(n[11]);
    v.speedPercent = map.value(QLatin1String(PenKey::IsSpeedPercent)).toBool();

    v.markSpeedUnits = penMarkSpeedUnits(v.markSpeed, v.speedPercent, scale);
    v.jumpSpeedUnits = penJumpSpeedUnits(v.jumpSpeed, scale);
    // Multiplied in single precision, unlike the two lines below; a double product can change the
    // last digit sent.
    v.pulseWidthValue = truncToInt(double(float(v.pulseWidth) * 1000.0f));
    v.freqHz = truncToInt(v.freqKHz * 1000.0);   // kHz -> Hz
    v.powerTenths = truncToInt(v.power * 10.0); // tenths of a per cent
    out = v;
    return true;
}

QString PenValues::fault(const QString& key, const QVariant& value, bool speedPercent, int laserType,
                         PenLimits::FreqBound freqBound, const Scale& scale)
{
    PenLimits::Range range;
    if (!PenLimits::rangeOf(key, laserType, range, freqBound))
        return QString();
    const bool markSpeed = penKeyIs(key, PenKey::MarkSpeed);
    double v = 0;
    if (markSpeed && speedPercent) {
        // Written as negated comparisons so that NaN, for which both are false, is refused too.
        if (!PenLimits::numberOf(value, v) || !(v >= 1) || !(v <= 100))
            return PenLimits::tr("%1 = %2 超出范围（%3）").arg(key, penShown(value), PenLimits::tr("1 至 100 %"));
    } else {
        const QString why = PenLimits::check(key, value, laserType, freqBound);
        if (!why.isEmpty())
            return why;
        PenLimits::numberOf(value, v);
    }
    // A speed above 0 that the record carries as 0 would hold the beam still.
    if (scale.devWidthMm > 0 && (markSpeed || penKeyIs(key, PenKey::JumpSpeed))) {
        const qint32 units = markSpeed ? penMarkSpeedUnits(v, speedPercent, scale)
                                       : penJumpSpeedUnits(penWholeNumber(v), scale);
        // A jump speed of 0.4 mm/s passes the range check but rounds to 0 before scaling, and is
        // caught here.
        if (units < 1)
            return tr("%1 = %2 过小，发送时为 0").arg(key, penShown(value));
        // On a small field (a G-code device of 1 mm) a speed the editors
        // allow passes the 32-bit record: it would go clipped.
        if (units == std::numeric_limits<qint32>::max())
            return tr("%1 = %2 过大，超出 %3 mm 视场的记录范围").arg(key, penShown(value)).arg(scale.devWidthMm);
    }
    return QString();
}

QStringList PenValues::faults(const QVariantMap& map, int laserType, PenLimits::FreqBound freqBound,
                              const Scale& scale)
{
    const bool percent = map.value(QLatin1String(PenKey::IsSpeedPercent)).toBool();
    QStringList out;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString why = fault(it.key(), it.value(), percent, laserType, freqBound, scale);
        if (!why.isEmpty())
            out << why;
    }
    return out;
}

QStringList PenValues::replaceFaults(QVariantMap& map, const QVariantMap& defaults, const QString& source,
                                     int laserType, const Scale& scale)
{
    const QString percentKey = QLatin1String(PenKey::IsSpeedPercent);
    const bool percent = map.value(percentKey).toBool();
    QStringList lines;
    // A copy of the keys, since the loop inserts into and removes from the map.
    const QStringList keys = map.keys();
    for (const QString& key : keys) {
        const QString why = fault(key, map.value(key), percent, laserType, PenLimits::FreqBound::LaserKind, scale);
        if (why.isEmpty())
            continue;
        // Without a default the key is dropped, and read then fails on a missing record key unless
        // filled supplies it.
        const QVariant replacement = defaults.value(key);
        if (replacement.isValid())
            map.insert(key, replacement);
        else
            map.remove(key);
        // The default speed counts as mm/s: with the flag kept, a default of 1500 would be read as
        // 1500 %.
        if (percent && penKeyIs(key, PenKey::MarkSpeed))
            map.remove(percentKey);
        lines << source + QStringLiteral(": ") + PenLimits::tr("%1，已改用默认值 %2").arg(why, replacement.toString());
    }
    return lines;
}

QString PenValues::penSource(int pen)
{
    // Pens are counted from 0 in the code and from 1 for the user, so pen 0 shows as 1.
    return tr("笔 %1 的参数").arg(pen + 1);
}

QString PenValues::objectSource(const QString& objectName)
{
    return tr("对象 %1 的标刻参数").arg(objectName);
}

// Uses the converted fields, not the raw ones, so read must have filled this object. The records
// follow the order of recordKeys.
MarkDataList PenValues::records() const
{
    MarkDataList r;
    r.reserve(12);
    r << MarkData::value(MarkOp::MarkSpeed, markSpeedUnits);
    r << MarkData::value(MarkOp::PulseWidth, pulseWidthValue);
    r << MarkData::value(MarkOp::LaserOnDelay, laserOnDelay);
    r << MarkData::value(MarkOp::LaserOffDelay, laserOffDelay);
    r << MarkData::value(MarkOp::JumpSpeed, jumpSpeedUnits);
    r << MarkData::value(MarkOp::MarkEndDelay, markEndDelay);
    r << MarkData::value(MarkOp::DotTime, markPoint);
    r << MarkData::value(MarkOp::Frequency, freqHz);
    r << MarkData::value(MarkOp::JumpDelay, jumpDelay);
    r << MarkData::value(MarkOp::Power, powerTenths);
    r << MarkData::value(MarkOp::PolygonDelay, polygonDelay);
    r << MarkData::value(MarkOp::RepeatCount, markCount);
    return r;
}
