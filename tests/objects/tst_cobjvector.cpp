/*
 * Checks vector objects from creation to output: rounded rectangle outlines, rectangle properties
 * under change, scale and rotation, the order of marking paths, import of PLT, SVG and DXF files,
 * and the painting of very large outlines. Most tests put a CObjVector on a 100 mm field, act on
 * it and then measure m_listPath, the list of outlines in virtual units, or the marking paths from
 * getAllData. Sizes are given in millimetres about the field centre with y upwards, while virtual
 * coordinates start at a corner with y downwards. Files to import are written to a temporary
 * folder that goes away with the test.
 */
#include <QtTest>

#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

#include "app/services/globalcfg.h"
#include "common/import_dxffixture.h"
#include "common/objects_kindfield.h"
#include "common/objects_samepath.h"
#include "jobs/builders/pathmarkwalker.h"
#include "objects/cobjvector.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

// Lets the DXF entity lists travel through QTest::addColumn and QFETCH, which store values as meta
// types. The macro has to stand outside any namespace. Points needs no such line, as Qt handles a
// QList of a known type by itself.
Q_DECLARE_METATYPE(DxfFixture::Pairs)

using Points = QList<QPointF>;

namespace {

// Virtual units per millimetre: 65535 units across the 100 mm field set by initField(100). The
// field centre, 50 mm, is therefore at 32767.5.
constexpr double kVirPerMm = 655.35;

// True when the expected points appear in this order among the vertices of
// the path's flattened outline.
bool passesInOrder(const QPainterPath& path, const Points& expected, double tol = 0.5)
{
    // Vertices of all sub-paths go into one list, in path order. Vertices that match nothing are
    // skipped, so curves may add as many as they like, but each vertex can use up only one
    // expected point. A closed outline that lists its start again at the end thus needs a second
    // vertex there. An empty list of expected points passes.
    QPolygonF all;
    for (const QPolygonF& poly : path.toSubpathPolygons())
        all << poly;
    int next = 0;
    for (const QPointF& p : all) {
        if (next < expected.size() && QLineF(p, expected.at(next)).length() <= tol)
            ++next;
    }
    return next == expected.size();
}

// Takes the smallest distance from p to any segment of the flattened outline. An empty path gives
// 1e300 and so fails every limit.
double distanceToOutline(const QPainterPath& path, const QPointF& p)
{
    double best = 1e300;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        for (int i = 0; i + 1 < poly.size(); ++i) {
            const QPointF a = poly.at(i), b = poly.at(i + 1);
            const QPointF ab = b - a;
            const double len2 = QPointF::dotProduct(ab, ab);
            // Position of the nearest point along the segment, held between its ends. For a =
            // (0,0), b = (10,0), p = (13,4) the projection is 130 / 100 = 1.3, cut to 1, and the
            // distance is 5 from b. A segment of zero length uses its start, which avoids a
            // division by zero.
            const double t = len2 > 0 ? qBound(0.0, QPointF::dotProduct(p - a, ab) / len2, 1.0) : 0.0;
            best = qMin(best, QLineF(p, a + t * ab).length());
        }
    }
    return best;
}

// Bounds in millimetres about the field centre; y points up, so fTop is larger than fBottom.
NM_RECT box(CObjBase& obj)
{
    NM_RECT r;
    obj.GetBoundingBox(r);
    return r;
}

// Kinds of the sub-paths of a marking path, runs collapsed: 'H' a hatch
// segment (two points), 'O' an outline polygon.
QString subpathPattern(const QPainterPath& path)
{
    // Only a change of kind adds a letter: hatch, hatch, outline, hatch gives "HOH". The count of
    // hatch lines, which depends on the spacing, therefore has no effect on the result.
    QString pattern;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        const QChar kind = poly.size() == 2 ? QLatin1Char('H') : QLatin1Char('O');
        if (pattern.isEmpty() || pattern.back() != kind)
            pattern += kind;
    }
    return pattern;
}

