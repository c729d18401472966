/*
 * Checks how JobBuilder turns a picture into line segments and pixel lists. Small pictures are
 * drawn pixel by pixel; the two scan functions return a painter path, which is flattened to
 * integer lines for comparison, while the two collect functions return points directly and record
 * them in a set that the caller carries from call to call. Direction and order are part of the
 * result, because the lists are compared element by element.
 */
#include <QtTest>

#include <QImage>
#include <QPainterPath>

#include "jobs/builders/jobbuilder.h"

using Segments = QVector<QLine>;
using Points = QVector<QPoint>;

namespace {

// A white image with the given dark pixels, in the requested format
// (black/white colour table for the monochrome one).
QImage pictureOf(int w, int h, const Points& dark, QImage::Format format = QImage::Format_Mono)
{
    // Drawn in RGB32 first, since setPixel on a monochrome image expects a colour table index
    // instead of a colour. The threshold conversion keeps pure black and white as they are.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (const QPoint& p : dark)
        img.setPixel(p, qRgb(0, 0, 0));
    return format == QImage::Format_RGB32 ? img : img.convertToFormat(format, Qt::ThresholdDither);
}

// Flattens a scan result into lines. A run of one pixel is expected as two equal points. A subpath
// with another point count replaces the whole result by a line at -1, which no row expects, so the
// comparison fails.
Segments segmentsOf(const QPainterPath& path)
{
    Segments out;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        if (poly.size() != 2)
            return Segments{QLine(-1, -1, -1, -1)}; // not a two-point subpath
        out.append(QLine(poly.at(0).toPoint(), poly.at(1).toPoint()));
    }
    return out;
}

Points columnOf(int x, int h)
{
    Points out;
    for (int y = 0; y < h; ++y)
        out.append(QPoint(x, y));
    return out;
}

} // namespace

class TestScanLines : public QObject
{
    Q_OBJECT
private slots:
    void vLine_data();
    void vLine();
    void slantedLine_data();
    void slantedLine();
    void scansNeedMonochrome_data();
    void scansNeedMonochrome();
    void pointsLineV();
    void pointsBetweenLines_data();
    void pointsBetweenLines();
};

// A run starts at a light pixel and ends at the next dark one, inclusive, or at the last row. With
// row 1 dark that gives 0 to 1, then 2 to 5.
void TestScanLines::vLine_data()
{
    QTest::addColumn<Points>("dark");
    QTest::addColumn<double>("x");
    QTest::addColumn<bool>("fromLeft");
    QTest::addColumn<Segments>("expected");

    // 10 x 6 pixels.
    QTest::newRow("white, from the left") << Points{} << 3.0 << true << Segments{QLine(3, 0, 3, 5)};
    // Counted from the right edge: 10 - 1 - 3 = column 6.
    QTest::newRow("white, from the right") << Points{} << 3.0 << false << Segments{QLine(6, 0, 6, 5)};
    QTest::newRow("fraction truncated") << Points{} << 3.9 << true << Segments{QLine(3, 0, 3, 5)};
    QTest::newRow("dark in row 1") << Points{QPoint(4, 1)} << 4.0 << true
                                   << Segments{QLine(4, 0, 4, 1), QLine(4, 2, 4, 5)};
    QTest::newRow("dark top and bottom") << Points{QPoint(2, 0), QPoint(2, 5)} << 2.0 << true
                                         << Segments{QLine(2, 1, 2, 5)};
    QTest::newRow("all dark") << columnOf(5, 6) << 5.0 << true << Segments{};
    // A light bottom pixel alone is a stretch of one point.
    QTest::newRow("only the last pixel light") << columnOf(5, 5) << 5.0 << true << Segments{QLine(5, 5, 5, 5)};
    QTest::newRow("column beyond the right edge") << Points{} << 10.0 << true << Segments{};
    QTest::newRow("column before the left edge") << Points{} << 10.0 << false << Segments{};
}

void TestScanLines::vLine()
{
    QFETCH(Points, dark);
    QFETCH(double, x);
    QFETCH(bool, fromLeft);
    QFETCH(Segments, expected);
    // The angle argument, 123.0, must not tilt the line: the expected runs keep one x.
    QCOMPARE(segmentsOf(JobBuilder::scanWithVLine(pictureOf(10, 6, dark), 123.0, x, fromLeft)), expected);
}

// The line is y = x * tan(angle) + offset / cos(angle). At offset -4.95 the shift is -7.0004, so
// row 0 is crossed a hair past column 7, and pixel (7, 0) must still come out.
void TestScanLines::slantedLine_data()
{
    QTest::addColumn<Points>("dark");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<Segments>("expected");

    // 8 x 8 pixels.
    QTest::newRow("row 5 backwards") << Points{} << 0.0 << 5.0 << false << Segments{QLine(7, 5, 0, 5)};
    QTest::newRow("row 5 forwards") << Points{} << 0.0 << 5.0 << true << Segments{QLine(0, 5, 7, 5)};
    QTest::newRow("dark pixel ends a run at itself")
        << Points{QPoint(3, 2)} << 0.0 << 2.0 << true << Segments{QLine(0, 2, 3, 2), QLine(4, 2, 7, 2)};
    // tan 45 falls just short of 1: the far end is row trunc(6.99..) = 6.
    QTest::newRow("diagonal") << Points{} << 45.0 << 0.0 << true << Segments{QLine(0, 0, 7, 6)};
    // y = x - 4 / cos 45 = x - 5.66: only x 6 and 7 fall on the image.
    QTest::newRow("partly outside") << Points{} << 45.0 << -4.0 << true << Segments{QLine(6, 0, 7, 1)};
    QTest::newRow("below the image") << Points{} << 0.0 << 9.0 << true << Segments{};
    // Seven dark pixels leave no run before column 7, and the last pixel must not be lost for want
    // of a second point.
    QTest::newRow("one light pixel at the end")
        << Points{QPoint(0, 3), QPoint(1, 3), QPoint(2, 3), QPoint(3, 3), QPoint(4, 3), QPoint(5, 3), QPoint(6, 3)}
        << 0.0 << 3.0 << true << Segments{QLine(7, 3, 7, 3)};
    // The corner pixel is the only one of the diagonal on the image.
    QTest::newRow("one pixel inside") << Points{} << 45.0 << -4.95 << true << Segments{QLine(7, 0, 7, 0)};
}

