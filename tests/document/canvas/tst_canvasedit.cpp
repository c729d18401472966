/*
 * Runs the facade's editing commands and checks what they leave behind: the document's object
 * list, the select buffer's bounds and the cmdObjSignal maps that carry the undo data. Tests build
 * a fresh CanvasFixture, and the creators leave their new object selected, so the moves, mirror
 * and rotation that follow act on it. Signal spies start after the setup steps, so their counts
 * cover only the commands under test. Object sizes are in mm with Y pointing up; scene checks use
 * virtual units, 10 to the mm on the 100 mm field, and view checks use pixels.
 */
#include <QPainter>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

#include <cmath>

#include "app/services/globalcfg.h"
#include "common/document_canvasfixture.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"
#include "objects/cobjbase.h"
#include "objects/selectbuffer.h"

// The facade's selection-wide moves, mirror and rotate, the view commands
// and the creation of bar codes, images and shapes, on a 100 mm field.
class TestCanvasEdit : public QObject
{
    Q_OBJECT

private:
    // Bounds of the whole selection in mm. Y points up, so fTop is the larger value and a height
    // is fTop - fBottom.
    static NM_RECT box(CanvasFixture& f)
    {
        NM_RECT b;
        f.doc->getSelectBuffer()->GetBoundingBox(b);
        return b;
    }
    // A square of the given side centred at (x, y) mm, alone in the selection.
    static void square(CanvasFixture& f, float side, float x, float y)
    {
        // The new square is the selection, so the sizing and moving below reach it through the
        // select buffer.
        f.edit->createRect();
        SelectBuffer* sel = f.doc->getSelectBuffer();
        sel->SetWH(side, side, 0);
        float cx = 0, cy = 0;
        sel->GetCenterPos(cx, cy);
        // Offset is relative: subtracting the measured centre lands the square on (x, y) wherever
        // the resizing left it.
        sel->Offset(x - cx, y - cy);
    }
    // A white picture with a black block over its middle half. The file name is fixed, so a second
    // call in the same fixture overwrites the first picture.
    static QString writeImage(CanvasFixture& f, int w, int h)
    {
        QImage pic(w, h, QImage::Format_RGB32);
        pic.fill(Qt::white);
        QPainter p(&pic);
        p.fillRect(QRect(w / 4, h / 4, w / 2, h / 2), Qt::black);
        // Painting has to end before the image is saved, as the painter is still active on it
        // until then.
        p.end();
        const QString path = f.app.filePath("pic.png");
        pic.save(path);
        return path;
    }

private slots:
    void mirror_data();
    void mirror();
    void rotateRecordsPivot();
    void setOffset_data();
    void setOffset();
    void sizeQueries();
    void creators_data();
    void creators();
    void starAndPentagonRadii_data();
    void starAndPentagonRadii();
    void heartDrawing();
    void unknownPresetDoesNothing();
    void createImage_data();
    void createImage();
    void createImageMissingFile();
    void handImageSendsNoUndo();
    void viewCommands();
    void pointerSlots();
};

// The scale pair each flag must record: 0 negates X and 1 negates Y. The row with 7 pins that a
// value other than 0 takes the Y branch.
void TestCanvasEdit::mirror_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<float>("sx");
    QTest::addColumn<float>("sy");
    QTest::newRow("left to right") << 0 << -1.0f << 1.0f;
    QTest::newRow("top to bottom") << 1 << 1.0f << -1.0f;
    QTest::newRow("any other value") << 7 << 1.0f << -1.0f;
}

