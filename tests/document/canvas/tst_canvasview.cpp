/*
 * Sends presses, moves and wheel events to the canvas view and checks the selection frame, its
 * handles, the geometry that results and the signals sent. The frame is worked out when the view
 * paints, so a test paints first, takes handle positions from the frame and only then presses. A
 * finished drag is reported once by the view's cmdObjSignal, with a map holding what undo needs,
 * while the facade's signal of the same name stays silent. Scene coordinates have 10 units to the
 * mm with y growing downwards; document boxes are in mm with y growing upwards.
 */
#include <QGraphicsRectItem>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include "app/services/globalcfg.h"
#include "common/camera_standin.h"
#include "common/document_canvasfixture.h"
#include "common/document_fixture.h"
#include "common/meshfiles.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"
#include "document/canvas/qtrulebar.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjbase.h"
#include "objects/cobjimage.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/selectbuffer.h"

// The canvas driven as a user does: handles, drags, wheel, hover, pan and
// the camera overlay, on a real document and facade.
class TestCanvasView : public QObject
{
    Q_OBJECT

private:
    // A 10 mm cube imported and selected.
    static void importModel(CanvasFixture& f)
    {
        const QString path = f.app.filePath("cube.stl");
        QVERIFY(MeshFiles::write(path, MeshFiles::binaryStl(MeshFiles::cube(10))));
        f.edit->import3DFile(path, false);
    }
    // Paints before reading, because selFrame otherwise still describes the selection of the last
    // paint.
    static QRectF frameOf(CanvasFixture& f)
    {
        f.paint();
        return f.view()->selFrame();
    }
    // Box of the selected objects in mm, taken without changing the selection.
    static NM_RECT box(CanvasFixture& f)
    {
        NM_RECT b;
        f.doc->getSelectBuffer()->GetBoundingBox(b);
        return b;
    }

private slots:
    void handleSquares_data();
    void handleSquares();
    void smallSelectionFrame();
    void pressOrder_data();
    void pressOrder();
    void handlesHiddenForModel();
    void frameFollowsSelection_data();
    void frameFollowsSelection();
    void frameOfPaintedItems_data();
    void frameOfPaintedItems();
    void plainDragIsOneUndoStep_data();
    void plainDragIsOneUndoStep();
    void rubberBandSendsNothing();
    void rotateDragAcrossZero();
    void resizeDrag_data();
    void resizeDrag();
    void resizePastLeftEdge();
    void wheelZoom_data();
    void wheelZoom();
    void zoomLeavesGeometryAlone();
    void hoverCursors();
    void middlePan();
    void rulersFollowView();
    void cameraOverlay();
    void screenshot();
};

// The edge e is 30 divided by the scale and rounded down, so that handles keep about the same size
// on screen: at scale 7, 30 / 7 gives 4. The offset f is half of e, again rounded down, so 15
// gives 7. Above scale 30 both become 0 and the squares are empty.
void TestCanvasView::handleSquares_data()
{
    QTest::addColumn<double>("m11");
    QTest::addColumn<int>("e");
    QTest::addColumn<int>("f");
    QTest::newRow("scale 1") << 1.0 << 30 << 15;
    QTest::newRow("zoomed out 0.5") << 0.5 << 60 << 30;
    QTest::newRow("zoomed in 2") << 2.0 << 15 << 7;
    QTest::newRow("zoomed in 7") << 7.0 << 4 << 2;
    QTest::newRow("beyond the handle size") << 31.0 << 0 << 0;
}

void TestCanvasView::handleSquares()
{
    QFETCH(double, m11);
    QFETCH(int, e);
    QFETCH(int, f);
    const QRectF frame(100, 200, 300, 50);
    QRectF del, rot, lock, resize;
    MyGraphicsView::handleRects(frame, m11, del, rot, lock, resize);
    // Each square starts f units above and left of its corner: delete at the top left, rotate at
    // the top right, lock at the bottom left, resize at the bottom right. With an odd edge such as
    // 15 it reaches 7 units to one side of the corner and 8 to the other.
    QCOMPARE(del, QRectF(100 - f, 200 - f, e, e));
    QCOMPARE(rot, QRectF(400 - f, 200 - f, e, e));
    QCOMPARE(lock, QRectF(100 - f, 250 - f, e, e));
    QCOMPARE(resize, QRectF(400 - f, 250 - f, e, e));
}

