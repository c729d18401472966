/*
 * Checks a Document together with its real scene, selection buffer and objects, mostly made
 * through the fixture's add helpers. The tests watch what adding and removing do to names,
 * stacking, selection, groups and ownership, and how field positions map to device steps. Each
 * test builds its own Document on the stack, so scene and selection start empty; the group list is
 * a singleton shared by all documents and is emptied before each test. Data functions supply the
 * rows for the test of the same name.
 */
#include <QtTest>
#include <QGraphicsRectItem>

#include "common/document_fixture.h"
#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"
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
    // Groups live outside the documents, so those of an earlier test would otherwise be counted in
    // groupsGoWithTheirObjects().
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
    void objectsTopFirst_data();
    void objectsTopFirst();
    void removalAnnouncesSelectionOnce_data();
    void removalAnnouncesSelectionOnce();
};

// One counter serves all kinds and only the letter depends on the kind. Adding leaves just the
// newest object selected, so the deletion below removes the image alone, and the next object still
// gets 4, not 3.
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
    QCOMPARE(addText(doc, "B")->getObjectName(), QString("T-4"));
    doc.clear();
    QCOMPARE(doc.getObjList(0).size(), 0);
    QCOMPARE(addText(doc, "C")->getObjectName(), QString("T-0"));
}

// A new object goes one above whatever the scene has on top, which need not be the last one added
// or even an object of the document.
void TestDocument::zValueAboveTopmost_data()
{
    QTest::addColumn<QList<qreal>>("zs");     // z given to each rectangle after it is made
    QTest::addColumn<qreal>("childZ");        // z of a child item of the last rectangle, NaN for none
    QTest::addColumn<qreal>("foreignZ");      // z of an item that is not an object, NaN for none
    QTest::addColumn<qreal>("expected");
    const qreal none = qQNaN();
    QTest::newRow("raised") << QList<qreal>{7} << none << none << 8.0;
    // The last rectangle is lowered to -5, so the top is the second one at 1 and the next object
    // gets 2.
    QTest::newRow("top lowered") << QList<qreal>{0, 1, -5} << none << none << 2.0;
    QTest::newRow("tied at the top") << QList<qreal>{3, 3, 1} << none << none << 4.0;
    QTest::newRow("negative only") << QList<qreal>{-4, -9} << none << none << -3.0;
    // Children stack over their parent, whatever their own z.
    QTest::newRow("child on top") << QList<qreal>{2, 5} << 0.5 << none << 1.5;
    // A plain scene item at 100 counts as the top too, giving 101.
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
        // Expects the previous rectangle to be on top, so in a new row no z except the last may be
        // lower than one before it. A row 5, 1, 0 would fail here: the third rectangle gets 6, not
        // 2.
        QCOMPARE(last->zValue(), qreal(i == 0 ? 0 : zs.at(i - 1) + 1));
        last->setZValue(zs.at(i));
    }
    // Made after the loop so that it affects only the bar code's z. Its parent deletes it. With z
    // 0.5 on a rectangle at 5 it is still the topmost item, hence 1.5 and not 6.
    if (!qIsNaN(childZ))
        (new QGraphicsRectItem(0, 0, 1, 1, last))->setZValue(childZ);
    if (!qIsNaN(foreignZ))
        doc.getScene()->addRect(0, 0, 1, 1)->setZValue(foreignZ);
    QCOMPARE(addBarCode(doc, "1")->zValue(), expected);
}

// The create functions only construct: no name, no selection, no step of the object counter. The
// objects are not in the document, so the test deletes them itself.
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
    // The buffer has to follow the scene's selection: A left it when B was added.
    QCOMPARE(doc.m_pSelectBuffer->GetObjList(), QList<CObjBase*>{b});
}

// With false, delSelObj() takes the selected objects out of scene, list and selection buffer but
// does not delete them; from then on the caller owns them.
void TestDocument::delSelObjKeepsObjectsAlive()
{
    Document doc;
    setUpDocument(doc);
    QList<CObjBase*> objs;
    for (int i = 0; i < 4; ++i)
        objs << addRect(doc, 5, 5, i * 10.0f, 0);
    // Each add deselected the object before it, so all four have to be selected again.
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
    qDeleteAll(objs);
}