// count closed rings on the field, about elements points in all (virtual
// units), each finely divided as an imported arc is.
QList<QPainterPath> rings(int count, int elements)
{
    QList<QPainterPath> paths;
    // Integer division, so up to count - 1 points are lost from the requested total.
    const int each = elements / count;
    // The rings sit in a square grid inside 2000..62000. For 90 rings the grid is 10 x 10 with
    // cells of 6000, and the first centre is at (5000, 5000).
    const int side = int(std::ceil(std::sqrt(double(count))));
    const double cell = 60000.0 / side;
    for (int k = 0; k < count; ++k) {
        const QPointF centre(2000 + (k % side + 0.5) * cell, 2000 + (k / side + 0.5) * cell);
        QPainterPath p;
        for (int i = 0; i < each; ++i) {
            const double a = 2 * M_PI * i / each;
            // The radius swings between 0.25 and 0.35 of a cell, less than half of it, so
            // neighbouring rings do not touch. The waves give the outline slopes in many
            // directions for the pixel comparison.
            const double r = cell * (0.3 + 0.05 * std::sin(9 * a));
            const QPointF q = centre + QPointF(r * std::cos(a), r * std::sin(a));
            if (i == 0)
                p.moveTo(q);
            else
                p.lineTo(q);
        }
        p.closeSubpath();
        paths.append(p);
    }
    return paths;
}

// Draws on white at half size, so the 500 pixel image covers scene coordinates 0 to 1000 on both
// axes. The same call with the same arguments can be repeated to compare two states of one object.
QImage painted(CObjVector& obj, bool antialiased)
{
    QImage image(500, 500, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.scale(0.5, 0.5);
    obj.paint(&painter, nullptr, nullptr);
    painter.end();
    return image;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // True only when the file opened and took every byte. The folder has to exist already, since
    // opening a QFile does not create one.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

// The tests share no members; each builds its own object. What outlasts a test is the field from
// initTestCase and the error reason in GlobalCfg, which loadFailures clears for itself.
class TestCObjVector : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void roundedRect_data();
    void roundedRect();
    void rectangleKeys();
    void rectangleKeysOnOtherTypes();
    void rectangleScale_data();
    void rectangleScale();
    void rotationSurvivesRegeneration();
    void markingOrder_data();
    void markingOrder();
    void loadPltFit_data();
    void loadPltFit();
    void loadSvgKeepsProportions_data();
    void loadSvgKeepsProportions();
    void loadDxfKeepsRealSize();
    void loadDxfPoints_data();
    void loadDxfPoints();
    void loadFailures_data();
    void loadFailures();
    void largeOutlineWithoutSceneCopies_data();
    void largeOutlineWithoutSceneCopies();
};

void TestCObjVector::initTestCase()
{
    initField(100);
}

// Points in inOrder are corners and arc ends in drawing order, onOutline holds the middle of an
// arc, and inside and outside probe the filled area. In the first row the middle of the arc is at
// 100 - 70.7 = 29.3 on both axes, and (5, 5) lies about 134 from the arc centre (100, 100), beyond
// the radius of 100.
void TestCObjVector::roundedRect_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QList<double>>("radii"); // TL, TR, BR, BL
    QTest::addColumn<Points>("inOrder");
    QTest::addColumn<Points>("onOutline");
    QTest::addColumn<Points>("inside");
    QTest::addColumn<Points>("outside");

    const QRectF r(0, 0, 1000, 500);
    QTest::newRow("top-left 100")
        << r << QList<double>{100, 0, 0, 0}
        << Points{{100, 0}, {1000, 0}, {1000, 500}, {0, 500}, {0, 100}, {100, 0}}
        << Points{{100 - 100 * M_SQRT1_2, 100 - 100 * M_SQRT1_2}} << Points{{500, 250}}
        << Points{{5, 5}};
    // The vertical radius is limited to half the height: quarter ellipses of 300 x 250.
    QTest::newRow("all 300")
        << r << QList<double>{300, 300, 300, 300}
        << Points{{300, 0}, {700, 0}, {1000, 250}, {700, 500}, {300, 500}, {0, 250}, {300, 0}}
        << Points{{700 + 300 * M_SQRT1_2, 250 - 250 * M_SQRT1_2}} << Points{{500, 250}}
        << Points{{990, 10}, {10, 490}};
    // A negative radius cuts a notch: a quarter circle around the corner itself. Here (990, 10) is
    // 14 from the corner (1000, 0) and is cut away, while (880, 10) is 120 from it and stays
    // inside.
    QTest::newRow("top-right notch -100")
        << r << QList<double>{0, -100, 0, 0}
        << Points{{0, 0}, {900, 0}, {1000, 100}, {1000, 500}, {0, 500}, {0, 0}}
        << Points{{1000 - 100 * M_SQRT1_2, 100 * M_SQRT1_2}} << Points{{500, 250}, {880, 10}}
        << Points{{990, 10}};
    QTest::newRow("two notches, two rounded")
        << r << QList<double>{50, -80, 50, -80}
        << Points{{50, 0}, {920, 0}, {1000, 80}, {1000, 450}, {950, 500}, {80, 500}, {0, 420}, {0, 50}}
        << Points{} << Points{{500, 250}} << Points{{5, 495}, {995, 5}};
    // A rectangle without size must give an empty path; the point lists are not looked at in this
    // row.
    QTest::newRow("no size") << QRectF(10, 10, 0, 0) << QList<double>{50, 50, 50, 50} << Points{}
                             << Points{} << Points{} << Points{};
}