void TestCanvasView::smallSelectionFrame()
{
    // 10 x 10 units grown by 1 a side = 12, then by int((38 - 12) / 2) = 13 a side.
    QGraphicsScene scene;
    // No pen, because a pen's width would be added to the item's bounding rectangle and shift the
    // expected numbers.
    QGraphicsRectItem* item = scene.addRect(0, 0, 10, 10, QPen(Qt::NoPen));
    QGraphicsRectItem* wide = scene.addRect(0, 0, 100, 10.5, QPen(Qt::NoPen));
    QCOMPARE(MyGraphicsView::selectionFrame({item}), QRectF(-14, -14, 38, 38));
    // Truncated growth: height 12.5 grows by 12 a side to 36.5, width stays.
    QCOMPARE(MyGraphicsView::selectionFrame({wide}), QRectF(-1, -13, 102, 36.5));
}

void TestCanvasView::pressOrder_data()
{
    // A line's frame is only 38 units high; at scale 0.5 the 60-unit handle
    // squares overlap: delete over lock, rotate over resize.
    QTest::addColumn<double>("fx");
    QTest::addColumn<double>("fy");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("dragType");
    // Half the height is 19 units from both left corners, within the 30 units a square reaches, so
    // the order of the tests decides.
    QTest::newRow("delete over lock") << 0.0 << 0.5 << true << 0;
    QTest::newRow("rotate over resize") << 1.0 << 0.5 << false << 1;
    // 1.7 times 38 is 64.6 units below the top: out of reach of the upper square, but only 26.6
    // below the lower corner and so still inside the lower one.
    QTest::newRow("lock alone") << 0.0 << 1.7 << false << 0;
    QTest::newRow("resize alone") << 1.0 << 1.7 << false << 2;
}

// dragType is 0 without a drag, 1 while rotating and 2 while resizing. Delete and lock act without
// starting a drag.
void TestCanvasView::pressOrder()
{
    QFETCH(double, fx);
    QFETCH(double, fy);
    QFETCH(bool, deleted);
    QFETCH(int, dragType);
    CanvasFixture f;
    f.edit->createLine();
    const QRectF fr = frameOf(f);
    QCOMPARE(fr.height(), 38.0);
    // Created after the line, so that only signals caused by the press are counted.
    QSignalSpy listSpy(f.edit, &EditObjectView::cmdObjListSignal);
    const QPoint p = f.toView(QPointF(fr.x() + fx * fr.width(), fr.y() + fy * fr.height()));
    f.press(p);
    // The line is the only item in the scene, so an empty scene means it was deleted.
    QCOMPARE(f.doc->getScene()->items().isEmpty(), deleted);
    QCOMPARE(f.view()->dragType(), dragType);
    if (deleted)
        QCOMPARE(listSpy.count(), 1);
    else
        QCOMPARE(f.doc->getScene()->selectedItems().size(), 1); // the scene never saw the press
    f.release(p);
    QCOMPARE(f.view()->dragType(), 0);
}

// An imported model can be deleted from the frame, but not rotated, locked or resized there.
void TestCanvasView::handlesHiddenForModel()
{
    CanvasFixture f;
    importModel(f);
    QCOMPARE(f.doc->getScene()->selectedItems().size(), 1);
    const QRectF fr = frameOf(f);
    QVERIFY(f.view()->isDelHandleShown());
    QVERIFY(!f.view()->isRotateHandleShown());
    QVERIFY(!f.view()->isLockHandleShown());
    QVERIFY(!f.view()->isResizeHandleShown());
    // This is where the resize handle would be; a hidden handle must not react to a press either.
    f.press(f.toView(fr.bottomRight()));
    QCOMPARE(f.view()->dragType(), 0);
}

