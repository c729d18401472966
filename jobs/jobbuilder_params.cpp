// Laser parameter records in front of each object's data; a map goes out only
// when it differs from the one sent last. Also the builder's own state.
#include "jobbuilder.h"

#include <utility>

#include "objects/cobjimageoutline.h"

#include "app/services/virtualfield.h"
#include "jobs/markopcodes.h"
#include "jobs/pathmarkwalker.h"
#include "jobs/penparamkeys.h"
#include "objects/cobjbase.h"

// lastMarkParam seeds the comparison in getPropertyMarkParam: if the first object's map equals it,
// that object gets no parameter records.
JobBuilder::JobBuilder(JobSnapshot snapshot, JobSettings settings, QVariantMap lastMarkParam)
    : m_snap(std::move(snapshot))
    , m_settings(std::move(settings))
    , m_lastMarkParam(std::move(lastMarkParam))
    , m_curZ(m_settings.motorCurZAxis)
    , m_dstZ(m_settings.motor3DDstZ)
{
}

JobBuilder::~JobBuilder()
{
    delete m_pCombineImage;
}

CObjImageOutline* JobBuilder::takeCombineImage()
{
    // Ownership passes to the caller; the member becomes null, so the destructor's delete does
    // nothing and a second call returns null.
    return std::exchange(m_pCombineImage, nullptr);
}

void JobBuilder::setZ(double curZ, double dstZ)
{
    m_curZ = curZ;
    m_dstZ = dstZ;
    // Set on every call, even when both heights are unchanged.
    m_zChanged = true;
}

QList<MarkData> JobBuilder::getPropertyMarkParam(QMap<QString, QVariant> map)
{
    // An empty map leaves m_lastMarkParam as it was, so the next filled map is still compared with
    // the last one turned into records.
    if (map.isEmpty() || map == m_lastMarkParam)
        return {};
    m_lastMarkParam = map;

    const auto integer = [&map](const char* key) { return map.value(QLatin1String(key)).toInt(); };
    const auto real = [&map](const char* key) { return map.value(QLatin1String(key)).toDouble(); };
    // Speeds in mm/s become virtual units per second.
    const double perMm = double(VirtualField::kSpan) / double(m_snap.devWidth);

    double speed = real(PenKey::MarkSpeed);
    if (map.value(QLatin1String(PenKey::IsSpeedPercent)).toBool()) {
        // A percentage is taken of the maximum speed: 50 with a maximum of 8000 gives 4000 mm/s.
        if (m_settings.maxMarkSpeed)
            speed = speed * *m_settings.maxMarkSpeed / 100.0;
    }

    QList<MarkData> records;
    records.reserve(12);
    // On a field 70 mm wide perMm is about 936.21, so 1000 mm/s goes out as 936214, the fraction
    // cut off.
    records << MarkData::value(MarkOp::MarkSpeed, truncToInt(speed * perMm));
    // The product is formed in single precision before truncation; 0.2 gives 200.
    records << MarkData::value(MarkOp::PulseWidth, truncToInt(double(float(real(PenKey::PulseWidth)) * 1000.0f)));
    records << MarkData::value(MarkOp::LaserOnDelay, integer(PenKey::LaserOnDelay));
    records << MarkData::value(MarkOp::LaserOffDelay, integer(PenKey::LaserOffDelay));
    records << MarkData::value(MarkOp::JumpSpeed, truncToInt(double(integer(PenKey::JumpSpeed)) * perMm));
    records << MarkData::value(MarkOp::MarkEndDelay, integer(PenKey::MarkEndDelay));
    records << MarkData::value(MarkOp::DotTime, integer(PenKey::MarkPoint));
    records << MarkData::value(MarkOp::Frequency, truncToInt(real(PenKey::Freq) * 1000.0)); // kHz -> Hz
    records << MarkData::value(MarkOp::JumpDelay, integer(PenKey::JumpDelay));
    records << MarkData::value(MarkOp::Power, truncToInt(real(PenKey::Power) * 10.0)); // tenths of a per cent
    records << MarkData::value(MarkOp::PolygonDelay, integer(PenKey::PolygonDelay));
    records << MarkData::value(MarkOp::RepeatCount, integer(PenKey::MarkCount));
    return records;
}

QList<MarkData> JobBuilder::getObjMarkParam(CObjBase* obj)
{
    if (!obj)
        return {};
    return getPropertyMarkParam(obj->getMarkProperty());
}

QList<MarkData> JobBuilder::getObjParamRecords(CObjBase* obj)
{
    if (!obj)
        return {};
    return paramRecords(obj->getMarkProperty(), obj->m_nPenNumber);
}

QList<MarkData> JobBuilder::paramRecords(const QVariantMap& own, int pen)
{
    // An object's own map replaces the pen's as a whole; keys it lacks are not filled in from the
    // pen and read as 0.
    if (!own.isEmpty())
        return getPropertyMarkParam(own);
    if (pen < 0 || pen >= JobSnapshot::PEN_COUNT)
        return {};
    // Objects in a row with pens 2, 2 and 5, whose maps differ, get records at the first and third
    // only.
    return getPropertyMarkParam(m_snap.pens[pen]);
}
