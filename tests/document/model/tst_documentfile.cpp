/*
 * Saves drawing documents to BWF files, opens them again and checks that what comes back is what
 * went in. The usual round builds a Document with the fixture's helpers, saves it to a temporary
 * folder, opens the file in a second Document and compares objects, names, order, groups, outlines
 * and header values. Other tests write the stream field by field or damage a saved file, which
 * pins down the layout and how a refused file is treated. GroupManage is shared by all documents
 * and holds object addresses, so it has to be emptied before groups of another document are looked
 * at.
 */
#include <QtTest>

#include "app/services/globalcfg.h"
#include "common/document_fixture.h"
#include "common/objects_samepath.h"
#include "common/testapp.h"
#include "document/model/bwfformat.h"
#include "document/model/bwfreader.h"
#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"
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
#include "document/undo/objundocommand.h"

#include <QUndoStack>
#include <QtEndian>

#include <cstring>
#include <thread>

#include <sys/stat.h>

namespace {

// getObjList(0) gives the topmost object first, so a list built here reads from top to bottom: a
// rectangle, a text and a bar code added in that order come out as B-2, T-1, V-0.
QStringList namesTopFirst(Document& doc)
{
    QStringList names;
    for (CObjBase* o : doc.getObjList(0))
        names << o->getObjectName();
    return names;
}

bool near(const QPointF& a, const QPointF& b, double tol = 0.05)
{
    return qAbs(a.x() - b.x()) < tol && qAbs(a.y() - b.y()) < tol;
}

// Groups hold their members as addresses in 64-bit integers, which are cast back to objects here.
// Every object in a group must therefore still be alive when this is called, which is why the
// tests empty GroupManage before they open another document and compare groups.
QList<QStringList> groupNames()
{
    QList<QStringList> out;
    for (const OneGroup& g : GroupManage::getInstance()->getAllGroup()) {
        QStringList names;
        for (qint64 p : g.m_listObj)
            names << reinterpret_cast<CObjBase*>(p)->getObjectName();
        out << names;
    }
    return out;
}

// This is the yardstick for stored outlines: Qt's own reading of the bytes. The stream version
// must be the one the bytes were written with, because QDataStream takes its layout from it and
// nothing in the bytes tells which it was.
QPainterPath pathFromStream(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(BwfFormat::StreamVersion);
    QPainterPath p;
    in >> p;
    return p;
}

// Raw stream bytes of a path: elements (type, x, y), start index, fill rule.
QByteArray rawPath(const QList<QPair<int, QPointF>>& elements, int cStart, int fillRule)
{
    // Writing the fields by hand allows element lists that QPainterPath would not build itself,
    // and broken ones. The size is fixed by the count: 4 bytes for the count, 20 for each element
    // (a 4-byte type and two 8-byte doubles) and 8 for start index and fill rule, so two elements
    // take 52 bytes.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(BwfFormat::StreamVersion);
    out << qint32(elements.size());
    for (const auto& e : elements)
        out << qint32(e.first) << e.second.x() << e.second.y();
    out << qint32(cStart) << qint32(fillRule);
    return bytes;
}

// A 3D object of a model file written with the given content.
CObj3D* addModel(Document& doc, const QString& path, const QByteArray& content)
{
    // Gives nullptr when the file cannot be written in full or the model does not load, so callers
    // wrap the call in QVERIFY. Only a model that loaded is added to the document.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return nullptr;
    // Closed before loading, because bytes still in the file's buffer would not be seen by
    // LoadFile, which opens the path for itself.
    f.close();
    CObj3D* model = doc.createObj3D();
    if (!model->LoadFile(path))
        return nullptr;
    doc.addObjItem(model);
    return model;
}

// A file of one vector record (no names) whose centre, outline and property
// map are as given: what another program or a damaged disk might hand in.
QByteArray oneVectorFile(const QPointF& centre, const QByteArray& pathBytes, const QVariantMap& props)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(BwfFormat::StreamVersion);
    // The header map is empty, and without the group key in it a record carries no name and no
    // groups follow the objects. The zero is the object counter that stands between header and
    // pens.
    out << QVariantMap() << qint32(0);
    for (int i = 0; i < BwfFormat::PenCount; ++i)
        out << QVariantMap();
    // One object, of the vector kind, with one outline. For this kind the outlines come first,
    // then the centre, then the property map.
    out << qint32(1) << qint32(CObjBase::TYPE_VECTOR) << qint32(1);
    // Written raw because streaming a QByteArray would put its length in front, and the reader
    // would take those four bytes for the element count of the outline.
    out.writeRawData(pathBytes.constData(), pathBytes.size());
    out << centre << props;
    return bytes;
}

// One triangle, named so that two models differ in their bytes.
QByteArray triangleStl(const char* name)
{
    // The name goes into the first and the last line, so "left" and "right" give files of
    // different bytes with the same geometry. That lets a test tell which model's content ended up
    // where.
    return QByteArray("solid ") + name + "\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                         "vertex 0 1 0\nendloop\nendfacet\nendsolid " + name + "\n";
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller that needs
// the difference has to check the result or compare it with known content.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The record of the first object of the type in the file, as its bytes.
QByteArray recordBytes(const QString& path, int type)
{
    BwfContent content;
    if (!BwfReader::read(fileBytes(path), content))
        return QByteArray();
    for (const BwfObjectRecord& rec : qAsConst(content.objects)) {
        if (rec.nType != type)
            continue;
        // Type, name, properties and centre in this order are how a bar code's record lies in the
        // file, so the result can be searched for in the file's bytes. A vector's record has its
        // outlines behind the name and the centre before the properties, so for that kind the
        // search would find nothing.
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(BwfFormat::StreamVersion);
        out << rec.nType << rec.strName << rec.mapProperty << rec.ptCenter;
        return bytes;
    }
    return QByteArray();
}

// Where each outline of a file of vector records starts (its element count),
// in record order.
QList<qint64> outlineOffsets(const QByteArray& bytes)
{
    // Finds the places by reading through the whole file in the order it was written, as records
    // differ in length and hold no offsets: header, counter, pens, object count, then one record
    // after another. An outline is read only to get past it.
    QDataStream in(bytes);
    in.setVersion(BwfFormat::StreamVersion);
    QVariantMap header, map;
    qint32 counter = 0, count = 0;
    in >> header >> counter;
    for (int i = 0; i < BwfFormat::PenCount; ++i)
        in >> map;
    in >> count;
    QList<qint64> offsets;
    for (qint32 r = 0; r < count && in.status() == QDataStream::Ok; ++r) {
        qint32 type = 0, paths = 0;
        QString name;
        in >> type;
        // A record has a name only if the header holds the group key, whatever its value. Reading
        // a name that is not there would put every later offset out of step.
        if (header.contains(BwfFormat::KeyGroup))
            in >> name;
        // Only records that consist of outlines, centre and properties can be walked here. Another
        // kind has another layout, so the answer is an empty list instead of offsets that point at
        // the wrong bytes.
        if (type != CObjBase::TYPE_VECTOR && type != CObjBase::TYPE_RECT)
            return {};
        in >> paths;
        for (qint32 k = 0; k < paths; ++k) {
            // The position is taken before the outline is read, so it points at the element count,
            // the first of the outline's fields.
            offsets << in.device()->pos();
            QPainterPath path;
            in >> path;
        }
        QPointF centre;
        in >> centre >> map;
    }
    // A stream that ran out or broke on the way gives no offsets at all, not the ones found up to
    // there.
    return in.status() == QDataStream::Ok ? offsets : QList<qint64>();
}

void putInt(QByteArray& bytes, qint64 at, qint32 value)
{
    // The highest byte goes first, which is QDataStream's default byte order: 0x40590000 becomes
    // 40 59 00 00. Going through quint32 keeps the shifts defined for negative values. Four bytes
    // replace four, so nothing behind them moves and other offsets stay valid.
    const char b[4] = {char(quint32(value) >> 24), char(quint32(value) >> 16), char(quint32(value) >> 8), char(value)};
    bytes.replace(int(at), 4, b, 4);
}

qint32 intAt(const QByteArray& bytes, qint64 at)
{
    // The counterpart of putInt, with the same byte order. At least four bytes must lie from the
    // given place on.
    return qFromBigEndian<qint32>(reinterpret_cast<const uchar*>(bytes.constData() + at));
}

} // namespace

