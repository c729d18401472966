// Draws every icon and picture of the program into resources/images/: the
// core dialogs' icons and the main window's (tool bars, menus, pen buttons,
// title strip, logo, machine models). Build and run by hand; the pictures are
// committed. The program's mark is also drawn for the desktop (menus, the
// ".bwf" document type) into packaging/icons/ beside resources/:
//   g++ -std=c++17 -fPIC drawicons.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/drawicons
//   QT_QPA_PLATFORM=offscreen /tmp/drawicons ../images [contact-sheet.png]
// The optional contact sheet shows each icon through QIcon at 16, 24 and 32 px,
// as the tool bars and menus scale them.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStringList>
#include <QtEndian>

#include <cmath>
#include <functional>

namespace {

const QColor kInk(0x3A, 0x46, 0x5A);

// Every file written, for the contact sheet.
QStringList g_written;

QPainterPath closedPath(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

void save(const QString& dir, const QString& name, int size, const std::function<void(QPainter&, double)>& draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, size);
    p.end();
    image.save(dir + "/" + name);
    g_written.append(dir + "/" + name);
}

// A status disc: coloured, with a white rim so it reads on the blue title bar.
void disc(QPainter& p, double s, const QColor& fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
    p.setBrush(fill);
    p.drawEllipse(QRectF(s * 0.10, s * 0.10, s * 0.80, s * 0.80));
}

QPen strokePen(const QColor& c, double w)
{
    QPen pen(c, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void information(QPainter& p, double s, const QColor& fill)
{
    disc(p, s, fill);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(s * 0.5, s * 0.31), s * 0.065, s * 0.065);
    p.setPen(strokePen(Qt::white, s * 0.12));
    p.drawLine(QPointF(s * 0.5, s * 0.47), QPointF(s * 0.5, s * 0.71));
}

void error(QPainter& p, double s)
{
    disc(p, s, QColor(0xE0, 0x3E, 0x3E));
    p.setPen(strokePen(Qt::white, s * 0.11));
    p.drawLine(QPointF(s * 0.35, s * 0.35), QPointF(s * 0.65, s * 0.65));
    p.drawLine(QPointF(s * 0.65, s * 0.35), QPointF(s * 0.35, s * 0.65));
}

void success(QPainter& p, double s)
{
    disc(p, s, QColor(0x2A, 0xC3, 0x8A));
    p.setPen(strokePen(Qt::white, s * 0.11));
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(s * 0.31, s * 0.51);
    tick.lineTo(s * 0.45, s * 0.65);
    tick.lineTo(s * 0.70, s * 0.37);
    p.drawPath(tick);
}

void question(QPainter& p, double s)
{
    disc(p, s, QColor(0x2F, 0x8F, 0xE8));
    p.setPen(strokePen(Qt::white, s * 0.10));
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    hook.arcMoveTo(QRectF(s * 0.37, s * 0.24, s * 0.26, s * 0.24), 160);
    hook.arcTo(QRectF(s * 0.37, s * 0.24, s * 0.26, s * 0.24), 160, -250);
    hook.lineTo(s * 0.5, s * 0.58);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(s * 0.5, s * 0.72), s * 0.06, s * 0.06);
}

void warning(QPainter& p, double s)
{
    const QPainterPath tri = closedPath({{s * 0.5, s * 0.08}, {s * 0.95, s * 0.88}, {s * 0.05, s * 0.88}});
    p.setPen(strokePen(Qt::white, s * 0.08));
    p.setBrush(QColor(0xF5, 0xA6, 0x23));
    p.drawPath(tri);
    p.setPen(strokePen(Qt::white, s * 0.10));
    p.drawLine(QPointF(s * 0.5, s * 0.34), QPointF(s * 0.5, s * 0.60));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(s * 0.5, s * 0.74), s * 0.055, s * 0.055);
}

// A chevron pointing right (collapsed) or down (expanded).
void chevron(QPainter& p, double s, bool down)
{
    p.setPen(strokePen(kInk, s * 0.09));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    if (down) {
        path.moveTo(s * 0.30, s * 0.40);
        path.lineTo(s * 0.50, s * 0.60);
        path.lineTo(s * 0.70, s * 0.40);
    } else {
        path.moveTo(s * 0.40, s * 0.30);
        path.lineTo(s * 0.60, s * 0.50);
        path.lineTo(s * 0.40, s * 0.70);
    }
    p.drawPath(path);
}

void pencil(QPainter& p, double s)
{
    p.translate(s * 0.5, s * 0.5);
    p.rotate(45);
    p.translate(-s * 0.5, -s * 0.5);
    const double w = s * 0.16;
    const double x = s * 0.5 - w / 2;
    p.setPen(strokePen(kInk, s * 0.05));
    p.setBrush(QColor(0xF5, 0xC2, 0x42));
    p.drawRect(QRectF(x, s * 0.20, w, s * 0.48));
    p.setBrush(QColor(0xE8, 0x8F, 0x8F));
    p.drawRect(QRectF(x, s * 0.12, w, s * 0.08));
    const QPainterPath tip = closedPath({{x, s * 0.68}, {x + w, s * 0.68}, {s * 0.5, s * 0.86}});
    p.setBrush(QColor(0xF3, 0xE3, 0xC3));
    p.drawPath(tip);
}

// A solid arrow pointing at the given angle (0 = up), for the caret buttons.
void arrow(QPainter& p, double s, double angle)
{
    p.translate(s * 0.5, s * 0.5);
    p.rotate(angle);
    p.translate(-s * 0.5, -s * 0.5);
    const QPainterPath path = closedPath({{s * 0.50, s * 0.14}, {s * 0.84, s * 0.50}, {s * 0.62, s * 0.50},
                                           {s * 0.62, s * 0.86}, {s * 0.38, s * 0.86}, {s * 0.38, s * 0.50}, {s * 0.16, s * 0.50}});
    p.setPen(strokePen(kInk, s * 0.04));
    p.setBrush(kInk);
    p.drawPath(path);
}

// ---- main window icons ------------------------------------------------------
// Tool bar and menu icons are drawn at 96 px on a 16-unit grid (6 px a unit):
// QIcon scales them by whole factors to 16 (6:1), 24 (4:1) and 32 (3:1) px, so
// strokes of one unit on half-unit centres stay sharp at every size the bars use.

const QColor kAccent(0x15, 0x76, 0xC3);
const QColor kPale(0xD6, 0xE6, 0xF5);
const QColor kOrange(0xF5, 0xA6, 0x23);
const QColor kFolder(0xF5, 0xC2, 0x42);
const QColor kGreen(0x2A, 0xC3, 0x8A);
const QColor kRed(0xE0, 0x3E, 0x3E);
const QColor kGrey(0x9A, 0xA5, 0xB4);

using UnitDraw = std::function<void(QPainter&)>;

void unitIcon(const QString& dir, const QString& name, const UnitDraw& draw, int size = 96)
{
    save(dir, name, size, [&](QPainter& p, double s) {
        p.scale(s / 16.0, s / 16.0);
        draw(p);
    });
}

