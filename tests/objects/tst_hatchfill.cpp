#include <QtTest>

#include <cmath>

#include "app/services/globalcfg.h"
#include "common/objects_pathobj.h"
#include "objects/hatchraster.h"
#include "objects/objkeys.h"

Q_DECLARE_METATYPE(QPainterPath)

// 100 mm field: 655.35 virtual units per millimetre.
static constexpr double kVirPerMm = 655.35;

class TestHatchFill : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lineHatch_data();
    void lineHatch();
    void direction_data();
    void direction();
    void lineEnds_data();
    void lineEnds();
    void angle_data();
    void angle();
    void evenOddKeepsHole();
    void paddingShrinksOutline();
    void paddedContoursClosed_data();
    void paddedContoursClosed();
    void rings();
    void ringsReplaceEarlierHatch();
    void fillModeGate();
    void oneEntryPerPath();
    void unusableSpacing_data();
    void unusableSpacing();
    void rowRasterMatchesAliasedFill_data();
    void rowRasterMatchesAliasedFill();
};

static QPainterPath mmRect(double x, double y, double w, double h)
{
    QPainterPath p;
    p.addRect(x * kVirPerMm, y * kVirPerMm, w * kVirPerMm, h * kVirPerMm);
    return p;
}

static void setFill(CObjBase& o, double space, int type, double angle = 0, double padding = 0)
{
    QVariantMap m{{ObjKey::FillSpace, space}, {ObjKey::FillType, type},
                  {ObjKey::FillAngle, angle}, {ObjKey::FillPadding, padding}};
    o.setProperty(m, false);
}

void TestHatchFill::initTestCase()
{
    GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);
}

// Row arithmetic of the raster hatch: a 10 mm long shape at 0.1 mm gives a
// pixel of 1.3107 virtual units (50 rows per line) and first row 19.
void TestHatchFill::lineHatch_data()
{
    QTest::addColumn<double>("heightMm");
    QTest::addColumn<int>("segments");

    QTest::newRow("10 mm square") << 10.0 << 100;
    QTest::newRow("bar 0.02 mm, raster of 10 rows") << 0.02 << 0;
    QTest::newRow("bar 0.05 mm, one row") << 0.05 << 1;
    QTest::newRow("bar 1 mm") << 1.0 << 10;
}

void TestHatchFill::lineHatch()
{
    QFETCH(double, heightMm);
    QFETCH(int, segments);

    TestPathObj o;
    setFill(o, 0.1, 1);
    o.createFill(QList<QPainterPath>{mmRect(0, 0, 10, heightMm)}, nullptr);
    QCOMPARE(o.m_listFillPath.size(), 1);
    const QList<HatchSegment> segs = hatchSegments(o.m_listFillPath.first());
    QCOMPARE(segs.size(), segments);

    const double u = 65.535 / 50; // virtual units per raster pixel
    const double side = 10 * kVirPerMm;
    for (int i = 0; i < segs.size(); ++i) {
        const HatchSegment& s = segs.at(i);
        QCOMPARE(s.a.y(), s.b.y());
        // 0.038 mm below the top edge, then exactly 0.1 mm apart.
        QVERIFY2(std::fabs(s.a.y() - (19 + 50 * i) * u) < 1e-3, qPrintable(QString::number(s.a.y())));
        // Left to right, edge to edge within one pixel.
        QVERIFY(s.a.x() < s.b.x());
        QVERIFY(std::fabs(s.a.x()) <= u);
        QVERIFY(std::fabs(s.b.x() - side) <= u * 1.001);
    }
}

void TestHatchFill::direction_data()
{
    QTest::addColumn<int>("fillType");
    QTest::addColumn<bool>("alternates");

    QTest::newRow("one direction") << 1 << false;
    QTest::newRow("serpentine") << 2 << true;
    QTest::newRow("unknown type acts as one direction") << 3 << false;
}