void TestCanvasEdit::mirror()
{
    QFETCH(int, flag);
    QFETCH(float, sx);
    QFETCH(float, sy);
    CanvasFixture f;
    // Right triangle, right angle at the lower left: the mirror moves its
    // corner across, about the object's own centre.
    f.edit->createPolygon("graph7");
    // Off the field centre, so the two possible mirror axes give different results. The box runs
    // from -5 to 25 in X; mirrored about the field centre its left edge would land on -25, about
    // its own centre it stays on -5.
    f.doc->getSelectBuffer()->Offset(10, 5);
    const NM_RECT before = box(f);
    QSignalSpy spy(f.edit, &EditObjectView::cmdObjSignal);
    f.edit->mirror(flag);
    QCOMPARE(spy.count(), 1);
    // The signal's single argument is a QVariant holding the undo map, hence first() twice: first
    // emission, first argument.
    const QVariantMap map = spy.first().first().toMap();
    QCOMPARE(map.value("CmdType").toInt(), 4);
    QCOMPARE(map.value("ScaleScaleX").toFloat(), sx);
    QCOMPARE(map.value("ScaleScaleY").toFloat(), sy);
    const NM_RECT after = box(f);
    QVERIFY(qAbs(after.fLeft - before.fLeft) < 0.01 && qAbs(after.fTop - before.fTop) < 0.01);

    // An empty selection still records the mirror.
    f.doc->getSelectBuffer()->Clear();
    f.edit->mirror(flag);
    QCOMPARE(spy.count(), 2);
}

void TestCanvasEdit::rotateRecordsPivot()
{
    CanvasFixture f;
    f.edit->createLine(); // 30 mm along X through the centre
    f.doc->getSelectBuffer()->Offset(10, 0);
    QSignalSpy spy(f.edit, &EditObjectView::cmdObjSignal);
    // A zero angle records nothing, with or without a given pivot.
    f.edit->rotate(0);
    f.edit->rotate(0, 3, 4);
    QCOMPARE(spy.count(), 0);
    f.edit->rotate(90);
    QCOMPARE(spy.count(), 1);
    QVariantMap map = spy.last().first().toMap();
    QCOMPARE(map.value("CmdType").toInt(), 5);
    QCOMPARE(map.value("RotateAngle").toFloat(), 90.0f);
    // Without a given pivot the selection's own centre is recorded, here X = 10 from the offset
    // above.
    QVERIFY(qAbs(map.value("RotateCenterX").toFloat() - 10) < 0.01);
    QCOMPARE(map.value("RotateOffsetX").toFloat(), 0.0f);
    const NM_RECT b = box(f);
    // The 30 mm line lay along X; a quarter turn about its centre makes it 30 mm tall and almost
    // without width.
    QVERIFY(qAbs((b.fTop - b.fBottom) - 30) < 0.1);
    QVERIFY(b.fRight - b.fLeft < 0.1);

    // The given pivot is the one recorded, also on an empty selection.
    f.doc->getSelectBuffer()->Clear();
    f.edit->rotate(15, 7, -2);
    QCOMPARE(spy.count(), 2);
    map = spy.last().first().toMap();
    QCOMPARE(map.value("RotateCenterX").toFloat(), 7.0f);
    QCOMPARE(map.value("RotateCenterY").toFloat(), -2.0f);
}

