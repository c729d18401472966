/*
 * Adds DXF entities to a DxfBlock and checks the geometry it turns them into. Lines come out as
 * point lists, with touching ones joined into chains, while arcs, circles, ellipses, polylines and
 * solids come out as painter paths. The usual order is to build a block, add entities, convert
 * once and compare. Arc smoothness depends on a tolerance kept in the DxfCfg singleton, which is
 * reset before each test. Other tests cover points reused between arcs on one thread, polygon
 * offsetting, and streaming a block piece by piece instead of into lists.
 */
#include <QtTest>

#include <cmath>
#include <cstring>
#include <thread>

#include "import/dxf/dxfblock.h"
#include "import/dxf/dxfhelper.h"
#include "import/dxf/dxfcfg.h"
#include "common/import_dxffixture.h"
#include "common/objects_samepath.h"

// QtTest keeps data columns as meta types, so container types used in addColumn and QFETCH are
// declared to Qt.
Q_DECLARE_METATYPE(QVector<QLineF>)
Q_DECLARE_METATYPE(QVector<QVector<QPointF> >)

namespace {
constexpr double kPi = 3.14159265358979323846;

DL_BlockData plainBlock() { return DL_BlockData("b", 0, 0.0, 0.0, 0.0); }

double distanceToPath(const QPainterPath& path, const QPointF& probe)
{
    // Distance to the nearest point of the flattened outline's segments.
    double best = 1e300;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        for (int i = 0; i < poly.size(); ++i) {
            const QPointF a = poly[i];
            // The last point is paired with itself, which gives a segment of length zero. This
            // covers outlines of a single point and adds no closing edge that the path does not
            // have.
            const QPointF b = poly[std::min(i + 1, int(poly.size()) - 1)];
            const QPointF d = b - a;
            const double len2 = QPointF::dotProduct(d, d);
            // Projects the probe onto the segment and clamps to its ends. For a segment from (0,
            // 0) to (10, 0) and a probe at (15, 0), t is 1.5, clamped to 1, and the distance is 5.
            // A zero length would divide by zero, so t is then 0.
            const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(probe - a, d) / len2, 0.0, 1.0) : 0.0;
            best = std::min(best, QLineF(a + d * t, probe).length());
        }
    }
    // A path without points returns the huge start value, so a check for closeness fails on it.
    return best;
}

// One arc of a walk through arcs: centre x, radius, start, end, reversed.
struct ArcCall
{
    // Angles are in radians. A reversed arc runs downwards, as from 0.3 to -2.0.
    double cx, radius, start, end;
    bool reversed;
};

// Uses a new block for each arc, so anything shared between two calls must be kept outside the
// block.
QPolygonF arcPolygon(const ArcCall& a)
{
    DxfBlock block(plainBlock(), false, 1, 1, 1);
    QPolygonF polygon;
    block.createArcPolygen(polygon, DL_PointData(a.cx, 0, 0), a.radius, a.start, a.end, a.reversed);
    return polygon;
}

bool sameBits(const QPolygonF& a, const QPolygonF& b)
{
    return a.size() == b.size() && std::memcmp(a.constData(), b.constData(), sizeof(QPointF) * size_t(a.size())) == 0;
}

// The path must not be empty. For a curve the last element is its end point, not a control point.
QPointF lastPoint(const QPainterPath& path) { return path.elementAt(path.elementCount() - 1); }
}

class TestDxfBlock : public QObject
{
    Q_OBJECT
private slots:
    // The tolerance belongs to a singleton and several tests change it, so it is set back before
    // each test and data row.
    void init() { DxfCfg::getInstance()->m_fArcTolerance = 20.0f; }

    void emptyBlock();
    void lineChains_data();
    void lineChains();
    void arcStep_data();
    void arcStep();
    void arcWalksAgain_data();
    void arcWalksAgain();
    void arcPolygonStaysBounded_data();
    void arcPolygonStaysBounded();
    void arcs_data();
    void arcs();
    void zeroCircle();
    void ellipses_data();
    void ellipses();
    void bulges_data();
    void bulges();
    void polylineCountFromSequenceEnd();
    void polylineCountPastVertexList();
    void solidCornerOrder();
    void insertStoredScaled();
    void expandPolygonPassThrough();
    void expandPolygonCorners_data();
    void expandPolygonCorners();
    void streamedAsMade_data();
    void streamedAsMade();
};

