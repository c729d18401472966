/*
 * Checks the reading of SVG drawings into QPainterPath lists, from a path, from memory, from a
 * QIODevice and from a parsed NSVGimage, and the vector import built on it. Each test slot gets
 * its rows from the slot of the same name ending in _data, if there is one, calls
 * svg2QPainterPath, and compares the number of paths, their control point bounds, the drawing size
 * and whether outlines are closed. The inline documents mostly go through readBody, which wraps a
 * body in a root element. Failure tests fill the outputs beforehand, so that a refused document
 * can be seen to leave them alone. Two tests also run CObjVector::LoadFile, which shares the
 * GlobalCfg singleton with them.
 */
#include <QtTest>
#include <QTemporaryDir>
#include <QTextCodec>

#include "app/services/globalcfg.h"
#include "common/import_svgcheck.h"
#include "import/svg/nsvgimage.h"
#include "import/svg/svg2qpainterpath.h"
#include "objects/cobjvector.h"

namespace {

using ImportSvgCheck::dataFile;
using ImportSvgCheck::subpathCount;

// Only moves and cubic segments.
bool onlyCubics(const QPainterPath& path)
{
    // Both the control points and the end point of a cubic pass, since neither has the line type.
    // An empty path passes too, so callers check the element count or bounds separately.
    for (int i = 0; i < path.elementCount(); ++i)
        if (path.elementAt(i).isLineTo())
            return false;
    return true;
}

// Looks at the last sub-path only: walks back to its move and compares that point with the final
// element. A path of two sub-paths therefore says nothing here about its first one.
bool closedAtEnd(const QPainterPath& path)
{
    // An empty path gives start -1, which skips the loop, and the n > 1 test then stops before
    // elementAt is reached with that index. A lone move is not counted as closed.
    const int n = path.elementCount();
    int start = n - 1;
    while (start > 0 && !path.elementAt(start).isMoveTo())
        --start;
    return n > 1 && QPointF(path.elementAt(start)) == QPointF(path.elementAt(n - 1));
}

// Compares the four edges instead of position and size, so an error in the width cannot hide
// behind a correct corner. The tolerance is absolute, 0.01 px, which absorbs float rounding at the
// sizes used here.
bool near(const QRectF& a, const QRectF& b)
{
    const double t = 0.01;
    return qAbs(a.left() - b.left()) < t && qAbs(a.top() - b.top()) < t
           && qAbs(a.right() - b.right()) < t && qAbs(a.bottom() - b.bottom()) < t;
}

QString text(const QRectF& r)
{
    return ImportSvgCheck::rectText(r);
}

// body in a 200 x 100 px drawing (or a root with the given attributes), read
// at 96 dpi.
bool readBody(const QByteArray& body, QList<QPainterPath>& paths, QSizeF& size,
              const QByteArray& root = QByteArray())
{
    // A non-empty root replaces the width and height altogether. Passing a single space is thus
    // the way to get a root without any size, as two rows of nestedViewports_data do.
    QByteArray doc = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                     "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                     + (root.isEmpty() ? QByteArray("width=\"200\" height=\"100\"") : root) + ">"
                     + body + "</svg>";
    float w = 0;
    float h = 0;
    // On failure size keeps the value it had, because it is assigned only after a successful read.
    if (!svg2QPainterPath(doc.data(), doc.size(), 96, paths, w, h))
        return false;
    size = QSizeF(w, h);
    return true;
}

QRectF united(const QList<QPainterPath>& paths)
{
    // Starts null, and QRectF's union ignores a null operand, so the origin is not pulled into the
    // result. A horizontal or vertical line still counts: a rectangle is null only when both its
    // width and its height are zero.
    QRectF all;
    for (const QPainterPath& p : paths)
        all |= p.controlPointRect();
    return all;
}

} // namespace

// Qt Test runs the private slots as tests in the order of declaration. A slot with the suffix
// _data is not a test itself: it runs first and fills the table from which QFETCH reads, so column
// names and types must agree in both.
class TestSvgPaths : public QObject
{
    Q_OBJECT
private slots:
    void millimetreDrawingAtDpi();
    void shapesInDocumentOrder_data();
    void shapesInDocumentOrder();
    void rootSize_data();
    void rootSize();
    void badFilesLeaveOutputsAlone_data();
    void badFilesLeaveOutputsAlone();
    void cutShortIsRefusedWithWhereItEnds_data();
    void cutShortIsRefusedWithWhereItEnds();
    void emptyDrawing();
    void memoryAndBufferMatchFile();
    void parsedImage();
    void styleSourcesKeepEveryOutline_data();
    void styleSourcesKeepEveryOutline();
    void importJoinsScaledShapes_data();
    void importJoinsScaledShapes();
    void nestedViewports_data();
    void nestedViewports();
    void hiddenContent_data();
    void hiddenContent();
    void textAsOutlines_data();
    void textAsOutlines();
    void sliceShowsOnlyTheViewport_data();
    void sliceShowsOnlyTheViewport();
};

// At 254 dpi a millimetre is exactly 10 px, so the expected 1000 x 500 px stands for 100 x 50 mm
// and the numbers stay round.
void TestSvgPaths::millimetreDrawingAtDpi()
{
    QList<QPainterPath> paths;
    // Start values other than the expected ones, so the comparisons below show that the call wrote
    // the size.
    float w = 26214;
    float h = 26214;
    QVERIFY(svg2QPainterPath(dataFile("mm_rect.svg"), 254, paths, w, h));
    QCOMPARE(w, 1000.0f);
    QCOMPARE(h, 500.0f);
    QCOMPARE(paths.size(), 1);
    // A move and four cubic segments, closed.
    QCOMPARE(paths[0].elementCount(), 13);
    QVERIFY(onlyCubics(paths[0]));
    QVERIFY(closedAtEnd(paths[0]));
    QVERIFY2(near(paths[0].controlPointRect(), QRectF(100, 100, 200, 100)),
             qPrintable(text(paths[0].controlPointRect())));
    QCOMPARE(paths[0].fillRule(), Qt::OddEvenFill);
}

