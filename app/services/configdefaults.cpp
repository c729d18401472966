#include "configdefaults.h"

#include <QSettings>
#include <QVariant>

#include "app/services/atomicfile.h"
#include "app/services/settingkeys.h"
#include "app/services/settingstable.h"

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

using SettingsTable::Setting;
using SettingsTable::Stored;

QVector<const Setting*> rows(Stored stored)
{
    QVector<const Setting*> out;
    for (const Setting& s : SettingsTable::all()) {
        if (s.stored == stored)
            out.append(&s);
    }
    return out;
}

QVariant storedValue(const char* name)
{
    return SettingsTable::find(key(name))->value;
}

void setIfAbsent(QSettings& settings, const QString& name, const QVariant& value)
{
    if (!settings.contains(name))
        settings.setValue(name, value);
}

void completeMotors(QSettings& settings)
{
    if (settings.value(key(SettingKeys::MotorType), 0).toInt() != 0)
        return;
    settings.setValue(key(SettingKeys::MotorType), storedValue(SettingKeys::MotorType));
    // The Z axis (motor 2) keeps what the user set; the extension-axis kinds
    // 3 and 4 start again from the defaults.
    const QVector<const Setting*> motor = rows(Stored::MotorBlock);
    for (const Setting* d : motor)
        setIfAbsent(settings, motorKey(d->key, 2), d->value);
    for (int m : {3, 4}) {
        for (const Setting* d : motor)
            settings.setValue(motorKey(d->key, m), d->value);
    }
}

void completeLenses(QSettings& settings)
{
    if (settings.value(key(SettingKeys::LensType), 0).toInt() != 0)
        return;
    settings.setValue(key(SettingKeys::LensType), storedValue(SettingKeys::LensType));
    const QVector<const Setting*> lens = rows(Stored::LensBlock);
    for (int lensType : {1, 2}) {
        const QString prefix = QString::fromLatin1(LensTypePrefix).arg(lensType);
        for (const Setting* d : lens)
            settings.setValue(prefix + key(d->key), d->value);
    }
}

} // namespace

ConfigDefaults::Result ConfigDefaults::complete(const QString& iniPath)
{
    Result result;
    // In one step, as every settings write: beside the file a link names,
    // so a folder that takes no writes (the lock and temporaries go there)
    // does not stop it; nothing is written when nothing was missing.
    QString reason;
    result.ok = AtomicFile::writeSettings(iniPath, true, [](QSettings& settings) {
        completeMotors(settings);
        completeLenses(settings);
        for (const Setting* d : rows(Stored::IfAbsent))
            setIfAbsent(settings, key(d->key), d->value);
    }, &reason);
    if (!result.ok)
        result.reason = QStringLiteral("config.ini could not be written: %1").arg(reason);
    return result;
}