void TestScanLines::slantedLine()
{
    QFETCH(Points, dark);
    QFETCH(double, angle);
    QFETCH(double, offset);
    QFETCH(bool, forward);
    QFETCH(Segments, expected);
    QCOMPARE(segmentsOf(JobBuilder::scanWithSlantedLine(pictureOf(8, 8, dark), angle, offset, forward)), expected);
}

// These formats must yield no path. The non-null pictures are white and position 3 lies inside
// them, so a scan that did take place would return a run.
void TestScanLines::scansNeedMonochrome_data()
{
    QTest::addColumn<QImage>("image");
    QTest::newRow("null") << QImage();
    QTest::newRow("grey") << pictureOf(8, 8, {}, QImage::Format_Grayscale8);
    QTest::newRow("rgb") << pictureOf(8, 8, {}, QImage::Format_RGB32);
    QTest::newRow("mono lsb") << pictureOf(8, 8, {}, QImage::Format_MonoLSB);
}

void TestScanLines::scansNeedMonochrome()
{
    QFETCH(QImage, image);
    QVERIFY(JobBuilder::scanWithVLine(image, 0, 3, true).isEmpty());
    QVERIFY(JobBuilder::scanWithSlantedLine(image, 0, 3, true).isEmpty());
}

// Bounds are widened to whole columns, 1.2 down to 1 and 1.5 up to 2, and the walk goes row by
// row.
void TestScanLines::pointsLineV()
{
    // Any format: an RGB picture, columns 1 to 2, the dark pixel left out.
    const QImage img = pictureOf(5, 3, {QPoint(2, 1)}, QImage::Format_RGB32);
    QSet<QPoint> seen;
    const Points first = JobBuilder::collectPointsLineV(img, seen, 0, 1.2, 1.5, false);
    QCOMPARE(first, (Points{{1, 0}, {2, 0}, {1, 1}, {1, 2}, {2, 2}}));
    // Only the returned points enter the set. The dark pixel (2, 1) does not, yet the later walk
    // leaves it out again for being dark.
    QCOMPARE(seen.size(), 5);
    QVERIFY(JobBuilder::collectPointsLineV(img, seen, 0, 1.2, 1.5, false).isEmpty());

    // Bounds the wrong way round walk right to left; seen pixels stay out.
    const Points back = JobBuilder::collectPointsLineV(img, seen, 0, 3.0, 0.0, false);
    QCOMPARE(back, (Points{{3, 0}, {0, 0}, {3, 1}, {0, 1}, {3, 2}, {0, 2}}));

    QSet<QPoint> none;
    QVERIFY(JobBuilder::collectPointsLineV(QImage(), none, 0, 0, 1, false).isEmpty());
}

// At angle 0 the band 1.5 to 2.2 widens to rows 1 to 3. At 45 degrees, row 4 runs from x = 4 to
// ceil(2.586) = 3; column 4 is off the image, which leaves (3, 4).
void TestScanLines::pointsBetweenLines_data()
{
    QTest::addColumn<Points>("dark");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("offsetA");
    QTest::addColumn<double>("offsetB");
    QTest::addColumn<Points>("expected");

    // 4 x 5 pixels.
    QTest::newRow("angle 0: rows 1 to 3 column by column")
        << Points{QPoint(0, 2)} << 0.0 << 1.5 << 2.2 << Points{{0, 1}, {0, 3}, {1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2},
                                                              {2, 3}, {3, 1}, {3, 2}, {3, 3}};
    QTest::newRow("band above the image visits row 0")
        << Points{} << 0.0 << -9.0 << -7.0 << Points{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    QTest::newRow("band below the image visits the last row")
        << Points{} << 0.0 << 20.0 << 30.0 << Points{{0, 4}, {1, 4}, {2, 4}, {3, 4}};
    // 45 degrees: row y visits x from floor(y) to ceil(y - 1.414).
    QTest::newRow("45 degrees: row by row")
        << Points{} << 45.0 << 0.0 << 1.0
        << Points{{0, 0}, {1, 1}, {0, 1}, {2, 2}, {1, 2}, {3, 3}, {2, 3}, {3, 4}};
}

void TestScanLines::pointsBetweenLines()
{
    QFETCH(Points, dark);
    QFETCH(double, angle);
    QFETCH(double, offsetA);
    QFETCH(double, offsetB);
    QFETCH(Points, expected);
    // Empty for each data row. The first call fills it, so the same band asked for again has
    // nothing left.
    QSet<QPoint> seen;
    const QImage img = pictureOf(4, 5, dark, QImage::Format_Grayscale8);
    QCOMPARE(JobBuilder::collectPointsBetweenLines(img, seen, angle, offsetA, offsetB, true), expected);
    QVERIFY(JobBuilder::collectPointsBetweenLines(img, seen, angle, offsetA, offsetB, true).isEmpty());
}

QTEST_MAIN(TestScanLines)
#include "tst_scanlines.moc"
