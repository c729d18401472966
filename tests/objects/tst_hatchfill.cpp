/*
 * Checks the hatch made inside closed outlines: parallel lines in one or alternating directions,
 * or rings that step inwards. Most tests set the fill parameters on an object, call createFill and
 * then read the resulting paths or polygons back, comparing them with distances worked out in
 * millimetres. Others drive the row raster beneath the line hatch directly and compare it with a
 * painted image. The last two pin whole results by a count and a fingerprint, so a change in one
 * bit of one line end shows.
 */
#include <QtTest>

#include <cmath>

#include "app/services/globalcfg.h"
#include "common/objects_pathobj.h"
#include "objects/hatchraster.h"
#include "objects/objkeys.h"

// Test columns carry their values as variants, which needs these types declared. The columns of
// QList<QPainterPath> need no line of their own once the element type is declared.
Q_DECLARE_METATYPE(QPainterPath)
Q_DECLARE_METATYPE(QPolygonF)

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
    void rowRunsAsBefore_data();
    void rowRunsAsBefore();
    void linesAsBefore_data();
    void linesAsBefore();
};

static QPainterPath mmRect(double x, double y, double w, double h)
{
    QPainterPath p;
    p.addRect(x * kVirPerMm, y * kVirPerMm, w * kVirPerMm, h * kVirPerMm);
    return p;
}

// The spacing is in millimetres but the padding in virtual units, so 1 mm of padding is passed as
// kVirPerMm. Type 1 gives lines in one direction, 2 alternating lines and 4 rings.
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
    // 0.02 mm is 13.107 units or 10 raster rows, so row 19, the first to carry a line, is never
    // reached. 0.05 mm has 25 rows and gets that one line; 1 mm has 500 rows and gets rows 19, 69
    // and so on to 469, ten lines.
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

    // A spacing of 0.1 mm is 65.535 units, cut into 50 raster rows.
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
        // The factor leaves room for rounding when the end lies exactly one raster pixel away.
        QVERIFY(std::fabs(s.b.x() - side) <= u * 1.001);
    }
}

