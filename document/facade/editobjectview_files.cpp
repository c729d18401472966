#include "editobjectview.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtMath>

#include <algorithm>

#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "document/model/bwfformat.h"
#include "document/model/document.h"
#include "document/model/heldselection.h"
#include "document/canvas/mygraphicsscene.h"
#include "objects/selectbuffer.h"

namespace {

// The job parameters a document may carry back into the settings, with the
// type and range a value must have to be taken. Anything else in a header
// stays out of the settings.
struct MarkParamRule
{
    const char* name;
    bool integer;
    double min;
    double max;
};

constexpr MarkParamRule kMarkParamRules[] = {
    {"markSpeed", false, 0, 100000},      // mm/s
    {"jumpSpeed", true, 0, 100000},       // mm/s
    {"previewSpeed", false, 0, 100000},   // mm/s
    {"power", false, 0, 100},             // %
    {"freq", false, 0, 10000},            // kHz
    {"pulseWidth", false, 0, 100000},     // ns
    {"laserOnDelay", true, -100000, 100000}, // µs
    {"laserOffDelay", true, -100000, 100000},
    {"jumpDelay", true, 0, 1000000},
    {"polygonDelay", true, 0, 1000000},
    {"markEndDelay", true, 0, 1000000},
    {"markPoint", true, 0, 1000000},      // dot time, µs
    {"markCount", true, 0, 100000},
};

// The header's value as a number within the rule, or false.
bool acceptedValue(const QVariant& value, const MarkParamRule& rule, double& out)
{
    bool ok = false;
    double v = 0;
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        v = value.toDouble(&ok);
        break;
    case QMetaType::QString:
        v = value.toString().trimmed().toDouble(&ok);
        break;
    default:
        return false;
    }
    if (!ok || !qIsFinite(v) || v < rule.min || v > rule.max)
        return false;
    if (rule.integer && v != std::floor(v))
        return false;
    out = v;
    return true;
}

QString markParamKey(const QString& name)
{
    return QLatin1String(SettingKeys::MarkParamGroup) + QLatin1Char('/') + name;
}

} // namespace

bool EditObjectView::saveFile(QString path, QString markTime)
{
    QVariantMap header;
    if (m_pParamManage) {
        const QStringList keys = m_pParamManage->readParamGroupKeys(QLatin1String(SettingKeys::MarkParamGroup));
        for (const QString& k : keys)
            header.insert(markParamKey(k), m_pParamManage->readParam(markParamKey(k)));
    }
    header.insert(QLatin1String(BwfFormat::KeyMarkTime), markTime);

    const QString target = path.isEmpty() ? m_strCurFile : path;
    if (target.isEmpty()) {
        GlobalCfg::getInstance()->m_strErrReason = tr("没有文件路径");
        return false;
    }
    // The document is written through AtomicFile: on the disk, file and
    // folder, once save() returns true.
    const bool ok = m_pDocument->save(target, header);
    // A failed "save as" keeps the document bound to its old file.
    if (ok)
        m_strCurFile = target;
    return ok;
}

OpenResult EditObjectView::openFile(QString path)
{
    // The opened objects' selection is announced (and the marking page and
    // pen table refreshed from it) when this batch closes: once the pens and
    // the job settings hold what a job of this document will send.
    const Document::Batch announceWhenChecked(m_pDocument);
    QVariantMap header;
    QString error;
    // Only a file that could not be read fails with no object counted.
    const bool hasObjects = m_pDocument->open(path, header, &error);
    if (!hasObjects && !error.isEmpty())
        return OpenResult::Kept; // the document, its path and the settings stay as they were
    // What the file holds for the laser is checked against the laser kind
    // now; the file itself stays as it is until it is saved.
    QStringList notice;
    const QString pens = replaceRefusedPenValues(path);
    if (!pens.isEmpty())
        notice << pens;
    const QStringList pictures = m_pDocument->openReplacedValues();
    if (!pictures.isEmpty()) {
        const QString text = tr("文件 %1 中的图片分辨率超出范围，已改用:").arg(QDir::toNativeSeparators(path))
                             + QLatin1Char('\n') + pictures.join(QLatin1Char('\n'));
        qWarning().noquote() << text;
        notice << text;
    }
    m_strOpenReplaced = notice.join(QStringLiteral("\n\n"));

    // Only the known job parameters, each checked, go back into the settings.
    if (m_pParamManage) {
        for (const MarkParamRule& rule : kMarkParamRules) {
            const QString key = markParamKey(QLatin1String(rule.name));
            if (!header.contains(key))
                continue;
            double value = 0;
            if (acceptedValue(header.value(key), rule, value))
                m_pParamManage->setParam(key, value);
        }
    }
    repaint();
    m_strCurFile = path;
    // Opened, but not all of it (a 3D model that could not be put back):
    // the reason is in the error text.
    return error.isEmpty() ? OpenResult::Opened : OpenResult::Incomplete;
}

bool EditObjectView::newJobFile(QString path)
{
    m_strCurFile = path;
    m_pDocument->clear();
    initPenParam();
    return true;
}

void EditObjectView::getCustomDeepSetInfo(QVariantMap& info)
{
    Q_UNUSED(info)
}

void EditObjectView::setCustomDeepSetInfo(QVariantMap info)
{
    Q_UNUSED(info)
}

QStringList EditObjectView::getSourceFileNames(QString dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isFile())
            files.append(it.fileInfo().absoluteFilePath());
    }
    return files;
}

QStringList EditObjectView::getFileNames(QString dir, QString filter)
{
    QList<QFileInfo> found;
    QDirIterator it(dir, QStringList{filter}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        found.append(it.fileInfo());
    }
    // Newest first; files of the same time are all kept.
    std::stable_sort(found.begin(), found.end(),
                     [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
    QStringList files;
    for (const QFileInfo& info : qAsConst(found))
        files.append(info.absoluteFilePath());
    return files;
}

void EditObjectView::addVectorFileToDir(QString path)
{
    const QString folder = QStringLiteral("vectorFile/");
    QDir().mkpath(folder);
    QFile::copy(path, folder + QFileInfo(path).fileName());
}

bool EditObjectView::delFile(QString path)
{
    return QFile::remove(path);
}

bool EditObjectView::delFont(QString family)
{
    const QString file = m_mapFontFile.value(family);
    if (file.isEmpty() || !QFile::remove(file))
        return false;
    m_mapFontFile.remove(family);
    return true;
}

void EditObjectView::clear()
{
    m_pDocument->clear();
    repaint();
}

QList<CObjBase*> EditObjectView::getObjList(int kind)
{
    return m_pDocument->getObjList(kind);
}

void EditObjectView::selectAll()
{
    // The scene announces every single change of selection; the whole
    // selection is announced once at the end instead of once per object
    // (each announcement rebuilds the selection buffer and refreshes the
    // window).
    QGraphicsScene* scene = m_pDocument->getScene();
    // Every object but the group items. The selection lists them in the
    // scene's own order whatever order they are selected in, so they are
    // taken as the scene holds them: sorting them top first (Qt's -1 order:
    // none) costs more than selecting them.
    const QList<QGraphicsItem*> items = scene->items(Qt::SortOrder(-1));
    HeldSelection held(scene);
    for (QGraphicsItem* item : items) {
        CObjBase* obj = dynamic_cast<CObjBase*>(item);
        if (!obj || obj->getType() == CObjBase::TYPE_GROUP)
            continue;
        if (!obj->isSelected())
            held.changed();
        obj->setSelected(true);
    }
}
