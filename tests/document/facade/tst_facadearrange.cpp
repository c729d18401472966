/*
 * Drives the editing facade (f.view) against a real document and compares both the objects and the
 * recorded undo commands with expected values. Each test builds its own FacadeFixture, adds
 * shapes, selects them, calls one or more facade operations and then reads f.maps (single
 * commands) or f.lists (batches of commands). Slots ending in _data fill a table first, and Qt
 * Test then runs the slot of the same name once per row. GroupManage and GlobalCfg are reached
 * through getInstance(), so they are shared state outside the fixture object. Lengths are in
 * millimetres with y growing upward, except for the freehand path calls, which take canvas units
 * with y growing downward.
 */
#include <QtTest>

#include <QSignalSpy>

#include "common/document_facadefixture.h"
#include "document/facade/undokeys.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/objkeys.h"

// Size, position, pens, stacking order, alignment, copies, groups and the
// freehand path through the facade on a real document.
class TestFacadeArrange : public QObject
{
    Q_OBJECT

private:
    // Rounds to three decimals so that float results can be compared with whole numbers: 4.9999995
    // becomes 5000 / 1000 = 5.
    static QPointF rounded(QPointF p) { return QPointF(std::round(p.x() * 1000) / 1000, std::round(p.y() * 1000) / 1000); }

private slots:
    // The expected factors are the new length divided by the old one, 20 / 10 = 2. With the ratio
    // kept, a box scales both axes by that factor, but a line keeps 1 on the axis where it has no
    // extent, since no factor can be derived from a length of 0. Setting the width of a vertical
    // line is therefore expected to emit nothing.
    void resizeAxes_data()
    {
        QTest::addColumn<QSizeF>("size");   // of the selection
        QTest::addColumn<bool>("width");    // set the width (else the height)
        QTest::addColumn<float>("value");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("emits");
        QTest::addColumn<float>("sx");
        QTest::addColumn<float>("sy");
        QTest::addColumn<int>("selectionSignals");
        QTest::newRow("vertical line, width") << QSizeF(0, 10) << true << 5.f << false << false << 1.f << 1.f << 0;
        QTest::newRow("vertical line, height kept") << QSizeF(0, 10) << false << 20.f << true << true << 1.f << 2.f << 0;
        QTest::newRow("horizontal line, width kept") << QSizeF(10, 0) << true << 20.f << true << true << 2.f << 1.f << 0;
        QTest::newRow("box, width kept") << QSizeF(10, 5) << true << 20.f << true << true << 2.f << 2.f << 1;
        QTest::newRow("box, height alone") << QSizeF(10, 5) << false << 10.f << false << true << 1.f << 2.f << 0;
        // The factor here is 10 / 10 = 1, so no scale command is expected, yet one
        // selectionChanged still counts.
        QTest::newRow("same width") << QSizeF(10, 5) << true << 10.f << true << false << 1.f << 1.f << 1;
    }

    void resizeAxes()
    {
        QFETCH(QSizeF, size);
        QFETCH(bool, width);
        QFETCH(float, value);
        QFETCH(bool, keep);
        QFETCH(bool, emits);
        QFETCH(float, sx);
        QFETCH(float, sy);
        QFETCH(int, selectionSignals);
        FacadeFixture f;
        CObjVector* obj = f.doc.createObjVector();
        // A size with one zero side is built as a line from the origin, so that the selection
        // really has no extent on that axis.
        if (size.width() == 0 || size.height() == 0)
            obj->AppendLine(0, 0, float(size.width()), float(size.height()));
        else
            obj->AppendRectangle(float(size.width()), float(size.height()), 0, 0);
        f.doc.addObjItem(obj);
        // Attached after the object is added, so selection changes caused by adding it are not
        // counted.
        QSignalSpy selection(f.scene(), &QGraphicsScene::selectionChanged);
        if (width)
            f.view->setObjectsWidth(value, keep, 1);
        else
            f.view->setObjectsHeight(value, keep, 1);
        QCOMPARE(selection.size(), selectionSignals);
        QCOMPARE(f.maps.size(), emits ? 1 : 0);
        // Without a command there is no first map to read, so rows that expect none end here.
        if (!emits)
            return;
        const QVariantMap m = f.maps.first();
        QCOMPARE(m.value(UndoKey::CmdTypeKey).toInt(), UndoKey::CMD_OBJ_SCALE);
        QCOMPARE(m.value(UndoKey::ScaleScaleX).toFloat(), sx);
        QCOMPARE(m.value(UndoKey::ScaleScaleY).toFloat(), sy);
        // Reads back only the side that was set; the other side is covered by the scale factors
        // above.
        QCOMPARE(width ? f.sel()->GetWidth() : f.sel()->GetHeight(), value);
    }