void TestHatchFill::direction_data()
{
    QTest::addColumn<int>("fillType");
    QTest::addColumn<bool>("alternates");

    QTest::newRow("one direction") << 1 << false;
    QTest::newRow("serpentine") << 2 << true;
    // A type that is neither 2 nor 4 must still hatch, and must not alternate.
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

    // Lines lie at 0.01, 0.02 and so on to 99.99 mm: 9999 of them, with none on the top or bottom
    // edge itself.
    QTest::newRow("100 mm, 0.01 mm, serpentine") << 100.0 << 0.01 << 2 << 0.0 << 9999 << 0.01;
    QTest::newRow("25 mm, 0.01 mm") << 25.0 << 0.01 << 1 << 0.0 << 2499 << 0.01;
    // Here the first line lies at 0.038 mm and the last at 9.938 mm, which makes 100.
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
    // Along is the coordinate that runs with the line and across the one that tells its row, so
    // the same checks serve level and upright lines.
    const auto along = [vertical](const QPointF& p) { return vertical ? p.y() : p.x(); };
    const auto across = [vertical](const QPointF& p) { return vertical ? p.x() : p.y(); };
    for (int i = 0; i < segs.size(); ++i) {
        const HatchSegment& s = segs.at(i);
        const QString at = QString("line %1: %2,%3 to %4,%5").arg(i).arg(s.a.x()).arg(s.a.y()).arg(s.b.x()).arg(s.b.y());
        const double row = (firstMm + i * spaceMm) * kVirPerMm;
        QVERIFY2(std::fabs(across(s.a) - row) < tol && std::fabs(across(s.b) - row) < tol, qPrintable(at));
        // Turned back by 90 degrees, the raster's left to right runs along -Y.
        const bool forward = (along(s.a) < along(s.b)) != vertical;
        // Example at 90 degrees: a line from y = 6553.5 to y = 0 has along(a) above along(b),
        // which the comparison with vertical turns into forward. For type 2 the odd lines must run
        // the other way.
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
    // The lines are found in a turned raster and turned back, so their ends may lie slightly
    // outside the square; 2 units are about 0.003 mm.
    const QRectF inside = square.boundingRect().adjusted(-2, -2, 2, 2);
    const double rad = qDegreesToRadians(angle);
    for (const HatchSegment& s : segs) {
        QVERIFY(inside.contains(s.a) && inside.contains(s.b));
        // The line runs along the hatch direction (virtual Y down: 90 is along Y).
        const QPointF d = s.b - s.a;
        const double len = std::hypot(d.x(), d.y());
        // Where the hatch clips a corner of the square a line can be very short, and rounding of
        // its ends would then decide its direction.
        if (len < 10)
            continue;
        // The cross product of the line with the unit vector of the hatch direction, divided by
        // the length, is the sine of the angle between them. At 90 degrees the vector is (0, -1),
        // so only the x part of the line counts and must vanish. The sign of the line does not
        // matter.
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
        // A line drawn straight across the hole near the centre would have its middle near the
        // centre, at a distance of almost 0 instead of at least 2 mm. The pieces on either side of
        // the hole have theirs in the band.
        QVERIFY(QLineF(mid, c).length() > 2 * kVirPerMm - tol);
        if (std::fabs(s.a.y() - c.y()) < 0.2 * kVirPerMm)
            ++split;
    }
    QVERIFY(split >= 2); // the rows across the centre are cut in two
}

void TestHatchFill::paddingShrinksOutline()
{
    TestPathObj o;
    // The padding is 1 mm, so the hatch has a square from 1 mm to 9 mm to fill: 8 mm at 0.1 mm
    // gives the 80 lines below.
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
    // The hole runs from 4 mm to 6 mm, which leaves a band 4 mm wide. Padding of 1 mm from each
    // side does not use it up, so both contours remain.
    if (hole)
        outline.addPath(mmRect(4, 4, 2, 2));
    const QList<QPolygonF> padded = o.makeFillPadding(outline, nullptr).toSubpathPolygons();
    QCOMPARE(padded.size(), contours);
    for (const QPolygonF& c : padded) {
        // A closed contour repeats its first point, so more than three points means at least a
        // triangle.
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

    // Each ring lies 1.5 mm further in on every side, so its width falls by 3 mm: 10, 7, 4, 1. The
    // next would be below zero, which ends the series.
    const QList<double> widths{10, 7, 4, 1};
    QCOMPARE(o.m_listFillPolygon.size(), widths.size());
    for (int i = 0; i < widths.size(); ++i) {
        const QPolygonF& poly = o.m_listFillPolygon.at(i);
        // The first polygon is the outline itself and is left out of this check.
        if (i > 0)
            QVERIFY(poly.first() != poly.last()); // offsets come without a repeated point
        const QRectF b = poly.boundingRect();
        QVERIFY2(std::fabs(b.width() / kVirPerMm - widths.at(i)) < 0.01, qPrintable(QString::number(b.width() / kVirPerMm)));
        QVERIFY(std::fabs(b.center().x() / kVirPerMm - 5) < 0.01);
    }

    // Marked as hatch: the three inner rings, each closed.
    QCOMPARE(o.m_listFillPath.size(), 1);
    // The polygon list starts with the outline but the hatch path does not, so ring i of the hatch
    // has the width of polygon i + 1.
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
    // The object's own outline is filled this time, because makeMarkPathList below puts outline
    // and hatch together.
    o.createFill(o.m_listPath, nullptr);
    QCOMPARE(hatchSegments(o.m_listFillPath.first()).size(), 100);

    setFill(o, 1.5, 4);
    o.createFill(o.m_listPath, nullptr);
    QCOMPARE(o.m_listFillPath.size(), 1);
    QCOMPARE(o.m_listFillPath.first().toSubpathPolygons().size(), 3);
    // A line of the former hatch would show up as a sub-path of only two points.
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
    // A hatch put there by hand shows whether createFill touches the list: with mode 1, outline
    // only, it must be left exactly as it was.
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
    // The changed mode is kept in the object's properties. The hatch is still made, with one entry
    // for the line, but a line encloses no area and the entry is empty.
    QCOMPARE(o.getProperty().value(ObjKey::FillMode).toInt(), 3);
    QCOMPARE(o.m_listFillPath.size(), 1);
    QVERIFY(o.m_listFillPath.first().isEmpty());
}

void TestHatchFill::oneEntryPerPath()
{
    TestPathObj o;
    // The padding is 2 mm on every side, so a 3 mm square has nothing left, while the 10 by 5 mm
    // rectangle keeps 6 by 1 mm.
    setFill(o, 0.1, 1, 0, 2 * kVirPerMm);
    // The second square is used up by the padding: its entry stays, empty.
    o.createFill(QList<QPainterPath>{mmRect(0, 0, 10, 10), mmRect(20, 0, 3, 3), mmRect(30, 0, 10, 5)}, nullptr);
    QCOMPARE(o.m_listFillPath.size(), 3);
    QVERIFY(!o.m_listFillPath.at(0).isEmpty());
    QVERIFY(o.m_listFillPath.at(1).isEmpty());
    // Entry i belongs to path i. Had the used-up square been dropped, the rectangle's hatch would
    // have moved to index 1.
    QVERIFY(o.m_listFillPath.at(2).boundingRect().left() > 30 * kVirPerMm);

    // No paths means no entries: the result of the call before must not stay behind.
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
    // Text that is not a number converts to 0 and so meets the same refusal as zero.
    QTest::newRow("not a number") << QVariant(QString("abc"));
    // NaN compares false with every number, so a test for spacing <= 0 alone would let it through.
    QTest::newRow("nan") << QVariant(std::nan(""));
}

void TestHatchFill::unusableSpacing()
{
    QFETCH(QVariant, space);

    TestPathObj o;
    setFill(o, 0.05, 1);
    QVariantMap m{{ObjKey::FillSpace, space}};
    o.setProperty(m, false);
    // Both ways in, the property map and SetFillParam, must keep the last usable spacing.
    QCOMPARE(o.getProperty().value(ObjKey::FillSpace).toFloat(), 0.05f);
    o.SetFillParam(space.toFloat(), 0, 0, 1, false);
    QCOMPARE(o.m_fillInfo.fSpace, 0.05f);

    // Written straight into the field, past both refusals, so that createFill itself has to cope
    // with the value.
    o.m_fillInfo.fSpace = space.toFloat();
    o.createFill(QList<QPainterPath>{mmRect(0, 0, 10, 10)}, nullptr);
    QCOMPARE(o.m_listFillPath.size(), 1);
    QVERIFY(o.m_listFillPath.first().isEmpty());

    o.m_fillInfo.nType = 4;
    o.createFill(QList<QPainterPath>{mmRect(0, 0, 10, 10)}, nullptr);
    // The one polygon is the outline. Rings at a spacing of 0 would never come to an end, and at a
    // negative one they would grow outwards.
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
        // Ten corners lie alternately 400 and 120 from the centre, which gives a star of five
        // points with edges at many slopes.
        const double r = i % 2 ? 120 : 400, a = i * M_PI / 5;
        const QPointF p(500 + r * std::cos(a), 500 + r * std::sin(a));
        i ? star.lineTo(p) : star.moveTo(p);
    }
    star.closeSubpath();
    QTest::newRow("star") << star;

    // Whichever font is really used, the raster and the painter get the same outline, so the
    // comparison does not depend on its exact shape.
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
    // Moved by whole pixels, so the outline keeps its place within the pixel grid. The image is
    // 220 pixels wider than the shape, which leaves about 110 empty pixels on either side.
    poly.translate(110 - int(b.left()), -int(b.top()));
    const int w = int(b.width() + 220), h = int(b.height());
    QPainterPath fill;
    fill.addPolygon(poly);
    fill.setFillRule(Qt::OddEvenFill);
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(0);
    {
        // The painter ends with this block, so the image is finished before its rows are read.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillPath(fill, Qt::white);
    }

    HatchRaster raster(poly, w, h);
    // One buffer serves all rows, so anything left over from the row above would be counted as a
    // difference.
    std::vector<uchar> row(static_cast<size_t>(w), 0);
    long inside = 0, differ = 0;
    for (int y = 0; y < h; ++y) {
        // The last pixel hi belongs to the filled part, so 0 and -1 stand for an empty row.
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
        // The range must be tight on the left, with nothing set just before it, and both its ends
        // must be set.
        if (hi >= lo) {
            QVERIFY(lo == 0 || !row[lo - 1]);
            QVERIFY(row[lo] && row[hi]);
        }
    }
    // Guards against a shape that paints almost nothing and would agree with any raster.
    QVERIFY(inside > 10000);
    // Fewer than one pixel in a thousand may differ, even at the edges.
    QVERIFY2(differ * 1000 < inside, qPrintable(QString("%1 of %2").arg(differ).arg(inside)));
}

// Takes the bytes one by one, each mixed in before the multiplication, so their order counts as
// well as their values. It reads raw memory: the pinned numbers depend on the width of the values
// passed and on the byte order, and 0.0 and -0.0 differ.
static void fnv(quint64& h, const void* data, size_t size)
{
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= b[i];
        h *= 1099511628211ull;
    }
}

