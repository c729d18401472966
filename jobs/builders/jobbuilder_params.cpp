// Laser parameter records in front of each object's data; a map goes out only
// when it differs from the one sent last. Also the builder's own state.
#include "jobbuilder.h"

#include <utility>

#include "objects/cobjimageoutline.h"

#include "jobs/builders/pathmarkwalker.h"
#include "jobs/pens/penvalues.h"
#include "objects/cobjbase.h"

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
    return std::exchange(m_pCombineImage, nullptr);
}

void JobBuilder::setZ(double curZ, double dstZ)
{
    m_curZ = curZ;
    m_dstZ = dstZ;
    m_zChanged = true;
}

PenValues::Scale JobBuilder::penScale() const
{
    return PenValues::Scale{double(m_snap.devWidth), m_settings.maxMarkSpeed};
}

QVariantMap JobBuilder::penMap(int pen) const
{
    if (pen < 0 || pen >= JobSnapshot::PEN_COUNT)
        return {};
    return m_snap.pens[pen];
}

MarkDataList JobBuilder::getPropertyMarkParam(QMap<QString, QVariant> map)
{
    if (map.isEmpty())
        return {};
    // A key the map lacks is the laser kind's default; a complete map stays
    // as it is, and so does what is compared with the map sent last.
    map = PenValues::filled(map, m_settings.defaultPen);
    if (map == m_lastMarkParam)
        return {};
    m_lastMarkParam = map;
    PenValues values;
    QString why;
    // Jobs are checked with the same reading before they are queued; a
    // map that cannot be read sends nothing.
    if (!PenValues::read(map, penScale(), values, &why)) {
        if (m_errReason.isEmpty())
            m_errReason = why;
        return {};
    }
    return values.records();
}

MarkDataList JobBuilder::getObjMarkParam(CObjBase* obj)
{
    if (!obj)
        return {};
    const QVariantMap own = obj->getMarkProperty();
    if (own.isEmpty())
        return {};
    // A key of its own map it lacks is its pen's.
    return getPropertyMarkParam(PenValues::filled(own, penMap(obj->m_nPenNumber)));
}

MarkDataList JobBuilder::getObjParamRecords(CObjBase* obj)
{
    if (!obj)
        return {};
    return paramRecords(obj->getMarkProperty(), obj->m_nPenNumber);
}

MarkDataList JobBuilder::paramRecords(const QVariantMap& own, int pen)
{
    if (!own.isEmpty())
        return getPropertyMarkParam(PenValues::filled(own, penMap(pen)));
    if (pen < 0 || pen >= JobSnapshot::PEN_COUNT)
        return {};
    return getPropertyMarkParam(m_snap.pens[pen]);
}