void TestCanvasEdit::setOffset_data()
{
    // 100 mm field: hw = hh = 50; a refused move keeps less than 5 mm inside.
    QTest::addColumn<float>("side");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("dx");
    QTest::addColumn<float>("dy");
    QTest::addColumn<bool>("moves");
    QTest::newRow("inside to inside") << 10.0f << 0.0f << 0.0f << 20.0f << -20.0f << true;
    // The 10 mm square spans -5 to 5. Moved by 60, its left edge would be at 55, leaving less than
    // 5 mm of the field to hold on to.
    QTest::newRow("left edge past 45") << 10.0f << 0.0f << 0.0f << 60.0f << 0.0f << false;
    // -5 + 50 = 45 exactly: the limit itself is still allowed.
    QTest::newRow("left edge on 45") << 10.0f << 0.0f << 0.0f << 50.0f << 0.0f << true;
    QTest::newRow("right edge below -45") << 10.0f << 0.0f << 0.0f << -60.0f << 0.0f << false;
    // The top edge would go from 5 to -55, below the lower limit of -45.
    QTest::newRow("top below -45") << 10.0f << 0.0f << 0.0f << 0.0f << -60.0f << false;
    // The bottom edge would go from -5 to 47, above 45.
    QTest::newRow("bottom above 45") << 10.0f << 0.0f << 0.0f << 0.0f << 52.0f << false;
    // This square spans 43 to 53 and already crosses the border at 50. One more mm puts its left
    // edge on 44, which is allowed; the 3 mm of the next row put it on 46, which is not.
    QTest::newRow("partly out, further out") << 10.0f << 48.0f << 0.0f << 1.0f << 0.0f << true;
    QTest::newRow("partly out, too far") << 10.0f << 48.0f << 0.0f << 3.0f << 0.0f << false;
    // A 2 mm square at 47 spans 46 to 48: its left edge is past 45 although it lies wholly inside
    // the field. Moved by 1 it spans 47 to 49, still inside, and may go; moved by 3 it would span
    // 49 to 51 and cross the border, so it is refused.
    QTest::newRow("narrow near edge, stays inside") << 2.0f << 47.0f << 0.0f << 1.0f << 0.0f << true;
    QTest::newRow("narrow near edge, would leave") << 2.0f << 47.0f << 0.0f << 3.0f << 0.0f << false;
}

void TestCanvasEdit::setOffset()
{
    QFETCH(float, side);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, dx);
    QFETCH(float, dy);
    QFETCH(bool, moves);
    CanvasFixture f;
    square(f, side, x, y);
    QSignalSpy spy(f.edit, &EditObjectView::cmdObjSignal);
    // Taken after square() has placed the object, so the differences below measure setOffset
    // alone.
    const NM_RECT before = box(f);
    f.edit->setOffset(dx, dy);
    const NM_RECT after = box(f);
    // A refused move must leave the object where it was, not stop it at the limit.
    const float wantDx = moves ? dx : 0;
    const float wantDy = moves ? dy : 0;
    QVERIFY2(qAbs(after.fLeft - before.fLeft - wantDx) < 0.01, "moved whole or not at all");
    QVERIFY(qAbs(after.fTop - before.fTop - wantDy) < 0.01);
    // setOffset sends no undo map, whether it moves the selection or refuses.
    QCOMPARE(spy.count(), 0);
}

void TestCanvasEdit::sizeQueries()
{
    CanvasFixture f;
    // With nothing selected the width is 0 rather than left over or undefined.
    QCOMPARE(f.edit->getObjectsWidth(), 0.0f);
    f.edit->createRect();
    f.doc->getSelectBuffer()->Offset(5, -3);
    QVERIFY(qAbs(f.edit->getObjectsWidth() - 30) < 0.1);
    QVERIFY(qAbs(f.edit->getObjectsHeight() - 30) < 0.1);
    float x = 0, y = 0, w = 0, h = 0;
    f.edit->getObjectsPosSize(x, y, w, h);
    // The reported position is the centre of the selection, not a corner: a 30 mm square moved by
    // (5, -3) gives exactly those values.
    QVERIFY(qAbs(x - 5) < 0.01 && qAbs(y + 3) < 0.01);
    QVERIFY(qAbs(w - 30) < 0.1 && qAbs(h - 30) < 0.1);
    QVERIFY(f.edit->appVersion().isEmpty());
}