// The index is the place in the returned list. The list has nine paths, but the last one, the
// text, gets no row because its bounds depend on the installed fonts.
void TestSvgPaths::shapesInDocumentOrder_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<int>("subpaths");
    QTest::addColumn<bool>("closed");

    // A shape that has both a fill and a stroke must give one path. A second one would shift the
    // index of each row after it.
    QTest::newRow("filled and stroked rect, once") << 0 << QRectF(0, 0, 40, 20) << 1 << true;
    QTest::newRow("fill-only circle") << 1 << QRectF(90, 40, 20, 20) << 1 << true;
    QTest::newRow("path with two sub-paths") << 2 << QRectF(150, 10, 40, 50) << 2 << false;
    QTest::newRow("group transform") << 3 << QRectF(10, 64, 20, 12) << 1 << true;
    QTest::newRow("polyline stays open") << 4 << QRectF(0, 80, 40, 10) << 1 << false;
    // A flat outline has bounds of height 0, which near() handles because it compares edges.
    QTest::newRow("line") << 5 << QRectF(60, 90, 30, 0) << 1 << false;
    QTest::newRow("fill-only polygon") << 6 << QRectF(100, 80, 20, 15) << 1 << true;
    QTest::newRow("use of a defined shape") << 7 << QRectF(170, 80, 10, 10) << 1 << true;
}

void TestSvgPaths::shapesInDocumentOrder()
{
    QFETCH(int, index);
    QFETCH(QRectF, bounds);
    QFETCH(int, subpaths);
    QFETCH(bool, closed);
    QList<QPainterPath> paths;
    float w = 0;
    float h = 0;
    // No viewBox: user units are px whatever the dpi.
    QVERIFY(svg2QPainterPath(dataFile("shapes.svg"), 254, paths, w, h));
    QCOMPARE(w, 200.0f);
    QCOMPARE(h, 100.0f);
    // The hidden shape and the one styled display:none are not drawn; the
    // text comes last, as glyph outlines (see textAsOutlines).
    QCOMPARE(paths.size(), 9);
    // The size check above returns from the test when it fails, so the index is within the list
    // here.
    const QPainterPath& p = paths[index];
    QVERIFY2(near(p.controlPointRect(), bounds), qPrintable(text(p.controlPointRect())));
    QCOMPARE(subpathCount(p), subpaths);
    QCOMPARE(closedAtEnd(p), closed);
    QVERIFY(onlyCubics(p));
}

void TestSvgPaths::rootSize_data()
{
    // Each row draws the same rectangle, so the expected bounds show directly which scale and
    // shift the root attributes lead to.
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<float>("dpi");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QRectF>("rect"); // of <rect x="10" y="10" width="20" height="10"/>

    // 100 mm at 254 dpi is 1000 px for 100 user units, hence 10 px a unit: x 10 becomes 100 and
    // width 20 becomes 200.
    QTest::newRow("mm at 254") << R"(width="100mm" height="50mm" viewBox="0 0 100 50")" << 254.0f
                               << QSizeF(1000, 500) << QRectF(100, 100, 200, 100);
    QTest::newRow("inches") << R"(width="2in" height="1in" viewBox="0 0 100 50")" << 100.0f
                            << QSizeF(200, 100) << QRectF(20, 20, 40, 20);
    // Without a viewBox the page is 96 x 96 user units (1/96 inch each),
    // so a user unit is 254 / 96 px.
    const double unit = 254.0 / 96;
    QTest::newRow("cm and pt") << R"(width="2.54cm" height="72pt")" << 254.0f << QSizeF(254, 254)
                               << QRectF(10 * unit, 10 * unit, 20 * unit, 10 * unit);
    // One side in a physical unit makes the plain number on the other side follow the dpi as well:
    // 50 user units become 50 * 254 / 96, about 132.3 px.
    QTest::newRow("mm across, px down") << R"(width="25.4mm" height="50")" << 254.0f
                                        << QSizeF(254, 50 * unit)
                                        << QRectF(10 * unit, 10 * unit, 20 * unit, 10 * unit);
    // With no physical unit on either side the dpi plays no part: 300 px for 100 units is 3 px a
    // unit.
    QTest::newRow("plain numbers are px") << R"(width="300" height="150" viewBox="0 0 100 50")"
                                          << 254.0f << QSizeF(300, 150) << QRectF(30, 30, 60, 30);
    // The viewBox origin is subtracted before scaling, so the rectangle at (10, 10) lands at (0,
    // 0).
    QTest::newRow("viewBox origin") << R"(width="100" height="50" viewBox="10 10 100 50")"
                                    << 254.0f << QSizeF(100, 50) << QRectF(0, 0, 20, 10);
    QTest::newRow("size from viewBox") << R"(viewBox="0 0 80 40")" << 254.0f << QSizeF(80, 40)
                                       << QRectF(10, 10, 20, 10);
    // A 40 x 40 viewport for an 80 x 40 viewBox: half size, centred.
    QTest::newRow("percent of viewBox") << R"(width="50%" height="100%" viewBox="0 0 80 40")"
                                        << 254.0f << QSizeF(40, 40) << QRectF(5, 15, 10, 5);
    // A square viewBox in a 2:1 viewport.
    const QString square = R"(width="100mm" height="50mm" viewBox="0 0 100 100" )";
    // The smaller of 1000 / 100 and 500 / 100 is used, 5 px a unit. The drawing is then 500 px
    // wide in 1000, so centring adds 250: x is 250 + 10 * 5 = 300.
    QTest::newRow("aspect kept, centred by default") << square << 254.0f << QSizeF(1000, 500)
                                                     << QRectF(300, 50, 100, 50);
    // Each axis has its own scale, 10 across and 5 down, so nothing is left over to align.
    QTest::newRow("preserveAspectRatio none")
        << square + R"(preserveAspectRatio="none")" << 254.0f << QSizeF(1000, 500)
        << QRectF(100, 50, 200, 50);
    QTest::newRow("xMinYMax meet") << square + R"(preserveAspectRatio="xMinYMax meet")" << 254.0f
                                   << QSizeF(1000, 500) << QRectF(50, 50, 100, 50);
    // The whole 500 px of spare width goes to the left, giving x 500 + 50 = 550. The missing
    // second word means meet.
    QTest::newRow("xMaxYMid") << square + R"(preserveAspectRatio="xMaxYMid")" << 254.0f
                              << QSizeF(1000, 500) << QRectF(550, 50, 100, 50);
    // Sliced, the rectangle lies above the viewport (at y -150..-50): cut away.
    QTest::newRow("xMidYMid slice") << square + R"(preserveAspectRatio="xMidYMid slice")" << 254.0f
                                    << QSizeF(1000, 500) << QRectF();
    // The leading defer is skipped and the rest still applies: scale 10 with the top left corner
    // kept, so the rectangle stays within the viewport.
    QTest::newRow("xMinYMin slice, deferred")
        << square + R"(preserveAspectRatio="defer xMinYMin slice")" << 254.0f << QSizeF(1000, 500)
        << QRectF(100, 100, 200, 100);
    // The 50 mm are 500 px, and a square viewBox makes the width 500 px too, at 5 px a unit.
    QTest::newRow("height alone: width in the viewBox's proportions")
        << R"(height="50mm" viewBox="0 0 100 100")" << 254.0f << QSizeF(500, 500)
        << QRectF(50, 50, 100, 50);
    QTest::newRow("width alone: height in the viewBox's proportions")
        << R"(width="100" viewBox="0 0 200 100")" << 254.0f << QSizeF(100, 50)
        << QRectF(5, 5, 10, 5);
    // One wrong word discards the whole value, so the result equals that of the row without the
    // attribute.
    QTest::newRow("invalid value: the default") << square + R"(preserveAspectRatio="xMidYMid wide")"
                                                << 254.0f << QSizeF(1000, 500)
                                                << QRectF(300, 50, 100, 50);
    // With neither a size nor a viewBox the drawing reaches from the origin to the far edge of its
    // shapes: 10 + 20 by 10 + 10.
    QTest::newRow("no size at all") << "" << 254.0f << QSizeF(30, 20) << QRectF(10, 10, 20, 10);
}

