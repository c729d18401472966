/*
 * Feeds hand-made variant maps to ObjUndoCommand and checks what undo and redo do to a real
 * document. The CmdType number picks the kind of edit, and the other keys carry its data, with
 * objects passed as addresses. Most tests make the edit themselves, push the map that describes it
 * and then step the stack, since the first redo, which QUndoStack::push calls, must change
 * nothing. Besides positions, pens, properties and groups, the tests pin down who owns an object
 * that is out of the document, watching it through a QPointer.
 */
#include <QtTest>

#include <QUndoStack>

#include "common/document_fixture.h"
#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"
#include "document/undo/objundocommand.h"
#include "objects/cobjimage.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/groupmanage.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

namespace {

// Stores each address as a 64-bit integer, the form in which the maps name their objects. Nothing
// here keeps an object alive, so the addresses hold good only as long as the objects do.
QVariantList ptrs(const QList<CObjBase*>& objs)
{
    QVariantList l;
    for (CObjBase* o : objs)
        l << qlonglong(reinterpret_cast<quintptr>(o));
    return l;
}

QVariantList groupList(const QList<CObjBase*>& objs)
{
    OneGroup g;
    for (CObjBase* o : objs)
        g.m_listObj << qint64(reinterpret_cast<quintptr>(o));
    return {QVariant::fromValue(g)};
}

// The stack owns the command and runs its first redo inside push. The map therefore has to
// describe an edit that is already in the document when this is called.
void push(QUndoStack& stack, Document& doc, const QVariantMap& map)
{
    auto* cmd = new ObjUndoCommand(&doc, nullptr, nullptr);
    cmd->setCmdObjData(map);
    stack.push(cmd);
}

// Replaces the selection instead of adding to it. The order the buffer ends up with is not
// promised here; penUndoInSelectionOrder reads it back for that reason.
void select(Document& doc, const QList<CObjBase*>& objs)
{
    doc.m_pSelectBuffer->Clear();
    for (CObjBase* o : objs)
        o->setSelected(true);
}

// Compares each coordinate on its own with a margin of 0.02, for boxes that have been transformed
// and transformed back.
bool nearPt(const QPointF& a, const QPointF& b)
{
    return qAbs(a.x() - b.x()) < 0.02 && qAbs(a.y() - b.y()) < 0.02;
}

} // namespace

class TestObjUndoCommand : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and each data row. The group list is a singleton
    // and holds addresses, so groups from an earlier test would point at objects of a document
    // that is gone.
    void init() { GroupManage::getInstance()->clear(); }

    void creationUndoOwnsAndDropDeletes();
    void deletionRestoresPositions();
    void propertyKinds_data();
    void propertyKinds();
    void moveScaleRotate_data();
    void moveScaleRotate();
    void penUndoInSelectionOrder();
    void alignment();
    void groupAndRegroup();
    void unknownKindDoesNothing();
};

void TestObjUndoCommand::creationUndoOwnsAndDropDeletes()
{
    Document doc;
    setUpDocument(doc);
    QUndoStack stack;
    CObjText* t = addText(doc, "A");
    // A QPointer turns null when its object is destroyed, so ownership can be checked without
    // touching freed memory.
    QPointer<CObjText> watch(t);
    push(stack, doc, {{"CmdType", 0}, {"CommonObjList", ptrs({t})}, {"CommonObjOldPosList", QVariantList{t->pos()}}});
    QCOMPARE(doc.getObjList(0).size(), 1); // the push changes nothing
    stack.undo();
    QCOMPARE(doc.getObjList(0).size(), 0);
    // The undone object has left the document but must stay alive, because a redo has to put this
    // same object back.
    QVERIFY(watch);
    stack.redo();
    QCOMPARE(doc.getObjList(0).size(), 1);
    stack.undo();
    // A new step drops the undone creation, which frees its object.
    push(stack, doc, {{"CmdType", 9}});
    QVERIFY(!watch);
}