void TestDxfBlock::emptyBlock()
{
    DxfBlock block(plainBlock(), false, 1, 1, 1);
    QVector<QVector<QPointF> > polylines;
    QList<QPainterPath> paths;
    // A block without entities is a success with empty output, not a failure.
    QVERIFY(block.generateDxfBlock(polylines, paths));
    QVERIFY(polylines.isEmpty());
    QVERIFY(paths.isEmpty());
}

void TestDxfBlock::lineChains_data()
{
    QTest::addColumn<QVector<QLineF> >("lines");
    QTest::addColumn<QVector<QVector<QPointF> > >("expected");

    // A line joins the chain when it starts where the previous one ended, and the shared point is
    // stored once: two lines give three points. The third line starts elsewhere and opens a new
    // chain.
    QTest::newRow("joined then apart")
        << QVector<QLineF>{{0, 0, 10, 0}, {10, 0, 10, 10}, {20, 20, 30, 30}}
        << QVector<QVector<QPointF> >{{{0, 0}, {10, 0}, {10, 10}}, {{20, 20}, {30, 30}}};
    // The second line touches the chain with its end, not its start. It is not turned round, so
    // two chains come out.
    QTest::newRow("reversed join starts anew")
        << QVector<QLineF>{{0, 0, 10, 0}, {20, 0, 10, 0}}
        << QVector<QVector<QPointF> >{{{0, 0}, {10, 0}}, {{20, 0}, {10, 0}}};
    // A line that starts exactly on the chain's initial end point counts as a continuation, so its
    // own start is not stored and one point is left.
    QTest::newRow("start on the chain anchor")
        << QVector<QLineF>{{9999.99, 9999.99, 5, 5}}
        << QVector<QVector<QPointF> >{{{5, 5}}};
}

void TestDxfBlock::lineChains()
{
    QFETCH(QVector<QLineF>, lines);
    QFETCH(QVector<QVector<QPointF> >, expected);
    DxfBlock block(plainBlock(), false, 1, 1, 1);
    for (const QLineF& l : lines)
        block.addLine(DL_LineData(l.x1(), l.y1(), 0, l.x2(), l.y2(), 0));
    QVector<QVector<QPointF> > polylines;
    QList<QPainterPath> paths;
    block.generateDxfBlock(polylines, paths);
    QCOMPARE(polylines, expected);
}

void TestDxfBlock::arcStep_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<float>("tolerance");
    QTest::addColumn<double>("step");

    // The tolerance acts as a chord length: 20 / (2 * 100) is 0.1, and twice its arcsine is about
    // 0.2003 radians.
    QTest::newRow("chord term") << 100.0 << 20.0f << 2 * std::asin(0.1);
    // Here 20 / (2 * 5) is 2, outside the range of the arcsine, so the step is 2 / 5.
    QTest::newRow("arcsine undefined, 2/r") << 5.0 << 20.0f << 0.4;
    // The chord rule alone would give about 0.001 radians; the expected step is the much coarser
    // 0.5.
    QTest::newRow("floor capped at 0.5") << 1.0 << 0.001f << 0.5;
}

void TestDxfBlock::arcStep()
{
    QFETCH(double, radius);
    QFETCH(float, tolerance);
    QFETCH(double, step);
    DxfCfg::getInstance()->m_fArcTolerance = tolerance;
    DxfBlock block(plainBlock(), false, 1, 1, 1);
    QPolygonF polygon;
    block.createArcPolygen(polygon, DL_PointData(0, 0, 0), radius, 0.0, kPi, false);
    // With fewer than three points, the second one would be the end of the arc and tell nothing
    // about the step.
    QVERIFY(polygon.size() >= 3);
    // The arc starts at angle 0, so the angle of the second point is the step itself.
    const double a1 = std::atan2(polygon[1].y(), polygon[1].x());
    QVERIFY2(std::fabs(a1 - step) < 1e-9, qPrintable(QString::number(a1)));
    QCOMPARE(polygon.first(), QPointF(radius, 0));
    QVERIFY(QLineF(polygon.last(), QPointF(-radius, 0)).length() < 1e-9);
    // Every chord but the last spans exactly one step.
    QCOMPARE(polygon.size(), int(std::ceil(kPi / step)) + 1);
}

