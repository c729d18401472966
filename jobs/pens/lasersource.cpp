#include "jobs/pens/lasersource.h"

#include <QDebug>
#include <QString>

#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/services/settingstable.h"

namespace {

// The checked number of one setting; a fault is logged: the user was told
// when the file was loaded, this only catches a value set since.
double checkedSetting(const ParamManage& store, const QString& key)
{
    // Never written: 0, as every setting reads then.
    if (!store.isKeyExist(key))
        return 0;
    const SettingsTable::Checked checked = SettingsTable::checkedNumber(key, store.readParam(key));
    if (!checked.fault.isEmpty())
        qWarning().noquote() << "laser setting not sent:" << checked.fault;
    return checked.value;
}

QString sourceKey(const char* pattern, const char* source)
{
    return QString::fromLatin1(pattern).arg(QLatin1String(source));
}

} // namespace

LaserSource LaserSource::fromSettings(const ParamManage& store)
{
    LaserSource out;
    out.laserType = store.readParam(QLatin1String(SettingKeys::LaserType)).toInt();
    // Stored as whole numbers: a fraction is dropped, as the integer
    // setting it is.
    out.previewFreqKHz = int(checkedSetting(store, QLatin1String(SettingKeys::LaserPreviewFreq)));
    out.previewPowerPercent = int(checkedSetting(store, QLatin1String(SettingKeys::LaserPreviewPower)));
    const char* source = SettingsTable::laserSourceName(out.laserType);
    out.knownType = source != nullptr;
    if (!source)
        return out;
    out.minFreqKHz = int(checkedSetting(store, sourceKey(SettingKeys::LaserMinFreq, source)));
    out.maxFreqKHz = int(checkedSetting(store, sourceKey(SettingKeys::LaserMaxFreq, source)));
    out.maxPowerPercent = int(checkedSetting(store, sourceKey(SettingKeys::LaserMaxPower, source)));
    return out;
}

bool LaserSource::freqRangeKHz(const ParamManage& store, int laserType, double& minKHz, double& maxKHz)
{
    const char* source = SettingsTable::laserSourceName(laserType);
    if (!source)
        return false;
    const QString maxKey = sourceKey(SettingKeys::LaserMaxFreq, source);
    const QString minKey = sourceKey(SettingKeys::LaserMinFreq, source);
    // A kind whose maximum was never set (or is 0) is bounded by its own
    // fixed range.
    maxKHz = checkedSetting(store, maxKey);
    if (!(maxKHz > 0))
        maxKHz = SettingsTable::limitOf(maxKey)->max;
    minKHz = checkedSetting(store, minKey);
    if (minKHz > maxKHz)
        minKHz = 0;
    return true;
}