void TestObjUndoCommand::deletionRestoresPositions()
{
    Document doc;
    setUpDocument(doc);
    QUndoStack stack;
    CObjVector* a = addRect(doc, 5, 5, -10, 0);
    CObjVector* b = addRect(doc, 5, 5, 10, 0);
    // The positions are noted before the deletion, as the map has to carry the old ones for undo
    // to restore.
    const QList<QPointF> pos{a->pos(), b->pos()};
    select(doc, {a, b});
    // Called with false, this takes the objects out of the document without destroying them; a and
    // b are used again below.
    doc.delSelObj(false);
    QPointer<CObjVector> wa(a);
    push(stack, doc, {{"CmdType", 1}, {"CommonObjList", ptrs({a, b})},
                      {"CommonObjOldPosList", QVariantList{pos[0], pos[1]}}});
    stack.undo();
    QCOMPARE(doc.getObjList(0).size(), 2);
    QCOMPARE(a->pos(), pos[0]);
    QCOMPARE(b->pos(), pos[1]);
    stack.redo();
    QCOMPARE(doc.getObjList(0).size(), 0);
    stack.clear(); // the done deletion owns and frees them
    QVERIFY(!wa);
}

void TestObjUndoCommand::propertyKinds_data()
{
    // SetPropertyObjType filters which objects get their old properties back. With 12 the undo
    // returns the text's fill angle to 0 while the image in the same list stays at 45; with 5
    // neither object matches.
    QTest::addColumn<int>("objType");
    QTest::addColumn<bool>("textRestored");
    QTest::addColumn<bool>("imageRestored");
    QTest::newRow("all but images") << 12 << true << false;
    QTest::newRow("text only") << 4 << true << false;
    QTest::newRow("unknown kind") << 5 << false << false;
}

void TestObjUndoCommand::propertyKinds()
{
    QFETCH(int, objType);
    QFETCH(bool, textRestored);
    QFETCH(bool, imageRestored);
    Document doc;
    setUpDocument(doc);
    QUndoStack stack;
    CObjText* t = addText(doc, "A");
    CObjImage* img = addImage(doc);
    const QVariantMap oldT = t->getProperty();
    const QVariantMap oldI = img->getProperty();
    QVariantMap change{{ObjKey::FillAngle, 45.0}};
    t->setProperty(change, true);
    img->setProperty(change, true);
    const QVariantMap newT = t->getProperty();
    const QVariantMap newI = img->getProperty();
    // The spy starts after the edits, so it counts signals from the command alone. The last check
    // of this test expects selChanged when the filter let something through and silence when
    // nothing was restored.
    QSignalSpy changed(&doc, &Document::selChanged);
    push(stack, doc, {{"CmdType", 2}, {"CommonObjList", ptrs({t, img})}, {"SetPropertyObjType", objType},
                      {"SetPropertyOldPropList", QVariantList{oldT, oldI}},
                      {"SetPropertyNewPropList", QVariantList{newT, newI}}});
    stack.undo();
    QCOMPARE(t->getProperty().value(ObjKey::FillAngle).toFloat(), textRestored ? 0.0f : 45.0f);
    QCOMPARE(img->getProperty().value(ObjKey::FillAngle).toFloat(), imageRestored ? 0.0f : 45.0f);
    QCOMPARE(changed.count() > 0, textRestored);
}

void TestObjUndoCommand::moveScaleRotate_data()
{
    QTest::addColumn<QVariantMap>("map");
    // The move's points are offsets from the selection's centre here.
    QTest::newRow("move") << QVariantMap{{"CmdType", 3}, {"MoveOldPos", QPointF(0, 0)}, {"MoveNewPos", QPointF(12, -7)}};
    // A factor of -1 is its own inverse, whereas the resize row needs the factor 0.5 about the
    // same reference point to get back.
    QTest::newRow("mirror x") << QVariantMap{{"CmdType", 4}, {"ScaleScaleX", -1.0}, {"ScaleScaleY", 1.0}};
    QTest::newRow("mirror y") << QVariantMap{{"CmdType", 4}, {"ScaleScaleX", 1.0}, {"ScaleScaleY", -1.0}};
    QTest::newRow("resize by 2") << QVariantMap{{"CmdType", 4}, {"ScaleScaleX", 2.0}, {"ScaleScaleY", 2.0},
                                                {"ScaleRefX", -20.0}, {"ScaleRefY", 10.0}};
    QTest::newRow("rotate 30 about (10, 0)") << QVariantMap{{"CmdType", 5}, {"RotateAngle", 30.0},
                                                            {"RotateCenterX", 10.0}, {"RotateCenterY", 0.0}};
}

