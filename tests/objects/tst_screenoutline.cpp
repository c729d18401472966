// The canvas's copy of a large outline: the runs of lines come back as they
// went in, within half the step unit (or the float rounding of a whole
// position), mapped, with the pen lifted where a run starts.
#include <QtTest>

#include <cmath>
#include <cstring>

#include "import/geometry/screenoutline.h"

using Run = QVector<QPointF>;
Q_DECLARE_METATYPE(QVector<Run>)

class TestScreenOutline : public QObject
{
    Q_OBJECT
private slots:
    void runsComeBack_data();
    void runsComeBack();
    void appendedAsAdded();
    void halfStepsToEven();
    void linesBesideAnAreaLeftOut_data();
    void linesBesideAnAreaLeftOut();
};

namespace {
// Each run drawn from its first point.
void add(ScreenOutline& s, const QVector<Run>& runs)
{
    for (const Run& run : runs) {
        for (int i = 0; i < run.size(); ++i) {
            if (i == 0)
                s.moveTo(run[i].x(), run[i].y());
            else
                s.lineTo(run[i].x(), run[i].y());
        }
    }
}

struct Given
{
    double x, y;
    bool lifted;
};

// Both ends of a line beyond one side of [0, w) x [0, h): it draws nothing there.
bool beside(const Given& a, const Given& b, double w, double h)
{
    return (a.x < 0 && b.x < 0) || (a.y < 0 && b.y < 0) || (a.x >= w && b.x >= w) || (a.y >= h && b.y >= h);
}

// The lines that reach the area, as pairs of ends.
QVector<QPair<QPointF, QPointF>> linesOn(const QVector<Given>& points, double w, double h)
{
    QVector<QPair<QPointF, QPointF>> lines;
    for (int i = 1; i < points.size(); ++i) {
        if (!points[i].lifted && !beside(points[i - 1], points[i], w, h))
            lines.append({QPointF(points[i - 1].x, points[i - 1].y), QPointF(points[i].x, points[i].y)});
    }
    return lines;
}
} // namespace

void TestScreenOutline::runsComeBack_data()
{
    QTest::addColumn<QVector<Run>>("runs");
    QTest::addColumn<QTransform>("map");
    QTest::newRow("short steps") << QVector<Run>{{{10, 20}, {10.3, 20.01}, {11, 19.5}}, {{-3, 4}, {-3.06, 4.5}}}
                                 << QTransform();
    QTest::newRow("steps too long for a word")
        << QVector<Run>{{{0, 0}, {5000, 1}, {5000.5, -4000}, {5001, -4000.25}}} << QTransform();
    QTest::newRow("far from the origin") << QVector<Run>{{{1e7, -2e7}, {1e7 + 0.5, -2e7 + 3}, {1e7 + 1, -2e7}}}
                                         << QTransform();
    QTest::newRow("flipped into the frame")
        << QVector<Run>{{{10, 20}, {30, 40}}, {{1, 1}, {2, 3}}} << QTransform(1, 0, 0, -1, -1, 60);
    Run many;
    for (int i = 0; i < 200000; ++i)
        many.append(QPointF(i * 0.37, std::sin(i * 0.01) * 900));
    QTest::newRow("more points than a part holds") << QVector<Run>{many, {{5, 5}, {6, 6}}} << QTransform();
    // Steps that change little (held as their changes) between ones that
    // change much, and a step that changes by just more than a byte.
    Run arc, zigzag;
    for (int i = 0; i <= 600; ++i)
        arc.append(QPointF(1000 * std::cos(i * 0.0105), 1000 * std::sin(i * 0.0105)));
    for (int i = 0; i < 50; ++i)
        zigzag.append(QPointF(i * 3.0, (i % 7 < 3 ? 0.5 * i : 40.0 - i) + (i % 11 == 0 ? 8.0 : 0.0)));
    zigzag.append(zigzag.last() + QPointF(3, 0));
    zigzag.append(zigzag.last() + QPointF(3 + 8.0, 0));
    zigzag.append(zigzag.last() + QPointF(3 + 8.0 + 7.9375, 0));
    QTest::newRow("an arc, then steps changing by more and less than a byte")
        << QVector<Run>{arc, zigzag, {{0, 0}, {0.0625, 0}, {0.125, 0}}} << QTransform();
}