void TestCanvasEdit::creators_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // Sizes follow the field: a QR code takes 0.2 of it, 20 mm on 100 and 40 mm on 200, and the
    // square 0.3 of it, 30 mm on 100 and 21 mm on 70.
    QTest::newRow("QR code") << "barcode" << 100 << 9 << "B-" << 20.0 << 20.0;
    QTest::newRow("QR code, 200 mm") << "barcode" << 200 << 9 << "B-" << 40.0 << 40.0;
    QTest::newRow("Code 39") << "onebarcode" << 100 << 9 << "B-" << 40.0 << 20.0;
    QTest::newRow("line") << "line" << 100 << 0 << "V-" << 30.0 << 0.0;
    QTest::newRow("square") << "rect" << 100 << 1 << "V-" << 30.0 << 30.0;
    QTest::newRow("square, 70 mm") << "rect" << 70 << 1 << "V-" << 21.0 << 21.0;
    QTest::newRow("circle") << "round" << 100 << 0 << "V-" << 30.0 << 30.0;
    // Pentagon: width = diagonal = 0.3 W; height R (1 + cos 36).
    QTest::newRow("pentagon") << "graph4" << 100 << 0 << "V-" << 30.0 << 28.532;
    // Circumradius 30 mm with a corner at top and bottom: height 2 x 30 = 60, width 60 x cos 30 =
    // 51.962.
    QTest::newRow("hexagon") << "graph5" << 100 << 0 << "V-" << 51.962 << 60.0;
    QTest::newRow("triangle") << "graph6" << 100 << 0 << "V-" << 30.0 << 30.0;
    QTest::newRow("right triangle") << "graph7" << 100 << 0 << "V-" << 30.0 << 30.0;
    QTest::newRow("trapezoid") << "graph8" << 100 << 0 << "V-" << 30.0 << 30.0;
    // Circumradius 15 mm: width 2 x 15 x sin 72 = 28.532, height 15 x (1 + cos 36) = 27.135.
    QTest::newRow("star") << "graph10" << 100 << 0 << "V-" << 28.532 << 27.135;
}

void TestCanvasEdit::creators()
{
    QFETCH(QString, what);
    QFETCH(int, field);
    QFETCH(int, type);
    QFETCH(QString, prefix);
    QFETCH(double, width);
    QFETCH(double, height);
    CanvasFixture f;
    // The field size goes to both the global configuration and the document before anything is
    // created, because the expected sizes depend on it.
    GlobalCfg::getInstance()->Init(field, field, 1000, 1000);
    f.doc->setDevSize(field, field);
    f.doc->updateItemsSize();
    QSignalSpy spy(f.edit, &EditObjectView::cmdObjSignal);
    if (what == "barcode")
        f.edit->createBarcode("x");
    else if (what == "onebarcode")
        f.edit->createOneBarcode("ABC123");
    else if (what == "line")
        f.edit->createLine();
    else if (what == "rect")
        f.edit->createRect();
    else if (what == "round")
        f.edit->createRound();
    else
        f.edit->createPolygon(what);

    const QList<CObjBase*> objs = f.doc->getObjList(0);
    QCOMPARE(objs.size(), 1);
    CObjBase* obj = objs.first();
    QCOMPARE(obj->getType(), type);
    QVERIFY2(obj->getObjectName().startsWith(prefix), qPrintable(obj->getObjectName()));
    // Both bar code kinds share object type 9, so BarCodeType is what tells them apart.
    if (what == "barcode")
        QCOMPARE(obj->getProperty().value("BarCodeType").toInt(), 58);
    if (what == "onebarcode")
        QCOMPARE(obj->getProperty().value("BarCodeType").toInt(), 8);
    QCOMPARE(f.doc->getSelectBuffer()->GetCount(), 1);

    const NM_RECT b = box(f);
    // Bar codes get a wider tolerance, 0.5 mm, than the outlines, 0.05 mm.
    const double tol = what.contains("barcode") ? 0.5 : 0.05;
    QVERIFY2(qAbs((b.fRight - b.fLeft) - width) < tol, qPrintable(QString::number(b.fRight - b.fLeft)));
    QVERIFY2(qAbs((b.fTop - b.fBottom) - height) < tol, qPrintable(QString::number(b.fTop - b.fBottom)));
    // Bounding-box centre on the field centre, whatever the shape.
    QVERIFY(qAbs((b.fRight + b.fLeft) / 2) < 0.05);
    // Holds for the pentagon and the star too, whose corner centre differs from the centre of
    // their bounding box.
    QVERIFY(qAbs((b.fTop + b.fBottom) / 2) < 0.05);

    QCOMPARE(spy.count(), 1);
    const QVariantMap map = spy.first().first().toMap();
    QCOMPARE(map.value("CmdType").toInt(), 0);
    const QVariantList list = map.value("CommonObjList").toList();
    QCOMPARE(list.size(), 1);
    // The undo map names the object by its address stored as an integer, so the entry must equal
    // the pointer in the document's list.
    QCOMPARE(list.first().toLongLong(), qint64(reinterpret_cast<quintptr>(obj)));
    QCOMPARE(map.value("CommonObjOldPosList").toList().first().toPointF(), obj->pos());
}

