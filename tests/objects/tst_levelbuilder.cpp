// The screen copy of a large outline made from its float copy in place is
// the copy made from its decoded floats, float for float.
#include <QtTest>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "import/geometry/screenoutline.h"
#include "objects/levelbuilder.h"

enum class Shape { Arcs, ZigZag, ShortRuns, Repeats, RandomWalk };
Q_DECLARE_METATYPE(Shape)

class TestLevelBuilder : public QObject
{
    Q_OBJECT
private slots:
    void inPlaceAsDecoded_data();
    void inPlaceAsDecoded();
};

namespace {
// About points points of the shape, in virtual units, spread over several
// parts of the copy.
// A long run is drawn as runs of 5000 points, each from where the one
// before ended: the copy starts its parts on such a move.
void to(ScreenOutline& s, int n, double x, double y)
{
    if (n > 0 && n % 5000 == 0)
        s.moveTo(x, y);
    else
        s.lineTo(x, y);
}

void draw(ScreenOutline& s, Shape shape, int points)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    int n = 0;
    switch (shape) {
    case Shape::Arcs:
        // Circles of many sizes, as an imported drawing's arcs come.
        for (int c = 0; n < points; ++c) {
            const double r = 2 + (c % 37) * 7.5, cx = (c * 97) % 4000, cy = (c * 61) % 4000;
            const int steps = 8 + (c % 50) * 4;
            s.moveTo(cx + r, cy);
            for (int k = 1; k <= steps; ++k, ++n)
                s.lineTo(cx + r * std::cos(k * 2 * M_PI / steps), cy + r * std::sin(k * 2 * M_PI / steps));
        }
        break;
    case Shape::ZigZag:
        // Every point turns: most do not fit.
        s.moveTo(0, 0);
        for (; n < points; ++n)
            to(s, n, n * 3.0, (n % 2) ? 40.0 + (n % 7) : -(n % 5) * 1.0);
        break;
    case Shape::ShortRuns:
        // The pen lifted every few points.
        for (int run = 0; n < points; ++run) {
            s.moveTo((run * 13) % 3000, (run * 29) % 3000);
            for (int k = 0; k < 1 + run % 4; ++k, ++n)
                s.lineTo((run * 13) % 3000 + k * 5.0 + 1, (run * 29) % 3000 + (k % 2) * 3.0);
        }
        break;
    case Shape::Repeats:
        // Points on top of each other and steps of 2 and 1.5 (2.5 across):
        // distances of the tolerance itself.
        s.moveTo(0, 0);
        for (; n < points; ++n) {
            const double x = (n / 3) * 2.0, y = (n / 5 % 2) * 1.5;
            to(s, n, x, y);
        }
        break;
    case Shape::RandomWalk:
        s.moveTo(1000, 1000);
        for (double x = 1000, y = 1000; n < points; ++n) {
            x += (unit(random) - 0.5) * 12;
            y += (unit(random) - 0.45) * 12;
            to(s, n, x, y);
        }
        break;
    }
}

bool same(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}
} // namespace

void TestLevelBuilder::inPlaceAsDecoded_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<QTransform>("map");
    const QTransform flipped = QTransform::fromScale(0.75, -0.75) * QTransform::fromTranslate(-300, 5000);
    QTest::newRow("arcs, fine") << Shape::Arcs << 0.5 << QTransform();
    QTest::newRow("arcs, coarse") << Shape::Arcs << 32.0 << QTransform();
    QTest::newRow("arcs, flipped") << Shape::Arcs << 4.0 << flipped;
    QTest::newRow("zigzag") << Shape::ZigZag << 4.0 << QTransform();
    QTest::newRow("short runs") << Shape::ShortRuns << 2.0 << flipped;
    QTest::newRow("repeated points") << Shape::Repeats << 0.5 << QTransform();
    QTest::newRow("steps of the tolerance") << Shape::Repeats << 2.0 << QTransform();
    QTest::newRow("steps of the tolerance, across") << Shape::Repeats << 2.5 << QTransform();
    QTest::newRow("random walk, fine") << Shape::RandomWalk << 1.0 << QTransform();
    QTest::newRow("random walk, coarse") << Shape::RandomWalk << 16.0 << flipped;
}

void TestLevelBuilder::inPlaceAsDecoded()
{
    QFETCH(Shape, shape);
    QFETCH(double, tolerance);
    QFETCH(QTransform, map);
    ScreenOutline base;
    draw(base, shape, 300000);
    base.finish(map);
    QVERIFY(base.partCount() >= 4);
    std::vector<float> decoded;
    qint64 kept = 0, all = 0;
    for (size_t k = 0; k < base.partCount(); ++k) {
        base.decode(k, decoded);
        std::vector<float> fromFloats, inPlace;
        LevelBuilder(fromFloats, tolerance).pairs(decoded);
        const qint64 pairs = LevelBuilder(inPlace, tolerance).outline(base, k);
        QVERIFY2(same(inPlace, fromFloats), qPrintable(QStringLiteral("part %1: %2 floats, from the floats %3")
                                                          .arg(k)
                                                          .arg(inPlace.size())
                                                          .arg(fromFloats.size())));
        QCOMPARE(pairs, qint64(decoded.size() / 2));
        kept += qint64(inPlace.size() / 2);
        all += pairs;
    }
    // Something is left out, and not everything.
    QVERIFY(kept < all);
    QVERIFY(kept > 0);
}

QTEST_APPLESS_MAIN(TestLevelBuilder)
#include "tst_levelbuilder.moc"