// Straight strokes: flat ends and mitred corners keep rectangles crisp.
QPen ln(const QColor& c = kInk, double w = 1.0)
{
    QPen pen(c, w);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QPen rd(const QColor& c = kInk, double w = 1.0) { return strokePen(c, w); }

QPen dashed(const QColor& c = kInk)
{
    QPen pen(c, 1.0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({2.0, 1.0});
    return pen;
}

void box(QPainter& p, const QRectF& r, const QColor& fill, const QPen& pen = ln())
{
    p.setPen(pen);
    p.setBrush(fill);
    p.drawRect(r);
}

void solid(QPainter& p, const QRectF& r, const QColor& fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRect(r);
}

// Mirror left-right, mirror top-bottom and swap the axes of the unit square.
void mirrorX(QPainter& p) { p.translate(16, 0); p.scale(-1, 1); }
void transpose(QPainter& p) { p.setTransform(QTransform(0, 1, 1, 0, 0, 0), true); }

void arrowHead(QPainter& p, QPointF tip, double angleDeg, double len, const QColor& c)
{
    p.save();
    p.translate(tip);
    p.rotate(angleDeg);
    const QPainterPath h = closedPath({{0, 0}, {-len, -len * 0.75}, {-len, len * 0.75}});
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(h);
    p.restore();
}

// A straight arrow from a to b with a solid head at b.
void arrowLine(QPainter& p, QPointF a, QPointF b, const QColor& c, double w = 1.0, double head = 3.0)
{
    const double ang = std::atan2(b.y() - a.y(), b.x() - a.x());
    const QPointF back(b.x() - std::cos(ang) * head * 0.8, b.y() - std::sin(ang) * head * 0.8);
    p.setPen(ln(c, w));
    p.drawLine(a, back);
    arrowHead(p, b, ang * 180.0 / M_PI, head, c);
}

// A circular arrow round (8, 8): from start degrees through span degrees
// (Qt's sense: positive is counter-clockwise), head at the end.
void arcArrow(QPainter& p, double r, double start, double span, const QColor& c, double w = 1.5)
{
    const QRectF rect(8 - r, 8 - r, 2 * r, 2 * r);
    p.setPen(rd(c, w));
    p.setBrush(Qt::NoBrush);
    const double trim = span > 0 ? -18 : 18;
    QPainterPath arc;
    arc.arcMoveTo(rect, start);
    arc.arcTo(rect, start, span + trim);
    p.drawPath(arc);
    const double end = (start + span) * M_PI / 180.0;
    const QPointF tip(8 + r * std::cos(end), 8 - r * std::sin(end));
    // Tangent in screen space: counter-clockwise travel turns the head one way, clockwise the other.
    const double tangent = span > 0 ? -(start + span) - 90 : -(start + span) + 90;
    arrowHead(p, tip, tangent, 3.2, c);
}

void pageShape(QPainter& p, const QRectF& r, const QColor& fill)
{
    const double f = 3.0;
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - f, r.top());
    path.lineTo(r.right(), r.top() + f);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(ln());
    p.setBrush(fill);
    p.drawPath(path);
    QPainterPath fold;
    fold.moveTo(r.right() - f, r.top());
    fold.lineTo(r.right() - f, r.top() + f);
    fold.lineTo(r.right(), r.top() + f);
    p.setBrush(Qt::NoBrush);
    p.drawPath(fold);
}

void plusSign(QPainter& p, QPointF c, double half, const QColor& col, double w = 1.5)
{
    p.setPen(ln(col, w));
    p.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
}

// ---- title strip
void gear(QPainter& p)
{
    QPainterPath body;
    body.addEllipse(QPointF(8, 8), 4.6, 4.6);
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        t.translate(8, 8);
        t.rotate(i * 45);
        QPainterPath tooth;
        tooth.addRect(QRectF(-1.3, -7.0, 2.6, 3.5));
        body = body.united(t.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(QPointF(8, 8), 1.9, 1.9);
    body = body.subtracted(hole);
    p.setPen(rd(kInk, 1.0));
    p.setBrush(Qt::white);
    p.drawPath(body);
}

void folder(QPainter& p, bool open)
{
    const QPainterPath back = closedPath({{1.5, 2.5}, {6.0, 2.5}, {7.5, 4.5},
                                           {14.5, 4.5}, {14.5, 13.5}, {1.5, 13.5}});
    p.setPen(ln());
    p.setBrush(QColor(0xE0, 0xA8, 0x2E));
    p.drawPath(back);
    QPainterPath front;
    if (open) {
        front.moveTo(3.5, 7.5);
        front.lineTo(15.5, 7.5);
        front.lineTo(13.5, 13.5);
        front.lineTo(1.5, 13.5);
    } else {
        front.moveTo(1.5, 6.5);
        front.lineTo(14.5, 6.5);
        front.lineTo(14.5, 13.5);
        front.lineTo(1.5, 13.5);
    }
    front.closeSubpath();
    p.setBrush(kFolder);
    p.drawPath(front);
}

void floppy(QPainter& p)
{
    const QPainterPath body = closedPath({{1.5, 1.5}, {12.0, 1.5}, {14.5, 4.0}, {14.5, 14.5}, {1.5, 14.5}});
    p.setPen(ln());
    p.setBrush(kAccent);
    p.drawPath(body);
    box(p, QRectF(4.5, 1.5, 6, 4), kPale);
    solid(p, QRectF(8, 2.5, 1.5, 2), kInk);
    box(p, QRectF(3.5, 8.5, 9, 6), Qt::white);
    p.setPen(ln(kGrey, 1.0));
    p.drawLine(QPointF(5, 10.5), QPointF(11, 10.5));
    p.drawLine(QPointF(5, 12.5), QPointF(11, 12.5));
}

// A pencil lying from top right to bottom left, tip at (x, y).
void smallPencil(QPainter& p, double x, double y, double len)
{
    p.save();
    p.translate(x, y);
    p.rotate(-45);
    const double w = 2.6;
    const QPainterPath tip = closedPath({{0, 0}, {2.4, -w / 2}, {2.4, w / 2}});
    p.setPen(rd(kInk, 0.8));
    p.setBrush(QColor(0xF3, 0xE3, 0xC3));
    p.drawPath(tip);
    p.setBrush(kOrange);
    p.drawRect(QRectF(2.4, -w / 2, len - 2.4, w));
    p.restore();
}

void sliders(QPainter& p)
{
    const double ys[3] = {3.5, 8.5, 13.0};
    const double knobs[3] = {5.0, 11.0, 7.5};
    for (int i = 0; i < 3; ++i) {
        p.setPen(ln(kInk, 1.0));
        p.drawLine(QPointF(1.5, ys[i]), QPointF(14.5, ys[i]));
        p.setPen(ln(kInk, 1.0));
        p.setBrush(i == 1 ? kAccent : Qt::white);
        p.drawEllipse(QPointF(knobs[i], ys[i]), 1.9, 1.9);
    }
}

void bag(QPainter& p)
{
    QPainterPath handle;
    handle.moveTo(5.5, 6.5);
    handle.lineTo(5.5, 4.5);
    handle.arcTo(QRectF(5.5, 1.5, 5, 5), 180, -180);
    handle.lineTo(10.5, 6.5);
    p.setPen(rd(kInk, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(handle);
    const QPainterPath body = closedPath({{2.5, 5.5}, {13.5, 5.5}, {14.5, 14.5}, {1.5, 14.5}});
    p.setPen(ln());
    p.setBrush(kOrange);
    p.drawPath(body);
    p.setPen(rd(Qt::white, 1.0));
    p.drawLine(QPointF(5.5, 8.5), QPointF(5.5, 9.5));
    p.drawLine(QPointF(10.5, 8.5), QPointF(10.5, 9.5));
}

// The window buttons of the title strip: drawn at their 30 x 30 px on the
// strip's grey button face, lines on whole pixels.
void windowButton(QPainter& p, const QString& kind)
{
    p.setRenderHint(QPainter::Antialiasing, kind == "close");
    QPen pen(kInk, 2);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (kind == "min") {
        p.drawLine(9, 20, 21, 20);
    } else if (kind == "max") {
        p.drawRect(9, 9, 12, 12);
    } else if (kind == "normal") {
        p.drawRect(8, 12, 10, 10);
        p.drawLine(12, 8, 22, 8);
        p.drawLine(22, 8, 22, 18);
        p.drawLine(12, 8, 12, 11);
        p.drawLine(19, 18, 22, 18);
    } else {
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(QPointF(10, 10), QPointF(20, 20));
        p.drawLine(QPointF(20, 10), QPointF(10, 20));
    }
}

// The program's mark: a marking head sending its beam onto the work plane.
void logo(QPainter& p)
{
    QLinearGradient g(0, 0, 0, 16);
    g.setColorAt(0, QColor(0x2A, 0x8A, 0xD6));
    g.setColorAt(1, QColor(0x0F, 0x5C, 0x99));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3.5, 3.5);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(4.5, 2.5, 7, 3), 0.8, 0.8);
    const QPainterPath beam = closedPath({{7, 5.5}, {9, 5.5}, {8.25, 11}, {7.75, 11}});
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 0xD0));
    p.drawPath(beam);
    p.setBrush(kOrange);
    p.drawEllipse(QPointF(8, 11.5), 1.7, 1.7);
    p.setPen(ln(Qt::white, 1.0));
    p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 13.5));
}