void TestCanvasEdit::starAndPentagonRadii_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("vertices");
    QTest::addColumn<double>("outer");
    QTest::addColumn<double>("inner");
    // Circumradius from the pentagon's 30 mm diagonals; inner = circumradius x cos 36.
    const double r5 = 30 / 1.1755705045849463 / 1.618033988749895;
    // A regular pentagon's diagonal is 1.618 times its side, and its side 1.1756 times the
    // circumradius: 30 / 1.618 = 18.54, / 1.1756 = 15.77. The apothem is then 15.77 x cos 36 =
    // 12.76.
    QTest::newRow("pentagon") << "graph4" << 5 << r5 << r5 * std::cos(M_PI / 5);
    // The inner corners of a regular five-pointed star lie at the outer radius divided by 1.618
    // squared: 15 / 2.618 = 5.73.
    QTest::newRow("star") << "graph10" << 10 << 15.0 << 5.73;
}

void TestCanvasEdit::starAndPentagonRadii()
{
    QFETCH(QString, name);
    QFETCH(int, vertices);
    QFETCH(double, outer);
    QFETCH(double, inner);
    CanvasFixture f;
    f.edit->createPolygon(name);
    CObjBase* obj = f.doc->getObjList(0).first();
    // Vertices of the outline in mm (item-relative virtual units scaled).
    const QPolygonF poly = obj->getPath().toFillPolygon();
    const double kx = obj->GetScreenVir2DevRatioX();
    const double ky = obj->GetScreenVir2DevRatioY();
    QList<QPointF> pts;
    for (const QPointF& p : poly) {
        const QPointF mm(p.x() * kx, p.y() * ky);
        // A closed outline repeats its starting point, which would make the count one too high.
        // Points within 0.001 mm of an earlier one are dropped; the others keep their order, which
        // the side loop below needs.
        bool dup = false;
        for (const QPointF& q : pts)
            dup = dup || QLineF(q, mm).length() < 1e-3;
        if (!dup)
            pts << mm;
    }
    QCOMPARE(pts.size(), vertices);
    // The mean of the corners is the true centre of these symmetric shapes. The centre of the
    // bounding box would not do, since one corner points up and none points down.
    QPointF c;
    for (const QPointF& p : pts)
        c += p / pts.size();
    double rmax = 0;
    double rmin = 1e9;
    for (const QPointF& p : pts) {
        rmax = std::max(rmax, QLineF(c, p).length());
        rmin = std::min(rmin, QLineF(c, p).length());
    }
    QVERIFY2(qAbs(rmax - outer) < 0.02, qPrintable(QString::number(rmax)));
    // The star's nearest corners are its inner ones, so rmin is the inner radius. A pentagon's
    // corners are all equally far out, so its inner radius is taken from the sides instead.
    if (vertices == 10) {
        QVERIFY2(qAbs(rmin - inner) < 0.02, qPrintable(QString::number(rmin)));
    } else {
        // Sides: the pentagon's nearest approach to its centre is the apothem.
        double apothem = 1e9;
        for (int i = 0; i < pts.size(); ++i) {
            // The modulo joins the last corner to the first, so the closing side is measured as
            // well.
            const QPointF m = (pts[i] + pts[(i + 1) % pts.size()]) / 2;
            apothem = std::min(apothem, QLineF(c, m).length());
        }
        QVERIFY2(qAbs(apothem - inner) < 0.02, qPrintable(QString::number(apothem)));
    }
}

