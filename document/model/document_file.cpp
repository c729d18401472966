#include "document/model/document.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMultiMap>
#include <QSignalBlocker>
#include <QVector>

#include <sys/stat.h>

#include <cstdlib>
#include <future>
#include <limits>
#include <memory>
#include <new>
#include <vector>


#include "app/services/appproperties.h"
#include "app/services/atomicfile.h"
#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "app/services/regularfile.h"
#include "document/model/bwfformat.h"
#include "document/model/bwfreader.h"
#include "document/canvas/mygraphicsscene.h"
#include "objects/cobj3d.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjimage.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/groupmanage.h"
#include "objects/kindkeys.h"
#include "objects/longstep.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"
#include "objects/zintsymbol.h"

namespace {

// Room for a whole document file: a large one in huge pages, read in a few
// page faults instead of one per 4 KiB.
struct FileBytes
{
    explicit FileBytes(qint64 size)
    {
        const std::size_t n = std::size_t(size);
        bytes = static_cast<char*>(n >= HugePages::kPageBytes ? HugePages::allocate(n) : std::malloc(n ? n : 1));
    }
    ~FileBytes() { std::free(bytes); }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    char* bytes = nullptr;
};


using Header = QMultiMap<QString, QVariant>;

// Added as a further entry: a key may then occur twice, and the last one
// added is the one value() answers.
void addEntry(Header& head, const QString& key, const QVariant& value)
{
    head.insert(key, value);
}

void setEntry(Header& head, const QString& key, const QVariant& value)
{
    head.remove(key);
    head.insert(key, value);
}

// Every entry of `from`, oldest first, so that of repeated keys the one
// `from` answers stays the one `to` answers.
void appendEntries(Header& to, const QVariantMap& from)
{
    for (auto it = from.constEnd(); it != from.constBegin();) {
        --it;
        to.insert(it.key(), it.value());
    }
}

void writePaths(QDataStream& out, const QList<QPainterPath>& paths)
{
    out << qint32(paths.size());
    for (const QPainterPath& p : paths)
        out << p;
}

// The property map as stored: the object's own address is for the pages of
// this process only.
QVariantMap savedProperty(CObjBase* obj)
{
    QVariantMap map = obj->getProperty();
    map.remove(QLatin1String(ObjKey::ObjectSelfPtr));
    return map;
}

// The folder under "temp/" that holds a model of this content: hex digits
// of its SHA-256, enough that two different models never meet.
QString modelFolderOf(const QByteArray& content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex().left(32));
}

bool failWith(const QString& reason, QString* errorText)
{
    GlobalCfg::getInstance()->m_strErrReason = reason;
    if (errorText)
        *errorText = reason;
    return false;
}

// Only a regular file (after links are followed) has an end to read to: a
// device under a document's name would be read without limit, and opening a
// pipe waits for a writer. Asked of the name before opening and of what was
// opened.
bool isRegularFile(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode);
}

bool isRegularFile(const QFile& file)
{
    struct stat st;
    return ::fstat(file.handle(), &st) == 0 && S_ISREG(st.st_mode);
}

// One object's record as the file holds it, taken from the object on the
// window's thread: implicitly shared copies, which the object may go on
// changing (it then detaches) while the record is written elsewhere.
struct SavedRecord
{
    qint32 type = 0;
    QString name;
    QByteArray props; // the property map as streamed: one block instead of a map's nodes
    QList<QPainterPath> paths;
    QPointF centre;
    QImage image;
    QTransform transformObj;
    QTransform transformShow;
    QString modelPath; // read when written
};

QByteArray streamed(const QVariantMap& map)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(BwfFormat::StreamVersion);
    out << map;
    return bytes;
}

