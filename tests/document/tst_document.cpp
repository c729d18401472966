/*
 * Exercises a Document together with its scene, select buffer and the shared group registry:
 * names, stacking, selection, deletion, scene size and coordinate conversion. Tests build a
 * Document on the stack, mostly prepare it with setUpDocument, then add objects through the
 * fixture's helpers and compare what the document, scene and buffer report. Groups live outside
 * the documents in one GroupManage instance, so state there can reach from one document, or one
 * test, into the next. Slots ending in _data supply rows to the slot of the same name, which
 * starts with a new Document for each row.
 */
#include <QtTest>
#include <QGraphicsRectItem>

#include "common/document_fixture.h"
#include "document/document.h"
#include "document/mygraphicsscene.h"
#include "document/mygraphicsview.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjdatetext.h"
#include "objects/cobjimage.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/groupmanage.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

class TestDocument : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and again before each data row. Without it,
    // groups naming another test's destroyed objects would still be registered.
    void init() { GroupManage::getInstance()->clear(); }

    void namesRunOnAcrossKinds();
    void zValueAboveTopmost_data();
    void zValueAboveTopmost();
    void bareConstructorsDoNotCount();
    void addLeavesOnlyNewSelected();
    void delSelObjKeepsObjectsAlive();
    void checkFileMarkType_data();
    void checkFileMarkType();
    void sceneRect_data();
    void sceneRect();
    void coordinates();
    void emptyBoundingBox();
    void groupsGoWithTheirObjects();
    void clearAnnouncesTheSelectionOnce();
};

// One counter serves all kinds: the letter tells the kind, the number the order of creation. The
// rectangle made after T-0 is therefore V-1, not V-0.
void TestDocument::namesRunOnAcrossKinds()
{
    Document doc;
    setUpDocument(doc);
    QCOMPARE(addText(doc, "A")->getObjectName(), QString("T-0"));
    QCOMPARE(addRect(doc, 10, 10)->getObjectName(), QString("V-1"));
    QCOMPARE(addBarCode(doc, "12")->getObjectName(), QString("B-2"));
    QCOMPARE(addImage(doc)->getObjectName(), QString("I-3"));
    // Deleting gives no number back; clearing starts again at 0.
    doc.delSelObj(true);
    // Adding leaves just the newest object selected, so I-3 is the one removed above. Reusing its
    // number would give T-3 here.
    QCOMPARE(addText(doc, "B")->getObjectName(), QString("T-4"));
    doc.clear();
    QCOMPARE(doc.getObjList(0).size(), 0);
    QCOMPARE(addText(doc, "C")->getObjectName(), QString("T-0"));
}

// The expected value is one more than the z of the item drawn on top, not of the one added last:
// 0, 1, -5 gives 1 + 1 = 2. For "child on top" the child is topmost, so its own 0.5 counts and the
// result, 1.5, lies below both rectangles' z.
void TestDocument::zValueAboveTopmost_data()
{
    QTest::addColumn<QList<qreal>>("zs");     // z given to each rectangle after it is made
    QTest::addColumn<qreal>("childZ");        // z of a child item of the last rectangle, NaN for none
    QTest::addColumn<qreal>("foreignZ");      // z of an item that is not an object, NaN for none
    QTest::addColumn<qreal>("expected");
    // NaN can mean "none" because 0 and negative numbers are ordinary z values. It never equals
    // itself, hence the qIsNaN tests.
    const qreal none = qQNaN();
    QTest::newRow("raised") << QList<qreal>{7} << none << none << 8.0;
    QTest::newRow("top lowered") << QList<qreal>{0, 1, -5} << none << none << 2.0;
    QTest::newRow("tied at the top") << QList<qreal>{3, 3, 1} << none << none << 4.0;
    QTest::newRow("negative only") << QList<qreal>{-4, -9} << none << none << -3.0;
    // Children stack over their parent, whatever their own z.
    QTest::newRow("child on top") << QList<qreal>{2, 5} << 0.5 << none << 1.5;
    // Plain scene items count as well, here 100 + 1.
    QTest::newRow("other item above") << QList<qreal>{0, 1} << none << 100.0 << 101.0;
}

