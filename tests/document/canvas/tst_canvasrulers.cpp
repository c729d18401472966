#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include "document/canvas/gridtool.h"
#include "document/canvas/qtcornerbox.h"
#include "document/canvas/qtrulebar.h"

// Rulers along the canvas, their tick layout and labels, the corner box and
// the background grid.
class TestCanvasRulers : public QObject
{
    Q_OBJECT

private:
    static int fontHeight(const QtRuleBar& bar) { return QFontMetrics(bar.font()).height(); }

private slots:
    void labelText_data();
    void labelText();
    void tickLayout_data();
    void tickLayout();
    void labelThinning();
    void zeroRange();
    void zoomedFarOut();
    void fieldEdgeLabels_data();
    void fieldEdgeLabels();
    void paintsMarkerAndEdge();
    void cornerBox();
    void gridLines();
};

void TestCanvasRulers::labelText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("2000") << 2000 << "2k";
    QTest::newRow("1999") << 1999 << "1999";
    QTest::newRow("-3000") << -3000 << "-3k";
    QTest::newRow("2500 stays") << 2500 << "2500";
    QTest::newRow("1000 below 2000") << 1000 << "1000";
    QTest::newRow("-1000") << -1000 << "-1000";
    QTest::newRow("0") << 0 << "0";
    QTest::newRow("-50") << -50 << "-50";
}

void TestCanvasRulers::labelText()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(QtRuleBar::labelText(value), text);
}

void TestCanvasRulers::tickLayout_data()
{
    // Ruler 1000 x 16 px over 0..2000 scene units: 0.5 px per unit. With a
    // label font 10..14 px high the label step is 250 units (125 px).
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("count");
    QTest::newRow("level 0") << 250.0 << 0 << 15 << 9;
    QTest::newRow("level 1") << 50.0 << 1 << 7 << 41;
    QTest::newRow("level 2") << 25.0 << 2 << 4 << 81;
}

void TestCanvasRulers::tickLayout()
{
    QFETCH(double, step);
    QFETCH(int, level);
    QFETCH(int, length);
    QFETCH(int, count);
    QtRuleBar bar(Qt::Horizontal, nullptr);
    bar.resize(1000, 16);
    const int h = fontHeight(bar);
    if (h < 10 || h > 14)
        QSKIP("label font outside the 10..14 px this table assumes");
    bar.setRange(0, 2000, 2000);
    const QList<QtRuleBar::Tick> ticks = bar.ticks();
    QList<QtRuleBar::Tick> mine;
    for (const QtRuleBar::Tick& t : ticks) {
        QVERIFY2(t.level <= 2, "levels 3 and 4 are closer than 5 px and not drawn");
        if (t.level == level)
            mine.append(t);
    }
    QCOMPARE(mine.size(), count);
    for (int k = 0; k < mine.size(); ++k) {
        QCOMPARE(mine[k].value, k * step);
        QCOMPARE(mine[k].pixel, qRound(k * step * 0.5));
        QCOMPARE(mine[k].length, length);
        QCOMPARE(mine[k].label.isEmpty(), level != 0);
    }
    if (level == 0) {
        // Device mm on a 100 mm lens: -50 at the field's left edge, 10 per 100 units.
        QCOMPARE(mine.first().label, QString("-50"));
        QCOMPARE(mine[2].label, QString("0"));
        QCOMPARE(mine.last().label, QString("150"));
    }
}

void TestCanvasRulers::labelThinning()
{
    // 1.8 px per unit, one-digit sizes: label step 25 units = 45 px, between
    // 3 and 6 line heights, so only every other tick and the tick at 0.
    QtRuleBar bar(Qt::Horizontal, nullptr);
    bar.resize(900, 16);
    const int h = fontHeight(bar);
    if (h < 10 || h > 14)
        QSKIP("label font outside the 10..14 px this case assumes");
    bar.setRange(-25, 475, 5);
    QStringList labelled;
    for (const QtRuleBar::Tick& t : bar.ticks()) {
        if (t.level == 0 && !t.label.isEmpty())
            labelled << QString::number(t.value);
    }
    QCOMPARE(labelled.mid(0, 5), QStringList({"-25", "0", "25", "75", "125"}));
}

void TestCanvasRulers::zeroRange()
{
    QtRuleBar bar(Qt::Horizontal, nullptr);
    bar.resize(300, 16);
    bar.setRange(40, 40, 0);
    QVERIFY(bar.ticks().isEmpty());
}

