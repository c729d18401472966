/*
 * Checks a selection buffer against two path objects with known boxes: sizes, reference points,
 * scaling, mirroring, indexing, list upkeep and the union box. Each test builds its own buffer on
 * the stack and fills it with objects owned by a graphics scene, which is made new before each
 * test and destroyed after it. The group manager and the global configuration are singletons
 * shared by the whole run, so groups are cleared around each test and a changed setting has to be
 * put back. Boxes are given as left, top, right, bottom with y growing upwards, so top is the
 * larger number.
 */
#include <QtTest>

#include <QGraphicsScene>

#include <cmath>

#include "app/services/globalcfg.h"
#include "common/objects_pathobj.h"
#include "objects/groupmanage.h"
#include "objects/selectbuffer.h"

// Qt Test runs the private slots in order of declaration. A slot whose name ends in _data fills
// the table for its partner, which then runs once per row, with init and cleanup around every row.
class TestSelectBuffer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void emptyBuffer();
    void referencePoints_data();
    void referencePoints();
    void setWidthKeepsReference();
    void setSizeZeroExtent();
    void scaleAndMirror_data();
    void scaleAndMirror();
    void objectPtrIndex_data();
    void objectPtrIndex();
    void appendRemoveClear();
    void appendAfterOutsideChange_data();
    void appendAfterOutsideChange();
    void offsetAndRotate();
    void boxFollowsChanges_data();
    void boxFollowsChanges();
    void existObjectType();

private:
    // Owns the items added to it, so tests allocate objects with new and never delete them.
    QGraphicsScene* m_scene = nullptr;
    TestPathObj* m_a = nullptr; // box (-10, 5, 0, -5)
    TestPathObj* m_b = nullptr; // box (5, 20, 15, 0)
};

static bool near(float a, float b)
{
    // The tolerance is absolute: 2.5 and 2.5005 agree, 2.5 and 2.502 do not.
    return std::fabs(a - b) < 1e-3f;
}

static void compareBox(const NM_RECT& r, float l, float t, float rt, float b)
{
    // A failed check returns from this helper only. The calling test is marked as failed but runs
    // on, so later failures in the same test may merely follow from the first. The message prints
    // the box in the order left, top, right, bottom.
    QVERIFY2(near(r.fLeft, l) && near(r.fTop, t) && near(r.fRight, rt) && near(r.fBottom, b),
             qPrintable(QString("%1 %2 %3 %4").arg(r.fLeft).arg(r.fTop).arg(r.fRight).arg(r.fBottom)));
}

void TestSelectBuffer::initTestCase()
{
    // Runs once, before the first test, not once per test. What a test changes in this singleton
    // stays changed for the ones after it.
    GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);
}

void TestSelectBuffer::init()
{
    GroupManage::getInstance()->clear();
    m_scene = new QGraphicsScene;
    m_a = new TestPathObj;
    m_a->setDevRect(-10, 5, 0, -5);
    m_b = new TestPathObj;
    m_b->setDevRect(5, 20, 15, 0);
    m_scene->addItem(m_a);
    m_scene->addItem(m_b);
}

void TestSelectBuffer::cleanup()
{
    // Deleting the scene deletes the objects in it too, so m_a and m_b dangle until the next init.
    // Clearing the groups afterwards keeps a group made by one test from naming dead objects in
    // the next.
    delete m_scene;
    GroupManage::getInstance()->clear();
}

void TestSelectBuffer::emptyBuffer()
{
    SelectBuffer buf(nullptr);
    QCOMPARE(buf.GetWidth(), 0.0f);
    QCOMPARE(buf.GetHeight(), 0.0f);
    // Starts away from zero, so the checks pass only if the call really writes its results.
    float x = 1, y = 1;
    buf.GetCenterPos(x, y);
    QCOMPARE(x, 0.0f);
    QCOMPARE(y, 0.0f);
    NM_RECT r{1, 1, 1, 1};
    QVERIFY(buf.GetBoundingBox(r));
    compareBox(r, 0, 0, 0, 0);
    QVERIFY(buf.GetReferencePoint(x, y, 3));
    QCOMPARE(x, 0.0f);
    QCOMPARE(y, 0.0f);
    // With no extent there is nothing to scale from, so a resize reports false, while the queries
    // above report true with zeros.
    QVERIFY(!buf.SetWidth(10, 0));
    QVERIFY(!buf.SetHeight(10, 0));
    QCOMPARE(buf.GetObjectPtr(1), static_cast<CObjBase*>(nullptr));
}