void TestCObjVector::roundedRect()
{
    QFETCH(QRectF, rect);
    QFETCH(QList<double>, radii);
    QFETCH(Points, inOrder);
    QFETCH(Points, onOutline);
    QFETCH(Points, inside);
    QFETCH(Points, outside);

    // Each radius is passed twice, as horizontal and vertical radius. With 300 on a 1000 x 500
    // rectangle the horizontal one fits into half the width, while the vertical one is held at
    // 250.
    const QPainterPath path = CObjVector::addRoundedRect(rect, radii[0], radii[0], radii[1], radii[1], radii[2],
                                                         radii[2], radii[3], radii[3], Qt::AbsoluteSize);
    if (rect.isEmpty()) {
        QVERIFY(path.isEmpty());
        return;
    }
    // Rounded or notched corners leave part of every side in place or touch it at one point, so
    // the bounds still equal the rectangle.
    QCOMPARE(path.boundingRect(), rect);
    QVERIFY(passesInOrder(path, inOrder));
    for (const QPointF& p : onOutline)
        QVERIFY2(distanceToOutline(path, p) < 1.0, qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
    for (const QPointF& p : inside)
        QVERIFY(path.contains(p));
    for (const QPointF& p : outside)
        QVERIFY(!path.contains(p));
}

void TestCObjVector::rectangleKeys()
{
    CObjVector rect;
    putOnField(&rect);
    QVERIFY(rect.AppendRectangle(10, 20, 0, 0));
    QCOMPARE(rect.getType(), int(CObjBase::TYPE_RECT));
    const QVariantMap map = rect.getProperty();
    QCOMPARE(map.value(KindKey::VectorRectWidth).toDouble(), 10.0);
    QCOMPARE(map.value(KindKey::VectorRectHeight).toDouble(), 20.0);
    QCOMPARE(map.value(KindKey::VectorRectRadius).toDouble(), 0.0);
    // The position is given in virtual units, unlike the width and height in millimetres. The left
    // edge is at -5 mm, which is 50 - 5 = 45 mm from the field edge; the top is at +10 mm, and
    // with y turned round that is 50 - 10 = 40 mm.
    QVERIFY(qAbs(map.value(KindKey::VectorRectX).toDouble() - 45 * kVirPerMm) < 0.01);
    QVERIFY(qAbs(map.value(KindKey::VectorRectY).toDouble() - 40 * kVirPerMm) < 0.01);

    // A new width regenerates with the old height, corner and radii.
    QVariantMap change{{KindKey::VectorRectWidth, 5.0}, {KindKey::VectorRectTLRadius, 1.0}};
    rect.setProperty(change, true);
    const NM_RECT b = box(rect);
    // The left edge stays at -5, so a width of 5 puts the right edge at 0. Resizing about the
    // centre would have given -2.5 to 2.5.
    QVERIFY(qAbs(b.fLeft - -5) < 1e-3 && qAbs(b.fRight - 0) < 1e-3);
    QVERIFY(qAbs(b.fTop - 10) < 1e-3 && qAbs(b.fBottom - -10) < 1e-3);
    QCOMPARE(rect.m_listPath.size(), 1);
    // The new radius of 1 mm is 655 units. A point 20 units in from the corner on both axes is
    // about 898 from the arc centre, so it is cut off if the radius was applied.
    QVERIFY(!rect.m_listPath.first().contains(QPointF(45 * kVirPerMm + 20, 40 * kVirPerMm + 20)));
}

void TestCObjVector::rectangleKeysOnOtherTypes()
{
    CObjVector line;
    putOnField(&line);
    line.AppendLine(-10, 0, 10, 0);
    // The copy keeps the old outline even if the object changes its own list afterwards, so the
    // comparison below sees any edit.
    const QList<QPainterPath> before = line.m_listPath;
    QVariantMap change{{KindKey::VectorRectWidth, 5.0}};
    line.setProperty(change, true);
    QCOMPARE(line.m_listPath, before);
}

void TestCObjVector::rectangleScale_data()
{
    QTest::addColumn<float>("sx");
    QTest::addColumn<float>("sy");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<QRectF>("expected"); // left, top, right, bottom as x, y, r, b
    QTest::addColumn<double>("tlRadius");
    QTest::addColumn<double>("trRadius");

    // A 10 x 20 mm rectangle spanning x 0..10, y -10..10, top-left radius 2 mm.
    QTest::newRow("mirror left-right in place")
        << -1.0f << 1.0f << QPointF(5, 0) << QRectF(QPointF(0, 10), QPointF(10, -10)) << 0.0 << 2.0;
    QTest::newRow("mirror top-bottom in place")
        << 1.0f << -1.0f << QPointF(5, 0) << QRectF(QPointF(0, 10), QPointF(10, -10)) << 0.0 << 0.0;
    QTest::newRow("double width about the field centre")
        << 2.0f << 1.0f << QPointF(0, 0) << QRectF(QPointF(0, 10), QPointF(20, -10)) << 2.0 << 0.0;
    // x runs 5 - 10 to 5 + 10 and y from -20 to 20. The radius stays 2 mm, as in the row before:
    // corners keep their size when the rectangle grows.
    QTest::newRow("double about its centre")
        << 2.0f << 2.0f << QPointF(5, 0) << QRectF(QPointF(-5, 20), QPointF(15, -20)) << 2.0 << 0.0;
}

void TestCObjVector::rectangleScale()
{
    QFETCH(float, sx);
    QFETCH(float, sy);
    QFETCH(QPointF, centre);
    QFETCH(QRectF, expected);
    QFETCH(double, tlRadius);
    QFETCH(double, trRadius);

    CObjVector rect;
    putOnField(&rect);
    QVariantMap radius{{KindKey::VectorRectTLRadius, 2.0}};
    rect.AppendRectangle(10, 20, 5, 0);
    // The radius is set once the rectangle exists, as rectangle keys act on an object that already
    // is one.
    rect.setProperty(radius, true);
    QVERIFY(rect.Scale(sx, sy, float(centre.x()), float(centre.y()), true));

    const NM_RECT b = box(rect);
    QVERIFY2(qAbs(b.fLeft - expected.left()) < 1e-3 && qAbs(b.fRight - expected.right()) < 1e-3,
             qPrintable(QString("x %1..%2").arg(b.fLeft).arg(b.fRight)));
    QVERIFY2(qAbs(b.fTop - expected.top()) < 1e-3 && qAbs(b.fBottom - expected.bottom()) < 1e-3,
             qPrintable(QString("y %1..%2").arg(b.fBottom).arg(b.fTop)));
    const QVariantMap map = rect.getProperty();
    // A mirror uses a factor of -1, yet the reported sizes have to stay positive.
    QVERIFY(map.value(KindKey::VectorRectWidth).toDouble() > 0);
    QVERIFY(map.value(KindKey::VectorRectHeight).toDouble() > 0);
    QVERIFY(qAbs(map.value(KindKey::VectorRectTLRadius).toDouble() - tlRadius) < 1e-4);
    QVERIFY(qAbs(map.value(KindKey::VectorRectTRRadius).toDouble() - trRadius) < 1e-4);
}

void TestCObjVector::rotationSurvivesRegeneration()
{
    CObjVector rect;
    putOnField(&rect);
    rect.AppendRectangle(10, 20, 0, 0);
    // The new width afterwards rebuilds the outline from its size, and a rebuild that forgot this
    // rotation would leave the edges level.
    rect.Rotate(30, 0, 0, true);
    QVariantMap change{{KindKey::VectorRectWidth, 30.0}};
    rect.setProperty(change, true);

    const QPolygonF poly = rect.m_listPath.first().toFillPolygon();
    QVERIFY(poly.size() >= 4);
    const QLineF top(poly.at(0), poly.at(1));
    // The remainder by 90 accepts any edge of the turned rectangle and either sense of rotation:
    // an edge at 330 degrees gives 690 mod 90 = 60, one at 30 gives 30. Without the rotation the
    // remainder would be near 0 or 90.
    QVERIFY2(qAbs(std::fmod(top.angle() + 360.0, 90.0) - 60.0) < 0.01
                 || qAbs(std::fmod(top.angle() + 360.0, 90.0) - 30.0) < 0.01,
             qPrintable(QString::number(top.angle())));
    // The first edge may be the new width of 30 mm or the kept height of 20 mm; the old width of
    // 10 mm matches neither.
    QVERIFY(qAbs(top.length() - 30 * kVirPerMm) < 1.0 || qAbs(top.length() - 20 * kVirPerMm) < 1.0);
}

void TestCObjVector::markingOrder_data()
{
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<QString>("pattern");

    // "HOHO" for two squares means that each shape is finished before the next one starts. All
    // hatching followed by all outlines would collapse to "HO". Mode 19 is mode 3 with 16 added
    // and swaps the two steps within each shape.
    QTest::newRow("hatch first") << 3 << "HOHO";
    QTest::newRow("outline first") << 19 << "OHOH";
    QTest::newRow("outline only") << 1 << "O";
    QTest::newRow("hatch only") << 2 << "H";
}

void TestCObjVector::markingOrder()
{
    QFETCH(int, fillMode);
    QFETCH(QString, pattern);

    CObjVector obj;
    putOnField(&obj);
    QVariantMap fill{{ObjKey::FillMode, fillMode}, {ObjKey::FillSpace, 1.0}, {ObjKey::FillType, 1}};
    obj.setProperty(fill, true);
    obj.AppendPolygon(QPolygonF({{-20, 10}, {-10, 10}, {-10, 0}, {-20, 0}, {-20, 10}}));
    obj.AppendPolygon(QPolygonF({{10, 10}, {20, 10}, {20, 0}, {10, 0}, {10, 10}}));

    const QVariantMap data = obj.getAllData();
    // The list travels as a bare void pointer, so this name is the only hint at its real type. The
    // check comes before the cast, and a mismatch ends the test there.
    QCOMPARE(data.value(DataKey::DataFillType).toString(), QString("QPainterPathList"));
    const auto* list = static_cast<const QList<QPainterPath>*>(data.value(DataKey::DataAll).value<void*>());
    QVERIFY(list);
    QCOMPARE(list->size(), 1);
    QCOMPARE(subpathPattern(list->first()), pattern);
}

void TestCObjVector::loadPltFit_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("plt");
    QTest::addColumn<QRectF>("expected");

    // 200 x 100 plotter units: one factor, 131.07, on both axes, centred on 13107.
    const QByteArray frame = "IN;PU0,0;PD200,0,200,100,0,100,0,0;PU;";
    QTest::newRow("wide frame") << "frame.plt" << frame << QRectF(0, 6553.5, 26214, 13107);
    QTest::newRow("suffix in capitals") << "FRAME.PLT" << frame << QRectF(0, 6553.5, 26214, 13107);
    // The longer side sets the factor: 26214 / 100 = 262.14. The width becomes 50 x 262.14 =
    // 13107, and centring it leaves 6553.5 at the left.
    QTest::newRow("tall frame") << "tall.plt" << QByteArray("IN;PU0,0;PD50,0,50,100,0,100,0,0;")
                                << QRectF(6553.5, 0, 13107, 26214);
    // The explicit length carries the NUL and bytes behind it into the array, which would
    // otherwise end at the NUL. The expected box is that of the plain frame, so the PD after the
    // NUL must not widen it.
    QTest::newRow("line breaks and NUL")
        << "crlf.plt" << QByteArray("IN;PU0,0;\r\nPD200,0,\r\n200,100,0,100,0,0;\0PD999,999;", 48)
        << QRectF(0, 6553.5, 26214, 13107);
    // An SVG editor's plot export ends with IN: 4000 x 2000 plotter units
    // (100 mm x 50 mm at 40 units a mm) fitted into the 40 % box, 40 x 20 mm.
    QTest::newRow("closing IN") << "export.plt"
                                << QByteArray("IN;SP1;PU0,0;PD4000,0,4000,2000,0,2000,0,0;SP0;IN;")
                                << QRectF(0, 6553.5, 26214, 13107);
}