void TestSvgPaths::rootSize()
{
    QFETCH(QString, attributes);
    QFETCH(float, dpi);
    QFETCH(QSizeF, size);
    QFETCH(QRectF, rect);
    // There is a single arg() call, so a percent sign inside the attributes, as in width="50%", is
    // not taken for a placeholder.
    QByteArray doc = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" %1>"
                                    "<rect x=\"10\" y=\"10\" width=\"20\" height=\"10\"/></svg>")
                         .arg(attributes)
                         .toUtf8();
    QList<QPainterPath> paths;
    float w = 0;
    float h = 0;
    QVERIFY(svg2QPainterPath(doc.data(), doc.size(), dpi, paths, w, h));
    // Compared with a tolerance because sizes such as 50 * 254 / 96 have no exact float value.
    QVERIFY2(qAbs(w - size.width()) < 0.01 && qAbs(h - size.height()) < 0.01,
             qPrintable(QStringLiteral("%1 x %2").arg(w).arg(h)));
    // A null rectangle in the table means that nothing of the shape is left in the viewport. Such
    // a drawing still reads successfully, only with an empty list, and the test must stop before
    // it indexes paths.
    QCOMPARE(paths.size(), rect.isNull() ? 0 : 1);
    if (rect.isNull())
        return;
    QVERIFY2(near(paths[0].controlPointRect(), rect), qPrintable(text(paths[0].controlPointRect())));
}

// Each row must fail in the same manner, whether the file cannot be read, is not XML, has the
// wrong root or breaks off.
void TestSvgPaths::badFilesLeaveOutputsAlone_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << dataFile("missing.svg");
    QTest::newRow("zero bytes") << dataFile("empty.svg");
    QTest::newRow("a folder") << dataFile("");
    QTest::newRow("not xml") << dataFile("garbage.svg");
    QTest::newRow("not an svg root") << dataFile("notsvg.svg");
    QTest::newRow("truncated") << dataFile("truncated.svg");
    QTest::newRow("a plot file") << dataFile("frame.plt");
}

void TestSvgPaths::badFilesLeaveOutputsAlone()
{
    QFETCH(QString, path);
    // A path with content of its own, so that a list that was cleared, appended to or refilled is
    // told apart from one left alone.
    QPainterPath marker(QPointF(1, 2));
    marker.lineTo(3, 4);
    QList<QPainterPath> paths{marker};
    float w = 26214;
    float h = 123;
    QVERIFY(!svg2QPainterPath(path, 254, paths, w, h));
    QCOMPARE(paths.size(), 1);
    QCOMPARE(paths[0], marker);
    QCOMPARE(w, 26214.0f);
    QCOMPARE(h, 123.0f);
}

void TestSvgPaths::cutShortIsRefusedWithWhereItEnds_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<int>("line"); // where the file ends; 0: whole, and drawn
    QTest::addColumn<int>("column"); // the characters of that line
    const QByteArray head = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\">\n";
    const QByteArray square = "<rect x=\"10\" y=\"10\" width=\"20\" height=\"20\"/>\n";
    const QByteArray text = "<text x=\"10\" y=\"100\" style=\"font-size:20px\">Marking</text>\n";
    // Three drawn shapes, the text being one of them. The row "whole" expects that number of
    // paths.
    const QByteArray whole = head + square + text + square + "</svg>\n";
    QTest::newRow("whole") << whole << 0 << 0;
    QTest::newRow("in an attribute") << head + square + "<rect x=\"10\" y=\"1" << 4 << 17;
    QTest::newRow("after the last shape, no end tag") << head + square + text + square << 6 << 0;
    QTest::newRow("in the end tag") << head + square + text + square + "</sv" << 6 << 4;
    QTest::newRow("in a text's characters") << head + square + "<text x=\"10\" y=\"100\">Mark" << 4 << 25;
    // Rewritten before it is drawn.
    QTest::newRow("in a style sheet") << head + "<style>.a{fill:red}\n.b{fill:" << 4 << 8;
    QTest::newRow("after a style sheet and shapes")
        << head + "<style>.a{fill:red}</style>\n" + square + text << 6 << 0;
    // Restyled as it streams.
    QTest::newRow("after many shapes") << head + square.repeated(3000) + "<g>" << 3003 << 3;
}