void TestObjUndoCommand::moveScaleRotate()
{
    QFETCH(QVariantMap, map);
    Document doc;
    setUpDocument(doc);
    QUndoStack stack;
    CObjVector* a = addRect(doc, 10, 4, -15, 5);
    CObjVector* b = addRect(doc, 6, 8, 12, -3);
    select(doc, {a, b});
    const QList<CObjBase*> objs{a, b};
    const auto boxes = [&] {
        QList<QRectF> l;
        for (CObjBase* o : objs) {
            NM_RECT r;
            o->GetBoundingBox(r);
            // The y axis points up, so fTop is larger than fBottom and the QRectF gets a negative
            // height. That does no harm while just its corners and equality are used.
            l << QRectF(QPointF(r.fLeft, r.fTop), QPointF(r.fRight, r.fBottom));
        }
        return l;
    };
    const QList<QRectF> before = boxes();
    // The centre is known only once the rectangles exist, so the row's offsets become absolute
    // points here. For a centre (cx, cy) the move goes from there to (cx + 12, cy - 7).
    if (map.value("CmdType").toInt() == 3) {
        float cx = 0, cy = 0;
        doc.m_pSelectBuffer->GetCenterPos(cx, cy);
        map["MoveOldPos"] = map["MoveOldPos"].toPointF() + QPointF(cx, cy);
        map["MoveNewPos"] = map["MoveNewPos"].toPointF() + QPointF(cx, cy);
    }
    // Make the edit the way its producer does, then record it.
    auto* edit = new ObjUndoCommand(&doc, nullptr, nullptr);
    edit->setCmdObjData(map);
    // The command is driven by hand, without a stack, so that the first redo can be told apart
    // from the second. No stack owns it either, hence the delete at the end.
    edit->redo(); // first redo: nothing
    QCOMPARE(boxes(), before);
    edit->redo(); // now the edit itself
    const QList<QRectF> after = boxes();
    // Without this check a command that does nothing would pass the undo comparison below.
    QVERIFY(after != before);
    edit->undo();
    const QList<QRectF> undone = boxes();
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(nearPt(undone[i].topLeft(), before[i].topLeft()) && nearPt(undone[i].bottomRight(), before[i].bottomRight()),
                 QTest::toString(undone[i]));
    }
    // After a full round of undo and redo the boxes must land where the first real redo left them.
    edit->redo();
    const QList<QRectF> redone = boxes();
    for (int i = 0; i < 2; ++i)
        QVERIFY(nearPt(redone[i].topLeft(), after[i].topLeft()) && nearPt(redone[i].bottomRight(), after[i].bottomRight()));
    delete edit;
    Q_UNUSED(stack);
}

void TestObjUndoCommand::penUndoInSelectionOrder()
{
    Document doc;
    setUpDocument(doc);
    QUndoStack stack;
    QList<CObjBase*> objs{addRect(doc, 5, 5, -10, 0), addRect(doc, 5, 5, 0, 0), addRect(doc, 5, 5, 10, 0)};
    select(doc, objs);
    for (CObjBase* o : objs)
        o->m_nPenNumber = 7;
    // The old pens in the map are matched to objects by position in the selection, so the expected
    // values are checked against this order, not against the order of creation.
    const QList<CObjBase*> order = doc.m_pSelectBuffer->GetObjList(); // the command's copy
    QCOMPARE(order.size(), 3);
    // The map names no objects: the command takes them from the selection, which must still be in
    // place at this point. The three old pens differ, so a swapped order would show.
    push(stack, doc, {{"CmdType", 6}, {"SetPenOldPenList", QVariantList{2, 5, 0}}, {"SetPenNewPen", 7}});
    doc.m_pSelectBuffer->Clear(); // later selections do not matter
    stack.undo();
    QCOMPARE(order[0]->m_nPenNumber, 2);
    QCOMPARE(order[1]->m_nPenNumber, 5);
    QCOMPARE(order[2]->m_nPenNumber, 0);
    stack.redo();
    for (CObjBase* o : objs)
        QCOMPARE(o->m_nPenNumber, 7);
}