void TestDocument::zValueAboveTopmost()
{
    QFETCH(QList<qreal>, zs);
    QFETCH(qreal, childZ);
    QFETCH(qreal, foreignZ);
    QFETCH(qreal, expected);
    Document doc;
    setUpDocument(doc);
    CObjVector* last = nullptr;
    for (int i = 0; i < zs.size(); ++i) {
        last = addRect(doc, 5, 5);
        // Checks the z given on creation before it is overwritten: for 0, 1, -5 the rectangles
        // start at 0, 0 + 1 and 1 + 1. Looking just at the previous entry works as long as no
        // entry but the last is lower than one before it, which a new row must respect.
        QCOMPARE(last->zValue(), qreal(i == 0 ? 0 : zs.at(i - 1) + 1));
        last->setZValue(zs.at(i));
    }
    if (!qIsNaN(childZ))
        (new QGraphicsRectItem(0, 0, 1, 1, last))->setZValue(childZ);
    if (!qIsNaN(foreignZ))
        doc.getScene()->addRect(0, 0, 1, 1)->setZValue(foreignZ);
    QCOMPARE(addBarCode(doc, "1")->zValue(), expected);
}

// The create calls neither name nor count what they make and leave it to the caller, who has to
// delete it.
void TestDocument::bareConstructorsDoNotCount()
{
    Document doc;
    setUpDocument(doc);
    CObjTextDateTime* date = doc.createObjTextDate();
    CObjVector* rect = doc.createRect();
    QCOMPARE(date->getType(), 5);
    QCOMPARE(rect->getType(), 1);
    QVERIFY(date->getObjectName().isEmpty());
    QVERIFY(!date->isSelected());
    QCOMPARE(doc.m_nObjCount, 0);
    delete date;
    delete rect;
}

void TestDocument::addLeavesOnlyNewSelected()
{
    Document doc;
    setUpDocument(doc);
    CObjText* a = addText(doc, "A");
    CObjText* b = addText(doc, "B");
    QVERIFY(!a->isSelected());
    QVERIFY(b->isSelected());
    // The buffer is a second record of the selection beside the items' own flags, so both are
    // checked.
    QCOMPARE(doc.m_pSelectBuffer->GetObjList(), QList<CObjBase*>{b});
}

void TestDocument::delSelObjKeepsObjectsAlive()
{
    Document doc;
    setUpDocument(doc);
    QList<CObjBase*> objs;
    for (int i = 0; i < 4; ++i)
        objs << addRect(doc, 5, 5, i * 10.0f, 0);
    // After the additions only the last rectangle is selected; the others have to be selected by
    // hand to reach four.
    for (CObjBase* o : objs)
        o->setSelected(true);
    QCOMPARE(doc.m_pSelectBuffer->GetCount(), 4);
    doc.delSelObj(false);
    QCOMPARE(doc.m_pSelectBuffer->GetCount(), 0);
    QCOMPARE(doc.getObjList(0).size(), 0);
    for (CObjBase* o : objs) {
        QVERIFY(!o->scene());
        QCOMPARE(o->getType(), 1); // still alive
    }
    // Once delSelObj(false) has taken them out of the scene, nothing but this list leads to the
    // rectangles, so the test frees them.
    qDeleteAll(objs);
}

void TestDocument::checkFileMarkType_data()
{
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<bool>("withText");
    QTest::addColumn<bool>("result");
    QTest::addColumn<float>("angleAfter");
    QTest::newRow("fill only") << 2 << true << true << 90.0f;
    QTest::newRow("outline and fill") << 3 << true << false << 0.0f;
    QTest::newRow("outline only") << 1 << true << false << 0.0f;
    QTest::newRow("images only") << 1 << false << true << 0.0f;
}

// The call under test does more than answer: a fill-only text at angle 0 comes back at 90. The
// refused modes 3 and 1 leave the angle alone, and the image present in each row must not cause a
// refusal by itself.
void TestDocument::checkFileMarkType()
{
    QFETCH(int, fillMode);
    QFETCH(bool, withText);
    QFETCH(bool, result);
    QFETCH(float, angleAfter);
    Document doc;
    setUpDocument(doc);
    addImage(doc);
    CObjText* text = nullptr;
    if (withText) {
        text = addText(doc, "A");
        QVariantMap map{{ObjKey::FillMode, fillMode}, {ObjKey::FillAngle, 0.0}};
        text->setProperty(map, true);
    }
    QCOMPARE(doc.checkFileMarkType(), result);
    if (text)
        QCOMPARE(text->getProperty().value(ObjKey::FillAngle).toFloat(), angleAfter);
}

// The left edge is -(scene - real) / 2: -(10000 - 1000) / 2 = -4500. That puts the scene's centre
// at 500, the middle of a work area running from 0 to 1000.
void TestDocument::sceneRect_data()
{
    QTest::addColumn<float>("real");
    QTest::addColumn<float>("scene");
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("1000 in 10000") << 1000.0f << 10000.0f << QRectF(-4500, -4500, 10000, 10000);
    QTest::newRow("300 mm lens") << 3000.0f << 30000.0f << QRectF(-13500, -13500, 30000, 30000);
}