// Pieces made apart and appended decode to what adding their points here
// gives, and a line added after a piece goes on from its last step.
void TestScreenOutline::appendedAsAdded()
{
    QVector<Run> runs;
    for (int r = 0; r < 40; ++r) {
        Run run;
        for (int i = 0; i < 1500 + r * 97; ++i)
            run.append(QPointF(r * 50 + 300 * std::cos(i * 0.004 * (r + 1)), 300 * std::sin(i * 0.004 * (r + 1))));
        runs.append(run);
    }
    ScreenOutline direct, appended;
    for (int r = 0; r < runs.size(); ++r) {
        add(direct, {runs[r]});
        ScreenOutline piece(false);
        add(piece, {runs[r]});
        appended.append(piece);
        // Every other run goes on here after the piece.
        if (r % 2 == 0) {
            for (int i = 1; i <= 20; ++i) {
                const QPointF p = runs[r].last() + QPointF(i * 0.5, i * i * 0.01);
                direct.lineTo(p.x(), p.y());
                appended.lineTo(p.x(), p.y());
            }
        }
    }
    direct.finish(QTransform());
    appended.finish(QTransform());
    QCOMPARE(appended.partCount(), direct.partCount());
    QCOMPARE(appended.pairs(), direct.pairs());
    std::vector<float> a, d;
    for (size_t k = 0; k < direct.partCount(); ++k) {
        direct.decode(k, d);
        appended.decode(k, a);
        QCOMPARE(a.size(), d.size());
        QVERIFY(std::memcmp(a.data(), d.data(), a.size() * sizeof(float)) == 0);
    }
}

void TestScreenOutline::runsComeBack()
{
    QFETCH(QVector<Run>, runs);
    QFETCH(QTransform, map);
    ScreenOutline s;
    add(s, runs);
    s.finish(map);
    QVector<QPointF> got;
    QVector<int> lifts;
    std::vector<float> xy;
    for (size_t k = 0; k < s.partCount(); ++k) {
        s.decode(k, xy);
        for (size_t i = 0; i + 1 < xy.size(); i += 2) {
            if (std::isnan(xy[i]))
                lifts.append(got.size());
            else
                got.append(QPointF(xy[i], xy[i + 1]));
        }
    }
    QVector<int> starts;
    QVector<QPointF> want;
    double left = HUGE_VAL, right = -HUGE_VAL;
    for (const Run& run : runs) {
        starts.append(want.size());
        for (const QPointF& p : run) {
            want.append(map.map(p));
            left = std::min(left, want.last().x());
            right = std::max(right, want.last().x());
        }
    }
    QCOMPARE(lifts, starts);
    QCOMPARE(got.size(), want.size());
    QCOMPARE(s.pairs(), qint64(got.size() + lifts.size()));
    // A run added at once is the run added point by point.
    ScreenOutline atOnce;
    for (const Run& run : runs) {
        atOnce.moveTo(run[0].x(), run[0].y());
        atOnce.linesTo(run.constData() + 1, size_t(run.size() - 1));
    }
    atOnce.finish(map);
    QCOMPARE(atOnce.partCount(), s.partCount());
    QCOMPARE(atOnce.pairs(), s.pairs());
    QCOMPARE(atOnce.bounds(), s.bounds());
    std::vector<float> whole;
    for (size_t k = 0; k < s.partCount(); ++k) {
        s.decode(k, xy);
        atOnce.decode(k, whole);
        QVERIFY(whole.size() == xy.size() && std::memcmp(whole.data(), xy.data(), xy.size() * sizeof(float)) == 0);
        QCOMPARE(atOnce.partBounds(k), s.partBounds(k));
    }
    for (int i = 0; i < got.size(); ++i) {
        // Half a step unit, and the float rounding of the whole position.
        const double far = std::max(std::fabs(want[i].x()), std::fabs(want[i].y()));
        const double tol = 1.0 / 32 + far * 1e-7 + 1e-9;
        QVERIFY2(std::fabs(got[i].x() - want[i].x()) <= tol && std::fabs(got[i].y() - want[i].y()) <= tol,
                 qPrintable(QString("point %1: %2, %3 for %4, %5")
                                .arg(i)
                                .arg(got[i].x(), 0, 'f', 6)
                                .arg(got[i].y(), 0, 'f', 6)
                                .arg(want[i].x(), 0, 'f', 6)
                                .arg(want[i].y(), 0, 'f', 6)));
    }
    // The box the canvas clips by holds every decoded point, and little more.
    for (const QPointF& p : got)
        QVERIFY(s.bounds().contains(p));
    const double slack = 1.0 / 32 + 2e-6 * std::max(std::fabs(left), std::fabs(right)) + 1e-5;
    QVERIFY(std::fabs(s.bounds().left() - left) <= slack);
    QVERIFY(std::fabs(s.bounds().right() - right) <= slack);
}

