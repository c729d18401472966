#include "plotter.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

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
    if (m_ePenState == PenDown)
        m_penPath.lineTo(p);
    else if (m_ePenState == PenUp)
        m_penPath.moveTo(p);
}

void Plotter::initialize()
{
    m_ePenState = PenNone;
    m_penPath = QPainterPath();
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

void removeDuplicatePaths(QPainterPath& path)
{
    QList<QPainterPath> kept;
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
        const bool repeated = std::any_of(kept.cbegin(), kept.cend(),
                                          [&sub](const QPainterPath& k) { return pathsEqual(k, sub); });
        if (!repeated)
            kept.append(sub);
    }
    QPainterPath result;
    for (const QPainterPath& sub : qAsConst(kept))
        result.addPath(sub);
    path = result;
}
