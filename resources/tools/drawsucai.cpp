// Draws the material library's starter set: simple drawings (HPGL, .plt) and
// small pictures (.png) in the six group folders of resources/appfolder/sucai/,
// and the library's expand and collapse buttons into resources/images/images/.
// Build and run once by hand; the files are committed:
//   g++ -std=c++17 -fPIC drawsucai.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/drawsucai
//   QT_QPA_PLATFORM=offscreen /tmp/drawsucai ..
// (the argument is the resources folder).
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTextStream>
#include <QTransform>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// HPGL plotter units per millimetre.
constexpr double kUnitsPerMm = 40.0;
const QColor kInk(0x3A, 0x46, 0x5A);

// The resources folder. main sets it before calling any group, because the output paths are built
// from it.
QString g_root;

// Drawings are built in millimetres with Y down (Qt's way) and written with
// Y negated, because HPGL's Y axis points up.
void writePlt(const QString& group, const QString& name, const QPainterPath& drawing)
{
    const QString dir = g_root + "/appfolder/sucai/" + group;
    QDir().mkpath(dir);
    QFile file(dir + "/" + name + ".plt");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    QTextStream out(&file);
    out << "IN;SP1;";
    // Scaling happens while the curves are flattened, so they are split into segments at plotter
    // resolution (40 units per mm) and not at millimetre size.
    const QList<QPolygonF> polys = drawing.toSubpathPolygons(QTransform::fromScale(kUnitsPerMm, kUnitsPerMm));
    for (const QPolygonF& poly : polys) {
        // A subpath with a single point has no stroke to draw.
        if (poly.size() < 2)
            continue;
        // Coordinates are rounded to whole units and Y is negated here: the point (20, 20) mm
        // becomes 800,-800.
        QPoint last(qRound(poly.first().x()), -qRound(poly.first().y()));
        out << "PU" << last.x() << ',' << last.y() << ";PD";
        bool first = true;
        for (int i = 1; i < poly.size(); ++i) {
            const QPoint p(qRound(poly[i].x()), -qRound(poly[i].y()));
            // Points that round to the same unit as the last one written are dropped. The final
            // point is written even then, so PD is followed by at least one coordinate pair and
            // the stroke reaches its end.
            if (p == last && i != poly.size() - 1)
                continue;
            // The first pair follows PD directly and later ones get a leading comma, giving for
            // example PU0,0;PD40,0,40,-40;
            out << (first ? "" : ",") << p.x() << ',' << p.y();
            first = false;
            last = p;
        }
        out << ';';
    }
    out << "PU;SP0;\n";
}

// Shared by the library pictures and the buttons. The drawer gets the side length and works in
// fractions of it; a failed save ends the program through qFatal.
void writePng(const QString& dir, const QString& name, int size, const std::function<void(QPainter&, double)>& draw)
{
    QDir().mkpath(dir);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, size);
    p.end();
    if (!image.save(dir + "/" + name + ".png"))
        qFatal("cannot write %s", qPrintable(name));
}

void picture(const QString& group, const QString& name, const std::function<void(QPainter&, double)>& draw)
{
    writePng(g_root + "/appfolder/sucai/" + group, name, 96, draw);
}

