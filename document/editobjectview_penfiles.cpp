#include "document/editobjectview.h"

#include <QSettings>

#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "document/document.h"
#include "jobs/jobparams.h"
#include "jobs/marktimeestimate.h"
#include "jobs/penfiles.h"

namespace {

constexpr int PenCount = 8;
constexpr float DefaultMaxMarkSpeed = 6000; // mm/s

const char* const TimingKeys[] = {"freq", "pulseWidth", "jumpSpeed", "laserOnDelay",
                                  "laserOffDelay", "jumpDelay", "polygonDelay", "markEndDelay"};

} // namespace

QList<MarkData> EditObjectView::buildMarkParam()
{
    return JobParams::buildMarkParam(getLensizeByType(false));
}

bool EditObjectView::setMarkParam(QMap<QString, QVariant> markParam)
{
    PenFiles::PenMap timing;
    for (const char* key : TimingKeys)
        if (markParam.contains(QString::fromLatin1(key)))
            timing.insert(QString::fromLatin1(key), markParam.value(QString::fromLatin1(key)));
    const QString path = PenFiles::absolutePath(getParamPathByType(false));
    const bool written = path.isEmpty() || PenFiles::updateValues(path, timing);
    // A key the map lacks leaves the pen's own value alone.
    for (int i = 0; i < PenCount; ++i) {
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
    for (int pen = 0; pen < PenCount; ++pen)
        importPenParam(path, pen);
    const float maxSpeed =
        PenFiles::readValue(path, QStringLiteral("maxMarkSpeed"), DefaultMaxMarkSpeed).toFloat();
    ParamManage::getParamManage()->setTmpParam(QString::fromLatin1(SettingKeys::TmpMaxMarkSpeed), maxSpeed);
}

void EditObjectView::importPenParam(QString path, int pen)
{
    setPenParam(pen, PenFiles::readPen(PenFiles::absolutePath(path)));
}

void EditObjectView::exportPenParam(int pen, QString path)
{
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
    return m_nCalculateMarkTime;
}