// Writes an .ico holding one 32-bit image per size, the first size first
// (a style-sheet border image takes the first; QIcon takes them all).
void saveIco(const QString& path, const QList<int>& sizes)
{
    QByteArray dir;
    QByteArray data;
    auto u16 = [](QByteArray& a, quint16 v) { a.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [](QByteArray& a, quint32 v) { for (int i = 0; i < 4; ++i) a.append(char((v >> (8 * i)) & 0xFF)); };
    u16(dir, 0);
    u16(dir, 1);
    u16(dir, quint16(sizes.size()));
    const int headerSize = 6 + 16 * sizes.size();
    for (int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 16.0, size / 16.0);
        logo(p);
        p.end();
        image = image.convertToFormat(QImage::Format_ARGB32);
        QByteArray dib;
        u32(dib, 40);
        u32(dib, quint32(size));
        u32(dib, quint32(size * 2));   // colour rows plus mask rows
        u16(dib, 1);
        u16(dib, 32);
        for (int i = 0; i < 6; ++i)
            u32(dib, 0);
        for (int y = size - 1; y >= 0; --y) {          // bottom-up rows, BGRA
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < size; ++x)
                u32(dib, line[x]);
        }
        const int maskStride = ((size + 31) / 32) * 4;  // AND mask: all zero, alpha decides
        dib.append(QByteArray(maskStride * size, '\0'));
        dir.append(char(size >= 256 ? 0 : size)).append(char(size >= 256 ? 0 : size)).append('\0').append('\0');
        u16(dir, 1);
        u16(dir, 32);
        u32(dir, quint32(dib.size()));
        u32(dir, quint32(headerSize + data.size()));
        data.append(dib);
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(dir + data);
    g_written.append(path);
}

// Pen buttons: 50 px (shown at 25) swatches in the colour the canvas draws
// the pen with, numbered 1 to 8.
void penSwatch(QPainter& p, double s, const QColor& colour, int number)
{
    const double k = s / 50.0;
    p.scale(k, k);
    p.setPen(QPen(colour.darker(140), 2));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(4, 4, 42, 42), 8, 8);
    const bool light = qGray(colour.rgb()) > 150;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    font.setPixelSize(26);
    p.setFont(font);
    p.setPen(light ? kInk : Qt::white);
    p.drawText(QRectF(4, 4, 42, 42), Qt::AlignCenter, QString::number(number));
}

// ---- tool bars and menus
void picture(QPainter& p)
{
    box(p, QRectF(1.5, 2.5, 13, 11), Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    p.drawEllipse(QPointF(10.5, 5.8), 1.6, 1.6);
    const QPainterPath hills = closedPath({{2, 13}, {6, 7.5}, {9, 11}, {11, 9}, {14, 13}});
    p.setBrush(kGreen);
    p.drawPath(hills);
}

void letterT(QPainter& p)
{
    solid(p, QRectF(2.5, 2, 11, 2.5), kInk);
    solid(p, QRectF(6.75, 2, 2.5, 12), kInk);
    solid(p, QRectF(5, 12.5, 6, 1.5), kInk);
    solid(p, QRectF(2.5, 2, 1.5, 4), kInk);
    solid(p, QRectF(12, 2, 1.5, 4), kInk);
}

void shapes(QPainter& p)
{
    p.setPen(ln());
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(10.5, 5.5), 4, 4);
    box(p, QRectF(1.5, 6.5, 8, 8), kPale);
}