void TestCanvasEdit::heartDrawing()
{
    CanvasFixture f;
    f.edit->createPolygon("graph9");
    // The heart need not be there when createPolygon returns, so the check repeats with events
    // running until the object appears or the time is up.
    QTRY_COMPARE(f.doc->getObjList(0).size(), 1);
    const NM_RECT b = box(f);
    QVERIFY2(b.fRight - b.fLeft > 20 && b.fRight - b.fLeft < 41, qPrintable(QString::number(b.fRight - b.fLeft)));
    QVERIFY(qAbs((b.fRight + b.fLeft) / 2) < 0.05);
}

// Preset names are matched with their letter case, and a name outside the set is ignored. The
// rectangle sits off centre, so an unwanted recentring of the selection would show at the end.
void TestCanvasEdit::unknownPresetDoesNothing()
{
    CanvasFixture f;
    f.edit->createRect();
    f.doc->getSelectBuffer()->Offset(10, 10);
    QSignalSpy spy(f.edit, &EditObjectView::cmdObjSignal);
    f.edit->createPolygon("Graph4");
    f.edit->createPolygon("heart");
    QCOMPARE(f.doc->getObjList(0).size(), 1);
    QCOMPARE(spy.count(), 0);
    float cx = 0, cy = 0;
    f.doc->getSelectBuffer()->GetCenterPos(cx, cy);
    QVERIFY(qAbs(cx - 10) < 0.01 && qAbs(cy - 10) < 0.01);
}

void TestCanvasEdit::createImage_data()
{
    QTest::addColumn<bool>("asUrl");
    QTest::newRow("path") << false;
    QTest::newRow("typed URL") << true;
}

void TestCanvasEdit::createImage()
{
    QFETCH(bool, asUrl);
    CanvasFixture f;
    const QString path = writeImage(f, 120, 80);
    QSignalSpy spy(f.edit, &EditObjectView::cmdObjSignal);
    if (asUrl)
        f.edit->createSourceImage(QUrl::fromLocalFile(path).toString());
    else
        QVERIFY(f.edit->createImage(path));
    QCOMPARE(spy.count(), 1);
    const QList<CObjBase*> objs = f.doc->getObjList(0);
    QCOMPARE(objs.size(), 1);
    QCOMPARE(objs.first()->getType(), 8);
    QVERIFY(objs.first()->getObjectName().startsWith("I-"));
    // Both rows expect the plain local path, so a file URL must be converted before it is stored.
    QCOMPARE(objs.first()->getProperty().value("ImageFilePath").toString(), path);
    // 254 dpi is 10 pixels per mm.
    QCOMPARE(objs.first()->getProperty().value("ImageUserDpiX").toInt(), 254);
    // The picture's proportions, 3 : 2.
    const NM_RECT b = box(f);
    const double ratio = (b.fRight - b.fLeft) / (b.fTop - b.fBottom);
    QVERIFY2(qAbs(ratio - 1.5) < 0.02, qPrintable(QString::number(ratio)));
}

void TestCanvasEdit::createImageMissingFile()
{
    CanvasFixture f;
    QSignalSpy spy(f.edit, &EditObjectView::cmdObjSignal);
    QVERIFY(!f.edit->createImage(f.app.filePath("missing.png")));
    f.edit->createSourceImage("not a file at all");
    // The scene is checked as well as the select buffer, since an item could be added without
    // being selected.
    QVERIFY(f.doc->getScene()->items().isEmpty());
    QCOMPARE(f.doc->getSelectBuffer()->GetCount(), 0);
    QCOMPARE(spy.count(), 0);
    // The failed creation used up a name counter value.
    f.edit->createRect();
    QCOMPARE(f.doc->getObjList(0).first()->getObjectName(), QString("V-2"));
}