void TestCObjVector::loadPltFit()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, plt);
    QFETCH(QRectF, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QVERIFY(writeFile(path, plt));
    CObjVector obj;
    putOnField(&obj);
    QVERIFY(obj.LoadFile(path, 0));
    QCOMPARE(obj.m_listPath.size(), 1);
    const QRectF b = obj.m_listPath.first().boundingRect();
    // Position and size are both checked, so a drawing with the right scale that is not centred in
    // its box fails too.
    QVERIFY2(qAbs(b.left() - expected.left()) < 0.1 && qAbs(b.top() - expected.top()) < 0.1
                 && qAbs(b.width() - expected.width()) < 0.1 && qAbs(b.height() - expected.height()) < 0.1,
             qPrintable(QString("%1 %2 %3 %4").arg(b.left()).arg(b.top()).arg(b.width()).arg(b.height())));
}

void TestCObjVector::loadSvgKeepsProportions_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("pageW");
    QTest::addColumn<int>("pageH");
    QTest::addColumn<QSizeF>("expected");

    // One factor for both axes: a 200 x 100 page covers 26214 x 13107.
    QTest::newRow("wide page") << "wide.svg" << 200 << 100 << QSizeF(26214, 13107);
    // Factor 26214 / 100 = 262.14 from the height, which gives a width of 50 x 262.14 = 13107.
    QTest::newRow("tall page, suffix in capitals") << "TALL.SVG" << 50 << 100 << QSizeF(13107, 26214);
    QTest::newRow("square page") << "square.svg" << 80 << 80 << QSizeF(26214, 26214);
}