Q_DECLARE_METATYPE(QVector<ArcCall>)

void TestDxfBlock::arcWalksAgain_data()
{
    QTest::addColumn<QVector<ArcCall>>("arcs");
    // The arcs share start and radius but end earlier or later than the one before, so a kept walk
    // has to be both cut short and continued. The centres differ, so only angles can be shared,
    // not points.
    QTest::newRow("one start and radius, shorter and longer") << QVector<ArcCall>{
        {0, 5, 0.3, 1.3, false}, {10, 5, 0.3, 4.0, false}, {-7, 5, 0.3, 2.0, false}, {0, 5, 0.3, 6.0, false}};
    // Both directions leave the same start, so a forward walk must not be handed to a reversed
    // arc.
    QTest::newRow("reversed from the same start") << QVector<ArcCall>{
        {0, 5, 0.3, 1.3, false}, {0, 5, 0.3, -2.0, true}, {3, 5, 0.3, 1.3, false}, {3, 5, 0.3, -2.0, true}};
    QTest::newRow("more points than a walk keeps") << QVector<ArcCall>{
        {0, 1e5, 0.0, 3.0, false}, {0, 1e5, 0.0, 6.2, false}, {1, 1e5, 0.0, 1.0, false}};
    // The two zeros compare equal although their bits differ, and the results are compared bit by
    // bit.
    QTest::newRow("starts of minus and plus zero") << QVector<ArcCall>{
        {0, 2, -0.0, 2.0, false}, {0, 2, 0.0, 2.0, false}, {0, 2, -0.0, 2.0, false}};
    // Radius and start change in turn, and the last arc repeats the first, so what was kept for
    // one pair must not reach another.
    QTest::newRow("radii of one step, other starts") << QVector<ArcCall>{
        {0, 4, 0.1, 3.0, false}, {0, 5, 0.1, 3.0, false}, {0, 4, 0.2, 3.0, false}, {0, 4, 0.1, 3.0, false}};
}

// An arc's points are the same whether the angles of its walk were walked
// before on this thread (by arcs of its radius and start) or not.
void TestDxfBlock::arcWalksAgain()
{
    QFETCH(QVector<ArcCall>, arcs);
    DxfCfg::getInstance()->m_fArcTolerance = 0.5f;
    for (int i = 0; i < arcs.size(); ++i) {
        const QPolygonF again = arcPolygon(arcs[i]);
        QPolygonF first;
        // A new thread begins with no walks of its own, so it computes the arc from scratch, while
        // the test's thread still has what earlier arcs left. The join comes before the result is
        // read, and it also keeps the two threads from working at the same time.
        std::thread fresh([&] { first = arcPolygon(arcs[i]); });
        fresh.join();
        // Rules out a match between two empty or trivial polygons.
        QVERIFY(first.size() > 2);
        QVERIFY2(sameBits(again, first), qPrintable(QStringLiteral("arc %1").arg(i)));
    }
}

void TestDxfBlock::arcPolygonStaysBounded_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<float>("tolerance");
    // A whole circle of this radius in chords of 20 would take about 3e11 points, so the number of
    // points needs a limit.
    QTest::newRow("huge radius") << 1e12 << 20.0f;
    // A tolerance of zero makes the chord step zero, and a walk with that step would never
    // advance.
    QTest::newRow("zero tolerance") << 1000.0 << 0.0f;
    QTest::newRow("infinite radius") << double(INFINITY) << 20.0f;
    QTest::newRow("NaN radius") << double(NAN) << 20.0f;
}

void TestDxfBlock::arcPolygonStaysBounded()
{
    QFETCH(double, radius);
    QFETCH(float, tolerance);
    DxfCfg::getInstance()->m_fArcTolerance = tolerance;
    DxfBlock block(plainBlock(), false, 1, 1, 1);
    QPolygonF polygon;
    block.createArcPolygen(polygon, DL_PointData(0, 0, 0), radius, 0.0, 0.0, false);
    // An empty polygon passes too. For an infinite or NaN radius the test asks only that no point
    // is infinite or NaN.
    QVERIFY(polygon.size() <= 65538);
    for (const QPointF& p : polygon)
        QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
}