// A polyline through at(t) for steps + 1 values of t from 0 to tEnd.
QPainterPath curve(double tEnd, int steps, const std::function<QPointF(double)>& at)
{
    QPainterPath path;
    for (int i = 0; i <= steps; ++i) {
        // tEnd is a double and is multiplied first, so the division isn't an integer one. steps
        // must be at least 1, since 0 would divide zero by zero.
        const QPointF p = at(tEnd * i / steps);
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    return path;
}

// A closed curve through r(t) for t in [0, 2 pi).
QPainterPath polar(const std::function<double(double)>& r, double cx, double cy, int steps = 180)
{
    // The last sample, at 2 pi, falls on the first one up to rounding, provided r has the same
    // value at both ends; closing the subpath then joins them.
    QPainterPath path =
        curve(2 * kPi, steps, [&](double t) { return QPointF(cx + r(t) * std::cos(t), cy + r(t) * std::sin(t)); });
    path.closeSubpath();
    return path;
}

// Corners run clockwise on the screen from startDeg, because Y points down. The first corner is
// repeated at the end, as addPolygon doesn't close a path by itself.
QPolygonF regular(int corners, double radius, double cx, double cy, double startDeg)
{
    QPolygonF poly;
    for (int i = 0; i < corners; ++i) {
        const double a = (startDeg + 360.0 * i / corners) * kPi / 180.0;
        poly << QPointF(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    poly << poly.first();
    return poly;
}

QPainterPath star(int points, double outer, double inner, double cx, double cy)
{
    QPolygonF poly;
    // Even corners lie on the outer radius and odd ones on the inner. They are 180 / points
    // degrees apart, 36 for five points, and begin at -90, which is straight up.
    for (int i = 0; i < points * 2; ++i) {
        const double r = (i % 2) ? inner : outer;
        const double a = (-90.0 + 180.0 * i / points) * kPi / 180.0;
        poly << QPointF(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    poly << poly.first();
    QPainterPath path;
    path.addPolygon(poly);
    return path;
}

QPainterPath heart(double size, double cx, double cy)
{
    QPainterPath path = curve(2 * kPi, 120, [&](double t) {
        const double x = 16 * std::pow(std::sin(t), 3);
        const double y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        // The formula has Y up, hence the minus. It spans 32 units across and reaches 17 below its
        // origin, so size 40 at (20, 20) is about 37.6 mm wide with its tip at y = 40. (cx, cy) is
        // the formula's origin, not the middle of the height.
        return QPointF(cx + x * size / 34, cy - y * size / 34);
    });
    path.closeSubpath();
    return path;
}

// Strokes of width w with round ends, as one outline.
QPainterPath outline(const QPainterPath& strokes, double w)
{
    QPainterPathStroker stroker;
    stroker.setWidth(w);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The strokes become closed contours that can be written as plotter lines; simplified()
    // removes the crossing edges where strokes overlap.
    return stroker.createStroke(strokes).simplified();
}

// The result stays open; a closed figure has to repeat its first point.
QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    return path;
}

// A small single-stroke capital alphabet on a 4 x 6 mm cell.
QPainterPath glyph(QChar c)
{
    QPainterPath p;
    // Y runs down from 0 at the top of the cell to 6 at the base. Only the letters listed have
    // strokes.
    switch (c.unicode()) {
    case 'E':
        p.addPath(polyline({{4, 0}, {0, 0}, {0, 6}, {4, 6}}));
        p.addPath(polyline({{0, 3}, {3, 3}}));
        break;
    case 'H':
        p.addPath(polyline({{0, 0}, {0, 6}}));
        p.addPath(polyline({{4, 0}, {4, 6}}));
        p.addPath(polyline({{0, 3}, {4, 3}}));
        break;
    case 'I':
        p.addPath(polyline({{2, 0}, {2, 6}}));
        p.addPath(polyline({{1, 0}, {3, 0}}));
        p.addPath(polyline({{1, 6}, {3, 6}}));
        break;
    case 'K':
        p.addPath(polyline({{0, 0}, {0, 6}}));
        p.addPath(polyline({{4, 0}, {0, 3.6}}));
        // The leg starts almost on the arm, which passes x = 1.4 at y = 2.34.
        p.addPath(polyline({{1.4, 2.4}, {4, 6}}));
        break;
    case 'L':
        p.addPath(polyline({{0, 0}, {0, 6}, {4, 6}}));
        break;
    case 'O':
        p.addEllipse(QRectF(0, 0, 4, 6));
        break;
    case 'V':
        p.addPath(polyline({{0, 0}, {2, 6}, {4, 0}}));
        break;
    // Other characters give an empty path. word() still advances past them, so they leave a gap.
    default:
        break;
    }
    return p;
}

QPainterPath word(const QString& text, double height)
{
    QPainterPath strokes;
    double x = 0;
    for (QChar c : text) {
        strokes.addPath(QTransform::fromTranslate(x, 0).map(glyph(c)));
        // The cell's width of 4 plus a gap of 1.5.
        x += 5.5;
    }
    // Letters are scaled before they are stroked, so the line width depends on height alone: at 12
    // mm the cells double in size and the strokes are 1.92 mm wide. Half a stroke sticks out
    // beyond the nominal height at the top and at the bottom.
    return outline(QTransform::fromScale(height / 6, height / 6).map(strokes), height * 0.16);
}

// --- the groups -----------------------------------------------------------------

void basics()
{
    writePlt("jichu", "star", star(5, 20, 8, 20, 20));
    writePlt("jichu", "heart", heart(40, 20, 20));

    QPainterPath ring;
    ring.addEllipse(QPointF(20, 20), 20, 20);
    ring.addEllipse(QPointF(20, 20), 17, 17);
    writePlt("jichu", "frame_round", ring);

    QPainterPath frame;
    frame.addRoundedRect(QRectF(0, 0, 50, 34), 5, 5);
    frame.addRoundedRect(QRectF(3, 3, 44, 28), 3, 3);
    writePlt("jichu", "frame_rect", frame);

    QPainterPath arrow;
    arrow.addPolygon(QPolygonF({{0, 8}, {26, 8}, {26, 0}, {40, 13}, {26, 26}, {26, 18}, {0, 18}, {0, 8}}));
    writePlt("jichu", "arrow", arrow);

    // Twelve teeth with sloped flanks, and a bore.
    QPolygonF gear;
    const int teeth = 12;
    for (int i = 0; i < teeth; ++i) {
        const double a = 2 * kPi * i / teeth;
        // A tooth and its gap take 30 degrees. The pairs below are fractions of that and a radius:
        // the flank rises from 0 to 4.5 degrees, the tip runs to 13.5, the other flank falls to
        // 18, and the rest up to 30 is the root.
        const double step = 2 * kPi / teeth;
        for (const auto& [da, r] : std::vector<std::pair<double, double>>{
                 {0.0, 15.0}, {0.15, 19.0}, {0.45, 19.0}, {0.6, 15.0}}) {
            gear << QPointF(20 + r * std::cos(a + da * step), 20 + r * std::sin(a + da * step));
        }
    }
    gear << gear.first();
    QPainterPath gearPath;
    gearPath.addPolygon(gear);
    gearPath.addEllipse(QPointF(20, 20), 5, 5);
    writePlt("jichu", "gear", gearPath);

    QPainterPath hexagon;
    // Starting at 30 degrees puts corners at 90 and 270, so the hexagon stands on a point.
    hexagon.addPolygon(regular(6, 20, 20, 20, 30));
    writePlt("jichu", "hexagon", hexagon);

    picture("jichu", "badge", [](QPainter& p, double s) {
        p.setPen(QPen(kInk, s * 0.06));
        p.setBrush(QColor(0xF2, 0xC1, 0x4E));
        p.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // A five-pointed star reaches 0.28 s above its centre but only about 0.23 s below it, so
        // the centre sits slightly under the middle of the disc.
        QPainterPath st = star(5, s * 0.28, s * 0.12, s * 0.5, s * 0.52);
        p.drawPath(st);
    });
}

void plants()
{
    QPainterPath leaf;
    leaf.moveTo(0, 40);
    leaf.cubicTo(0, 10, 20, 0, 40, 0);
    leaf.cubicTo(40, 20, 30, 40, 0, 40);
    leaf.addPath(outline(polyline({{4, 36}, {30, 10}}), 0.6));
    writePlt("zhiwu", "leaf", leaf);

    // The sine's absolute value drops to zero five times in a full turn, which gives five petals
    // between the radii 8 and 20 mm. Both ends of the curve have radius 8, so it closes without a
    // step.
    QPainterPath flower = polar([](double t) { return 8 + 12 * std::abs(std::sin(2.5 * t)); }, 20, 20, 240);
    flower.addEllipse(QPointF(20, 20), 4, 4);
    writePlt("zhiwu", "flower", flower);

    QPainterPath tree;
    tree.addPolygon(QPolygonF({{20, 0}, {32, 14}, {26, 14}, {36, 26}, {28, 26}, {40, 40}, {23, 40}, {23, 48},
                               {17, 48}, {17, 40}, {0, 40}, {12, 26}, {4, 26}, {14, 14}, {8, 14}, {20, 0}}));
    writePlt("zhiwu", "tree", tree);

    // Four hearts round a centre, and a stem.
    QPainterPath clover;
    for (int i = 0; i < 4; ++i) {
        QTransform t;
        // The transforms act on the heart in reverse order of these calls: it moves up by 10,
        // turns about the origin, then goes to (20, 20). The tip of a size 18 heart is 9 below its
        // origin, so it ends 1 mm from the clover's centre.
        t.translate(20, 20);
        t.rotate(90 * i + 45);
        t.translate(0, -10);
        clover.addPath(t.map(heart(18, 0, 0)));
    }
    clover = clover.simplified();
    clover.addPath(outline(polyline({{20, 22}, {24, 34}, {30, 40}}), 1.2));
    writePlt("zhiwu", "clover", clover.simplified());

    picture("zhiwu", "tulip", [](QPainter& p, double s) {
        p.setPen(QPen(QColor(0x3C, 0x8D, 0x40), s * 0.05, Qt::SolidLine, Qt::RoundCap));
        // The stem starts inside the bloom, which is painted later and covers its upper end.
        p.drawLine(QPointF(s * 0.5, s * 0.45), QPointF(s * 0.5, s * 0.94));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x4C, 0xAF, 0x50));
        QPainterPath leaf;
        leaf.moveTo(s * 0.5, s * 0.9);
        leaf.quadTo(s * 0.18, s * 0.8, s * 0.2, s * 0.55);
        leaf.quadTo(s * 0.42, s * 0.65, s * 0.5, s * 0.9);
        p.drawPath(leaf);
        p.setBrush(QColor(0xE5, 0x4B, 0x6A));
        QPainterPath bloom;
        bloom.moveTo(s * 0.28, s * 0.12);
        bloom.lineTo(s * 0.39, s * 0.24);
        bloom.lineTo(s * 0.5, s * 0.08);
        bloom.lineTo(s * 0.61, s * 0.24);
        bloom.lineTo(s * 0.72, s * 0.12);
        bloom.cubicTo(s * 0.76, s * 0.36, s * 0.68, s * 0.5, s * 0.5, s * 0.5);
        bloom.cubicTo(s * 0.32, s * 0.5, s * 0.24, s * 0.36, s * 0.28, s * 0.12);
        p.drawPath(bloom);
    });
}

void animals()
{
    QPainterPath fish;
    fish.moveTo(0, 15);
    fish.cubicTo(8, 2, 26, 2, 34, 15);
    fish.lineTo(44, 6);
    fish.lineTo(42, 15);
    fish.lineTo(44, 24);
    fish.lineTo(34, 15);
    fish.cubicTo(26, 28, 8, 28, 0, 15);
    fish.addEllipse(QPointF(8, 13), 1.8, 1.8);
    writePlt("dongwu", "fish", fish);

    QPainterPath cat;
    QPainterPath head;
    head.addEllipse(QPointF(20, 24), 16, 14);
    QPainterPath ears;
    ears.addPolygon(QPolygonF({{6, 18}, {8, 2}, {18, 11}, {6, 18}}));
    ears.addPolygon(QPolygonF({{34, 18}, {32, 2}, {22, 11}, {34, 18}}));
    // Uniting drops the lines where the ears enter the head. The eyes and nose are added only
    // afterwards, because a union with the head would swallow them.
    cat = head.united(ears);
    cat.addEllipse(QPointF(14, 21), 2.2, 3);
    cat.addEllipse(QPointF(26, 21), 2.2, 3);
    cat.addPolygon(QPolygonF({{18, 27}, {22, 27}, {20, 29.5}, {18, 27}}));
    writePlt("dongwu", "cat", cat);

    // The butterfly curve, scaled to about 40 mm.
    const QPainterPath butterfly = curve(2 * kPi, 360, [](double t) {
        // r can be negative, which puts the point on the opposite side of the centre: at t = 0 it
        // is -1, so the curve starts at x = 15.5. It has the same value at 2 pi, so the curve ends
        // where it began.
        const double r = std::exp(std::sin(t)) - 2 * std::cos(4 * t);
        return QPointF(20 + 4.5 * r * std::cos(t), 20 - 4.5 * r * std::sin(t));
    });
    writePlt("dongwu", "butterfly", butterfly);

    // A shell spiral on a foot.
    QPainterPath snail;
    // The radius grows by 2.4 mm per radian, so successive turns are about 15 mm apart over 1.6
    // turns.
    const QPainterPath shell = curve(3.2 * kPi, 200, [](double t) {
        return QPointF(22 + (2 + 2.4 * t) * std::cos(t), 18 + (2 + 2.4 * t) * std::sin(t));
    });
    snail.addPath(outline(shell, 1.2));
    QPainterPath foot;
    foot.moveTo(0, 34);
    foot.cubicTo(2, 28, 8, 30, 10, 34);
    foot.lineTo(46, 34);
    foot.cubicTo(46, 38, 2, 38, 0, 34);
    snail.addPath(foot);
    snail.addPath(outline(polyline({{4, 30}, {1, 22}}), 0.8));
    snail.addPath(outline(polyline({{6, 30}, {6, 21}}), 0.8));
    writePlt("dongwu", "snail", snail.simplified());

    picture("dongwu", "paw", [](QPainter& p, double s) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x8D, 0x5A, 0x3B));
        p.drawEllipse(QRectF(s * 0.27, s * 0.5, s * 0.46, s * 0.38));
        p.drawEllipse(QRectF(s * 0.1, s * 0.3, s * 0.17, s * 0.22));
        p.drawEllipse(QRectF(s * 0.28, s * 0.12, s * 0.17, s * 0.24));
        p.drawEllipse(QRectF(s * 0.55, s * 0.12, s * 0.17, s * 0.24));
        p.drawEllipse(QRectF(s * 0.73, s * 0.3, s * 0.17, s * 0.22));
    });
}