void TestCObjVector::loadSvgKeepsProportions()
{
    QFETCH(QString, fileName);
    QFETCH(int, pageW);
    QFETCH(int, pageH);
    QFETCH(QSizeF, expected);

    QTemporaryDir dir;
    // The rectangle fills the page, so the bounds of the outline are those of the page. The circle
    // lies wholly inside it and cannot widen them. Its radius is an integer division: a 50 x 100
    // page gives 50 / 4 = 12.
    const QByteArray svg = QString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                                   "<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\"/>"
                                   "<circle cx=\"%3\" cy=\"%4\" r=\"%5\"/></svg>")
                               .arg(pageW).arg(pageH).arg(pageW / 2).arg(pageH / 2).arg(qMin(pageW, pageH) / 4)
                               .toUtf8();
    QVERIFY(writeFile(dir.filePath(fileName), svg));
    CObjVector obj;
    putOnField(&obj);
    QVERIFY(obj.LoadFile(dir.filePath(fileName), 0));
    QCOMPARE(obj.m_listPath.size(), 1);
    const QRectF b = obj.m_listPath.first().boundingRect();
    QVERIFY2(qAbs(b.width() - expected.width()) < 1 && qAbs(b.height() - expected.height()) < 1,
             qPrintable(QString("%1 x %2").arg(b.width()).arg(b.height())));
    // The circle stays round.
    const QList<QPolygonF> parts = obj.m_listPath.first().toSubpathPolygons();
    QCOMPARE(parts.size(), 2);
    // Sub-paths follow the order of the elements in the file, so the rectangle is at 0 and the
    // circle at 1. Separate factors for the two axes would turn the circle into an ellipse.
    const QRectF circle = parts.at(1).boundingRect();
    QVERIFY(qAbs(circle.width() - circle.height()) < 1);
}

