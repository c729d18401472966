/*
 * Builds and measures one outline's point list: the move and the close edit the points that lineTo
 * also appends to, and the box is read from them afterwards.
 */
#include "import/dxf/dxflinepath.h"

#include <cmath>

namespace {
bool finiteLinePoint(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }
}

void DxfLinePath::moveTo(const QPointF& p)
{
    // A refused move leaves the points untouched, and the cleared flag is never set again, so
    // exact() is to be asked after the last call.
    if (!finiteLinePoint(p) || m_points.size() > 1 || m_closed) {
        m_exact = false;
        return;
    }
    // A path's first move (or a move on its lone move) takes that place.
    if (m_points.isEmpty())
        m_points.append(p);
    else
        m_points.first() = p;
}

void DxfLinePath::closeSubpath()
{
    if (isEmpty())
        return;
    // Set before the early return, so a close that adds no point still bars later lines.
    m_closed = true;
    const QPointF first = m_points.first();
    QPointF& last = m_points.last();
    if (first.x() == last.x() && first.y() == last.y())
        return;
    // Relative compare: 1e-13 against 0 does not match, so the first point is appended.
    if (qFuzzyCompare(first.x(), last.x()) && qFuzzyCompare(first.y(), last.y()))
        last = first;
    else
        m_points.append(first);
}

QRectF DxfLinePath::boundingRect() const
{
    if (m_points.isEmpty())
        return QRectF();
    double minX = m_points.first().x(), maxX = minX;
    double minY = m_points.first().y(), maxY = minY;
    for (int i = 1; i < m_points.size(); ++i) {
        const QPointF& e = m_points.at(i);
        // A value above the maximum cannot also be below the minimum, since both start from the
        // first point.
        if (e.x() > maxX)
            maxX = e.x();
        else if (e.x() < minX)
            minX = e.x();
        if (e.y() > maxY)
            maxY = e.y();
        else if (e.y() < minY)
            minY = e.y();
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}