// Every pinned fingerprint starts from this value; another start would change them all.
static constexpr quint64 kFnvStart = 1469598103934665603ull;

// Shapes in raster pixels, made as the hatch makes its polygon (sub-paths
// joined by Qt's fill polygon): pixel centres lie at y + 0.5.
static QPolygonF pixels(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

static QPolygonF pixelPolygon(const QPainterPath& p)
{
    return p.toFillPolygon();
}

// Needs at least one point, as the first is read without a check.
static QPainterPath polyPath(const QVector<QPointF>& pts, bool close = true)
{
    QPainterPath p;
    p.moveTo(pts.first());
    for (int i = 1; i < pts.size(); ++i)
        p.lineTo(pts.at(i));
    if (close)
        p.closeSubpath();
    return p;
}

// Many closed and open sub-paths in one outline path, scattered so that the
// joins of the fill polygon cross most rows, as in an imported drawing.
static QPainterPath scattered(double cell, int count)
{
    QPainterPath p;
    for (int i = 0; i < count; ++i) {
        // 37 and 53 share no factor with 90, so the positions run through 90 places and then
        // repeat. From i = 180 on the circles, lines and rectangles come again exactly, and an
        // even number of equal closed shapes cancels under the even-odd rule. Nothing is random,
        // so the pinned results hold.
        const double x = ((i * 37) % 90) * cell, y = ((i * 53) % 90) * cell;
        switch (i % 4) {
        case 0:
            p.addEllipse(QPointF(x, y), cell * (0.5 + i % 3), cell * (0.5 + i % 3));
            break;
        case 1:
            p.moveTo(x, y);
            p.lineTo(x + 3 * cell, y + cell); // a loose line
            break;
        case 2:
            p.moveTo(x, y);
            // arcTo first draws a line from the current point to the start of the arc, so the
            // sub-path is a line and an arc, left open.
            p.arcTo(QRectF(x, y, 4 * cell, 3 * cell), i % 360, 200); // open arc
            break;
        default:
            p.addRect(x, y, 4 * cell, 3 * cell);
            break;
        }
    }
    return p;
}

// The same sub-paths, curves flattened, open ones left open.
static QPainterPath linesOnly(const QPainterPath& p)
{
    QPainterPath out;
    // The polygon of a closed sub-path repeats its first point at the end, so closed ones stay
    // closed without closeSubpath.
    for (const QPolygonF& poly : p.toSubpathPolygons()) {
        out.moveTo(poly.first());
        for (int i = 1; i < poly.size(); ++i)
            out.lineTo(poly.at(i));
    }
    return out;
}

// The runs of a raster's rows pinned as the edge-by-edge raster gave them
// (run count and fingerprint of every asked row's runs), for shapes that
// meet the row sampling in every way: vertices and horizontal edges exactly
// on a row's pixel centres, edges through pixel centres, touching and
// duplicated sub-paths, self-crossings, many crossings per row.
void TestHatchFill::rowRunsAsBefore_data()
{
    QTest::addColumn<QPolygonF>("polygon");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("step"); // rows asked: first, first + step, ...
    QTest::addColumn<bool>("told"); // the raster is told those rows
    QTest::addColumn<int>("runs");
    QTest::addColumn<qulonglong>("fingerprint");

    const QPolygonF diamond = pixels({{50, 10.5}, {90, 50.5}, {50, 90.5}, {10, 50.5}});
    // Pixel centres of rows 10 to 90 meet the diamond, but at rows 10 and 90 it is a single point
    // without width. That leaves rows 11 to 89, 79 runs.
    QTest::newRow("diamond, vertices on pixel centres")
        << diamond << 100 << 100 << 0 << 1 << false << 79 << 0x83510bdffda42370ull;
    // Of the rows 0, 7, 14 and so on, 14 to 84 lie within the diamond: 11 runs.
    QTest::newRow("diamond, every 7th row") << diamond << 100 << 100 << 0 << 7 << false << 11 << 0xe49c950629a6a019ull;

    const QPolygonF stairs = pixels({{10, 10.5}, {30, 10.5}, {30, 20}, {50, 20}, {50, 30.5}, {70, 30.5}, {70, 40.25},
        {90, 40.25}, {90, 60.5}, {10, 60.5}});
    QTest::newRow("horizontal edges on and off pixel centres")
        << stairs << 100 << 70 << 0 << 1 << false << 50 << 0x28fb38c101ec38c2ull;

    const QPolygonF centres = pixels({{20.5, 5}, {40.5, 5}, {60.5, 45}, {40.5, 45}});
    QTest::newRow("edges through pixel centres")
        << centres << 80 << 50 << 0 << 1 << false << 40 << 0x1732fffbde38fbd2ull;

    QPainterPath sharing;
    // The two squares side by side make one run per row, not two: 30 rows for them and 20 for each
    // lower square give 70.
    sharing.addRect(10, 10, 30, 30);
    sharing.addRect(40, 10, 30, 30);
    sharing.addRect(10.5, 40.5, 20, 20);
    sharing.addRect(30.5, 60.5, 20, 20);
    QTest::newRow("squares sharing an edge and a corner")
        << pixelPolygon(sharing) << 90 << 90 << 0 << 1 << false << 70 << 0x6b7b7fa9f843e0c2ull;

    QPainterPath twice;
    // Two equal squares cancel under the even-odd rule, so only the 10 rows of the third rectangle
    // are left.
    twice.addRect(10.5, 10.5, 30, 30);
    twice.addRect(10.5, 10.5, 30, 30);
    twice.addRect(20, 20, 40, 10);
    QTest::newRow("a sub-path twice over")
        << pixelPolygon(twice) << 80 << 50 << 0 << 1 << false << 10 << 0xbfbe6cd4c3ce17e2ull;

    QVector<QPointF> star;
    for (int i = 0; i < 5; ++i) {
        const double a = i * 4 * M_PI / 5; // every second point: a pentagram
        star.append({200 + 180 * std::sin(a), 200.5 - 180 * std::cos(a)});
    }
    QTest::newRow("self-crossing star") << QPolygonF(star) << 400 << 400 << 0 << 1 << false << 524
                                        << 0x88cdca4b3769e2acull;
    // There are 80 rows with two runs each, 160 in all. Row 10 has none, as both tips are still
    // narrower than a pixel there, and in row 50 the gap at the crossing holds no pixel centre, so
    // the two runs become one: 157.
    QTest::newRow("bow tie") << pixels({{10, 10}, {90, 90.5}, {90, 10}, {10, 90.5}}) << 100 << 100 << 0 << 1 << false
                             << 157 << 0x313d8de576736f90ull;

    QVector<QPointF> comb;
    for (int i = 0; i < 300; ++i) {
        comb.append({10.0 + 4 * i, 10.5});
        // The lower ends lie at seven different heights, so the number of crossings changes over
        // several rows near the bottom.
        comb.append({12.0 + 4 * i, 190.0 - (i % 7)});
    }
    comb.append({1210, 200});
    comb.append({10, 200});
    QTest::newRow("comb, 600 crossings a row")
        << QPolygonF(comb) << 1230 << 210 << 0 << 1 << false << 26588 << 0x07b80ce31177f4e1ull;

    const QPainterPath many = scattered(40, 2000);
    QTest::newRow("2000 sub-paths, joined")
        << pixelPolygon(many) << 3900 << 3800 << 0 << 1 << false << 14621 << 0x0567f88486620ae8ull;
    QTest::newRow("2000 sub-paths, every 20th row, told")
        << pixelPolygon(many) << 3900 << 3800 << 0 << 20 << true << 756 << 0xb9ad492de6d2a378ull;
    QTest::newRow("2000 sub-paths, rows 7, 27, ...")
        << pixelPolygon(many) << 3900 << 3800 << 7 << 20 << false << 741 << 0xa566001c9378501full;
    // Same count and fingerprint as the row above: telling the raster which rows will be asked may
    // save work but must not change a run.
    QTest::newRow("2000 sub-paths, rows 7, 27, ..., told")
        << pixelPolygon(many) << 3900 << 3800 << 7 << 20 << true << 741 << 0xa566001c9378501full;
    QTest::newRow("diamond, every 7th row, told")
        << diamond << 100 << 100 << 0 << 7 << true << 11 << 0xe49c950629a6a019ull;
    QTest::newRow("2000 sub-paths, every 20th row")
        << pixelPolygon(many) << 3900 << 3800 << 0 << 20 << false << 756 << 0xb9ad492de6d2a378ull;

    const QPainterPath more = scattered(100, 8000);
    QTest::newRow("8000 sub-paths, rows 3, 12, ...")
        << pixelPolygon(more) << 9500 << 9500 << 3 << 9 << false << 2033 << 0x611440016960ed05ull;
    QTest::newRow("8000 sub-paths, rows 3, 12, ..., told")
        << pixelPolygon(more) << 9500 << 9500 << 3 << 9 << true << 2033 << 0x611440016960ed05ull;

    // The triangle lies inside pixel (3, 3) and holds its centre (3.5, 3.5), which is enough for
    // one run.
    QTest::newRow("within one pixel") << pixels({{3.2, 3.1}, {3.9, 3.4}, {3.3, 3.8}}) << 8 << 8 << 0 << 1 << false << 1
                                      << 0x15b14f5753cbfcb3ull;
    // The outline goes out and back along the same line. No row has a run, so the fingerprint is
    // made of the row numbers alone.
    QTest::newRow("spike of no width") << pixels({{10, 2}, {30, 40.5}, {10, 2}, {30, 2}}) << 40 << 45 << 0 << 1 << false
                                       << 0 << 0x3e344ebddfa02b5full;
    // The shape reaches 20 pixels past either side of the raster, and rows 5 to 24 must still have
    // one run each.
    QTest::newRow("beyond the raster's sides") << pixels({{-20, 5}, {70, 5}, {70, 25}, {-20, 25}}) << 50 << 30 << 0 << 1
                                               << false << 20 << 0x57085c5b5c2ab532ull;
}

void TestHatchFill::rowRunsAsBefore()
{
    QFETCH(QPolygonF, polygon);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, first);
    QFETCH(int, step);
    QFETCH(bool, told);
    QFETCH(int, runs);
    QFETCH(qulonglong, fingerprint);

    HatchRaster raster = told ? HatchRaster(polygon, width, height, first, step) : HatchRaster(polygon, width, height);
    quint64 h = kFnvStart;
    int count = 0;
    for (int y = first; y < height; y += step) {
        const std::vector<HatchRaster::Run>& row = raster.rowRuns(y);
        // The row number goes in too, so runs of the right shape in the wrong row change the
        // fingerprint.
        fnv(h, &y, sizeof y);
        for (const HatchRaster::Run& r : row) {
            fnv(h, &r.from, sizeof r.from);
            fnv(h, &r.to, sizeof r.to);
        }
        count += int(row.size());
    }
    QCOMPARE(count, runs);
    QCOMPARE(qulonglong(h), fingerprint);
    if (!told)
        return;

    // All rows at once, in bands on three threads: the same runs.
    std::vector<HatchRaster::Run> all;
    std::vector<int> start;
    HatchRaster(polygon, width, height, first, step, 3).allRuns(3, all, start);
    // One entry per asked row and one more for the end. With height 100, first 0 and step 7 the
    // rows are 0 to 98, 15 of them: 99 / 7 + 2 = 16.
    QCOMPARE(int(start.size()), (height - 1 - first) / step + 2);
    h = kFnvStart;
    for (int k = 0; k + 1 < int(start.size()); ++k) {
        const int y = first + k * step;
        fnv(h, &y, sizeof y);
        // The runs of row k are those from start[k] up to, but not including, start[k + 1]. They
        // are hashed in the same order as above, so the same fingerprint must come out.
        for (int j = start[size_t(k)]; j < start[size_t(k) + 1]; ++j) {
            fnv(h, &all[size_t(j)].from, sizeof all[size_t(j)].from);
            fnv(h, &all[size_t(j)].to, sizeof all[size_t(j)].to);
        }
    }
    QCOMPARE(int(all.size()), runs);
    QCOMPARE(qulonglong(h), fingerprint);
}