void TestCObjVector::loadDxfKeepsRealSize()
{
    QTemporaryDir dir;
    DxfFixture::Pairs square;
    square << DxfFixture::line(0, 0, 10, 0) << DxfFixture::line(10, 0, 10, 10) << DxfFixture::line(10, 10, 0, 10)
           << DxfFixture::line(0, 10, 0, 0);
    const QString path = DxfFixture::write(dir, "Square.DXF", DxfFixture::document(square));
    CObjVector obj;
    putOnField(&obj);
    QVERIFY2(obj.LoadFile(path, 0), qPrintable(GlobalCfg::getInstance()->m_strErrReason));
    QVERIFY(!obj.m_listPath.isEmpty());
    QRectF b;
    // The drawing may come as several paths, so their bounds are united. Unlike PLT and SVG, it is
    // not fitted into a box: 10 mm stay 10 x 655.35 = 6553.5 units.
    for (const QPainterPath& p : obj.m_listPath)
        b |= p.boundingRect();
    QVERIFY2(qAbs(b.width() - 10 * kVirPerMm) < 1 && qAbs(b.height() - 10 * kVirPerMm) < 1,
             qPrintable(QString("%1 x %2").arg(b.width()).arg(b.height())));
}

// DXF POINT entities are dots of the drawing: each is a sub-path of its own
// in the outline and in what is marked. Expected figures by hand from the
// entities (a CAD reader's extents of lines and points, in mm; 655.35
// virtual units a mm).
void TestCObjVector::loadDxfPoints_data()
{
    QTest::addColumn<DxfFixture::Pairs>("entities");
    QTest::addColumn<QSizeF>("sizeMm");
    QTest::addColumn<int>("subpaths");
    QTest::addColumn<int>("dots");

    // Pairs of DXF group code and value: 0 is the entity type, 8 the layer, and 10, 20 and 30 are
    // x, y and z.
    const DxfFixture::Pairs point5{{0, "POINT"}, {8, "0"}, {10, "5"}, {20, "5"}, {30, "0"}};
    const DxfFixture::Pairs point10{{0, "POINT"}, {8, "0"}, {10, "10"}, {20, "10"}, {30, "0"}};
    QTest::newRow("a lone point") << point5 << QSizeF(0, 0) << 1 << 1;
    // The line runs along y = 0 up to x = 10 and the farther point is at (10, 10), so the extents
    // are 10 x 10. The line and the two points make three sub-paths, two of them dots.
    QTest::newRow("a line and two points") << DxfFixture::line(0, 0, 10, 0) + point5 + point10 << QSizeF(10, 10)
                                           << 3 << 2;
    QTest::newRow("points only") << point5 + point10 << QSizeF(5, 5) << 2 << 2;
}