void TestHatchFill::direction()
{
    QFETCH(int, fillType);
    QFETCH(bool, alternates);

    TestPathObj o;
    setFill(o, 0.1, fillType);
    o.createFill(QList<QPainterPath>{mmRect(0, 0, 10, 10)}, nullptr);
    const QList<HatchSegment> segs = hatchSegments(o.m_listFillPath.first());
    QCOMPARE(segs.size(), 100);
    for (int i = 0; i < segs.size(); ++i) {
        const bool leftToRight = segs.at(i).a.x() < segs.at(i).b.x();
        QCOMPARE(leftToRight, !alternates || i % 2 == 0);
        // Both directions find the same run ends.
        QVERIFY(std::fabs(qMin(segs.at(i).a.x(), segs.at(i).b.x())) <= 1.3107);
        QVERIFY(std::fabs(qMax(segs.at(i).a.x(), segs.at(i).b.x()) - 10 * kVirPerMm) <= 1.3107 * 1.001);
    }
}

// Every line of a square, pinned: its rows, its direction and both ends on the
// outline (the far end used to stop one raster pixel short: 99.99 mm on the
// 100 mm square, 24.995 mm on the 25 mm one). The fields are 100 mm.
void TestHatchFill::lineEnds_data()
{
    QTest::addColumn<double>("sideMm");
    QTest::addColumn<double>("spaceMm");
    QTest::addColumn<int>("fillType");
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("segments");
    QTest::addColumn<double>("firstMm"); // first line from the top (left at 90 degrees)

    QTest::newRow("100 mm, 0.01 mm, serpentine") << 100.0 << 0.01 << 2 << 0.0 << 9999 << 0.01;
    QTest::newRow("25 mm, 0.01 mm") << 25.0 << 0.01 << 1 << 0.0 << 2499 << 0.01;
    QTest::newRow("10 mm, 0.1 mm, serpentine") << 10.0 << 0.1 << 2 << 0.0 << 100 << 0.038;
    QTest::newRow("10 mm, 0.1 mm, at 90 degrees") << 10.0 << 0.1 << 1 << 90.0 << 100 << 0.038;
}

void TestHatchFill::lineEnds()
{
    QFETCH(double, sideMm);
    QFETCH(double, spaceMm);
    QFETCH(int, fillType);
    QFETCH(double, angle);
    QFETCH(int, segments);
    QFETCH(double, firstMm);

    TestPathObj o;
    setFill(o, spaceMm, fillType, angle);
    o.createFill(QList<QPainterPath>{mmRect(0, 0, sideMm, sideMm)}, nullptr);
    const QList<HatchSegment> segs = hatchSegments(o.m_listFillPath.first());
    QCOMPARE(segs.size(), segments);

    // Virtual units; the raster's float pixel size leaves a few thousandths.
    const double tol = 0.01;
    const double side = sideMm * kVirPerMm;
    const bool vertical = angle == 90.0;
    const auto along = [vertical](const QPointF& p) { return vertical ? p.y() : p.x(); };
    const auto across = [vertical](const QPointF& p) { return vertical ? p.x() : p.y(); };
    for (int i = 0; i < segs.size(); ++i) {
        const HatchSegment& s = segs.at(i);
        const QString at = QString("line %1: %2,%3 to %4,%5").arg(i).arg(s.a.x()).arg(s.a.y()).arg(s.b.x()).arg(s.b.y());
        const double row = (firstMm + i * spaceMm) * kVirPerMm;
        QVERIFY2(std::fabs(across(s.a) - row) < tol && std::fabs(across(s.b) - row) < tol, qPrintable(at));
        // Turned back by 90 degrees, the raster's left to right runs along -Y.
        const bool forward = (along(s.a) < along(s.b)) != vertical;
        QVERIFY2(forward == (fillType != 2 || i % 2 == 0), qPrintable(at));
        const double lo = qMin(along(s.a), along(s.b)), hi = qMax(along(s.a), along(s.b));
        QVERIFY2(std::fabs(lo) < tol && std::fabs(hi - side) < tol, qPrintable(at));
    }
}

void TestHatchFill::angle_data()
{
    QTest::addColumn<double>("angle");
    QTest::newRow("90") << 90.0;
    QTest::newRow("45") << 45.0;
    QTest::newRow("-30") << -30.0;
}