void people()
{
    QPainterPath figure;
    figure.addEllipse(QPointF(20, 6), 5, 5);
    QPainterPath limbs;
    limbs.addPath(polyline({{20, 11}, {20, 30}}));
    limbs.addPath(polyline({{8, 18}, {20, 15}, {32, 18}}));
    limbs.addPath(polyline({{11, 44}, {20, 30}, {29, 44}}));
    // The head's lowest point is y = 11, where the body line starts. The stroke's round end
    // reaches up to 9.8, so the two overlap and the union joins them.
    figure = figure.united(outline(limbs, 2.4));
    writePlt("renwu", "figure", figure);

    QPainterPath runner;
    runner.addEllipse(QPointF(26, 6), 5, 5);
    QPainterPath run;
    run.addPath(polyline({{24, 12}, {19, 28}}));
    run.addPath(polyline({{10, 18}, {17, 15}, {24, 15}, {32, 22}}));
    run.addPath(polyline({{8, 40}, {12, 33}, {19, 28}, {26, 36}, {24, 44}}));
    runner = runner.united(outline(run, 2.4));
    writePlt("renwu", "runner", runner);

    QPainterPath smiley;
    smiley.addEllipse(QPointF(20, 20), 20, 20);
    smiley.addEllipse(QPointF(20, 20), 18, 18);
    smiley.addEllipse(QPointF(13, 15), 2.5, 3.5);
    smiley.addEllipse(QPointF(27, 15), 2.5, 3.5);
    QPainterPath mouth;
    // Starts a subpath at the arc's first point; without it arcTo would draw a line from the
    // path's origin. From 200 degrees the arc runs 140 counter-clockwise through 270, the bottom,
    // which makes a smile.
    mouth.arcMoveTo(QRectF(9, 9, 22, 22), 200);
    mouth.arcTo(QRectF(9, 9, 22, 22), 200, 140);
    smiley.addPath(outline(mouth, 2));
    writePlt("renwu", "smiley", smiley);

    picture("renwu", "person", [](QPainter& p, double s) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x15, 0x76, 0xC3));
        p.drawEllipse(QPointF(s * 0.5, s * 0.27), s * 0.16, s * 0.16);
        QPainterPath body;
        body.moveTo(s * 0.14, s * 0.94);
        body.cubicTo(s * 0.14, s * 0.56, s * 0.3, s * 0.47, s * 0.5, s * 0.47);
        body.cubicTo(s * 0.7, s * 0.47, s * 0.86, s * 0.56, s * 0.86, s * 0.94);
        body.closeSubpath();
        p.drawPath(body);
    });
}

