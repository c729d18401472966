/*
 * Checks how DxfBlock turns splines and hatch boundaries into sampled polylines and painter paths.
 * Small helpers feed a block the dxflib records a reader would deliver, then call
 * generateDxfSplines or generateDxfHatchs and return the result for comparison with hand-computed
 * geometry. The records build up in lists inside the block and are matched by the counts declared
 * beforehand, so the order of the add calls matters. The last test instead writes a DXF file and
 * lets DxfReader fill the block. The curve tolerance comes from the shared DxfCfg instance.
 */
#include <QtTest>

#include <cmath>

#include "common/import_dxffixture.h"
#include "import/dxf/dxfblock.h"
#include "import/dxf/dxfcfg.h"
#include "import/dxf/dxfreader.h"

using DxfFixture::Pairs;

namespace {
struct SplineInput
{
    int degree;
    QVector<QPointF> control;
    QVector<double> knots;
    QVector<double> weights;   // empty: all 1
};

// Knots and control points go into lists shared by the whole block; only the counts in
// DL_SplineData tell which entries belong to which spline. Splines must therefore be added whole,
// one after another.
void addSpline(DxfBlock& block, const SplineInput& s, int declaredControl = -1)
{
    block.addSpline(DL_SplineData(s.degree, s.knots.size(), declaredControl < 0 ? s.control.size() : declaredControl,
                                  0, 8));
    for (double k : s.knots)
        block.addKnot(DL_KnotData(k));
    for (int i = 0; i < s.control.size(); ++i)
        block.addControlPoint(DL_ControlPointData(s.control[i].x(), s.control[i].y(), 0,
                                                  s.weights.isEmpty() ? 1.0 : s.weights[i]));
}

QVector<QVector<QPointF> > splinesOf(DxfBlock& block)
{
    QVector<QVector<QPointF> > polylines;
    block.generateDxfSplines(block.m_listSpline, block.m_listControlPoint, block.m_listKnot, polylines);
    return polylines;
}

// Clamped cubic with 4 + 3 + 1 = 8 knots, so it starts and ends on its outer control points. Its
// middle is ((0 + 3*10 + 3*30 + 40) / 8, (0 + 3*20 + 3*20 + 0) / 8) = (20, 15), the point probed
// by several tests.
const SplineInput kCubic{3, {{0, 0}, {10, 20}, {30, 20}, {40, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}, {}};

QList<QPainterPath> hatchPaths(DxfBlock& block)
{
    QVector<QVector<QPointF> > polylines;
    QList<QPainterPath> paths;
    block.generateDxfHatchs(block.m_listHatch, polylines, paths);
    return paths;
}



// The loop record announces its edge count before the edges arrive, so the count has to equal the
// number of addHatchEdge calls that follow.
void addLoop(DxfBlock& block, const QList<DL_HatchEdgeData>& edges)
{
    block.addHatchLoop(DL_HatchLoopData(edges.size()));
    for (const DL_HatchEdgeData& e : edges)
        block.addHatchEdge(e);
}

// Shortest distance from the probe to the flattened outline, taken segment by segment. A path
// without segments yields 1e300, so a "less than" check fails on an empty result instead of
// passing.
double distanceToOutline(const QPainterPath& path, const QPointF& probe)
{
    double best = 1e300;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        for (int i = 0; i + 1 < poly.size(); ++i) {
            const QPointF a = poly[i], d = poly[i + 1] - poly[i];
            const double len2 = QPointF::dotProduct(d, d);
            // Projects the probe onto the segment and clamps to its ends. A repeated point gives
            // len2 = 0 and takes t = 0, avoiding a division by zero. For (100, 50) on the side
            // (200, 100) to (0, 0), t = 25000 / 50000 = 0.5 and the distance is 0.
            const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(probe - a, d) / len2, 0.0, 1.0) : 0.0;
            best = std::min(best, QLineF(a + d * t, probe).length());
        }
    }
    return best;
}
}