void TestHatchFill::angle()
{
    QFETCH(double, angle);

    TestPathObj o;
    setFill(o, 0.1, 1, angle);
    const QPainterPath square = mmRect(0, 0, 10, 10);
    o.createFill(QList<QPainterPath>{square}, nullptr);
    const QList<HatchSegment> segs = hatchSegments(o.m_listFillPath.first());
    QVERIFY(segs.size() > 50);
    const QRectF inside = square.boundingRect().adjusted(-2, -2, 2, 2);
    const double rad = qDegreesToRadians(angle);
    for (const HatchSegment& s : segs) {
        QVERIFY(inside.contains(s.a) && inside.contains(s.b));
        // The line runs along the hatch direction (virtual Y down: 90 is along Y).
        const QPointF d = s.b - s.a;
        const double len = std::hypot(d.x(), d.y());
        if (len < 10)
            continue;
        const double cross = std::fabs(d.x() * std::sin(-rad) - d.y() * std::cos(-rad)) / len;
        QVERIFY2(cross < 1e-3, qPrintable(QString("off direction by %1").arg(cross)));
    }
}

// Two concentric circles in one outline path: the hatch covers the band and
// leaves the counter empty.
void TestHatchFill::evenOddKeepsHole()
{
    TestPathObj o;
    setFill(o, 0.2, 1);
    QPainterPath ring;
    const QPointF c(5 * kVirPerMm, 5 * kVirPerMm);
    ring.addEllipse(c, 5 * kVirPerMm, 5 * kVirPerMm);
    ring.addEllipse(c, 2 * kVirPerMm, 2 * kVirPerMm);
    o.createFill(QList<QPainterPath>{ring}, nullptr);
    const QList<HatchSegment> segs = hatchSegments(o.m_listFillPath.first());
    QVERIFY(!segs.isEmpty());
    int split = 0;
    const double tol = 2.0;
    for (const HatchSegment& s : segs) {
        // No segment reaches into the hole.
        const QPointF mid = (s.a + s.b) / 2;
        QVERIFY(QLineF(mid, c).length() > 2 * kVirPerMm - tol);
        if (std::fabs(s.a.y() - c.y()) < 0.2 * kVirPerMm)
            ++split;
    }
    QVERIFY(split >= 2); // the rows across the centre are cut in two
}

void TestHatchFill::paddingShrinksOutline()
{
    TestPathObj o;
    setFill(o, 0.1, 1, 0, kVirPerMm);
    o.createFill(QList<QPainterPath>{mmRect(0, 0, 10, 10)}, nullptr);
    const QList<HatchSegment> segs = hatchSegments(o.m_listFillPath.first());
    QCOMPARE(segs.size(), 80);
    const double u = 1.3107;
    for (const HatchSegment& s : segs) {
        QVERIFY(std::fabs(s.a.x() - kVirPerMm) <= u);
        QVERIFY(std::fabs(s.b.x() - 9 * kVirPerMm) <= u * 1.001);
        QVERIFY(s.a.y() > kVirPerMm && s.a.y() < 9 * kVirPerMm);
    }
}

// The padded outline is a set of closed contours, whatever fill follows:
// each sub-path ends where it began, or its last edge is neither drawn nor
// marked. A square with a square hole gives two.
void TestHatchFill::paddedContoursClosed_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("hole");
    QTest::addColumn<int>("contours");
    QTest::newRow("lines, square") << 1 << false << 1;
    QTest::newRow("lines, square with a hole") << 1 << true << 2;
    QTest::newRow("rings, square") << 4 << false << 1;
    QTest::newRow("rings, square with a hole") << 4 << true << 2;
}

void TestHatchFill::paddedContoursClosed()
{
    QFETCH(int, type);
    QFETCH(bool, hole);
    QFETCH(int, contours);
    TestPathObj o;
    setFill(o, 1.5, type, 0, kVirPerMm);
    QPainterPath outline = mmRect(0, 0, 10, 10);
    if (hole)
        outline.addPath(mmRect(4, 4, 2, 2));
    const QList<QPolygonF> padded = o.makeFillPadding(outline, nullptr).toSubpathPolygons();
    QCOMPARE(padded.size(), contours);
    for (const QPolygonF& c : padded) {
        QVERIFY(c.size() > 3);
        QCOMPARE(c.first(), c.last());
    }
    o.createFill(QList<QPainterPath>{outline}, nullptr);
    QCOMPARE(o.m_listFillPath.size(), 1);
    if (type == 4) {
        // The padded contours are the first rings of the hatch, closed too.
        for (const QPolygonF& ring : o.m_listFillPath.first().toSubpathPolygons())
            QCOMPARE(ring.first(), ring.last());
    }
}