void takeRecord(CObjBase* obj, SavedRecord& rec)
{
    rec.type = obj->getType();
    rec.name = obj->getObjectName();
    switch (rec.type) {
    case CObjBase::TYPE_VECTOR:
    case CObjBase::TYPE_RECT: {
        QVariantMap map = savedProperty(obj);
        if (rec.type == CObjBase::TYPE_RECT && obj->m_bTransform)
            map.insert(BwfFormat::KeyRectTransform, obj->m_transform);
        rec.props = streamed(map);
        rec.paths = obj->getPathList();
        rec.centre = obj->GetCenterPos();
        break;
    }
    case CObjBase::TYPE_TEXT:
        rec.props = streamed(savedProperty(obj));
        rec.centre = obj->GetCenterPos();
        rec.paths = obj->getPathList();
        break;
    case CObjBase::TYPE_IMAGE: {
        CObjImage* img = static_cast<CObjImage*>(obj);
        rec.props = streamed(savedProperty(img));
        rec.image = img->getImage();
        rec.transformObj = img->m_transform;
        rec.transformShow = img->getShowTransform();
        rec.centre = img->GetCenterPos();
        break;
    }
    case CObjBase::TYPE_BARCODE:
        rec.props = streamed(savedProperty(obj));
        rec.centre = obj->GetCenterPos();
        break;
    case CObjBase::TYPE_3D:
        rec.props = streamed(savedProperty(obj));
        rec.modelPath = static_cast<CObj3D*>(obj)->getFilePath();
        rec.centre = obj->GetCenterPos();
        break;
    default:
        break;
    }
}

// Touches no object: runs on any thread.
void writeRecord(QDataStream& out, const SavedRecord& rec)
{
    const auto props = [&] { out.writeRawData(rec.props.constData(), rec.props.size()); };
    out << rec.type << rec.name;
    switch (rec.type) {
    case CObjBase::TYPE_VECTOR:
    case CObjBase::TYPE_RECT:
        writePaths(out, rec.paths);
        out << rec.centre;
        props();
        break;
    case CObjBase::TYPE_TEXT:
        props();
        out << rec.centre;
        writePaths(out, rec.paths);
        break;
    case CObjBase::TYPE_IMAGE:
        // The picture goes as a PNG (the stream's own encoding of an image).
        props();
        out << rec.image << rec.transformObj << rec.transformShow << rec.centre << rec.image.hasAlphaChannel();
        break;
    case CObjBase::TYPE_BARCODE:
        props();
        out << rec.centre;
        break;
    case CObjBase::TYPE_3D: {
        // Always the whole record: an unreadable model file is stored as
        // empty content, so the records after it stay in step.
        QByteArray content;
        QFile src(rec.modelPath);
        if (RegularFile::check(src.fileName()).regular() && src.open(QIODevice::ReadOnly))
            content = src.readAll();
        // The model's own name: after an open its path lies in the "temp/"
        // folder, which must not become part of the name.
        props();
        out << BwfReader::modelFileName(QFileInfo(rec.modelPath).fileName()) << content << rec.centre;
        break;
    }
    default:
        break;
    }
}

} // namespace

