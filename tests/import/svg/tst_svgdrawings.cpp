#include <QtTest>
#include <QTemporaryDir>

#include "app/services/globalcfg.h"
#include "common/import_svgcheck.h"
#include "objects/cobjvector.h"

// SVG drawings imported as the program imports them (the vector object's
// LoadFile at the resolution of a 100 mm field), their outline compared with
// what an SVG reader that follows the SVG rules draws.

namespace {

constexpr double kImportBox = 26214; // virtual units the page is fitted into

using ImportSvgCheck::dataFile;
using ImportSvgCheck::subpathCount;

// The import's outline: one joined path.
bool import(const QString& file, QPainterPath& outline)
{
    CObjVector obj;
    if (!obj.LoadFile(file, 0) || obj.m_listPath.size() != 1)
        return false;
    outline = obj.m_listPath.first();
    return true;
}

} // namespace

class TestSvgDrawings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void drawnAsTheReaderDraws_data();
    void drawnAsTheReaderDraws();
    void flowedLinesEndInsideTheirFrame_data();
    void flowedLinesEndInsideTheirFrame();
    void rightDrawingsKeepTheirOutline_data();
    void rightDrawingsKeepTheirOutline();

private:
    // A 200 x 200 px page holding body, written out by drawing().
    static QString page(const QByteArray& body);
    QString drawing(const QString& fileOrSvg);

    QTemporaryDir m_dir;
};

// A file of svgcases/, or a drawing written out (it starts with "<svg").
QString TestSvgDrawings::drawing(const QString& fileOrSvg)
{
    if (!fileOrSvg.startsWith(QLatin1String("<svg")))
        return dataFile("svgcases/" + fileOrSvg);
    const QString name = m_dir.filePath(QString(QTest::currentTestFunction()) + "_"
                                        + QString(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_")
                                        + ".svg");
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write(fileOrSvg.toUtf8()) < 0)
        return QString();
    return name;
}

namespace {

// The head of the drawings written out here: a 200 x 200 px page.
const QString kPage = R"-(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="200">)-";
const QString kFont = QStringLiteral("font-size:10px;font-family:Liberation Sans");
// A flowed paragraph wider than its frame, its font given as a list whose
// first family is installed.
const QString kFlowedList = kPage + R"-(<defs><rect id="r" x="20" y="20" width="160" height="160"/></defs>)-"
    R"-(<text style="font-family:Liberation Sans,Arial,sans-serif;font-size:10px;line-height:1.5;shape-inside:url(#r)">)-"
    R"-(Marking lines wrap inside the frame of the text, each line ending before the right edge of its rectangle.)-"
    R"-(</text></svg>)-";
// A paragraph as an editor's tutorial writes one: italic, a family list, a
// styled word, a frame that is not drawn; 340 x 400 px.
const QString kTutorial = QStringLiteral(
    R"-(<svg xmlns="http://www.w3.org/2000/svg" width="340" height="400"><defs>)-"
    R"-(<rect id="f" x="40" y="134" width="264" height="1e3px" style="display:none"/></defs>)-"
    R"-(<text style="font-family:Liberation Sans,Arial,sans-serif;font-size:7.2;font-style:italic;)-"
    R"-(line-height:150%;shape-inside:url(#f)">This tutorial demonstrates the basics of using the )-"
    R"-(editor. If you have opened it from the <tspan style="font-family:Liberation Sans">Help</tspan> )-"
    R"-(menu, it is a regular document that you can view, edit, or copy from. You can also save a copy )-"
    R"-(to a location of your choice.</text></svg>)-");
const QString kArc = R"-(<defs><path id="p" d="M 20,150 A 80,80 0 0 1 180,150"/></defs>)-";

} // namespace

QString TestSvgDrawings::page(const QByteArray& body)
{
    return kPage + QString::fromUtf8(body) + QStringLiteral("</svg>");
}

void TestSvgDrawings::initTestCase()
{
    // A 100 mm field: 65535 virtual units over 100 mm.
    GlobalCfg::getInstance()->m_fDpi = float(65535 * 25.4 / 100);
    QVERIFY(m_dir.isValid());
}