void patterns()
{
    // Four turns about 5 mm apart, as the radius grows by 0.8 mm per radian up to about 20 mm.
    const QPainterPath spiral =
        curve(8 * kPi, 300, [](double t) { return QPointF(20 + 0.8 * t * std::cos(t), 20 + 0.8 * t * std::sin(t)); });
    writePlt("tuxin", "spiral", spiral);

    // A hypotrochoid: a wheel of radius 3 rolling inside one of radius 5.
    const QPainterPath rosette = curve(6 * kPi, 420, [](double t) {
        // (R - r) / r is 2/3, so the curve closes only after three full turns, hence the 6 pi
        // above. It reaches at most R - r + d = 7 units from the centre, or 19.6 mm after scaling.
        const double R = 5, r = 3, d = 5;
        const double x = (R - r) * std::cos(t) + d * std::cos((R - r) / r * t);
        const double y = (R - r) * std::sin(t) - d * std::sin((R - r) / r * t);
        return QPointF(20 + 2.8 * x, 20 + 2.8 * y);
    });
    writePlt("tuxin", "rosette", rosette);

    QPainterPath wave;
    // Here the curve's parameter is x itself in millimetres: four periods of 15 mm over 60 mm,
    // sampled every 0.5 mm, with the rows centred on y = 6, 14 and 22.
    for (int row = 0; row < 3; ++row)
        wave.addPath(curve(60, 120, [row](double x) { return QPointF(x, 6 + row * 8 + 3 * std::sin(x * 2 * kPi / 15)); }));
    writePlt("tuxin", "wave", wave);

    QPainterPath diamonds;
    // The radii are 20, 15, 10 and 5 mm. Starting at 90 degrees puts the corners on the axes, so
    // the squares stand on a point.
    for (int i = 0; i < 4; ++i)
        diamonds.addPolygon(regular(4, 20 - 5 * i, 20, 20, 90));
    writePlt("tuxin", "diamonds", diamonds);

    picture("tuxin", "mandala", [](QPainter& p, double s) {
        p.translate(s / 2, s / 2);
        const QColor colours[] = {QColor(0x15, 0x76, 0xC3), QColor(0x2E, 0xA0, 0x8C), QColor(0xF2, 0xC1, 0x4E)};
        for (int ring = 0; ring < 3; ++ring) {
            p.setPen(Qt::NoPen);
            p.setBrush(colours[ring]);
            const double r = s * (0.44 - ring * 0.13);
            for (int i = 0; i < 8; ++i) {
                // Saving and restoring keeps one petal's rotation from adding to the next.
                p.save();
                // Petals are 45 degrees apart and each ring is turned by a further 22.5, so the
                // second ring's petals point between those of the first.
                p.rotate(45 * i + ring * 22.5);
                p.drawEllipse(QRectF(-r * 0.18, -r, r * 0.36, r * 0.7));
                p.restore();
            }
        }
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(0, 0), s * 0.05, s * 0.05);
    });
}