bool Document::save(QString path, QVariantMap header)
{
    GlobalCfg* cfg = GlobalCfg::getInstance();
    const QList<CObjBase*> objs = itemsTopFirst();
    QHash<const CObjBase*, int> index;
    index.reserve(objs.size());
    for (int i = 0; i < objs.size(); ++i)
        index.insert(objs.at(i), i);

    // Groups by their members in the scene; a member no longer in the scene
    // is left out (its pointer may not be alive).
    QList<QList<int>> groups;
    for (const OneGroup& g : GroupManage::getInstance()->getAllGroup()) {
        QList<int> members;
        for (qint64 p : g.m_listObj) {
            const auto it = index.constFind(reinterpret_cast<const CObjBase*>(p));
            if (it != index.constEnd())
                members.append(it.value());
        }
        if (!members.isEmpty())
            groups.append(members);
    }

    NM_RECT box;
    getBoundingBox(box);
    Header head;
    addEntry(head, BwfFormat::KeyDateTime,
             QDateTime::currentDateTime().toString(QString::fromLatin1(BwfFormat::DateTimeFormat)));
    addEntry(head, BwfFormat::KeyMarkTime, QString::fromLatin1(BwfFormat::DefaultMarkTime));
    addEntry(head, BwfFormat::KeyWidth, QString::number(double(box.fRight - box.fLeft), 'f', 2));
    addEntry(head, BwfFormat::KeyHeight, QString::number(double(box.fTop - box.fBottom), 'f', 2));
    addEntry(head, BwfFormat::KeyMatIOR, cfg->m_f3DMatIOR);
    addEntry(head, BwfFormat::KeyMatZLen, cfg->m_f3DMatZLen);
    addEntry(head, BwfFormat::KeyReverse, cfg->m_b3DReverse);
    addEntry(head, BwfFormat::KeyMotorTray, cfg->m_b3DMotorTray);
    // The rules section is never written, so no caller may claim it.
    header.remove(BwfFormat::KeyVarRules);
    appendEntries(head, header);
    setEntry(head, BwfFormat::KeyGroup, true);
    setEntry(head, BwfFormat::KeySaveTextPath, true);
    setEntry(head, BwfFormat::KeyRawImage, true);
    QVariantList groupIndex;
    for (const QList<int>& members : qAsConst(groups)) {
        QVariantList list;
        for (int i : members)
            list.append(i);
        groupIndex.append(QVariant(list));
    }
    setEntry(head, BwfFormat::KeyGroupIndex, groupIndex);

    // What the file holds, taken from the objects here (shared copies of
    // their values); the records are then made and written on a worker,
    // where a large picture's PNG takes its seconds.
    std::vector<SavedRecord> records(std::size_t(objs.size()));
    for (int i = 0; i < objs.size(); ++i)
        takeRecord(objs.at(i), records[std::size_t(i)]);
    QList<QStringList> groupMembers;
    for (const QList<int>& members : qAsConst(groups)) {
        QStringList names;
        for (int i : members)
            names << records[std::size_t(i)].name;
        groupMembers.append(names);
    }
    const qint32 counter = qint32(m_nObjCount);
    QVector<QVariantMap> pens;
    for (const QVariantMap& pen : m_mapPenParam)
        pens.append(pen);
    const QVariantMap headMap = head;

    const auto produce = [&](QIODevice& file) {
        QDataStream out(&file);
        out.setVersion(BwfFormat::StreamVersion);
        out << headMap;
        out << counter;
        for (const QVariantMap& pen : qAsConst(pens))
            out << pen;
        out << qint32(records.size());
        // Each record goes once written, as the objects' own values did.
        for (SavedRecord& rec : records) {
            writeRecord(out, rec);
            rec = SavedRecord();
        }
        out << qint32(groupMembers.size());
        for (const QStringList& names : qAsConst(groupMembers)) {
            out << qint32(names.size());
            for (const QString& name : names)
                out << name;
        }
        return out.status() == QDataStream::Ok;
    };
    // Written beside the old file and renamed over it only when complete.
    QString reason;
    bool written = false;
    LongStep::run([&] {
        try {
            written = AtomicFile::write(path, produce, &reason);
        } catch (const std::bad_alloc&) {
            written = false;
            reason = tr("内存不足，文件未保存：%1").arg(QDir::toNativeSeparators(path));
        }
    });
    return written || failWith(reason, nullptr);
}