    void moveSelection()
    {
        FacadeFixture f;
        f.addRect(10, 10, 0, 0);
        // The rectangle is centred at (0, 0), so this asks for a move of a millionth of a
        // millimetre. It has to count as no move and leave no undo step.
        f.view->setObjectsPos(0.000001f, 0);
        QVERIFY(f.maps.isEmpty());
        // This call takes a distance, not a target. Starting from centre (0, 0), the offset (5,
        // -2) is also the new position, which the command and the selection must both report.
        f.view->setObjectsPosOffset(5, -2);
        QCOMPARE(f.maps.size(), 1);
        QCOMPARE(f.maps.first().value(UndoKey::CmdTypeKey).toInt(), UndoKey::OBJ_MOVE);
        QCOMPARE(rounded(f.maps.first().value(UndoKey::MoveNewPos).toPointF()), QPointF(5, -2));
        float cx = 0, cy = 0;
        f.sel()->GetCenterPos(cx, cy);
        QCOMPARE(rounded(QPointF(cx, cy)), QPointF(5, -2));
        QCOMPARE(f.view->getSelCount(), 1);
    }

    void pens()
    {
        FacadeFixture f;
        CObjBase* a = f.addRect(5, 5, -10, 0);
        CObjBase* b = f.addRect(5, 5, 10, 0);
        // Set directly on the object, past the facade, so that the two objects start with
        // different pens. The old pen list must then be {1, 0}, in selection order, which is what
        // an undo needs to give each object its own pen back.
        a->m_nPenNumber = 1;
        f.select({a, b});
        f.view->setObjectsPen(3);
        QCOMPARE(a->m_nPenNumber, 3);
        QCOMPARE(b->m_nPenNumber, 3);
        QCOMPARE(f.view->getObjectsPen(), 3);
        QCOMPARE(f.maps.size(), 1);
        QCOMPARE(f.maps.first().value(UndoKey::SetPenOldPenList).toList(), (QVariantList{1, 0}));
        QCOMPARE(f.maps.first().value(UndoKey::SetPenNewPen).toInt(), 3);
        // A pen the document does not have is refused.
        f.view->setObjectsPen(8);
        QCOMPARE(a->m_nPenNumber, 3);
        QCOMPARE(f.maps.size(), 1);

        // An empty selection reads as pen 0. Setting a pen on it still emits a command, with an
        // empty old pen list: had none been emitted, last() would be the earlier map, whose list
        // has two entries.
        f.sel()->Clear();
        QCOMPARE(f.view->getObjectsPen(), 0);
        f.view->setObjectsPen(2);
        QCOMPARE(f.maps.last().value(UndoKey::SetPenOldPenList).toList().size(), 0);
    }

    // Top gives the truncated highest z plus 1, so 3.7 becomes 3 + 1 = 4; bottom gives the
    // truncated lowest z minus 1, so 1.2 becomes 1 - 1 = 0. Objects raised together share the new
    // value. Up and down trade places with the neighbour, again truncating the value the selected
    // object receives: at 1.5 below 2.5 it gets 2, and the neighbour gets 1.5. With two objects
    // selected, or no neighbour in that direction, nothing changes.
    void zOrder_data()
    {
        QTest::addColumn<QList<double>>("z");       // of the items
        QTest::addColumn<QList<int>>("selected");   // indices into z
        QTest::addColumn<QString>("op");
        QTest::addColumn<QList<double>>("after");
        QTest::newRow("top truncates") << QList<double>{3.7, 1.2} << QList<int>{1} << "top" << QList<double>{3.7, 4};
        QTest::newRow("bottom truncates") << QList<double>{3.7, 1.2} << QList<int>{0} << "bottom" << QList<double>{0, 1.2};
        QTest::newRow("top, two share z") << QList<double>{5, 1, 2} << QList<int>{1, 2} << "top" << QList<double>{5, 6, 6};
        QTest::newRow("up swaps") << QList<double>{2.5, 1.5} << QList<int>{1} << "up" << QList<double>{1.5, 2};
        QTest::newRow("up with two selected") << QList<double>{2, 1, 0} << QList<int>{1, 2} << "up" << QList<double>{2, 1, 0};
        QTest::newRow("up on top") << QList<double>{2, 1} << QList<int>{0} << "up" << QList<double>{2, 1};
        QTest::newRow("down swaps") << QList<double>{2, 1} << QList<int>{0} << "down" << QList<double>{1, 2};
        QTest::newRow("down on bottom") << QList<double>{2, 1} << QList<int>{1} << "down" << QList<double>{2, 1};
    }