// Whole hatches pinned line end by line end as the raster scan of the full
// image made them, for spacings, angles, both directions, holes, shapes far
// smaller and far larger than the field. Field 100 mm.
void TestHatchFill::linesAsBefore_data()
{
    QTest::addColumn<QList<QPainterPath>>("paths");
    QTest::addColumn<double>("spaceMm");
    QTest::addColumn<int>("fillType");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("padding");
    // Counts path elements, a move and a line for each hatch line: the 100 lines of the plain 10
    // mm square are 200 elements.
    QTest::addColumn<int>("elements");
    QTest::addColumn<qulonglong>("fingerprint");

    const QPainterPath square = mmRect(0, 0, 10, 10);
    QTest::newRow("10 mm square") << QList<QPainterPath>{square} << 0.1 << 1 << 0.0 << 0.0 << 200
                                  << 0xe4aefa48c2d8ce43ull;
    QTest::newRow("10 mm square, serpentine at 33 degrees")
        << QList<QPainterPath>{square} << 0.1 << 2 << 33.0 << 0.0 << 276 << 0x61f294a6c4d6a7b6ull;
    QTest::newRow("10 mm square at 90 degrees")
        << QList<QPainterPath>{square} << 0.07 << 1 << 90.0 << 0.0 << 286 << 0xf62fb0452f3db0f4ull;
    // 300 units are about 0.458 mm, which leaves 9.08 mm to fill: 91 lines, 182 elements.
    QTest::newRow("10 mm square, padded")
        << QList<QPainterPath>{square} << 0.1 << 2 << 0.0 << 300.0 << 182 << 0x46fd9028f98e7c4full;

    QPainterPath ring;
    const QPointF c(5 * kVirPerMm, 5 * kVirPerMm);
    ring.addEllipse(c, 5 * kVirPerMm, 5 * kVirPerMm);
    ring.addEllipse(c, 2 * kVirPerMm, 2 * kVirPerMm);
    QTest::newRow("ring, hole left empty")
        << QList<QPainterPath>{ring} << 0.05 << 2 << 90.0 << 0.0 << 560 << 0xdc62d25ad62d2e05ull;

    // The pinned numbers hold only for the outlines of this font. Where another takes its place,
    // the rows with glyphs come out differently.
    QFont font("Liberation Sans");
    font.setPixelSize(int(5 * kVirPerMm));
    QPainterPath text;
    text.addText(0, 5 * kVirPerMm, font, "@g&8B");
    QTest::newRow("glyphs, serpentine at 45 degrees")
        << QList<QPainterPath>{text} << 0.02 << 2 << 45.0 << 0.0 << 3988 << 0x47921799f1d5c82aull;

    QVector<QPointF> star;
    for (int i = 0; i < 5; ++i) {
        const double a = i * 4 * M_PI / 5;
        star.append({(20 + 15 * std::sin(a)) * kVirPerMm, (20 - 15 * std::cos(a)) * kVirPerMm});
    }
    QTest::newRow("self-crossing star at -30 degrees")
        << QList<QPainterPath>{polyPath(star)} << 0.03 << 1 << -30.0 << 0.0 << 3002 << 0x7cb50b5461b0aca5ull;

    QPainterPath touching = mmRect(0, 0, 5, 5);
    touching.addPath(mmRect(5, 0, 5, 5));
    touching.addPath(mmRect(10, 5, 5, 5));
    // Over 10 mm there are 200 rows and 400 elements, so the two squares side by side share one
    // line per row instead of having one each.
    QTest::newRow("squares touching") << QList<QPainterPath>{touching} << 0.05 << 2 << 0.0 << 0.0 << 400
                                      << 0xf0079babd8381550ull;

    QTest::newRow("scattered sub-paths of a drawing") << QList<QPainterPath>{scattered(0.7 * kVirPerMm, 3000)} << 0.03
                                                      << 2 << 0.0 << 0.0 << 12730 << 0x94480780069e0540ull;
    QTest::newRow("scattered sub-paths at 60 degrees") << QList<QPainterPath>{scattered(0.3 * kVirPerMm, 800)} << 0.05
                                                       << 1 << 60.0 << 0.0 << 2962 << 0x20f0bc849f43cb3cull;

    QTest::newRow("scattered polygons of a drawing")
        << QList<QPainterPath>{linesOnly(scattered(0.7 * kVirPerMm, 3000))} << 0.03 << 2 << 0.0 << 0.0 << 12720
        << 0xfdf7fae787a75d63ull;
    QTest::newRow("scattered polygons at 120 degrees")
        << QList<QPainterPath>{linesOnly(scattered(0.3 * kVirPerMm, 800))} << 0.05 << 1 << 120.0 << 0.0 << 2682
        << 0x065c914b9adf7dd1ull;
    QPainterPath mixed = linesOnly(scattered(0.2 * kVirPerMm, 400));
    mixed.addPath(text);
    mixed.addRect(QRectF(mmRect(2, 2, 6, 1).boundingRect()));
    mixed.moveTo(kVirPerMm, kVirPerMm); // a last sub-path of one point
    QTest::newRow("glyphs among polygons, a point at the end")
        << QList<QPainterPath>{mixed} << 0.02 << 2 << 15.0 << 0.0 << 10566 << 0x3b1ffd044f0ae4f4ull;
    QPainterPath nearlyClosed;
    nearlyClosed.moveTo(kVirPerMm, kVirPerMm);
    nearlyClosed.lineTo(9 * kVirPerMm, 2 * kVirPerMm);
    nearlyClosed.lineTo(5 * kVirPerMm, 8 * kVirPerMm);
    nearlyClosed.lineTo(kVirPerMm * (1 + 1e-14), kVirPerMm); // equal to the start as Qt compares
    nearlyClosed.addPath(mmRect(3, 3, 2, 2));
    QTest::newRow("sub-path ending next to its start")
        << QList<QPainterPath>{nearlyClosed} << 0.01 << 1 << 0.0 << 0.0 << 1992 << 0x5735e048e9e6aa43ull;
    // A shape only five spacings high still gets its five lines.
    QTest::newRow("0.05 mm square, 0.01 mm")
        << QList<QPainterPath>{mmRect(3, 3, 0.05, 0.05)} << 0.01 << 1 << 0.0 << 0.0 << 10 << 0x89d4e592dcb4740dull;
    // Three times the field in each direction: the hatch follows the shape and is not cut at the
    // field.
    QTest::newRow("300 mm square at 17 degrees") << QList<QPainterPath>{mmRect(-100, -100, 300, 300)} << 0.01 << 2
                                                 << 17.0 << 0.0 << 74916 << 0x0a5080863037793dull;
    QTest::newRow("spacing finer than a 5000th")
        << QList<QPainterPath>{mmRect(0, 0, 80, 30)} << 0.005 << 1 << 0.0 << 0.0 << 11998 << 0x51adc151e963c4dfull;
    // The empty path at the end must still give an entry of its own, as the number of entries is
    // compared with the number of paths.
    QTest::newRow("two paths, each its own rows") << QList<QPainterPath>{mmRect(0, 0, 10, 3), ring, QPainterPath()}
                                                  << 0.1 << 2 << 10.0 << 0.0 << 374 << 0x64a1ee7ef432bc1bull;
}