// Refused: nothing of it drawn, the outputs as they were, and the import
// told where the file breaks off.
void TestSvgPaths::cutShortIsRefusedWithWhereItEnds()
{
    QFETCH(QByteArray, svg);
    QFETCH(int, line);
    QFETCH(int, column);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("cut.svg");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(svg) == svg.size());
    // Closed before reading, so that the buffered bytes are in the file when it is opened again by
    // name.
    f.close();
    QList<QPainterPath> paths{QPainterPath(QPointF(1, 2))};
    float w = 7;
    float h = 7;
    QString why = QStringLiteral("untouched");
    CObjVector obj;
    // The complete document is the counterpart: it must succeed through both entry points and
    // leave the reason string as it was.
    if (line == 0) {
        QVERIFY(svg2QPainterPath(file, 96, paths, w, h, &why));
        QCOMPARE(why, QStringLiteral("untouched"));
        QVERIFY(paths.size() == 3);
        QVERIFY(obj.LoadFile(file, 0));
        return;
    }
    // The message says that the SVG file is incomplete and breaks off at the given line and
    // column. It is compared word for word, so changing the wording in the importer means changing
    // it here too.
    const QString reason = QStringLiteral("SVG文件不完整：在第 %1 行第 %2 列中断").arg(line).arg(column);
    QVERIFY(!svg2QPainterPath(file, 96, paths, w, h, &why));
    QCOMPARE(why, reason);
    QCOMPARE(paths.size(), 1);
    QCOMPARE(paths[0], QPainterPath(QPointF(1, 2)));
    QCOMPARE(w, 7.0f);
    // The singleton outlives the rows. Without the clearing, a reason stored earlier could pass
    // for the one this load has to set.
    GlobalCfg::getInstance()->m_strErrReason.clear();
    QVERIFY(!obj.LoadFile(file, 0));
    QVERIFY(obj.m_listPath.isEmpty());
    QCOMPARE(GlobalCfg::getInstance()->m_strErrReason, reason);
}

// A drawing without shapes is a success, unlike the bad files above: the list is emptied, not
// kept, and the size is still reported.
void TestSvgPaths::emptyDrawing()
{
    QList<QPainterPath> paths{QPainterPath(QPointF(1, 1))};
    float w = 0;
    float h = 0;
    QVERIFY(svg2QPainterPath(dataFile("noshapes.svg"), 254, paths, w, h));
    QVERIFY(paths.isEmpty());
    QCOMPARE(w, 100.0f);
    QCOMPARE(h, 200.0f);

    // A device without any data also succeeds with no paths. An empty file given by path and a
    // memory block of length 0 are refused instead.
    QBuffer empty;
    QVERIFY(svg2QPainterPath(empty, 254, paths, w, h));
    QVERIFY(paths.isEmpty());
}