    void zOrder()
    {
        QFETCH(QList<double>, z);
        QFETCH(QList<int>, selected);
        QFETCH(QString, op);
        QFETCH(QList<double>, after);
        FacadeFixture f;
        QList<CObjBase*> objs;
        for (double v : z) {
            CObjBase* o = f.addRect(5, 5, 0, 0);
            // Replaces the z that adding the object gave it, so the table's values decide the
            // stacking.
            o->setZValue(v);
            objs.append(o);
        }
        // Starts from an empty selection, so that only the row's indices are selected when the
        // operation runs.
        f.scene()->clearSelection();
        for (int i : selected)
            objs.at(i)->setSelected(true);
        if (op == QLatin1String("top"))
            f.view->objMoveTop();
        else if (op == QLatin1String("bottom"))
            f.view->objMoveBottom();
        else if (op == QLatin1String("up"))
            f.view->objMoveUp();
        else
            f.view->objMoveDown();
        for (int i = 0; i < objs.size(); ++i)
            QCOMPARE(objs.at(i)->zValue(), after.at(i));
        // Stacking changes are expected to send no undo command through this signal.
        QVERIFY(f.maps.isEmpty());
    }

    // The three boxes together span x 0 to 50 and y -15 to 25, so the common centre is (25, 5).
    // Aligning right puts each centre at 50 - 5 = 45, and aligning to the top at 25 - 5 = 20.
    // Distributing keeps the two outer boxes and moves the middle one halfway: x (5 + 45) / 2 = 25
    // for the second box, but y (-10 + 20) / 2 = 5 for the first, because the middle box is found
    // by position and not by selection order.
    void align_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<QPointF>>("centres"); // after, of the three 10 x 10 boxes
        QTest::addColumn<int>("moved");
        // Boxes centred at (5, 0), (15, 20) and (45, -10).
        QTest::newRow("left") << 0 << QList<QPointF>{{5, 0}, {5, 20}, {5, -10}} << 3;
        QTest::newRow("right") << 1 << QList<QPointF>{{45, 0}, {45, 20}, {45, -10}} << 3;
        QTest::newRow("top") << 2 << QList<QPointF>{{5, 20}, {15, 20}, {45, 20}} << 3;
        QTest::newRow("bottom") << 3 << QList<QPointF>{{5, -10}, {15, -10}, {45, -10}} << 3;
        QTest::newRow("centre") << 4 << QList<QPointF>{{25, 5}, {25, 5}, {25, 5}} << 3;
        QTest::newRow("horizontal centre line") << 5 << QList<QPointF>{{5, 5}, {15, 5}, {45, 5}} << 3;
        QTest::newRow("vertical centre line") << 6 << QList<QPointF>{{25, 0}, {25, 20}, {25, -10}} << 3;
        QTest::newRow("distribute horizontally") << 7 << QList<QPointF>{{5, 0}, {25, 20}, {45, -10}} << 1;
        QTest::newRow("distribute vertically") << 8 << QList<QPointF>{{5, 5}, {15, 20}, {45, -10}} << 1;
        QTest::newRow("unknown kind") << 9 << QList<QPointF>{{5, 0}, {15, 20}, {45, -10}} << 0;
    }

    void align()
    {
        QFETCH(int, kind);
        QFETCH(QList<QPointF>, centres);
        QFETCH(int, moved);
        FacadeFixture f;
        CObjBase* a = f.addRect(10, 10, 5, 0);
        CObjBase* b = f.addRect(10, 10, 15, 20);
        CObjBase* c = f.addRect(10, 10, 45, -10);
        f.select({a, b, c});
        f.view->objectsAlign(kind);
        const QList<CObjBase*> objs{a, b, c};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(rounded(FacadeFixture::centre(objs.at(i))), centres.at(i));
        // One command is expected in every row, including the unknown kind, where its three lists
        // are empty. The lists must have equal length because object, old position and new
        // position belong together by index.
        QCOMPARE(f.maps.size(), 1);
        const QVariantMap m = f.maps.first();
        QCOMPARE(m.value(UndoKey::CmdTypeKey).toInt(), UndoKey::CMD_OBJ_ALIGN);
        QCOMPARE(m.value(UndoKey::CommonObjList).toList().size(), moved);
        QCOMPARE(m.value(UndoKey::CommonObjOldPosList).toList().size(), moved);
        QCOMPARE(m.value(UndoKey::CommonObjNewPosList).toList().size(), moved);
    }

    // Two boxes leave nothing between the outer ones to move. The command is still sent, with an
    // empty object list.
    void distributeNeedsThree()
    {
        FacadeFixture f;
        CObjBase* a = f.addRect(10, 10, 5, 0);
        CObjBase* b = f.addRect(10, 10, 45, 0);
        f.select({a, b});
        f.view->objectsAlign(7);
        QCOMPARE(f.maps.size(), 1);
        QVERIFY(f.maps.first().value(UndoKey::CommonObjList).toList().isEmpty());
    }

    void copyObjects()
    {
        FacadeFixture f;
        f.view->createText(QStringLiteral("A"));
        // The selection is indexed from 1 here, so this is the single selected text.
        CObjBase* text = f.sel()->GetObjectPtr(1);
        f.view->copy({text});
        QCOMPARE(f.lists.size(), 1);
        QCOMPARE(f.lists.first().size(), 1);
        CObjBase* dup = FacadeFixture::objectAt(f.lists.first().first().value(UndoKey::CommonObjList).toList().value(0));
        QVERIFY(dup && dup != text);
        QCOMPARE(rounded(FacadeFixture::centre(dup) - FacadeFixture::centre(text)), QPointF(5, 5));
        // Copying leaves the source selected, not the copy. The copy is shifted by (5, 5) and
        // takes number 1, as the second object made in this document.
        QCOMPARE(f.sel()->GetObjList(), QList<CObjBase*>{text});
        QCOMPARE(dup->getObjectName(), QStringLiteral("T-1"));

        // One member of a group copies the whole group as a new group.
        f.lists.clear();
        CObjBase* r1 = f.addRect(5, 5, -20, 0);
        CObjBase* r2 = f.addRect(5, 5, 20, 0);
        GroupManage::getInstance()->createGroup({r1, r2});
        f.view->copy({r1});
        QCOMPARE(f.lists.size(), 1);
        // The batch has two commands in this order: the new objects, then the group that holds
        // them. The old group stays, which makes two groups in the end.
        QCOMPARE(f.lists.first().size(), 2);
        QCOMPARE(f.lists.first().at(0).value(UndoKey::CommonObjList).toList().size(), 2);
        QCOMPARE(f.lists.first().at(1).value(UndoKey::CmdTypeKey).toInt(), UndoKey::CMD_OBJ_GROUP);
        QCOMPARE(f.lists.first().at(1).value(GroupKey::GroupNewGroupList).toList().size(), 1);
        QCOMPARE(GroupManage::getInstance()->getAllGroup().size(), 2);
    }

    // The rectangle covers x -15 to -5 and the circle x 5 to 15, so the shapes do not touch and
    // the combined object must span -15 to 15. The batch starts with the new object and ends with
    // the deletion of the sources. The sources have left the document by then, so the test frees
    // them itself.
    void combine()
    {
        FacadeFixture f;
        CObjBase* rect = f.addRect(10, 10, -10, 0);
        CObjVector* circle = f.doc.createObjVector();
        circle->AppendCircle(10, 0, 5);
        f.doc.addObjItem(circle);
        f.select({rect, circle});
        f.view->objCombine();
        const QList<CObjBase*> left = f.doc.getObjList(0);
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first()->getProperty().value(ObjKey::FillMode).toInt(), 1);
        const NM_RECT r = FacadeFixture::box(left.first());
        QVERIFY(qAbs(r.fLeft + 15) < 0.05 && qAbs(r.fRight - 15) < 0.05);
        QCOMPARE(f.lists.size(), 1);
        QCOMPARE(f.lists.first().first().value(UndoKey::CmdTypeKey).toInt(), UndoKey::OBJ_NEW);
        QCOMPARE(f.lists.first().last().value(UndoKey::CmdTypeKey).toInt(), UndoKey::OBJ_DELETE);
        delete rect; // held by the (absent) undo command
        delete circle;

        f.lists.clear();
        f.view->objCombine(); // one object selected
        QVERIFY(f.lists.isEmpty());
    }

    void groupAndUngroup()
    {
        FacadeFixture f;
        CObjBase* a = f.addRect(5, 5, -20, 0);
        CObjBase* b = f.addRect(5, 5, 0, 0);
        CObjBase* c = f.addRect(5, 5, 20, 0);
        GroupManage::getInstance()->createGroup({a, b});
        // One member of the existing group is selected with an outsider. Grouping them must
        // dissolve the old group and create one new group, both within a single command, so that
        // one undo restores the earlier grouping.
        f.select({b, c});
        f.view->objGroup();
        QCOMPARE(f.maps.size(), 1);
        QCOMPARE(f.maps.first().value(UndoKey::CmdTypeKey).toInt(), UndoKey::CMD_OBJ_GROUP);
        QCOMPARE(f.maps.first().value(GroupKey::GroupDelGroupList).toList().size(), 1);
        QCOMPARE(f.maps.first().value(GroupKey::GroupNewGroupList).toList().size(), 1);

        f.select({c});
        f.view->objUnGroup();
        QCOMPARE(f.maps.size(), 2);
        QCOMPARE(f.maps.last().value(GroupKey::GroupDelGroupList).toList().size(), 1);
        QVERIFY(!f.maps.last().contains(GroupKey::GroupNewGroupList));
        f.view->objUnGroup(); // nothing grouped any more: only the kind
        QCOMPARE(f.maps.last().keys(), QStringList{QStringLiteral("CmdType")});

        f.select({a});
        f.view->objGroup();
        // The count of 3 comes from the ungroup call that found nothing, which still sent a map.
        // Grouping a single object adds no fourth one.
        QCOMPARE(f.maps.size(), 3);
    }

    void freehandPath()
    {
        FacadeFixture f;
        // The field is 100 mm over 1000 canvas units, so 10 units make 1 mm and (500, 500) is the
        // centre. The corners (0, 0) and (1000, 1000) become (-50, 50) and (50, -50), which gives
        // a box from -50 with width 100.
        f.view->pathMoveTo(0, 0);
        f.view->pathLineTo(1000, 1000);
        const QVariantMap box = f.view->getPathBoxRect();
        QCOMPARE(box.value(QStringLiteral("x")).toDouble(), -50.0);
        QCOMPARE(box.value(QStringLiteral("y")).toDouble(), -50.0);
        QCOMPARE(box.value(QStringLiteral("width")).toDouble(), 100.0);

        // Lines run from the last move-to point.
        f.view->clearPath();
        f.view->pathMoveTo(500, 500);   // (0, 0) mm
        f.view->pathLineTo(600, 500);   // (10, 0)
        f.view->pathLineTo(500, 400);   // (0, 10)
        f.view->createPath();
        CObjBase* fan = f.sel()->GetObjectPtr(1);
        // Two separate lines, both starting at (0, 0) mm. Canvas y 400 lies 100 units above the
        // centre and so becomes y = 10 mm. Had the first stroke not been cleared, the box would
        // reach to -50.
        QCOMPARE(fan->getPathList().size(), 2);
        QVERIFY(f.maps.isEmpty());
        const NM_RECT r = FacadeFixture::box(fan);
        QVERIFY(qAbs(r.fLeft) < 0.05 && qAbs(r.fRight - 10) < 0.05 && qAbs(r.fTop - 10) < 0.05);
    }

    void selectedText_data()
    {
        QTest::addColumn<int>("field");        // mm
        QTest::addColumn<double>("rightLimit"); // mm: the whole half of the field
        QTest::newRow("100 mm field") << 100 << 50.0;
        // The half of an odd width is taken whole: 37 mm, not 37.5.
        QTest::newRow("75 mm field") << 75 << 37.0;
    }

    void selectedText()
    {
        QFETCH(int, field);
        QFETCH(double, rightLimit);
        FacadeFixture f;
        // The global configuration and the document both need the same field size; the limit
        // tested below depends on it.
        GlobalCfg::getInstance()->Init(field, field, 1000, 1000);
        f.doc.setDevSize(field, field);
        QCOMPARE(f.view->getSelObjText(), QString());
        // A selected rectangle has no text, so the result is the same empty string as with no
        // selection.
        f.addRect(5, 5, 0, 0);
        QCOMPARE(f.view->getSelObjText(), QString());
        f.view->createText(QStringLiteral("A"));
        QCOMPARE(f.view->getSelObjText(), QStringLiteral("A"));
        // Too long for the field: shrunk to the field width, kept inside.
        f.view->setSelObjText(QStringLiteral("WWWWWWWWWWWW"));
        QCOMPARE(f.view->getSelObjText(), QStringLiteral("WWWWWWWWWWWW"));
        QVERIFY(f.sel()->GetWidth() <= field + 0.01f);
        NM_RECT r;
        f.sel()->GetBoundingBox(r);
        // The tolerance is small enough to tell the two limits apart: a 75 mm wide text centred on
        // the origin would end at 37.5 mm and fail against 37 + 0.01.
        QVERIFY2(r.fRight <= rightLimit + 0.01, qPrintable(QString::number(r.fRight)));
    }
};

// Provides main() and runs the slots. The .moc include after it is needed because the Q_OBJECT
// class is declared in a .cpp; without it the meta-object code would be missing at link time.
QTEST_MAIN(TestFacadeArrange)
#include "tst_facadearrange.moc"