namespace {

// The file read and checked, the document not yet touched. False with the
// reason when it cannot be read, is not a regular file or is damaged.
bool readDocumentFile(const QString& path, BwfContent& c, QString& reason)
{
    QFile file(path);
    // A folder, a pipe, a device or a loop of links: told in the system's
    // and the user's words, never opened.
    const RegularFile::Check check = RegularFile::check(path);
    if (!check.regular() && !check.missing()) {
        reason = RegularFile::naming(path, check.reason());
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QCoreApplication::translate("Document", "无法打开 %1：%2").arg(path, file.errorString());
        return false;
    }
    if (!isRegularFile(file)) {
        reason = QCoreApplication::translate("Document", "%1 不是普通文件").arg(path);
        return false;
    }
    // One QByteArray holds at most 2 GiB.
    if (file.size() > qint64(std::numeric_limits<int>::max()) - 1) {
        reason = QCoreApplication::translate("Document", "%1 太大，不是文档").arg(path);
        return false;
    }
    // The reader copies what it keeps; the bytes live until it is done.
    const qint64 size = file.size();
    FileBytes buffer(size);
    if (!buffer.bytes) {
        reason = QCoreApplication::translate("Document", "%1 太大，不是文档").arg(path);
        return false;
    }
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(buffer.bytes + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (file.error() != QFileDevice::NoError || got != size) {
        reason = QCoreApplication::translate("Document", "无法读取 %1：%2").arg(path, file.errorString());
        return false;
    }
    file.close();
    const QByteArray data = QByteArray::fromRawData(buffer.bytes, int(size));
    QString why;
    if (!BwfReader::read(data, c, &why)) {
        reason = QCoreApplication::translate("Document", "%1 已损坏：%2").arg(path, why);
        return false;
    }
    return true;
}

} // namespace

// Named in document.h, so it and its members' types live outside the
// anonymous namespace.
struct DocumentPrefetch
{
    // What a file looked like when its reading began: a prefetched content is
    // used only for the same file unchanged since.
    struct FileStamp
    {
        explicit FileStamp(const QString& path)
        {
            const QFileInfo info(path);
            absolute = info.absoluteFilePath();
            exists = info.exists();
            size = info.size();
            modified = info.lastModified();
        }
        bool operator==(const FileStamp& o) const
        {
            return exists && o.exists && absolute == o.absolute && size == o.size && modified == o.modified;
        }
        QString absolute;
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
    };