// Qt Test calls each private slot as a test, apart from init and those ending in _data, which
// supply the rows for the test of the same name. The tests share one temporary folder but none
// needs a file left by another; where a file name comes back, the test saves its own file over it
// first.
class TestDocumentFile : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test and before every row of a test with data. Without it GroupManage
    // would still hold addresses of objects whose document went away with the previous test.
    void init() { GroupManage::getInstance()->clear(); }

    void roundTripEveryKind();
    void stackingOrderSurvives();
    void groupsSurviveSharedNames();
    void turnedRectangleKeepsTurn();
    void modelRecords();
    void modelNameLimitedInBytes_data();
    void modelNameLimitedInBytes();
    void modelSurvivesRepeatedSaves();
    void modelsOfOneNameStayApart();
    void unrestorableModelReported();
    void refusedCodeKeptThroughTheFile_data();
    void refusedCodeKeptThroughTheFile();
    void savedFileHoldsNoAddresses();
    void oneRecordFileOpens();
    void variableRulesAndOlderFiles_data();
    void variableRulesAndOlderFiles();
    void emptyDocument();
    void duplicateHeaderKeyGivesCallersValue();
    void damagedFileLeavesDocument_data();
    void damagedFileLeavesDocument();
    void saveFailureReported();
    void saveWrittenAsALongStep();
    void pathsReadAsStreamed_data();
    void headerValuesReadAsStreamed();
    void pathsReadAsStreamed();
    void reopenedAsBuilt_data();
    void reopenedAsBuilt();
    void largeFileReadWhole();
    void turnedBarCodeReopensTurned_data();
    void turnedBarCodeReopensTurned();
    void moveUndoneAfterOpen();
    void prefetchedOpen_data();
    void prefetchedOpen();

private:
    // QTemporaryDir deletes the folder with its files when the test object goes.
    QTemporaryDir m_dir;
};

void TestDocumentFile::roundTripEveryKind()
{
    Document doc;
    setUpDocument(doc);
    CObjText* text = addText(doc, "AB", -20, 10);
    CObjVector* rect = addRect(doc, 20, 10, 15, -5);
    CObjVector* circle = addCircle(doc, 8, 30, 30);
    CObjBarCode* code = addBarCode(doc, "BeamDesk", -30, -30);
    CObjImage* image = addImage(doc, 0, 30);
    // Within what a picture may have (a new object's default on this field
    // is beyond it, and is taken to the bound on opening).
    QVariantMap dpi{{KindKey::ImageUserDpiX, 300}, {KindKey::ImageUserDpiY, 300}};
    // The resolution is set to a value that opening leaves alone, so the property comparison below
    // can demand equality for the picture too.
    image->setProperty(dpi, true);
    QVariantMap pen{{"power", 55.0}, {"freq", 30.0}, {"markSpeed", 800.0}};
    // Pen 3 gets values of its own and the bar code is told to use it. One save thus covers both
    // halves: the pen's parameters in the file's pen section and the pen number in the object's
    // properties.
    doc.setPenParam(3, pen);
    QVariantMap penMap{{ObjKey::MarkPenNumber, 3}};
    code->setProperty(penMap, true);
    GroupManage::getInstance()->createGroup({text, rect});

    // Values are copied out before saving, so the comparison at the end is with what the document
    // held then, not with the first document after whatever saving did to it.
    struct Saved { QString name; int type; QPointF centre; QVariantMap props; };
    QList<Saved> saved;
    for (CObjBase* o : doc.getObjList(0))
        saved << Saved{o->getObjectName(), o->getType(), o->GetCenterPos(), o->getProperty()};
    const int counter = doc.m_nObjCount;
    const QString path = m_dir.filePath("every.bwf");
    QVERIFY(doc.save(path, {{"MARK_PARAM/iTest", 7}}));
    GroupManage::getInstance()->clear(); // as the main window does before opening

    Document back;
    setUpDocument(back);
    QVariantMap header;
    QString error;
    QVERIFY2(back.open(path, header, &error), qPrintable(error));
    QVERIFY(error.isEmpty());
    QCOMPARE(header.value("MARK_PARAM/iTest").toInt(), 7);
    QVERIFY(header.value("group").toBool());
    // Opening takes over the counter from the file and then counts each object it makes. Five
    // objects are saved here, so the counter ends five above the saved one, and a name given
    // afterwards cannot repeat one from the file.
    QCOMPARE(back.m_nObjCount, counter + saved.size());
    QCOMPARE(back.getPenParam(3), pen);
    const QList<CObjBase*> objs = back.getObjList(0);
    QCOMPARE(objs.size(), saved.size());
    for (int i = 0; i < objs.size(); ++i) {
        QCOMPARE(objs.at(i)->getObjectName(), saved.at(i).name);
        QCOMPARE(objs.at(i)->getType(), saved.at(i).type);
        QVERIFY2(near(objs.at(i)->GetCenterPos(), saved.at(i).centre), qPrintable(saved.at(i).name));
        for (auto it = saved.at(i).props.constBegin(); it != saved.at(i).props.constEnd(); ++it) {
            // The object's own address differs by nature.
            if (it.key() == KindKey::ReOpenAllObject || it.key() == ObjKey::ObjectSelfPtr)
                continue;
            QVERIFY2(objs.at(i)->getProperty().value(it.key()) == it.value(),
                     qPrintable(saved.at(i).name + " " + it.key()));
        }
    }
    // The picture was added last, so it is on top and first in the list. The kind is checked
    // before the static cast below, which checks nothing itself.
    QCOMPARE(objs.at(0)->getType(), int(CObjBase::TYPE_IMAGE));
    QVERIFY(!static_cast<CObjImage*>(objs.at(0))->getImage().isNull());
    // The group must hold the new document's text and rectangle. The names are read through the
    // addresses in the group, so this also shows that those were exchanged for the ones of the
    // reopened objects.
    QCOMPARE(groupNames(), (QList<QStringList>{{"T-0", "V-1"}}));
    Q_UNUSED(circle);
    Q_UNUSED(image);
}

void TestDocumentFile::stackingOrderSurvives()
{
    Document doc;
    setUpDocument(doc);
    addRect(doc, 5, 5, -10, 0);
    addText(doc, "B", 10, 0);
    addBarCode(doc, "12", 0, 20);
    // The order is checked against fixed names before it is compared with the reopened one.
    // Otherwise two lists that are wrong in the same way would pass.
    const QStringList order = namesTopFirst(doc);
    QCOMPARE(order, (QStringList{"B-2", "T-1", "V-0"}));
    const QString path = m_dir.filePath("order.bwf");
    QVERIFY(doc.save(path, {}));
    Document back;
    setUpDocument(back);
    QVariantMap header;
    QVERIFY(back.open(path, header));
    QCOMPARE(namesTopFirst(back), order);
}

void TestDocumentFile::groupsSurviveSharedNames()
{
    // Copies keep their source's name: four objects, two names, two groups.
    Document doc;
    setUpDocument(doc);
    CObjVector* a = addRect(doc, 5, 5, -20, 0);
    CObjVector* b = addRect(doc, 5, 5, -10, 0);
    CObjVector* a2 = addRect(doc, 5, 5, 10, 0);
    CObjVector* b2 = addRect(doc, 5, 5, 20, 0);
    // From here on a name no longer tells which object is meant: one name stands at x -20 and 10,
    // the other at -10 and 20. Groups can only come back right if the file refers to objects by
    // something other than their names.
    a2->setObjectName(a->getObjectName());
    b2->setObjectName(b->getObjectName());
    GroupManage::getInstance()->createGroup({a, b});
    GroupManage::getInstance()->createGroup({a2, b2});
    const QString path = m_dir.filePath("copies.bwf");
    QVERIFY(doc.save(path, {}));

    GroupManage::getInstance()->clear();
    Document back;
    setUpDocument(back);
    QVariantMap header;
    QVERIFY(back.open(path, header));
    const QList<OneGroup> groups = GroupManage::getInstance()->getAllGroup();
    QCOMPARE(groups.size(), 2);
    for (const OneGroup& g : groups) {
        QCOMPARE(g.m_listObj.size(), 2);
        const float x0 = reinterpret_cast<CObjBase*>(g.m_listObj.at(0))->GetCenterPos().x();
        const float x1 = reinterpret_cast<CObjBase*>(g.m_listObj.at(1))->GetCenterPos().x();
        // Members of one group were 10 apart. Had the file mixed up the copies, a group would join
        // -20 with 20 or -10 with 10, a distance of 40 or 20, so a limit of 11 tells the cases
        // apart.
        QVERIFY2(qAbs(x0 - x1) < 11, "a group's members stay the neighbours they were");
    }
}

void TestDocumentFile::turnedRectangleKeepsTurn()
{
    Document doc;
    setUpDocument(doc);
    CObjVector* rect = addRect(doc, 40, 10, 0, 0);
    rect->Rotate(90, 0, 0, true);
    NM_RECT before;
    rect->GetBoundingBox(before);
    // 40 wide and 10 high becomes 10 wide and 40 high after the quarter turn. The limit of 30 lies
    // well between the two heights, so a lost turn cannot pass here or in the last check.
    QVERIFY(before.fTop - before.fBottom > 30); // now tall
    const QString path = m_dir.filePath("turned.bwf");
    QVERIFY(doc.save(path, {}));
    Document back;
    setUpDocument(back);
    QVariantMap header;
    QVERIFY(back.open(path, header));
    CObjBase* r = back.getObjList(0).value(0);
    QVERIFY(r);
    NM_RECT after;
    r->GetBoundingBox(after);
    QVERIFY(qAbs((after.fTop - after.fBottom) - (before.fTop - before.fBottom)) < 0.1);
    QVERIFY(qAbs((after.fRight - after.fLeft) - (before.fRight - before.fLeft)) < 0.1);
    // A later rebuild from the rectangle keys keeps the turn too.
    QVariantMap map = r->getProperty();
    r->setProperty(map, true);
    r->GetBoundingBox(after);
    QVERIFY(after.fTop - after.fBottom > 30);
}