void TestHatchFill::linesAsBefore()
{
    QFETCH(QList<QPainterPath>, paths);
    QFETCH(double, spaceMm);
    QFETCH(int, fillType);
    QFETCH(double, angle);
    QFETCH(double, padding);
    QFETCH(int, elements);
    QFETCH(qulonglong, fingerprint);

    TestPathObj o;
    setFill(o, spaceMm, fillType, angle, padding);
    o.createFill(paths, nullptr);
    QCOMPARE(o.m_listFillPath.size(), paths.size());
    quint64 h = kFnvStart;
    int count = 0;
    for (const QPainterPath& p : qAsConst(o.m_listFillPath)) {
        const int n = p.elementCount();
        // With the element count of each path hashed first, a line that moves from the end of one
        // path to the start of the next changes the fingerprint.
        fnv(h, &n, sizeof n);
        for (int i = 0; i < n; ++i) {
            const QPainterPath::Element e = p.elementAt(i);
            const int type = e.type;
            fnv(h, &type, sizeof type);
            // Coordinates go in as full doubles, without tolerance, so a change in the order of
            // the arithmetic can be enough to fail a row.
            fnv(h, &e.x, sizeof e.x);
            fnv(h, &e.y, sizeof e.y);
        }
        count += n;
    }
    QCOMPARE(count, elements);
    QCOMPARE(qulonglong(h), fingerprint);
}

QTEST_MAIN(TestHatchFill)
#include "tst_hatchfill.moc"