void freehand(QPainter& p)
{
    QPainterPath s;
    s.moveTo(1.5, 12);
    s.cubicTo(4, 3, 7, 16, 10, 8);
    p.setPen(rd(kAccent, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(s);
    smallPencil(p, 10.5, 7.5, 7);
}

void bezierNodes(QPainter& p)
{
    QPainterPath c;
    c.moveTo(2.5, 13.5);
    c.cubicTo(3.5, 3.5, 12.5, 3.5, 13.5, 13.5);
    p.setPen(rd(kAccent, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(c);
    p.setPen(ln(kGrey, 0.8));
    p.drawLine(QPointF(2.5, 13.5), QPointF(4, 3));
    p.drawLine(QPointF(13.5, 13.5), QPointF(12, 3));
    p.setPen(ln(kInk, 0.8));
    p.setBrush(kInk);
    p.drawEllipse(QPointF(4, 3), 1.1, 1.1);
    p.drawEllipse(QPointF(12, 3), 1.1, 1.1);
    box(p, QRectF(1, 12, 3, 3), Qt::white);
    box(p, QRectF(12, 12, 3, 3), Qt::white);
}

void qrCode(QPainter& p)
{
    auto finder = [&](double x, double y) {
        box(p, QRectF(x + 0.5, y + 0.5, 5, 5), Qt::white);
        solid(p, QRectF(x + 2, y + 2, 2, 2), kInk);
    };
    finder(1, 1);
    finder(10, 1);
    finder(1, 10);
    const int cells[][2] = {{8, 1}, {8, 3}, {8, 5}, {8, 8}, {10, 8}, {13, 8}, {1, 8}, {3, 8}, {5, 8},
                            {8, 10}, {8, 13}, {10, 10}, {12, 11}, {13, 13}, {10, 13}, {11, 12}};
    for (const auto& c : cells)
        solid(p, QRectF(c[0], c[1], 2, 2), kInk);
}

void linearCode(QPainter& p)
{
    const double bars[][2] = {{1, 1}, {3, 2}, {6, 1}, {8, 1}, {10, 2}, {13, 1}, {14.5, 0.5}};
    for (const auto& b : bars)
        solid(p, QRectF(b[0], 2, b[1], 10), kInk);
    solid(p, QRectF(1, 13, 14.5, 1), kGrey);
}

void tiles(QPainter& p)
{
    box(p, QRectF(1.5, 1.5, 5, 5), kPale);
    box(p, QRectF(9.5, 1.5, 5, 5), kPale);
    box(p, QRectF(1.5, 9.5, 5, 5), kPale);
    plusSign(p, QPointF(12, 12), 3.0, kGreen, 2.0);
}

void pointer(QPainter& p)
{
    const QPainterPath a = closedPath({{4, 1.5}, {4, 13.5}, {6.9, 10.7},
                                           {8.9, 14.8}, {10.9, 13.9}, {8.9, 9.9}, {12.8, 9.7}});
    p.setPen(rd(kInk, 1.0));
    p.setBrush(Qt::white);
    p.drawPath(a);
}

void hand(QPainter& p)
{
    QPainterPath h;
    h.addRoundedRect(QRectF(3.5, 7, 9.5, 7.5), 3, 3);
    const double fingers[][2] = {{3.8, 4.5}, {6.1, 2.0}, {8.4, 1.5}, {10.7, 3.0}};
    for (const auto& f : fingers) {
        QPainterPath finger;
        finger.addRoundedRect(QRectF(f[0], f[1], 2.2, 9 - f[1]), 1.1, 1.1);
        h = h.united(finger);
    }
    QTransform t;
    t.translate(12.2, 9.8);
    t.rotate(-40);
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-1.1, -4.2, 2.2, 5), 1.1, 1.1);
    h = h.united(t.map(thumb));
    p.setPen(rd(kInk, 1.0));
    p.setBrush(Qt::white);
    p.drawPath(h);
}

void moveArrows(QPainter& p)
{
    arrowLine(p, QPointF(8, 8), QPointF(8, 1), kInk, 1.0, 3);
    arrowLine(p, QPointF(8, 8), QPointF(8, 15), kInk, 1.0, 3);
    arrowLine(p, QPointF(8, 8), QPointF(1, 8), kInk, 1.0, 3);
    arrowLine(p, QPointF(8, 8), QPointF(15, 8), kInk, 1.0, 3);
}

// 0 plain, 1 plus, -1 minus.
void magnifier(QPainter& p, int sign)
{
    p.setPen(rd(kInk, 2.5));
    p.drawLine(QPointF(10.5, 10.5), QPointF(14, 14));
    p.setPen(ln(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
    if (sign != 0) {
        p.setPen(ln(kAccent, 1.5));
        p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
        if (sign > 0)
            p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
    }
}

void cornerBrackets(QPainter& p)
{
    p.setPen(ln(kInk, 1.0));
    p.setBrush(Qt::NoBrush);
    const double a = 1.5, b = 14.5, l = 4;
    p.drawPolyline(QPolygonF({QPointF(a, a + l), QPointF(a, a), QPointF(a + l, a)}));
    p.drawPolyline(QPolygonF({QPointF(b - l, a), QPointF(b, a), QPointF(b, a + l)}));
    p.drawPolyline(QPolygonF({QPointF(a, b - l), QPointF(a, b), QPointF(a + l, b)}));
    p.drawPolyline(QPolygonF({QPointF(b - l, b), QPointF(b, b), QPointF(b, b - l)}));
}

void viewAll(QPainter& p)
{
    cornerBrackets(p);
    p.setPen(ln());
    p.setBrush(kPale);
    p.drawEllipse(QPointF(6, 6.5), 2.5, 2.5);
    box(p, QRectF(7.5, 8.5, 4, 3), kAccent);
}

void viewSelect(QPainter& p)
{
    cornerBrackets(p);
    p.setPen(dashed(kAccent));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4.5, 4.5, 7, 7));
    solid(p, QRectF(6, 6, 4, 4), kAccent);
}

void viewWorkspace(QPainter& p)
{
    cornerBrackets(p);
    box(p, QRectF(4.5, 4.5, 7, 7), Qt::white);
    p.setPen(ln(kGrey, 1.0));
    p.drawLine(QPointF(8, 5), QPointF(8, 11));
    p.drawLine(QPointF(5, 8), QPointF(11, 8));
}

// An arrow over the top turning back to the left (undo); mirrored for redo.
void undoArrow(QPainter& p)
{
    QPainterPath a;
    a.moveTo(5.5, 6.5);
    a.lineTo(9.5, 6.5);
    a.cubicTo(16, 6.5, 16, 14, 9.5, 14);
    a.lineTo(6, 14);
    p.setPen(ln(kInk, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(a);
    arrowHead(p, QPointF(1.5, 6.5), 180, 4.2, kInk);
}

void trash(QPainter& p)
{
    box(p, QRectF(6.0, 1.5, 4, 2), Qt::NoBrush);
    p.setPen(ln(kInk, 1.0));
    p.drawLine(QPointF(1.5, 3.5), QPointF(14.5, 3.5));
    QPainterPath body;
    body.moveTo(3.5, 4);
    body.lineTo(4.5, 14.5);
    body.lineTo(11.5, 14.5);
    body.lineTo(12.5, 4);
    p.setPen(ln());
    p.setBrush(QColor(0xF6, 0xD5, 0xD5));
    p.drawPath(body);
    p.setPen(ln(kRed, 1.0));
    p.drawLine(QPointF(6.5, 6.5), QPointF(6.5, 12.5));
    p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
}

void copyPages(QPainter& p)
{
    pageShape(p, QRectF(1.5, 1.5, 8, 10), kPale);
    pageShape(p, QRectF(6.5, 4.5, 8, 10), Qt::white);
}

void hatchBox(QPainter& p)
{
    box(p, QRectF(1.5, 1.5, 13, 13), Qt::white);
    p.save();
    p.setClipRect(QRectF(2, 2, 12, 12));
    p.setPen(ln(kAccent, 1.0));
    for (double d = -12; d < 16; d += 3.5)
        p.drawLine(QPointF(d, 16), QPointF(d + 16, 0));
    p.restore();
}

void offsetShape(QPainter& p)
{
    p.setPen(dashed(kInk));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3.5, 3.5);
    box(p, QRectF(5.5, 5.5, 5, 5), kAccent);
}

// A grid of squares; graded for the material test (each cell another power).
void squareGrid(QPainter& p, int cols, int rows, bool graded)
{
    const double cell = 14.0 / std::max(cols, rows);
    const double size = cell - 1.5;
    const double x0 = 1 + (14 - cols * cell) / 2 + 0.5;
    const double y0 = 1 + (14 - rows * cell) / 2 + 0.5;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const double t = graded ? double(r * cols + c) / (cols * rows - 1) : 1.0;
            QColor fill;
            fill.setRgbF(kPale.redF() + (kAccent.redF() - kPale.redF()) * t,
                         kPale.greenF() + (kAccent.greenF() - kPale.greenF()) * t,
                         kPale.blueF() + (kAccent.blueF() - kPale.blueF()) * t);
            box(p, QRectF(x0 + c * cell, y0 + r * cell, size, size), fill, ln(kInk, 0.8));
        }
    }
}

void ringArray(QPainter& p)
{
    p.setPen(ln(kGrey, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
    p.setPen(ln(kInk, 0.8));
    p.setBrush(kAccent);
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        p.drawRect(QRectF(8 + 5.5 * std::cos(a) - 1.3, 8 + 5.5 * std::sin(a) - 1.3, 2.6, 2.6));
    }
}

// Alignment icons: a reference line in ink and two accent bars.
void alignBars(QPainter& p, const QString& kind)
{
    p.save();
    if (kind == "right")
        mirrorX(p);
    if (kind == "top" || kind == "bottom" || kind == "h")
        transpose(p);
    if (kind == "bottom")
        mirrorX(p);     // after the swap, mirroring x moves the line to the bottom
    if (kind == "left" || kind == "right" || kind == "top" || kind == "bottom") {
        box(p, QRectF(3.5, 2.5, 11, 4), kAccent);
        box(p, QRectF(3.5, 9.5, 7, 4), kPale);
        p.setPen(ln(kInk, 1.0));
        p.drawLine(QPointF(1.5, 0.5), QPointF(1.5, 15.5));
    } else if (kind == "v" || kind == "h") {
        // Centres on one horizontal line ("v"), or on one vertical line after the swap.
        box(p, QRectF(2.5, 2.5, 4, 11), kAccent);
        box(p, QRectF(9.5, 5.5, 4, 5), kPale);
        p.setPen(ln(kInk, 1.0));
        p.drawLine(QPointF(0.5, 8), QPointF(15.5, 8));
    } else if (kind == "center") {
        box(p, QRectF(2.5, 2.5, 11, 11), kPale);
        box(p, QRectF(5.5, 5.5, 5, 5), kAccent);
        p.setPen(ln(kInk, 1.0));
        p.drawLine(QPointF(0.5, 8), QPointF(15.5, 8));
        p.drawLine(QPointF(8, 0.5), QPointF(8, 15.5));
    } else if (kind == "h_avg" || kind == "v_avg") {
        if (kind == "v_avg")
            transpose(p);
        box(p, QRectF(1.5, 4.5, 3, 7), kAccent);
        box(p, QRectF(6.5, 2.5, 3, 11), kAccent);
        box(p, QRectF(11.5, 5.5, 3, 5), kAccent);
        p.setPen(ln(kInk, 1.0));
        p.drawLine(QPointF(0.5, 15), QPointF(15.5, 15));
        p.drawLine(QPointF(0.5, 1), QPointF(15.5, 1));
    }
    p.restore();
}

void stacking(QPainter& p)
{
    box(p, QRectF(1.5, 1.5, 9, 9), kPale);
    box(p, QRectF(5.5, 5.5, 9, 9), kAccent);
}

// Stacking menu: the accent square goes to the front or back; the arrow says
// one step or all the way (bar).
void zOrder(QPainter& p, bool up, bool allTheWay)
{
    if (up) {
        box(p, QRectF(1.5, 5.5, 7, 7), kPale);
        box(p, QRectF(4.5, 2.5, 7, 7), kAccent);
    } else {
        box(p, QRectF(4.5, 2.5, 7, 7), kAccent);
        box(p, QRectF(1.5, 5.5, 7, 7), kPale);
    }
    const QPointF a(14, up ? 14 : 2), b(14, up ? 3 : 13);
    arrowLine(p, a, b, kInk, 1.0, 2.8);
    if (allTheWay) {
        p.setPen(ln(kInk, 1.0));
        p.drawLine(QPointF(12, up ? 1.5 : 14.5), QPointF(16, up ? 1.5 : 14.5));
    }
}

void combineShape(QPainter& p)
{
    QPainterPath a, b;
    a.addEllipse(QPointF(5.8, 8), 4.5, 4.5);
    b.addEllipse(QPointF(10.2, 8), 4.5, 4.5);
    p.setPen(ln());
    p.setBrush(kPale);
    p.drawPath(a.united(b));
}

void groupShape(QPainter& p, bool grouped)
{
    if (grouped) {
        p.setPen(dashed(kAccent));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(ln());
        p.setBrush(kPale);
        p.drawEllipse(QPointF(6, 6), 2.5, 2.5);
        box(p, QRectF(7.5, 7.5, 5, 5), kAccent);
        for (QPointF c : {QPointF(1.5, 1.5), QPointF(14.5, 1.5), QPointF(1.5, 14.5), QPointF(14.5, 14.5)})
            box(p, QRectF(c.x() - 1, c.y() - 1, 2, 2), Qt::white, ln(kAccent, 0.8));
    } else {
        p.setPen(dashed(kAccent));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 0.5, 7, 7));
        p.drawRect(QRectF(8.5, 8.5, 7, 7));
        p.setPen(ln());
        p.setBrush(kPale);
        p.drawEllipse(QPointF(4, 4), 2.3, 2.3);
        box(p, QRectF(10.5, 10.5, 3, 3), kAccent);
    }
}

