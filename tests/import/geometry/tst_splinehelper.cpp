/*
 * Checks two layers of spline code: the curve kinds that SplineHelper builds from float points and
 * samples into a polygon, and BSpline, which evaluates in double and validates its own input.
 * Where a test has a table, it fetches each row, builds the curve and compares it with
 * hand-computed values, with the distance to the sampled polygon or with a second way of
 * evaluating the same curve. The tests share no state, so they can run singly or in any order.
 */
#include <QtTest>

#include <cmath>
#include <cstring>
#include <vector>

#include "import/geometry/bspline.h"
#include "import/geometry/splinehelper.h"

using Points = std::vector<QVector2D>;
// Qt Test carries table values in QVariant, so a column type that Qt does not know must be
// declared before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(Points)
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<QPointF>)

namespace {
// The y values alternate between 0 and 10, so every inner point is a sharp corner, which a curve
// that only approximates its points misses by a clear margin.
Points zigzag() { return {{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}, {50, 10}}; }

// Projects the probe on each segment and keeps the shortest distance. For a segment from (0, 0) to
// (10, 0) and a probe at (5, 3), t = 50 / 100 = 0.5 and the distance is 3. With fewer than two
// points there is no segment and the result is 1e300.
double distanceToPolygon(const QPolygonF& poly, const QPointF& probe)
{
    double best = 1e300;
    for (int i = 0; i + 1 < poly.size(); ++i) {
        const QPointF a = poly[i], d = poly[i + 1] - poly[i];
        const double len2 = QPointF::dotProduct(d, d);
        // The clamp makes a probe beyond an end count to that end. A segment of zero length would
        // divide by zero; t = 0 measures to its one point.
        const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(probe - a, d) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, QLineF(a + d * t, probe).length());
    }
    return best;
}
}

// Qt Test calls the slot with the same name plus _data before a test to fill its rows, so the
// names must stay paired.
class TestSplineHelper : public QObject
{
    Q_OBJECT
private slots:
    void tooFewPoints_data();
    void tooFewPoints();
    void straightLineOneSamplePerStep();
    void openKinds_data();
    void openKinds();
    void loopingKindsClose_data();
    void loopingKindsClose();
    void curvatureAddsSamples();
    void givenKnotVector();

    void bsplineValues();
    void bsplineSampledAsEvaluated_data();
    void bsplineSampledAsEvaluated();
    void bsplineRefuses_data();
    void bsplineRefuses();
};

void TestSplineHelper::tooFewPoints_data()
{
    QTest::addColumn<Points>("points");
    QTest::newRow("none") << Points{};
    QTest::newRow("three") << Points{{0, 0}, {1, 1}, {2, 0}};
}

void TestSplineHelper::tooFewPoints()
{
    QFETCH(Points, points);
    std::vector<float> knots;
    // Both ways in have to refuse the points: createSpline gives nothing that tests true, and a
    // helper built on them yields an empty path, not a partial one.
    QVERIFY(!SplineHelper::createSpline(points, SplineHelper::CatmullRom, false, 0, false, 3, knots));
    SplineHelper helper(points, SplineHelper::CatmullRom);
    QVERIFY(helper.getSplinePath().isEmpty());
}

void TestSplineHelper::straightLineOneSamplePerStep()
{
    SplineHelper helper(Points{{0, 0}, {10, 0}, {20, 0}, {30, 0}}, SplineHelper::CatmullRom);
    const QPolygonF poly = helper.getSplinePath();
    // First point, the samples at t = 0, 0.15 .. 0.75 (the rest of [0, 1]
    // after the last whole step is not sampled), last point.
    QCOMPARE(poly.size(), 8);
    QCOMPARE(poly.first(), QPointF(0, 0));
    QCOMPARE(poly.last(), QPointF(30, 0));
    for (int i = 1; i < poly.size(); ++i) {
        QCOMPARE(poly[i].y(), 0.0);
        QVERIFY(poly[i].x() > poly[i - 1].x());
    }
    // The curve proper runs between the two inner points, x = 10 to 20. The sample at t = 0
    // therefore lies at 10, and the one at t = 0.75 at 10 + 0.75 * 10 = 17.5.
    QVERIFY(std::fabs(poly[1].x() - 10) < 1e-4);
    QVERIFY(std::fabs(poly[6].x() - 17.5) < 1e-3);
}