void TestSelectBuffer::referencePoints_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QPointF>("point");
    // Only corners and the centre occur: type 2 is the top-left corner (-10, 20), not the middle
    // of the top edge (2.5, 20). Both 0 and 9 mean the centre.
    QTest::newRow("1 top-left") << 1 << QPointF(-10, 20);
    QTest::newRow("2 top-left") << 2 << QPointF(-10, 20);
    QTest::newRow("3 top-right") << 3 << QPointF(15, 20);
    QTest::newRow("4 bottom-right") << 4 << QPointF(15, -5);
    QTest::newRow("5 bottom-right") << 5 << QPointF(15, -5);
    QTest::newRow("6 bottom-left") << 6 << QPointF(-10, -5);
    QTest::newRow("7 bottom-left") << 7 << QPointF(-10, -5);
    QTest::newRow("8 bottom-left") << 8 << QPointF(-10, -5);
    QTest::newRow("0 centre") << 0 << QPointF(2.5, 7.5);
    QTest::newRow("9 centre") << 9 << QPointF(2.5, 7.5);
}

void TestSelectBuffer::referencePoints()
{
    QFETCH(int, type);
    QFETCH(QPointF, point);
    SelectBuffer buf(nullptr);
    buf.Append(m_a);
    buf.Append(m_b);

    NM_RECT r;
    buf.GetBoundingBox(r);
    // The union takes left and bottom from a, right and top from b: 15 - (-10) = 25 wide and 20 -
    // (-5) = 25 high, with its centre at (2.5, 7.5).
    compareBox(r, -10, 20, 15, -5);
    QVERIFY(near(buf.GetWidth(), 25));
    QVERIFY(near(buf.GetHeight(), 25));
    float x = 0, y = 0, w = 0, h = 0;
    buf.GetObjectsPosSize(x, y, w, h);
    QVERIFY(near(x, 2.5f) && near(y, 7.5f) && near(w, 25) && near(h, 25));

    QVERIFY(buf.GetReferencePoint(x, y, type));
    QVERIFY2(near(x, point.x()) && near(y, point.y()), qPrintable(QString("%1 %2").arg(x).arg(y)));
}

void TestSelectBuffer::setWidthKeepsReference()
{
    SelectBuffer buf(nullptr);
    buf.Append(m_a);
    buf.Append(m_b);
    // Type 1 holds the top-left corner, so left stays at -10 and right goes to -10 + 50 = 40. The
    // height change below likewise keeps top at 20 and moves bottom to 20 - 50 = -30.
    QVERIFY(buf.SetWidth(50, 1));
    NM_RECT r;
    buf.GetBoundingBox(r);
    compareBox(r, -10, 20, 40, -5);

    QVERIFY(buf.SetHeight(50, 1));
    buf.GetBoundingBox(r);
    compareBox(r, -10, 20, 40, -30);

    // The box now runs from -10 to 40 and from 20 to -30, so its centre is (15, -5). Half of 25 on
    // either side gives 2.5 to 27.5 across and 7.5 to -17.5 down.
    QVERIFY(buf.SetWH(25, 25, 9)); // back about the centre
    buf.GetBoundingBox(r);
    compareBox(r, 2.5f, 7.5f, 27.5f, -17.5f);
}