// A point half a step unit between two is held on the even one, either
// way from the last, as the positions decoded show exactly.
void TestScreenOutline::halfStepsToEven()
{
    const double q = ScreenOutline::kQuantum;
    ScreenOutline s;
    add(s, {{{0, 0}, {0.5 * q, 1.5 * q}, {-2.5 * q, -1.5 * q}, {-2.5 * q, 0.5 * q}}});
    s.finish(QTransform());
    std::vector<float> xy;
    QCOMPARE(s.partCount(), size_t(1));
    s.decode(0, xy);
    const std::vector<float> want{std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 0, float(2 * q),
                                  float(-2 * q), float(-2 * q), float(-2 * q), 0};
    QCOMPARE(xy.size(), want.size());
    for (size_t i = 2; i < want.size(); ++i)
        QCOMPARE(xy[i], want[i]);
}

void TestScreenOutline::linesBesideAnAreaLeftOut_data()
{
    QTest::addColumn<QVector<Run>>("runs");
    // Onto the device: scale and translation.
    QTest::addColumn<QTransform>("onto");
    // The runs mapped by the frame (see finish).
    QTest::addColumn<QTransform>("map");
    // Whether most of the runs lie beside the area, and most points are left out.
    QTest::addColumn<bool>("mostBeside");
    Run wave;
    for (int i = 0; i <= 4000; ++i)
        wave.append(QPointF(i * 0.25, 500 + std::sin(i * 0.013) * 450));
    Run ring;
    for (int i = 0; i <= 2000; ++i)
        ring.append(QPointF(300 + 280 * std::cos(i * 0.0031), 300 + 280 * std::sin(i * 0.0031)));
    // A run along the area's edges and corners, and one that leaves it by a
    // step too long for a word and comes back.
    const Run edges{{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}, {-1, -1}, {-1, 6}, {11, 6}, {11, -1}, {5, 2.5}};
    const Run far{{-3, 2}, {-4, 3}, {5000, 2}, {5001, 3}, {4, 4}, {-2, -2}, {-2.5, -3}};
    QTest::newRow("zoomed in on a corner") << QVector<Run>{wave, ring} << QTransform::fromScale(4, 4)
                                           << QTransform() << true;
    QTest::newRow("zoomed in, flipped frame") << QVector<Run>{wave, ring} << QTransform(3, 0, 0, 3, -900, -600)
                                              << QTransform(1, 0, 0, -1, -1, 1000) << true;
    QTest::newRow("flipped onto the device") << QVector<Run>{wave} << QTransform(-2.5, 0, 0, -1.5, 2000, 900)
                                             << QTransform() << true;
    QTest::newRow("on the edges") << QVector<Run>{edges, far} << QTransform::fromScale(64, 128) << QTransform()
                                  << false;
}

void TestScreenOutline::linesBesideAnAreaLeftOut()
{
    QFETCH(QVector<Run>, runs);
    QFETCH(QTransform, onto);
    QFETCH(QTransform, map);
    QFETCH(bool, mostBeside);
    // The area of the devices the runs are drawn onto.
    const double w = 640, h = 640;
    ScreenOutline s;
    add(s, runs);
    s.finish(map);
    QVector<Given> all, given;
    for (size_t k = 0; k < s.partCount(); ++k) {
        s.walkOnto(k, onto.m11(), onto.m22(), onto.dx(), onto.dy(),
                   [&all](double x, double y, bool lifted) { all.append({x, y, lifted}); });
        s.walkOnto(k, onto.m11(), onto.m22(), onto.dx(), onto.dy(), w, h,
                   [&given](double x, double y, bool lifted) { given.append({x, y, lifted}); });
    }
    // What is given is the walk's own points, every lift among them, and
    // lines that reach the area are drawn between the same ends.
    int at = 0;
    int lifts = 0;
    for (const Given& g : given) {
        while (at < all.size() && !(all[at].x == g.x && all[at].y == g.y && all[at].lifted == g.lifted))
            lifts += all[at++].lifted;
        QVERIFY2(at < all.size(), "a point not on the walk");
        ++at;
    }
    while (at < all.size())
        lifts += all[at++].lifted;
    QCOMPARE(lifts, 0);
    QCOMPARE(linesOn(given, w, h), linesOn(all, w, h));
    QVERIFY(!linesOn(all, w, h).isEmpty());
    if (mostBeside)
        QVERIFY2(given.size() * 2 < all.size(),
                 qPrintable(QString("%1 of %2").arg(given.size()).arg(all.size())));
}

QTEST_MAIN(TestScreenOutline)
#include "tst_screenoutline.moc"
