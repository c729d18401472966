#pragma once

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariant>

namespace SettingsTable {
struct Limit;
}

// The settings store over "config.ini" in the parameter folder. Reads come
// from an in-memory cache; a changed value is written through at once,
// flushed to disk and announced with paramChanged.
class ParamManage : public QObject
{
    Q_OBJECT
public:
    explicit ParamManage(QObject* parent = nullptr);
    ~ParamManage() override;

    static ParamManage* getParamManage();

    void setParamPath(const QString& path);
    QString getParamPath() const;
    QString configFilePath() const;

    void readParamFromFile();
    // The values of the last load that lay outside their range (those the
    // lens, calibration, laser and motor blocks carry and the laser
    // limits, SettingsTable::limitOf) and were replaced in the cache, one
    // line each; empty when none was.
    QStringList replacedValues() const;
    // False when the last load found "config.ini" readable but not
    // writable (the file or its folder): set values then last until the
    // program closes, as the start-up notice says, and are not reported
    // one by one as failed.
    bool isFileWritable() const { return m_bFileWritable; }
    QVariant readParam(const QString& key) const;
    // The cached value; for a key the cache lacks, the fallback that the
    // settings table gives it (an invalid value when it gives none).
    QVariant readParamOrDefault(const QString& key) const;
    QVariant readConfigParam(const QString& key);
    bool isKeyExist(const QString& key) const;

    void setParam(const QString& key, double value);
    void setParam(const QString& key, const QString& value);
    void setTmpParam(const QString& key, double value);
    void setTmpParam(const QString& key, const QString& value);
    void removeParam(const QString& key);

    QStringList getKeyChangedList() const;
    QStringList getMainKeyChangedList() const;
    bool isChanged(const QString& text) const;

    QStringList readParamGroupKeys(const QString& group) const;
    QMap<QString, QVariant> getGroupKeyValues(const QString& group) const;
    void exportParam(const QString& path, const QStringList& groups);
    void importParam(const QString& path);

    float getMotor1PulseMM() const;
    float getMotor2PulseMM() const;

signals:
    void paramChanged(QString key);
    // A set or remove that did not reach "config.ini" (a full disk, a
    // read-only folder): the cache kept the earlier value. Emitted for the
    // first such failure only, again after a write has succeeded since, so
    // that a page storing many keys on a failing disk is told once.
    void paramNotStored(QString reason);

private:
    // The number checked against limit; a fault is listed in replacedValues.
    QVariant checkedValue(const QString& key, const QVariant& value, const SettingsTable::Limit* limit);
    bool storeInCache(const QString& key, const QVariant& value, bool differs);
    void writeThrough(const QString& key, const QVariant& value, const QVariant& previous, bool wasCached,
                      bool wasListed);
    bool writeKey(const QString& key, const QVariant& value);
    void noteWrite(bool written, const QString& reason);

    QString m_strParamPath;
    QMap<QString, QVariant> m_mapCache;
    QStringList m_listChangedKeys;
    QStringList m_listReplacedValues;
    bool m_bNotStoredTold = false;
    bool m_bFileWritable = true;
};