    explicit DocumentPrefetch(const QString& path)
        : stamp(path)
    {
    }
    FileStamp stamp;
    bool ok = false;
    QString reason;
    BwfContent content;
    std::future<void> done;
};

void Document::prefetch(const QString& path)
{
    m_pPrefetch.reset();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    auto job = std::make_shared<DocumentPrefetch>(path);
    // The worker only reads bytes and builds plain values; the objects are
    // made on this thread when the document is opened.
    job->done = std::async(std::launch::async, [raw = job.get(), path] {
        raw->ok = readDocumentFile(path, raw->content, raw->reason);
    });
    m_pPrefetch = job;
}

// Its future's destruction waits for the helper.
struct DocumentRelease
{
    std::future<void> done;
};

bool Document::takePrefetched(std::shared_ptr<DocumentPrefetch> job, const QString& path, BwfContent& c,
                              QString& reason)
{
    if (!job)
        return false;
    job->done.wait();
    if (!(job->stamp == DocumentPrefetch::FileStamp(path)))
        return false;
    reason = job->reason;
    c = std::move(job->content);
    return true;
}

namespace {

// The caller's header with the file's entries after it (a multi-map: the
// file's value of a repeated key is the one value() answers), and the file's
// 3D material settings taken into the configuration.
void takeFileHeader(const BwfContent& c, QVariantMap& header)
{
    Header merged(header);
    QVariantMap fileHeader = c.header;
    fileHeader.remove(BwfFormat::KeyGroupIndex);
    appendEntries(merged, fileHeader);
    header = merged;

    GlobalCfg* cfg = GlobalCfg::getInstance();
    if (c.header.contains(BwfFormat::KeyMatIOR))
        cfg->m_f3DMatIOR = c.header.value(BwfFormat::KeyMatIOR).toDouble();
    if (c.header.contains(BwfFormat::KeyMatZLen))
        cfg->m_f3DMatZLen = c.header.value(BwfFormat::KeyMatZLen).toDouble();
    if (c.header.contains(BwfFormat::KeyReverse))
        cfg->m_b3DReverse = c.header.value(BwfFormat::KeyReverse).toBool();
    if (c.header.contains(BwfFormat::KeyMotorTray))
        cfg->m_b3DMotorTray = c.header.value(BwfFormat::KeyMotorTray).toBool();
}

CObjBase* makeVector(Document& doc, BwfObjectRecord& rec)
{
    CObjVector* v = doc.createObjVector();
    v->setType(rec.nType);
    v->setPathList(rec.listPath);
    const bool turned = rec.mapProperty.contains(BwfFormat::KeyRectTransform);
    if (turned) {
        v->m_transform = rec.mapProperty.value(BwfFormat::KeyRectTransform).value<QTransform>();
        v->m_bTransform = true;
        rec.mapProperty.remove(BwfFormat::KeyRectTransform);
    }
    // A rectangle from a file without its transform keeps the stored
    // outline rather than losing a turn: its keys are taken without the
    // rebuild that the stored outline would replace at once.
    const bool keepOutline = rec.nType == CObjBase::TYPE_RECT && !turned && !rec.listPath.isEmpty();
    v->setProperty(rec.mapProperty, !keepOutline);
    return v;
}

// The record's model written to its own file and read back into an object;
// null, with a line in lostModels, when that cannot be done.
CObjBase* restoreModel(Document& doc, BwfObjectRecord& rec, QStringList& lostModels)
{
    const QString folder = qApp->property(AppProperty::ClientParamPath).toString()
                           + QString::fromLatin1(BwfFormat::ModelFolder);
    const QString name = BwfReader::modelFileName(rec.strModelName);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || rec.model.isEmpty()) {
        lostModels.append(QCoreApplication::translate("Document", "%1（没有模型数据）").arg(rec.strName));
        return nullptr;
    }
    // Each model its own file: models of one name from different folders
    // must not become one. The folder is named by the content, so the file
    // keeps the model's own name (what the next save stores) and the same
    // model reopened finds its file again instead of adding one.
    const QString stored = folder + modelFolderOf(rec.model) + QLatin1Char('/') + name;
    QString why;
    if (!QDir().mkpath(QFileInfo(stored).path()))
        why = QCoreApplication::translate("Document", "无法创建其文件夹");
    if (!why.isEmpty() || !AtomicFile::write(stored, rec.model, &why)) {
        lostModels.append(QStringLiteral("%1 (%2: %3)").arg(rec.strName, stored, why));
        return nullptr;
    }
    CObj3D* m = doc.createObj3D();
    m->LoadFile(stored, 0);
    rec.mapProperty.insert(KindKey::ReOpenAllObject, true);
    m->setProperty(rec.mapProperty, true);
    return m;
}

// What opening left out or put back otherwise than stored, one line an
// object.
struct OpenLosses
{
    QStringList models;       // 3D models not put back
    QStringList keptPictures; // cropped pictures whose file was not read: the document's copy stands
    QStringList pictures;     // pictures with neither a file nor a stored copy
    QStringList replaced;     // values outside what the program allows, taken otherwise
};

// A picture's stored resolutions as the object takes them (the marking
// image is this many pixels an inch: 5000 over 100 mm asks for gigabytes).
void boundUserDpi(BwfObjectRecord& rec, const QString& objectName, OpenLosses& losses)
{
    for (const char* key : {KindKey::ImageUserDpiX, KindKey::ImageUserDpiY}) {
        const QString name = QLatin1String(key);
        const auto it = rec.mapProperty.constFind(name);
        if (it == rec.mapProperty.constEnd())
            continue;
        const CObjImage::UserDpi dpi = CObjImage::userDpiOf(it.value());
        if (dpi.why.isEmpty())
            continue;
        // A repeated key (the map is read as a multi-map) goes as a whole.
        rec.mapProperty.remove(name);
        rec.mapProperty.insert(name, dpi.dotsPerInch);
        losses.replaced.append(Document::tr("图片 %1: %2 = %3").arg(objectName, name, dpi.why));
    }
}

// An image record: the stored picture, then the properties; a cropped
// picture is read again from its file, and when that file no longer gives
// one the stored copy stays (null when there is none either).
CObjBase* makeImage(Document& doc, const BwfContent& c, BwfObjectRecord& rec, OpenLosses& losses)
{
    CObjImage* img = doc.createObjImage();
    boundUserDpi(rec, c.bNames ? rec.strName : img->getObjectName(), losses);
    img->setImage(rec.image, c.bRawImage);
    img->m_transform = rec.transformObj;
    img->setShowTransform(rec.transformImage);
    img->setProperty(rec.mapProperty, true);
    const QString problem = img->sourceProblem();
    if (problem.isEmpty())
        return img;
    const QString file = img->getProperty().value(KindKey::ImageFilePath).toString();
    const QString line = QStringLiteral("%1 (%2: %3)").arg(img->getObjectName(), file, problem);
    if (img->getShowImage().isNull()) {
        losses.pictures.append(line);
        delete img;
        return nullptr;
    }
    losses.keptPictures.append(line);
    return img;
}

// The object of one record, not yet in the scene; null for a kind the
// program does not know and for a model or picture that could not be put
// back.
CObjBase* makeObject(Document& doc, const BwfContent& c, BwfObjectRecord& rec, OpenLosses& losses)
{
    switch (rec.nType) {
    case CObjBase::TYPE_VECTOR:
    case CObjBase::TYPE_RECT:
        return makeVector(doc, rec);
    case CObjBase::TYPE_TEXT: {
        CObjText* t = doc.createObjText();
        if (c.bSaveTextPath)
            t->setPropertyWithPaths(rec.mapProperty, rec.listPath);
        else
            t->setProperty(rec.mapProperty, true);
        return t;
    }
    case CObjBase::TYPE_IMAGE:
        return makeImage(doc, c, rec, losses);
    case CObjBase::TYPE_BARCODE: {
        CObjBarCode* b = doc.createObjBarCode();
        b->setProperty(rec.mapProperty, true);
        // The record holds the angle, not the turn itself.
        b->turnByStoredAngle();
        return b;
    }
    case CObjBase::TYPE_3D:
        return restoreModel(doc, rec, losses.models);
    default:
        return nullptr;
    }
}

// The members of each stored group, groups without members left out. By
// record index where the file carries the indices and they fit, else by
// name (every object of that name). made[i] is the object of record i.
QList<QList<CObjBase*>> storedGroups(const BwfContent& c, const QVector<CObjBase*>& made)
{
    const int n = made.size();
    const QVariantList groupIndex = c.header.value(BwfFormat::KeyGroupIndex).toList();
    const bool byIndex = groupIndex.size() == c.groups.size();
    QList<QList<CObjBase*>> groups;
    for (int g = 0; g < c.groups.size(); ++g) {
        QList<CObjBase*> members;
        bool indexOk = byIndex;
        if (byIndex) {
            const QVariantList idx = groupIndex.at(g).toList();
            indexOk = idx.size() == c.groups.at(g).size();
            for (int k = 0; indexOk && k < idx.size(); ++k) {
                bool ok = false;
                const int i = idx.at(k).toInt(&ok);
                if (!ok || i < 0 || i >= n) {
                    indexOk = false;
                    break;
                }
                if (made[i] && made[i]->getObjectName() == c.groups.at(g).at(k) && !members.contains(made[i]))
                    members.append(made[i]);
            }
        }
        if (!indexOk) {
            members.clear();
            for (const QString& name : c.groups.at(g)) {
                for (CObjBase* obj : made) {
                    if (obj && obj->getObjectName() == name && !members.contains(obj))
                        members.append(obj);
                }
            }
        }
        if (!members.isEmpty())
            groups.append(members);
    }
    return groups;
}

// The bar codes' symbols are encoded on all cores first; each object then
// takes its outline instead of encoding it one by one.
struct PreparedCodes
{
    explicit PreparedCodes(const QList<BwfObjectRecord>& records)
    {
        QList<const QVariantMap*> maps;
        for (const BwfObjectRecord& rec : records) {
            if (rec.nType == CObjBase::TYPE_BARCODE)
                maps.append(&rec.mapProperty);
        }
        CObjBarCode::prepareOutlines(maps);
    }
    ~PreparedCodes() { ZintSymbol::dropPrepared(); }
    // Once the objects are made: the outlines, to be let go on a helper.
    std::shared_ptr<ZintSymbol::Prepared> take() { return ZintSymbol::takePrepared(); }
    PreparedCodes(const PreparedCodes&) = delete;
    PreparedCodes& operator=(const PreparedCodes&) = delete;
};

} // namespace

