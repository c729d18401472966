/*
 * Saves documents as .bwf files in a temporary folder, opens them in a Document and compares
 * objects, order, groups, pens and header with what was saved. A second set of tests opens damaged
 * files and checks that the failed open changed nothing: neither the document's objects, counter
 * and pens nor the caller's header. A false result from open has two meanings, told apart by the
 * error text, which stays empty for a sound file without objects. Groups are kept as object
 * addresses in the one GroupManage, outside the documents, so tests that compare groups after
 * opening clear it first.
 */
#include <QtTest>

#include "app/globalcfg.h"
#include "common/document_fixture.h"
#include "document/bwfformat.h"
#include "document/document.h"
#include "document/mygraphicsscene.h"
#include "document/mygraphicsview.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjimage.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/groupmanage.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

namespace {

// getObjList(0) runs from the front item to the back one, so the object added last is named first.
QStringList namesTopFirst(Document& doc)
{
    QStringList names;
    for (CObjBase* o : doc.getObjList(0))
        names << o->getObjectName();
    return names;
}

// Each axis is compared on its own, so a point off by 0.04 in both x and y still passes.
bool near(const QPointF& a, const QPointF& b, double tol = 0.05)
{
    return qAbs(a.x() - b.x()) < tol && qAbs(a.y() - b.y()) < tol;
}

// Groups hold their members as addresses, which differ between the saved and the opened document,
// so they are compared by name. Each registered address must belong to a living object, or the
// cast reads freed memory.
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

} // namespace

class TestDocumentFile : public QObject
{
    Q_OBJECT
private slots:
    void init() { GroupManage::getInstance()->clear(); }

    void roundTripEveryKind();
    void stackingOrderSurvives();
    void groupsSurviveSharedNames();
    void turnedRectangleKeepsTurn();
    void emptyDocument();
    void duplicateHeaderKeyGivesCallersValue();
    void damagedFileLeavesDocument_data();
    void damagedFileLeavesDocument();
    void saveFailureReported();

private:
    // One folder serves all tests, so each test uses file names of its own. It is removed together
    // with the test object.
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
    // Pen 3 gets its own values and the bar code is pointed at it, so the pen table and the
    // object's pen number both have to survive the file.
    QVariantMap pen{{"power", 55.0}, {"freq", 30.0}, {"markSpeed", 800.0}};
    doc.setPenParam(3, pen);
    QVariantMap penMap{{ObjKey::MarkPenNumber, 3}};
    code->setProperty(penMap, true);
    GroupManage::getInstance()->createGroup({text, rect});

    struct Saved { QString name; int type; QPointF centre; QVariantMap props; };
    // The values are copied before saving, so the comparison is with the document as it was,
    // whatever save() may do to the objects.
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
    // The count goes up again for the objects read: 5 from the file plus the 5 loaded gives 10.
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
    // The image was added last and so heads the list. A failed comparison leaves the test here,
    // which protects the static_cast below.
    QCOMPARE(objs.at(0)->getType(), int(CObjBase::TYPE_IMAGE));
    QVERIFY(!static_cast<CObjImage*>(objs.at(0))->getImage().isNull());
    // The registry was emptied before opening, so this group can only come from the file.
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
    const QStringList order = namesTopFirst(doc);
    // Three different kinds are used so that a reader sorting by kind would show. Fixing the order
    // literally also rules out that both lists are wrong in the same way.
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
    // Now V-0 and V-1 each exist twice. Finding members by name alone would draw the second
    // group's into the first pair.
    a2->setObjectName(a->getObjectName());
    b2->setObjectName(b->getObjectName());
    GroupManage::getInstance()->createGroup({a, b});
    GroupManage::getInstance()->createGroup({a2, b2});
    const QString path = m_dir.filePath("copies.bwf");
    QVERIFY(doc.save(path, {}));

