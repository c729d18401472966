/*
 * Reads the stored marking settings of the current laser kind and packs them into twelve parameter
 * records. Each value is looked up by a key that markParamKey puts together from the PenFiles
 * prefix, the group and the name, and is scaled where the record's unit differs. Speeds also
 * depend on the field size passed in.
 */
#include "jobs/params/jobparams.h"

#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/services/virtualfield.h"
#include "jobs/records/markopcodes.h"
#include "jobs/pens/penfiles.h"

QString JobParams::markParamKey(const QString& name)
{
    return PenFiles::getLensStrByType() + QString::fromLatin1(SettingKeys::MarkParamGroup) + QLatin1Char('/') + name;
}

// A lensSize of 0 or less still gives all twelve records, with both speeds 0.
MarkDataList JobParams::buildMarkParam(int lensSize)
{
    const ParamManage* store = ParamManage::getParamManage();
    auto integer = [&](const char* name) { return store->readParam(markParamKey(QString::fromLatin1(name))).toInt(); };
    auto real = [&](const char* name) { return store->readParam(markParamKey(QString::fromLatin1(name))).toFloat(); };
    // Virtual units per millimetre; no field size gives no speeds.
    const double d = lensSize > 0 ? double(VirtualField::kSpan) / lensSize : 0.0;

    MarkDataList records;
    records.reserve(12);
    // Truncated twice, before and after scaling: 1000.9 mm/s on a 70 mm field becomes 1000, then
    // 936214.
    records << MarkData::value(MarkOp::MarkSpeed, qint32(double(qint32(real("markSpeed"))) * d));
    // The pulse width goes as is in the low half.
    records << MarkData(MarkOp::PulseWidth, 0, qint32(real("pulseWidth")));
    records << MarkData::value(MarkOp::LaserOnDelay, integer("laserOnDelay"));
    records << MarkData::value(MarkOp::LaserOffDelay, integer("laserOffDelay"));
    records << MarkData::value(MarkOp::RepeatCount, integer("markCount"));
    records << MarkData::value(MarkOp::JumpSpeed, qint32(integer("jumpSpeed") * d));
    records << MarkData::value(MarkOp::MarkEndDelay, integer("markEndDelay"));
    records << MarkData::value(MarkOp::DotTime, integer("markPoint"));
    records << MarkData::value(MarkOp::Frequency, qint32(real("freq") * 1000.0f)); // kHz -> Hz
    records << MarkData::value(MarkOp::JumpDelay, integer("jumpDelay"));
    // Hundredths are cut off: 45.57 gives 455.
    records << MarkData::value(MarkOp::Power, qint32(real("power") * 10.0f)); // per cent -> tenths
    records << MarkData::value(MarkOp::PolygonDelay, integer("polygonDelay"));
    return records;
}