void TestCObjVector::loadDxfPoints()
{
    QFETCH(DxfFixture::Pairs, entities);
    QFETCH(QSizeF, sizeMm);
    QFETCH(int, subpaths);
    QFETCH(int, dots);

    QTemporaryDir dir;
    const QString path = DxfFixture::write(dir, "points.dxf", DxfFixture::document(entities));
    CObjVector obj;
    putOnField(&obj);
    QVERIFY2(obj.LoadFile(path, 0), qPrintable(GlobalCfg::getInstance()->m_strErrReason));
    // Uniting bounding rectangles as in loadDxfKeepsRealSize would not do here: QRectF leaves a
    // rectangle of zero width and height out of a union, and a dot's would be lost.
    const QRectF b = CObjBase::outlineBounds(obj.m_listPath);
    QVERIFY2(qAbs(b.width() - sizeMm.width() * kVirPerMm) < 1 && qAbs(b.height() - sizeMm.height() * kVirPerMm) < 1,
             qPrintable(QString("%1 x %2").arg(b.width()).arg(b.height())));

    const QVariantMap data = obj.getAllData();
    const auto* list = static_cast<const QList<QPainterPath>*>(data.value(DataKey::DataAll).value<void*>());
    QVERIFY(list);
    QCOMPARE(list->size(), 1);
    int moves = 0;
    int onePlace = 0;
    for (const QPolygonF& part : list->first().toSubpathPolygons()) {
        ++moves;
        // Adds 1 for each sub-path that marksDot accepts. The total is compared apart from the
        // number of sub-paths, so a dot lost and a line wrongly taken for a dot both show.
        onePlace += marksDot(part);
    }
    QCOMPARE(moves, subpaths);
    QCOMPARE(onePlace, dots);
}

void TestCObjVector::loadFailures_data()
{
    QTest::addColumn<QString>("fileName"); // relative to a temporary folder; "" for none
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("loadName");

    const QByteArray frame = "IN;PU0,0;PD200,0,200,100,0,100,0,0;";
    // In this row and the next the content is a valid plot, so only the file name can be the
    // reason for the refusal.
    QTest::newRow("suffix only inside the name") << "frame.plt.txt" << frame << "frame.plt.txt";
    QTest::newRow("extension in a folder name") << "a.svg/notes.txt" << frame << "a.svg/notes.txt";
    QTest::newRow("no such file") << "" << QByteArray() << "missing.plt";
    QTest::newRow("PLT without a drawing") << "empty.plt" << QByteArray("IN;SP1;") << "empty.plt";
    // The data stops inside the last coordinate pairs, without the closing semicolon. The part
    // before it could be drawn, but the load has to fail as a whole.
    QTest::newRow("PLT cut short") << "cut.plt" << QByteArray("IN;PU0,0;PD200,0,200,100,0,10") << "cut.plt";
    // The first LINE is complete and the second ends after its layer, with neither coordinates nor
    // an end of the section.
    QTest::newRow("DXF cut inside its entities")
        << "cut.dxf" << QByteArray("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n0\nLINE\n8\n0\n")
        << "cut.dxf";
    QTest::newRow("SVG that does not parse") << "broken.svg" << QByteArray("<svg><path d=") << "broken.svg";
    QTest::newRow("DXF that does not parse") << "broken.dxf" << QByteArray("not a dxf") << "broken.dxf";
}