// Lets QTest::addColumn and QFETCH carry a SplineInput through QVariant. The macro specialises a
// Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(SplineInput)

class TestDxfSplineHatch : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() before every test function and data row, so each starts from the same
    // tolerance. The arc checks below accept distances under 0.5 to match it.
    void init() { DxfCfg::getInstance()->m_fArcTolerance = 0.5f; }

    void cubicSampledEndToEnd();
    void rationalSplineUsesWeights();
    void skippedSplineKeepsKnotsInStep();
    void refusedSplines_data();
    void refusedSplines();
    void shortKnotListKeepsClampedEnds();

    void lineLoopIsOneClosedOutline();
    void arcEdges_data();
    void arcEdges();
    void ellipseEdgeHalfMinor();
    void polylineBoundaryClosedWithBulges();
    void splineEdgeJoinsTheLoop();
    void polylineLoopsFromFile();
};

void TestDxfSplineHatch::cubicSampledEndToEnd()
{
    DxfBlock block(DL_BlockData("b", 0, 0, 0, 0), false, 1, 1, 1);
    addSpline(block, kCubic);
    const auto polylines = splinesOf(block);
    QCOMPARE(polylines.size(), 1);
    // Indices 0 to 999 centre on 499.5, so no sample falls on the middle of the curve; that is why
    // two neighbours are averaged below.
    QCOMPARE(polylines.first().size(), 1000);
    QCOMPARE(polylines.first().first(), QPointF(0, 0));
    QCOMPARE(polylines.first().last(), QPointF(40, 0));
    // Symmetric curve: the two middle samples straddle (20, 15).
    const QPointF mid = (polylines.first()[499] + polylines.first()[500]) / 2;
    QVERIFY(QLineF(mid, QPointF(20, 15)).length() < 1e-3);
}

void TestDxfSplineHatch::rationalSplineUsesWeights()
{
    // A quarter of the unit circle as a rational quadratic.
    const SplineInput quarter{2, {{100, 0}, {100, 100}, {0, 100}}, {0, 0, 0, 1, 1, 1}, {1, std::sqrt(0.5), 1}};
    DxfBlock block(DL_BlockData("b", 0, 0, 0, 0), false, 1, 1, 1);
    addSpline(block, quarter);
    const auto polylines = splinesOf(block);
    QCOMPARE(polylines.size(), 1);
    // Fails if the weights are dropped: with all weights 1 the middle of the curve is (75, 75),
    // about 106 from the origin. With sqrt(0.5) in the middle it is (70.7, 70.7), at distance 100.
    for (const QPointF& p : polylines.first())
        QVERIFY(std::fabs(std::hypot(p.x(), p.y()) - 100) < 1e-3);
}

void TestDxfSplineHatch::skippedSplineKeepsKnotsInStep()
{
    const SplineInput skewed{3, {{0, 0}, {10, 30}, {20, -30}, {30, 30}, {40, 0}}, {0, 0, 0, 0, 0.2, 1, 1, 1, 1}, {}};
    DxfBlock alone(DL_BlockData("b", 0, 0, 0, 0), false, 1, 1, 1);
    addSpline(alone, skewed);
    DxfBlock both(DL_BlockData("b", 0, 0, 0, 0), false, 1, 1, 1);
    // A spline without control points that still owns 9 knots. If skipping it left those knots
    // unread, the next spline would take 0.8 as its inner knot in place of 0.2 and its samples
    // would differ from the ones computed alone.
    addSpline(both, SplineInput{3, {}, {0, 0, 0, 0, 0.8, 1, 1, 1, 1}, {}});
    addSpline(both, skewed);
    const auto expected = splinesOf(alone);
    const auto got = splinesOf(both);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got, expected);
}

