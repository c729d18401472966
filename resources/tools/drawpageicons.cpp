// Draws the icons of the fill and 3D model property pages into
// resources/images/: hatch angles, hatch schemes (normal, checked and
// disabled) and the six view directions of a model. Build and run by hand;
// the pictures are committed:
//   g++ -std=c++17 -fPIC drawpageicons.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/drawpageicons
//   QT_QPA_PLATFORM=offscreen /tmp/drawpageicons ../images
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QtMath>

#include <functional>

namespace {

const QColor kInk(0x3A, 0x46, 0x5A);
const QColor kAccent(0x2F, 0x80, 0xED);
const QColor kGrey(0xB4, 0xBA, 0xC4);

// Gives each icon its own transparent square canvas and hands the drawer the side length as a
// double, so the shapes are written as fractions of s and follow the size passed in.
void save(const QString& path, int size, const std::function<void(QPainter&, double)>& draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, size);
    // Painting ends before the image is read for saving.
    p.end();
    image.save(path);
}

QPen strokePen(const QColor& c, double w)
{
    QPen pen(c, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A square frame with hatch lines at the angle (degrees, counter-clockwise).
void hatchAngle(QPainter& p, double s, double degrees)
{
    const QRectF box(s * 0.14, s * 0.14, s * 0.72, s * 0.72);
    p.setPen(strokePen(kInk, s * 0.05));
    p.drawRect(box);
    p.save();
    // The frame's pen is 0.05 s wide, so half of it, 0.025 s, lies inside the box. Clipping 0.04 s
    // in keeps the hatch clear of the frame.
    p.setClipRect(box.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04));
    p.translate(box.center());
    // QPainter turns clockwise for positive angles because Y points down; the minus sign makes the
    // angle counter-clockwise.
    p.rotate(-degrees);
    p.setPen(strokePen(kAccent, s * 0.05));
    // The nine lines span -0.6 s to 0.6 s. The clip's half diagonal is only about 0.45 s, so its
    // corners are covered at any angle.
    for (int i = -4; i <= 4; ++i)
        p.drawLine(QPointF(-s, i * s * 0.15), QPointF(s, i * s * 0.15));
    p.restore();
}

// Hatch lines with arrows: alternating (serpentine) or all one way.
void hatchScheme(QPainter& p, double s, bool alternate, const QColor& ink)
{
    p.setPen(strokePen(ink, s * 0.05));
    const double left = s * 0.18;
    const double right = s * 0.82;
    for (int i = 0; i < 4; ++i) {
        // Rows lie at 0.2, 0.4, 0.6 and 0.8 s. The 0.2 s step must match the height of the turn's
        // arc below.
        const double y = s * (0.2 + i * 0.2);
        const bool backwards = alternate && (i % 2 == 1);
        const double from = backwards ? right : left;
        const double to = backwards ? left : right;
        p.drawLine(QPointF(from, y), QPointF(to, y));
        // Points from the tip back along the line, so both barbs trail behind it: a row ending at
        // 0.82 s has barbs ending at 0.72 s.
        const double dir = to > from ? -1 : 1;
        p.drawLine(QPointF(to, y), QPointF(to + dir * s * 0.1, y - s * 0.07));
        p.drawLine(QPointF(to, y), QPointF(to + dir * s * 0.1, y + s * 0.07));
        if (alternate && i < 3) {
            // The turn to the next line.
            QPainterPath turn;
            const double x = backwards ? left : right;
            turn.moveTo(x, y);
            // The circle's top is this row's end and its bottom the next row's start. Starting at
            // 90 degrees (the top), +180 goes round by the left and -180 by the right, so the turn
            // bulges outwards at either end.
            turn.arcTo(QRectF(x - s * 0.1, y, s * 0.2, s * 0.2), 90, backwards ? 180 : -180);
            p.save();
            p.setPen(strokePen(ink, s * 0.03));
            p.drawPath(turn);
            p.restore();
        }
    }
}

// A cube seen from one side: the face turned to the viewer is filled.
void view(QPainter& p, double s, int face)
{
    const double a = s * 0.18, b = s * 0.62, d = s * 0.2;
    // f0 to f3 are the front corners, clockwise from the top left; k0 to k3 are the same corners
    // of the back face, moved right and up by d.
    const QPointF f0(a, a + d), f1(a + b, a + d), f2(a + b, a + d + b), f3(a, a + d + b);
    const QPointF k0(a + d, a), k1(a + d + b, a), k2(a + d + b, a + b), k3(a + d, a + b);
    // The order must match the names in main's views array, as the same index picks the face and
    // the file name.
    QPolygonF faces[6] = {
        QPolygonF({f0, f1, k1, k0}), // top
        QPolygonF({f3, f2, k2, k3}), // bottom
        QPolygonF({f0, k0, k3, f3}), // left
        QPolygonF({f1, k1, k2, f2}), // right
        QPolygonF({f0, f1, f2, f3}), // front
        QPolygonF({k0, k1, k2, k3}), // back
    };
    // The face is filled first so that the edges lie on top of it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 150));
    p.drawPolygon(faces[face]);
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(kInk, s * 0.04));
    p.drawPolygon(faces[4]);
    p.drawLine(f0, k0);
    p.drawLine(f1, k1);
    p.drawLine(f2, k2);
    p.drawLine(k0, k1);
    p.drawLine(k1, k2);
    // From this side k3 is the hidden corner, so the three edges meeting there are dashed.
    QPen dashed = strokePen(kInk, s * 0.025);
    dashed.setStyle(Qt::DashLine);
    p.setPen(dashed);
    p.drawLine(f3, k3);
    p.drawLine(k3, k0);
    p.drawLine(k3, k2);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The edit and images folders must already exist under root, as nothing here creates them.
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("../images");
    const QString edit = root + QStringLiteral("/edit/");
    const QString images = root + QStringLiteral("/images/");

    save(edit + "fill_0.png", 64, [](QPainter& p, double s) { hatchAngle(p, s, 0); });
    save(edit + "fill_90.png", 64, [](QPainter& p, double s) { hatchAngle(p, s, 90); });
    save(edit + "fill_45.png", 64, [](QPainter& p, double s) { hatchAngle(p, s, 45); });
    const struct {
        const char* name;
        bool alternate;
    } schemes[] = {{"fill_bidirction", true}, {"fill_left2right", false}};
    for (const auto& scheme : schemes) {
        const QString base = edit + QLatin1String(scheme.name);
        const bool alt = scheme.alternate;
        save(base + ".png", 64, [alt](QPainter& p, double s) { hatchScheme(p, s, alt, kInk); });
        save(base + "_sel.png", 64, [alt](QPainter& p, double s) {
            p.setPen(Qt::NoPen);
            // This brush is still set inside hatchScheme, so the half-turns are filled in the
            // backdrop's own colour.
            p.setBrush(QColor(0xE3, 0xEE, 0xFD));
            p.drawRoundedRect(QRectF(1, 1, s - 2, s - 2), s * 0.12, s * 0.12);
            hatchScheme(p, s, alt, kAccent);
        });
        save(base + "_dis.png", 64, [alt](QPainter& p, double s) { hatchScheme(p, s, alt, kGrey); });
    }
    const char* views[] = {"top", "bottom", "left", "right", "front", "back"};
    for (int i = 0; i < 6; ++i)
        save(images + "3d_view_" + views[i] + ".png", 64, [i](QPainter& p, double s) { view(p, s, i); });
    return 0;
}
