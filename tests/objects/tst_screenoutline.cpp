// The canvas's copy of a large outline: the runs of lines come back as they
// went in, within half the step unit (or the float rounding of a whole
// position), mapped, with the pen lifted where a run starts.
#include <QtTest>

#include <cmath>

#include "objects/screenoutline.h"

using Run = QVector<QPointF>;
Q_DECLARE_METATYPE(QVector<Run>)

class TestScreenOutline : public QObject
{
    Q_OBJECT
private slots:
    void runsComeBack_data();
    void runsComeBack();
};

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
}

void TestScreenOutline::runsComeBack()
{
    QFETCH(QVector<Run>, runs);
    QFETCH(QTransform, map);
    ScreenOutline s;
    for (const Run& run : runs) {
        for (int i = 0; i < run.size(); ++i) {
            if (i == 0)
                s.moveTo(run[i].x(), run[i].y());
            else
                s.lineTo(run[i].x(), run[i].y());
        }
    }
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

QTEST_MAIN(TestScreenOutline)
#include "tst_screenoutline.moc"