void TestDxfSplineHatch::refusedSplines_data()
{
    QTest::addColumn<SplineInput>("spline");

    // The knot count is right here (3 + 3 + 1 = 7), so the degree is the only reason for refusal.
    QTest::newRow("degree not below the count") << SplineInput{3, {{0, 0}, {5, 5}, {9, 0}}, {0, 0, 0, 0, 1, 1, 1}, {}};
    QTest::newRow("decreasing knots") << SplineInput{3, kCubic.control, {0, 0, 0, 1, 0.5, 1, 1, 1}, {}};
    // Degree 1 means order 2, but 0 and 1 each occur three times. The count, 4 + 1 + 1 = 6, is
    // correct.
    QTest::newRow("knot repeated past the order") << SplineInput{1, kCubic.control, {0, 0, 0, 1, 1, 1}, {}};
    // Comparisons with NaN are false, so a plain "next is smaller than previous" test would not
    // catch this row.
    QTest::newRow("knot not a number") << SplineInput{3, kCubic.control, {0, 0, 0, 0, NAN, 1, 1, 1}, {}};
    QTest::newRow("huge degree") << SplineInput{100000, kCubic.control, {}, {}};
    QTest::newRow("negative weight") << SplineInput{3, kCubic.control, kCubic.knots, {1, -1, 1, 1}};
    // With degree 1 and two control points the curve runs from knot 1 to knot 2, both 0, which
    // leaves no parameter range to sample.
    QTest::newRow("empty domain") << SplineInput{1, {{0, 0}, {1, 1}}, {0, 0, 0, 0}, {}};
}

void TestDxfSplineHatch::refusedSplines()
{
    QFETCH(SplineInput, spline);
    DxfBlock block(DL_BlockData("b", 0, 0, 0, 0), false, 1, 1, 1);
    addSpline(block, spline);
    addSpline(block, kCubic);
    // Must be registered before the splines are generated. Qt Test also fails the test if the
    // message never comes, so the warning itself is required.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^DXF spline skipped"));
    const auto polylines = splinesOf(block);
    // Only the refused spline is lost; the next reads its own knots.
    QCOMPARE(polylines.size(), 1);
    QCOMPARE(polylines.first().last(), QPointF(40, 0));
}

void TestDxfSplineHatch::shortKnotListKeepsClampedEnds()
{
    DxfBlock block(DL_BlockData("b", 0, 0, 0, 0), false, 1, 1, 1);
    // Four control points of degree 3 need 8 knots and only 4 are given. Unlike the refused cases,
    // this spline is kept and must still reach both outer control points.
    addSpline(block, SplineInput{3, kCubic.control, {0, 0, 0, 0}, {}});
    const auto polylines = splinesOf(block);
    QCOMPARE(polylines.size(), 1);
    QCOMPARE(polylines.first().first(), QPointF(0, 0));
    QCOMPARE(polylines.first().last(), QPointF(40, 0));
}

