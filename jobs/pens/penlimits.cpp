/*
 * Judges single pen values against the range of their key before they go to the laser. check finds
 * the range through rangeOf, which uses the fixed table except for the frequency, whose bounds
 * come from the laser settings or the record. checkMap hands a whole map to PenValues::faults,
 * which comes back to check for all but a percent speed. Nothing is cached: the store is read
 * again at each call, so a changed setting counts at once.
 */
#include "jobs/pens/penlimits.h"

#include <QStringList>

#include <cmath>

#include "app/services/lasertype.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "jobs/pens/lasersource.h"
#include "jobs/pens/penparamkeys.h"
#include "jobs/pens/penvalues.h"

namespace {

// One pen key with its bounds, both inclusive unless minExcluded opens the lower one. For freq the
// row only makes the key known; rangeOf takes its bounds elsewhere.
struct Row {
    const char* key;
    double min;
    double max;
    bool minExcluded;
};

// The editors' ranges (pen table, template dialog, advanced parameters).
// Units: % , kHz, mm/s, ns, µs, passes.
constexpr Row kRows[] = {
    {PenKey::Power, 0, 100, false},
    {PenKey::Freq, 0, 1000, false},
    {PenKey::MarkSpeed, 0, 100000, true},
    {"maxMarkSpeed", 0, 100000, true},
    {PenKey::PulseWidth, 0, 100000, false},
    {PenKey::JumpSpeed, 0, 100000, true},
    {PenKey::LaserOnDelay, -3000, 70000, false},
    {PenKey::LaserOffDelay, 0, 70000, false},
    {PenKey::JumpDelay, 0, 100000, false},
    {PenKey::PolygonDelay, 0, 10000, false},
    {PenKey::MarkEndDelay, 0, 10000, false},
    {PenKey::MarkCount, 0, 100000, false},
    {PenKey::MarkPoint, 0, 10000, false},
};

// The frequency record carries hertz as a 32-bit integer.
constexpr double kRecordMaxFreqKHz = 2147483.0;

// Ten significant digits keep 2147483 whole; Qt's default of six would show 2.14748e+06.
QString number(double v)
{
    return QString::number(v, 'g', 10);
}

} // namespace

// Use out only after true: a text that fails leaves 0 there, an unlisted type leaves it untouched.
// The texts nan and inf do convert, so callers must rule them out.
bool PenLimits::numberOf(const QVariant& value, double& out)
{
    bool ok = false;
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        out = value.toDouble(&ok);
        return ok;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        out = value.toString().trimmed().toDouble(&ok);
        return ok;
    default:
        return false;
    }
}

PenLimits::Range PenLimits::freqRange(int laserType)
{
    Range r{0, 1000, false};
    const ParamManage* store = ParamManage::getParamManage();
    double min = 0, max = 0;
    // The kind's stored range, each end checked against the kind's own fixed
    // range; a kind without limits keeps the editors' range.
    if (!store || !LaserSource::freqRangeKHz(*store, laserType, min, max))
        return r;
    // freqRangeKHz has already lowered a minimum above the maximum to 0: 50 and 30 give 0 to 30.
    r.min = min;
    r.max = max;
    return r;
}

int PenLimits::currentLaserType()
{
    const ParamManage* store = ParamManage::getParamManage();
    return store ? store->readParam(QLatin1String(SettingKeys::LaserType)).toInt() : 0;
}

bool PenLimits::rangeOf(const QString& key, int laserType, Range& range, FreqBound freqBound)
{
    for (const Row& row : kRows) {
        if (key != QLatin1String(row.key))
            continue;
        // 2147483 kHz is 2147483000 Hz, just below the 32-bit limit of 2147483647; one kHz more
        // would pass it.
        if (key == QLatin1String(PenKey::Freq))
            range = freqBound == FreqBound::Record ? Range{0, kRecordMaxFreqKHz, false} : freqRange(laserType);
        else
            range = Range{row.min, row.max, row.minExcluded};
        return true;
    }
    return false;
}

QString PenLimits::check(const QString& key, const QVariant& value, int laserType, FreqBound freqBound)
{
    Range range;
    if (!rangeOf(key, laserType, range, freqBound))
        return QString();
    double v = 0;
    const QString shown = value.canConvert<QString>() ? value.toString() : QString::fromLatin1(value.typeName());
    if (!numberOf(value, v) || !std::isfinite(v))
        return tr("%1 = %2 不是有限数值").arg(key, shown);
    // Tested on the double and on its float below. The double matters too: a power of 100.000001
    // rounds to 100 as a float and would pass on that alone.
    const auto inside = [&range](double x) {
        return (range.minExcluded ? x > range.min : x >= range.min) && x <= range.max;
    };
    // 1e-50 is a speed above 0 but the single-precision 0 of a pen file;
    // 1e300 is finite but the single-precision infinity: both out of range.
    if (!inside(v) || !inside(double(float(v)))) {
        const QString bounds = range.minExcluded ? tr("大于 %1 且不超过 %2").arg(number(range.min), number(range.max))
                                                 : tr("%1 至 %2").arg(number(range.min), number(range.max));
        return tr("%1 = %2 超出范围（%3）").arg(key, shown, bounds);
    }
    return QString();
}

// Every value is checked, but only the first fault in the map's key order is returned, so freq is
// named before power.
QString PenLimits::checkMap(const QVariantMap& map, const QString& source, int laserType, FreqBound freqBound)
{
    const QStringList faults = PenValues::faults(map, laserType, freqBound, PenValues::Scale{});
    if (faults.isEmpty())
        return QString();
    return source.isEmpty() ? faults.first() : source + QStringLiteral(": ") + faults.first();
}