void TestSplineHelper::openKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("interpolates");

    QTest::newRow("Catmull-Rom") << int(SplineHelper::CatmullRom) << true;
    QTest::newRow("uniform B-spline") << int(SplineHelper::UniformBSpline) << false;
    QTest::newRow("B-spline, clamped default knots") << int(SplineHelper::GenericBSpline) << false;
    QTest::newRow("natural") << int(SplineHelper::NaturalSpline) << true;
    QTest::newRow("not-a-knot") << int(SplineHelper::NotAKnotSpline) << true;
    QTest::newRow("quintic Hermite") << 99 << true;
}

void TestSplineHelper::openKinds()
{
    QFETCH(int, kind);
    QFETCH(bool, interpolates);
    const Points points = zigzag();
    SplineHelper helper(points, SplineHelper::SplineType(kind));
    const QPolygonF poly = helper.getSplinePath();
    QVERIFY(poly.size() > 4);
    QCOMPARE(poly.first(), points.front().toPointF());
    QCOMPARE(poly.last(), points.back().toPointF());
    for (const QPointF& p : poly)
        QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
    // The inner points lie on the interpolating curves and off the others
    // (the last inner one sits at maxT, past the last sample).
    for (size_t i = 1; i + 2 < points.size(); ++i) {
        // At the peak (10, 10) a uniform cubic B-spline passes at y = (0 + 4 * 10 + 0) / 6, about
        // 6.67, more than 3 away and well past the limit of 1.
        const double d = distanceToPolygon(poly, points[i].toPointF());
        if (interpolates)
            QVERIFY2(d < 0.5, qPrintable(QString("point %1 off by %2").arg(i).arg(d)));
        else
            QVERIFY2(d > 1.0, qPrintable(QString("point %1 off by %2").arg(i).arg(d)));
    }
}

void TestSplineHelper::loopingKindsClose_data()
{
    QTest::addColumn<int>("kind");
    for (int kind : {0, 1, 2, 3, 4, 7})
        QTest::newRow(qPrintable(QString("kind %1").arg(kind))) << kind;
}

void TestSplineHelper::loopingKindsClose()
{
    QFETCH(int, kind);
    std::vector<float> knots;
    const Points square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const auto curve = SplineHelper::createSpline(square, kind, true, 0.5f, false, 3, knots);
    QVERIFY(curve);
    // Were maxT 0, the next check would compare a position with itself and prove nothing.
    QVERIFY(curve->maxT() > 0);
    QVERIFY((curve->position(0) - curve->position(curve->maxT())).length() < 1e-3);
}

void TestSplineHelper::curvatureAddsSamples()
{
    // Both lines have five points at the same x values, so the extra samples come from the bend at
    // (200, 100), not from more points.
    SplineHelper straight(Points{{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}}, SplineHelper::CatmullRom);
    SplineHelper bent(Points{{0, 0}, {100, 0}, {200, 100}, {300, 0}, {400, 0}}, SplineHelper::CatmullRom);
    QVERIFY(bent.getSplinePath().size() > straight.getSplinePath().size());
    // Chord midpoints stay near the curve where it bends.
    const QPolygonF poly = bent.getSplinePath();
    QVERIFY(distanceToPolygon(poly, QPointF(200, 100)) < 0.5);
}