void TestDxfSplineHatch::lineLoopIsOneClosedOutline()
{
    DxfBlock block(DL_BlockData("b", 0, 0, 0, 0), false, 1, 1, 1);
    block.addHatch(DL_HatchData(1, true, 1, 0, "SOLID"));
    addLoop(block, {DL_HatchEdgeData(0, 0, 10, 0), DL_HatchEdgeData(10, 0, 10, 5), DL_HatchEdgeData(10, 5, 0, 5),
                    DL_HatchEdgeData(0, 5, 0, 0)});
    const QList<QPainterPath> paths = hatchPaths(block);
    QCOMPARE(paths.size(), 1);
    const QList<QPolygonF> subpaths = paths.first().toSubpathPolygons();
    QCOMPARE(subpaths.size(), 1);
    // Five points for four edges: shared corners appear once and only the start is repeated to
    // close the outline. Edges begun separately would give several subpaths.
    QCOMPARE(subpaths.first(), QPolygonF({{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}));
}

void TestDxfSplineHatch::arcEdges_data()
{
    QTest::addColumn<bool>("ccw");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("through");
    QTest::addColumn<QPointF>("end");

    // (h, h) lies at 45 degrees on the circle of radius 100, halfway along the quarter. Probing it
    // tells the short arc from the three-quarter arc between the same ends.
    const double h = 100 / std::sqrt(2.0);
    QTest::newRow("counter-clockwise quarter") << true << QPointF(100, 0) << QPointF(h, h) << QPointF(0, 100);
    // Clockwise edges store mirrored angles: 0..90 runs from 0 down to -90.
    QTest::newRow("clockwise quarter") << false << QPointF(100, 0) << QPointF(h, -h) << QPointF(0, -100);
}

void TestDxfSplineHatch::arcEdges()
{
    QFETCH(bool, ccw);
    QFETCH(QPointF, start);
    QFETCH(QPointF, through);
    QFETCH(QPointF, end);
    DxfBlock block(DL_BlockData("b", 0, 0, 0, 0), false, 1, 1, 1);
    block.addHatch(DL_HatchData(1, true, 1, 0, "SOLID"));
    addLoop(block, {DL_HatchEdgeData(0, 0, 100, 0, M_PI / 2, ccw)});
    const QList<QPainterPath> paths = hatchPaths(block);
    QCOMPARE(paths.size(), 1);
    const QPolygonF outline = paths.first().toSubpathPolygons().first();
    QVERIFY(QLineF(outline.first(), start).length() < 1e-6);
    QVERIFY(distanceToOutline(paths.first(), through) < 0.5);
    // The loop closes back to its start after the arc's end.
    QVERIFY(QLineF(outline[outline.size() - 2], end).length() < 1e-6);
}

void TestDxfSplineHatch::ellipseEdgeHalfMinor()
{
    DxfBlock block(DL_BlockData("b", 0, 0, 0, 0), true, 2, 2, 2);
    block.addHatch(DL_HatchData(1, true, 1, 0, "SOLID"));
    // Half the major axis is 100 and the ratio 0.5 makes the other half axis 50, so the full
    // ellipse is 200 by 100. The block's factor of 2 brings it to 400 by 200.
    addLoop(block, {DL_HatchEdgeData(0, 0, 100, 0, 0.5, 0, 2 * M_PI, true)});
    const QList<QPainterPath> paths = hatchPaths(block);
    QCOMPARE(paths.size(), 1);
    const QRectF box = paths.first().toFillPolygon().boundingRect();
    // Elliptic edges are scaled at conversion, like ELLIPSE entities.
    QVERIFY(std::fabs(box.width() - 400) < 2);
    QVERIFY(std::fabs(box.height() - 200) < 2);
}

void TestDxfSplineHatch::polylineBoundaryClosedWithBulges()
{
    DxfBlock block(DL_BlockData("b", 0, 0, 0, 0), false, 1, 1, 1);
    block.addHatch(DL_HatchData(1, true, 1, 0, "SOLID"));
    DL_HatchEdgeData edge;
    edge.defined = true;
    edge.type = 0;
    // A vertex is x, y and an optional bulge, the tangent of a quarter of the arc's angle. Bulge 1
    // gives 4 * 45 = 180 degrees, counter-clockwise from (0, 0) to (200, 0) around (100, 0), hence
    // through (100, -100). Vertices without a bulge start straight sides.
    edge.vertices = {{0, 0, 1}, {200, 0}, {200, 100}};
    addLoop(block, {edge});
    const QList<QPainterPath> paths = hatchPaths(block);
    QCOMPARE(paths.size(), 1);
    // The bulge of 1 makes a half circle below the first side ...
    QVERIFY(distanceToOutline(paths.first(), QPointF(100, -100)) < 0.5);
    // ... and the boundary closes from the last vertex to the first.
    QVERIFY(distanceToOutline(paths.first(), QPointF(100, 50)) < 1e-6);
}

void TestDxfSplineHatch::splineEdgeJoinsTheLoop()
{
    DxfBlock block(DL_BlockData("b", 0, 0, 0, 0), false, 1, 1, 1);
    block.addHatch(DL_HatchData(1, true, 1, 0, "SOLID"));
    const DL_HatchEdgeData spline(3, false, false, 8, 4, 0, {0, 0, 0, 0, 1, 1, 1, 1},
                                  {{0, 0}, {10, 20}, {30, 20}, {40, 0}}, {}, {}, 0, 0, 0, 0);
    addLoop(block, {spline, DL_HatchEdgeData(40, 0, 0, 0)});
    const QList<QPainterPath> paths = hatchPaths(block);
    QCOMPARE(paths.size(), 1);
    const QList<QPolygonF> subpaths = paths.first().toSubpathPolygons();
    QCOMPARE(subpaths.size(), 1);
    // The 1000 spline samples plus the line's end at (0, 0). The line starts where the spline
    // ends, at (40, 0), and that point must not be added twice.
    QCOMPARE(subpaths.first().size(), 1001);
    QVERIFY(distanceToOutline(paths.first(), QPointF(20, 15)) < 1e-3);
}

// dxflib reports a polyline boundary as an empty loop followed by a loop of
// one edge; hatches after it must still get their own loops.
void TestDxfSplineHatch::polylineLoopsFromFile()
{
    // Two loops: a half disc over x 0 to 10 made of a line and an arc, then a polyline over x 20
    // to 30. The second hatch is a triangle over x 50 to 60. The ranges do not overlap, so a loop
    // given another's edges shows up in its bounds.
    const Pairs first{{0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {210, "0"}, {220, "0"}, {230, "1"},
                      {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "2"},
                      {92, "1"}, {93, "2"}, {72, "1"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"},
                      {72, "2"}, {10, "5"}, {20, "0"}, {40, "5"}, {50, "0"}, {51, "180"}, {73, "1"}, {97, "0"},
                      {92, "2"}, {72, "1"}, {73, "1"}, {93, "3"}, {10, "20"}, {20, "0"}, {42, "1"},
                      {10, "30"}, {20, "0"}, {10, "30"}, {20, "10"}, {97, "0"},
                      {75, "0"}, {76, "1"}, {98, "0"}};
    const Pairs second{{0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {210, "0"}, {220, "0"}, {230, "1"},
                       {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "1"},
                       {92, "1"}, {93, "3"}, {72, "1"}, {10, "50"}, {20, "0"}, {11, "60"}, {21, "0"},
                       {72, "1"}, {10, "60"}, {20, "0"}, {11, "55"}, {21, "8"},
                       {72, "1"}, {10, "55"}, {20, "8"}, {11, "50"}, {21, "0"}, {97, "0"},
                       {75, "0"}, {76, "1"}, {98, "0"}};
    QTemporaryDir dir;
    DxfReader reader(DxfFixture::write(dir, QStringLiteral("hatch.dxf"), DxfFixture::document(first + second)), true,
                     1, 1, 1);
    DxfBlock* model = reader.block(DxfReader::kDefaultBlock);
    const QList<QPainterPath> paths = hatchPaths(*model);
    // Two outlines from the first hatch and one from the second; the empty loop must not add a
    // path of its own.
    QCOMPARE(paths.size(), 3);
    QVERIFY(paths.at(0).boundingRect().right() <= 10 + 1e-6);
    QVERIFY(std::fabs(paths.at(1).boundingRect().left() - 20) < 1e-6);
    QCOMPARE(paths.at(2).toSubpathPolygons().first(), QPolygonF({{50, 0}, {60, 0}, {55, 8}, {50, 0}}));
}

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is declared in
// this source file and not in a header.
QTEST_MAIN(TestDxfSplineHatch)
#include "tst_dxfsplinehatch.moc"
