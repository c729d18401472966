/*
 * Reads the preview pen values for G-code from an INI file, checks each one and turns them into
 * the records sent to the machine. A value that fails its check gives way to its default, and a
 * line saying so is collected and logged. The field size is settled first, because it limits the
 * speeds and later converts them to virtual units. The same checks serve fault(), so a caller can
 * test a single value and get the message that reading the file would give.
 */
#include "jobs/pens/grblpreview.h"

#include <QDebug>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "app/services/parammanage.h"
#include "app/services/regularfile.h"
#include "app/services/settingkeys.h"
#include "app/services/settingstable.h"
#include "app/services/virtualfield.h"
#include "jobs/records/markopcodes.h"
#include "jobs/pens/penfiles.h"
#include "jobs/pens/penlimits.h"

namespace {

constexpr char kPenFile[] = "markParam/param/grbl/default";
constexpr char kGroup[] = "PARAM";

// Speeds are whole mm/s from 1 to what the editors allow, and no more than
// the 32-bit record carries once they are in virtual units per second.
constexpr double kMaxSpeedMmS = 100000;
constexpr double kRecordMax = double(std::numeric_limits<qint32>::max());

enum class Kind {
    Speed,     // mm/s
    Whole,     // a pen timing value or count, in the pen table's range
    FreqKHz,   // the laser settings' preview frequency range
    PowerPct,  // the laser settings' preview power range
};

// The position in the table matters as well as the name: read() copies the checked values to their
// members by index, so moving or inserting a row means renumbering there.
struct Key {
    const char* name;
    Kind kind;
    double def; // the reader's default
};

// In the order of the records.
constexpr Key kKeys[] = {
    {"previewSpeed", Kind::Speed, 1000}, {"laserOnDelay", Kind::Whole, 100}, {"laserOffDelay", Kind::Whole, 100},
    {"markCount", Kind::Whole, 1},       {"jumpSpeed", Kind::Speed, 4000},   {"markEndDelay", Kind::Whole, 100},
    {"markPoint", Kind::Whole, 1},       {"previewFreq", Kind::FreqKHz, 10}, {"jumpDelay", Kind::Whole, 200},
    {"previewPower", Kind::PowerPct, 100}, {"polygonDelay", Kind::Whole, 100},
};

const Key* keyOf(const QString& name)
{
    for (const Key& k : kKeys) {
        if (name == QLatin1String(k.name))
            return &k;
    }
    return nullptr;
}

QString numberText(double v)
{
    return QString::number(v, 'g', 10);
}

// A value with no text form, such as a map, is shown by its type name so that the message still
// tells what was found.
QString shownOf(const QVariant& value)
{
    return value.canConvert<QString>() ? value.toString() : QString::fromLatin1(value.typeName());
}

QString outside(const QString& key, const QVariant& value, double min, double max)
{
    return PenLimits::tr("%1 = %2 超出范围（%3）")
        .arg(key, shownOf(value), PenLimits::tr("%1 至 %2").arg(numberText(min), numberText(max)));
}

// Why value is not used for key on a field of lensMm; empty when it is.
// number receives the value to use.
QString why(const Key& key, const QVariant& value, int lensMm, double& number)
{
    const QString name = QLatin1String(key.name);
    if (key.kind == Kind::Whole) {
        const QString refused = PenLimits::check(name, value, PenLimits::currentLaserType());
        if (!refused.isEmpty())
            return refused;
        // The check has accepted the value by now; this fetches it as a number, and the fraction
        // is then dropped: 2.7 is used as 2.
        PenLimits::numberOf(value, number);
        number = std::trunc(number);
        return QString();
    }
    // Tested before the ranges so that text or NaN gets its own message instead of an out-of-range
    // one.
    if (!PenLimits::numberOf(value, number) || !std::isfinite(number))
        return PenLimits::tr("%1 = %2 不是有限数值").arg(name, shownOf(value));
    if (key.kind == Kind::Speed) {
        // Cut before the comparison, so the range applies to the number really used: 0.9 becomes 0
        // and is refused, 100000.7 passes as 100000.
        number = std::trunc(number);
        // The record limit matters only on very small fields. At 3 mm it is 2147483647 * 3 /
        // 65535, rounded down to 98305; from 4 mm on it lies above 100000 and the editors' limit
        // applies.
        const double max = std::min(kMaxSpeedMmS, std::floor(kRecordMax * lensMm / double(VirtualField::kSpan)));
        return number >= 1 && number <= max ? QString() : outside(name, value, 1, max);
    }
    const SettingsTable::Limit* limit = SettingsTable::limitOf(
        QLatin1String(key.kind == Kind::FreqKHz ? SettingKeys::LaserPreviewFreq : SettingKeys::LaserPreviewPower));
    if (key.kind == Kind::FreqKHz)
        number = std::trunc(number); // sent in whole kHz x 1000
    // Both ends of the range are allowed. Power reaches this point with its fraction, since it is
    // sent in tenths of a per cent.
    return number >= limit->min && number <= limit->max ? QString() : outside(name, value, limit->min, limit->max);
}

// The store's field size: never set, the table's fallback; a value set
// since the file was read and outside the range, its replacement (listed).
int lensOf(const QVariant& setting, QStringList& replaced)
{
    if (!setting.isValid())
        return SettingsTable::fallback(SettingKeys::GrblLensSize).toInt();
    const SettingsTable::Checked checked =
        SettingsTable::checkedNumber(QLatin1String(SettingKeys::GrblLensSize), setting);
    if (!checked.fault.isEmpty())
        replaced << checked.fault;
    return int(checked.value);
}

} // namespace

