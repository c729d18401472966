/*
 * Offsets a polygon in the XY plane by moving each corner along its bisector, always working from
 * the original neighbours, with a second pass where all corners have a negative cross product.
 */
#include "import/geometry/polygoncorners.h"

#include <cmath>

QList<QVector3D> offsetPolygonCorners(QList<QVector3D> polygon, float offset)
{
    // Returned untouched here, Z included.
    if (polygon.size() < 3 || std::fabs(offset) <= 1e-5f)
        return polygon;
    bool closed = false;
    // The repeated point would make a zero-length edge; it is put back at the end.
    if (polygon.first() == polygon.last()) {
        polygon.removeLast();
        closed = true;
    }
    const int n = polygon.size();
    if (n < 3)
        return polygon;
    auto compute = [&](bool flipByCross, int* negatives) {
        QList<QVector3D> out;
        for (int i = 0; i < n; ++i) {
            const QVector3D p = polygon.at(i);
            const QVector3D q = polygon.at((i + n - 1) % n);
            const QVector3D s = polygon.at((i + 1) % n);
            const double la = std::hypot(double(q.x() - p.x()), double(q.y() - p.y()));
            const double lb = std::hypot(double(s.x() - p.x()), double(s.y() - p.y()));
            if (la <= 0.0 || lb <= 0.0) {
                out.append(QVector3D(p.x(), p.y(), 0.0f));
                continue;
            }
            const double ax = (q.x() - p.x()) / la, ay = (q.y() - p.y()) / la;
            const double bx = (s.x() - p.x()) / lb, by = (s.y() - p.y()) / lb;
            // Sine of half the corner's angle: at a right angle h is about 0.707, so offset 1
            // moves the corner 1.414 and each edge 1.
            const double h = std::sqrt((1.0 - (ax * bx + ay * by)) * 0.5);
            double k = h > 0.0 ? double(offset) / h : 0.0;
            const double cross = ax * by - ay * bx;
            if (cross < 0) {
                if (negatives)
                    ++*negatives;
                if (flipByCross)
                    k = -k;
            }
            const double sx = ax + bx, sy = ay + by;
            const double sl = std::hypot(sx, sy);
            // Opposite directions cancel out and leave no bisector, so the corner keeps its place.
            if (sl <= 0.0 || !std::isfinite(k)) {
                out.append(QVector3D(p.x(), p.y(), 0.0f));
                continue;
            }
            out.append(QVector3D(float(p.x() + sx * k / sl), float(p.y() + sy * k / sl), 0.0f));
        }
        return out;
    };
    int negatives = 0;
    QList<QVector3D> out = compute(true, &negatives);
    // The sign flip only tells mixed turns apart; here it would reverse every corner.
    if (negatives == n)
        out = compute(false, nullptr);
    // Copies the moved first corner, so both ends stay exactly equal.
    if (closed && !out.isEmpty())
        out.append(out.first());
    return out;
}
