/*
 * Keeps the settings in a map loaded from config.ini and writes each changed value back to the
 * file at once. A set passes through storeInCache, which drops unchanged values and lists changed
 * keys, then writeThrough, which writes the file, undoes the cache entry on failure and emits
 * paramChanged on success. Temporary sets stop after the cache. setParamPath has to come before
 * readParamFromFile, and the load decides whether later sets try the file at all. Readers find the
 * instance through getParamManage.
 */
#include "parammanage.h"

#include <QDebug>
#include <QFileInfo>
#include <QSettings>

#include <cmath>

#include "app/services/atomicfile.h"
#include "app/services/regularfile.h"
#include "app/services/settingkeys.h"
#include "app/services/settingstable.h"

namespace {

ParamManage* pParamManage = nullptr;

bool realDiffers(const QVariant& cached, double value)
{
    const double old = cached.toDouble();
    // NaN counts as a change even when NaN is already cached, since no comparison could show the
    // two to be equal.
    if (std::isnan(old) || std::isnan(value))
        return true;
    return old != value;
}

} // namespace

ParamManage::ParamManage(QObject* parent)
    : QObject(parent)
{
    // The instance built last is the one getParamManage returns.
    pParamManage = this;
}

ParamManage::~ParamManage()
{
    // If a later instance has taken the place, its pointer must survive the end of this one.
    if (pParamManage == this)
        pParamManage = nullptr;
}

ParamManage* ParamManage::getParamManage()
{
    return pParamManage;
}

void ParamManage::setParamPath(const QString& path)
{
    m_strParamPath = path;
}

QString ParamManage::getParamPath() const
{
    return m_strParamPath;
}

QString ParamManage::configFilePath() const
{
    // Joined without a separator, so the path given to setParamPath must end with a slash:
    // "/data/" gives "/data/config.ini".
    return m_strParamPath + QStringLiteral("config.ini");
}