void TestDocument::sceneRect()
{
    QFETCH(float, real);
    QFETCH(float, scene);
    QFETCH(QRectF, rect);
    Document doc;
    doc.setRealSize(real, real, scene, scene);
    QCOMPARE(doc.m_pScene->sceneRect(), rect);
    QCOMPARE(doc.m_fRealWidth, real);
}

void TestDocument::coordinates()
{
    Document doc;
    setUpDocument(doc);
    QPointF vir, dev;
    // Device 0 is the middle of a field of 100, so it maps to (0 + 50) * 65535 / 100 = 32767.5.
    // The y axis is flipped: virtual 0 is device y +50, and device y -50 is virtual 65535.
    doc.getVirPosFormDev(100, 65535, QPointF(0, 0), vir);
    QVERIFY(qAbs(vir.x() - 32767.5) < 0.01 && qAbs(vir.y() - 32767.5) < 0.01);
    doc.getDevPosFromVir(100, 65535, QPointF(0, 0), dev);
    QVERIFY(qAbs(dev.x() + 50) < 1e-4 && qAbs(dev.y() - 50) < 1e-4);
    float vx = 0, vy = 0;
    doc.GetVirPosFromDevPos(50, -50, vx, vy);
    QCOMPARE(vx, 65535.0f);
    QCOMPARE(vy, 65535.0f);
    QCOMPARE(doc.GetScreenReal2DevRatioX(), 0.1f);
}

void TestDocument::emptyBoundingBox()
{
    Document doc;
    setUpDocument(doc);
    NM_RECT r;
    doc.getBoundingBox(r);
    // With no objects the box is inside out, left at 1000 and top at -1000, so a caller must not
    // take it for an area.
    QCOMPARE(r.fLeft, 1000.0f);
    QCOMPARE(r.fTop, -1000.0f);
    addRect(doc, 20, 10, 5, 5);
    doc.getBoundingBox(r);
    // The 20 x 10 rectangle is centred on (5, 5): left is 5 - 10 = -5 and top, the larger y, is 5
    // + 5 = 10.
    QVERIFY(qAbs(r.fLeft - -5.0f) < 0.01f);
    QVERIFY(qAbs(r.fTop - 10.0f) < 0.01f);
}


void TestDocument::groupsGoWithTheirObjects()
{
    // A group left naming deleted objects is selected through later: a clear
    // or the end of the document must dissolve the groups of its objects and
    // only those.
    GroupManage* groups = GroupManage::getInstance();
    Document other;
    setUpDocument(other);
    groups->createGroup({addText(other, "X"), addRect(other, 4, 4)});
    {
        Document doc;
        setUpDocument(doc);
        groups->createGroup({addText(doc, "A"), addRect(doc, 10, 10)});
        QCOMPARE(groups->getAllGroup().size(), 2);
        doc.clear();
        QCOMPARE(groups->getAllGroup().size(), 1);
        // A second group is made after the clear so that the end of the scope has one to dissolve.
        groups->createGroup({addText(doc, "B"), addBarCode(doc, "12")});
        QCOMPARE(groups->getAllGroup().size(), 2);
    }
    QCOMPARE(groups->getAllGroup().size(), 1);
    // The count alone would also be 1 if the wrong group had gone.
    QVERIFY(groups->isInGroup(other.getObjList(0).first()));
}

void TestDocument::clearAnnouncesTheSelectionOnce()
{
    // Every announcement lists the whole remaining selection: one per
    // deleted object makes clearing a large selected array take minutes.
    Document doc;
    setUpDocument(doc);
    QList<CObjBase*> objs;
    for (int i = 0; i < 300; ++i)
        objs.append(addRect(doc, 2, 2));
    for (CObjBase* obj : qAsConst(objs))
        obj->setSelected(true);
    QCOMPARE(doc.m_pSelectBuffer->GetCount(), 300);
    // Both spies start after the selecting loop, so they count just what clear() emits. Announced
    // object by object, 300 rectangles would list 299 + 298 + ... + 0 = 44850 entries.
    QSignalSpy announced(doc.getScene(), &QGraphicsScene::selectionChanged);
    QSignalSpy mirrored(&doc, &Document::selChanged);
    doc.clear();
    QCOMPARE(announced.size(), 1);
    QCOMPARE(mirrored.size(), 1);
    QCOMPARE(doc.m_pSelectBuffer->GetCount(), 0);
    QVERIFY(doc.getScene()->items().isEmpty());
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestDocument)
#include "tst_document.moc"