void TestSelectBuffer::setSizeZeroExtent()
{
    // A vertical line has no width: width changes are refused, height works,
    // and SetWH keeps the flat axis at factor 1.
    TestPathObj* line = new TestPathObj;
    QPainterPath p;
    // Paths are stored in virtual coordinates, so the device positions are converted first.
    p.moveTo(line->GetVirPosXFromDevPosX(0), line->GetVirPosYFromDevPosY(10));
    p.lineTo(line->GetVirPosXFromDevPosX(0), line->GetVirPosYFromDevPosY(0));
    line->setPath(p);
    m_scene->addItem(line);
    SelectBuffer buf(nullptr);
    buf.Append(line);
    QVERIFY(!buf.SetWidth(5, 1));
    // Succeeds although the width cannot become 5: the height factor is 20 / 10 = 2, and with the
    // top held at 10 the bottom lands at -10.
    QVERIFY(buf.SetWH(5, 20, 1));
    NM_RECT r;
    buf.GetBoundingBox(r);
    compareBox(r, 0, 10, 0, -10);
}

void TestSelectBuffer::scaleAndMirror_data()
{
    QTest::addColumn<float>("sx");
    QTest::addColumn<float>("sy");
    QTest::addColumn<QList<float>>("boxA");
    QTest::addColumn<QList<float>>("boxB");

    // A mirror turns each object in its own place: neither box changes.
    QTest::newRow("mirror left-right") << -1.0f << 1.0f << QList<float>{-10, 5, 0, -5}
                                       << QList<float>{5, 20, 15, 0};
    // Mirrored about the union's centre instead, a would cover y 10 to 20 and b y -5 to 15, so
    // unchanged boxes tell the two behaviours apart.
    QTest::newRow("mirror top-bottom") << 1.0f << -1.0f << QList<float>{-10, 5, 0, -5}
                                       << QList<float>{5, 20, 15, 0};
    // A scale works about the union's centre (2.5, 7.5).
    QTest::newRow("double") << 2.0f << 2.0f << QList<float>{-22.5, 2.5, -2.5, -17.5}
                            << QList<float>{7.5, 32.5, 27.5, -7.5};
}

void TestSelectBuffer::scaleAndMirror()
{
    QFETCH(float, sx);
    QFETCH(float, sy);
    QFETCH(QList<float>, boxA);
    QFETCH(QList<float>, boxB);

    SelectBuffer buf(nullptr);
    buf.Append(m_a);
    buf.Append(m_b);
    // The boxes are read per object below, because the union alone would not show two objects
    // trading places.
    QVERIFY(buf.Scale(0, sx, sy, false, false, nullptr));
    NM_RECT r;
    m_a->GetBoundingBox(r);
    compareBox(r, boxA[0], boxA[1], boxA[2], boxA[3]);
    m_b->GetBoundingBox(r);
    compareBox(r, boxB[0], boxB[1], boxB[2], boxB[3]);
}

void TestSelectBuffer::objectPtrIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected"); // 0 first, 1 second
    // Positions count from 1, so 1 is the first object and 2 the second. Anything out of range,
    // here 0, 3 and -1, falls back to the first object instead of null; null comes back from an
    // empty buffer.
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 0;
    QTest::newRow("2") << 2 << 1;
    QTest::newRow("3") << 3 << 0;
    QTest::newRow("-1") << -1 << 0;
}

void TestSelectBuffer::objectPtrIndex()
{
    QFETCH(int, index);
    QFETCH(int, expected);
    SelectBuffer buf(nullptr);
    buf.Append(m_a);
    buf.Append(m_b);
    QCOMPARE(buf.GetObjectPtr(index), expected == 0 ? static_cast<CObjBase*>(m_a) : m_b);
}