    // The source document is still alive, and its two groups would otherwise mix with those read
    // from the file.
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
        // Members of a pair lie 10 apart. The closest wrong pairing, -10 with 10, is 20 apart, so
        // a limit of 11 separates the two cases.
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
    // Turned by 90 degrees, the 40 x 10 rectangle is about 40 high; left or reset upright it would
    // be 10. The limit of 30 lies well between and serves again after the rebuild.
    QVERIFY(before.fTop - before.fBottom > 30); // now tall
    const QString path = m_dir.filePath("turned.bwf");
    QVERIFY(doc.save(path, {}));
    Document back;
    setUpDocument(back);
    QVariantMap header;
    QVERIFY(back.open(path, header));
    // value(0) gives null for an empty list instead of asserting, so the next check can fail
    // cleanly.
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

void TestDocumentFile::emptyDocument()
{
    Document doc;
    setUpDocument(doc);
    const QString path = m_dir.filePath("empty.bwf");
    QVERIFY(doc.save(path, {}));
    Document back;
    setUpDocument(back);
    // The text shows that opening an empty file still replaces the old content, even though open
    // returns false.
    addText(back, "old");
    QVariantMap header;
    QString error;
    QVERIFY(!back.open(path, header, &error));
    QVERIFY(error.isEmpty()); // read fine, just empty
    QCOMPARE(back.getObjList(0).size(), 0);
    // These come from the inside-out box of a document without objects: with left at 1000 and top
    // at -1000, a size of -2000 puts right at -1000 and bottom at 1000.
    QCOMPARE(header.value("width").toString(), QString("-2000.00"));
    QCOMPARE(header.value("height").toString(), QString("-2000.00"));
    // The count is asked of the file at this path, not of the objects in the document.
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
    // The header carries markTime twice, and value() returns the entry inserted last. The caller's
    // time therefore has to be inserted after the other one.
    QCOMPARE(multi.values("markTime").size(), 2);
}

// Each word selects a way to spoil a good file. A number after "cut:" is the bytes to keep if at
// least 1, a share of the file if between 0 and 1, and the bytes to drop from the end if negative.
void TestDocumentFile::damagedFileLeavesDocument_data()
{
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

    // Each row gets its own file, so none can read another row's damage. The word is hashed
    // because it may contain a colon, which some file systems refuse.
    const QString path = m_dir.filePath("damaged-" + QString::number(qHash(damage)) + ".bwf");
    if (damage == "missing") {
        QFile::remove(path);
    } else {
        // For "empty" no branch below applies and a file of zero bytes is written.
        QByteArray out;
        if (damage == "garbage") {
            // A fixed formula yields the same bytes on every run, so a failure can be repeated.
            for (int i = 0; i < 4096; ++i)
                out.append(char((i * 7919) >> 3));
        } else if (damage.startsWith("cut:")) {
            const double at = damage.mid(4).toDouble();
            // For a file of 1000 bytes, 20 keeps 20, 0.2 keeps 200 and -3 keeps 997.
            const int n = at >= 1 ? int(at) : at < 0 ? bytes.size() + int(at) : int(bytes.size() * at);
            out = bytes.left(n);
        } else if (damage == "count" || damage == "pathcount") {
            // The object count follows header, counter and pens; the first
            // record's path count follows its type and name.
            QDataStream in(bytes);
            // The version has to be the one the file was written with, or the maps may be read
            // with the wrong length and the position found below would be off.
            in.setVersion(BwfFormat::StreamVersion);
            QVariantMap m;
            qint32 c;
            in >> m >> c;
            // Eight pen maps stand between the counter and the object count.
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
            // Read big-endian, QDataStream's default, this is 2147483632: positive, so a test for
            // negative counts lets it through, yet far beyond what the file can hold.
            const char big[4] = {0x7f, char(0xff), char(0xff), char(0xf0)};
            // Four bytes replace four, so all that follows keeps its place.
            out.replace(int(pos), 4, big, 4);
        }
        QFile w(path);
        QVERIFY(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(out);
    }

    Document doc;
    setUpDocument(doc);
    // The kinds, names, pen and header entry set here differ from the file's, so even a partly
    // applied read would show in the checks below.
    addBarCode(doc, "keep", 0, 0);
    addText(doc, "me", 0, 20);
    doc.setPenParam(0, {{"power", 12.0}});
    const QStringList before = namesTopFirst(doc);
    const int counter = doc.m_nObjCount;
    QVariantMap header{{"caller", 1}};
    QString error;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!doc.open(path, header, &error));
    // Reserving memory for the huge counts, or looping over them, would exceed this limit.
    QVERIFY(timer.elapsed() < 2000);
    QVERIFY(!error.isEmpty());
    QCOMPARE(GlobalCfg::getInstance()->m_strErrReason, error);
    QCOMPARE(namesTopFirst(doc), before);
    QCOMPARE(doc.m_nObjCount, counter);
    QCOMPARE(doc.getPenParam(0).value("power").toDouble(), 12.0);
    QCOMPARE(header, (QVariantMap{{"caller", 1}}));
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
    // Missing parent folders are not created by save(); it reports failure instead.
    QVERIFY(!doc.save(m_dir.filePath("no/such/folder/x.bwf"), {}));
}

QTEST_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