void TestDxfBlock::arcs_data()
{
    QTest::addColumn<double>("a1");
    QTest::addColumn<double>("a2");
    QTest::addColumn<QPointF>("through");
    QTest::addColumn<QPointF>("end");

    // Angles are in degrees. The end lies below the start, so the arc has to run on through 360
    // and cover 20 degrees, passing (100, 0) on the way.
    QTest::newRow("350 to 10 passes 0") << 350.0 << 10.0 << QPointF(100, 0)
                                        << QPointF(100 * std::cos(10 * kPi / 180), 100 * std::sin(10 * kPi / 180));
    // Equal angles mean a full turn, not an empty arc. The point at 180 degrees proves that the
    // far side is drawn, and the path ends back at 30 degrees.
    QTest::newRow("equal angles, full circle") << 30.0 << 30.0 << QPointF(-100, 0)
                                               << QPointF(100 * std::cos(kPi / 6), 100 * std::sin(kPi / 6));
    // The point at 45 degrees lies on the short way round; an arc drawn clockwise would miss it by
    // far.
    QTest::newRow("0 to 90 counter-clockwise") << 0.0 << 90.0 << QPointF(100 / std::sqrt(2.0), 100 / std::sqrt(2.0))
                                               << QPointF(0, 100);
}

void TestDxfBlock::arcs()
{
    QFETCH(double, a1);
    QFETCH(double, a2);
    QFETCH(QPointF, through);
    QFETCH(QPointF, end);
    DxfCfg::getInstance()->m_fArcTolerance = 1.0f;
    DxfBlock block(plainBlock(), false, 1, 1, 1);
    block.addArc(DL_ArcData(0, 0, 0, 100, a1, a2));
    QVector<QVector<QPointF> > polylines;
    QList<QPainterPath> paths;
    block.generateDxfBlock(polylines, paths);
    QCOMPARE(paths.size(), 1);
    QVERIFY(distanceToPath(paths.first(), through) < 1.0);
    QVERIFY(QLineF(lastPoint(paths.first()), end).length() < 1e-6);
}

void TestDxfBlock::zeroCircle()
{
    DxfBlock block(plainBlock(), false, 1, 1, 1);
    block.addCircle(DL_CircleData(3, 4, 0, 0));
    QVector<QVector<QPointF> > polylines;
    QList<QPainterPath> paths;
    block.generateDxfBlock(polylines, paths);
    // A circle of radius zero is not dropped: it still gives one path, with an empty box at its
    // centre.
    QCOMPARE(paths.size(), 1);
    QCOMPARE(paths.first().boundingRect(), QRectF(3, 4, 0, 0));
}

void TestDxfBlock::ellipses_data()
{
    QTest::addColumn<QPointF>("major");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("a1");
    QTest::addColumn<double>("a2");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<QSizeF>("size");

    const double c = std::cos(50 * kPi / 180), s100 = std::sin(100 * kPi / 180);
    // The major axis is given relative to the centre (10, 10), so the curve starts at (10, 15).
    // Half of 5 is the minor half axis, which makes the box 5 by 10.
    QTest::newRow("vertical axis") << QPointF(0, 5) << 0.5 << 0.0 << 2 * kPi << 1.0 << QPointF(10, 15)
                                   << QPointF(10, 15) << QSizeF(5, 10);
    // For a turned ellipse the half width is sqrt(300² + (0.5 * 400)²), or 100 * sqrt(13), and the
    // half height sqrt(400² + (0.5 * 300)²), or 100 * sqrt(18.25).
    QTest::newRow("axis turned (300,400)") << QPointF(300, 400) << 0.5 << 0.0 << 2 * kPi << 1.0 << QPointF(310, 410)
                                           << QPointF(310, 410) << QSizeF(200 * std::sqrt(13.0), 200 * std::sqrt(18.25));
    QTest::newRow("quarter arc") << QPointF(10, 0) << 0.5 << 0.0 << kPi / 2 << 1.0 << QPointF(20, 10)
                                 << QPointF(10, 15) << QSizeF(10, 5);
    // The end lies below the start, so the curve goes round through 180, 270 and 360 degrees. It
    // covers the full width of 20, but its highest point is the start, which gives the height 5 *
    // (1 + s100).
    QTest::newRow("100 to 50 degrees, long way") << QPointF(10, 0) << 0.5 << 100 * kPi / 180 << 50 * kPi / 180
                                                 << 1.0
                                                 << QPointF(10 + 10 * std::cos(100 * kPi / 180), 10 + 5 * s100)
                                                 << QPointF(10 + 10 * c, 10 + 5 * std::sin(50 * kPi / 180))
                                                 << QSizeF(20, 5 * (1 + s100));
    // The centre is scaled along with the axes: the quarter arc's start (20, 10) becomes (40, 20),
    // its end (10, 15) becomes (20, 30), and its box doubles.
    QTest::newRow("scaled at conversion") << QPointF(10, 0) << 0.5 << 0.0 << kPi / 2 << 2.0 << QPointF(40, 20)
                                          << QPointF(20, 30) << QSizeF(20, 10);
}

