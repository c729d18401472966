/*
 * Carries mark and pen parameters between parameter files, the settings and the document's 8 pens,
 * and estimates the marking time. Pen changes pass through setPenParam, which bounds the index.
 * Values refused while reading or checking are announced through paramFileRefused.
 */
#include "document/editobjectview.h"

#include <QDebug>
#include <QSettings>

#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "document/document.h"
#include "jobs/jobparams.h"
#include "jobs/marktimeestimate.h"
#include "jobs/penfiles.h"
#include "jobs/penlimits.h"

namespace {

constexpr int PenCount = 8;
constexpr float DefaultMaxMarkSpeed = 6000; // mm/s

// setMarkParam takes just these keys from its map; others are dropped without a message.
const char* const TimingKeys[] = {"freq", "pulseWidth", "jumpSpeed", "laserOnDelay",
                                  "laserOffDelay", "jumpDelay", "polygonDelay", "markEndDelay"};

} // namespace

QList<MarkData> EditObjectView::buildMarkParam()
{
    return JobParams::buildMarkParam(getLensizeByType(false));
}

bool EditObjectView::setMarkParam(QMap<QString, QVariant> markParam, QString* refusal)
{
    PenFiles::PenMap timing;
    for (const char* key : TimingKeys)
        if (markParam.contains(QString::fromLatin1(key)))
            timing.insert(QString::fromLatin1(key), markParam.value(QString::fromLatin1(key)));
    // The machine's own copy comes here too: a value outside its range goes
    // neither into the pen file nor into a pen.
    const QString refused = PenLimits::checkMap(timing, tr("标刻参数"), PenLimits::currentLaserType());
    // Returns before the file or a pen is touched, so one refused value rejects the whole map.
    if (!refused.isEmpty()) {
        qWarning().noquote() << "mark parameters refused:" << refused;
        if (refusal)
            *refusal = refused;
        emit paramFileRefused(refused);
        return false;
    }
    const QString path = PenFiles::absolutePath(getParamPathByType(false));
    // An empty path counts as success. A failed write does not stop the pens below from being
    // updated; it only turns the result false.
    const bool written = path.isEmpty() || PenFiles::updateValues(path, timing);
    // A key the map lacks leaves the pen's own value alone.
    for (int i = 0; i < PenCount; ++i) {
        // The pen's whole map is read, overlaid and stored back, so its other keys survive.
        QVariantMap pen = m_pDocument->getPenParam(i);
        for (auto it = timing.begin(); it != timing.end(); ++it)
            pen.insert(it.key(), it.value());
        setPenParam(i, pen);
    }
    return written;
}

void EditObjectView::setPenParam(int index, QMap<QString, QVariant> param)
{
    if (index < 0 || index >= PenCount)
        return;
    m_pDocument->setPenParam(index, param);
}

QMap<QString, QVariant> EditObjectView::getMarkParam()
{
    QMap<QString, QVariant> result;
    QSettings config(ParamManage::getParamManage()->configFilePath(), QSettings::IniFormat);
    config.setIniCodec("UTF-8");
    config.beginGroup(QString::fromLatin1(SettingKeys::MarkParamGroup));
    const QStringList names = config.childKeys();
    config.endGroup();
    const QString prefix = QString::fromLatin1(SettingKeys::MarkParamGroup) + QLatin1Char('/');
    // childKeys gives names relative to the group, so the prefix is put back for readParam. Keys
    // in nested groups are not listed.
    for (const QString& name : names)
        result.insert(name, ParamManage::getParamManage()->readParam(prefix + name));
    return result;
}

QString EditObjectView::getParamPathByType(bool grbl)
{
    return PenFiles::getParamPathByType(grbl);
}

QString EditObjectView::getLensStrByType()
{
    return PenFiles::getLensStrByType();
}

void EditObjectView::initPenParam()
{
    const QString path = PenFiles::absolutePath(PenFiles::getParamPathByType(true));
    // One read for all 8 pens: the file is the same, and so is a refusal.
    QString refused;
    const PenFiles::PenMap pen = PenFiles::readPen(path, &refused);
    for (int i = 0; i < PenCount; ++i)
        setPenParam(i, pen);
    // Checked with the rest of the file: a refused maximum reads as 6000.
    const float maxSpeed = pen.value(QStringLiteral("maxMarkSpeed"), DefaultMaxMarkSpeed).toFloat();
    ParamManage::getParamManage()->setTmpParam(QString::fromLatin1(SettingKeys::TmpMaxMarkSpeed), maxSpeed);
    if (!refused.isEmpty())
        emit paramFileRefused(refused);
}

void EditObjectView::importPenParam(QString path, int pen)
{
    QString refused;
    // The pen is set even if part of the file was refused; the signal follows afterwards. A pen
    // index out of range still reads the file but stores nothing.
    setPenParam(pen, PenFiles::readPen(PenFiles::absolutePath(path), &refused));
    if (!refused.isEmpty())
        emit paramFileRefused(refused);
}

void EditObjectView::exportPenParam(int pen, QString path)
{
    // An index out of range writes no file.
    if (pen < 0 || pen >= PenCount)
        return;
    PenFiles::writePen(PenFiles::absolutePath(path), m_pDocument->getPenParam(pen));
}

qint64 EditObjectView::calculateMarkTime(QList<MarkData> data, int mode)
{
    const qint64 t = MarkTimeEstimate::calculate(data, getLensizeByType(false), MarkTimeEstimate::timingFromSettings(mode));
    // Kept in milliseconds for the facade's integer getter.
    m_nCalculateMarkTime = t < 0 ? 0 : int(qMin<qint64>(t / 1000, INT_MAX));
    return t;
}

int EditObjectView::getCalculateMarkTime()
{
    // Holds the result of the last calculateMarkTime call; nothing is recalculated here.
    return m_nCalculateMarkTime;
}