void TestDocumentFile::modelRecords()
{
    TestAppFolder app;
    // A model deep enough that its path without separators passes 255
    // characters, and one whose file is gone by the time it is saved.
    QString folder = m_dir.path();
    // Each round adds 36 characters besides the separator, until at least 300 remain with the
    // separators taken out. The folders are nested because a single file or folder name is
    // commonly limited to 255 bytes.
    while (QString(folder).remove(QLatin1Char('/')).size() < 300)
        folder += "/abcdefghijklmnopqrstuvwxyz0123456789";
    QVERIFY(QDir().mkpath(folder));
    const QString modelPath = folder + "/part.stl";
    const QByteArray stl = "solid p\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                           "vertex 0 1 0\nendloop\nendfacet\nendsolid p\n";
    const QString gonePath = m_dir.filePath("gone.stl");
    Document doc;
    setUpDocument(doc);
    QVERIFY(addModel(doc, modelPath, stl));
    QVERIFY(addModel(doc, gonePath, stl));
    addText(doc, "after", 0, 20); // a record behind the unreadable model
    // The model was loaded while its file existed and the file goes only now, so saving meets an
    // object whose content can no longer be read. The save still has to succeed.
    QVERIFY(QFile::remove(gonePath));
    const QString path = m_dir.filePath("models.bwf");
    QVERIFY(doc.save(path, {}));

    Document back;
    setUpDocument(back);
    QVariantMap header;
    QString error;
    // The unreadable model makes no object, and the stream stays in step;
    // the document opens but says that a model is missing.
    QVERIFY(back.open(path, header, &error));
    QVERIFY(error.contains("3D-1"));
    QCOMPARE(GlobalCfg::getInstance()->m_strErrReason, error);
    // The text keeps its place although the record before the last one made no object. If the
    // reader had taken too many or too few bytes for the missing model, the record behind it would
    // not have come out as 3D-0.
    QCOMPARE(namesTopFirst(back), (QStringList{"T-2", "3D-0"}));
    // The record holds the model's own name, not its folders.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    BwfContent content;
    QVERIFY(BwfReader::read(f.readAll(), content));
    // All three records are in the file, also the one of the model without content. They lie
    // topmost first, so 3D-0, which was added first, is the last one.
    QCOMPARE(content.objects.size(), 3);
    QCOMPARE(content.objects.at(2).strName, QString("3D-0"));
    QCOMPARE(content.objects.at(2).strModelName, QString("part.stl"));
    // Put back under its own name, in the application's "temp/" folder.
    const QString copy = static_cast<CObj3D*>(back.getObjList(0).at(1))->getFilePath();
    QVERIFY2(copy.startsWith(app.filePath("temp/")), qPrintable(copy));
    QCOMPARE(QFileInfo(copy).fileName(), QString("part.stl"));
    QCOMPARE(fileBytes(copy), stl);
}

void TestDocumentFile::modelNameLimitedInBytes_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    // 304 characters of one byte each: the front is cut off and the end kept, so that the file's
    // extension survives.
    const QString ascii = QString(300, 'a') + ".stl";
    QTest::newRow("separators removed") << "C:\\models/a:b.stl" << "Cmodelsab.stl";
    QTest::newRow("ASCII, last 255 characters") << ascii << ascii.right(255);
    // 3 bytes a character: ".stl" and 83 of them fit in 255 bytes.
    const QString wide = QString(100, QChar(0x6A21)) + ".stl";
    // 83 characters of 3 bytes and the 4 bytes of the extension make 253. One more would make 256,
    // so two bytes of the allowance stay unused instead of being filled with part of a character.
    QTest::newRow("three-byte characters") << wide << wide.right(83 + 4);
    // 4 bytes a character (a surrogate pair), never cut in half: "x.stl"
    // and 62 of them fit.
    QString pairs;
    for (int i = 0; i < 70; ++i)
        pairs += QString::fromUcs4(U"\U0001F600", 1);
    pairs += "x.stl";
    // 62 pairs of 4 bytes and the 5 bytes of "x.stl" make 253, and a 63rd would make 257. QString
    // counts a pair as two units, so the expected name is the last 129 units of the given one.
    QTest::newRow("four-byte characters") << pairs << pairs.right(5 + 2 * 62);
}

void TestDocumentFile::modelNameLimitedInBytes()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    const QString name = BwfReader::modelFileName(given);
    QCOMPARE(name, stored);
    // The limit is on UTF-8 bytes, not on characters, so the length is taken after conversion. For
    // the rows with wide characters the two numbers differ by a factor of two or more.
    QVERIFY(name.toUtf8().size() <= BwfFormat::ModelNameMax);
}