void TestSelectBuffer::appendRemoveClear()
{
    SelectBuffer buf(nullptr);
    buf.Append(m_a);
    QVERIFY(m_a->isSelected());
    buf.Append(m_a);
    QCOMPARE(buf.GetCount(), 1);
    buf.Append(m_b);
    QCOMPARE(buf.GetObjList(), (QList<CObjBase*>{m_a, m_b}));

    // A snapshot does not follow later changes.
    const SelectBuffer snapshot = buf;
    QVERIFY(buf.Remove(m_a));
    QCOMPARE(buf.GetCount(), 1);
    QVERIFY(m_a->isSelected()); // Remove leaves the selection state alone
    QCOMPARE(snapshot.GetCount(), 2);

    // Clearing deselects everything without the group manager pulling the
    // rest of a group back in, and whole-group selection is on again after.
    GroupManage* gm = GroupManage::getInstance();
    gm->createGroup({m_a, m_b});
    // Stands in for the application's reaction to a selection change. When Clear deselects one
    // member while the other is still selected, this asks for the whole group again, which would
    // reselect the first unless group selection is off meanwhile. The cast holds because the scene
    // contains only TestPathObj items.
    connect(m_scene, &QGraphicsScene::selectionChanged, this, [this, gm] {
        for (QGraphicsItem* it : m_scene->selectedItems())
            emit gm->trySelectGroupSignal(static_cast<TestPathObj*>(it), true);
    });
    buf.Append(m_a);
    buf.Clear();
    QCOMPARE(buf.GetCount(), 0);
    QVERIFY(m_scene->selectedItems().isEmpty());
    QVERIFY(gm->canSelectGroup());
}

void TestSelectBuffer::appendAfterOutsideChange_data()
{
    // The document and the undo commands write the list directly; Append
    // must still list each object once, in order, and never drop a new one.
    // Objects by letter: a and b as in init, c a third one.
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("expected");
    // Each result is the changed list followed by appending a, a and c. Here the list is empty, so
    // a and c go in once each.
    QTest::newRow("list emptied") << 0 << "ac";
    QTest::newRow("list assigned without a") << 1 << "bca";
    QTest::newRow("a removed") << 2 << "bac";
    QTest::newRow("c appended directly") << 3 << "abc";
    // The list keeps its length of two but now holds c and b. Append must notice that a is gone,
    // which a check of the count alone would miss, and that c is already there.
    QTest::newRow("a written over by c") << 4 << "cba";
}

void TestSelectBuffer::appendAfterOutsideChange()
{
    QFETCH(int, change);
    QFETCH(QString, expected);
    TestPathObj* c = new TestPathObj;
    m_scene->addItem(c);
    SelectBuffer buf(nullptr);
    buf.Append(m_a);
    buf.Append(m_b);
    switch (change) {
    case 0: buf.m_listObject.clear(); break;
    case 1: buf.m_listObject = {m_b, c}; break;
    case 2: buf.Remove(m_a); break;
    case 3: buf.m_listObject.append(c); break;
    default: buf.m_listObject[0] = c; break;
    }
    buf.Append(m_a);
    buf.Append(m_a);
    buf.Append(c);
    QString listed;
    for (CObjBase* obj : buf.GetObjList())
        listed += obj == m_a ? 'a' : obj == m_b ? 'b' : obj == c ? 'c' : '?';
    QCOMPARE(listed, expected);

    // A copy goes its own way, and so does the original.
    SelectBuffer copy = buf;
    // Changing the copy's list must not disturb what the original knows of its own: a is new to
    // the copy and goes last, but is still listed in the original, whose count stays the same.
    copy.m_listObject.removeAll(m_a);
    copy.Append(m_a);
    buf.Append(m_a);
    QCOMPARE(copy.m_listObject.count(m_a), 1);
    QCOMPARE(copy.m_listObject.last(), static_cast<CObjBase*>(m_a));
    QCOMPARE(buf.GetCount(), expected.size());
}

void TestSelectBuffer::offsetAndRotate()
{
    SelectBuffer buf(nullptr);
    buf.Append(m_a);
    buf.Append(m_b);
    QVERIFY(buf.Offset(5, -5));
    NM_RECT r;
    buf.GetBoundingBox(r);
    compareBox(r, -5, 15, 20, -10);
    // The flag may be set during the move but must be down again on every member afterwards.
    QVERIFY(!m_a->m_bSelectMoving && !m_b->m_bSelectMoving);

    float cx = 3, cy = 4;
    // The centre is passed by reference and comes back as zero, so a caller that needs it later
    // has to keep its own copy.
    QVERIFY(buf.Rotate(90, cx, cy));
    QCOMPARE(cx, 0.0f);
    QCOMPARE(cy, 0.0f);
}