// The check passes when there is no text or when the text is filled without an outline. In the
// fill-only case it also changes the object, turning the fill angle from 0 to 90; a failed check
// leaves the angle alone.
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
        // The angle is set to 0 explicitly so that a change to 90 can be told from a default.
        QVariantMap map{{ObjKey::FillMode, fillMode}, {ObjKey::FillAngle, 0.0}};
        text->setProperty(map, true);
    }
    QCOMPARE(doc.checkFileMarkType(), result);
    if (text)
        QCOMPARE(text->getProperty().value(ObjKey::FillAngle).toFloat(), angleAfter);
}

// The scene is larger than the real area and shares its centre, so the area keeps its origin at
// 0,0. The left edge is -(scene - real) / 2: (10000 - 1000) / 2 = 4500 and (30000 - 3000) / 2 =
// 13500.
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
    // The centre of a field of 100 lies at half of 65535. In the other direction step 0,0 becomes
    // -50, +50, as y points up in the field and down in the steps.
    doc.getVirPosFormDev(100, 65535, QPointF(0, 0), vir);
    QVERIFY(qAbs(vir.x() - 32767.5) < 0.01 && qAbs(vir.y() - 32767.5) < 0.01);
    doc.getDevPosFromVir(100, 65535, QPointF(0, 0), dev);
    QVERIFY(qAbs(dev.x() + 50) < 1e-4 && qAbs(dev.y() - 50) < 1e-4);
    float vx = 0, vy = 0;
    // This overload takes no size and uses the document's own field; the lower right corner, 50,
    // -50, lands on the last step of both axes.
    doc.GetVirPosFromDevPos(50, -50, vx, vy);
    QCOMPARE(vx, 65535.0f);
    QCOMPARE(vy, 65535.0f);
    QCOMPARE(doc.GetScreenReal2DevRatioX(), 0.1f);
}

// With no objects the box comes back inside out, left at 1000 and top at -1000, so callers cannot
// take it for a real area. The rectangle then replaces both values. It is placed by its centre
// with y upwards: left 5 - 20 / 2 = -5, top 5 + 10 / 2 = 10.
void TestDocument::emptyBoundingBox()
{
    Document doc;
    setUpDocument(doc);
    NM_RECT r;
    doc.getBoundingBox(r);
    QCOMPARE(r.fLeft, 1000.0f);
    QCOMPARE(r.fTop, -1000.0f);
    addRect(doc, 20, 10, 5, 5);
    doc.getBoundingBox(r);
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
    // This group belongs to a document that stays alive throughout; it has to outlast both the
    // clear and the end of the inner one.
    groups->createGroup({addText(other, "X"), addRect(other, 4, 4)});
    {
        // Scoped so that its destructor runs before the last checks. The group count goes 2, 1
        // after the clear, 2 again, then 1.
        Document doc;
        setUpDocument(doc);
        groups->createGroup({addText(doc, "A"), addRect(doc, 10, 10)});
        QCOMPARE(groups->getAllGroup().size(), 2);
        doc.clear();
        QCOMPARE(groups->getAllGroup().size(), 1);
        groups->createGroup({addText(doc, "B"), addBarCode(doc, "12")});
        QCOMPARE(groups->getAllGroup().size(), 2);
    }
    QCOMPARE(groups->getAllGroup().size(), 1);
    QVERIFY(groups->isInGroup(other.getObjList(0).first()));
}

void TestDocument::objectsTopFirst_data()
{
    // z values given to the objects in the order they are added; a child
    // goes into the first object; behind marks one object as stacking
    // behind its parent.
    QTest::addColumn<QList<qreal>>("zs");
    QTest::addColumn<bool>("child");
    QTest::addColumn<int>("behind");
    QTest::newRow("z apart, added out of order") << QList<qreal>{3, -1, 7, 0.5, 2} << false << -1;
    QTest::newRow("z alike: the order added decides") << QList<qreal>{1, 1, 1, 1} << false << -1;
    QTest::newRow("some z alike") << QList<qreal>{2, 5, 2, 9, 5} << false << -1;
    // The child has z 2 but is drawn over its parent, which has the highest z, 4. The order is
    // child, 4, 3, 1, and sorting by z alone would get it wrong.
    QTest::newRow("one inside another") << QList<qreal>{4, 1, 3} << true << -1;
    // The object with the highest z, 8, carries the flag and so goes below the other two.
    QTest::newRow("one stacks behind") << QList<qreal>{1, 8, 3} << false << 1;
    QTest::newRow("infinite z") << QList<qreal>{qInf(), 0, -qInf()} << false << -1;
}