void TestDocumentFile::modelSurvivesRepeatedSaves()
{
    // An application folder of long non-ASCII names: every round of open
    // and save used to add it to the model's name again.
    QTemporaryDir base;
    // 40 characters of 3 bytes each make 120 bytes for either folder name, so each is allowed as a
    // name. Both together take 240 of the 255 bytes a model name may have, so a name that picked
    // up the folders would lose its shape at once.
    const QString appDir = base.path() + "/" + QString(40, QChar(0x6FC0)) + "/" + QString(40, QChar(0x5149)) + "/";
    QVERIFY(QDir().mkpath(appDir));
    // The application's folder is a property of the one application object that all tests share,
    // so the old value is kept and put back at the end.
    const QVariant oldAppDir = qApp->property("clientparampath");
    qApp->setProperty("clientparampath", appDir);
    Document doc;
    setUpDocument(doc);
    QVERIFY(addModel(doc, m_dir.filePath("bracket.stl"), "solid b\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                                      "vertex 0 1 0\nendloop\nendfacet\nendsolid b\n"));
    const QString path = m_dir.filePath("rounds.bwf");
    QVERIFY(doc.save(path, {}));
    // Each round opens the file the round before wrote and saves over it. A name that grows a
    // little each time would show in one of the later rounds even if the first still looks right.
    for (int round = 0; round < 4; ++round) {
        Document back;
        setUpDocument(back);
        QVariantMap header;
        QString error;
        QVERIFY(back.open(path, header, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(back.getObjList(0).size(), 1);
        CObj3D* m = static_cast<CObj3D*>(back.getObjList(0).at(0));
        QCOMPARE(QFileInfo(m->getFilePath()).fileName(), QString("bracket.stl"));
        QVERIFY(back.save(path, {}));
    }
    qApp->setProperty("clientparampath", oldAppDir);
}

void TestDocumentFile::modelsOfOneNameStayApart()
{
    TestAppFolder app;
    QVERIFY(QDir(m_dir.path()).mkpath("left") && QDir(m_dir.path()).mkpath("right"));
    const QByteArray left = triangleStl("left");
    const QByteArray right = triangleStl("right");
    Document doc;
    setUpDocument(doc);
    QVERIFY(addModel(doc, m_dir.filePath("left/part.stl"), left));
    // Both files are called part.stl and differ only in folder and content. The record keeps the
    // bare name, so after opening nothing but the content tells the two models apart.
    QVERIFY(addModel(doc, m_dir.filePath("right/part.stl"), right));
    const QString path = m_dir.filePath("two-parts.bwf");
    QVERIFY(doc.save(path, {}));

    // Each model's content by object name, as the document's files hold it.
    auto models = [](Document& d) {
        QMap<QString, QByteArray> out;
        for (CObjBase* o : d.getObjList(0))
            out.insert(o->getObjectName(), fileBytes(static_cast<CObj3D*>(o)->getFilePath()));
        return out;
    };
    // Object names are the keys because they survive the file, unlike paths. The contents are read
    // from disk through each object's path, so two objects that point at one file would show the
    // same bytes and fail.
    const QMap<QString, QByteArray> expected{{"3D-0", left}, {"3D-1", right}};
    QCOMPARE(models(doc), expected);

    Document back;
    setUpDocument(back);
    QVariantMap header;
    QString error;
    QVERIFY(back.open(path, header, &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(models(back), expected);
    for (CObjBase* o : back.getObjList(0))
        QCOMPARE(QFileInfo(static_cast<CObj3D*>(o)->getFilePath()).fileName(), QString("part.stl"));

    // Saved again and opened once more (the first open's files still in use):
    // still two models, each its own.
    const QString again = m_dir.filePath("two-parts-again.bwf");
    QVERIFY(back.save(again, {}));
    Document third;
    setUpDocument(third);
    // The second document is still open and uses its own copies of the models. Opening a third
    // must not write over them, which is why the contents of both documents are compared
    // afterwards.
    QVERIFY(third.open(again, header, &error));
    QCOMPARE(models(third), expected);
    QCOMPARE(models(back), expected);
    BwfContent content;
    QVERIFY(BwfReader::read(fileBytes(again), content));
    QCOMPARE(content.objects.size(), 2);
    for (const BwfObjectRecord& rec : qAsConst(content.objects)) {
        QCOMPARE(rec.strModelName, QString("part.stl"));
        // The bytes inside each record are checked as well, by object name. A file in which the
        // two contents were swapped or one was stored twice fails here, independent of where they
        // are put on disk.
        QCOMPARE(rec.model, expected.value(rec.strName));
    }
}

void TestDocumentFile::unrestorableModelReported()
{
    TestAppFolder app;
    Document doc;
    setUpDocument(doc);
    QVERIFY(addModel(doc, m_dir.filePath("held.stl"), "solid h\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                                      "vertex 0 1 0\nendloop\nendfacet\nendsolid h\n"));
    addText(doc, "kept", 0, 20);
    const QString path = m_dir.filePath("held.bwf");
    QVERIFY(doc.save(path, {}));
    // "temp" is a file: the model cannot be put back.
    QFile block(app.filePath("temp"));
    QVERIFY(block.open(QIODevice::WriteOnly));
    block.close();

    Document back;
    setUpDocument(back);
    QVariantMap header;
    QString error;
    QVERIFY(back.open(path, header, &error));
    QVERIFY(error.contains("held.stl"));
    QCOMPARE(namesTopFirst(back), (QStringList{"T-1"}));
}

void TestDocumentFile::refusedCodeKeptThroughTheFile_data()
{
    QTest::addColumn<QVariantMap>("refused");
    QTest::newRow("letters in UPC-A")
        << QVariantMap{{KindKey::BarCodeType, 34}, {KindKey::BarCodeText, QString("PART-7")}};
    QTest::newRow("Micro QR without level H")
        << QVariantMap{{KindKey::BarCodeType, 97}, {KindKey::BarCodeText, QString("MQ")}, {KindKey::BarCodeOption1, 4}};
}

// A bar code whose settings the encoder refuses (a file of another version,
// a text meant for another symbology) opens with them, says why, draws
// nothing, and goes back into the file as it came.
void TestDocumentFile::refusedCodeKeptThroughTheFile()
{
    QFETCH(QVariantMap, refused);
    Document doc;
    setUpDocument(doc);
    addText(doc, "above", 0, 30);
    // Both coordinates are exact in float as well as in double, so passing from one to the other
    // costs no digits and the centre can be compared byte for byte.
    CObjBarCode* code = addBarCode(doc, "valid", 12.5, -7.25);
    // Taken without encoding, as such a file holds it.
    QVariantMap settings = refused;
    code->setProperty(settings, false);
    addText(doc, "below", 0, -30);
    const QString first = m_dir.filePath("refused.bwf");
    QVERIFY(doc.save(first, {}));
    const QByteArray record = recordBytes(first, CObjBase::TYPE_BARCODE);
    QVERIFY(!record.isEmpty());
    // Shows that the bytes put together by recordBytes are really the ones in the file. The search
    // in the second file below means something only because of this.
    QVERIFY(fileBytes(first).contains(record));

    Document back;
    setUpDocument(back);
    QVariantMap header;
    QVERIFY(back.open(first, header));
    CObjBarCode* opened = nullptr;
    for (CObjBase* o : back.getObjList(0)) {
        if (auto* b = qobject_cast<CObjBarCode*>(o))
            opened = b;
    }
    QVERIFY(opened);
    const QVariantMap props = opened->getProperty();
    for (auto it = refused.cbegin(); it != refused.cend(); ++it)
        QCOMPARE(props.value(it.key()), it.value());
    // The refused settings must be there unchanged, together with the encoder's reason and without
    // any outline. An outline left over from the earlier valid text would show a symbol that does
    // not match the settings.
    QVERIFY(!opened->getLastError().isEmpty());
    QVERIFY(opened->getPathList().isEmpty());

    // Saved and opened again: the record is the same, byte for byte.
    const QString second = m_dir.filePath("refused-again.bwf");
    QVERIFY(back.save(second, {}));
    QVERIFY(fileBytes(second).contains(record));
    Document third;
    setUpDocument(third);
    QVERIFY(third.open(second, header));
    const QString last = m_dir.filePath("refused-last.bwf");
    QVERIFY(third.save(last, {}));
    // Compared after two rounds of opening and saving, so a change that only appears when an
    // already reopened code is saved again is caught too.
    QCOMPARE(recordBytes(last, CObjBase::TYPE_BARCODE), record);
}

void TestDocumentFile::savedFileHoldsNoAddresses()
{
    Document doc;
    setUpDocument(doc);
    addRect(doc, 10, 10);
    addText(doc, "A", 0, 20);
    addBarCode(doc, "B", 20, 0);
    // The live objects do have the key. Without this check the test would pass for the wrong
    // reason if properties no longer carried an address at all.
    QVERIFY(doc.getObjList(0).at(0)->getProperty().contains(ObjKey::ObjectSelfPtr));
    const QString path = m_dir.filePath("addresses.bwf");
    QVERIFY(doc.save(path, {}));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QByteArray key;
    {
        QDataStream keyOut(&key, QIODevice::WriteOnly);
        keyOut << QString(ObjKey::ObjectSelfPtr);
    }
    // QDataStream writes a string as a 4-byte length followed by its UTF-16 text. The length is
    // dropped so that the key's text is found wherever it lies in the file, also as part of a
    // longer string.
    QVERIFY(!bytes.contains(key.mid(4)));
    BwfContent content;
    QVERIFY(BwfReader::read(bytes, content));
    QCOMPARE(content.objects.size(), 3);
    for (const BwfObjectRecord& rec : content.objects)
        QVERIFY(!rec.mapProperty.contains(ObjKey::ObjectSelfPtr));
}

void TestDocumentFile::oneRecordFileOpens()
{
    // The hand-made record of the damaged-file rows, with sound values.
    const QString path = m_dir.filePath("one.bwf");
    QFile w(path);
    QVERIFY(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The sizes fit the outline: from (1, 1) to (9, 5) is 8 wide and 4 high. That this file opens
    // shows that the damaged rows made with the same function are refused for the changed value
    // and not for the layout.
    w.write(oneVectorFile(QPointF(5, 5), rawPath({{0, {1, 1}}, {1, {9, 5}}}, 0, 0),
                          {{ObjKey::ObjectWidth, 8.0}, {ObjKey::ObjectHeight, 4.0}}));
    w.close();
    Document doc;
    setUpDocument(doc);
    QVariantMap header;
    QString error;
    QVERIFY2(doc.open(path, header, &error), qPrintable(error));
    QCOMPARE(doc.getObjList(0).size(), 1);
}

void TestDocumentFile::variableRulesAndOlderFiles_data()
{
    QTest::addColumn<QVariantMap>("header");
    QTest::addColumn<bool>("withRules");
    QTest::addColumn<QString>("name");
    QTest::newRow("rules section") << QVariantMap{{"group", true}, {"varRules", true}} << true << "code";
    // Whether names are stored depends on the group key being present, not on it being true.
    // Without the key the object is named from the file's counter, so 5 gives B-5 in the last row.
    QTest::newRow("group false still names") << QVariantMap{{"group", false}} << false << "code";
    QTest::newRow("older file without names") << QVariantMap{} << false << "B-5";
}

void TestDocumentFile::variableRulesAndOlderFiles()
{
    QFETCH(QVariantMap, header);
    QFETCH(bool, withRules);
    QFETCH(QString, name);
    // Written field by field, as another writer would.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(BwfFormat::StreamVersion);
        out << header << qint32(5);
        for (int i = 0; i < 8; ++i)
            out << QVariantMap();
        out << qint32(1) << qint32(9);
        if (header.contains("group"))
            out << QString("code");
        // A bar code's record has its properties before its centre, the other way round from a
        // vector's, and no outlines, since the symbol is encoded again on opening.
        out << QVariantMap{{KindKey::BarCodeType, 58}, {KindKey::BarCodeText, QString("x")}} << QPointF(3, 4);
        // The number of groups, here none, is in the file under the same condition as the names.
        // The rules come last: their number, then a name and a map for each.
        if (header.contains("group"))
            out << qint32(0);
        if (withRules)
            out << qint32(1) << QString("rule") << QVariantMap{{"k", 1}};
    }
    const QString path = m_dir.filePath("other.bwf");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    Document doc;
    setUpDocument(doc);
    QVariantMap got;
    QString error;
    QVERIFY2(doc.open(path, got, &error), qPrintable(error));
    const QList<CObjBase*> objs = doc.getObjList(0);
    QCOMPARE(objs.size(), 1);
    QCOMPARE(objs.at(0)->getObjectName(), name);
    QCOMPARE(doc.m_nObjCount, 6); // the saved counter plus the object made
    QVERIFY(near(objs.at(0)->GetCenterPos(), QPointF(3, 4)));
}

void TestDocumentFile::emptyDocument()
{
    Document doc;
    setUpDocument(doc);
    const QString path = m_dir.filePath("empty.bwf");
    QVERIFY(doc.save(path, {}));
    Document back;
    setUpDocument(back);
    // The document gets an object first, so that the count of zero below shows that an empty file
    // replaces what was open.
    addText(back, "old");
    QVariantMap header;
    QString error;
    // Opening gives false both for a damaged file and for one without objects. The message tells
    // them apart: it stays empty here, and getFileObjCount gives 0 where it gives -1 for something
    // that cannot be read as a file.
    QVERIFY(!back.open(path, header, &error));
    QVERIFY(error.isEmpty()); // read fine, just empty
    QCOMPARE(back.getObjList(0).size(), 0);
    QCOMPARE(header.value("width").toString(), QString("-2000.00"));
    QCOMPARE(header.value("height").toString(), QString("-2000.00"));
    QCOMPARE(back.getFileObjCount(path), 0);
}

void TestDocumentFile::duplicateHeaderKeyGivesCallersValue()
{
    Document doc;
    setUpDocument(doc);
    addText(doc, "A");
    const QString path = m_dir.filePath("marktime.bwf");
    QVERIFY(doc.save(path, {{"markTime", "00:01:30"}}));
    QVariantMap header;
    QVERIFY(doc.open(path, header));
    QCOMPARE(header.value("markTime").toString(), QString("00:01:30"));
    const QMultiMap<QString, QVariant> multi(header);
    // The saved file holds two entries under this key, one of them the caller's. QMap's value()
    // gives the one inserted last, so the order in which they are written and read back decides
    // which the caller sees.
    QCOMPARE(multi.values("markTime").size(), 2);
}

void TestDocumentFile::damagedFileLeavesDocument_data()
{
    // Each row is a small code that the test takes apart: the word before the first colon selects
    // the way of damaging, the rest tells what to damage. Codes without a colon stand for
    // themselves, and a "cut" takes a number of bytes or a share of the file.
    QTest::addColumn<QString>("damage");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("garbage") << "garbage";
    QTest::newRow("cut in the header") << "cut:20";
    QTest::newRow("cut in the pens") << "cut:0.2";
    QTest::newRow("cut in an object") << "cut:0.6";
    QTest::newRow("cut before the groups") << "cut:-3";
    QTest::newRow("huge object count") << "count";
    QTest::newRow("huge path count") << "pathcount";
    QTest::newRow("centre not a number") << "value:centre nan";
    QTest::newRow("centre not a number and infinite") << "value:centre nan inf";
    QTest::newRow("outline point not a number") << "value:path nan";
    QTest::newRow("outline point infinite") << "value:path inf";
    QTest::newRow("width not a number") << "value:width nan";
    QTest::newRow("turn infinite") << "value:turn inf";
    // Outlines whose structure the canvas and the job walk without a check:
    // once open, each crashed the program or ran off the path.
    QTest::newRow("curve cut short") << "value:path curve cut short";
    QTest::newRow("start index far past the outline") << "outline:1:start";
    QTest::newRow("twenty rectangles, the last one's start index far past its outline") << "outline:20:start";
    QTest::newRow("outline ends in a curve's first point") << "outline:1:curve at the end";
    QTest::newRow("curve points without their curve") << "outline:1:curve points";
    QTest::newRow("element of unknown kind") << "outline:1:kind";
    QTest::newRow("fill rule neither of the two") << "outline:1:fill rule";
    QTest::newRow("link to a device") << "device";
    QTest::newRow("named pipe") << "fifo";
}

void TestDocumentFile::damagedFileLeavesDocument()
{
    QFETCH(QString, damage);
    // A good file of two objects and a group.
    Document src;
    setUpDocument(src);
    CObjVector* r = addRect(src, 10, 10, -10, 0);
    CObjText* t = addText(src, "AB", 10, 0);
    GroupManage::getInstance()->createGroup({r, t});
    const QString good = m_dir.filePath("good.bwf");
    QVERIFY(src.save(good, {}));
    QFile f(good);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();

    // The codes hold colons, spaces and dots, so the file name is made from their hash. It also
    // gives the rows files of their own.
    const QString path = m_dir.filePath("damaged-" + QString::number(qHash(damage)) + ".bwf");
    if (damage == "missing") {
        QFile::remove(path);
    } else if (damage == "device") {
        QFile::remove(path);
        // Reading this device never reaches an end, so a reader that takes in everything before it
        // checks would not come back. What the link leads to has to be looked at first. An old
        // entry is removed above because a link is not made over an existing name.
        QVERIFY(QFile::link("/dev/zero", path));
    } else if (damage == "fifo") {
        QFile::remove(path);
        // Opening a pipe to read waits until someone opens it to write, and nobody does here. The
        // document has to see that it is no ordinary file before it opens it, or the test would
        // hang at this row.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (damage.startsWith("value:")) {
        const double nan = qQNaN();
        const double inf = qInf();
        const QByteArray line = rawPath({{0, {1, 1}}, {1, {9, 5}}}, 0, 0);
        QPointF centre(5, 5);
        QByteArray pathBytes = line;
        // Everything starts out as in the file that is known to open, and each code below changes
        // just one of centre, outline and properties. A refusal can then only come from that one
        // value.
        QVariantMap props{{ObjKey::ObjectWidth, 8.0}, {ObjKey::ObjectHeight, 4.0}};
        if (damage == "value:centre nan")
            centre = QPointF(nan, nan);
        else if (damage == "value:centre nan inf")
            centre = QPointF(nan, inf);
        else if (damage == "value:path nan")
            pathBytes = rawPath({{0, {1, 1}}, {1, {nan, 5}}}, 0, 0);
        else if (damage == "value:path inf")
            pathBytes = rawPath({{0, {1, inf}}, {1, {9, 5}}}, 0, 0);
        else if (damage == "value:width nan")
            props.insert(ObjKey::ObjectWidth, nan);
        else if (damage == "value:turn inf")
            props.insert(BwfFormat::KeyRectTransform, QTransform(1, 0, 0, 1, inf, 0));
        else if (damage == "value:path curve cut short")
            pathBytes = rawPath({{0, {1, 1}}, {2, {4, 1}}, {3, {5, 5}}, {1, {9, 5}}}, 0, 0);
        QFile w(path);
        QVERIFY(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(oneVectorFile(centre, pathBytes, props));
    } else if (damage.startsWith("outline:")) {
        // A saved document of rectangles, the last one's outline damaged.
        const QStringList parts = damage.split(':');
        GroupManage::getInstance()->clear();
        Document rects;
        setUpDocument(rects);
        for (int i = 0; i < parts.at(1).toInt(); ++i)
            addRect(rects, 10, 5, -40 + 4 * i, i);
        const QString saved = m_dir.filePath("rectangles.bwf");
        QVERIFY(rects.save(saved, {}));
        GroupManage::getInstance()->clear();
        QByteArray out = fileBytes(saved);
        // The offsets are found in a sound file before anything is changed. The last one is used,
        // so with twenty rectangles nineteen good records come before the damaged one.
        const QList<qint64> outlines = outlineOffsets(out);
        QVERIFY(!outlines.isEmpty());
        const qint64 at = outlines.last();
        const qint32 n = intAt(out, at);
        // The changes below reach elements 1, 2 and n - 1, so at least three elements are needed
        // for the writes to stay inside the element list.
        QVERIFY(n >= 3);
        // Behind the 4-byte count each element takes 20 bytes and begins with its kind. With an
        // outline at byte 1000 and 5 elements, the kinds are at 1004 to 1084; kindAt(5) is 1104,
        // where the start index lies, and the fill rule follows at 1108.
        const auto kindAt = [at](int i) { return at + 4 + qint64(i) * 20; };
        const QString what = parts.at(2);
        if (what == "start") // what bytes of a coordinate read as a start index give
            putInt(out, kindAt(n), 0x40590000);
        else if (what == "curve at the end")
            putInt(out, kindAt(n - 1), QPainterPath::CurveToElement);
        else if (what == "curve points")
            putInt(out, kindAt(1), QPainterPath::CurveToDataElement);
        else if (what == "kind")
            putInt(out, kindAt(2), 9);
        else if (what == "fill rule")
            putInt(out, kindAt(n) + 4, 7);
        QFile w(path);
        QVERIFY(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(out);
    } else {
        // The row for an empty file matches none of the branches below, so nothing is added and a
        // file of no bytes is written.
        QByteArray out;
        if (damage == "garbage") {
            // The bytes follow a fixed formula and not a random source, so a failure at this row
            // comes back the same on the next run.
            for (int i = 0; i < 4096; ++i)
                out.append(char((i * 7919) >> 3));
        } else if (damage.startsWith("cut:")) {
            const double at = damage.mid(4).toDouble();
            // From 1 on the number is a count of bytes to keep, below 0 it is a count to drop from
            // the end, and in between it is a share. Of a file of 1000 bytes "cut:20" keeps 20,
            // "cut:-3" keeps 997 and "cut:0.6" keeps 600.
            const int n = at >= 1 ? int(at) : at < 0 ? bytes.size() + int(at) : int(bytes.size() * at);
            out = bytes.left(n);
        } else if (damage == "count" || damage == "pathcount") {
            // The object count follows header, counter and pens; the first
            // record's path count follows its type and name.
            QDataStream in(bytes);
            in.setVersion(BwfFormat::StreamVersion);
            QVariantMap m;
            qint32 c;
            in >> m >> c;
            for (int i = 0; i < 8; ++i)
                in >> m;
            qint64 pos = in.device()->pos();
            if (damage == "pathcount") {
                qint32 n, type;
                QString name;
                in >> n >> type >> name;
                pos = in.device()->pos();
            }
            out = bytes;
            // This is 2147483632, close to the largest signed 32-bit number. It is positive, so a
            // check for negative counts lets it through, and a reader that made room for that many
            // entries first would run out of memory or time.
            const char big[4] = {0x7f, char(0xff), char(0xff), char(0xf0)};
            out.replace(int(pos), 4, big, 4);
        }
        QFile w(path);
        QVERIFY(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(out);
    }

    Document doc;
    setUpDocument(doc);
    // The document has objects, a counter and a pen value of its own before the attempt. Each is
    // compared afterwards, so an open that replaces part of it before finding the damage is
    // caught.
    addBarCode(doc, "keep", 0, 0);
    addText(doc, "me", 0, 20);
    doc.setPenParam(0, {{"power", 12.0}});
    const QStringList before = namesTopFirst(doc);
    const int counter = doc.m_nObjCount;
    // The caller's map has an entry of its own. A refused file must add nothing to it and must not
    // empty it.
    QVariantMap header{{"caller", 1}};
    QString error;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!doc.open(path, header, &error));
    // A refusal must come from looking at the file, not from working through a huge count or an
    // endless source, so it has to be quick.
    QVERIFY(timer.elapsed() < 2000);
    if (damage == "device" || damage == "fifo")
        QCOMPARE(doc.getFileObjCount(path), -1);
    QVERIFY(!error.isEmpty());
    // Damage inside the file is told with where it lies.
    if (damage.startsWith("outline:") || damage.startsWith("value:"))
        QVERIFY2(error.contains(QStringLiteral("字节处）")), qPrintable(error));
    QCOMPARE(GlobalCfg::getInstance()->m_strErrReason, error);
    QCOMPARE(namesTopFirst(doc), before);
    QCOMPARE(doc.m_nObjCount, counter);
    QCOMPARE(doc.getPenParam(0).value("power").toDouble(), 12.0);
    QCOMPARE(header, (QVariantMap{{"caller", 1}}));
}

// A picture's PNG takes seconds to encode: the file is made and written in
// a long step (on the wait dialog's worker in the program), away from the
// window's thread, which only takes the objects' values.
void TestDocumentFile::saveWrittenAsALongStep()
{
    Document doc;
    setUpDocument(doc);
    addImage(doc, 0, 0);
    addText(doc, "A");
    const QString path = m_dir.filePath("aside.bwf");
    int steps = 0;
    bool writtenInStep = false;
    LongStep::setRunner([&](const std::function<void()>& step) {
        ++steps;
        // Looked up before the step runs, so the result below tells that the file came into being
        // inside the step and was not already written by the caller.
        const bool before = QFileInfo::exists(path);
        std::thread worker(step);
        // Waiting for the thread keeps to what a long step promises: it is finished when the
        // runner returns. It also keeps the locals alive that the step refers to.
        worker.join();
        writtenInStep = !before && QFileInfo::exists(path);
    });
    const bool saved = doc.save(path, {});
    // The runner is taken out before the first check. A failing QVERIFY leaves the function at
    // once, and a runner left in place would then refer to variables that no longer exist.
    LongStep::setRunner(nullptr);
    QVERIFY(saved);
    // Making the picture's data and writing the file have to be one step together, also with more
    // than one object in the document.
    QCOMPARE(steps, 1);
    QVERIFY(writtenInStep);
    QCOMPARE(doc.getFileObjCount(path), 2);
}

void TestDocumentFile::saveFailureReported()
{
    Document doc;
    setUpDocument(doc);
    addText(doc, "A");
    // A folder where the file should be: nothing can be written there.
    const QString path = m_dir.filePath("afolder.bwf");
    QVERIFY(QDir().mkpath(path));
    QVERIFY(!doc.save(path, {}));
    QVERIFY(!GlobalCfg::getInstance()->m_strErrReason.isEmpty());
    // The folder of the target does not exist either. Saving does not create it but reports
    // failure.
    QVERIFY(!doc.save(m_dir.filePath("no/such/folder/x.bwf"), {}));
}

void TestDocumentFile::pathsReadAsStreamed_data()
{
    QTest::addColumn<QByteArray>("bytes");

    auto streamed = [](const QPainterPath& p) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(BwfFormat::StreamVersion);
        out << p;
        return bytes;
    };
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(400);
    QPainterPath glyphs;
    glyphs.addText(QPointF(10, 420), font, QStringLiteral("g&8"));
    QTest::newRow("glyph outlines") << streamed(glyphs);
    QPainterPath shapes;
    shapes.addRect(QRectF(-5, -5, 100, 40));
    shapes.addEllipse(QRectF(200, 10, 60, 30));
    shapes.setFillRule(Qt::WindingFill);
    QTest::newRow("rectangle and ellipse, winding") << streamed(shapes);
    QPainterPath open(QPointF(1, 2));
    // The closed part ends with a line back to its start at (1, 2), and the move to (100, 100)
    // begins a second part. The start index then belongs to the second part, which later closing
    // must use.
    open.lineTo(30, 2);
    open.cubicTo(QPointF(40, 10), QPointF(40, 20), QPointF(30, 30));
    open.closeSubpath();
    open.moveTo(100, 100);
    open.lineTo(120, 90);
    QTest::newRow("closed then open") << streamed(open);
    QTest::newRow("single move") << streamed(QPainterPath(QPointF(7, 8)));
    // QPainterPath's drawing calls would not give these last four lists: a move replaces a move
    // just before it, a line to the same point is dropped, the start index follows the last move,
    // and a line in an empty path gets a move put before it. They can still stand in a stream, so
    // they are written raw.
    QTest::newRow("two moves in a row") << rawPath({{0, {1, 1}}, {0, {5, 5}}, {1, {9, 5}}}, 1, 0);
    QTest::newRow("repeated point") << rawPath({{0, {1, 1}}, {1, {1, 1}}, {1, {9, 5}}}, 0, 0);
    QTest::newRow("start index not the last move") << rawPath({{0, {1, 1}}, {1, {4, 1}}, {0, {5, 5}}, {1, {9, 5}}}, 0, 0);
    QTest::newRow("line first") << rawPath({{1, {1, 1}}, {1, {4, 1}}}, 0, 0);
}

// However a stored outline is read back, it is the path QDataStream makes of
// the same bytes: same elements, start, fill rule and bounds, and it goes on
// growing the same way.
void TestDocumentFile::pathsReadAsStreamed()
{
    QFETCH(QByteArray, bytes);
    const QPainterPath reference = pathFromStream(bytes);

    Document doc;
    setUpDocument(doc);
    CObjVector* v = addRect(doc, 5, 5, 0, 0);
    // The outline is stored twice, so the second comes out right only if reading the first used up
    // exactly its own bytes.
    v->setPathList({reference, reference});
    const QString path = m_dir.filePath("paths.bwf");
    QVERIFY(doc.save(path, {}));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    BwfContent content;
    QVERIFY(BwfReader::read(f.readAll(), content));
    QCOMPARE(content.objects.size(), 1);
    const QList<QPainterPath> back = content.objects.at(0).listPath;
    QCOMPARE(back.size(), 2);
    // Taken by value because the path is extended below, and the list from the file stays as read.
    for (QPainterPath p : back) {
        QPainterPath r = reference;
        QCOMPARE(p.elementCount(), r.elementCount());
        for (int i = 0; i < r.elementCount(); ++i) {
            QCOMPARE(p.elementAt(i).type, r.elementAt(i).type);
            QCOMPARE(p.elementAt(i).x, r.elementAt(i).x);
            QCOMPARE(p.elementAt(i).y, r.elementAt(i).y);
        }
        QCOMPARE(p.fillRule(), r.fillRule());
        QCOMPARE(p.boundingRect(), r.boundingRect());
        QCOMPARE(p.controlPointRect(), r.controlPointRect());
        QCOMPARE(p, r);
        // Closing goes back to the start index, and the line after it has to begin a new part
        // there. A wrong start index or a lost inner state would thus show in the added elements,
        // even if the elements read were all equal.
        p.lineTo(500, 500);
        r.lineTo(500, 500);
        p.closeSubpath();
        r.closeSubpath();
        p.lineTo(600, 300);
        r.lineTo(600, 300);
        QCOMPARE(p, r);
        QCOMPARE(p.boundingRect(), r.boundingRect());
    }
}

// Header values of every kind come back with their type and value, nested
// maps and lists included; kinds without a quick reading still come back.
void TestDocumentFile::headerValuesReadAsStreamed()
{
    // The null name lies one map deeper on purpose, so the difference between null and empty is
    // also checked for values inside a nested map.
    const QVariantMap nested{{"power", 55.5}, {"on", true}, {"name", QString()}, {"inner", QVariantMap{{"k", 3}}}};
    // The values reach the edges of their types: the negative one is -2 to the power of 40 and
    // does not fit into 32 bits, the unsigned one has its top bit set and does not fit into a
    // signed 64-bit number, and 0.1 has no exact binary form, so a detour through text or float
    // would show.
    const QVariantMap header{
        {"aBool", false},
        {"anInt", -42},
        {"aUInt", 7u},
        {"aLongLong", qint64(-1099511627776)},
        {"aULongLong", qulonglong(0xFEDCBA9876543210ull)},
        {"aDouble", 0.1},
        {"aFloat", 2.5f},
        {"anEmptyString", QString("")},
        {"aNullString", QString()},
        {"aText", QString::fromUtf8("激光 ok")},
        {"aMap", nested},
        {"aList", QVariantList{1, QString("two"), QVariantList{3.0}}},
        {"aPoint", QPointF(1.5, -2)},
        {"aColour", QColor(10, 20, 30)},
    };
    Document doc;
    setUpDocument(doc);
    addRect(doc, 5, 5, 0, 0);
    const QString path = m_dir.filePath("header.bwf");
    QVERIFY(doc.save(path, header));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    BwfContent content;
    QVERIFY(BwfReader::read(f.readAll(), content));
    // Only the given keys are looked up, since saving puts entries of its own into the header as
    // well.
    for (auto it = header.cbegin(); it != header.cend(); ++it) {
        const QVariant back = content.header.value(it.key());
        // The type is compared by itself because QVariant can find values of different number
        // types equal, such as a float and a double of 2.5.
        QCOMPARE(back.userType(), it.value().userType());
        QCOMPARE(back, it.value());
        // Two strings compare equal if one is null and the other empty, though the stream marks
        // them differently, so whether a value is null needs its own check.
        QCOMPARE(back.isNull(), it.value().isNull());
    }
    QVERIFY(content.header.value("aNullString").toString().isNull());
    QVERIFY(!content.header.value("anEmptyString").toString().isNull());
    QVERIFY(content.header.value("aMap").toMap().value("name").toString().isNull());
}

void TestDocumentFile::reopenedAsBuilt_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text of several glyphs") << "text";
    QTest::newRow("rectangle") << "rect";
    QTest::newRow("turned rectangle") << "turned rect";
    QTest::newRow("QR code") << "qr";
    QTest::newRow("Code 128, reversed with a frame") << "code128 reversed";
}

void TestDocumentFile::reopenedAsBuilt()
{
    // An opened object is the object that was saved: the same outline, scene
    // copies and box to the bit (a bar code is encoded afresh), the same place.
    QFETCH(QString, kind);
    Document doc;
    setUpDocument(doc);
    CObjBase* made = nullptr;
    if (kind == "text") {
        made = addText(doc, "Wq8", 12, -7);
    } else if (kind.endsWith("rect")) {
        made = addRect(doc, 30, 12, -5, 9);
        if (kind.startsWith("turned"))
            made->Rotate(30, -5, 9, true);
    } else {
        CObjBarCode* b = addBarCode(doc, "BeamDesk 42", 7, 3);
        if (kind.startsWith("code128")) {
            QVariantMap map{{KindKey::BarCodeType, 20}, {KindKey::BarCodeReverse, true},
                            {KindKey::BarCodeBorderL, 2.0}, {ObjKey::ObjectWidth, 35.0}};
            b->setProperty(map, true);
        }
        made = b;
    }
    addRect(doc, 5, 5, 30, 30); // a second object above or below it
    const QList<CObjBase*> before = doc.getObjList(0);
    const QString path = m_dir.filePath("asbuilt.bwf");
    QVERIFY(doc.save(path, {}));

    Document back;
    setUpDocument(back);
    QVariantMap header;
    QVERIFY(back.open(path, header));
    const QList<CObjBase*> after = back.getObjList(0);
    QCOMPARE(after.size(), before.size());
    // Both documents are alive here and their lists have the same order, so the same index means
    // the same object. The neighbour added last is compared too.
    for (int i = 0; i < after.size(); ++i) {
        const CObjBase* a = before.at(i);
        const CObjBase* b = after.at(i);
        const QString name = a->getObjectName();
        QCOMPARE(b->getObjectName(), name);
        QVERIFY2(sameElements(b->m_listPath, a->m_listPath), qPrintable(name));
        QVERIFY2(sameElements(b->m_listScenePath, a->m_listScenePath), qPrintable(name));
        QVERIFY2(sameElements(b->pathScene(), a->pathScene()), qPrintable(name));
        QVERIFY2(sameElements(b->m_pathSceneFillAll, a->m_pathSceneFillAll), qPrintable(name));
        QCOMPARE(b->m_rectScene, a->m_rectScene);
        QCOMPARE(b->boundingRect(), a->boundingRect());
        // The place goes through the stored centre in millimetres.
        QVERIFY2(qAbs(b->pos().x() - a->pos().x()) < 1e-3 && qAbs(b->pos().y() - a->pos().y()) < 1e-3,
                 qPrintable(name));
    }
    Q_UNUSED(made);
}

void TestDocumentFile::largeFileReadWhole()
{
    // Past a few MiB the file is read into memory of its own: every byte of
    // a picture that does not compress must come back, and the document
    // after it too.
    Document doc;
    setUpDocument(doc);
    QImage noise(1200, 1000, QImage::Format_ARGB32);
    // A fixed start value gives the same noise on every run. The unsigned arithmetic wraps at 32
    // bits, which is meant here, and the alpha byte is forced to opaque so that only the colours
    // vary.
    quint32 seed = 12345;
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = seed | 0xff000000u;
        }
    }
    CObjImage* image = addImage(doc, 0, 0);
    image->setImage(noise, true);
    addText(doc, "after", 20, 20);
    const QString path = m_dir.filePath("large.bwf");
    QVERIFY(doc.save(path, {}));
    // Confirms that the file is large enough for what is tested. Noise hardly compresses: 1200 x
    // 1000 pixels of 3 colour bytes are 3600000 bytes, above the 3145728 asked for. A smoother
    // picture would shrink below that.
    QVERIFY(QFileInfo(path).size() > (qint64(3) << 20));

    Document back;
    setUpDocument(back);
    QVariantMap header;
    QString why;
    QVERIFY2(back.open(path, header, &why), qPrintable(why));
    const QList<CObjBase*> objs = back.getObjList(0);
    QCOMPARE(objs.size(), 2);
    CObjImage* again = nullptr;
    for (CObjBase* o : objs) {
        if (auto* i = dynamic_cast<CObjImage*>(o))
            again = i;
    }
    QVERIFY(again);
    QCOMPARE(again->getImage(), image->getImage());

    // Cut short, the same file is refused and the document left alone.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Only the last 100 bytes go, so nearly everything reads well before the end is missed. The
    // two objects already open must still be there after the refusal.
    QVERIFY(f.resize(f.size() - 100));
    f.close();
    QVERIFY(!back.open(path, header, &why));
    QCOMPARE(back.getObjList(0).size(), 2);
}

void TestDocumentFile::turnedBarCodeReopensTurned_data()
{
    QTest::addColumn<int>("barType");
    QTest::addColumn<float>("degrees");
    QTest::newRow("QR code, 30 degrees") << 58 << 30.0f;
    QTest::newRow("Code 128, -90 degrees") << 20 << -90.0f;
}

void TestDocumentFile::turnedBarCodeReopensTurned()
{
    // The record keeps the angle only; the reopened symbol must stand turned
    // where it stood, and stay turned through a later change of its text.
    QFETCH(int, barType);
    QFETCH(float, degrees);
    Document doc;
    setUpDocument(doc);
    CObjBarCode* b = addBarCode(doc, "BeamDesk 42", 7, 3);
    QVariantMap map{{KindKey::BarCodeType, barType}};
    b->setProperty(map, true);
    // About a point away from the symbol's centre.
    b->Rotate(degrees, -12, 20, true);
    const QString path = m_dir.filePath("turned.bwf");
    QVERIFY(doc.save(path, {}));

    Document back;
    setUpDocument(back);
    QVariantMap header;
    QVERIFY(back.open(path, header));
    QCOMPARE(back.getObjList(0).size(), 1);
    auto* r = dynamic_cast<CObjBarCode*>(back.getObjList(0).first());
    QVERIFY(r);
    // Scene paths are relative to the object's position, so they are joined and then shifted by
    // it. The result can be compared between two documents even if one splits outline and position
    // differently from the other.
    const auto sceneShape = [](const CObjBase* o) {
        QPainterPath all;
        for (const QPainterPath& p : o->m_listScenePath)
            all.addPath(p);
        return all.translated(o->pos());
    };
    const QPainterPath was = sceneShape(b);
    const QPainterPath now = sceneShape(r);
    QCOMPARE(now.elementCount(), was.elementCount());
    for (int i = 0; i < was.elementCount(); ++i) {
        // Compared point by point and not by bounding box, because a box looks the same for a
        // symbol that is turned the wrong way round.
        const QPointF d = QPointF(now.elementAt(i)) - QPointF(was.elementAt(i));
        QVERIFY2(qAbs(d.x()) < 1e-3 && qAbs(d.y()) < 1e-3,
                 qPrintable(QStringLiteral("element %1 off by %2, %3").arg(i).arg(d.x()).arg(d.y())));
    }
    QCOMPARE(r->getProperty().value(ObjKey::ObjectRotate).toFloat(), degrees);
    // A new text is encoded and turned like the symbol it replaces.
    QVERIFY(b->setText(QStringLiteral("7")));
    QVERIFY(r->setText(QStringLiteral("7")));
    const QRectF wasBox = sceneShape(b).boundingRect();
    const QRectF nowBox = sceneShape(r).boundingRect();
    QVERIFY2(qAbs(wasBox.width() - nowBox.width()) < 1e-3 && qAbs(wasBox.height() - nowBox.height()) < 1e-3,
             qPrintable(QStringLiteral("%1 x %2 against %3 x %4")
                            .arg(nowBox.width()).arg(nowBox.height()).arg(wasBox.width()).arg(wasBox.height())));
}

void TestDocumentFile::moveUndoneAfterOpen()
{
    Document doc;
    setUpDocument(doc);
    addText(doc, "Ab", -20, 10);
    addBarCode(doc, "7", 15, -15);
    addRect(doc, 10, 4, 0, 30);
    const QString path = m_dir.filePath("undo.bwf");
    QVERIFY(doc.save(path, {}));

    Document back;
    setUpDocument(back);
    QVariantMap header;
    QVERIFY(back.open(path, header));
    const QList<CObjBase*> objs = back.getObjList(0);
    back.m_pSelectBuffer->Clear();
    for (CObjBase* o : objs)
        back.m_pSelectBuffer->Append(o);
    QList<QPointF> places;
    // Positions before the move are kept in the order of the list, as the reference for both undo
    // and redo.
    for (CObjBase* o : objs)
        places << o->pos();
    float cx = 0, cy = 0;
    // The centre has to be read before the objects are shifted, since the command is given the old
    // and the new centre.
    back.m_pSelectBuffer->GetCenterPos(cx, cy);
    back.m_pSelectBuffer->Offset(5, -2);
    // Declared after the document, so it is destroyed first, and with it the command, which holds
    // a pointer to the document.
    QUndoStack stack;
    auto* cmd = new ObjUndoCommand(&back, nullptr, nullptr);
    cmd->setCmdObjData({{"CmdType", 3}, {"MoveOldPos", QPointF(cx, cy)}, {"MoveNewPos", QPointF(cx + 5, cy - 2)}});
    // The stack takes ownership of the command and calls its redo at once, although the objects
    // were already shifted above. That first redo must not shift them again: they would stand at
    // twice the distance, and the undo below would bring them back only halfway.
    stack.push(cmd);
    for (int i = 0; i < objs.size(); ++i)
        QVERIFY(objs.at(i)->pos() != places.at(i));
    stack.undo();
    for (int i = 0; i < objs.size(); ++i) {
        QVERIFY2(qAbs(objs.at(i)->pos().x() - places.at(i).x()) < 1e-3
                     && qAbs(objs.at(i)->pos().y() - places.at(i).y()) < 1e-3,
                 qPrintable(objs.at(i)->getObjectName()));
    }
    stack.redo();
    for (int i = 0; i < objs.size(); ++i) {
        // A step of 5 and -2 is 50 and 20 in scene positions: ten scene units for one, with y
        // pointing the other way. The expected place is counted from the original one, so a redo
        // that shifts twice fails.
        QVERIFY(qAbs(objs.at(i)->pos().x() - (places.at(i).x() + 50)) < 1e-2);
        QVERIFY(qAbs(objs.at(i)->pos().y() - (places.at(i).y() + 20)) < 1e-2);
    }
}

void TestDocumentFile::prefetchedOpen_data()
{
    QTest::addColumn<QString>("between");
    // What happens between reading ahead and opening.
    QTest::newRow("nothing") << "nothing";
    QTest::newRow("file rewritten") << "rewrite";
    QTest::newRow("another file opened") << "other";
    QTest::newRow("file damaged") << "damage";
}

void TestDocumentFile::prefetchedOpen()
{
    QFETCH(QString, between);
    // Bar codes of several symbologies (their outlines are prepared ahead),
    // one repeated, one whose text the encoder changes.
    auto write = [&](const QString& path, const QStringList& codes) {
        Document doc;
        setUpDocument(doc);
        float x = -30;
        for (const QString& code : codes) {
            CObjBarCode* b = addBarCode(doc, code, x, 0);
            x += 15;
            if (code.startsWith("c39")) {
                QVariantMap type{{KindKey::BarCodeType, 8}};
                b->setProperty(type, true);
            }
        }
        addText(doc, "AB", 0, 30);
        return doc.save(path, {});
    };
    const QString first = m_dir.filePath("ahead.bwf");
    const QString second = m_dir.filePath("other.bwf");
    QVERIFY(write(first, {"one", "two", "one", "c39 lower"}));
    QVERIFY(write(second, {"three", "four"}));

    // What opening without reading ahead gives.
    auto expect = [&](const QString& path, QStringList& names, QList<QList<QPainterPath>>& outlines,
                      QStringList& errors, QString& failure) {
        Document doc;
        setUpDocument(doc);
        QVariantMap header;
        const bool ok = doc.open(path, header, &failure);
        for (CObjBase* o : doc.getObjList(0)) {
            names << o->getObjectName();
            outlines << o->scenePaths();
            auto* code = qobject_cast<CObjBarCode*>(o);
            errors << (code ? code->getLastError() : QString());
        }
        GroupManage::getInstance()->clear();
        return ok;
    };

    Document doc;
    setUpDocument(doc);
    // Only the first file is read ahead. Whatever happens next, the open below must give what the
    // file on disk holds at that time and not what was read earlier.
    doc.prefetch(first);
    QString opened = first;
    if (between == "rewrite") {
        QThread::msleep(20);   // a later modification time as well as a new size
        QVERIFY(write(first, {"five", "six", "seven"}));
    } else if (between == "other") {
        opened = second;
    } else if (between == "damage") {
        QFile f(first);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(f.size() / 2));
    }
    QStringList names, errors;
    QList<QList<QPainterPath>> outlines;
    QString failure;
    // The comparison open comes after the change to the file and before the open under test, so
    // both see the same bytes.
    const bool expectedOk = expect(opened, names, outlines, errors, failure);
    // Makes sure that the row did what its name says: only the halved file may fail. Otherwise the
    // two opens could agree on a failure that has another cause.
    QCOMPARE(expectedOk, between != "damage");

    QVariantMap header;
    QString error;
    QCOMPARE(doc.open(opened, header, &error), expectedOk);
    QCOMPARE(error, failure);
    QStringList gotNames, gotErrors;
    QList<QList<QPainterPath>> gotOutlines;
    for (CObjBase* o : doc.getObjList(0)) {
        gotNames << o->getObjectName();
        gotOutlines << o->scenePaths();
        auto* code = qobject_cast<CObjBarCode*>(o);
        gotErrors << (code ? code->getLastError() : QString());
    }
    QCOMPARE(gotNames, names);
    QCOMPARE(gotOutlines, outlines);
    // The encoder's messages are compared as well, so a symbol prepared ahead must carry the same
    // remark about its text as one encoded during the open.
    QCOMPARE(gotErrors, errors);

    // The file's values read ahead are let go on a helper after the open;
    // the objects made from them keep what they share with them.
    QTest::qWait(100);
    QList<QList<QPainterPath>> laterOutlines;
    for (CObjBase* o : doc.getObjList(0))
        laterOutlines << o->scenePaths();
    QCOMPARE(laterOutlines, outlines);
}

// Provides the main function, which creates the application object before the tests run. The moc
// output is included below because the class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