void TestObjUndoCommand::alignment()
{
    Document doc;
    setUpDocument(doc);
    QUndoStack stack;
    CObjVector* a = addRect(doc, 5, 5, -10, 0);
    const QPointF oldPos = a->pos();
    const QPointF newPos = oldPos + QPointF(30, 40);
    a->setPos(newPos);
    // This kind carries both the old and the new positions, so undo and redo each have a list of
    // their own. The rectangle was already moved by hand above.
    push(stack, doc, {{"CmdType", 7}, {"CommonObjList", ptrs({a})}, {"CommonObjOldPosList", QVariantList{oldPos}},
                      {"CommonObjNewPosList", QVariantList{newPos}}});
    stack.undo();
    QCOMPARE(a->pos(), oldPos);
    stack.redo();
    QCOMPARE(a->pos(), newPos);
}

void TestObjUndoCommand::groupAndRegroup()
{
    Document doc;
    setUpDocument(doc);
    QUndoStack stack;
    CObjBase* p = addRect(doc, 5, 5, -10, 0);
    CObjBase* q = addRect(doc, 5, 5, 0, 0);
    CObjBase* r = addRect(doc, 5, 5, 10, 0);
    GroupManage* gm = GroupManage::getInstance();
    gm->createGroup({p, r});
    // p is already grouped with r, and an object belongs to one group at a time here. Making {p,
    // q} therefore dissolves {p, r}, and the map has to carry that old group as well, or undo
    // could not bring it back.
    QVariantMap map = gm->createGroup({p, q});
    map.insert("CmdType", 8);
    QCOMPARE(map.value("GroupDelGroupList").toList().size(), 1);
    push(stack, doc, map);
    // Reduces the groups to their lists of addresses, so that both members and order are compared.
    const auto groups = [&] {
        QList<QList<qint64>> l;
        for (const OneGroup& g : gm->getAllGroup())
            l << g.m_listObj;
        return l;
    };
    const qint64 P = qint64(reinterpret_cast<quintptr>(p)), Q = qint64(reinterpret_cast<quintptr>(q)),
                 R = qint64(reinterpret_cast<quintptr>(r));
    QCOMPARE(groups(), (QList<QList<qint64>>{{P, Q}}));
    stack.undo();
    QCOMPARE(groups(), (QList<QList<qint64>>{{P, R}}));
    stack.redo();
    QCOMPARE(groups(), (QList<QList<qint64>>{{P, Q}}));
    // Ungrouping travels as kind 8 with only the dissolved group.
    QVariantMap un = gm->unGroup(QList<CObjBase*>{p, q});
    un.insert("CmdType", 8);
    push(stack, doc, un);
    // unGroup has already removed the group before the push, so it is the undo that first changes
    // the list again.
    QVERIFY(groups().isEmpty());
    stack.undo();
    QCOMPARE(groups(), (QList<QList<qint64>>{{P, Q}}));
    Q_UNUSED(groupList);
}

void TestObjUndoCommand::unknownKindDoesNothing()
{
    Document doc;
    setUpDocument(doc);
    QUndoStack stack;
    CObjBase* a = addRect(doc, 5, 5, -10, 0);
    const QPointF pos = a->pos();
    QSignalSpy changed(&doc, &Document::selChanged);
    // A kind the command does not handle must leave the object where it is and emit no signal
    // through push, undo and redo. The creation test uses the same number as a harmless step to
    // push out an undone one.
    push(stack, doc, {{"CmdType", 9}, {"CommonObjList", ptrs({a})}});
    stack.undo();
    stack.redo();
    QCOMPARE(a->pos(), pos);
    QCOMPARE(changed.count(), 0);
}

QTEST_MAIN(TestObjUndoCommand)
#include "tst_objundocommand.moc"