void TestSplineHelper::givenKnotVector()
{
    // Four control points of degree 3 need 4 + 3 + 1 = 8 knots. With all of them at the ends the
    // curve is a cubic Bezier, so halfway x = (0 + 3 * 10 + 3 * 30 + 40) / 8 = 20 and y = (0 + 3 *
    // 20 + 3 * 20 + 0) / 8 = 15.
    std::vector<float> knots{0, 0, 0, 0, 1, 1, 1, 1};
    const Points control{{0, 0}, {10, 20}, {30, 20}, {40, 0}};
    const auto curve = SplineHelper::createSpline(control, SplineHelper::GenericBSpline, false, 0, false, 3, knots);
    QVERIFY(curve);
    QCOMPARE(curve->maxT(), 1.0f);
    QVERIFY((curve->position(0.5f) - QVector2D(20, 15)).length() < 1e-4);
    SplineHelper helper(control, SplineHelper::GenericBSpline, 3, knots);
    QCOMPARE(helper.getSplinePath().first(), QPointF(0, 0));
    QCOMPARE(helper.getSplinePath().last(), QPointF(40, 0));
}

void TestSplineHelper::bsplineValues()
{
    BSpline s;
    QVERIFY(s.setup(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {10, 20}, {30, 20}, {40, 0}}, {}, nullptr));
    QCOMPARE(s.evaluate(0.0), QPointF(0, 0));
    QCOMPARE(s.evaluate(0.5), QPointF(20, 15));
    QCOMPARE(s.evaluate(1.0), QPointF(40, 0));
    // Outside the domain: clamped to its ends.
    QCOMPARE(s.evaluate(7.0), QPointF(40, 0));
    // Five samples with both ends included are 0.25 apart, so the third is at 0.5.
    const QVector<QPointF> samples = s.sample(5);
    QCOMPARE(samples.size(), 5);
    QCOMPARE(samples[2], QPointF(20, 15));
    // Five control points of degree 2 take 8 knots: three at each end, and the two left over split
    // 0 to 1 evenly.
    QCOMPARE(BSpline::clampedKnots(2, 5), (std::vector<double>{0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1}));
}

// sample's unrolled degrees give what evaluate gives at each parameter, to
// the bit: with and without weights, clamped and open knots, a knot
// repeated inside, and a degree it does not unroll.
void TestSplineHelper::bsplineSampledAsEvaluated_data()
{
    QTest::addColumn<int>("degree");
    QTest::addColumn<std::vector<double>>("knots");
    QTest::addColumn<bool>("weighted");
    for (int degree = 1; degree <= 5; ++degree) {
        const int count = degree + 4;
        for (const bool weighted : {false, true}) {
            QTest::addRow("degree %d, clamped%s", degree, weighted ? ", weights" : "")
                << degree << BSpline::clampedKnots(degree, count, 3.0) << weighted;
            std::vector<double> open;
            for (int i = 0; i < count + degree + 1; ++i)
                open.push_back(0.25 * i - 1.0);
            QTest::addRow("degree %d, open%s", degree, weighted ? ", weights" : "") << degree << open << weighted;
            // Moving the second inner knot onto the first turns 0.25, 0.5, 0.75 into 0.25, 0.25,
            // 0.75, with an empty span that sampling has to step over.
            std::vector<double> repeated = BSpline::clampedKnots(degree, count);
            repeated[size_t(degree) + 2] = repeated[size_t(degree) + 1];
            QTest::addRow("degree %d, a knot repeated inside%s", degree, weighted ? ", weights" : "")
                << degree << repeated << weighted;
        }
    }
}