// Rings 1.5 mm apart on a 10 mm square: the square and the squares of 7, 4
// and 1 mm inside it.
void TestHatchFill::rings()
{
    TestPathObj o;
    setFill(o, 1.5, 4);
    o.createFill(QList<QPainterPath>{mmRect(0, 0, 10, 10)}, nullptr);

    const QList<double> widths{10, 7, 4, 1};
    QCOMPARE(o.m_listFillPolygon.size(), widths.size());
    for (int i = 0; i < widths.size(); ++i) {
        const QPolygonF& poly = o.m_listFillPolygon.at(i);
        if (i > 0)
            QVERIFY(poly.first() != poly.last()); // offsets come without a repeated point
        const QRectF b = poly.boundingRect();
        QVERIFY2(std::fabs(b.width() / kVirPerMm - widths.at(i)) < 0.01, qPrintable(QString::number(b.width() / kVirPerMm)));
        QVERIFY(std::fabs(b.center().x() / kVirPerMm - 5) < 0.01);
    }

    // Marked as hatch: the three inner rings, each closed.
    QCOMPARE(o.m_listFillPath.size(), 1);
    const QList<QPolygonF> hatch = o.m_listFillPath.first().toSubpathPolygons();
    QCOMPARE(hatch.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(hatch.at(i).first(), hatch.at(i).last());
        QVERIFY(std::fabs(hatch.at(i).boundingRect().width() / kVirPerMm - widths.at(i + 1)) < 0.01);
    }
}

// Switching an object to rings must not leave its former line hatch to be marked.
void TestHatchFill::ringsReplaceEarlierHatch()
{
    TestPathObj o;
    o.setPath(mmRect(0, 0, 10, 10));
    setFill(o, 0.1, 1);
    o.createFill(o.m_listPath, nullptr);
    QCOMPARE(hatchSegments(o.m_listFillPath.first()).size(), 100);

    setFill(o, 1.5, 4);
    o.createFill(o.m_listPath, nullptr);
    QCOMPARE(o.m_listFillPath.size(), 1);
    QCOMPARE(o.m_listFillPath.first().toSubpathPolygons().size(), 3);
    for (const QPainterPath& p : o.makeMarkPathList()) {
        for (const QPolygonF& poly : p.toSubpathPolygons())
            QVERIFY(poly.size() > 2); // rings and outline, no straight hatch line left
    }
}

void TestHatchFill::fillModeGate()
{
    TestPathObj o;
    setFill(o, 0.1, 1);
    QPainterPath stale;
    stale.moveTo(1, 1);
    stale.lineTo(2, 2);
    o.m_listFillPath = {stale};

    QVariantMap outlineOnly{{ObjKey::FillMode, 1}};
    o.setProperty(outlineOnly, false);
    o.createFill(QList<QPainterPath>{mmRect(0, 0, 10, 10)}, nullptr);
    QCOMPARE(o.m_listFillPath.size(), 1);
    QCOMPARE(o.m_listFillPath.first(), stale);

    // A lone straight line with hatch only would mark nothing: becomes 3.
    QVariantMap hatchOnly{{ObjKey::FillMode, 2}};
    o.setProperty(hatchOnly, false);
    QPainterPath line;
    line.moveTo(0, 0);
    line.lineTo(1000, 0);
    o.createFill(QList<QPainterPath>{line}, nullptr);
    QCOMPARE(o.getProperty().value(ObjKey::FillMode).toInt(), 3);
    QCOMPARE(o.m_listFillPath.size(), 1);
    QVERIFY(o.m_listFillPath.first().isEmpty());
}

void TestHatchFill::oneEntryPerPath()
{
    TestPathObj o;
    setFill(o, 0.1, 1, 0, 2 * kVirPerMm);
    // The second square is used up by the padding: its entry stays, empty.
    o.createFill(QList<QPainterPath>{mmRect(0, 0, 10, 10), mmRect(20, 0, 3, 3), mmRect(30, 0, 10, 5)}, nullptr);
    QCOMPARE(o.m_listFillPath.size(), 3);
    QVERIFY(!o.m_listFillPath.at(0).isEmpty());
    QVERIFY(o.m_listFillPath.at(1).isEmpty());
    QVERIFY(o.m_listFillPath.at(2).boundingRect().left() > 30 * kVirPerMm);

    o.createFill(QList<QPainterPath>(), nullptr);
    QVERIFY(o.m_listFillPath.isEmpty());
}