QString GrblPreview::penFilePath()
{
    return PenFiles::absolutePath(QString::fromLatin1(kPenFile));
}

namespace {

// Without a settings store the result is an invalid QVariant, which lensOf treats like a size
// never set and answers with the table's fallback.
QVariant lensSetting()
{
    const ParamManage* store = ParamManage::getParamManage();
    return store ? store->readParam(QLatin1String(SettingKeys::GrblLensSize)) : QVariant();
}

} // namespace

GrblPreview GrblPreview::fromSettings()
{
    return read(penFilePath(), lensSetting());
}

// Gives the size read() would use, but drops the note about a replaced value. Use fromSettings()
// where that note has to be shown.
int GrblPreview::lensMmFromSettings()
{
    QStringList told;
    return lensOf(lensSetting(), told);
}

const QStringList& GrblPreview::previewKeys()
{
    static const QStringList keys{QStringLiteral("previewSpeed"), QStringLiteral("previewFreq"),
                                  QStringLiteral("previewPower")};
    return keys;
}

// Returns the same wording read() collects, default included. An empty result means the value is
// accepted or the key is not in the table, so it does not prove that the key is known.
QString GrblPreview::fault(const QString& key, const QVariant& value, int lensMm)
{
    const Key* k = keyOf(key);
    if (!k)
        return QString();
    double number = 0;
    const QString refused = why(*k, value, lensMm, number);
    return refused.isEmpty() ? QString() : PenLimits::tr("%1，已改用默认值 %2").arg(refused, numberText(k->def));
}

// Takes the path and field size as arguments, so it does not depend on where the settings keep
// them. One bad value does not reject the file: each key falls back by itself.
GrblPreview GrblPreview::read(const QString& penFile, const QVariant& lensSetting)
{
    GrblPreview out;
    // Has to come before the values, because why() limits speeds by this size.
    out.lensMm = lensOf(lensSetting, out.replaced);
    out.refusal = PenFiles::unreadable(penFile);
    // An unreadable file comes back with refusal set, a missing one without it. In both cases the
    // pen members keep their initial values, while lensMm is already set.
    if (!out.refusal.isEmpty() || RegularFile::check(penFile).missing())
        return out;
    double values[std::size(kKeys)];
    QSettings file(penFile, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    file.beginGroup(QLatin1String(kGroup));
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        const Key& key = kKeys[i];
        // A key absent from the file keeps this default silently; only a value that is present and
        // refused adds a line to replaced.
        values[i] = key.def;
        const QString name = QLatin1String(key.name);
        if (!file.contains(name))
            continue;
        // why() can leave a number here even when it refuses the value, so it may be used only if
        // the reason is empty.
        double number = 0;
        const QString refused = why(key, file.value(name), out.lensMm, number);
        if (refused.isEmpty())
            values[i] = number;
        else
            out.replaced << PenLimits::tr("%1，已改用默认值 %2").arg(refused, numberText(key.def));
    }
    // The indexes follow the rows of kKeys. The int casts lose nothing, as why() has already cut
    // the fractions of those kinds; power stays a double to keep its tenths.
    out.previewSpeedMmS = values[0];
    out.laserOnDelayUs = int(values[1]);
    out.laserOffDelayUs = int(values[2]);
    out.markCount = int(values[3]);
    out.jumpSpeedMmS = values[4];
    out.markEndDelayUs = int(values[5]);
    out.markPointUs = int(values[6]);
    out.previewFreqKHz = int(values[7]);
    out.jumpDelayUs = int(values[8]);
    out.previewPowerPercent = values[9];
    out.polygonDelayUs = int(values[10]);
    for (const QString& line : qAsConst(out.replaced))
        qWarning().noquote() << "G-code preview value not sent:" << line;
    return out;
}

// Needs a nonzero lensMm, since it divides by it.
MarkDataList GrblPreview::records() const
{
    // Virtual units per millimetre of this field; the speeds were held to
    // what a record carries on it.
    const double d = double(VirtualField::kSpan) / lensMm;
    // On a 110 mm field a speed of 1000 mm/s becomes 1000 * 65535 / 110 = 595772 units per second,
    // with the fraction dropped. Frequency goes from kHz to Hz, 10 to 10000, and power to tenths
    // of a per cent, 99.5 to 995.
    return {
        MarkData::value(MarkOp::PreviewSpeed, qint32(previewSpeedMmS * d)),
        MarkData::value(MarkOp::LaserOnDelay, laserOnDelayUs),
        MarkData::value(MarkOp::LaserOffDelay, laserOffDelayUs),
        MarkData::value(MarkOp::RepeatCount, markCount),
        MarkData::value(MarkOp::JumpSpeed, qint32(jumpSpeedMmS * d)),
        MarkData::value(MarkOp::MarkEndDelay, markEndDelayUs),
        MarkData::value(MarkOp::DotTime, markPointUs),
        MarkData::value(MarkOp::PreviewFrequency, previewFreqKHz * 1000),
        MarkData::value(MarkOp::JumpDelay, jumpDelayUs),
        MarkData::value(MarkOp::PreviewPower, int(float(previewPowerPercent) * 10)),
        MarkData::value(MarkOp::PolygonDelay, polygonDelayUs),
    };
}