void TestCanvasRulers::zoomedFarOut()
{
    // 1e-4 px per unit: even 100000 units are only 10 px apart. The last
    // scale is used, finer levels are skipped, labels every 4th tick and at 0.
    QtRuleBar bar(Qt::Horizontal, nullptr);
    bar.resize(1000, 16);
    bar.setRange(-2100000, 7900000, 10000000);
    const QList<QtRuleBar::Tick> ticks = bar.ticks();
    QVERIFY(!ticks.isEmpty());
    QStringList labelled;
    for (const QtRuleBar::Tick& t : ticks) {
        QCOMPARE(t.level, 0);
        QCOMPARE(std::fmod(t.value, 100000.0), 0.0);
        if (!t.label.isEmpty())
            labelled << QString::number(t.value, 'f', 0);
    }
    QCOMPARE(labelled.mid(0, 3), QStringList({"-2100000", "-1700000", "-1300000"}));
    QVERIFY(labelled.contains("0"));         // index 21, labelled for being 0
    QVERIFY(!labelled.contains("100000"));
    QCOMPARE(ticks.first().label, QString("-210050")); // device mm of -2100000 units
}

void TestCanvasRulers::fieldEdgeLabels_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("atZero");
    QTest::addColumn<QString>("atField");
    QTest::newRow("horizontal") << int(Qt::Horizontal) << "-50" << "50";
    QTest::newRow("vertical") << int(Qt::Vertical) << "50" << "-50";
}

void TestCanvasRulers::fieldEdgeLabels()
{
    QFETCH(int, orientation);
    QFETCH(QString, atZero);
    QFETCH(QString, atField);
    QtRuleBar bar(Qt::Orientation(orientation), nullptr);
    bar.resize(orientation == Qt::Horizontal ? QSize(800, 16) : QSize(16, 800));
    bar.setDevSize(100, 100);
    bar.setRealSize(1000, 1000);
    bar.setRange(-100, 1100, 1200);
    QString zero, field;
    for (const QtRuleBar::Tick& t : bar.ticks()) {
        if (t.value == 0)
            zero = t.label;
        if (t.value == 1000)
            field = t.label;
    }
    QCOMPARE(zero, atZero);
    QCOMPARE(field, atField);
    QCOMPARE(bar.getDevXFromRealX(1000), 50.0f);
    QCOMPARE(bar.getDevYFromRealY(1000), -50.0f);
}

void TestCanvasRulers::paintsMarkerAndEdge()
{
    QtRuleBar bar(Qt::Horizontal, nullptr);
    bar.resize(200, 16);
    bar.setRange(5, 5, 0); // no ticks: background, edge line and marker only
    bar.updatePosition(QPoint(120, 3));
    const QImage img = bar.grab().toImage();
    QCOMPARE(QColor(img.pixel(50, 5)), QColor(Qt::white));
    QCOMPARE(QColor(img.pixel(50, 15)), QColor(Qt::black));
    QCOMPARE(QColor(img.pixel(120, 5)), QColor(Qt::black));
}

void TestCanvasRulers::cornerBox()
{
    QtCornerBox box;
    box.resize(16, 16);
    const QImage img = box.grab().toImage();
    QCOMPARE(QColor(img.pixel(15, 15)), QColor(Qt::black));
    QCOMPARE(QColor(img.pixel(3, 3)), QColor(Qt::white));
    QCOMPARE(QColor(img.pixel(7, 0)), QColor(Qt::black)); // dashed centre line starts drawn
}

void TestCanvasRulers::gridLines()
{
    // Scene rect from -500: lines every 100 from the rect's corner (so on the
    // field edges 0 and 1000 too), then black closing edges.
    GridTool grid(QSize(3200, 2400), QSize(20, 20));
    QImage img(200, 200, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.scale(0.1, 0.1);
        p.translate(500, 500);
        grid.paintGrid(&p, QRect(QPoint(-500, -500), QPoint(1490, 1490)), 255);
    }
    const QColor line = GridTool::lineColor(255);
    QCOMPARE(line, QColor(219, 221, 222));
    QCOMPARE(QColor(img.pixel(50, 77)), line);  // x = 0
    QCOMPARE(QColor(img.pixel(150, 77)), line); // x = 1000
    QCOMPARE(QColor(img.pixel(55, 77)), QColor(Qt::white));
    QCOMPARE(QColor(img.pixel(77, 50)), line);  // y = 0
    QCOMPARE(QColor(img.pixel(199, 77)), QColor(Qt::black)); // right edge x = 1490
    QCOMPARE(QColor(img.pixel(77, 199)), QColor(Qt::black)); // bottom edge
    QCOMPARE(GridTool::lineColor(50).alpha(), 50);
}

QTEST_MAIN(TestCanvasRulers)
#include "tst_canvasrulers.moc"