void TestDocument::objectsTopFirst()
{
    // The document's object order is the scene's stacking order, top first.
    QFETCH(QList<qreal>, zs);
    QFETCH(bool, child);
    QFETCH(int, behind);
    Document doc;
    setUpDocument(doc);
    QList<CObjBase*> objs;
    for (qreal z : zs) {
        CObjBase* o = addRect(doc, 5, 5, float(objs.size()) * 10.0f, 0);
        o->setZValue(z);
        objs << o;
    }
    if (child) {
        // The child is made like the others, then moved into the first object; its z now counts
        // only against items with the same parent.
        CObjBase* inner = addRect(doc, 1, 1);
        inner->setParentItem(objs.first());
        inner->setZValue(2);
    }
    if (behind >= 0)
        objs.at(behind)->setFlag(QGraphicsItem::ItemStacksBehindParent);

    QList<CObjBase*> want;
    // Qt's own order is the reference. Items that are not document objects are filtered out by the
    // cast.
    for (QGraphicsItem* item : doc.getScene()->items(Qt::DescendingOrder)) {
        if (CObjBase* o = dynamic_cast<CObjBase*>(item))
            want << o;
    }
    QCOMPARE(doc.getObjList(0), want);
}

// The count depends on whether the selection changes at all, not on how many objects go: none
// selected gives 0, one or six give 1.
void TestDocument::removalAnnouncesSelectionOnce_data()
{
    // how: 0 clear, 1 delete the selected, 2 take the selected out (kept).
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("announced");
    QTest::addColumn<int>("left");
    QTest::newRow("clear, nothing selected") << 0 << 0 << 0 << 0;
    QTest::newRow("clear, one selected") << 0 << 1 << 1 << 0;
    QTest::newRow("clear, all six selected") << 0 << 6 << 1 << 0;
    QTest::newRow("delete four of six") << 1 << 4 << 1 << 2;
    QTest::newRow("take out all six") << 2 << 6 << 1 << 0;
}

void TestDocument::removalAnnouncesSelectionOnce()
{
    // Every announcement refreshes the main window: emptying a large
    // selection once per object took minutes.
    QFETCH(int, how);
    QFETCH(int, selected);
    QFETCH(int, announced);
    QFETCH(int, left);
    Document doc;
    setUpDocument(doc);
    QList<CObjBase*> objs;
    for (int i = 0; i < 6; ++i)
        objs << addRect(doc, 5, 5, i * 10.0f, 0);
    // The last rectangle added is still selected, which would spoil the rows that select fewer
    // than six.
    doc.getScene()->clearSelection();
    for (int i = 0; i < selected; ++i)
        objs.at(i)->setSelected(true);
    QCOMPARE(doc.getSelectBuffer()->GetCount(), selected);

    // Created only now, so that the signals from adding and selecting are not counted.
    QSignalSpy changes(&doc, &Document::selChanged);
    if (how == 0)
        doc.clear();
    else
        doc.delSelObj(how == 1);
    QCOMPARE(changes.count(), announced);
    QCOMPARE(doc.getSelectBuffer()->GetCount(), 0);
    // Counts scene items, not list entries, so an object dropped from the list but still in the
    // scene would be noticed.
    QCOMPARE(doc.getScene()->items().size(), left);
    if (how == 2) {
        for (CObjBase* o : qAsConst(objs)) {
            QVERIFY(!o->scene());
            QVERIFY(o->isSelected()); // as taken out, for putting back
        }
        // Taken out with false, the six objects belong to the test again; in the other cases the
        // document has deleted its own.
        qDeleteAll(objs);
    }
}

QTEST_MAIN(TestDocument)
#include "tst_document.moc"