void TestDxfBlock::ellipses()
{
    QFETCH(QPointF, major);
    QFETCH(double, ratio);
    QFETCH(double, a1);
    QFETCH(double, a2);
    QFETCH(double, scale);
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    QFETCH(QSizeF, size);
    DxfBlock block(plainBlock(), true, scale, scale, scale);
    block.addEllipse(DL_EllipseData(10, 10, 0, major.x(), major.y(), 0, ratio, a1, a2));
    QVector<QVector<QPointF> > polylines;
    QList<QPainterPath> paths;
    block.generateDxfBlock(polylines, paths);
    QCOMPARE(paths.size(), 1);
    const QPainterPath& p = paths.first();
    QVERIFY(QLineF(p.elementAt(0), start).length() < 0.01);
    QVERIFY2(QLineF(lastPoint(p), end).length() < 0.01,
             qPrintable(QString("%1 %2").arg(lastPoint(p).x()).arg(lastPoint(p).y())));
    // Curves only: no straight joining segment.
    for (int i = 1; i < p.elementCount(); ++i)
        QVERIFY(!p.elementAt(i).isLineTo());
    // The box is taken from the flattened curve, hence the margin of one percent.
    const QRectF box = p.toFillPolygon().boundingRect();
    QVERIFY2(std::fabs(box.width() - size.width()) < 0.01 * size.width()
                 && std::fabs(box.height() - size.height()) < 0.01 * size.height(),
             qPrintable(QString("%1 x %2").arg(box.width()).arg(box.height())));
}

void TestDxfBlock::bulges_data()
{
    QTest::addColumn<QVector<QPointF> >("points");
    QTest::addColumn<QVector<double> >("bulges");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QPointF>("through");
    QTest::addColumn<QPointF>("end");

    // In DXF a bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle. From
    // (0, 0) to (200, 0) the radius is 100, and counter-clockwise the arc dips to (100, -100).
    QTest::newRow("bulge 1, counter-clockwise half") << QVector<QPointF>{{0, 0}, {200, 0}} << QVector<double>{1, 0}
                                                     << false << QPointF(100, -100) << QPointF(200, 0);
    QTest::newRow("bulge -1, clockwise half") << QVector<QPointF>{{0, 0}, {200, 0}} << QVector<double>{-1, 0}
                                              << false << QPointF(100, 100) << QPointF(200, 0);
    // The bulge of the last vertex belongs to the closing segment from (100, 100) to (0, 0). Its
    // half circle is centred on (50, 50) and passes (0, 100).
    QTest::newRow("closed, last vertex bulges")
        << QVector<QPointF>{{0, 0}, {100, 0}, {100, 100}} << QVector<double>{0, 0, 1} << true << QPointF(0, 100)
        << QPointF(0, 0);
    // The point (50, 50) lies on the closing edge, so the test fails if that edge is missing.
    QTest::newRow("closed, straight") << QVector<QPointF>{{0, 0}, {100, 0}, {100, 100}} << QVector<double>{0, 0, 0}
                                      << true << QPointF(50, 50) << QPointF(0, 0);
}

