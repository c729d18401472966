/*
 * Carries marking parameters between pen files, the document's eight pens and the callers, and
 * checks them on the way. Values read from a file or handed in are tested against the laser's
 * limits, and a refusal is announced through paramFileRefused. When a document is opened, faulty
 * values are replaced by defaults and reported as text instead. The time estimate is the only
 * result kept in the facade, for a getter that is called later.
 */
#include "document/facade/editobjectview.h"

#include <QDebug>
#include <QDir>
#include <QGraphicsItem>
#include <QSettings>

#include "app/services/parammanage.h"
#include "app/services/regularfile.h"
#include "app/services/settingkeys.h"
#include "document/model/document.h"
#include "jobs/params/jobparams.h"
#include "jobs/builders/marktimeestimate.h"
#include "jobs/pens/penfiles.h"
#include "jobs/pens/penlimits.h"
#include "objects/cobjbase.h"

namespace {

// Valid pen indexes are 0 to 7; setPenParam and exportPenParam ignore others without a message.
constexpr int PenCount = 8;
constexpr float DefaultMaxMarkSpeed = 6000; // mm/s

// setMarkParam takes only these keys from its map and drops the rest, so a new timing value has to
// be listed here to reach the file and the pens.
const char* const TimingKeys[] = {"freq", "pulseWidth", "jumpSpeed", "laserOnDelay",
                                  "laserOffDelay", "jumpDelay", "polygonDelay", "markEndDelay"};

} // namespace

MarkDataList EditObjectView::buildMarkParam()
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
    if (!refused.isEmpty()) {
        // One bad value refuses the whole map, before the file or a pen has been touched. The
        // reason goes to the caller, if it passed a string for it, and to whoever listens to the
        // signal.
        qWarning().noquote() << "mark parameters refused:" << refused;
        if (refusal)
            *refusal = refused;
        emit paramFileRefused(refused);
        return false;
    }
    const QString path = PenFiles::absolutePath(getParamPathByType(false));
    // No path means no file to update and counts as written. A failed write does not stop the pens
    // from being set, so false can mean either a refusal or a file that was not updated; only the
    // refusal text tells them apart.
    const bool written = path.isEmpty() || PenFiles::updateValues(path, timing);
    // A key the map lacks leaves the pen's own value alone.
    for (int i = 0; i < PenCount; ++i) {
        // Starts from the pen's present map and overlays the timing keys, since passing the timing
        // map alone would lose the pen's other values.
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
    // Used only to list the key names of the group. The values are read through ParamManage, so
    // they agree with what other readers of that store get.
    QSettings config(RegularFile::orNothing(ParamManage::getParamManage()->configFilePath()), QSettings::IniFormat);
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
    // One read for all 8 pens: the file is the same, and so is a refusal.
    QString refused;
    // A refusal does not stop the loading: the pens get whatever readPen returned, and the signal
    // goes out once, after the pens and the maximum speed are set.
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
    // The file is read before the index is checked, so a pen number outside 0 to 7 changes no pen
    // but can still announce a refusal.
    setPenParam(pen, PenFiles::readPen(PenFiles::absolutePath(path), &refused));
    if (!refused.isEmpty())
        emit paramFileRefused(refused);
}

void EditObjectView::exportPenParam(int pen, QString path)
{
    if (pen < 0 || pen >= PenCount)
        return;
    PenFiles::writePen(PenFiles::absolutePath(path), m_pDocument->getPenParam(pen));
}

qint64 EditObjectView::calculateMarkTime(MarkDataList data, int mode)
{
    // The estimate is in microseconds, and 2500000 is kept as 2500 ms. A negative estimate is
    // stored as 0 but returned unchanged, so only the direct caller can see it. The stored value
    // is capped at INT_MAX, about 24.8 days.
    const qint64 t = MarkTimeEstimate::calculate(data, getLensizeByType(false), MarkTimeEstimate::timingFromSettings(mode));
    // Kept in milliseconds for the facade's integer getter.
    m_nCalculateMarkTime = t < 0 ? 0 : int(qMin<qint64>(t / 1000, INT_MAX));
    return t;
}

int EditObjectView::getCalculateMarkTime()
{
    return m_nCalculateMarkTime;
}

// ---- what goes to the laser: a document's values checked on open, the
// marking page's reading of a pen, the test patterns' road ----------------

namespace {

// Speeds of a pen measured as a job of this document measures them.
PenValues::Scale scaleOf(Document* doc, const JobSettings& settings)
{
    // Shared by the check on opening and by getPenValues, so that both measure a pen's speed
    // against the same field width and maximum speed.
    return PenValues::Scale{double(doc->jobSnapshot().devWidth), settings.maxMarkSpeed};
}

} // namespace

int EditObjectView::startTestPatternMark(int mode)
{
    // Only a document that still holds exactly what the last test pattern
    // made marks above the laser kind's frequency range.
    const bool testOnly = !m_listTestJobObjs.isEmpty() && canReplaceWithTestJob();
    // Document is the fallback: it applies when no test objects are recorded, or when the scene no
    // longer holds just those objects.
    return m_pJobRunner->startMark(mode, testOnly ? JobOrigin::TestPattern : JobOrigin::Document);
}

// Checks the pens first and then the objects that carry mark properties of their own. The result
// is empty if nothing was replaced, otherwise a message with one block of lines for the file; the
// path serves only for that text.
QString EditObjectView::replaceRefusedPenValues(const QString& path)
{
    const int laserType = PenLimits::currentLaserType();
    // Settings and scale are taken once, so every pen and object is judged by the same defaults
    // and limits.
    const JobSettings settings = Document::jobSettings();
    const PenValues::Scale scale = scaleOf(m_pDocument, settings);
    QStringList lines;
    for (int i = 0; i < JobSnapshot::PEN_COUNT; ++i) {
        QVariantMap pen = m_pDocument->getPenParam(i);
        const QStringList replaced =
            PenValues::replaceFaults(pen, settings.defaultPen, PenValues::penSource(i), laserType, scale);
        if (!replaced.isEmpty()) {
            // replaceFaults works on a local copy of the map, so the corrected values reach the
            // document only through this call. Pens without faults are not written back.
            m_pDocument->setPenParam(i, pen);
            lines << replaced;
        }
    }
    for (QGraphicsItem* item : m_pDocument->jobSnapshot().sceneItems) {
        // Scene items that are not CObjBase give a null pointer and an empty map, and are passed
        // over just like objects without mark properties of their own.
        CObjBase* obj = dynamic_cast<CObjBase*>(item);
        QVariantMap own = obj ? obj->getMarkProperty() : QVariantMap();
        if (own.isEmpty())
            continue;
        const QStringList replaced = PenValues::replaceFaults(
            own, settings.defaultPen, PenValues::objectSource(obj->m_strObjectName), laserType, scale);
        if (!replaced.isEmpty()) {
            obj->setMarkProperty(own);
            lines << replaced;
        }
    }
    if (lines.isEmpty())
        return QString();
    const QString text = tr("文件 %1 中的标刻参数超出范围，已改用默认值:").arg(QDir::toNativeSeparators(path))
                         + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    qWarning().noquote() << text;
    return text;
}

bool EditObjectView::getPenValues(int pen, PenValues& values, QString* why)
{
    const JobSettings settings = Document::jobSettings();
    // Keys the pen lacks are taken from the default pen before reading, so an incomplete pen is
    // not refused merely for a value the defaults supply.
    const QVariantMap map = PenValues::filled(getPenParam(pen), settings.defaultPen);
    return PenValues::read(map, scaleOf(m_pDocument, settings), values, why);
}