void ParamManage::readParamFromFile()
{
    m_listChangedKeys.clear();
    // The writes replace the file through a new one beside it (beside the
    // file a link names): both that file and its folder must take writes.
    const QFileInfo file(AtomicFile::targetOf(configFilePath()));
    // A file that does not exist yet counts as writable; the first write then shows whether the
    // folder takes it.
    m_bFileWritable = !file.exists() || (file.isWritable() && QFileInfo(file.absolutePath()).isWritable());
    if (!m_bFileWritable)
        qWarning() << "config.ini cannot be written; changes last until the program closes:" << configFilePath();
    // A pipe left in place (a folder that refused to set it aside) is never
    // opened: it would hold the start until a writer came.
    QSettings settings(RegularFile::orNothing(configFilePath()), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    if (file.exists() && (!file.isFile() || !file.isReadable()))
        qWarning() << "config.ini could not be read, keeping the defaults:" << configFilePath();
    else if (settings.status() == QSettings::FormatError)
        qWarning() << "config.ini is malformed, unreadable entries keep their defaults:" << configFilePath();
    const QStringList keys = settings.allKeys();
    m_listReplacedValues.clear();
    // A number a block would give the machine is checked once, here, and
    // kept as the number checked, so that every reader takes the same one:
    // out of its range it is replaced in the cache (the file keeps what the
    // user wrote) and the user is told.
    QStringList offsets;
    for (const QString& key : keys) {
        QVariant value = settings.value(key);
        QString sizeKey, scaleKey;
        if (SettingsTable::lensOffsetBase(key, &sizeKey, &scaleKey))
            offsets << key; // once the size and scale are checked
        else if (const SettingsTable::Limit* limit = SettingsTable::limitOf(key))
            value = checkedValue(key, value, limit);
        // Entries are laid over the cache, which is not emptied first: a key the file does not
        // name keeps what was cached before. Lens offsets go in unchecked here and are replaced in
        // the loop below.
        m_mapCache.insert(key, value);
    }
    for (const QString& key : qAsConst(offsets)) {
        QString sizeKey, scaleKey;
        SettingsTable::lensOffsetBase(key, &sizeKey, &scaleKey);
        // The range is worked out from the cached size and scale, so if either was replaced above,
        // the offset is held to the replacement and not to the number in the file.
        const SettingsTable::Limit limit = SettingsTable::lensOffsetLimit(m_mapCache.value(sizeKey).toDouble(),
                                                                          m_mapCache.value(scaleKey).toDouble());
        m_mapCache.insert(key, checkedValue(key, m_mapCache.value(key), &limit));
    }
}

// Returns the number to cache in place of value. A fault does not stop the load; it is logged and
// added to the list the user is told from.
QVariant ParamManage::checkedValue(const QString& key, const QVariant& value, const SettingsTable::Limit* limit)
{
    const SettingsTable::Checked checked = SettingsTable::checkedNumber(key, value, limit);
    if (!checked.fault.isEmpty()) {
        qWarning().noquote() << "config.ini:" << checked.fault;
        m_listReplacedValues << checked.fault;
    }
    return checked.value;
}

QStringList ParamManage::replacedValues() const
{
    return m_listReplacedValues;
}

QVariant ParamManage::readParam(const QString& key) const
{
    return m_mapCache.value(key);
}

// Unlike readParam, tells a key that is absent from one that is cached: a cached empty value is
// returned as it is and does not fall back to the table.
QVariant ParamManage::readParamOrDefault(const QString& key) const
{
    const auto it = m_mapCache.constFind(key);
    if (it != m_mapCache.constEnd())
        return it.value();
    const SettingsTable::Setting* row = SettingsTable::find(key);
    return row ? row->fallback : QVariant();
}

QVariant ParamManage::readConfigParam(const QString& key)
{
    // Reading through this method also acknowledges the change: the key leaves the changed list
    // until it is set to a different value again. readParam leaves the list alone.
    m_listChangedKeys.removeAll(key);
    return m_mapCache.value(key);
}

bool ParamManage::isKeyExist(const QString& key) const
{
    return m_mapCache.contains(key);
}

// Returns whether anything changed, which tells setParam whether the file needs a write. A key set
// several times is listed once, at the place of its first change.
bool ParamManage::storeInCache(const QString& key, const QVariant& value, bool differs)
{
    if (!differs)
        return false;
    m_mapCache.insert(key, value);
    if (!m_listChangedKeys.contains(key))
        m_listChangedKeys.append(key);
    return true;
}

// Expects the new value to be in the cache already; previous, wasCached and wasListed describe the
// state before that and are what a failed write is undone with. For example, a key cached as 5 and
// set to 7 goes back to 5, while a key that was not cached is removed again, so isKeyExist gives
// false as before.
void ParamManage::writeThrough(const QString& key, const QVariant& value, const QVariant& previous, bool wasCached,
                               bool wasListed)
{
    if (!m_bFileWritable) {
        // Known at load and told once: the change holds for this run.
        qWarning() << "config.ini cannot be written, setting kept until the program closes:" << key;
        emit paramChanged(key);
        return;
    }
    if (!writeKey(key, value)) {
        // Keep the cache in agreement with the file: a value that never
        // reached the disk is not reported as set.
        qWarning() << "config.ini could not be written, setting not changed:" << key << configFilePath();
        if (wasCached)
            m_mapCache.insert(key, previous);
        else
            m_mapCache.remove(key);
        // A key listed by an earlier change, such as a temporary set, stays listed, because that
        // change still stands.
        if (!wasListed)
            m_listChangedKeys.removeAll(key);
        return;
    }
    emit paramChanged(key);
}

bool ParamManage::writeKey(const QString& key, const QVariant& value)
{
    QString reason;
    // The setting is made on the QSettings that writeSettings hands to the function; success is
    // reported only through the return value, with the cause in reason.
    const bool written
        = AtomicFile::writeSettings(configFilePath(), true, [&](QSettings& s) { s.setValue(key, value); }, &reason);
    if (!written)
        qWarning() << reason;
    noteWrite(written, reason);
    return written;
}

// Turns a run of failed writes into one signal. With failure, failure, success, failure,
// paramNotStored is emitted for the first and the last.
void ParamManage::noteWrite(bool written, const QString& reason)
{
    if (written) {
        m_bNotStoredTold = false;
        return;
    }
    if (m_bNotStoredTold)
        return;
    m_bNotStoredTold = true;
    emit paramNotStored(reason);
}

void ParamManage::setParam(const QString& key, double value)
{
    // These three must be read before storeInCache, which overwrites the value and may list the
    // key.
    const bool wasCached = m_mapCache.contains(key);
    const QVariant previous = m_mapCache.value(key);
    const bool wasListed = m_listChangedKeys.contains(key);
    if (storeInCache(key, value, realDiffers(previous, value)))
        writeThrough(key, value, previous, wasCached, wasListed);
}

void ParamManage::setParam(const QString& key, const QString& value)
{
    const bool wasCached = m_mapCache.contains(key);
    const QVariant previous = m_mapCache.value(key);
    const bool wasListed = m_listChangedKeys.contains(key);
    // Compared as text, so a cached number 5 and the string "5" count as equal and cause no write.
    if (storeInCache(key, value, previous.toString() != value))
        writeThrough(key, value, previous, wasCached, wasListed);
}

// Changes the cache and the changed list only: nothing is written and paramChanged is not emitted.
// Readers see the value at once, and exportParam takes it too if the key is in the file.
void ParamManage::setTmpParam(const QString& key, double value)
{
    storeInCache(key, value, realDiffers(m_mapCache.value(key), value));
}

void ParamManage::setTmpParam(const QString& key, const QString& value)
{
    storeInCache(key, value, m_mapCache.value(key).toString() != value);
}

void ParamManage::removeParam(const QString& key)
{
    // A group name removes the whole group from the file, so drop its keys
    // from the cache too; restore them all when the file cannot be written.
    QMap<QString, QVariant> removed;
    // The slash keeps the match to whole group names: removing "LINK" takes "LINK/iTcpPort" but
    // not a key such as "LINKS/a".
    const QString groupPrefix = key + QLatin1Char('/');
    for (auto it = m_mapCache.begin(); it != m_mapCache.end();) {
        if (it.key() == key || it.key().startsWith(groupPrefix)) {
            removed.insert(it.key(), it.value());
            // erase returns the next entry, so the iterator must not be advanced as well.
            it = m_mapCache.erase(it);
        } else {
            ++it;
        }
    }
    if (!m_bFileWritable)
        return; // known at load and told once: gone for this run
    QString reason;
    const bool written
        = AtomicFile::writeSettings(configFilePath(), true, [&](QSettings& s) { s.remove(key); }, &reason);
    if (!written) {
        qWarning() << reason;
        qWarning() << "config.ini could not be written, setting not removed:" << key << configFilePath();
        // The entries go back before noteWrite, so a slot of paramNotStored already sees the
        // restored cache.
        for (auto it = removed.cbegin(); it != removed.cend(); ++it)
            m_mapCache.insert(it.key(), it.value());
        noteWrite(false, reason);
        return;
    }
    noteWrite(true, QString());
}

QStringList ParamManage::getKeyChangedList() const
{
    return m_listChangedKeys;
}

// The groups of the changed keys, each once and in order of first change: "A/x", "B/y", "A/z" give
// "A", "B". Keys without a slash belong to no group and are left out.
QStringList ParamManage::getMainKeyChangedList() const
{
    QStringList groups;
    for (const QString& key : m_listChangedKeys) {
        const int slash = key.indexOf(QLatin1Char('/'));
        if (slash < 0)
            continue;
        const QString group = key.left(slash);
        if (!groups.contains(group))
            groups.append(group);
    }
    return groups;
}

// Matches text anywhere in a changed key, so a group name, a key name or a part of either will do,
// and a short text can match keys of several groups.
bool ParamManage::isChanged(const QString& text) const
{
    for (const QString& key : m_listChangedKeys) {
        if (key.contains(text))
            return true;
    }
    return false;
}

// Reads the names from the file, not the cache, so a key set only for this run is not among them.
// They come without the group: "LINK/iTcpPort" is returned as "iTcpPort" for the group "LINK",
// which is why the callers put the prefix back.
QStringList ParamManage::readParamGroupKeys(const QString& group) const
{
    QSettings settings(RegularFile::orNothing(configFilePath()), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.beginGroup(group);
    return settings.allKeys();
}

QMap<QString, QVariant> ParamManage::getGroupKeyValues(const QString& group) const
{
    QMap<QString, QVariant> values;
    const QStringList keys = readParamGroupKeys(group);
    for (const QString& key : keys) {
        const QString full = group + QLatin1Char('/') + key;
        values.insert(full, m_mapCache.value(full));
    }
    return values;
}

// The file supplies the list of keys and the cache their values, so the export carries the values
// in use, including temporary ones and those replaced at load.
void ParamManage::exportParam(const QString& path, const QStringList& groups)
{
    QString reason;
    const bool written = AtomicFile::writeSettings(path, true, [&](QSettings& target) {
        for (const QString& group : groups) {
            const QStringList keys = readParamGroupKeys(group);
            for (const QString& key : keys) {
                const QString full = group + QLatin1Char('/') + key;
                target.setValue(full, m_mapCache.value(full));
            }
        }
    }, &reason);
    if (!written)
        qWarning() << "settings export could not be written:" << reason;
}

// Merges the file at path into the settings: keys it lacks stay as they are. Each value that
// differs goes through setParam, with its own write and its own paramChanged, so a failure part
// way leaves the earlier keys imported.
void ParamManage::importParam(const QString& path)
{
    QSettings source(RegularFile::orNothing(path), QSettings::IniFormat);
    source.setIniCodec("UTF-8");
    const QStringList keys = source.allKeys();
    for (const QString& key : keys) {
        const QVariant value = source.value(key);
        // A number out of range is skipped and the current setting stays, while a load would put a
        // replacement in the cache. The check only admits or refuses; what is stored is the text
        // from the file.
        if (SettingsTable::limitOf(key)) {
            const SettingsTable::Checked checked = SettingsTable::checkedNumber(key, value);
            if (!checked.fault.isEmpty()) {
                qWarning().noquote() << "settings import, not taken:" << checked.fault;
                continue;
            }
        }
        setParam(key, value.toString());
    }
}

float ParamManage::getMotor1PulseMM() const
{
    const int type = readParam(QLatin1String(SettingKeys::MotorType)).toInt();
    // For these types the result is pulses per turn over the roller's circumference: 10000 pulses
    // and a diameter of 50 give 10000 / 157.08, about 63.66. The type also fills the placeholder
    // in both keys. Other types read a stored ratio under number 4.
    if (type == 1 || type == 3) {
        const int pulses = readParam(QString::fromLatin1(SettingKeys::MotorPerPulse).arg(type)).toInt();
        double diameter = readParam(QString::fromLatin1(SettingKeys::MotorDiameter).arg(type)).toDouble();
        // A missing or unreadable diameter also converts to 0, so this keeps the division below
        // from running on it.
        if (diameter == 0)      // none set: the table's roller diameter
            diameter = SettingsTable::fallback(SettingKeys::MotorDiameter).toDouble();
        return float(pulses / (diameter * M_PI));
    }
    return readParam(QString::fromLatin1(SettingKeys::MotorPulseMM).arg(4)).toFloat();
}

float ParamManage::getMotor2PulseMM() const
{
    return readParam(QString::fromLatin1(SettingKeys::MotorPulseMM).arg(2)).toFloat();
}