void TestDxfBlock::bulges()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(QVector<double>, bulges);
    QFETCH(bool, closed);
    QFETCH(QPointF, through);
    QFETCH(QPointF, end);
    DxfCfg::getInstance()->m_fArcTolerance = 0.5f;
    DxfBlock block(plainBlock(), false, 1, 1, 1);
    // The header announces the number of vertices, and a flag of 1 closes the polyline. The
    // vertices follow one by one, each with the bulge of the segment that leaves it.
    block.addPolyline(DL_PolylineData(points.size(), 0, 0, closed ? 1 : 0));
    for (int i = 0; i < points.size(); ++i)
        block.addVertex(DL_VertexData(points[i].x(), points[i].y(), 0, bulges[i]));
    QVector<QVector<QPointF> > polylines;
    QList<QPainterPath> paths;
    block.generateDxfBlock(polylines, paths);
    QCOMPARE(paths.size(), 1);
    QVERIFY2(distanceToPath(paths.first(), through) < 1.0, qPrintable(QString::number(distanceToPath(paths.first(), through))));
    const QPolygonF outline = paths.first().toSubpathPolygons().first();
    QVERIFY(QLineF(outline.last(), end).length() < 1e-6);
}

void TestDxfBlock::polylineCountFromSequenceEnd()
{
    DxfBlock block(plainBlock(), false, 1, 1, 1);
    // The header gives a count of 0, so the count has to come from the vertices seen up to
    // endSequence. The line added afterwards must not change it.
    block.addPolyline(DL_PolylineData(0, 0, 0, 0));
    block.addVertex(DL_VertexData(0, 0));
    block.addVertex(DL_VertexData(10, 0));
    block.addVertex(DL_VertexData(10, 10));
    block.endSequence();
    block.addLine(DL_LineData(50, 50, 0, 60, 60, 0));
    QVector<QVector<QPointF> > polylines;
    QList<QPainterPath> paths;
    block.generateDxfBlock(polylines, paths);
    // The polyline is the one path; the line goes to the point lists instead.
    QCOMPARE(paths.size(), 1);
    QCOMPARE(paths.first().toSubpathPolygons().first(), QPolygonF({{0, 0}, {10, 0}, {10, 10}}));
}

void TestDxfBlock::polylineCountPastVertexList()
{
    DxfBlock block(plainBlock(), false, 1, 1, 1);
    block.addPolyline(DL_PolylineData(2, 0, 0, 0));
    block.addVertex(DL_VertexData(0, 0));
    block.addVertex(DL_VertexData(10, 0));
    // Two vertices belong to the first polyline, which leaves one for a header that asks for a
    // million. Reading has to stop at the end of the vertex list, so the second path has a single
    // element.
    block.addPolyline(DL_PolylineData(1000000, 0, 0, 0));
    block.addVertex(DL_VertexData(5, 5));
    QVector<QVector<QPointF> > polylines;
    QList<QPainterPath> paths;
    block.generateDxfBlock(polylines, paths);
    QCOMPARE(paths.size(), 2);
    QCOMPARE(paths.at(1).elementCount(), 1);
}