// The three ways of handing in a document have to give identical paths, so each is compared with
// the result for the file.
void TestSvgPaths::memoryAndBufferMatchFile()
{
    QFile file(dataFile("shapes.svg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    QList<QPainterPath> fromFile, fromMemory, fromBuffer;
    float w1 = 0, h1 = 0, w2 = 0, h2 = 0, w3 = 0, h3 = 0;
    QVERIFY(svg2QPainterPath(dataFile("shapes.svg"), 96, fromFile, w1, h1));
    QVERIFY(svg2QPainterPath(bytes.data(), bytes.size(), 96, fromMemory, w2, h2));
    // QBuffer keeps a pointer to the array and does not copy it, so bytes has to outlive the
    // buffer and stay unchanged while it is read.
    QBuffer buffer(&bytes);
    QVERIFY(svg2QPainterPath(buffer, 96, fromBuffer, w3, h3));
    QCOMPARE(fromMemory, fromFile);
    QCOMPARE(fromBuffer, fromFile);
    QCOMPARE(w2, w1);
    QCOMPARE(h3, h1);

    QList<QPainterPath> untouched;
    // A null pointer with a length and a valid pointer with length 0 are both refused.
    QVERIFY(!svg2QPainterPath(nullptr, 10, 96, untouched, w1, h1));
    QVERIFY(!svg2QPainterPath(bytes.data(), 0, 96, untouched, w1, h1));
}

// Feeds hand-made shapes to the conversion, without any parsing. Points are flat x, y pairs: one
// start point, then three points for each cubic segment.
void TestSvgPaths::parsedImage()
{
    NSVGimage image;
    NSVGshape open;
    // Eight numbers are four points: a start and one cubic. The false marks the path as open.
    open.paths.push_back({{0, 0, 1, 0, 2, 0, 3, 0}, false});
    NSVGshape closed;
    // The last point repeats the first, so closing this path adds no further line and it stays at
    // 4 elements.
    closed.paths.push_back({{0, 0, 1, 1, 2, 2, 0, 0}, true});
    // Fourteen numbers are seven points, a start and two cubics, which makes the 7 in the element
    // count checked below.
    closed.paths.push_back({{5, 5, 6, 5, 7, 5, 8, 5, 8, 6, 8, 7, 8, 8}, false});
    NSVGshape nothing;
    image.shapes = {open, nothing, closed};

    // The list begins with one entry, so the expected size of 2 also shows that the result
    // replaces the content instead of being appended.
    QList<QPainterPath> paths{QPainterPath()};
    QVERIFY(svg2QPainterPath(&image, paths));
    QCOMPARE(paths.size(), 2); // the shape without paths gives no entry
    QCOMPARE(paths[0].elementCount(), 4);
    // Qt stores a cubic as one CurveToElement holding the first control point and two data
    // elements. The end point of the first segment is therefore element 3.
    QVERIFY(paths[0].elementAt(1).type == QPainterPath::CurveToElement);
    QCOMPARE(QPointF(paths[0].elementAt(3)), QPointF(3, 0));
    QCOMPARE(subpathCount(paths[1]), 2);
    QCOMPARE(paths[1].elementCount(), 4 + 7);

    QList<QPainterPath> kept{QPainterPath(QPointF(9, 9))};
    // The cast gives the null pointer the image type, so the same overload is called as above. It
    // must fail and keep the list.
    QVERIFY(!svg2QPainterPath(static_cast<NSVGimage*>(nullptr), kept));
    QCOMPARE(kept.size(), 1);
}

// Styles reach a shape from attributes, style attributes, style sheets and entities. The rows
// check which outlines remain, since fill, stroke and opacity must not remove one.
void TestSvgPaths::styleSourcesKeepEveryOutline_data()
{
    QTest::addColumn<QByteArray>("prolog");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("utf16");
    QTest::addColumn<int>("count"); // -1: the document fails
    QTest::addColumn<QRectF>("bounds"); // null: not checked

    const QByteArray two = R"svg(<rect x="10" y="10" width="20" height="10" class="h"/>)svg"
                           R"svg(<circle cx="60" cy="50" r="10" class="h"/>)svg";
    // The rectangle spans 10..30 by 10..20 and the circle 50..70 by 40..60, together 10..70 by
    // 10..60.
    const QRectF both(10, 10, 60, 50);
    const QRectF circle(50, 40, 20, 20);
    QTest::newRow("inline styles") << QByteArray() << QByteArray(R"svg(<rect x="10" y="10" width="20" height="10" style="display:none"/>)svg"
                                                 R"svg(<circle cx="60" cy="50" r="10" fill="red" stroke="none"/>)svg")
                                   << false << 1 << circle;
    QTest::newRow("style sheet hides by class") << QByteArray() << "<style>.h{display:none}</style>" + two << false << 0 << QRectF();
    QTest::newRow("style sheet hides groups") << QByteArray() << "<style>g{visibility:hidden} .h{fill:red;stroke:none}</style><g>"
                                                     + two + "</g>"
                                              << false << 2 << both;
    // A style sheet reaches every element wherever it stands (Inkscape hides
    // these too).
    QTest::newRow("style sheet after the shapes") << QByteArray() << two + "<style>.h{display:none}</style>" << false << 0 << QRectF();
    QTest::newRow("style sheet, UTF-16") << QByteArray() << "<style>.h{display:none}</style>" + two << true << 0 << QRectF();
    QTest::newRow("groups with their own styles") << QByteArray()
        << QByteArray(R"svg(<g style="opacity:0.5"><g fill="red" stroke="none" visibility="visible">)svg"
                      R"svg(<a><g>)svg" + two + "</g></a></g></g>")
        << false << 2 << both;
    // Opacity 0 does not drop the outline. The scale applies first and the shift after it, so 10 x
    // 5 becomes 20 x 10 at (5, 5).
    QTest::newRow("group transform with styles") << QByteArray()
        << QByteArray(R"svg(<g transform="translate(5,5)" opacity="0"><g transform="scale(2)" style="fill:red;stroke:none">)svg"
                      R"svg(<rect x="0" y="0" width="10" height="5"/></g></g>)svg")
        << false << 1 << QRectF(5, 5, 20, 10);
    // What is used inherits from the <use>, not from where it is defined.
    QTest::newRow("definition in hidden defs drawn by use") << QByteArray()
        << QByteArray(R"svg(<defs style="visibility:hidden"><rect id="r" width="10" height="10"/></defs>)svg"
                      R"svg(<g><use xlink:href="#r" x="40" y="20"/></g>)svg")
        << false << 1 << QRectF(40, 20, 10, 10);
    // The id has characters of two, three and four bytes in UTF-8, the last of them a surrogate
    // pair in UTF-16. The reference is found only if the id and the href survive reading in the
    // same way.
    QTest::newRow("names outside ASCII") << QByteArray()
        << QByteArray("<defs><rect id=\"r\u00e9\u20ac\U0001F600\" width=\"10\" height=\"10\"/></defs>"
                      "<use xlink:href=\"#r\u00e9\u20ac\U0001F600\" x=\"40\" y=\"20\"/>")
        << false << 1 << QRectF(40, 20, 10, 10);
    // The 5 x 90 viewBox fits the 27 x 20 viewport at 2/9, centred across.
    QTest::newRow("a group inside a nested svg") << QByteArray()
        << QByteArray(R"svg(<svg x="4" y="64" width="27" height="20" viewBox="0 0 5 90"><a>)svg"
                      R"svg(<circle cx="1" cy="30" r="5"/></a></svg><rect x="10" y="10" width="20" height="10"/>)svg")
        << false << 2 << QRectF(10, 10, 20, 64 + 35 * 20 / 90.0 - 10);
    // Markup from an entity written with character references: no "<style"
    // or second "<svg" in the bytes, only in what the parser reads.
    QTest::newRow("style sheet from an entity")
        << QByteArray(R"svg(<!DOCTYPE svg [<!ENTITY s "&#60;style>.h{display:none}&#60;/style>">]>)svg")
        << QByteArray("&s;<g>") + two + "</g>" << false << 0 << QRectF();
    // Three paths: the 1 x 1 rectangle from the entity and the two plain shapes.
    QTest::newRow("nested svg from an entity")
        << QByteArray(R"svg(<!DOCTYPE svg [<!ENTITY n "&#60;svg width='5' height='5'>)svg"
                      R"svg(&#60;rect width='1' height='1'/>&#60;/svg>">]>)svg")
        << QByteArray("&n;") + two << false << 3 << QRectF();
    // The group is never closed, so the end tag of the root does not match. The error shows up
    // only after 3000 good shapes, none of which may reach the caller.
    QTest::newRow("error after many shapes") << QByteArray()
        << QByteArray(R"svg(<rect width="5" height="5"/>)svg").repeated(3000) + "<g>" << false << -1 << QRectF();
}

void TestSvgPaths::styleSourcesKeepEveryOutline()
{
    QFETCH(QByteArray, prolog);
    QFETCH(QByteArray, body);
    QFETCH(bool, utf16);
    QFETCH(int, count);
    QFETCH(QRectF, bounds);
    // Built as a QString so that the same text can be encoded either way below.
    const QString doc = QString::fromUtf8(
        "<?xml version=\"1.0\"?>" + prolog
        + "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
          "width=\"100\" height=\"100\">"
        + body + "</svg>");
    QByteArray bytes = doc.toUtf8();
    if (utf16) {
        QTextCodec* codec = QTextCodec::codecForName("UTF-16");
        QVERIFY(codec);
        // The XML declaration has to name the encoding the bytes are in. The replacement works on
        // a copy, because replace() changes the string in place and doc is const.
        bytes = codec->fromUnicode(QString(doc).replace(QLatin1String("<?xml version=\"1.0\"?>"),
                                                        QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")));
    }
    // Serves both outcomes: a failing document must keep this entry, a successful one must not
    // count it among its paths.
    QList<QPainterPath> paths{QPainterPath(QPointF(1, 2))};
    float w = 7;
    float h = 7;
    const bool ok = svg2QPainterPath(bytes.data(), bytes.size(), 96, paths, w, h);
    if (count < 0) {
        QVERIFY(!ok);
        QCOMPARE(paths.size(), 1);
        QCOMPARE(w, 7.0f);
        return;
    }
    QVERIFY(ok);
    QCOMPARE(paths.size(), count);
    QRectF all;
    for (const QPainterPath& p : paths)
        all |= p.controlPointRect();
    // Rows without bounds check the number of paths only.
    if (!bounds.isNull())
        QVERIFY2(near(all, bounds), qPrintable(text(all)));
}

// The rows differ in what the last shape is, closed or open, because that decides how a joined
// path continues when something is added to it.
void TestSvgPaths::importJoinsScaledShapes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("size");

    const QByteArray shapes = R"svg(<rect x="10" y="10" width="20" height="10"/>)svg"
                              R"svg(<path d="M50 50 L70 50 L60 65"/><circle cx="40" cy="30" r="7"/>)svg";
    QTest::newRow("shapes, the last closed") << shapes << R"svg(width="100" height="80")svg";
    QTest::newRow("shapes, the last open") << shapes + R"svg(<polyline points="1,1 9,3 4,8"/>)svg"
                                           << R"svg(width="100" height="80")svg";
    QTest::newRow("one closed shape") << QByteArray(R"svg(<rect x="10" y="10" width="20" height="10"/>)svg")
                                      << R"svg(width="100" height="80")svg";
    // A drawing of 26214 x 26214 gets the scale factor 1, the case in which scaling changes
    // nothing.
    QTest::newRow("one shape, drawn at its own size")
        << QByteArray(R"svg(<rect x="10" y="10" width="20" height="10"/>)svg") << R"svg(width="26214" height="26214")svg";
}

// The vector import joins the shapes and then scales the joined path in
// place: the same path, down to what a later lineTo does, as scaling every
// shape and joining the scaled ones.
void TestSvgPaths::importJoinsScaledShapes()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, size);
    QTemporaryDir dir;
    const QString file = dir.filePath("drawing.svg");
    {
        // The inner block closes the file at its end, before it is read back twice.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" " + size.toUtf8() + ">" + body + "</svg>");
    }
    // The same 96 dpi as in the direct call below; LoadFile itself takes no dpi argument. The
    // setting stays in the singleton after this test.
    GlobalCfg::getInstance()->m_fDpi = 96;
    QPainterPath expected;
    {
        QList<QPainterPath> list;
        float w = 26214;
        float h = 26214;
        QVERIFY(svg2QPainterPath(file, 96, list, w, h));
        QTransform t;
        // The smaller factor keeps the proportions. For 100 x 80 these are 262.14 and 327.675, so
        // 262.14 is used for both axes.
        const double k = qMin(26214.0f / w, 26214.0f / h);
        t.scale(k, k);
        expected = t.map(list.first());
        // Mapping keeps the fill rule of the first shape, while the joined path is expected to
        // have that of a new QPainterPath. Comparing two paths includes the fill rule.
        expected.setFillRule(QPainterPath().fillRule());
        for (int i = 1; i < list.size(); ++i)
            expected.addPath(t.map(list.at(i)));
    }

    CObjVector obj;
    QVERIFY(obj.LoadFile(file, 0));
    QCOMPARE(obj.m_listPath.size(), 1);
    QPainterPath& joined = obj.m_listPath[0];
    QCOMPARE(joined, expected);
    // A QPainterPath also remembers where its current sub-path began and whether the next line
    // needs a new move. Comparing paths does not look at that, so both get the same line and
    // close, and any difference then shows in the elements.
    for (QPainterPath* p : {&joined, &expected}) {
        p->lineTo(1, 1);
        p->closeSubpath();
    }
    QCOMPARE(joined.elementCount(), expected.elementCount());
    for (int i = 0; i < joined.elementCount(); ++i) {
        QCOMPARE(joined.elementAt(i).type, expected.elementAt(i).type);
        QCOMPARE(QPointF(joined.elementAt(i)), QPointF(expected.elementAt(i)));
    }
}

// In the rows with the default root the drawing stays 200 x 100 px, whatever the nested svg
// elements contain.
void TestSvgPaths::nestedViewports_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("count");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<QByteArray>("root"); // empty: width="200" height="100"
    QTest::addColumn<QSizeF>("size");

    const QByteArray square = R"svg(<rect width="10" height="10"/>)svg";
    QTest::newRow("viewBox scales into the viewport")
        << R"svg(<svg x="90" y="60" width="20" height="20" viewBox="0 0 10 10">)svg" + square + "</svg>"
        << 1 << QRectF(90, 60, 20, 20)
        << QByteArray() << QSizeF(200, 100);
    QTest::newRow("without a viewBox only moved")
        << R"svg(<svg x="10" y="5" width="50" height="50">)svg" + square + "</svg>" << 1
        << QRectF(10, 5, 10, 10)
        << QByteArray() << QSizeF(200, 100);
    // Horizontal percentages refer to the 200 px width and vertical ones to the 100 px height: x
    // is 100, y is 10, and both 10% across and 20% down are 20 px.
    QTest::newRow("percentages of the parent viewport")
        << R"svg(<svg x="50%" y="10%" width="10%" height="20%" viewBox="0 0 10 10">)svg" + square
               + "</svg>"
        << 1 << QRectF(100, 10, 20, 20)
        << QByteArray() << QSizeF(200, 100);
    QTest::newRow("viewBox origin")
        << QByteArray(R"svg(<svg x="10" y="10" width="20" height="20" viewBox="5 5 10 10">)svg"
                      R"svg(<rect x="5" y="5" width="10" height="10"/></svg>)svg")
        << 1 << QRectF(10, 10, 20, 20)
        << QByteArray() << QSizeF(200, 100);
    // The scale is the smaller of 4 and 2. The square is then 20 px wide in a viewport of 40, so
    // it moves 10 px to the right.
    QTest::newRow("aspect kept, centred")
        << R"svg(<svg width="40" height="20" viewBox="0 0 10 10">)svg" + square + "</svg>" << 1
        << QRectF(10, 0, 20, 20)
        << QByteArray() << QSizeF(200, 100);
    QTest::newRow("preserveAspectRatio none")
        << R"svg(<svg width="40" height="20" viewBox="0 0 10 10" preserveAspectRatio="none">)svg"
               + square + "</svg>"
        << 1 << QRectF(0, 0, 40, 20)
        << QByteArray() << QSizeF(200, 100);
    // Positions of the inner viewport are in the outer one's units, which are 2 px: 10 + 5 * 2 =
    // 20, and the 10 unit square becomes 20 px.
    QTest::newRow("nested twice")
        << R"svg(<svg x="10" y="10" width="100" height="50" viewBox="0 0 50 25">)svg"
               R"svg(<svg x="5" y="5" width="10" height="10">)svg" + square + "</svg></svg>"
        << 1 << QRectF(20, 20, 20, 20)
        << QByteArray() << QSizeF(200, 100);
    // The content of the empty viewport is left out, but the rectangle after it is still drawn.
    QTest::newRow("an empty viewport draws nothing")
        << R"svg(<svg width="0" height="20">)svg" + square
               + R"svg(</svg><rect x="1" y="2" width="3" height="4"/>)svg"
        << 1 << QRectF(1, 2, 3, 4)
        << QByteArray() << QSizeF(200, 100);
    // One unit is 20 px, so the 10 unit square measures 200 px. Unlike a sliced root, the nested
    // viewport does not cut it at its own 20 px.
    QTest::newRow("shapes after it in the parent's units")
        << R"svg(<svg width="20" height="20" viewBox="0 0 1 1">)svg" + square
               + R"svg(</svg><rect x="1" y="2" width="3" height="4"/>)svg"
        << 2 << QRectF(0, 0, 200, 200)
        << QByteArray() << QSizeF(200, 100);
    // Without a size anywhere the nested viewport is its viewBox, or nothing
    // is scaled; the drawing reaches as far as its shapes.
    QTest::newRow("in a drawing without any size")
        << R"svg(<svg x="5" y="1" viewBox="0 0 10 10">)svg" + square + "</svg>" << 1
        << QRectF(5, 1, 10, 10) << QByteArray(" ") << QSizeF(15, 11);
    // The shape keeps its own units and is only moved, so the drawing ends at 5 + 10 by 1 + 10.
    QTest::newRow("no viewBox, in a drawing without any size")
        << R"svg(<svg x="5" y="1">)svg" + square + "</svg>" << 1 << QRectF(5, 1, 10, 10)
        << QByteArray(" ") << QSizeF(15, 11);
}

void TestSvgPaths::nestedViewports()
{
    QFETCH(QByteArray, body);
    QFETCH(int, count);
    QFETCH(QRectF, bounds);
    QFETCH(QByteArray, root);
    QFETCH(QSizeF, size);
    QList<QPainterPath> paths;
    QSizeF drawing;
    QVERIFY(readBody(body, paths, drawing, root));
    QCOMPARE(drawing, size);
    QCOMPARE(paths.size(), count);
    QVERIFY2(near(united(paths), bounds), qPrintable(text(united(paths))));
}

// The count leaves out the rectangle that the test appends to each body.
void TestSvgPaths::hiddenContent_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("count"); // besides the shown rectangle at (1, 2)

    const QByteArray shape = R"svg(<rect x="50" y="50" width="10" height="10"/>)svg";
    QTest::newRow("layer hidden by attribute") << R"svg(<g display="none">)svg" + shape + "</g>" << 0;
    QTest::newRow("layer hidden in its style")
        << R"svg(<g id="layer2" style="stroke:red;display:none">)svg" + shape + "</g>" << 0;
    // Spaces around the colon and a trailing !important must not keep the declaration from being
    // recognised, and it covers text and groups at any depth below.
    QTest::newRow("deep inside a hidden layer")
        << R"svg(<g style="display : none !important"><a><g><text x="5" y="5">t</text>)svg" + shape
               + "</g></a></g>"
        << 0;
    QTest::newRow("a hidden shape") << QByteArray(R"svg(<path d="M0 0 L9 9" display="none"/>)svg") << 0;
    QTest::newRow("a shown layer") << R"svg(<g style="display:inline">)svg" + shape + "</g>" << 1;
    // The definition carries display none itself, so drawing it through a use element gives
    // nothing either.
    QTest::newRow("a hidden definition, used")
        << QByteArray(R"svg(<defs><rect id="r" width="10" height="10" display="none"/></defs>)svg"
                      R"svg(<use xlink:href="#r" x="40" y="20"/>)svg")
        << 0;
    QTest::newRow("a use in a hidden layer")
        << QByteArray(R"svg(<defs><rect id="r" width="10" height="10"/></defs>)svg"
                      R"svg(<g display="none"><use xlink:href="#r" x="40" y="20"/></g>)svg")
        << 0;
    QTest::newRow("a nested svg hidden") << R"svg(<svg display="none">)svg" + shape + "</svg>" << 0;
    QTest::newRow("a style sheet hides a layer")
        << "<style>#l{display:none}</style><g id=\"l\">" + shape + "</g>" << 0;
    QTest::newRow("visibility hidden") << R"svg(<g visibility="hidden">)svg" + shape + "</g>" << 0;
    QTest::newRow("visibility hidden in a style")
        << R"svg(<g style="visibility:hidden"><g>)svg" + shape + "</g></g>" << 0;
    // Visibility is inherited but can be set again further down, so the circle appears while the
    // rectangle beside it stays hidden. With display none no descendant could come back.
    QTest::newRow("a child shown in a hidden layer")
        << R"svg(<g visibility="hidden">)svg" + shape
               + R"svg(<g><circle cx="5" cy="5" r="2" style="visibility:visible"/></g></g>)svg"
        << 1;
    QTest::newRow("hidden text") << QByteArray(R"svg(<text x="5" y="50" visibility="hidden">t</text>)svg")
                                 << 0;
}

void TestSvgPaths::hiddenContent()
{
    QFETCH(QByteArray, body);
    QFETCH(int, count);
    QList<QPainterPath> paths;
    QSizeF size;
    // The shown rectangle comes last, so it also proves that hiding ends with the element that
    // asked for it. It keeps the list from being empty when last() is called below.
    QVERIFY(readBody(body + R"svg(<rect x="1" y="2" width="3" height="4"/>)svg", paths, size));
    QCOMPARE(paths.size(), count + 1);
    QVERIFY2(near(paths.last().controlPointRect(), QRectF(1, 2, 3, 4)),
             qPrintable(text(paths.last().controlPointRect())));
}

// The transform says how the plain text's outline has to be moved and scaled to match the row,
// which avoids any fixed glyph measurements.
void TestSvgPaths::textAsOutlines_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QTransform>("placed"); // of the plain text's outline

    const QByteArray hi = R"svg(<text x="10" y="50" font-size="20">Hi</text>)svg";
    QTest::newRow("plain") << hi << QTransform();
    QTest::newRow("filled or stroked alike")
        << QByteArray(R"svg(<text x="10" y="50" font-size="20" fill="none" stroke="red" opacity="0.2">Hi</text>)svg")
        << QTransform();
    // A point (x, y) goes to (2x + 100, 2y), so the start of the text at (10, 50) lands at (120,
    // 100).
    QTest::newRow("in a transformed group")
        << R"svg(<g transform="translate(100,0) scale(2)">)svg" + hi + "</g>"
        << QTransform(2, 0, 0, 2, 100, 0);
    QTest::newRow("in a nested viewport")
        << R"svg(<svg x="20" y="10" width="50" height="50" viewBox="0 0 100 100">)svg" + hi + "</svg>"
        << QTransform(0.5, 0, 0, 0.5, 20, 10);
    // The size as a style gives it, beside the style the capture replaces.
    QTest::newRow("font size in a style")
        << QByteArray(R"svg(<text x="10" y="50" style="fill:red; font-size:20px;stroke:#00f">Hi</text>)svg")
        << QTransform();
    // Twice the size must leave the start of the text in place: 2 * 10 - 10 = 10 and 2 * 50 - 50 =
    // 50.
    QTest::newRow("font size in a style, twice as large")
        << QByteArray(R"svg(<text x="10" y="50" style="font-size:40px">Hi</text>)svg")
        << QTransform(2, 0, 0, 2, -10, -50);
    QTest::newRow("font size in a group's style")
        << QByteArray(R"svg(<g style="font-size:20px;fill:#123"><text x="10" y="50">Hi</text></g>)svg")
        << QTransform();
    // The size on the tspan wins over the 8 px of the text around it.
    QTest::newRow("font size in a tspan's style")
        << QByteArray(R"svg(<text x="10" y="50" style="font-size:8px"><tspan style="font-size:20px">Hi</tspan></text>)svg")
        << QTransform();
}

// Glyph shapes depend on the installed fonts: the plain text's outline is
// checked loosely, the others against it.
void TestSvgPaths::textAsOutlines()
{
    QFETCH(QByteArray, body);
    QFETCH(QTransform, placed);
    QList<QPainterPath> plain;
    QSizeF size;
    QVERIFY(readBody(R"svg(<text x="10" y="50" font-size="20">Hi</text>)svg", plain, size));
    // All the letters of a text element go into one path.
    QCOMPARE(plain.size(), 1);
    const QRectF glyphs = plain[0].controlPointRect();
    // Two capitals on the baseline at y 50, starting at x 10.
    QVERIFY2(glyphs.left() >= 10 && glyphs.left() < 15 && glyphs.right() < 40
                 && glyphs.top() > 30 && glyphs.top() < 45 && qAbs(glyphs.bottom() - 50) < 1,
             qPrintable(text(glyphs)));
    // One sub-path a letter is the least to expect; a font with a separate dot on the i gives
    // more, hence no exact number.
    QVERIFY(subpathCount(plain[0]) >= 2);

    QList<QPainterPath> paths;
    QVERIFY(readBody(body, paths, size));
    QCOMPARE(paths.size(), 1);
    // The transforms only scale and shift, so mapping the bounding rectangle gives the same result
    // as mapping each point.
    QVERIFY2(near(paths[0].controlPointRect(), placed.mapRect(glyphs)),
             qPrintable(text(paths[0].controlPointRect())));
    QCOMPARE(paths[0].elementCount(), plain[0].elementCount());
}

// A square viewBox sliced into a 1000 x 500 px viewport: scaled by 10, it
// overflows the viewport by 500 px, which the viewport hides.
void TestSvgPaths::sliceShowsOnlyTheViewport_data()
{
    // Only what lies inside 0..1000 by 0..500 px may come back, so each expected rectangle is the
    // scaled shape cut to that area.
    QTest::addColumn<QByteArray>("aspect");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<QRectF>>("shown"); // each path's control points
    QTest::addColumn<bool>("closed");

    const QByteArray minMin = "xMinYMin slice";
    const QByteArray midMid = "xMidYMid slice";
    // User y 40..60 is px 400..600 at the top, 150..350 centred.
    const QByteArray square = R"svg(<rect x="10" y="40" width="20" height="20"/>)svg";
    // The outline reaches from y 400 to 600 and is cut at 500. It must be closed again along the
    // cut, not left open there.
    QTest::newRow("closed, cut at the bottom edge")
        << minMin << square << QList<QRectF>{QRectF(100, 400, 200, 100)} << true;
    QTest::newRow("closed, inside when centred")
        << midMid << square << QList<QRectF>{QRectF(100, 150, 200, 200)} << true;
    // The shape would lie at y 600..800. It gives no path at all, not an empty one.
    QTest::newRow("closed, wholly outside") << minMin << QByteArray(R"svg(<rect x="10" y="60" width="20" height="20"/>)svg")
                                            << QList<QRectF>{} << true;
    QTest::newRow("open, cut at the bottom edge")
        << minMin << QByteArray(R"svg(<path d="M 10 10 L 10 90"/>)svg") << QList<QRectF>{QRectF(100, 100, 0, 400)}
        << false;
    // Centring shifts the drawing up by 250 px, so the line from 100 to 900 runs from -150 to 650
    // and loses both ends.
    QTest::newRow("open, cut at both edges when centred")
        << midMid << QByteArray(R"svg(<path d="M 10 10 L 10 90"/>)svg") << QList<QRectF>{QRectF(100, 0, 0, 500)}
        << false;
    // The circle spans 300..700 in both directions. Cutting at y 500 keeps the full width of 400
    // and the upper 200.
    QTest::newRow("a circle, its lower half cut")
        << minMin << QByteArray(R"svg(<circle cx="50" cy="50" r="20"/>)svg")
        << QList<QRectF>{QRectF(300, 300, 400, 200)} << true;
}

void TestSvgPaths::sliceShowsOnlyTheViewport()
{
    QFETCH(QByteArray, aspect);
    QFETCH(QByteArray, body);
    QFETCH(QList<QRectF>, shown);
    QFETCH(bool, closed);
    QList<QPainterPath> paths;
    QSizeF size;
    // The raw string ends inside the opened attribute, and the quote added after aspect closes it.
    QVERIFY(readBody(body, paths, size,
                     R"(width="1000" height="500" viewBox="0 0 100 100" preserveAspectRatio=")" + aspect + "\""));
    QCOMPARE(size, QSizeF(1000, 500));
    // Has to come before the loop, which uses one index for both lists.
    QCOMPARE(paths.size(), shown.size());
    for (int i = 0; i < paths.size(); ++i) {
        QVERIFY2(near(paths[i].controlPointRect(), shown[i]), qPrintable(text(paths[i].controlPointRect())));
        // The edges added by the cut have to be cubics as well, and a cut shape must not fall into
        // several sub-paths.
        QVERIFY(onlyCubics(paths[i]));
        QCOMPARE(subpathCount(paths[i]), 1);
        QCOMPARE(closedAtEnd(paths[i]), closed);
    }
}

// Supplies main() with an application object, which the text tests need for fonts. The class is
// declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestSvgPaths)
#include "tst_svgpaths.moc"