void centreMark(QPainter& p)
{
    box(p, QRectF(1.5, 1.5, 13, 13), Qt::white);
    p.setPen(dashed(kGrey));
    p.drawLine(QPointF(8, 2), QPointF(8, 14));
    p.drawLine(QPointF(2, 8), QPointF(14, 8));
    solid(p, QRectF(5.5, 5.5, 5, 5), kAccent);
}

void rotateIcon(QPainter& p, bool clockwise)
{
    box(p, QRectF(6, 6, 4, 4), kAccent, ln(kInk, 0.8));
    if (clockwise)
        arcArrow(p, 5.8, 150, -280, kInk);
    else
        arcArrow(p, 5.8, 30, 280, kInk);
}

void mirrorIcon(QPainter& p, bool vertical)
{
    p.save();
    if (vertical)
        transpose(p);
    QPainterPath left, right;
    left.moveTo(6.5, 2.5);
    left.lineTo(6.5, 13.5);
    left.lineTo(1.5, 13.5);
    left.closeSubpath();
    right.moveTo(9.5, 2.5);
    right.lineTo(9.5, 13.5);
    right.lineTo(14.5, 13.5);
    right.closeSubpath();
    p.setPen(ln());
    p.setBrush(kAccent);
    p.drawPath(left);
    p.setBrush(Qt::white);
    p.drawPath(right);
    p.setPen(dashed(kInk));
    p.drawLine(QPointF(8, 0), QPointF(8, 16));
    p.restore();
}

void cameraIcon(QPainter& p)
{
    box(p, QRectF(4.5, 2.5, 4, 2), kInk);
    p.setPen(ln());
    p.setBrush(kPale);
    p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 9), 3.2, 3.2);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(8, 9), 1.6, 1.6);
    p.setBrush(kOrange);
    p.drawEllipse(QPointF(12.5, 6.5), 0.8, 0.8);
}

// Off-line: the job goes down into the machine.
void offline(QPainter& p)
{
    arrowLine(p, QPointF(8, 0.5), QPointF(8, 9.5), kAccent, 1.6, 3.5);
    p.setPen(ln());
    p.setBrush(kPale);
    p.drawRect(QRectF(1.5, 10.5, 13, 4));
    solid(p, QRectF(11, 12, 2, 1), kGreen);
}