void TestDxfBlock::solidCornerOrder()
{
    DxfBlock block(plainBlock(), false, 1, 1, 1);
    // DXF gives the last two corners of a solid crosswise: here (0, 1) comes as the third and (1,
    // 1) as the fourth.
    block.addSolid(DL_SolidData(0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0));
    QVector<QVector<QPointF> > polylines;
    QList<QPainterPath> paths;
    block.generateDxfBlock(polylines, paths);
    QCOMPARE(paths.size(), 1);
    // Corners 1, 2, 4, 3: the quadrilateral, not a bow tie.
    QCOMPARE(paths.first().toSubpathPolygons().first(), QPolygonF({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
}

void TestDxfBlock::insertStoredScaled()
{
    DxfBlock block(plainBlock(), true, 2, 3, 4);
    block.addInsert(DL_InsertData("B", 10, 10, 1, 2, 2, 1, 30, 2, 3, 5, 6));
    const DL_InsertData& i = block.m_listInsert.first();
    // The insertion point is scaled per axis: 10 * 2 in x and 10 * 3 in y.
    QCOMPARE(i.ipx, 20.0);
    QCOMPARE(i.ipy, 30.0);
    // The insert's own factors are ratios; spacings are lengths.
    QCOMPARE(i.sx, 2.0);
    QCOMPARE(i.sy, 2.0);
    // The column spacing follows the x factor, 5 * 2, and the row spacing the y factor, 6 * 3.
    QCOMPARE(i.colSp, 10.0);
    QCOMPARE(i.rowSp, 18.0);
    QCOMPARE(i.angle, 30.0);
}

void TestDxfBlock::expandPolygonPassThrough()
{
    DxfBlock block(plainBlock(), false, 1, 1, 1);
    const QList<QVector3D> two{{0, 0, 0}, {1, 1, 0}};
    const QList<QVector3D> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Fewer than three points enclose nothing to widen, and a distance of zero, or one as small as
    // 0.00001, counts as no offset. In these cases the input comes back unchanged.
    QCOMPARE(block.expandPolygon(two, 5.0f), two);
    QCOMPARE(block.expandPolygon(square, 0.0f), square);
    QCOMPARE(block.expandPolygon(square, 0.00001f), square);
}

void TestDxfBlock::expandPolygonCorners_data()
{
    QTest::addColumn<QList<QVector3D>>("polygon");
    QTest::addColumn<QList<QVector3D>>("expected");

    // Either winding: a distance of 1 moves every corner of the square one unit out on both axes.
    QTest::newRow("counter-clockwise") << QList<QVector3D>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}
                                       << QList<QVector3D>{{-1, -1, 0}, {11, -1, 0}, {11, 11, 0}, {-1, 11, 0}};
    // The closing point is kept: five points go in and five come out, with the repeated corner
    // moved like the first one and the direction unchanged.
    QTest::newRow("clockwise, closed") << QList<QVector3D>{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}}
                                       << QList<QVector3D>{{-1, -1, 0}, {-1, 11, 0}, {11, 11, 0}, {11, -1, 0}, {-1, -1, 0}};
}

void TestDxfBlock::expandPolygonCorners()
{
    QFETCH(QList<QVector3D>, polygon);
    QFETCH(QList<QVector3D>, expected);
    DxfBlock block(plainBlock(), false, 1, 1, 1);
    const QList<QVector3D> out = block.expandPolygon(polygon, 1.0f);
    // The sizes must match first, as the loop below indexes both lists by the same counter.
    QCOMPARE(out.size(), expected.size());
    for (int i = 0; i < out.size(); ++i)
        QVERIFY2((out.at(i) - expected.at(i)).length() < 1e-4f, qPrintable(QString("corner %1").arg(i)));
    // The driver counts the offset the other way round.
    DxfHelper helper;
    const QList<QVector3D> viaHelper = helper.expandPolygon(polygon, -1.0f);
    QCOMPARE(viaHelper.size(), expected.size());
    for (int i = 0; i < viaHelper.size(); ++i)
        QVERIFY((viaHelper.at(i) - expected.at(i)).length() < 1e-4f);
}

QTEST_MAIN(TestDxfBlock)
void TestDxfBlock::streamedAsMade_data()
{
    QTest::addColumn<int>("count");
    // With 5 turns only i = 0 is a multiple of 7, so this row has one text and one multi-line
    // text; 700 turns give 100 of each.
    QTest::newRow("a few of each kind") << 5;
    QTest::newRow("many runs of each kind") << 700;
}

// The pieces a block hands over one by one (made on helper threads a run
// at a time) are those it makes into lists, in the same order: lines,
// points and splines, then texts, arcs, circles, ellipses, polylines and
// solids. Polylines and splines take their vertices, control points and
// knots from lists shared by all, and the last of each asks for more than
// is left.
void TestDxfBlock::streamedAsMade()
{
    QFETCH(int, count);
    DxfBlock block(plainBlock(), false, 1, 1, 1);
    for (int i = 0; i < count; ++i) {
        // The next start lies 37 further on in x, or 463 back after the wrap at 500, while a line
        // ends 30 further on. No line therefore continues the one before, and the lines do not
        // merge into chains.
        const double x = (i * 37) % 500, y = (i * 53) % 500;
        block.addLine(DL_LineData(x, y, 0, x + 30, y + (i % 3) * 10, 0));
        // Both angles are equal whenever i is a multiple of 60, so full circles occur among the
        // arcs, and many other arcs wrap past 360 degrees.
        block.addArc(DL_ArcData(x, y, 0, 40 + i % 90, i % 360, (i * 7) % 360));
        block.addCircle(DL_CircleData(x, y, 0, 5 + i % 60));
        // Every seventh ellipse starts at 0 and is complete; the others start up to 0.6 radians
        // later and stay open.
        block.addEllipse(DL_EllipseData(x, y, 0, 30 + i % 20, 10, 0, 0.4, 0.1 * (i % 7), 2 * kPi));
        const std::string family = DxfFixture::testFontFamily().toStdString();
        if (i % 7 == 0) {
            block.addText(DL_TextData(x, y, 0, x + 5, y, 0, 10 + i % 20, 1, 0, i % 3, i % 4,
                                      "T" + std::to_string(i), family, 0.01 * (i % 50)));
            block.addMText(DL_MTextData(x, y, 0, 1, 0, 0, 8 + i % 9, 0, 1 + i % 9, 1, 1, 1,
                                        "M\\P" + std::to_string(i), family, i % 90));
        }
        const bool last = i == count - 1;
        block.addPolyline(DL_PolylineData(last ? 100 : 2 + i % 4, 0, 0, i % 2));
        // One vertex in three carries a bulge, so polylines mix straight segments and arcs, and
        // every second one is closed.
        for (int k = 0; k < 2 + i % 4; ++k)
            block.addVertex(DL_VertexData(x + k * 20, y + (k % 2) * 15, 0, (i + k) % 3 == 0 ? 0.4 : 0.0));
        block.endSequence();
        // Clamped knots, every fifth spline without its last two (made up).
        const int controls = 4 + i % 3;
        const bool fewer = i % 5 == 0;
        // A cubic spline needs four more knots than control points. The shortened ones fall two
        // short of that, so the block has to cope with missing knots.
        const int knots = controls + 4 - (fewer ? 2 : 0);
        block.addSpline(DL_SplineData(3, last ? 50 : knots, last ? 50 : controls, 0, 8));
        for (int k = 0; k < knots; ++k) {
            // With 4 control points the eight knots are 0, 0, 0, 0, 1, 1, 1, 1. With 5 there is
            // one more, 0.5, in the middle.
            const double clamped = std::clamp(double(k - 3) / (controls - 3), 0.0, 1.0);
            block.addKnot(DL_KnotData(clamped));
        }
        for (int k = 0; k < controls; ++k)
            block.addControlPoint(DL_ControlPointData(x + k * 25, y + (k % 2) * 40, 0, 1.0));
    }
    // The lists are made first and serve as the reference. The same block is then streamed, so
    // converting it must not use up its entities.
    QVector<QVector<QPointF> > madeLines;
    QList<QPainterPath> madePaths;
    block.generateDxfBlock(madeLines, madePaths);
    QVector<QVector<QPointF> > lines;
    QList<QPainterPath> paths;
    DxfBlock::Sink sink;
    // The callbacks append to local lists without a lock, so the block has to call them one at a
    // time, whichever threads made the pieces. Each piece is copied, so it need not outlive the
    // call.
    sink.polyline = [&lines](const QVector<QPointF>& line) { lines.append(line); };
    sink.path = [&paths](const QPainterPath& path) { paths.append(path); };
    block.streamDxfBlock(sink);
    // Guards against comparing two nearly empty results. Each turn adds an arc, a circle, an
    // ellipse and a polyline, so half of four per turn is a loose lower bound.
    QVERIFY(madePaths.size() > 4 * count / 2);
    QVERIFY(block.m_listText.size() > count / 8);
    QCOMPARE(lines.size(), madeLines.size());
    for (int i = 0; i < lines.size(); ++i) {
        // Equal sizes are required before memcmp reads both arrays. The comparison is by bits and
        // by index, so a changed order fails as well as a changed value.
        QCOMPARE(lines.at(i).size(), madeLines.at(i).size());
        QVERIFY2(std::memcmp(lines.at(i).constData(), madeLines.at(i).constData(),
                             size_t(lines.at(i).size()) * sizeof(QPointF)) == 0,
                 qPrintable(QString("polyline %1").arg(i)));
    }
    QVERIFY(sameElements(paths, madePaths));
}

#include "tst_dxfblock.moc"