void TestSplineHelper::bsplineSampledAsEvaluated()
{
    QFETCH(int, degree);
    QFETCH(std::vector<double>, knots);
    QFETCH(bool, weighted);
    // Knots = control points + degree + 1, so a row needs to give only the knots.
    const int count = int(knots.size()) - degree - 1;
    std::vector<QPointF> control;
    std::vector<double> weights;
    for (int i = 0; i < count; ++i) {
        control.emplace_back(std::cos(i * 1.3) * 17.0 + i * 0.1, std::sin(i * 0.7) * 9.0 - i / 3.0);
        // The weights cycle through 0.5, 1.25 and 2; equal weights would cancel out and leave the
        // weighted case untested.
        weights.push_back(weighted ? 0.5 + (i % 3) * 0.75 : 1.0);
    }
    BSpline s;
    QVERIFY(s.setup(degree, knots, control, weighted ? weights : std::vector<double>(), nullptr));
    const int n = 1000;
    const QVector<QPointF> samples = s.sample(n);
    QCOMPARE(samples.size(), n);
    const double a = s.domainMin(), b = s.domainMax();
    for (int i = 0; i < n; ++i) {
        // Keep this order of operations: another grouping could round differently and break the
        // comparison by bits. The last parameter is b itself, since a + (b - a) need not round
        // back to b.
        const QPointF expected = s.evaluate(i == n - 1 ? b : a + (b - a) * i / (n - 1));
        // Bit for bit: QCOMPARE of doubles is fuzzy.
        QVERIFY2(std::memcmp(&samples[i], &expected, sizeof expected) == 0,
                 qPrintable(QStringLiteral("point %1: %2, %3 against %4, %5")
                                .arg(i)
                                .arg(samples[i].x(), 0, 'g', 17)
                                .arg(samples[i].y(), 0, 'g', 17)
                                .arg(expected.x(), 0, 'g', 17)
                                .arg(expected.y(), 0, 'g', 17)));
    }
}

void TestSplineHelper::bsplineRefuses_data()
{
    QTest::addColumn<int>("degree");
    QTest::addColumn<std::vector<double> >("knots");
    QTest::addColumn<std::vector<QPointF> >("control");
    QTest::addColumn<std::vector<double> >("weights");

    const std::vector<QPointF> four{{0, 0}, {1, 1}, {2, 0}, {3, 1}};
    // Nine knots are the right count for four points at degree 4, 4 + 4 + 1, but that degree needs
    // at least five points.
    QTest::newRow("degree too high") << 4 << std::vector<double>(9, 0.0) << four << std::vector<double>{};
    QTest::newRow("wrong knot count") << 3 << std::vector<double>{0, 0, 0, 0, 1, 1, 1} << four << std::vector<double>{};
    QTest::newRow("decreasing") << 3 << std::vector<double>{0, 0, 0, 0, 1, 1, 1, 0.5} << four << std::vector<double>{};
    // At degree 1 a knot may occur twice at most; here 0 and 1 each occur three times, while the
    // count, 4 + 1 + 1 = 6, is right.
    QTest::newRow("multiplicity") << 1 << std::vector<double>{0, 0, 0, 1, 1, 1} << four << std::vector<double>{};
    QTest::newRow("empty domain") << 3 << std::vector<double>(8, 1.0) << four << std::vector<double>{};
    QTest::newRow("control point NaN") << 3 << std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}
                                       << std::vector<QPointF>{{0, 0}, {NAN, 1}, {2, 0}, {3, 1}} << std::vector<double>{};
    QTest::newRow("zero weight") << 3 << std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1} << four
                                 << std::vector<double>{1, 0, 1, 1};
    QTest::newRow("negative degree") << -1 << std::vector<double>{0, 0, 0} << four << std::vector<double>{};
}

void TestSplineHelper::bsplineRefuses()
{
    QFETCH(int, degree);
    QFETCH(std::vector<double>, knots);
    QFETCH(std::vector<QPointF>, control);
    QFETCH(std::vector<double>, weights);
    BSpline s;
    QString reason;
    // The reason starts out empty, so any text in it came from setup. Which rule it names is not
    // checked, as a row can break several: eight equal knots are an empty domain and too many
    // repeats.
    QVERIFY(!s.setup(degree, knots, control, weights, &reason));
    QVERIFY(!reason.isEmpty());
}

QTEST_MAIN(TestSplineHelper)
#include "tst_splinehelper.moc"