void TestCanvasEdit::handImageSendsNoUndo()
{
    CanvasFixture f;
    const QString path = writeImage(f, 40, 40);
    QSignalSpy spy(f.edit, &EditObjectView::cmdObjSignal);
    // An unreadable file gives no object rather than an empty one.
    f.edit->createHandImage(f.app.filePath("missing.png"));
    QVERIFY(f.doc->getObjList(0).isEmpty());
    f.edit->createHandImage(path);
    QCOMPARE(f.doc->getObjList(0).size(), 1);
    // The picture is on the canvas, yet no undo map was sent, unlike with createImage.
    QCOMPARE(spy.count(), 0);
}

void TestCanvasEdit::viewCommands()
{
    CanvasFixture f;
    MyGraphicsView* v = f.view();
    f.edit->createRect();
    f.edit->viewToAllObject();
    // The 300-unit square fills the viewport's shorter side.
    const QRect r = v->mapFromScene(f.doc->getScene()->itemsBoundingRect()).boundingRect();
    const int side = std::min(v->viewport()->width(), v->viewport()->height());
    // Mapping to the view rounds to whole pixels, hence the tolerance of 3.
    QVERIFY2(qAbs(std::max(r.width(), r.height()) - side) <= 3, qPrintable(QString::number(r.width())));
    f.edit->viewToFile();
    // Back to the identity transform. This also gives the next step a known start: a scale other
    // than 1 can then only come from viewToSelObject.
    QCOMPARE(v->transform(), QTransform());
    f.edit->viewToSelObject();
    QVERIFY(v->transform().m11() != 1.0);
    // The selected square itself fills the viewport's shorter side, centred.
    const QRectF sq = f.doc->getScene()->selectedItems().first()->sceneBoundingRect();
    const QRect shown = v->mapFromScene(sq).boundingRect();
    QVERIFY2(qAbs(std::max(shown.width(), shown.height()) - side) <= 3, qPrintable(QString::number(shown.width())));
    QVERIFY(qAbs(shown.center().x() - v->viewport()->rect().center().x()) <= 3);
    QVERIFY(qAbs(shown.center().y() - v->viewport()->rect().center().y()) <= 3);
    // The select buffer and the scene keep separate selections, so both are emptied before asking
    // for a view of nothing.
    f.doc->getSelectBuffer()->Clear();
    f.doc->getScene()->clearSelection();
    const QTransform t = v->transform();
    f.edit->viewToSelObject();
    // With nothing selected the view keeps its transform.
    QCOMPARE(v->transform(), t);
}

void TestCanvasEdit::pointerSlots()
{
    CanvasFixture f;
    f.edit->createRect();
    f.doc->getScene()->clearSelection();
    f.doc->getSelectBuffer()->Clear();
    // The field is 1000 units wide with its centre at 500, and the square is 300 units wide: its
    // left side is at 500 - 150 = 350, and Y = 500 is halfway up that side.
    const QPoint at = f.toView(QPointF(350, 500)); // the square's left outline
    f.edit->mousePress(at.x(), at.y());
    QCOMPARE(f.doc->getSelectBuffer()->GetCount(), 1);
    f.edit->mouseMove(at.x() + 50, at.y()); // 100 units = 10 mm
    float cx = 0, cy = 0;
    f.doc->getSelectBuffer()->GetCenterPos(cx, cy);
    QVERIFY2(qAbs(cx - 10) < 0.05, qPrintable(QString::number(cx)));
    f.edit->mouseRelease();
    // After the release the drag is over, so this further move must leave the centre at 10 mm.
    f.edit->mouseMove(at.x() + 100, at.y());
    f.doc->getSelectBuffer()->GetCenterPos(cx, cy);
    QVERIFY(qAbs(cx - 10) < 0.05);
}

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestCanvasEdit)
#include "tst_canvasedit.moc"
