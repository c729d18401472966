// Straight scan lines across a bitmap, in pixel coordinates (origin at the
// top-left pixel, x right, y down).
#include "jobbuilder.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kDegToRad = 0.017453292519943295;

// Light: blue byte of the pixel value 2 or more (white in a monochrome image).
inline bool isLight(const QImage& image, int x, int y)
{
    return (image.pixel(x, y) & 0xFF) >= 2;
}

// A two-point subpath from a to b. A stretch of one pixel starts and ends on
// the same point, and lineTo drops a line to the current point: the end is
// set in place afterwards so that the stretch still comes back as a point.
void addSegment(QPainterPath& path, const QPoint& a, const QPoint& b)
{
    path.moveTo(a);
    if (a != b) {
        path.lineTo(b);
        return;
    }
    path.lineTo(a + QPoint(1, 0));
    path.setElementPositionAt(path.elementCount() - 1, a.x(), a.y());
}

// Light stretches along the points, as two-point subpaths; a stretch still
// open at the end runs to the last point.
QPainterPath runsAlong(const QImage& image, const QVector<QPoint>& points)
{
    QPainterPath path;
    bool inRun = false;
    QPoint start;
    for (const QPoint& p : points) {
        const bool light = isLight(image, p.x(), p.y());
        if (light && !inRun) {
            start = p;
            inRun = true;
        } else if (!light && inRun) {
            addSegment(path, start, p);
            inRun = false;
        }
    }
    if (inRun && !points.isEmpty())
        addSegment(path, start, points.last());
    return path;
}

// Bound to 0..hi; NaN counts as 0.
inline int clampTo(double v, int hi)
{
    if (!(v > 0))
        return 0;
    if (v > hi)
        return hi;
    return int(v);
}

void collect(const QImage& image, QSet<QPoint>& seen, QVector<QPoint>& out, int x, int y)
{
    const QPoint p(x, y);
    if (seen.contains(p) || !isLight(image, x, y))
        return;
    out.append(p);
    seen.insert(p);
}

} // namespace

QPainterPath JobBuilder::scanWithSlantedLine(const QImage& image, double angle, double offset, bool forward)
{
    if (image.isNull() || image.format() != QImage::Format_Mono)
        return QPainterPath();
    const int w = image.width();
    const int h = image.height();
    const double a = angle * kDegToRad;
    const double t = std::tan(a);
    const double b = offset / std::fabs(std::cos(a));

    const int x0 = forward ? 0 : w - 1;
    const int x1 = forward ? w - 1 : 0;
    // Kept within int range for near-vertical lines.
    auto rowAt = [](double v) { return int(qBound(-268435456.0, v, 268435456.0)); };
    const int y0 = rowAt(x0 * t + b);
    const int y1 = rowAt(x1 * t + b);

    // Bresenham from (x0, y0) to (x1, y1), keeping the points on the image.
    QVector<QPoint> points;
    const int dx = std::abs(x1 - x0);
    const int sx = x1 > x0 ? 1 : -1;
    const int dy = std::abs(y1 - y0);
    const int sy = y1 > y0 ? 1 : -1;
    int err = dx - dy;
    int x = x0;
    int y = y0;
    for (;;) {
        if (x >= 0 && x < w && y >= 0 && y < h)
            points.append(QPoint(x, y));
        if (x == x1 && y == y1)
            break;
        const int e2 = 2 * err;
        if (e2 >= -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return runsAlong(image, points);
}

QPainterPath JobBuilder::scanWithVLine(const QImage& image, double, double x, bool fromLeft)
{
    if (image.isNull() || image.format() != QImage::Format_Mono)
        return QPainterPath();
    const int w = image.width();
    const int h = image.height();
    const int c = fromLeft ? int(x) : w - 1 - int(x);
    if (h <= 0 || c < 0 || c > w - 1)
        return QPainterPath();
    QVector<QPoint> points;
    points.reserve(h);
    for (int r = 0; r < h; ++r)
        points.append(QPoint(c, r));
    return runsAlong(image, points);
}

QVector<QPoint> JobBuilder::collectPointsBetweenLines(const QImage& image, QSet<QPoint>& seen, double angle,
                                                    double offsetA, double offsetB, bool)
{
    QVector<QPoint> out;
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0)
        return out;
    const double a = angle * kDegToRad;
    const double t = std::tan(a);
    const double k = 1.0 / std::fabs(std::cos(a));

    if (t != 0 && std::fabs(t) <= 1) {
        // Shallow lines: row by row, the band's x range on each row.
        for (int y = 0; y < h; ++y) {
            const int xs = clampTo(std::floor((y - offsetA * k) / t), w - 1);
            const int xe = clampTo(std::ceil((y - offsetB * k) / t), w - 1);
            const int step = xs > xe ? -1 : 1;
            for (int x = xs;; x += step) {
                collect(image, seen, out, x, y);
                if (x == xe)
                    break;
            }
        }
    } else {
        for (int x = 0; x < w; ++x) {
            const int ys = clampTo(std::floor(x * t + offsetA * k), h - 1);
            const int ye = clampTo(std::ceil(x * t + offsetB * k), h - 1);
            const int step = ys > ye ? -1 : 1;
            for (int y = ys;; y += step) {
                collect(image, seen, out, x, y);
                if (y == ye)
                    break;
            }
        }
    }
    return out;
}

QVector<QPoint> JobBuilder::collectPointsLineV(const QImage& image, QSet<QPoint>& seen, double, double xA, double xB,
                                             bool)
{
    QVector<QPoint> out;
    const int w = image.width();
    const int h = image.height();
    if (h <= 0 || w <= 0)
        return out;
    const int xs = clampTo(std::floor(xA), w - 1);
    const int xe = clampTo(std::ceil(xB), w - 1);
    const int step = xs > xe ? -1 : 1;
    for (int y = 0; y < h; ++y) {
        for (int x = xs;; x += step) {
            collect(image, seen, out, x, y);
            if (x == xe)
                break;
        }
    }
    return out;
}