void TestSvgDrawings::drawnAsTheReaderDraws_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("page");       // the page's larger side, px
    QTest::addColumn<QRectF>("bounds");     // px, as the reader draws it
    QTest::addColumn<int>("subpaths");
    // Text: the same glyphs as plain one-line <text>s at the places the reader
    // puts each line (the font's own widths then need no guessing); bounds and
    // sub-paths are those of that drawing.
    QTest::addColumn<QByteArray>("lines");

    // The numbers follow the SVG rules, worked by hand: user units of 1/96 in
    // (100 mm = 377.95 px); percentages of the viewport (r of its normalised
    // diagonal, sqrt((w^2 + h^2) / 2)); a symbol's viewBox mapped onto the
    // use's width and height; a clip path in the user space of the element
    // that uses it, its transform included; a mask as the area its shapes
    // cover; flowed text in lines 1.25 em apart (the first baseline as
    // below).
    QTest::newRow("page in mm, no viewBox") << "page_mm.svg" << 377.95 << QRectF(0, 0, 50, 50) << 1
                                            << QByteArray();
    QTest::newRow("tspan lines") << "tspan_lines.svg" << 200.0 << QRectF() << 0
                                 << QByteArray(R"(<text x="10" y="20">HIH</text><text x="10" y="40">IHI</text>)"
                                               R"(<text x="10" y="60">HH</text>)");
    // Flowed lines as Inkscape places them, in a flowRoot's box and in a
    // shape alike: the first baseline half the leading over an em and the
    // font's typographic ascent (of its ascender and descender together)
    // below the top: 28.85 for a 10 px DejaVu Sans (1556 and 492 font units)
    // in a frame at y 20. Two words a line in a 100 px frame (a word about
    // 37 px).
    const QByteArray twoLines = R"(<text x="20" y="28.85">HHHHH HHHHH</text><text x="20" y="41.35">HHHHH HHHHH</text>)";
    QTest::newRow("text in a shape") << "shape_inside.svg" << 200.0 << QRectF() << 0 << twoLines;
    QTest::newRow("flowRoot, its frame not drawn") << "flowroot.svg" << 200.0 << QRectF() << 0 << twoLines;
    QTest::newRow("circle clipped to a square") << "clip_path.svg" << 200.0 << QRectF(85, 85, 30, 30) << 1
                                                << QByteArray();
    QTest::newRow("open paths clipped, in a moved group")
        << "clip_open_path.svg" << 200.0 << QRectF(95, 85, 30, 30) << 2 << QByteArray();
    QTest::newRow("circle masked to a square") << "mask.svg" << 200.0 << QRectF(85, 85, 30, 30) << 1
                                               << QByteArray();
    QTest::newRow("symbol at the use's size") << "symbol.svg" << 200.0 << QRectF(20, 30, 100, 50) << 1
                                              << QByteArray();
    QTest::newRow("white space around numbers") << "leading_space.svg" << 200.0 << QRectF(40, 10, 50, 20) << 1
                                                << QByteArray();
    QTest::newRow("percentages") << "percentages.svg" << 200.0
                                 << QRectF(QPointF(20, 10), QPointF(120, 50 + 15.811)) << 2 << QByteArray();

    // Pages of their own, bounds as Inkscape's --query-all gives them, but
    // for the clip in bounding box units, worked by hand (its unit square
    // onto the rectangle's box; Inkscape reports nothing for that file).
    // A <use> draws its element with the element's clip or mask, in the
    // element's user space moved by the use.
    const QByteArray clip = R"s(<clipPath id="c"><rect x="20" y="20" width="30" height="30"/></clipPath>)s";
    QTest::newRow("use of a clipped group")
        << page("<defs>" + clip + R"s(<g id="a" clip-path="url(#c)"><circle cx="50" cy="50" r="45"/></g>)s"
                R"s(</defs><use xlink:href="#a" x="0" y="100"/>)s")
        << 200.0 << QRectF(20, 120, 30, 30) << 1 << QByteArray();
    QTest::newRow("use of a masked group")
        << page(R"s(<defs><mask id="m"><rect x="20" y="20" width="30" height="30" fill="white"/></mask>)s"
                R"s(<g id="a" mask="url(#m)"><circle cx="50" cy="50" r="45"/></g>)s"
                R"s(</defs><use xlink:href="#a" x="0" y="100"/>)s")
        << 200.0 << QRectF(20, 120, 30, 30) << 1 << QByteArray();
    QTest::newRow("symbol holding a clipped shape")
        << page("<defs><symbol id=\"s\">" + clip + R"s(<circle cx="50" cy="50" r="45" clip-path="url(#c)"/>)s"
                R"s(</symbol></defs><use xlink:href="#s" x="0" y="100"/>)s")
        << 200.0 << QRectF(20, 120, 30, 30) << 1 << QByteArray();
    // A template whose line runs far past the page, cut by its clip.
    QTest::newRow("use of a group holding a clipped line")
        << page(R"s(<defs><clipPath id="c"><rect x="0" y="0" width="40" height="10"/></clipPath>)s"
                R"s(<g id="f"><rect x="0" y="0" width="10" height="10"/>)s"
                R"s(<path d="M0 5H300" stroke="black" clip-path="url(#c)"/></g></defs>)s"
                R"s(<use xlink:href="#f" transform="translate(150,180)"/>)s")
        << 200.0 << QRectF(150, 180, 40, 10) << 2 << QByteArray();
    // Clip paths, masks and symbols draw nothing where they stand, inside
    // <defs> or not.
    const QByteArray wholePage = R"s(<clipPath id="c"><rect width="200" height="200"/></clipPath>)s";
    QTest::newRow("clip path outside defs")
        << page(wholePage + R"s(<circle cx="150" cy="150" r="20" clip-path="url(#c)"/>)s")
        << 200.0 << QRectF(130, 130, 40, 40) << 1 << QByteArray();
    QTest::newRow("clip path outside defs, not used")
        << page(wholePage + R"s(<circle cx="150" cy="150" r="20"/>)s")
        << 200.0 << QRectF(130, 130, 40, 40) << 1 << QByteArray();
    QTest::newRow("mask outside defs")
        << page(R"s(<mask id="m"><rect width="200" height="200" fill="white"/></mask>)s"
                R"s(<circle cx="150" cy="150" r="20" mask="url(#m)"/>)s")
        << 200.0 << QRectF(130, 130, 40, 40) << 1 << QByteArray();
    QTest::newRow("symbol outside defs")
        << page(R"s(<symbol id="s"><rect x="10" y="10" width="20" height="20"/></symbol>)s"
                R"s(<use xlink:href="#s" x="100" y="100"/>)s")
        << 200.0 << QRectF(110, 110, 20, 20) << 1 << QByteArray();
    // Drawn right already, and to stay so.
    QTest::newRow("clip path with its own transform, in a moved group")
        << page(R"s(<defs><clipPath id="c"><rect width="30" height="30" transform="translate(85,85)"/>)s"
                R"s(</clipPath></defs><g transform="translate(-50,0)">)s"
                R"s(<circle cx="100" cy="100" r="45" clip-path="url(#c)"/></g>)s")
        << 200.0 << QRectF(35, 85, 30, 30) << 1 << QByteArray();
    QTest::newRow("symbol used twice")
        << page(R"s(<defs><symbol id="s"><circle cx="10" cy="10" r="10"/></symbol></defs>)s"
                R"s(<use xlink:href="#s" x="20" y="20"/><use xlink:href="#s" x="150" y="160"/>)s")
        << 200.0 << QRectF(20, 20, 150, 160) << 2 << QByteArray();
    QTest::newRow("clip path in bounding box units")
        << page(R"s(<defs><clipPath id="c" clipPathUnits="objectBoundingBox">)s"
                R"s(<rect x="0" y="0" width="0.5" height="0.5"/></clipPath></defs>)s"
                R"s(<rect x="40" y="60" width="100" height="80" clip-path="url(#c)"/>)s")
        << 200.0 << QRectF(40, 60, 50, 40) << 1 << QByteArray();
    // The clip's shape is a <use> of a clipped element with a transform.
    QTest::newRow("clip path using a clipped shape")
        << page(R"s(<defs><clipPath id="whole"><rect width="200" height="200"/></clipPath>)s"
                R"s(<rect id="r" width="30" height="30" transform="translate(20,20)")s"
                R"s( clip-path="url(#whole)"/><clipPath id="c"><use xlink:href="#r"/></clipPath>)s"
                R"s(</defs><circle cx="50" cy="50" r="45" clip-path="url(#c)"/>)s")
        << 200.0 << QRectF(20, 20, 30, 30) << 1 << QByteArray();
    // Clip, mask and marker content far beyond any page: clipped on a
    // coarser grid where Clipper's integers cannot hold it at the usual one;
    // content beyond even that clips its element away, the rest stays.
    const QByteArray rightOf35 = R"s(<path d="M35,0 H1e16 V1e16 H35 Z" fill="white"/>)s";
    const QByteArray square = R"s(<rect x="20" y="20" width="30" height="30" %1/>)s";
    QTest::newRow("clip path reaching 1e16")
        << page("<defs><clipPath id=\"c\">" + rightOf35 + "</clipPath></defs>"
                + QString::fromLatin1(square).arg("clip-path=\"url(#c)\"").toLatin1())
        << 200.0 << QRectF(35, 20, 15, 30) << 1 << QByteArray();
    QTest::newRow("mask reaching 1e16")
        << page("<defs><mask id=\"m\">" + rightOf35 + "</mask></defs>"
                + QString::fromLatin1(square).arg("mask=\"url(#m)\"").toLatin1())
        << 200.0 << QRectF(35, 20, 15, 30) << 1 << QByteArray();
    QTest::newRow("marker content reaching 1e16, cut at the marker's box")
        << page(R"s(<defs><marker id="m" markerWidth="10" markerHeight="10" refX="0" refY="5" orient="auto")s"
                R"s( markerUnits="userSpaceOnUse"><path d="M0,0 H1e16 V10 H0 Z"/></marker></defs>)s"
                R"s(<line x1="20" y1="100" x2="100" y2="100" marker-end="url(#m)"/>)s")
        << 200.0 << QRectF(20, 95, 90, 10) << 2 << QByteArray();
    QTest::newRow("clip path reaching 1e19: its element left out")
        << page(R"s(<defs><clipPath id="c"><path d="M35,0 H1e19 V1e19 H35 Z"/></clipPath></defs>)s"
                + QString::fromLatin1(square).arg("clip-path=\"url(#c)\"").toLatin1()
                + R"s(<rect x="100" y="100" width="10" height="10"/>)s")
        << 200.0 << QRectF(100, 100, 10, 10) << 1 << QByteArray();
    QTest::newRow("use of a plain shape, twice")
        << page(R"s(<defs><rect id="r" width="20" height="10"/></defs>)s"
                R"s(<use xlink:href="#r" x="30" y="40"/><use xlink:href="#r" x="100" y="150"/>)s")
        << 200.0 << QRectF(30, 40, 90, 120) << 2 << QByteArray();
    // Drawings written out here (see drawing()). Their bounds are those that
    // Inkscape 1.2 gives (--query-all once the text is turned to paths), in
    // Liberation Sans; their sub-paths are the glyphs' contours, counted in
    // Inkscape's glyph paths (by hand for the short ones: "Shift" is S h f t
    // one each and i two).
    QTest::newRow("shape-inside, the font a family list")
        << kFlowedList << 200.0 << QRectF(20.15, 23.01, 156.69, 39.32) << 129 << QByteArray();
    QTest::newRow("shape-inside, an editor's tutorial")
        << kTutorial << 400.0 << QRectF(40.24, 136.19, 262.90, 28.31) << 253 << QByteArray();
    const QString shifted = kPage + R"-(<text x="10" y="20" style=")-" + kFont + "\">%1</text></svg>";
    QTest::newRow("dx and dy on a tspan") << shifted.arg(R"-(<tspan dx="50" dy="30">Shift</tspan>)-") << 200.0
                                          << QRectF(60.45, 42.75, 19.48, 7.34) << 6 << QByteArray();
    QTest::newRow("dx and dy on the text")
        << kPage + R"-(<text x="10" y="20" dx="50" dy="30" style=")-" + kFont + "\">Shift</text></svg>" << 200.0
        << QRectF(60.45, 42.75, 19.48, 7.34) << 6 << QByteArray();
    QTest::newRow("dx and dy on the text, attributes on lines of their own, tabbed")
        << kPage + "<text\n\tx=\"10\"\n\ty=\"20\"\n\tdx=\"50\"\n\tdy = \"30\"\n\tstyle=\"" + kFont + "\">Shift</text></svg>"
        << 200.0 << QRectF(60.45, 42.75, 19.48, 7.34) << 6 << QByteArray();
    QTest::newRow("dx and dy after a run") << shifted.arg(R"-(Shift<tspan dx="20" dy="30">Shift</tspan>)-") << 200.0
                                           << QRectF(10.45, 12.75, 59.49, 37.34) << 12 << QByteArray();
    QTest::newRow("dx a character each")
        << kPage + R"-(<text x="10" y="20" dx="0 5 10" style=")-" + kFont + "\">Shift</text></svg>" << 200.0
        << QRectF(10.45, 12.75, 34.48, 7.34) << 6 << QByteArray();
    QTest::newRow("shifted text anchored in the middle")
        << kPage + R"-(<text x="100" y="20" style=")-" + kFont
               + R"-(;text-anchor:middle">Shift<tspan dx="20" dy="30">Shift</tspan></text></svg>)-"
        << 200.0 << QRectF(70.44, 12.75, 59.49, 37.34) << 12 << QByteArray();
    const QString flowRoot = kPage + R"-(<flowRoot style="font-size:16px;font-family:Liberation Sans">)-"
                                     R"-(<flowRegion><rect width="100" height="100" x="50" y="50"/></flowRegion>%1</flowRoot></svg>)-";
    QTest::newRow("flowDiv and flowSpan") << flowRoot.arg("<flowDiv><flowSpan>Hello</flowSpan></flowDiv>") << 200.0
                                          << QRectF(51.31, 52.82, 34.48, 11.75) << 7 << QByteArray();
    QTest::newRow("flowPara") << flowRoot.arg("<flowPara>Hello</flowPara>") << 200.0
                              << QRectF(51.31, 52.82, 34.48, 11.75) << 7 << QByteArray();
    // Text on a path: every glyph turned to the arc at its middle.
    QTest::newRow("text on an arc")
        << kPage + kArc + R"-(<text style="font-size:14px;font-family:Liberation Sans">)-"
               R"-(<textPath xlink:href="#p">Marked along an arc</textPath></text></svg>)-"
        << 200.0 << QRectF(10.27, 62.48, 91.27, 86.37) << 24 << QByteArray();
    QTest::newRow("text centred on an arc")
        << kPage + kArc + R"-(<text style="font-size:14px;font-family:Liberation Sans;text-anchor:middle">)-"
               R"-(<textPath xlink:href="#p" startOffset="50%">Centred on the arc</textPath></text></svg>)-"
        << 200.0 << QRectF(43.19, 60.43, 113.28, 28.42) << 21 << QByteArray();

    // Markers, links, font lists, referenced and pretty-printed text, on pages of
    // their own; bounds as Inkscape 1.2's --query-all gives them (text turned to
    // paths), sub-paths the shape's own and one a drawn marker (a glyph's
    // contours for text, by hand: "Marked" is M a r k e d, 1 2 1 1 2 2).
    const QByteArray arrow = R"s(<path d="M0,0L10,5L0,10z"/>)s";
    const QByteArray arrowAuto = R"s(<defs><marker id="m" markerWidth="10" markerHeight="10" refX="0" refY="5")s"
                                 R"s( orient="auto" markerUnits="userSpaceOnUse">)s" + arrow + "</marker></defs>";
    QTest::newRow("marker-end on a line, orient auto")
        << page(arrowAuto + R"s(<line x1="20" y1="100" x2="100" y2="100" marker-end="url(#m)"/>)s")
        << 200.0 << QRectF(20, 95, 90, 10) << 2 << QByteArray();
    QTest::newRow("marker-start and marker-end turned to the path")
        << page(arrowAuto + R"s(<path d="M20,150 L100,150 L100,60" marker-end="url(#m)" marker-start="url(#m)"/>)s")
        << 200.0 << QRectF(20, 50, 85, 105) << 3 << QByteArray();
    QTest::newRow("orient auto-start-reverse")
        << page(R"s(<defs><marker id="m" markerWidth="10" markerHeight="10" refX="0" refY="5")s"
                R"s( orient="auto-start-reverse" markerUnits="userSpaceOnUse">)s" + arrow + "</marker></defs>"
                R"s(<path d="M40,100 L160,100" marker-start="url(#m)" marker-end="url(#m)"/>)s")
        << 200.0 << QRectF(30, 95, 140, 10) << 3 << QByteArray();
    const QByteArray longArrow = R"s(markerWidth="20" markerHeight="10" refX="0" refY="5" markerUnits="userSpaceOnUse">)s"
                                 R"s(<path d="M0,0L20,5L0,10z"/></marker></defs>)s";
    QTest::newRow("orient an angle")
        << page(R"s(<defs><marker id="m" orient="90" )s" + longArrow + R"s(<path d="M40,100 L160,60" marker-end="url(#m)"/>)s")
        << 200.0 << QRectF(40, 60, 125, 40) << 2 << QByteArray();
    // 300 grad and three quarters of a turn are 270 degrees: the arrow points up.
    QTest::newRow("orient in grads")
        << page(R"s(<defs><marker id="m" orient="300grad" )s" + longArrow + R"s(<path d="M40,100 L160,60" marker-end="url(#m)"/>)s")
        << 200.0 << QRectF(40, 40, 125, 60) << 2 << QByteArray();
    QTest::newRow("orient in turns")
        << page(R"s(<defs><marker id="m" orient="0.75turn" )s" + longArrow + R"s(<path d="M40,100 L160,60" marker-end="url(#m)"/>)s")
        << 200.0 << QRectF(40, 40, 125, 60) << 2 << QByteArray();
    QTest::newRow("no orient: not turned")
        << page(R"s(<defs><marker id="m" )s" + longArrow + R"s(<path d="M40,100 L100,160" marker-end="url(#m)"/>)s")
        << 200.0 << QRectF(40, 100, 80, 65) << 2 << QByteArray();
    QTest::newRow("orient auto at the ends of an arc")
        << page(R"s(<defs><marker id="m" orient="auto" )s" + longArrow
                + R"s(<path d="M40,120 A60,60 0 0 1 160,120" marker-end="url(#m)" marker-start="url(#m)"/>)s")
        << 200.0 << QRectF(35, 60, 130, 80) << 3 << QByteArray();
    // 4 x 4 stroke widths of 5 px: a 20 px viewport, the viewBox's 20 units onto
    // it; the rectangle beside the circle lies outside it and is clipped away.
    QTest::newRow("markerUnits strokeWidth, viewBox, clipped to the viewport")
        << page(R"s(<defs><marker id="m" viewBox="0 0 20 20" markerWidth="4" markerHeight="4" refX="10" refY="10")s"
                R"s( orient="auto"><circle cx="10" cy="10" r="10"/><rect x="-30" y="0" width="20" height="20"/>)s"
                R"s(</marker></defs><path d="M40,100 C80,40 120,160 160,100" stroke-width="5")s"
                R"s( marker-start="url(#m)" marker-end="url(#m)"/>)s")
        << 200.0 << QRectF(30, 82.68, 140, 34.64) << 3 << QByteArray();
    QTest::newRow("overflow visible: not clipped")
        << page(R"s(<defs><marker id="m" markerWidth="4" markerHeight="4" refX="2" refY="2" markerUnits="userSpaceOnUse")s"
                R"s( style="overflow:visible"><circle cx="2" cy="2" r="10"/></marker></defs>)s"
                R"s(<path d="M50,50 H150" marker-end="url(#m)"/>)s")
        << 200.0 << QRectF(50, 40, 110, 20) << 2 << QByteArray();
    QTest::newRow("marker shorthand, every vertex")
        << page(R"s(<defs><marker id="d" markerWidth="6" markerHeight="6" refX="3" refY="3" markerUnits="userSpaceOnUse">)s"
                R"s(<rect width="6" height="6"/></marker></defs>)s"
                R"s(<polyline points="20,20 100,40 180,20 180,180" style="marker:url(#d)" fill="none"/>)s")
        << 200.0 << QRectF(17, 17, 166, 166) << 5 << QByteArray();
    // The first vertex of a closed outline takes the closing side's way in.
    QTest::newRow("markers of a polygon")
        << page(arrowAuto + R"s(<polygon points="50,50 150,50 100,150" marker-start="url(#m)")s"
                R"s( marker-mid="url(#m)" marker-end="url(#m)"/>)s")
        << 200.0 << QRectF(45.53, 41.06, 109.73, 113.94) << 5 << QByteArray();
    // A rectangle, circle or ellipse as the path that draws it: from the
    // top-left corner past the rounding, or from the rightmost point,
    // clockwise; the end is the start again, turned the way the outline
    // comes back to it.
    const QByteArray threeMarkers =
        R"s(<defs><marker id="s" markerWidth="10" markerHeight="10" refX="5" refY="5" markerUnits="userSpaceOnUse">)s"
        R"s(<rect width="10" height="10"/></marker><marker id="d" markerWidth="4" markerHeight="4" refX="2" refY="2")s"
        R"s( markerUnits="userSpaceOnUse"><rect width="4" height="4"/></marker><marker id="e" markerWidth="20")s"
        R"s( markerHeight="2" refX="10" refY="1" orient="auto" markerUnits="userSpaceOnUse"><rect width="20" height="2"/>)s"
        R"s(</marker></defs>)s";
    const QByteArray allThree = R"s( marker-start="url(#s)" marker-mid="url(#d)" marker-end="url(#e)"/>)s";
    QTest::newRow("markers of a circle")
        << page(threeMarkers + R"s(<circle cx="100" cy="100" r="50")s" + allThree)
        << 200.0 << QRectF(48, 48, 107, 104) << 6 << QByteArray();
    QTest::newRow("markers of a rounded rectangle")
        << page(threeMarkers + R"s(<rect x="50" y="50" width="100" height="80" rx="10")s" + allThree)
        << 200.0 << QRectF(48, 45, 104, 87) << 10 << QByteArray();
    QTest::newRow("marker-end of an ellipse")
        << page(threeMarkers + R"s(<ellipse cx="100" cy="100" rx="60" ry="30" marker-end="url(#e)"/>)s")
        << 200.0 << QRectF(40, 70, 121, 60) << 2 << QByteArray();
    QTest::newRow("marker outside defs")
        << page(R"s(<marker id="m" markerWidth="20" markerHeight="20" markerUnits="userSpaceOnUse">)s"
                R"s(<rect width="110" height="110" x="50" y="50"/></marker><rect x="50" y="50" width="20" height="20"/>)s")
        << 200.0 << QRectF(50, 50, 20, 20) << 1 << QByteArray();
    QTest::newRow("link with a transform")
        << page(R"s(<a xlink:href="#x" transform="translate(0,-50)"><rect x="50" y="100" width="40" height="40"/></a>)s")
        << 200.0 << QRectF(50, 50, 40, 40) << 1 << QByteArray();
    // "Marking text": M a r k i n g t e x t, 1 2 1 1 2 1 2 1 2 1 1.
    QTest::newRow("font-family list on text")
        << page(R"s(<text x="10" y="100" style="font-size:20px;font-family:'Liberation Sans',Arial,sans-serif">)s"
                R"s(Marking text</text>)s")
        << 200.0 << QRectF(11.64, 85.51, 107.14, 18.64) << 15 << QByteArray();
    QTest::newRow("font-family list on a tspan")
        << page(R"s(<text x="10" y="100" style="font-size:20px"><tspan style="font-family:Liberation Sans,Arial,sans-serif">)s"
                R"s(Marking text</tspan></text>)s")
        << 200.0 << QRectF(11.64, 85.51, 107.14, 18.64) << 15 << QByteArray();
    QTest::newRow("tref")
        << page(R"s(<defs><text id="t">Marked</text></defs><text x="20" y="100")s"
                R"s( style="font-size:20px;font-family:Liberation Sans"><tref xlink:href="#t"/></text>)s")
        << 200.0 << QRectF(21.64, 85.51, 63.76, 14.69) << 9 << QByteArray();
    // Letter and word spacing; glyph contours counted in Inkscape's paths.
    const QByteArray liberation16 = "font-size:16px;font-family:Liberation Sans";
    QTest::newRow("letter-spacing in px")
        << page(R"s(<text x="10" y="100" style=")s" + liberation16 + R"s(;letter-spacing:2px">Marked line</text>)s")
        << 200.0 << QRectF(11.31, 88.41, 100.68, 11.75) << 15 << QByteArray();
    QTest::newRow("word-spacing in px")
        << page(R"s(<text x="10" y="100" style=")s" + liberation16 + R"s(;word-spacing:10px">A marked line of text</text>)s")
        << 200.0 << QRectF(10.03, 88.41, 184.81, 11.75) << 25 << QByteArray();
    QTest::newRow("letter-spacing in em, anchored at the end")
        << page(R"s(<text x="190" y="100" style=")s" + liberation16
                + R"s(;letter-spacing:0.1em;text-anchor:end">Marked line</text>)s")
        << 200.0 << QRectF(92.61, 88.41, 96.68, 11.75) << 15 << QByteArray();
    QTest::newRow("letter- and word-spacing in a shape")
        << page(R"s(<defs><rect id="r" x="20" y="20" width="160" height="160"/></defs><text style="font-family:Liberation Sans;)s"
                R"s(font-size:10px;line-height:1.25;letter-spacing:1px;word-spacing:3px;shape-inside:url(#r)">Marking lines )s"
                R"s(wrap inside the frame of the text, each line ending before the right edge of its rectangle.</text>)s")
        << 200.0 << QRectF(20.15, 21.76, 157.19, 46.82) << 129 << QByteArray();
    QTest::newRow("letter- and word-spacing in a flowRoot")
        << page(R"s(<flowRoot style=")s" + liberation16 + R"s(;line-height:1.25;letter-spacing:3px;word-spacing:4px">)s"
                R"s(<flowRegion><rect width="150" height="100" x="20" y="50"/></flowRegion>)s"
                R"s(<flowPara>Hello marked world</flowPara></flowRoot>)s")
        << 200.0 << QRectF(19.98, 52.82, 130.25, 31.75) << 23 << QByteArray();
    QTest::newRow("letter-spacing on a path")
        << page(kArc.toUtf8() + R"s(<text style="font-size:14px;font-family:Liberation Sans;letter-spacing:2px">)s"
                R"s(<textPath xlink:href="#p">Marked along an arc</textPath></text>)s")
        << 200.0 << QRectF(10.27, 62.54, 128.26, 86.31) << 24 << QByteArray();
    // CJK text breaks between its characters: six 16 px characters a line in
    // a 100 px frame, as Inkscape breaks them; the lines placed as Inkscape
    // places them (see flowroot.svg's row): 2 px of half leading and a
    // typographic ascent of 1567 / 2059 em, 34.18 below the top.
    const QByteArray cjk = "激光打标机在金属表面上刻出文字和图案";
    const QByteArray cjkLines = R"(<g style="font-family:WenQuanYi Micro Hei;font-size:16px">)"
                                R"(<text x="20" y="34.18">激光打标机在</text><text x="20" y="54.18">金属表面上刻</text>)"
                                R"(<text x="20" y="74.18">出文字和图案</text></g>)";
    QTest::newRow("CJK text in a shape")
        << page(R"s(<defs><rect id="r" x="20" y="20" width="100" height="160"/></defs><text style="font-family:)s"
                R"s(WenQuanYi Micro Hei;font-size:16px;line-height:1.25;shape-inside:url(#r)">)s" + cjk + "</text>")
        << 200.0 << QRectF() << 0 << cjkLines;
    QTest::newRow("CJK text in a flowRoot")
        << page(R"s(<flowRoot style="font-size:16px;font-family:WenQuanYi Micro Hei;line-height:1.25"><flowRegion>)s"
                R"s(<rect width="100" height="160" x="20" y="20"/></flowRegion><flowPara>)s" + cjk + "</flowPara></flowRoot>")
        << 200.0 << QRectF() << 0 << cjkLines;
    // The regions' shapes filled in order; an excluded one cut from them.
    QTest::newRow("flowRegion of two rectangles")
        << page(R"s(<flowRoot style="font-size:10px;font-family:Liberation Sans;line-height:1.25"><flowRegion>)s"
                R"s(<rect x="10" y="10" width="90" height="25"/><rect x="110" y="100" width="80" height="40"/></flowRegion>)s"
                R"s(<flowPara>Marking lines go on in the second frame once the first one is full of text.</flowPara></flowRoot>)s")
        << 200.0 << QRectF(10.67, 11.76, 175.60, 109.84) << 84 << QByteArray();
    QTest::newRow("flowRegionExclude")
        << page(R"s(<flowRoot style="font-size:10px;font-family:Liberation Sans;line-height:1.25"><flowRegion>)s"
                R"s(<rect x="10" y="10" width="180" height="100"/></flowRegion><flowRegionExclude>)s"
                R"s(<rect x="10" y="10" width="100" height="30"/></flowRegionExclude><flowPara>Marking lines go )s"
                R"s(around the cut away corner of the frame and on below it.</flowPara></flowRoot>)s")
        << 200.0 << QRectF(10.15, 11.76, 172.24, 44.84) << 85 << QByteArray();
    // "Hxg": H x g, 1 1 2. A property in the style attribute or a style sheet
    // rule beats the presentation attribute.
    QTest::newRow("font-size attribute under the style property")
        << page(R"s(<text x="10" y="100" font-size="40" style="font-size:20px;font-family:Liberation Sans">Hxg</text>)s")
        << 200.0 << QRectF(11.64, 86.24, 32.64, 17.91) << 4 << QByteArray();
    QTest::newRow("font-size attribute under a style sheet rule")
        << page(R"s(<style>.s{font-size:20px}</style><text class="s" x="10" y="100" font-size="40")s"
                R"s( font-family="Liberation Sans">Hxg</text>)s")
        << 200.0 << QRectF(11.64, 86.24, 32.64, 17.91) << 4 << QByteArray();
    // Style sheet rules reach what the import lays out itself: a marker, and
    // the font of flowed text over its font-size attribute.
    QTest::newRow("style sheet rules for a marker and flowed text")
        << page(R"s(<style>.arrow{marker-end:url(#m)} .t{font-size:10px;font-family:Liberation Sans;line-height:1.25})s"
                R"s(</style>)s" + arrowAuto.chopped(7) + R"s(<rect id="r" x="20" y="120" width="100" height="60"/></defs>)s"
                R"s(<line class="arrow" x1="20" y1="100" x2="100" y2="100"/><text class="t" font-size="30")s"
                R"s( style="shape-inside:url(#r)">Marking lines wrap inside the frame of the text.</text>)s")
        << 200.0 << QRectF(20, 95, 98.50, 59.11) << 59 << QByteArray();
    // "Marked line": 9 and l i n e, 1 2 1 2.
    const QByteArray indented = "\n      <tspan>Marked line</tspan>\n    </text>";
    QTest::newRow("pretty-printed text anchored at its end")
        << page(R"s(<text x="120" y="100" text-anchor="end" style="font-size:16px;font-family:Liberation Sans">)s" + indented)
        << 200.0 << QRectF(38.61, 88.41, 80.68, 11.75) << 15 << QByteArray();
    // "Line one": L i n e o n e, 1 2 1 2 2 1 2; "Line two": L i n e t w o, 1 2 1 2 1 1 2.
    QTest::newRow("pretty-printed lines anchored at their end")
        << page(R"s(<text text-anchor="end" style="font-size:16px;font-family:Liberation Sans">)s"
                "<tspan x=\"150\" y=\"50\">Line one</tspan>\n   <tspan x=\"150\" y=\"70\">Line two</tspan>\n</text>")
        << 200.0 << QRectF(89.92, 38.41, 59.41, 31.75) << 21 << QByteArray();
    QTest::newRow("pretty-printed text anchored in the middle")
        << page(R"s(<text x="100" y="100" text-anchor="middle" style="font-size:16px;font-family:Liberation Sans">)s"
                + indented)
        << 200.0 << QRectF(59.96, 88.41, 80.68, 11.75) << 15 << QByteArray();

    // Each cause beside the same page without it, bounds as Inkscape 1.2's
    // --query-all gives them (text turned to paths); "Hxg" is H x g, 1 1 2
    // (P052's g 3).
    const QByteArray hxg = R"s( x="10" y="100")s";
    const QByteArray liberation = "font-family:Liberation Sans";
    const QRectF hxg20(11.64, 86.24, 32.64, 17.91), hxg40(13.28, 72.48, 65.27, 35.82);
    const QRectF hxgBold40(12.68, 72.48, 70.21, 36.00);
    // The cascade: specificity, then order; !important over the style
    // attribute; presentation attributes lowest.
    QTest::newRow("child rule over a font-size attribute")
        << page("<style>g &gt; text{font-size:20px}</style><g><text" + hxg
                + R"s( font-size="60" font-family="Liberation Sans">Hxg</text></g>)s")
        << 200.0 << hxg20 << 4 << QByteArray();
    QTest::newRow("descendant rule over a font-size attribute")
        << page("<style>g text{font-size:20px}</style><g><g><text" + hxg
                + R"s( font-size="60" font-family="Liberation Sans">Hxg</text></g></g>)s")
        << 200.0 << hxg20 << 4 << QByteArray();
    QTest::newRow("child rule, no attribute")
        << page("<style>g &gt; text{font-size:20px}</style><g><text" + hxg
                + R"s( font-family="Liberation Sans">Hxg</text></g>)s")
        << 200.0 << hxg20 << 4 << QByteArray();
    QTest::newRow("two rules of one specificity, the larger size later")
        << page(R"s(<style>.a{font-size:20px} .b{font-size:40px}</style><text class="a b")s" + hxg + " style=\""
                + liberation + "\">Hxg</text>")
        << 200.0 << hxg40 << 4 << QByteArray();
    QTest::newRow("two rules of one specificity, the smaller size later")
        << page(R"s(<style>.b{font-size:40px} .a{font-size:20px}</style><text class="a b")s" + hxg + " style=\""
                + liberation + "\">Hxg</text>")
        << 200.0 << hxg20 << 4 << QByteArray();
    QTest::newRow("!important rule over the style attribute")
        << page(R"s(<style>.s{font-size:20px !important}</style><text class="s")s" + hxg
                + R"s( style="font-size:40px;)s" + liberation + "\">Hxg</text>")
        << 200.0 << hxg20 << 4 << QByteArray();
    QTest::newRow("!important rule, the style without a size")
        << page(R"s(<style>.s{font-size:20px !important}</style><text class="s")s" + hxg + " style=\"" + liberation
                + "\">Hxg</text>")
        << 200.0 << hxg20 << 4 << QByteArray();
    // A class rule's size kept where the text gives a font property of its own.
    QTest::newRow("class rule's size, the family in the text's style")
        << page(R"s(<style>.t{font-size:40px}</style><text class="t")s" + hxg + " style=\"" + liberation
                + "\">Hxg</text>")
        << 200.0 << hxg40 << 4 << QByteArray();
    QTest::newRow("class rule's size, the family an attribute of the text")
        << page(R"s(<style>.t{font-size:40px}</style><text class="t")s" + hxg
                + R"s( font-family="Liberation Sans">Hxg</text>)s")
        << 200.0 << hxg40 << 4 << QByteArray();
    QTest::newRow("class rule's size, the family in a tspan")
        << page(R"s(<style>.t{font-size:40px}</style><text class="t")s" + hxg + "><tspan style=\"" + liberation
                + "\">Hxg</tspan></text>")
        << 200.0 << hxg40 << 4 << QByteArray();
    QTest::newRow("font shorthand in the style")
        << page("<text" + hxg + R"s( style="font:bold 40px 'Liberation Sans'">Hxg</text>)s")
        << 200.0 << hxgBold40 << 4 << QByteArray();
    QTest::newRow("font shorthand in a rule")
        << page(R"s(<style>.f{font:bold 40px 'Liberation Sans'}</style><text class="f")s" + hxg + ">Hxg</text>")
        << 200.0 << hxgBold40 << 4 << QByteArray();
    // The shorthand's style, size and line height reach flowed lines too.
    const QString flowedItalic = kPage + R"-(<flowRoot style="%1"><flowRegion><rect x="20" y="20" width="160")-"
        R"-( height="160"/></flowRegion><flowPara>Marking lines wrap inside the frame of the text</flowPara></flowRoot></svg>)-";
    QTest::newRow("font shorthand with a line height on a flowRoot")
        << flowedItalic.arg("font:italic 12px/2 'Liberation Sans'") << 200.0 << QRectF(20.37, 26.64, 153.93, 32.81)
        << 56 << QByteArray();
    QTest::newRow("the same as longhands on a flowRoot")
        << flowedItalic.arg("font-style:italic;font-size:12px;line-height:2;font-family:'Liberation Sans'") << 200.0
        << QRectF(20.37, 26.64, 153.93, 32.81) << 56 << QByteArray();
    QTest::newRow("! important, white space after the !")
        << page(R"s(<style>.s{font-size:20px ! important}</style><text class="s")s" + hxg
                + R"s( style="font-size:40px;)s" + liberation + "\">Hxg</text>")
        << 200.0 << hxg20 << 4 << QByteArray();
    QTest::newRow("font longhands")
        << page("<text" + hxg + R"s( style="font-weight:bold;font-size:40px;font-family:'Liberation Sans'">Hxg</text>)s")
        << 200.0 << hxgBold40 << 4 << QByteArray();
    QTest::newRow("rule inside @media screen")
        << page(R"s(<style>@media screen { .s{font-size:40px} }</style><text class="s")s" + hxg + " style=\"" + liberation
                + "\">Hxg</text>")
        << 200.0 << hxg40 << 4 << QByteArray();
    QTest::newRow("rule outside @media")
        << page(R"s(<style>.s{font-size:40px}</style><text class="s")s" + hxg + " style=\"" + liberation + "\">Hxg</text>")
        << 200.0 << hxg40 << 4 << QByteArray();
    // Selectors of every form, each beside a page it does not match: a rule
    // gives the text its size (the family in its style), or hides the first
    // square. Boxes as Inkscape 1.2 gives them, but for ^=, $=, *= and :not(),
    // which it leaves out whole; theirs are the boxes of the same text at the
    // size the rule gives (as Selectors 3 matches them).
    {
        const QRectF hxg12(10.98, 91.74, 19.58, 10.75);
        const QByteArray q = R"s(<text id="quux" class="a b" lang="en-GB" fill="red" x="10" y="100" style=")s" + liberation
                             + "\">Hxg</text>";
        const QByteArray square = R"s(<rect x="150" y="150" width="10" height="10"/>)s";
        const QByteArray dot = R"s(<circle cx="170" cy="170" r="5"/>)s";
        const QByteArray plain = "<text" + hxg + " style=\"" + liberation + "\">Hxg</text>";
        const QRectF withSquare(13.28, 72.48, 146.72, 87.52), withSquare12(10.98, 91.74, 149.02, 68.26);
        const QRectF withDot(13.28, 72.48, 161.72, 102.52), withDot12(10.98, 91.74, 164.02, 83.26);
        struct Selected
        {
            const char* tag;
            const char* sheet;
            QByteArray body;
            QRectF box;
            int subpaths;
        };
        const QByteArray hidden = R"s(<rect id="r" class="a h" x="150" y="150" width="10" height="10"/>)s"
                                  R"s(<rect x="20" y="20" width="10" height="10"/>)s";
        const Selected rows[] = {
            {"[id=quux]", "[id=quux]{font-size:40px}", q, hxg40, 4},
            {"[id=zz]", "[id=zz]{font-size:40px}", q, hxg12, 4},
            {"text[id=\"quux\"]", "text[id=\"quux\"]{font-size:40px}", q, hxg40, 4},
            {"[id=r] display none", "[id=r]{display:none}", hidden, QRectF(20, 20, 10, 10), 1},
            {"[id=s] display none", "[id=s]{display:none}", hidden, QRectF(20, 20, 140, 140), 2},
            {"rect[class~=h] display none", "rect[class~=h]{display:none}", hidden, QRectF(20, 20, 10, 10), 1},
            {"rect[class~=c] display none", "rect[class~=c]{display:none}", hidden, QRectF(20, 20, 140, 140), 2},
            {"[fill=red], a presentation attribute", "[fill=red]{font-size:40px}", q, hxg40, 4},
            {"[fill=blue]", "[fill=blue]{font-size:40px}", q, hxg12, 4},
            {"[class]", "[class]{font-size:40px}", q, hxg40, 4},
            {"[title]", "[title]{font-size:40px}", q, hxg12, 4},
            {"a list holding [class]", ".none, [class]{font-size:40px}", q, hxg40, 4},
            {"a list holding a pseudo-element: dropped", ".a, text::first-word{font-size:40px}", q, hxg12, 4},
            {"a list holding :hover", ".a, text:hover{font-size:40px}", q, hxg40, 4},
            {"[lang|=en]", "[lang|=en]{font-size:40px}", q, hxg40, 4},
            {"[lang|=fr]", "[lang|=fr]{font-size:40px}", q, hxg12, 4},
            {"[id^=qu]", "[id^=qu]{font-size:40px}", q, hxg40, 4},
            {"[id$=ux]", "[id$=ux]{font-size:40px}", q, hxg40, 4},
            {"[id*=uu]", "[id*=uu]{font-size:40px}", q, hxg40, 4},
            {"[id*=xq]", "[id*=xq]{font-size:40px}", q, hxg12, 4},
            {"text:not(.x)", "text:not(.x){font-size:40px}", q, hxg40, 4},
            {"text:not(.a)", "text:not(.a){font-size:40px}", q, hxg12, 4},
            {":root text", ":root text{font-size:40px}", q, hxg40, 4},
            {"text:first-child", "text:first-child{font-size:40px}", "<g>" + plain + square + "</g>", withSquare, 5},
            {"text:first-child, the text second", "text:first-child{font-size:40px}", "<g>" + square + plain + "</g>",
             withSquare12, 5},
            {"g:first-child > text, the style sheet first", "g:first-child > text{font-size:40px}",
             "<g>" + plain + "</g>", hxg12, 4},
            {"text:last-child", "text:last-child{font-size:40px}", "<g>" + square + plain + "</g>", withSquare, 5},
            {"text:nth-child(2)", "text:nth-child(2){font-size:40px}", "<g>" + square + plain + "</g>", withSquare, 5},
            {"text:first-of-type", "text:first-of-type{font-size:40px}", "<g>" + square + plain + "</g>", withSquare, 5},
            {"rect:empty", "rect:empty{display:none}", square + plain, hxg12, 4},
            {"rect + text", "rect + text{font-size:40px}", square + plain, withSquare, 5},
            {"rect + text, a circle between", "rect + text{font-size:40px}", square + dot + plain, withDot12, 6},
            {"rect ~ text, a circle between", "rect ~ text{font-size:40px}", square + dot + plain, withDot, 6},
            {"rect ~ text, the text first", "rect ~ text{font-size:40px}", plain + square, withSquare12, 5},
        };
        for (const Selected& s : rows)
            QTest::newRow(qPrintable(QStringLiteral("selector %1").arg(QLatin1String(s.tag))))
                << page("<style>" + QByteArray(s.sheet) + "</style>" + s.body) << 200.0 << s.box << s.subpaths
                << QByteArray();
    }
    // A font-size in em or percent of the parent's size.
    const QRectF hxgMixed(11.64, 78.54, 52.47, 29.77); // H at 20 px, xg at 40 px
    QTest::newRow("font-size 2em on a tspan")
        << page("<text" + hxg + " style=\"font-size:20px;" + liberation + R"s(">H<tspan style="font-size:2em">xg</tspan></text>)s")
        << 200.0 << hxgMixed << 4 << QByteArray();
    QTest::newRow("font-size 40px on a tspan")
        << page("<text" + hxg + " style=\"font-size:20px;" + liberation + R"s(">H<tspan style="font-size:40px">xg</tspan></text>)s")
        << 200.0 << hxgMixed << 4 << QByteArray();
    QTest::newRow("font-size 2em on a text in a group")
        << page(R"s(<g style="font-size:20px"><text)s" + hxg + " style=\"font-size:2em;" + liberation + "\">Hxg</text></g>")
        << 200.0 << hxg40 << 4 << QByteArray();
    QTest::newRow("font-size 200% as an attribute")
        << page(R"s(<g style="font-size:20px"><text)s" + hxg + " font-size=\"200%\" style=\"" + liberation + "\">Hxg</text></g>")
        << 200.0 << hxg40 << 4 << QByteArray();
    const QString emFlowed = kPage + R"-(<g style="font-size:20px"><flowRoot style="font-size:%1;line-height:1.25;)-"
        R"-(font-family:Liberation Sans"><flowRegion><rect x="20" y="20" width="160" height="170"/></flowRegion>)-"
        R"-(<flowPara>Marking lines wrap inside the frame of the text, each line ending before the edge.</flowPara>)-"
        R"-(</flowRoot></g></svg>)-";
    QTest::newRow("font-size 0.5em on a flowRoot") << emFlowed.arg("0.5em") << 200.0
                                                   << QRectF(20.15, 21.76, 156.69, 34.32) << 102 << QByteArray();
    QTest::newRow("font-size 10px on a flowRoot") << emFlowed.arg("10px") << 200.0
                                                  << QRectF(20.15, 21.76, 156.69, 34.32) << 102 << QByteArray();
    // Font lists whose first family is missing and the next one a fontconfig
    // alias (URW's fonts in their place).
    const QRectF p052(10.88, 72.32, 74.80, 39.00);
    QTest::newRow("font list, a missing family then the Palatino alias")
        << page("<text" + hxg + R"s( style="font-size:40px;font-family:NoSuchFont,Palatino">Hxg</text>)s")
        << 200.0 << p052 << 5 << QByteArray();
    QTest::newRow("font list, a missing family then the Helvetica alias")
        << page("<text" + hxg + R"s( style="font-size:40px;font-family:NoSuchFont,Helvetica">Hxg</text>)s")
        << 200.0 << QRectF(13.32, 70.84, 64.80, 37.88) << 4 << QByteArray();
    QTest::newRow("the alias's family by its own name")
        << page("<text" + hxg + R"s( style="font-size:40px;font-family:P052">Hxg</text>)s")
        << 200.0 << p052 << 5 << QByteArray();
    const QString flowedP052 = kPage + R"-(<flowRoot style="font-size:20px;line-height:1.25;font-family:%1">)-"
        R"-(<flowRegion><rect x="20" y="20" width="160" height="160"/></flowRegion>)-"
        R"-(<flowPara>Marking lines wrap inside the frame</flowPara></flowRoot></svg>)-";
    QTest::newRow("flowed font list, a missing family then the Palatino alias")
        << flowedP052.arg("NoSuchFont,Palatino") << 200.0 << QRectF(20.12, 22.50, 137.12, 64.92) << 45 << QByteArray();
    QTest::newRow("flowed in the alias's family by its own name")
        << flowedP052.arg("P052") << 200.0 << QRectF(20.12, 22.50, 137.12, 64.92) << 45 << QByteArray();
    // Flowed text: 12 px without a font-size, lines 1.25 em apart without a
    // line-height; lines broken to a shape's inside at their height.
    const QString flowRoot10 = kPage + R"-(<flowRoot style="%1font-family:Liberation Sans"><flowRegion>%2</flowRegion>)-"
        R"-(<flowPara>%3</flowPara></flowRoot></svg>)-";
    const QString frame160 = QStringLiteral(R"-(<rect x="20" y="20" width="160" height="160"/>)-");
    const QString shortText = QStringLiteral("Marking lines wrap inside the frame of the text");
    QTest::newRow("flowRoot without a font-size")
        << flowRoot10.arg("line-height:1.25;", frame160, shortText) << 200.0 << QRectF(20.17, 22.11, 154.04, 23.81)
        << 56 << QByteArray();
    QTest::newRow("flowRoot at 12 px")
        << flowRoot10.arg("font-size:12px;line-height:1.25;", frame160, shortText) << 200.0
        << QRectF(20.17, 22.11, 154.04, 23.81) << 56 << QByteArray();
    QTest::newRow("letter-spacing in em without a font-size")
        << page("<text" + hxg + " style=\"letter-spacing:1em;" + liberation + "\">Hxg</text>")
        << 200.0 << QRectF(10.98, 91.74, 43.58, 10.75) << 4 << QByteArray();
    QTest::newRow("letter-spacing in em at 12 px")
        << page("<text" + hxg + " style=\"font-size:12px;letter-spacing:1em;" + liberation + "\">Hxg</text>")
        << 200.0 << QRectF(10.98, 91.74, 43.58, 10.75) << 4 << QByteArray();
    const QString longText = QStringLiteral(
        "Marking lines wrap inside the frame of the text, each line ending before the right edge of its "
        "rectangle, line after line down to the bottom of the frame where it stops.");
    const QString narrow = QStringLiteral(R"-(<rect x="20" y="20" width="100" height="160"/>)-");
    QTest::newRow("flowRoot without a line-height")
        << flowRoot10.arg("font-size:10px;", narrow, longText) << 200.0 << QRectF(19.99, 21.76, 98.52, 96.82) << 202
        << QByteArray();
    QTest::newRow("flowRoot with a line-height of 1.25")
        << flowRoot10.arg("font-size:10px;line-height:1.25;", narrow, longText) << 200.0
        << QRectF(19.99, 21.76, 98.52, 96.82) << 202 << QByteArray();
    const QString circleText = QStringLiteral(
        "Marking lines wrap inside the frame of the text, each line ending before the edge of its circle.");
    const QString lines10 = QStringLiteral("font-size:10px;line-height:1.25;");
    QTest::newRow("flowRegion a circle")
        << flowRoot10.arg(lines10, R"-(<circle cx="100" cy="100" r="60"/>)-", circleText) << 200.0
        << QRectF(41.07, 54.26, 113.57, 57.34) << 117 << QByteArray();
    QTest::newRow("flowRegion a rectangle")
        << flowRoot10.arg(lines10, R"-(<rect x="40" y="40" width="120" height="120"/>)-", circleText) << 200.0
        << QRectF(40.15, 41.76, 115.38, 46.82) << 117 << QByteArray();
    const QRectF inTriangle(30.78, 59.26, 121.13, 109.32);
    QTest::newRow("flowRegion a triangle")
        << flowRoot10.arg(lines10, R"-(<polygon points="100,20 180,180 20,180"/>)-", longText) << 200.0 << inTriangle
        << 202 << QByteArray();
    // Narrower at a line's foot than at its head: the room is the line's
    // whole height.
    QTest::newRow("flowRegion a triangle, its point down")
        << flowRoot10.arg(lines10, R"-(<polygon points="20,20 180,20 100,180"/>)-", longText) << 200.0
        << QRectF(26.45, 21.76, 128.67, 96.82) << 202 << QByteArray();
    QTest::newRow("shape-inside a path")
        << kPage + R"-(<defs><path id="f" d="M100,20 L180,180 L20,180 Z"/></defs><text style="font-size:10px;)-"
               R"-(line-height:1.25;font-family:Liberation Sans;shape-inside:url(#f)">)-" + longText + "</text></svg>"
        << 200.0 << inTriangle << 202 << QByteArray();
    // An ellipse, as a flow region, a shape-inside, and the path that draws it:
    // the top line where the ellipse covers nine tenths of its height.
    const QRectF inEllipse(22.62, 61.76, 135.95, 46.82);
    const QString ellipse = QStringLiteral(R"-(<ellipse id="e" cx="100" cy="100" rx="80" ry="40"/>)-");
    QTest::newRow("flowRegion an ellipse")
        << flowRoot10.arg(lines10, ellipse, circleText) << 200.0 << QRectF(22.59, 61.76, 135.65, 46.82) << 117
        << QByteArray();
    const QString insideOf = kPage + R"-(<defs>%1</defs><text style="font-size:10px;line-height:1.25;)-"
                             R"-(font-family:Liberation Sans;shape-inside:url(#e)">)-" + circleText + "</text></svg>";
    QTest::newRow("shape-inside an ellipse") << insideOf.arg(ellipse) << 200.0 << inEllipse << 117 << QByteArray();
    QTest::newRow("shape-inside an ellipse's path")
        << insideOf.arg(R"-(<path id="e" d="M180,100 A80,40 0 0 1 100,140 A80,40 0 0 1 20,100)-"
                        R"-( A80,40 0 0 1 100,60 A80,40 0 0 1 180,100 Z"/>)-")
        << 200.0 << inEllipse << 117 << QByteArray();
    // Text of no height shows nowhere (and is not looked for a place for
    // line after line down its frame); Inkscape's box takes in the place of
    // its glyphs of no size, at the ellipse's top.
    QTest::newRow("flowRegion an ellipse, font-size 0")
        << page(R"s(<flowRoot style="font-size:0px;font-family:Liberation Sans"><flowRegion><ellipse cx="100")s"
                R"s( cy="100" rx="80" ry="40"/></flowRegion><flowPara>Marking lines</flowPara></flowRoot>)s"
                R"s(<rect x="50" y="50" width="20" height="20"/>)s")
        << 200.0 << QRectF(50, 50, 20, 20) << 1 << QByteArray();
    // Lines 1.25 em apart for line-height normal too; an empty flowPara
    // takes no line; text in a shape placed as in a flowRoot's box.
    QTest::newRow("flowRoot, line-height normal")
        << flowRoot10.arg("font-size:10px;line-height:normal;", narrow, circleText) << 200.0
        << QRectF(20.15, 21.76, 98.35, 57.34) << 117 << QByteArray();
    QTest::newRow("flowRoot, no line-height (normal's control)")
        << flowRoot10.arg("font-size:10px;", narrow, circleText) << 200.0 << QRectF(20.15, 21.76, 98.35, 57.34)
        << 117 << QByteArray();
    const QString paragraphs = kPage + R"-(<flowRoot style="font-size:12px;font-family:Liberation Sans"><flowRegion>)-"
                               R"-(<rect x="20" y="20" width="160" height="170"/></flowRegion>%1</flowRoot></svg>)-";
    const QRectF firstLast(20.98, 22.11, 22.25, 23.81);
    QTest::newRow("an empty flowPara between two")
        << paragraphs.arg("<flowPara>First</flowPara><flowPara/><flowPara>Last</flowPara>") << 200.0 << firstLast << 11
        << QByteArray();
    QTest::newRow("two flowParas") << paragraphs.arg("<flowPara>First</flowPara><flowPara>Last</flowPara>") << 200.0
                                   << firstLast << 11 << QByteArray();
    const QString hxgInside = kPage + R"-(<defs><rect id="r" x="20" y="20" width="160" height="160"/></defs>)-"
                              R"-(<text style="font-size:%1px;font-family:Liberation Sans;shape-inside:url(#r)">Hxg Hxg</text></svg>)-";
    const QString hxgFlowed = kPage + R"-(<flowRoot style="font-size:%1px;font-family:Liberation Sans"><flowRegion>)-"
                              R"-(<rect x="20" y="20" width="160" height="160"/></flowRegion><flowPara>Hxg Hxg</flowPara>)-"
                              R"-(</flowRoot></svg>)-";
    QTest::newRow("shape-inside at 12 px") << hxgInside.arg(12) << 200.0 << QRectF(20.98, 22.55, 44.26, 10.75) << 8
                                           << QByteArray();
    QTest::newRow("shape-inside at 40 px") << hxgInside.arg(40) << 200.0 << QRectF(23.28, 28.51, 147.52, 35.82) << 8
                                           << QByteArray();
    QTest::newRow("flowRoot at 40 px") << hxgFlowed.arg(40) << 200.0 << QRectF(23.28, 28.51, 147.52, 35.82) << 8
                                       << QByteArray();
    const QString inline150 = kPage + R"-(<text x="20" y="40" style="font-size:10px;line-height:1.25;)-"
                              R"-(font-family:Liberation Sans%1">)-" + longText + "</text></svg>";
    QTest::newRow("inline-size") << inline150.arg(";inline-size:150") << 200.0 << QRectF(20.14, 32.75, 148.49, 71.82)
                                 << 202 << QByteArray();
    QTest::newRow("no inline-size: one line") << inline150.arg(QString()) << 200.0
                                              << QRectF(20.82, 32.75, 717.00, 9.32) << 202 << QByteArray();
    // Wrapped text keeps its runs' styles: a bold word drawn bold, a larger
    // one making its line taller.
    const QString boldInside = kPage + R"-(<defs><rect id="r" x="20" y="20" width="160" height="160"/></defs>)-"
        R"-(<text style="font-size:16px;line-height:1.25;font-family:Liberation Sans;shape-inside:url(#r)">%1</text></svg>)-";
    QTest::newRow("shape-inside, a bold tspan")
        << boldInside.arg(R"-(Marking <tspan style="font-weight:bold">bold</tspan>)-") << 200.0
        << QRectF(21.31, 22.82, 92.75, 14.91) << 17 << QByteArray();
    QTest::newRow("shape-inside, no bold tspan") << boldInside.arg("Marking bold") << 200.0
                                                 << QRectF(21.31, 22.82, 89.26, 14.91) << 17 << QByteArray();
    const QString boldInline = kPage + R"-(<text x="20" y="40" style="font-size:16px;line-height:1.25;)-"
        R"-(font-family:Liberation Sans;inline-size:150">Marking %1 words wrap inside the frame of the text.</text></svg>)-";
    QTest::newRow("inline-size, a bold tspan")
        << boldInline.arg(R"-(<tspan style="font-weight:bold">bold</tspan>)-") << 200.0
        << QRectF(19.98, 28.41, 141.69, 51.75) << 64 << QByteArray();
    QTest::newRow("inline-size, no bold tspan") << boldInline.arg("bold") << 200.0
                                                << QRectF(19.98, 28.41, 138.17, 51.75) << 64 << QByteArray();
    const QString largerWord = QStringLiteral("Marking lines %1 inside the frame of the text, each line ending before the edge.");
    const QString largerFlowed = kPage + R"-(<flowRoot style="font-size:10px;line-height:1.25;font-family:Liberation Sans">)-"
        R"-(<flowRegion><rect x="20" y="20" width="160" height="170"/></flowRegion><flowPara>%1</flowPara></flowRoot></svg>)-";
    const QRectF largerLine(20.14, 27.25, 150.04, 41.33);
    QTest::newRow("flowSpan with a larger font-size")
        << largerFlowed.arg(largerWord.arg(R"-(<flowSpan style="font-size:20px">wrap</flowSpan>)-")) << 200.0
        << largerLine << 102 << QByteArray();
    QTest::newRow("flowSpan of the paragraph's font-size")
        << largerFlowed.arg(largerWord.arg(R"-(<flowSpan style="font-size:10px">wrap</flowSpan>)-")) << 200.0
        << QRectF(20.15, 21.76, 156.69, 34.32) << 102 << QByteArray();
    QTest::newRow("shape-inside, a tspan with a larger font-size")
        << kPage + R"-(<defs><rect id="r" x="20" y="20" width="160" height="160"/></defs><text style="font-size:10px;)-"
               R"-(line-height:1.25;font-family:Liberation Sans;shape-inside:url(#r)">)-"
               + largerWord.arg(R"-(<tspan style="font-size:20px">wrap</tspan>)-") + "</text></svg>"
        << 200.0 << largerLine << 102 << QByteArray();
    // White space alone between a text's tspans is no text: "Marked lineX",
    // 1 2 1 1 2 2 1 2 1 2 1.
    const QByteArray end20 = "font-size:20px;font-family:Liberation Sans;text-anchor:end";
    QTest::newRow("pretty-printed tspans anchored at their end")
        << page("<text x=\"190\" y=\"100\" style=\"" + end20 + "\">\n  <tspan>Marked line</tspan>\n  "
                "<tspan dy=\"5\">X</tspan>\n</text>")
        << 200.0 << QRectF(74.92, 85.51, 114.66, 19.49) << 16 << QByteArray();
    QTest::newRow("tspans anchored at their end, no white space between")
        << page("<text x=\"190\" y=\"100\" style=\"" + end20 + "\"><tspan>Marked line</tspan><tspan dy=\"5\">X</tspan></text>")
        << 200.0 << QRectF(74.92, 85.51, 114.66, 19.49) << 16 << QByteArray();
    QTest::newRow("letter-spacing in percent")
        << page(R"s(<text x="10" y="100" style=")s" + liberation16 + R"s(;letter-spacing:50%">Marked line</text>)s")
        << 200.0 << QRectF(11.31, 88.41, 80.68, 11.75) << 15 << QByteArray();
    QTest::newRow("no letter-spacing")
        << page(R"s(<text x="10" y="100" style=")s" + liberation16 + R"s(">Marked line</text>)s")
        << 200.0 << QRectF(11.31, 88.41, 80.68, 11.75) << 15 << QByteArray();
    // Markers: the default 3 x 3 viewport and a sliced viewBox drawn whole;
    // a closed sub-path's end marker along its closing side.
    const QByteArray toTheRight = R"s(<path d="M50,50 H150" marker-end="url(#m)"/>)s";
    QTest::newRow("marker with the default viewport")
        << page(R"s(<defs><marker id="m" refX="0" refY="0" markerUnits="userSpaceOnUse"><circle r="10"/></marker></defs>)s"
                + toTheRight)
        << 200.0 << QRectF(50, 40, 110, 20) << 2 << QByteArray();
    QTest::newRow("marker with the default viewport, overflow visible")
        << page(R"s(<defs><marker id="m" refX="0" refY="0" markerUnits="userSpaceOnUse" style="overflow:visible">)s"
                R"s(<circle r="10"/></marker></defs>)s" + toTheRight)
        << 200.0 << QRectF(50, 40, 110, 20) << 2 << QByteArray();
    const QByteArray wideBox = R"s(<defs><marker id="m" viewBox="0 0 20 10" markerWidth="10" markerHeight="10" refX="10")s"
                               R"s( refY="5" markerUnits="userSpaceOnUse" preserveAspectRatio="xMidYMid )s";
    QTest::newRow("marker viewBox sliced")
        << page(wideBox + R"s(slice"><rect width="20" height="10"/></marker></defs>)s" + toTheRight)
        << 200.0 << QRectF(50, 45, 110, 10) << 2 << QByteArray();
    QTest::newRow("marker viewBox met")
        << page(wideBox + R"s(meet"><rect width="20" height="10"/></marker></defs>)s" + toTheRight)
        << 200.0 << QRectF(50, 47.5, 105, 5) << 2 << QByteArray();
    QTest::newRow("end marker of a closed sub-path")
        << page(R"s(<defs><marker id="m" markerWidth="30" markerHeight="4" refX="0" refY="2" orient="auto")s"
                R"s( markerUnits="userSpaceOnUse"><rect width="30" height="4"/></marker></defs>)s"
                R"s(<path d="M100,50 L150,150 L50,150 Z" marker-end="url(#m)"/>)s")
        << 200.0 << QRectF(50, 22.27, 100, 127.73) << 2 << QByteArray();
    // A sub-path's first vertex, closed or not, takes the way its first
    // segment goes.
    QTest::newRow("start marker of a closed sub-path")
        << page(arrowAuto + R"s(<path d="M 20 90 L 60 90 L 40 60 Z" marker-start="url(#m)"/>)s") << 200.0
        << QRectF(20, 60, 40, 35) << 2 << QByteArray();
    QTest::newRow("start marker of the same sub-path open")
        << page(arrowAuto + R"s(<path d="M 20 90 L 60 90 L 40 60" marker-start="url(#m)"/>)s") << 200.0
        << QRectF(20, 60, 40, 35) << 2 << QByteArray();
    QTest::newRow("start marker of a polygon")
        << page(arrowAuto + R"s(<polygon points="20,90 60,90 40,60" marker-start="url(#m)"/>)s") << 200.0
        << QRectF(20, 60, 40, 35) << 2 << QByteArray();
    QTest::newRow("mid marker at the start of a second, closed sub-path")
        << page(arrowAuto + R"s(<path d="M 120 20 L 180 20 M 20 90 L 60 90 L 40 60 Z" marker-mid="url(#m)"/>)s")
        << 200.0 << QRectF(20, 15, 170, 80) << 6 << QByteArray();
    // A pattern draws only where it is used.
    const QByteArray pattern = R"s(<pattern id="p" width="10" height="10" patternUnits="userSpaceOnUse">)s"
                               R"s(<rect width="150" height="150"/></pattern>)s";
    const QByteArray patterned = R"s(<rect x="50" y="50" width="20" height="20"/>)s";
    QTest::newRow("pattern outside defs") << page(pattern + patterned) << 200.0 << QRectF(50, 50, 20, 20) << 1
                                          << QByteArray();
    QTest::newRow("pattern in a group") << page("<g>" + pattern + "</g>" + patterned) << 200.0 << QRectF(50, 50, 20, 20)
                                        << 1 << QByteArray();
    QTest::newRow("pattern in defs") << page("<defs>" + pattern + "</defs>" + patterned) << 200.0
                                     << QRectF(50, 50, 20, 20) << 1 << QByteArray();
}

void TestSvgDrawings::drawnAsTheReaderDraws()
{
    QFETCH(QString, file);
    QFETCH(double, page);
    QFETCH(QRectF, bounds);
    QFETCH(int, subpaths);
    QFETCH(QByteArray, lines);
    const double k = kImportBox / page;
    QRectF expected(bounds.x() * k, bounds.y() * k, bounds.width() * k, bounds.height() * k);
    if (!lines.isEmpty()) {
        // The same page, the same font, plain text lines.
        const QString reference = m_dir.filePath(
            QStringLiteral("lines_") + QString(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_") + ".svg");
        QFile f(reference);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">)"
                R"(<g style="font-size:10px;font-family:sans-serif">)" + lines + "</g></svg>");
        f.close();
        QPainterPath drawn;
        QVERIFY(import(reference, drawn));
        expected = drawn.boundingRect();
        subpaths = subpathCount(drawn);
    }
    QPainterPath outline;
    QVERIFY(import(drawing(file), outline));
    const QRectF got = outline.boundingRect();
    const double tolerance = 0.01 * qMax(expected.width(), expected.height());
    QVERIFY2(qAbs(got.left() - expected.left()) <= tolerance && qAbs(got.top() - expected.top()) <= tolerance
                 && qAbs(got.right() - expected.right()) <= tolerance
                 && qAbs(got.bottom() - expected.bottom()) <= tolerance,
             qPrintable(QStringLiteral("%1, expected %2").arg(ImportSvgCheck::rectText(got), ImportSvgCheck::rectText(expected))));
    QCOMPARE(subpathCount(outline), subpaths);
}

void TestSvgDrawings::flowedLinesEndInsideTheirFrame_data()
{
    QTest::addColumn<QString>("svg");
    QTest::addColumn<double>("page");  // the page's larger side, px
    QTest::addColumn<double>("right"); // the frame's right edge, px
    QTest::newRow("a family list") << kFlowedList << 200.0 << 180.0;
    QTest::newRow("tutorial paragraph") << kTutorial << 400.0 << 304.0;
    QTest::newRow("CJK text") << QString(kPage + R"-(<defs><rect id="r" x="20" y="20" width="100" height="160"/></defs>)-"
                                         R"-(<text style="font-family:WenQuanYi Micro Hei;font-size:16px;shape-inside:url(#r)">)-"
                                         R"-(激光打标机在金属表面上刻出文字和图案</text></svg>)-")
                              << 200.0 << 120.0;
}

// Every line of a flowed text ends by its frame's right edge (the lines
// start at its left edge: the outline's right is the longest line's end).
void TestSvgDrawings::flowedLinesEndInsideTheirFrame()
{
    QFETCH(QString, svg);
    QFETCH(double, page);
    QFETCH(double, right);
    QPainterPath outline;
    QVERIFY(import(drawing(svg), outline));
    const double end = outline.boundingRect().right() * page / kImportBox;
    QVERIFY2(end <= right, qPrintable(QStringLiteral("a line ends at %1 px").arg(end)));
}

void TestSvgDrawings::rightDrawingsKeepTheirOutline_data()
{
    QTest::addColumn<QString>("name");
    // Each .outline was written by the import before clip paths, symbols,
    // text lines and page units were read; clip_defs and use_defs before
    // clipped elements inside <defs> were.
    for (const char* name : {"editor_mm", "icon", "px_page", "style_sheet", "clip_defs", "use_defs"})
        QTest::newRow(name) << QString(name);
}

// Every element of the joined outline, its coordinates to the last bit.
void TestSvgDrawings::rightDrawingsKeepTheirOutline()
{
    QFETCH(QString, name);
    CObjVector obj;
    QVERIFY(obj.LoadFile(dataFile("svgkeep/" + name + ".svg"), 0));
    QString dump;
    QTextStream s(&dump);
    for (const QPainterPath& p : obj.m_listPath) {
        s << "path " << p.elementCount() << "\n";
        for (int i = 0; i < p.elementCount(); ++i) {
            const QPainterPath::Element e = p.elementAt(i);
            s << "MLCc"[e.type] << ' ' << QString::number(e.x, 'g', 17) << ' '
              << QString::number(e.y, 'g', 17) << "\n";
        }
    }
    s.flush();
    QFile recorded(dataFile("svgkeep/" + name + ".outline"));
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    const QStringList want = QString::fromUtf8(recorded.readAll()).split('\n');
    const QStringList have = dump.split('\n');
    QCOMPARE(have.size(), want.size());
    for (int i = 0; i < have.size(); ++i)
        QCOMPARE(have[i], want[i]);
}

QTEST_MAIN(TestSvgDrawings)
#include "tst_svgdrawings.moc"