void TestSelectBuffer::boxFollowsChanges_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("nothing") << 0;
    QTest::newRow("member moved") << 1;
    QTest::newRow("member outline scaled") << 2;
    QTest::newRow("member outline replaced") << 3;
    QTest::newRow("member's field sizes") << 4;
    QTest::newRow("lens size") << 5;
    QTest::newRow("member swapped for another") << 7;
    QTest::newRow("member dropped") << 8;
}

void TestSelectBuffer::boxFollowsChanges()
{
    // The box is read again after every change of the scene and kept while
    // nothing it is made of changed: each kind of change must show.
    QFETCH(int, change);
    TestPathObj* c = new TestPathObj;
    c->setDevRect(30, 40, 35, 38);
    m_scene->addItem(c);
    SelectBuffer buf(nullptr);
    buf.Append(m_a);
    buf.Append(m_b);
    NM_RECT r;
    // This first read matters: it gives the buffer a box to keep, so a stale one would show after
    // the change below.
    buf.GetBoundingBox(r);
    compareBox(r, -10, 20, 15, -5);

    GlobalCfg* cfg = GlobalCfg::getInstance();
    const int devWidth = cfg->m_nDevWidth;
    switch (change) {
    case 1: m_b->Offset(5, 5, true); break;
    case 2: m_b->Scale(2, 1, 5, 0, true); break;
    case 3: m_b->setDevRect(5, 25, 12, 0); break;
    case 4: m_b->setDevSize(200, 200); break;
    // No object is touched here, only the global setting.
    case 5: cfg->m_nDevWidth = 150; break;
    // The count stays at two, so the change shows only in which object is listed.
    case 7: buf.m_listObject[1] = c; break;
    case 8: buf.m_listObject.removeLast(); break;
    default: break;
    }
    // What each member says of itself now.
    NM_RECT want{1000, -1000, -1000, 1000};
    for (CObjBase* obj : buf.GetObjList()) {
        NM_RECT b;
        obj->GetBoundingBox(b);
        want.fLeft = qMin(want.fLeft, b.fLeft);
        want.fRight = qMax(want.fRight, b.fRight);
        want.fBottom = qMin(want.fBottom, b.fBottom);
        want.fTop = qMax(want.fTop, b.fTop);
    }
    buf.GetBoundingBox(r);
    // Restored before the comparisons, since a failing QCOMPARE returns at once and would leave
    // the changed width to later tests. The box had to be read first, while the change was in
    // force.
    cfg->m_nDevWidth = devWidth;
    QCOMPARE(r.fLeft, want.fLeft);
    QCOMPARE(r.fTop, want.fTop);
    QCOMPARE(r.fRight, want.fRight);
    QCOMPARE(r.fBottom, want.fBottom);
}

void TestSelectBuffer::existObjectType()
{
    SelectBuffer buf(nullptr);
    TestPathObj* t1 = new TestPathObj(CObjBase::TYPE_TEXT);
    TestPathObj* t2 = new TestPathObj(CObjBase::TYPE_TEXT);
    TestPathObj* img = new TestPathObj(CObjBase::TYPE_IMAGE);
    for (TestPathObj* o : {t1, t2, img})
        m_scene->addItem(o);
    buf.Append(t1);
    buf.Append(t2);
    QVERIFY(!buf.isExistObjectType({CObjBase::TYPE_IMAGE}));
    // One match among the listed types is enough; no 3D object is present.
    QVERIFY(buf.isExistObjectType({CObjBase::TYPE_3D, CObjBase::TYPE_TEXT}));
    buf.Append(img);
    QVERIFY(buf.isExistObjectType({CObjBase::TYPE_IMAGE}));
}

// Supplies main(). The moc file is included below because the Q_OBJECT class is declared in this
// source file, and linking would fail without its meta-object code.
QTEST_MAIN(TestSelectBuffer)
#include "tst_selectbuffer.moc"