// A spacing of 0 or below is refused where it enters and, should it reach the
// fill all the same, gives no hatch and no rings beyond the outline.
void TestHatchFill::unusableSpacing_data()
{
    QTest::addColumn<QVariant>("space");
    QTest::newRow("zero") << QVariant(0.0);
    QTest::newRow("negative") << QVariant(-0.1);
    QTest::newRow("not a number") << QVariant(QString("abc"));
    QTest::newRow("nan") << QVariant(std::nan(""));
}

void TestHatchFill::unusableSpacing()
{
    QFETCH(QVariant, space);

    TestPathObj o;
    setFill(o, 0.05, 1);
    QVariantMap m{{ObjKey::FillSpace, space}};
    o.setProperty(m, false);
    QCOMPARE(o.getProperty().value(ObjKey::FillSpace).toFloat(), 0.05f);
    o.SetFillParam(space.toFloat(), 0, 0, 1, false);
    QCOMPARE(o.m_fillInfo.fSpace, 0.05f);

    o.m_fillInfo.fSpace = space.toFloat();
    o.createFill(QList<QPainterPath>{mmRect(0, 0, 10, 10)}, nullptr);
    QCOMPARE(o.m_listFillPath.size(), 1);
    QVERIFY(o.m_listFillPath.first().isEmpty());

    o.m_fillInfo.nType = 4;
    o.createFill(QList<QPainterPath>{mmRect(0, 0, 10, 10)}, nullptr);
    QCOMPARE(o.m_listFillPolygon.size(), 1);
    QVERIFY(o.m_listFillPath.first().isEmpty());
}

// The row-by-row coverage the hatch scans must be the picture an aliased
// even-odd fill paints: at most a pixel's difference where an edge passes
// through a pixel centre.
void TestHatchFill::rowRasterMatchesAliasedFill_data()
{
    QTest::addColumn<QPainterPath>("shape");

    QPainterPath ring;
    ring.addEllipse(QPointF(400.25, 300.75), 350.3, 250.1);
    ring.addEllipse(QPointF(400, 300), 100, 80);
    QTest::newRow("ring with hole") << ring;

    QPainterPath square;
    square.addRect(0, 0, 500, 300);
    QTest::newRow("rotated square") << QTransform().rotate(33).map(square);

    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 120 : 400, a = i * M_PI / 5;
        const QPointF p(500 + r * std::cos(a), 500 + r * std::sin(a));
        i ? star.lineTo(p) : star.moveTo(p);
    }
    star.closeSubpath();
    QTest::newRow("star") << star;

    QFont font("Liberation Sans");
    font.setPixelSize(600);
    QPainterPath text;
    text.addText(0, 0, font, "@g&8");
    QTest::newRow("glyphs") << text;
}

void TestHatchFill::rowRasterMatchesAliasedFill()
{
    QFETCH(QPainterPath, shape);

    QPolygonF poly = shape.toFillPolygon();
    const QRectF b = poly.boundingRect();
    poly.translate(110 - int(b.left()), -int(b.top()));
    const int w = int(b.width() + 220), h = int(b.height());
    QPainterPath fill;
    fill.addPolygon(poly);
    fill.setFillRule(Qt::OddEvenFill);
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(0);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillPath(fill, Qt::white);
    }

    HatchRaster raster(poly, w, h);
    std::vector<uchar> row(static_cast<size_t>(w), 0);
    long inside = 0, differ = 0;
    for (int y = 0; y < h; ++y) {
        int lo = 0, hi = -1;
        raster.fillRow(y, row.data(), lo, hi);
        const uchar* ref = img.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            inside += ref[x] != 0;
            if ((ref[x] != 0) == (row[x] != 0))
                continue;
            ++differ;
            // Only at a run's end: one neighbour inside, the other outside.
            const bool l = x > 0 && row[x - 1], r = x + 1 < w && row[x + 1];
            QVERIFY2(l != r, qPrintable(QString("pixel %1,%2 away from an edge").arg(x).arg(y)));
        }
        if (hi >= lo) {
            QVERIFY(lo == 0 || !row[lo - 1]);
            QVERIFY(row[lo] && row[hi]);
        }
    }
    QVERIFY(inside > 10000);
    QVERIFY2(differ * 1000 < inside, qPrintable(QString("%1 of %2").arg(differ).arg(inside)));
}

QTEST_MAIN(TestHatchFill)
#include "tst_hatchfill.moc"
