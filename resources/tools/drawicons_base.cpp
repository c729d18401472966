// Shared strokes, shapes and file writers for drawicons.cpp.
#include "drawicons.h"

namespace drawicons {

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

QPen strokePen(const QColor& c, double w)
{
    QPen pen(c, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void unitIcon(const QString& dir, const QString& name, const UnitDraw& draw, int size)
{
    save(dir, name, size, [&](QPainter& p, double s) {
        p.scale(s / 16.0, s / 16.0);
        draw(p);
    });
}

// Straight strokes: flat ends and mitred corners keep rectangles crisp.
QPen ln(const QColor& c, double w)
{
    QPen pen(c, w);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QPen rd(const QColor& c, double w) { return strokePen(c, w); }

QPen dashed(const QColor& c)
{
    QPen pen(c, 1.0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({2.0, 1.0});
    return pen;
}

void box(QPainter& p, const QRectF& r, const QColor& fill, const QPen& pen)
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
void arrowLine(QPainter& p, QPointF a, QPointF b, const QColor& c, double w, double head)
{
    const double ang = std::atan2(b.y() - a.y(), b.x() - a.x());
    const QPointF back(b.x() - std::cos(ang) * head * 0.8, b.y() - std::sin(ang) * head * 0.8);
    p.setPen(ln(c, w));
    p.drawLine(a, back);
    arrowHead(p, b, ang * 180.0 / M_PI, head, c);
}

// A circular arrow round (8, 8): from start degrees through span degrees
// (Qt's sense: positive is counter-clockwise), head at the end.
void arcArrow(QPainter& p, double r, double start, double span, const QColor& c, double w)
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

void plusSign(QPainter& p, QPointF c, double half, const QColor& col, double w)
{
    p.setPen(ln(col, w));
    p.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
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

} // namespace drawicons