bool Document::open(QString path, QVariantMap& header, QString* errorText)
{
    if (errorText)
        errorText->clear();
    // Everything is read and checked before the document is touched.
    BwfContent c;
    QString reason;
    bool read = false;
    // Read ahead, the values live in the worker's heap: given back from
    // here they would cost this thread the time (some 30 ms for 10,000
    // objects) and serve nothing it makes, so they go in one piece on a
    // helper once the objects are made.
    bool readAhead = false;
    std::shared_ptr<DocumentPrefetch> ahead = std::move(m_pPrefetch);
    m_pPrefetch.reset();
    // Reading inflates every stored picture (an 8000 x 8000 one some half a
    // second): a long step, so that the window keeps answering. The step
    // touches nothing of the document.
    LongStep::run([&] {
        readAhead = takePrefetched(std::move(ahead), path, c, reason);
        if (readAhead)
            read = reason.isEmpty();
        else
            read = readDocumentFile(path, c, reason);
    });
    if (!read)
        return failWith(reason, errorText);

    clear();
    m_listOpenReplaced.clear();
    takeFileHeader(c, header);
    m_nObjCount = c.nObjCount;
    for (int i = 0; i < PEN_COUNT; ++i)
        m_mapPenParam[i] = c.pens[i];

    const int n = c.objects.size();
    // made[i]: the object of record i, null where none was made.
    QVector<CObjBase*> made(n, nullptr);
    // 3D records whose model could not be put back, pictures whose file
    // could not be read: the rest opens, and the caller is told.
    OpenLosses losses;
    PreparedCodes preparedCodes(c.objects);
    {
        // One selection update at the end instead of one per object.
        const QSignalBlocker blocker(m_pScene);
        m_bReadingFile = true;
        for (int i = 0; i < n; ++i) {
            BwfObjectRecord& rec = c.objects[i];
            CObjBase* obj = makeObject(*this, c, rec, losses);
            if (obj) {
                if (c.bNames)
                    obj->setObjectName(rec.strName);
                // The first record is the topmost: the stacking order is kept.
                obj->setZValue(n - 1 - i);
                obj->setSelected(true);
                m_pScene->addItem(obj);
                obj->SetCenterPos(rec.ptCenter);
                made[i] = obj;
            }
            // Done with: its memory serves the objects still to be made
            // rather than the heap growing for them.
            if (!readAhead)
                rec = BwfObjectRecord();
        }
        m_bReadingFile = false;
    }

    if (c.bNames) {
        GroupManage* manager = GroupManage::getInstance();
        for (const QList<CObjBase*>& members : storedGroups(c, made))
            manager->createGroup(members);
        // Inside a batch the announcement waits for it to close.
        if (!c.groups.isEmpty() && m_nBatchDepth == 0)
            emit selChanged();
    }

    m_pScene->update();
    selectChanged();
    m_listOpenReplaced = losses.replaced;
    QStringList lost;
    if (!losses.models.isEmpty())
        lost << QCoreApplication::translate("Document", "%1: 3D 模型未能恢复：%2")
                    .arg(path, losses.models.join(QStringLiteral(", ")));
    if (!losses.keptPictures.isEmpty())
        lost << tr("%1: 图片文件无法读取，使用文档中保存的图片：%2").arg(path, losses.keptPictures.join(QStringLiteral("; ")));
    if (!losses.pictures.isEmpty())
        lost << tr("%1: 图片未能恢复：%2").arg(path, losses.pictures.join(QStringLiteral("; ")));
    if (!lost.isEmpty())
        failWith(lost.join(QLatin1Char('\n')), errorText);
    // The bar codes' outlines made ahead go the same way (some 25 ms on
    // this thread for 3,300 codes).
    std::shared_ptr<ZintSymbol::Prepared> outlines = preparedCodes.take();
    if (readAhead) {
        auto release = std::make_shared<DocumentRelease>();
        // Moved out inside, so the values go on the helper, not with the task.
        release->done = std::async(std::launch::async, [gone = std::move(c), outlines = std::move(outlines)]() mutable {
            const BwfContent dropped = std::move(gone);
            outlines.reset();
        });
        m_pRelease = release;
    }
    return n != 0;
}

int Document::getFileObjCount(QString path)
{
    QFile file(path);
    if (!isRegularFile(path) || !file.open(QIODevice::ReadOnly) || !isRegularFile(file))
        return -1;
    qint32 count = 0;
    if (!BwfReader::readObjCount(file.readAll(), count))
        return -1;
    return count;
}