void TestCanvasView::frameFollowsSelection_data()
{
    QTest::addColumn<QString>("change");
    for (const char* c : {"other item", "cleared", "deleted", "moved", "model added", "model dropped"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

// The frame and its handles are drawn from the selection the canvas saw at
// its last paint: after any change the next paint must show the new one.
void TestCanvasView::frameFollowsSelection()
{
    QFETCH(QString, change);
    CanvasFixture f;
    QGraphicsScene* scene = f.doc->getScene();
    importModel(f);
    QCOMPARE(scene->selectedItems().size(), 1);
    QGraphicsItem* model = scene->selectedItems().first();
    // Plain scene items are enough here, as the frame depends on the scene's selection and not on
    // document objects.
    auto* a = scene->addRect(100, 100, 80, 40);
    auto* b = scene->addRect(600, 500, 40, 80);
    // Without this flag setSelected has no effect on an item.
    for (QGraphicsItem* it : {static_cast<QGraphicsItem*>(a), static_cast<QGraphicsItem*>(b)})
        it->setFlag(QGraphicsItem::ItemIsSelectable);
    scene->clearSelection();
    a->setSelected(true);
    // The model has to be in the first paint for this case, so that dropping it brings the hidden
    // handles back.
    if (change == "model dropped")
        model->setSelected(true);
    // This paint gives the view an old frame to hold on to; without it the change below could not
    // expose a stale one.
    frameOf(f);
    QVERIFY(f.view()->isSelFrameShown());

    if (change == "other item") {
        a->setSelected(false);
        b->setSelected(true);
    } else if (change == "cleared") {
        scene->clearSelection();
    } else if (change == "deleted") {
        // Deleting an item also takes it out of the scene and its selection, so nothing is
        // selected at the next paint.
        delete a;
    } else if (change == "moved") {
        a->moveBy(50, -30);
    } else if (change == "model added") {
        model->setSelected(true);
    } else if (change == "model dropped") {
        model->setSelected(false);
    }

    const QRectF fr = frameOf(f);
    const QList<QGraphicsItem*> now = scene->selectedItems();
    QCOMPARE(f.view()->isSelFrameShown(), !now.isEmpty());
    if (now.isEmpty())
        return;
    // The expected frame is computed afresh from the items now selected, independent of what the
    // view remembers.
    QCOMPARE(fr, MyGraphicsView::selectionFrame(now));
    // One model among the selected items is enough to hide the rotate handle for all of them.
    QCOMPARE(f.view()->isRotateHandleShown(), !now.contains(model));
}

void TestCanvasView::frameOfPaintedItems_data()
{
    QTest::addColumn<QString>("change");
    for (const char* c : {"none", "one off screen", "one moved", "one deselected", "one more"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

// Where every selected item was painted, the frame comes from what the
// paint saw of them; else each is asked. Either way it is the frame of the
// selection as it is at that paint.
void TestCanvasView::frameOfPaintedItems()
{
    QFETCH(QString, change);
    CanvasFixture f;
    Document& doc = *f.doc;
    QGraphicsScene* scene = doc.getScene();
    // Text, rectangle, barcode and image, so that the frame is built from several kinds of object
    // with different outlines.
    const QList<CObjBase*> objs{addText(doc, "A7", -30, 10), addRect(doc, 12, 5, 20, -15),
                                addBarCode(doc, "42", 5, 25), addImage(doc, -10, -30)};
    // Selected only in the last case, where it joins a selection that has already been painted
    // once.
    CObjBase* spare = addText(doc, "Q", 35, 35);
    scene->clearSelection();
    for (CObjBase* o : objs)
        o->setSelected(true);
    frameOf(f);
    QVERIFY(f.view()->isSelFrameShown());

    // An object outside the viewport is not painted, so this case needs the frame to be found by
    // asking the items.
    if (change == "one off screen")
        objs.at(0)->Offset(400, 0, true);
    else if (change == "one moved")
        objs.at(1)->Offset(7.3f, -4.1f, true);
    else if (change == "one deselected")
        objs.at(2)->setSelected(false);
    else if (change == "one more")
        spare->setSelected(true);

    const QRectF fr = frameOf(f);
    const QList<QGraphicsItem*> now = scene->selectedItems();
    // Confirms that the change took effect: 3 after deselecting one, 5 after adding the spare,
    // otherwise 4.
    QCOMPARE(now.size(), change == "one deselected" ? 3 : change == "one more" ? 5 : 4);
    QVERIFY(f.view()->isSelFrameShown());
    QCOMPARE(fr, MyGraphicsView::selectionFrame(now));
    // Makes sure the object really left the viewport; if it were still visible, the case would
    // only repeat the painted one.
    if (change == "one off screen")
        QVERIFY(!f.view()->viewport()->rect().contains(f.toView(objs.at(0)->sceneBoundingRect().center())));
}

// At the fixture's scale of 0.5 a pixel covers 2 scene units or 0.2 mm, so 100 pixels make 20 mm.
// The second row shows that a move is not stopped at the edge of the field.
void TestCanvasView::plainDragIsOneUndoStep_data()
{
    QTest::addColumn<int>("dxPixels");
    QTest::addColumn<double>("dxMm");
    QTest::newRow("inside the field") << 100 << 20.0;
    QTest::newRow("past the field edge") << 400 << 80.0;
}

void TestCanvasView::plainDragIsOneUndoStep()
{
    QFETCH(int, dxPixels);
    QFETCH(double, dxMm);
    CanvasFixture f;
    f.edit->createRect();
    f.paint();
    // Both signals are watched from after the square is created, so creating it does not count.
    QSignalSpy viewSpy(f.view(), &MyGraphicsView::cmdObjSignal);
    QSignalSpy editSpy(f.edit, &EditObjectView::cmdObjSignal);
    // On the square's left outline, clear of the handles.
    const QPoint from = f.toView(QPointF(350, 500));
    f.drag(from, from + QPoint(dxPixels, 0), 8);
    // One report in total: if the facade announced the move as well, a single drag would be
    // recorded twice.
    QCOMPARE(editSpy.count(), 0);
    QCOMPARE(viewSpy.count(), 1);
    const QVariantMap map = viewSpy.first().first().toMap();
    QCOMPARE(map.value("CmdType").toInt(), 3);
    const QPointF oldPos = map.value("MoveOldPos").toPointF();
    const QPointF newPos = map.value("MoveNewPos").toPointF();
    // The square was created at the origin, so the old position is zero and the new one equals the
    // distance moved.
    QVERIFY(qAbs(oldPos.x()) < 1e-3 && qAbs(oldPos.y()) < 1e-3);
    // The tolerance of 0.3 mm is a little more than one pixel.
    QVERIFY2(qAbs(newPos.x() - dxMm) < 0.3, qPrintable(QString::number(newPos.x())));
    QVERIFY(qAbs(newPos.y()) < 1e-3);

    // A click that does not move records nothing.
    const QPoint at = f.toView(QPointF(350 + dxMm * 10, 500));
    // Pressed on the outline where the drag left it: after 20 mm that is x = 350 + 200 = 550.
    f.press(at);
    f.release(at);
    QCOMPARE(viewSpy.count(), 1);
}

// A rubber band is also a press, moves and a release with a selection at the end, and must not be
// taken for a move of that selection.
void TestCanvasView::rubberBandSendsNothing()
{
    CanvasFixture f;
    f.edit->createRect();
    f.paint();
    QSignalSpy viewSpy(f.view(), &MyGraphicsView::cmdObjSignal);
    const QPoint edge = f.toView(QPointF(350, 500));
    // A real move first, so the view has a finished drag and its positions behind it when the
    // rubber band starts.
    f.drag(edge, edge + QPoint(50, 0));
    QCOMPARE(viewSpy.count(), 1);
    // Empty canvas to beyond the square: a rubber band selecting the same square.
    f.drag(f.toView(QPointF(-200, -200)), f.toView(QPointF(1200, 1200)), 6);
    // The band ends with the same square selected as before, the case in which comparing
    // selections alone would not tell the two gestures apart.
    QCOMPARE(f.doc->getScene()->selectedItems().size(), 1);
    QCOMPARE(viewSpy.count(), 1);
}

// The recorded angle has to be the final one between 0 and 360, measured clockwise. Ending 5
// degrees counter-clockwise of the press therefore gives 355, and not the sum of the steps or -5.
void TestCanvasView::rotateDragAcrossZero()
{
    CanvasFixture f;
    f.edit->createRect();
    const QRectF fr = frameOf(f);
    const NM_RECT before = box(f);
    QSignalSpy viewSpy(f.view(), &MyGraphicsView::cmdObjSignal);
    QSignalSpy editSpy(f.edit, &EditObjectView::cmdObjSignal);
    const QPointF o = fr.center();
    // Half the diagonal of a square frame, so the pointer circles the centre at the distance of
    // the corner it pressed.
    const double r = fr.width() / 2 * 1.4142;
    auto at = [&](double deg) { // counter-clockwise from the press direction on screen
        // The top right corner lies at 45 degrees, which makes deg = 0 the press point. The sine
        // is subtracted below because scene y grows downwards.
        const double a = (45 + deg) * M_PI / 180;
        return f.toView(QPointF(o.x() + r * std::cos(a), o.y() - r * std::sin(a)));
    };
    f.press(f.toView(fr.topRight()));
    QCOMPARE(f.view()->dragType(), 1);
    f.move(at(-10)); // 10 degrees clockwise
    f.move(at(-20));
    f.move(at(5));   // back through the press direction: 355
    f.release(at(5));
    QCOMPARE(editSpy.count(), 0);
    QCOMPARE(viewSpy.count(), 1);
    const QVariantMap map = viewSpy.first().first().toMap();
    QCOMPARE(map.value("CmdType").toInt(), 5);
    const double angle = map.value("RotateAngle").toDouble();
    // Pointer positions are whole pixels, so the angle can be off by a fraction of a degree.
    QVERIFY2(qAbs(angle - 355) < 1.0, qPrintable(QString::number(angle)));
    QCOMPARE(map.value("RotateOffsetX").toFloat(), 0.0f);
    // Undoing the recorded step puts the square back.
    float cx = map.value("RotateCenterX").toFloat();
    float cy = map.value("RotateCenterY").toFloat();
    QVERIFY(qAbs(cx) < 0.5 && qAbs(cy) < 0.5);
    // Turning by -355 is the same as turning by 5, which cancels the recorded rotation about the
    // recorded centre.
    f.doc->getSelectBuffer()->Rotate(-float(angle), cx, cy);
    const NM_RECT after = box(f);
    QVERIFY(qAbs(after.fLeft - before.fLeft) < 0.05);
    QVERIFY(qAbs(after.fTop - before.fTop) < 0.05);
}

void TestCanvasView::resizeDrag_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("aspect lock on") << true;
    QTest::newRow("aspect lock off") << false;
}

// With the lock on, the width follows the pointer and the height keeps the ratio; with it off, the
// axes scale separately. In both cases the top left corner stays where it was.
void TestCanvasView::resizeDrag()
{
    QFETCH(bool, locked);
    CanvasFixture f;
    // The position window's lock button, found by name.
    QWidget positionWnd;
    auto* lock = new QToolButton(&positionWnd);
    lock->setObjectName("btnLock");
    lock->setCheckable(true);
    lock->setChecked(locked);
    f.view()->setInfo(f.edit, reinterpret_cast<PositionWnd*>(&positionWnd));
    f.edit->createRect();
    // The frame has to be read before the drag, since the handle position and the expected size
    // both come from it.
    const QRectF fr = frameOf(f);
    const NM_RECT before = box(f);
    QSignalSpy viewSpy(f.view(), &MyGraphicsView::cmdObjSignal);
    QSignalSpy editSpy(f.edit, &EditObjectView::cmdObjSignal);
    const QPoint from = f.toView(fr.bottomRight());
    // 200 units across but only 100 down: with equal distances a square would end up the same with
    // the lock on or off.
    const QPointF target = fr.bottomRight() + QPointF(200, 100);
    f.drag(from, f.toView(target), 5);
    QCOMPARE(editSpy.count(), 0);
    QCOMPARE(viewSpy.count(), 1);
    const QVariantMap map = viewSpy.first().first().toMap();
    QCOMPARE(map.value("CmdType").toInt(), 4);
    const NM_RECT after = box(f);
    const double w = after.fRight - after.fLeft;
    const double h = after.fTop - after.fBottom;
    // From the fixed top left corner to the pointer, at 10 units to the mm. The 0.3 mm allowed
    // below leaves room for the frame's margin of 1 unit and for whole pixels.
    const double wantW = (target.x() - fr.x()) / 10; // mm
    const double wantH = (target.y() - fr.y()) / 10;
    QVERIFY2(qAbs(w - wantW) < 0.3, qPrintable(QString("%1 %2").arg(w).arg(wantW)));
    if (locked)
        QVERIFY2(qAbs(h - w) < 0.3, "width leads, height follows the ratio");
    else
        QVERIFY2(qAbs(h - wantH) < 0.3, qPrintable(QString("%1 %2").arg(h).arg(wantH)));
    // Top-left corner kept; the map's factors and reference undo the drag.
    QVERIFY(qAbs(after.fLeft - before.fLeft) < 0.05 && qAbs(after.fTop - before.fTop) < 0.05);
    // The factor is new width over old width, and the reference point is the corner that stayed,
    // in mm. Scaling by the inverse about that point restores the old size.
    QVERIFY(qAbs(map.value("ScaleScaleX").toDouble() - w / (before.fRight - before.fLeft)) < 1e-3);
    QVERIFY(qAbs(map.value("ScaleRefX").toDouble() - before.fLeft) < 1e-3);
    QVERIFY(qAbs(map.value("ScaleRefY").toDouble() - before.fTop) < 1e-3);
}

void TestCanvasView::resizePastLeftEdge()
{
    CanvasFixture f;
    QWidget positionWnd;
    auto* lock = new QToolButton(&positionWnd);
    lock->setObjectName("btnLock");
    // Left unchecked, so that width and height each have to reach their own lower limit.
    lock->setCheckable(true);
    f.view()->setInfo(f.edit, reinterpret_cast<PositionWnd*>(&positionWnd));
    f.edit->createRect();
    const QRectF fr = frameOf(f);
    // The pointer ends above and left of the fixed corner, where the distance from it is negative.
    // The size must stop at a minimum instead of turning over or reaching zero.
    f.drag(f.toView(fr.bottomRight()), f.toView(fr.topLeft() - QPointF(100, 100)), 4);
    // One scene unit on each axis: 0.1 mm.
    const NM_RECT after = box(f);
    QVERIFY2(after.fRight - after.fLeft < 0.2, qPrintable(QString::number(after.fRight - after.fLeft)));
    QVERIFY(after.fTop - after.fBottom < 0.2);
}

// Down is the exact inverse of up, so a notch each way returns to the same scale. A purely
// horizontal turn has no vertical part and gives factor 1.
void TestCanvasView::wheelZoom_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<double>("factor");
    QTest::newRow("up") << QPoint(0, 120) << 1.1;
    QTest::newRow("down") << QPoint(0, -120) << 1 / 1.1;
    QTest::newRow("horizontal only") << QPoint(120, 0) << 1.0;
}

void TestCanvasView::wheelZoom()
{
    QFETCH(QPoint, delta);
    QFETCH(double, factor);
    CanvasFixture f;
    const double m11 = f.view()->transform().m11();
    const int h = f.view()->horizontalScrollBar()->value();
    const int v = f.view()->verticalScrollBar()->value();
    const QPoint p(200, 200);
    // The empty point is the pixel delta, so the view has to work from the angle delta, where 120
    // is one notch of a common wheel.
    QWheelEvent ev(QPointF(p), QPointF(f.viewport()->mapToGlobal(p)), QPoint(), delta, Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.viewport(), &ev);
    QVERIFY(qAbs(f.view()->transform().m11() - m11 * factor) < 1e-9);
    // Both axes need the same factor, or shapes would look distorted.
    QVERIFY(qAbs(f.view()->transform().m22() - m11 * factor) < 1e-9);
    // A horizontal turn must not scroll either, which a plain graphics view would do by default.
    if (factor == 1.0) {
        QCOMPARE(f.view()->horizontalScrollBar()->value(), h);
        QCOMPARE(f.view()->verticalScrollBar()->value(), v);
    }
}

// Zooming and repainting change only the view: every object keeps the very
// outline and scene path lists it had (shared, not rebuilt).
void TestCanvasView::zoomLeavesGeometryAlone()
{
    CanvasFixture f;
    f.edit->createText("Zoom 1");
    f.edit->createRect();
    f.paint();
    const QList<CObjBase*> objs = f.doc->getObjList(0);
    QCOMPARE(objs.size(), 2);
    // Copying a Qt list shares its data until one side changes. The copies therefore act as
    // markers: a list rebuilt with equal contents would no longer share and fails the check below.
    QList<QList<QPainterPath>> outlines, scenePaths;
    QList<QRectF> bounds;
    for (CObjBase* o : objs) {
        outlines << o->m_listPath;
        scenePaths << o->m_listScenePath;
        bounds << o->boundingRect();
    }
    const QPoint p(200, 200);
    // Two notches in, one out, then three out in a single event, painting after each so that work
    // done lazily in the paint is caught too.
    for (const QPoint delta : {QPoint(0, 120), QPoint(0, 120), QPoint(0, -120), QPoint(0, -360)}) {
        QWheelEvent ev(QPointF(p), QPointF(f.viewport()->mapToGlobal(p)), QPoint(), delta, Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.viewport(), &ev);
        f.paint();
    }
    for (int i = 0; i < objs.size(); ++i) {
        QVERIFY(objs.at(i)->m_listPath.isSharedWith(outlines.at(i)));
        QVERIFY(objs.at(i)->m_listScenePath.isSharedWith(scenePaths.at(i)));
        // Rectangles are compared by value, since they have no shared data to test.
        QCOMPARE(objs.at(i)->boundingRect(), bounds.at(i));
    }
}

// Moves are sent with no button held. The centre comes last to show that the cursor goes back to
// the arrow after leaving a handle.
void TestCanvasView::hoverCursors()
{
    CanvasFixture f;
    f.edit->createRect();
    const QRectF fr = frameOf(f);
    f.move(f.toView(fr.bottomRight()), 0);
    QCOMPARE(f.view()->cursor().shape(), Qt::SizeFDiagCursor);
    f.move(f.toView(fr.topRight()), 0);
    QCOMPARE(f.view()->cursor().shape(), Qt::BitmapCursor);
    f.move(f.toView(fr.center()), 0);
    QCOMPARE(f.view()->cursor().shape(), Qt::ArrowCursor);
}

void TestCanvasView::middlePan()
{
    CanvasFixture f;
    QScrollBar* hb = f.view()->horizontalScrollBar();
    QScrollBar* vb = f.view()->verticalScrollBar();
    const int h0 = hb->value();
    const int v0 = vb->value();
    const QPoint p(300, 300);
    f.press(p, Qt::MiddleButton);
    QCOMPARE(f.view()->dragMode(), QGraphicsView::ScrollHandDrag);
    f.move(p + QPoint(30, 20), Qt::MiddleButton);
    // The canvas follows the hand, so the scroll bars move by the same number of pixels the other
    // way.
    QCOMPARE(hb->value(), h0 - 30);
    QCOMPARE(vb->value(), v0 - 20);
    // The ruler marker keeps following the pointer while the middle button pans.
    QCOMPARE(f.view()->hRuleBar()->position(), p + QPoint(30, 20));
    f.release(p + QPoint(30, 20), Qt::MiddleButton);
    // Releasing restores rubber band selection; left in hand mode, the next left drag would scroll
    // instead of select.
    QCOMPARE(f.view()->dragMode(), QGraphicsView::RubberBandDrag);
}

void TestCanvasView::rulersFollowView()
{
    CanvasFixture f;
    MyGraphicsView* v = f.view();
    const QPointF p0 = v->mapToScene(QPoint(0, 0));
    // A ruler begins at the scene coordinate shown at the viewport's top left pixel.
    QCOMPARE(v->hRuleBar()->lower(), p0.x());
    QCOMPARE(v->vRuleBar()->lower(), p0.y());
    // The bars are 16 pixels thick and leave the 16 by 16 corner free; the length is the view's
    // less that corner and 1 more pixel.
    QCOMPARE(v->hRuleBar()->geometry(), QRect(16, 0, v->width() - 17, 16));
    QCOMPARE(v->vRuleBar()->geometry(), QRect(0, 16, 16, v->height() - 17));
    v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->value() + 40);
    QCOMPARE(v->hRuleBar()->lower(), v->mapToScene(QPoint(0, 0)).x());
    // Guards against the check above passing only because the view did not scroll.
    QVERIFY(v->hRuleBar()->lower() > p0.x());
}

// Ticks are made by calling updateVideo directly, so the test does not wait for the timer. The
// order matters: the camera is closed at first, then delivers a frame, then is busy, then fails.
void TestCanvasView::cameraOverlay()
{
    CanvasFixture f;
    QTemporaryDir frames;
    MyGraphicsView* v = f.view();
    QSignalSpy errSpy(f.edit, &EditObjectView::devErrorChanged);
    QCOMPARE(v->viewportUpdateMode(), QGraphicsView::FullViewportUpdate);
    v->setVideoVisable(true);
    // Showing the video changes how the viewport is updated as well as starting the timer.
    QCOMPARE(v->viewportUpdateMode(), QGraphicsView::SmartViewportUpdate);
    QVERIFY(v->videoTimer()->isActive());
    QCOMPARE(v->videoTimer()->interval(), 100);

    // Camera closed: ticks change nothing.
    CameraStandIn::close();
    v->updateVideo();
    QVERIFY(v->videoImage().isNull());

    QImage frame(64, 64, QImage::Format_RGB32);
    frame.fill(QColor(200, 30, 30));
    QVERIFY(CameraStandIn::open(frames.path()));
    CameraStandIn::setThreadRunning(true);
    CameraStandIn::publishFrame(frame);
    v->updateVideo();
    QCOMPARE(v->videoImage().pixel(3, 3), frame.pixel(3, 3));
    QCOMPARE(errSpy.count(), 0);
    const QImage shot = v->viewport()->grab().toImage();
    // The red channel of the filled frame has to reach the painted viewport, not just the stored
    // image.
    QCOMPARE(QColor(shot.pixel(f.toView(QPointF(250, 250)))).red(), 200);

    // Busy frame lock: no error; failed capture: one error per tick.
    CameraStandIn::frameLock().lock();
    v->updateVideo();
    CameraStandIn::frameLock().unlock();
    QCOMPARE(errSpy.count(), 0);
    CameraStandIn::failCapture();
    v->updateVideo();
    QCOMPARE(errSpy.count(), 1);
    QCOMPARE(errSpy.first().at(0).toInt(), 2);
    QCOMPARE(errSpy.first().at(1).toInt(), 4);

    v->setVideoVisable(false);
    QVERIFY(!v->videoTimer()->isActive());
    // The camera's state is reached through static calls and outlives this test, so it is closed,
    // stopped and given an empty frame for the tests that follow.
    CameraStandIn::close();
    CameraStandIn::setThreadRunning(false);
    CameraStandIn::publishFrame(QImage());
}

// Puts text, a barcode, a polygon, a circle and an image on one canvas and paints it with
// everything selected. The test itself only checks that a frame appears; the picture is for
// looking at.
void TestCanvasView::screenshot()
{
    CanvasFixture f(0.5);
    f.edit->createText(QStringLiteral("Laser 激光"));
    // Works on the object just created, which is still the selected one; the setOffset calls below
    // rely on the same.
    f.doc->getSelectBuffer()->SetWH(45, 12, 0);
    f.edit->setOffset(-20, 30);
    f.edit->createBarcode(QStringLiteral("https://example.com/42"));
    f.edit->setOffset(25, 20);
    f.edit->createPolygon(QStringLiteral("graph10"));
    f.edit->setOffset(-25, -25);
    f.edit->createRound();
    f.edit->setOffset(25, -25);
    QImage pic(120, 80, QImage::Format_RGB32);
    pic.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved, since painting has to be
        // finished first.
        QPainter p(&pic);
        p.setBrush(Qt::black);
        p.drawEllipse(QRect(20, 10, 80, 60));
    }
    const QString picPath = f.app.filePath("pic.png");
    QVERIFY(pic.save(picPath));
    f.edit->createImage(picPath);
    f.edit->setOffset(0, -5);
    f.edit->selectAll();
    f.paint();
    QVERIFY(f.view()->isSelFrameShown());
    // The picture is written only when this variable names a file, so an ordinary run leaves
    // nothing behind.
    const QString out = qEnvironmentVariable("BEAMDESK_CANVAS_SHOT");
    if (!out.isEmpty())
        QVERIFY(f.doc->grab().save(out));
}

// The class with Q_OBJECT is declared in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestCanvasView)
#include "tst_canvasview.moc"