void target(QPainter& p)
{
    p.setPen(ln(kInk, 1.0));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 8), 5, 5);
    p.drawLine(QPointF(8, 0.5), QPointF(8, 5));
    p.drawLine(QPointF(8, 11), QPointF(8, 15.5));
    p.drawLine(QPointF(0.5, 8), QPointF(5, 8));
    p.drawLine(QPointF(11, 8), QPointF(15.5, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(8, 8), 1.6, 1.6);
}

void cube(QPainter& p)
{
    const QPointF top(8, 1.5), l(2, 4.8), r(14, 4.8), c(8, 8.1), bl(2, 11.4), br(14, 11.4), b(8, 14.7);
    p.setPen(rd(kInk, 0.9));
    p.setBrush(kPale);
    p.drawPolygon(QPolygonF({top, r, c, l}));
    p.setBrush(kAccent);
    p.drawPolygon(QPolygonF({l, c, b, bl}));
    p.setBrush(QColor(0x0F, 0x5C, 0x99));
    p.drawPolygon(QPolygonF({c, r, br, b}));
}

void listRows(QPainter& p)
{
    for (int i = 0; i < 3; ++i) {
        const double y = 2.5 + i * 4.5;
        solid(p, QRectF(1.5, y, 3, 3), i == 0 ? kAccent : kGrey);
        p.setPen(ln(kInk, 1.0));
        p.drawLine(QPointF(6.5, y + 1.5), QPointF(14.5, y + 1.5));
    }
}

void padlock(QPainter& p, bool locked)
{
    QPainterPath shackle;
    const double x = locked ? 4.5 : 8.5;
    shackle.moveTo(x, 7.5);
    shackle.lineTo(x, 4.5);
    shackle.arcTo(QRectF(x, 1.5, 7, 6), 180, -180);
    shackle.lineTo(x + 7, locked ? 7.5 : 5.0);
    p.setPen(ln(kInk, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shackle);
    box(p, QRectF(2.5, 7.5, 11, 7), locked ? kOrange : kPale);
    solid(p, QRectF(7.25, 9.5, 1.5, 3), kInk);
}

// Multi-document window commands (hidden in this program, drawn for completeness).
void windowFrame(QPainter& p, const QRectF& r)
{
    box(p, r, Qt::white);
    solid(p, QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, 2), kAccent);
}

void regularPolygon(QPainter& p, int sides)
{
    QPolygonF poly;
    for (int i = 0; i < sides; ++i) {
        const double a = -M_PI / 2 + i * 2 * M_PI / sides;
        poly << QPointF(8 + 6.8 * std::cos(a), 8.4 + 6.8 * std::sin(a));
    }
    p.setPen(rd(kInk, 1.0));
    p.setBrush(kPale);
    p.drawPolygon(poly);
}

// ---- machine pictures: 200 px pictures shown at 100 x 100 (2:1).
// Drawn on a 100-unit grid; `kind` picks the model's build.
void machine(QPainter& p, const QString& kind)
{
    const bool grey = kind == "dev_logo";
    const QColor body = grey ? QColor(0xC4, 0xCB, 0xD4) : QColor(0x4A, 0x55, 0x68);
    const QColor face = grey ? QColor(0xE3, 0xE7, 0xEC) : QColor(0x6B, 0x78, 0x8E);
    const QColor beam = grey ? QColor(0xC4, 0xCB, 0xD4) : (kind == "px4pro" ? QColor(0x3D, 0x7B, 0xFF) : kRed);
    const bool pro = kind == "K5minipro" || kind == "devV2Pro" || kind == "px4pro";
    QPen edge(grey ? QColor(0xA8, 0xB1, 0xBD) : QColor(0x2B, 0x34, 0x45), 1.6);
    edge.setJoinStyle(Qt::RoundJoin);

    // Work plate.
    p.setPen(edge);
    p.setBrush(grey ? QColor(0xEE, 0xF1, 0xF4) : QColor(0xC9, 0xD2, 0xDE));
    p.drawRoundedRect(QRectF(8, 82, 84, 10), 2, 2);

    QRectF head;
    QPointF lens;
    if (kind == "devV2" || kind == "devV2Pro" || kind == "K9") {
        // Column machines: a post at the back, an arm, the head.
        p.setBrush(face);
        p.drawRect(QRectF(14, 12, 10, 70));
        p.drawRect(QRectF(24, 22, 22, 8));
        head = kind == "K9" ? QRectF(42, 14, 40, 34) : QRectF(44, 16, 34, 28);
        p.setBrush(body);
        p.drawRoundedRect(head, 4, 4);
        lens = QPointF(head.center().x(), head.bottom());
        if (kind == "K9") {
            p.setBrush(QColor(0x20, 0x26, 0x30));
            p.drawRoundedRect(QRectF(head.right() - 2, head.top() + 6, 10, 12), 2, 2);
            p.setBrush(QColor(0x7F, 0xC8, 0xFF));
            p.drawEllipse(QPointF(head.right() + 3, head.top() + 12), 3, 3);
        }
    } else if (kind == "px4pro") {
        // Portable: a tall body with a carrying handle.
        p.setBrush(Qt::NoBrush);
        QPen handle = edge;
        handle.setWidthF(5);
        handle.setColor(body);
        p.setPen(handle);
        p.drawArc(QRectF(36, 6, 28, 20), 0, 180 * 16);
        p.setPen(edge);
        p.setBrush(body);
        head = QRectF(30, 16, 40, 42);
        p.drawRoundedRect(head, 6, 6);
        lens = QPointF(50, head.bottom());
    } else {
        // Compact desktop units and the unknown machine: a box on four legs.
        head = QRectF(24, 18, 52, 36);
        p.setBrush(face);
        p.drawRect(QRectF(28, 54, 5, 28));
        p.drawRect(QRectF(67, 54, 5, 28));
        p.setBrush(body);
        p.drawRoundedRect(head, 5, 5);
        lens = QPointF(50, head.bottom());
    }
    // Status light and, for the Pro models, a gold band.
    p.setPen(Qt::NoPen);
    p.setBrush(grey ? QColor(0xA8, 0xB1, 0xBD) : kGreen);
    p.drawEllipse(QPointF(head.left() + 7, head.top() + 7), 2.5, 2.5);
    if (pro) {
        p.setBrush(QColor(0xE8, 0xB9, 0x3A));
        p.drawRect(QRectF(head.left() + 1, head.bottom() - 9, head.width() - 2, 3));
    }
    // Lens, beam and the spark on the plate.
    p.setPen(edge);
    p.setBrush(grey ? face : QColor(0x20, 0x26, 0x30));
    p.drawRect(QRectF(lens.x() - 7, lens.y(), 14, 6));
    if (!grey) {
        QPainterPath cone;
        cone.moveTo(lens.x() - 3, lens.y() + 6);
        cone.lineTo(lens.x() + 3, lens.y() + 6);
        cone.lineTo(lens.x() + 0.6, 82);
        cone.lineTo(lens.x() - 0.6, 82);
        cone.closeSubpath();
        p.setPen(Qt::NoPen);
        QColor c = beam;
        c.setAlpha(0xC0);
        p.setBrush(c);
        p.drawPath(cone);
        QRadialGradient spark(QPointF(lens.x(), 82), 7);
        spark.setColorAt(0, Qt::white);
        spark.setColorAt(0.35, beam.lighter(130));
        spark.setColorAt(1, QColor(beam.red(), beam.green(), beam.blue(), 0));
        p.setBrush(spark);
        p.drawEllipse(QPointF(lens.x(), 82), 7, 7);
    }
    if (kind == "defaultdev" || kind == "dev_logo") {
        // A badge: "?" for a model the program has no picture of, a cut link
        // for no machine at all.
        const QPointF c(head.right() - 4, head.top() + 4);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(grey ? kGrey : kAccent);
        p.drawEllipse(c, 11, 11);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setBold(true);
        font.setPixelSize(16);
        p.setFont(font);
        p.setPen(Qt::white);
        if (kind == "defaultdev") {
            p.drawText(QRectF(c.x() - 11, c.y() - 11, 22, 22), Qt::AlignCenter, QStringLiteral("?"));
        } else {
            QPen cut(Qt::white, 2.4);
            cut.setCapStyle(Qt::RoundCap);
            p.setPen(cut);
            p.drawLine(QPointF(c.x() - 5, c.y() + 5), QPointF(c.x() - 1.5, c.y() + 1.5));
            p.drawLine(QPointF(c.x() + 1.5, c.y() - 1.5), QPointF(c.x() + 5, c.y() - 5));
            p.drawLine(QPointF(c.x() - 5, c.y() - 5), QPointF(c.x() + 5, c.y() + 5));
        }
    }
}