void TestCObjVector::loadFailures()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, loadName);

    QTemporaryDir dir;
    if (!fileName.isEmpty()) {
        // The name may contain a folder, as in "a.svg/notes.txt", which has to exist before the
        // file can be written. The row with an empty name writes nothing, so its load meets a
        // missing file.
        QDir(dir.path()).mkpath(QFileInfo(dir.filePath(fileName)).path());
        QVERIFY(writeFile(dir.filePath(fileName), content));
    }
    CObjVector obj;
    putOnField(&obj);
    // The reason lives in a shared instance and may still hold the text of an earlier row, which
    // would let the last check pass without a new message.
    GlobalCfg::getInstance()->m_strErrReason.clear();
    QVERIFY(!obj.LoadFile(dir.filePath(loadName), 0));
    // A failed load must not leave part of a drawing behind.
    QVERIFY(obj.m_listPath.isEmpty());
    QVERIFY(!GlobalCfg::getInstance()->m_strErrReason.isEmpty());
}

void TestCObjVector::largeOutlineWithoutSceneCopies_data()
{
    QTest::addColumn<int>("paths");
    QTest::addColumn<int>("elements");
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<int>("useType");
    QTest::addColumn<bool>("antialiased");
    QTest::addColumn<bool>("late");
    // Well over the limit, so that the points rings loses to its integer division cannot bring the
    // outline back below it.
    const int large = CObjBase::kMaxSceneCopyElements + 20000;
    QTest::newRow("one path, hairline") << 1 << large << FillModeBit::Outline << 0 << false << true;
    QTest::newRow("many paths, antialiased") << 90 << large << FillModeBit::Outline << 0 << true << true;
    QTest::newRow("pen of two scene units") << 3 << large << FillModeBit::Outline << 1 << true << true;
    // The brackets are needed because << binds more tightly than |.
    QTest::newRow("filled") << 4 << large << (FillModeBit::Outline | FillModeBit::Hatch) << 0 << false << true;
    QTest::newRow("filled in the pen colour") << 4 << large << 4 << 0 << false << true;
    QTest::newRow("small: copies made at once") << 3 << 3000 << FillModeBit::Outline << 0 << false << false;
}

void TestCObjVector::largeOutlineWithoutSceneCopies()
{
    // A large outline is drawn from its virtual paths through the scene
    // scale; what it draws, its scene box and the copies made when asked
    // for are those of the copies made at once.
    QFETCH(int, paths);
    QFETCH(int, elements);
    QFETCH(int, fillMode);
    QFETCH(int, useType);
    QFETCH(bool, antialiased);
    QFETCH(bool, late);
    CObjVector obj;
    putOnField(&obj);
    // The mode and the paths are set directly on the members, so no other call has prepared scene
    // paths. createPathForScene below is what decides between making the copies now and leaving
    // them pending.
    obj.m_nFillMode = fillMode;
    obj.setUseType(useType);
    obj.m_listPath = rings(paths, elements);
    obj.createPathForScene();
    QCOMPARE(obj.m_bScenePathsPending, late);
    QCOMPARE(obj.m_listScenePath.isEmpty(), late);

    // Reference copies, made here by mapping each virtual path through the scene scale,
    // independently of those the object makes for itself.
    const QTransform t = obj.sceneScale();
    QList<QPainterPath> copies;
    QPainterPath sum;
    for (const QPainterPath& p : qAsConst(obj.m_listPath)) {
        copies.append(t.map(p));
        sum.addPath(copies.last());
    }
    // The scene box is the outline with 2 units added on every side. It is read while the copies
    // are still pending in the late rows.
    QCOMPARE(obj.boundingRect(), sum.boundingRect().adjusted(-2, -2, 2, 2));
    // This picture has to be taken before scenePaths() is called below, because that call makes
    // the copies and clears the pending flag. Taken later, both pictures would come from copies
    // and the comparison would prove nothing.
    const QImage before = painted(obj, antialiased);

    QVERIFY(sameElements(obj.scenePaths(), copies));
    QVERIFY(!obj.m_bScenePathsPending);
    QVERIFY(sameElements(obj.pathScene(), sum));
    const QImage after = painted(obj, antialiased);
    // No pixel may differ, even with antialiasing. The differences are counted rather than
    // stopping at the first, so a failure message shows how far apart the pictures are.
    int differing = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x)
            differing += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
    }
    QVERIFY2(differing == 0, qPrintable(QString::number(differing) + " pixels differ"));
}

// The include below brings in the code moc generates for the test class, which is needed here
// because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestCObjVector)
#include "tst_cobjvector.moc"