void texts()
{
    writePlt("wenzi", "love", word("LOVE", 12));
    writePlt("wenzi", "hello", word("HELLO", 12));
    writePlt("wenzi", "ok", word("OK", 16));

    // "LOVE" with a heart for the O.
    QPainterPath iLove = word("I", 12);
    iLove.addPath(QTransform::fromTranslate(10, 0).map(heart(12, 6, 6.5)));
    iLove.addPath(QTransform::fromTranslate(24, 0).map(word("LOVE", 12)));
    writePlt("wenzi", "i_love", iLove);

    picture("wenzi", "hi", [](QPainter& p, double s) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE5, 0x4B, 0x6A));
        p.drawRoundedRect(QRectF(s * 0.06, s * 0.2, s * 0.88, s * 0.6), s * 0.12, s * 0.12);
        // The bare strokes are used instead of word(), since the painter's pen gives them their
        // width here.
        QPainterPath strokes = glyph('H');
        strokes.addPath(QTransform::fromTranslate(4.5, 0).map(glyph('I')));
        QTransform place;
        place.translate(s * 0.25, s * 0.32);
        // Scaling applies to the glyphs before the move, so an H of 4 x 6 units covers 0.25 to
        // 0.49 s across and 0.32 to 0.68 s down. The pen is applied after this mapping and isn't
        // scaled by it.
        place.scale(s * 0.06, s * 0.06);
        const QPainterPath letters = place.map(strokes);
        p.setPen(QPen(Qt::white, s * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(letters);
    });
}

// The library's expand ("in") and collapse ("out") buttons: chevrons.
void buttons()
{
    const QString dir = g_root + "/images/images";
    auto chevron = [](bool right) {
        // right is captured by value because the returned function outlives this call. The
        // chevron's tip is x1: 0.62 s when pointing right, 0.38 s when pointing left.
        return [right](QPainter& p, double s) {
            p.setPen(QPen(kInk, s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const double x0 = right ? s * 0.4 : s * 0.6;
            const double x1 = right ? s * 0.62 : s * 0.38;
            p.drawPolyline(QPolygonF({{x0, s * 0.27}, {x1, s * 0.5}, {x0, s * 0.73}}));
        };
    };
    writePng(dir, "in", 24, chevron(true));
    writePng(dir, "out", 24, chevron(false));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The default is relative to the working directory, which suits a run from the tools folder.
    // Each call below writes its own files, so their order doesn't matter, but a failed write ends
    // the run and leaves the earlier files in place.
    g_root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("..");
    basics();
    plants();
    animals();
    people();
    patterns();
    texts();
    buttons();
    return 0;
}