void deviceBackground(QPainter& p, double w, double h)
{
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(0xF4, 0xF8, 0xFD));
    g.setColorAt(1, QColor(0xDC, 0xE9, 0xF6));
    p.fillRect(QRectF(0, 0, w, h), g);
    p.setPen(QPen(QColor(0x15, 0x76, 0xC3, 0x18), 2));
    for (double x = -h; x < w; x += 24)
        p.drawLine(QPointF(x, h), QPointF(x + h, 0));
}

// ---- contact sheet
void contactSheet(const QString& path, const QString& root)
{
    const int cols = 6, cellW = 150, cellH = 84;
    QStringList icons;
    for (const QString& f : g_written)
        icons.append(f);
    const int rows = (icons.size() + cols - 1) / cols;
    QImage sheet(cols * cellW, rows * cellH, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(10);
    p.setFont(font);
    for (int i = 0; i < icons.size(); ++i) {
        const int x = (i % cols) * cellW, y = (i / cols) * cellH;
        p.fillRect(QRect(x, y + 40, cellW, 30), QColor(0x15, 0x76, 0xC3));
        const QIcon icon(icons[i]);
        int cx = x + 6;
        for (int s : {16, 24, 32}) {
            p.drawPixmap(cx, y + 4 + (32 - s), icon.pixmap(s, s));
            p.drawPixmap(cx, y + 40 + (30 - s) / 2 + (s == 32 ? 1 : 0), icon.pixmap(s, s));
            cx += s + 10;
        }
        p.setPen(Qt::black);
        QString name = icons[i];
        name.remove(0, root.size() + 1);
        p.drawText(QRect(x + 2, y + 70, cellW - 4, 14), Qt::AlignLeft | Qt::AlignVCenter, name);
        p.setPen(QColor(0xDD, 0xDD, 0xDD));
        p.drawRect(QRect(x, y, cellW - 1, cellH - 1));
    }
    p.end();
    sheet.save(path);
}

// The message boxes' icons, the collapse and expand chevrons and the
// editor's arrows and pencil.
void messageIcons(const QString& out, const QString& common, const QString& edit)
{
    const QColor infoBlue(0x2F, 0x8F, 0xE8);

    save(out, "information.png", 64, [&](QPainter& p, double s) { information(p, s, infoBlue); });
    save(common, "information.png", 64, [&](QPainter& p, double s) { information(p, s, infoBlue); });
    save(common, "error.png", 64, error);
    save(common, "success.png", 64, success);
    save(common, "question.png", 64, question);
    save(common, "warning.png", 64, warning);
    save(common, "collapse.png", 32, [](QPainter& p, double s) { chevron(p, s, false); });
    save(common, "expand.png", 32, [](QPainter& p, double s) { chevron(p, s, true); });
    save(edit, "edit_edittext.png", 32, pencil);
    save(edit, "edit_up.png", 64, [](QPainter& p, double s) { arrow(p, s, 0); });
    save(edit, "edit_right.png", 64, [](QPainter& p, double s) { arrow(p, s, 90); });
    save(edit, "edit_down.png", 64, [](QPainter& p, double s) { arrow(p, s, 180); });
    save(edit, "edit_left.png", 64, [](QPainter& p, double s) { arrow(p, s, 270); });
}

// The program's mark: the window icon and the desktop's sizes.
void logoIcons(const QString& out, const QString& img)
{
    saveIco(img + "/logo.ico", {30, 16, 24, 32, 48, 96});
    const QString desktop = QDir(out).absoluteFilePath("../../packaging/icons");
    QDir().mkpath(desktop);
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        save(desktop, QStringLiteral("beamdesk-%1.png").arg(size), size, [](QPainter& p, double s) {
            p.scale(s / 16.0, s / 16.0);
            logo(p);
        });
}

// The file and window commands of the main window.
void fileIcons(const QString& img)
{
    unitIcon(img, "setting.png", gear);
    unitIcon(img, "open.png", [](QPainter& p) { folder(p, true); });
    unitIcon(img, "new.png", [](QPainter& p) {
        pageShape(p, QRectF(2.5, 1.5, 10, 13), Qt::white);
        plusSign(p, QPointF(11.5, 11.5), 3.0, kGreen, 2.0);
    });
    unitIcon(img, "save_file.png", floppy);
    unitIcon(img, "save_file_as.png", [](QPainter& p) {
        p.save();
        p.scale(0.8, 0.8);
        floppy(p);
        p.restore();
        smallPencil(p, 8.5, 15, 9);
    });
    unitIcon(img, "custom.png", sliders);
    unitIcon(img, "help.png", [](QPainter& p) { question(p, 16.0); });
    unitIcon(img, "store.png", bag);
    for (const char* kind : {"min", "max", "normal", "close"})
        save(img, QStringLiteral("light_btn_%1.png").arg(kind), 30,
             [kind](QPainter& p, double) { windowButton(p, QString::fromLatin1(kind)); });
}

// The pen buttons, each in its pen's colour with its number.
void penIcons(const QString& img)
{
    const QRgb pens[8] = {0x000000, 0x0000FF, 0xFF0000, 0x00FF00, 0xFF00FF, 0xFFFF00, 0xFF7D7D, 0x7D0000};
    for (int i = 0; i < 8; ++i)
        save(img, QStringLiteral("pen0%1.png").arg(i + 1), 50,
             [&, i](QPainter& p, double s) { penSwatch(p, s, QColor(pens[i]), i + 1); });
}

// The drawing and view commands.
void toolIcons(const QString& img)
{
    unitIcon(img, "image.png", picture);
    unitIcon(img, "text.png", letterT);
    unitIcon(img, "shape.png", shapes);
    unitIcon(img, "draw.png", freehand);
    unitIcon(img, "vector.png", bezierNodes);
    unitIcon(img, "code.png", qrCode);
    unitIcon(img, "barcode.png", qrCode);
    unitIcon(img, "onebarcode.png", linearCode);
    unitIcon(img, "insert.png", tiles);
    unitIcon(img, "selete.png", pointer);
    unitIcon(img, "drag.png", hand);
    unitIcon(img, "translate.png", moveArrows);
    unitIcon(img, "zoom.png", [](QPainter& p) { magnifier(p, 0); });
    unitIcon(img, "zoom_in.png", [](QPainter& p) { magnifier(p, 1); });
    unitIcon(img, "zoom_out.png", [](QPainter& p) { magnifier(p, -1); });
    unitIcon(img, "view_all.png", viewAll);
    unitIcon(img, "view_select.png", viewSelect);
    unitIcon(img, "view_workspace.png", viewWorkspace);
    unitIcon(img, "undo.png", undoArrow);
    unitIcon(img, "redo.png", [](QPainter& p) { mirrorX(p); undoArrow(p); });
}

// The arrangement commands and the camera, location and 3D buttons.
void arrangeIcons(const QString& img)
{
    unitIcon(img, "hatch.png", hatchBox);
    unitIcon(img, "offset.png", offsetShape);
    unitIcon(img, "array.png", [](QPainter& p) { squareGrid(p, 3, 3, true); });
    unitIcon(img, "rect_array.png", [](QPainter& p) { squareGrid(p, 3, 3, false); });
    unitIcon(img, "circle_array.png", ringArray);
    unitIcon(img, "align.png", [](QPainter& p) { alignBars(p, "left"); });
    for (const char* kind : {"left", "right", "top", "bottom", "v", "h", "center", "h_avg", "v_avg"})
        unitIcon(img, QStringLiteral("align_%1.png").arg(kind), [kind](QPainter& p) { alignBars(p, kind); });
    unitIcon(img, "pailie.png", stacking);
    unitIcon(img, "zvalue_top.png", [](QPainter& p) { zOrder(p, true, true); });
    unitIcon(img, "zvalue_upper.png", [](QPainter& p) { zOrder(p, true, false); });
    unitIcon(img, "zvalue_lower.png", [](QPainter& p) { zOrder(p, false, false); });
    unitIcon(img, "zvalue_bottom.png", [](QPainter& p) { zOrder(p, false, true); });
    unitIcon(img, "combine.png", combineShape);
    unitIcon(img, "group.png", [](QPainter& p) { groupShape(p, true); });
    unitIcon(img, "ungroup.png", [](QPainter& p) { groupShape(p, false); });
    unitIcon(img, "center.png", centreMark);
    unitIcon(img, "rotate.png", [](QPainter& p) { rotateIcon(p, true); });
    unitIcon(img, "mirror.png", [](QPainter& p) { mirrorIcon(p, false); });
    unitIcon(img, "camera.png", cameraIcon);
    unitIcon(img, "save.png", offline);
    unitIcon(img, "location.png", target);
    unitIcon(img, "3d.png", cube);
}

// The shape picker's five shapes.
void shapeIcons(const QString& img)
{
    unitIcon(img, "graph1.png", [](QPainter& p) {
        p.setPen(rd(kInk, 1.2));
        p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
        box(p, QRectF(1, 12, 3, 3), Qt::white, ln(kAccent, 1.0));
        box(p, QRectF(12, 1, 3, 3), Qt::white, ln(kAccent, 1.0));
    });
    unitIcon(img, "graph2.png", [](QPainter& p) {
        p.setPen(ln());
        p.setBrush(kPale);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    });
    unitIcon(img, "graph3.png", [](QPainter& p) { box(p, QRectF(1.5, 3.5, 13, 9), kPale); });
    unitIcon(img, "graph4.png", [](QPainter& p) { regularPolygon(p, 5); });
    unitIcon(img, "graph5.png", [](QPainter& p) { regularPolygon(p, 6); });
}

// The multi-document commands keep their bitmap names.
void bitmapIcon(const QString& img, const QString& name, const UnitDraw& draw)
{
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(6, 6);
    draw(p);
    p.end();
    image.convertToFormat(QImage::Format_RGB32).save(img + "/" + name, "BMP");
    g_written.append(img + "/" + name);
}

void windowIcons(const QString& img)
{
    bitmapIcon(img, "100.bmp", [](QPainter& p) {
        windowFrame(p, QRectF(1.5, 2.5, 13, 11));
        plusSign(p, QPointF(8, 9), 3.0, kGreen, 2.0);
    });
    bitmapIcon(img, "400.bmp", [](QPainter& p) {
        windowFrame(p, QRectF(1.5, 1.5, 9, 7));
        windowFrame(p, QRectF(3.5, 4.5, 9, 7));
        windowFrame(p, QRectF(5.5, 7.5, 9, 7));
    });
    bitmapIcon(img, "406.bmp", [](QPainter& p) {
        windowFrame(p, QRectF(1.5, 1.5, 6, 6));
        windowFrame(p, QRectF(8.5, 1.5, 6, 6));
        windowFrame(p, QRectF(1.5, 8.5, 6, 6));
        windowFrame(p, QRectF(8.5, 8.5, 6, 6));
    });
}

// The object list's and the editing panel's commands.
void editIcons(const QString& edit)
{
    unitIcon(edit, "delobj_static.png", trash);
    unitIcon(edit, "copy_static.png", copyPages);
    unitIcon(edit, "objList.png", listRows);
    unitIcon(edit, "rotaion_clockwise.png", [](QPainter& p) { rotateIcon(p, true); });
    unitIcon(edit, "rotaion_nclockwise.png", [](QPainter& p) { rotateIcon(p, false); });
    unitIcon(edit, "mirror_h.png", [](QPainter& p) { mirrorIcon(p, false); });
    unitIcon(edit, "mirror_v.png", [](QPainter& p) { mirrorIcon(p, true); });
    unitIcon(edit, "lock.png", [](QPainter& p) { padlock(p, true); });
    unitIcon(edit, "unlock.png", [](QPainter& p) { padlock(p, false); });
}

// The machine models and the device panel's backdrop.
void machinePictures(const QString& img)
{
    for (const char* kind : {"dev_logo", "K5mini", "K5minipro", "px4pro", "K9", "devV2", "devV2Pro", "defaultdev"})
        save(img, QStringLiteral("%1.png").arg(kind), 200, [kind](QPainter& p, double s) {
            p.scale(s / 100.0, s / 100.0);
            machine(p, QString::fromLatin1(kind));
        });
    // The device panel's backdrop, at twice the panel's widest 360 x 140.
    QImage image(720, 280, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    deviceBackground(p, 720, 280);
    p.end();
    image.save(img + "/dev_bk.png");
    g_written.append(img + "/dev_bk.png");
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("../images");
    const QString img = out + "/images";
    const QString edit = out + "/edit";
    messageIcons(out, out + "/common", edit);
    logoIcons(out, img);
    fileIcons(img);
    penIcons(img);
    toolIcons(img);
    arrangeIcons(img);
    shapeIcons(img);
    windowIcons(img);
    editIcons(edit);
    machinePictures(img);
    if (argc > 2)
        contactSheet(QString::fromLocal8Bit(argv[2]), out);
    return 0;
}
