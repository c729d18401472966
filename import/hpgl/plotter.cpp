#include "plotter.h"

#include <QHash>
#include <QTransform>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>

void Plotter::penUp()
{
    m_ePenState = PenUp;
}

void Plotter::penDown()
{
    m_ePenState = PenDown;
}

void Plotter::penSetPoint(int x, int y)
{
    // Negate in double: -INT_MIN does not fit an int.
    const QPointF p(x, -static_cast<double>(y));
    if (m_ePenState == PenNone)
        return;
    // The move to the origin is made only once a line needs it: a trailing
    // IN adds nothing to the drawing's extent.
    if (m_bAtOrigin && m_ePenState == PenDown)
        m_penPath.moveTo(0, 0);
    m_bAtOrigin = false;
    if (m_ePenState == PenDown)
        m_penPath.lineTo(p);
    else
        m_penPath.moveTo(p);
}

void Plotter::initialize()
{
    m_ePenState = PenNone;
    m_bAtOrigin = m_penPath.elementCount() > 0;
}

QPainterPath Plotter::getAllPath(float w, float h)
{
    // Bounds of the path as drawn, pen-up moves included.
    const QRectF drawn = m_penPath.controlPointRect();
    removeDuplicatePaths(m_penPath);

    // An axis without extent has no factor; the smaller factor present wins so
    // that the whole drawing fits and keeps its aspect ratio.
    bool haveFactor = false;
    double best = 0;
    if (drawn.width() != 0) {
        best = static_cast<float>(double(w) / drawn.width());
        haveFactor = true;
    }
    if (drawn.height() != 0) {
        const double fy = static_cast<float>(double(h) / drawn.height());
        best = haveFactor ? std::min(best, fy) : fy;
        haveFactor = true;
    }
    const float g = haveFactor ? static_cast<float>(best) : 1.0f;

    QPainterPath result = m_penPath;
    if (g != 1.0f)
        result = QTransform::fromScale(g, g).map(result);
    const QRectF fitted = result.controlPointRect();
    result.translate(w * 0.5 - (fitted.x() + fitted.width() * 0.5),
                     h * 0.5 - (fitted.y() + fitted.height() * 0.5));
    return result;
}

namespace {

bool realsEqual(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

} // namespace

bool pathsEqual(const QPainterPath& a, const QPainterPath& b)
{
    if (a.elementCount() != b.elementCount())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element ea = a.elementAt(i);
        const QPainterPath::Element eb = b.elementAt(i);
        if (ea.type != eb.type || !realsEqual(ea.x, eb.x) || !realsEqual(ea.y, eb.y))
            return false;
    }
    return true;
}

namespace {

// Sub-paths are bucketed by element count and by the unit cell of their first
// point, so that each one is compared only with kept sub-paths that can equal
// it: equal coordinates differ by at most 1e-12 of their size, which is below
// one unit while |v| < 2^39; larger values share one cell of their own.
constexpr double kCellLimit = 549755813888.0; // 2^39
constexpr qint64 kHugeCell = std::numeric_limits<qint64>::max();

QVector<qint64> candidateCells(double v)
{
    QVector<qint64> cells;
    if (std::abs(v) >= kCellLimit - 2)
        cells << kHugeCell;
    const double c = std::floor(std::max(-kCellLimit, std::min(kCellLimit, v)));
    cells << qint64(c) - 1 << qint64(c) << qint64(c) + 1;
    return cells;
}

qint64 ownCell(double v)
{
    return std::abs(v) >= kCellLimit ? kHugeCell : qint64(std::floor(v));
}

struct BucketKey
{
    int count;
    qint64 x;
    qint64 y;
    bool operator==(const BucketKey& o) const { return count == o.count && x == o.x && y == o.y; }
};

uint qHash(const BucketKey& k, uint seed = 0)
{
    return ::qHash(k.count, seed) ^ ::qHash(k.x, seed * 31 + 1) ^ ::qHash(k.y, seed * 17 + 7);
}

} // namespace

void removeDuplicatePaths(QPainterPath& path)
{
    QList<QPainterPath> kept;
    QHash<BucketKey, QVector<int>> buckets;
    const int count = path.elementCount();
    int i = 0;
    while (i < count) {
        // A sub-path: its first element as a move, then lines up to the next move.
        QPainterPath sub;
        const QPainterPath::Element first = path.elementAt(i);
        sub.moveTo(first.x, first.y);
        ++i;
        while (i < count && !path.elementAt(i).isMoveTo()) {
            const QPainterPath::Element e = path.elementAt(i);
            sub.lineTo(e.x, e.y);
            ++i;
        }
        // A point that is not finite equals nothing.
        if (!std::isfinite(first.x) || !std::isfinite(first.y)) {
            kept.append(sub);
            continue;
        }
        bool repeated = false;
        const int n = sub.elementCount();
        for (qint64 cx : candidateCells(first.x)) {
            for (qint64 cy : candidateCells(first.y)) {
                const auto it = buckets.constFind(BucketKey{n, cx, cy});
                if (it == buckets.constEnd())
                    continue;
                for (int k : *it)
                    if (pathsEqual(kept.at(k), sub)) {
                        repeated = true;
                        break;
                    }
                if (repeated)
                    break;
            }
            if (repeated)
                break;
        }
        if (!repeated) {
            buckets[BucketKey{n, ownCell(first.x), ownCell(first.y)}].append(kept.size());
            kept.append(sub);
        }
    }
    QPainterPath result;
    for (const QPainterPath& sub : qAsConst(kept))
        result.addPath(sub);
    path = result;
}
