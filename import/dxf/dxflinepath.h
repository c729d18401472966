#pragma once

#include <QPointF>
#include <QRectF>
#include <QVector>

#include <algorithm>
#include <cmath>

// One outline of straight segments (an ARC, a polyline and its bulges) made
// by the calls that make it a QPainterPath (moveTo, lineTo, closeSubpath),
// held as the points that path would hold: its first element a move, every
// other a line. A drawing kept as read takes its canvas copy and its box
// from these points, with no path made and measured for it.
// A point the path would leave out (equal, by QPointF's fuzzy compare, to
// the one before) is left out here too, and a close moves or adds the last
// point as the path's does. What this does not follow (a point that is not
// a finite number, which the path drops with a warning; a second move)
// leaves it not the path's: exact() is then false and the caller makes the
// path instead.
class DxfLinePath
{
public:
    void reserve(int points) { m_points.reserve(points); }
    void moveTo(const QPointF& p);
    // Once a point, along every arc and polyline: defined here to be made
    // inline where the points are made.
    void lineTo(const QPointF& p)
    {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || m_closed) {
            m_exact = false;
            return;
        }
        // A line on a path not yet started starts from the origin.
        if (m_points.isEmpty())
            m_points.append(QPointF(0, 0));
        if (sameAsQt(p, m_points.constLast()))
            return;
        m_points.append(p);
    }
    void closeSubpath();

    bool exact() const { return m_exact; }
    // As QPainterPath counts them: a lone move is an empty path.
    int elementCount() const { return m_points.size(); }
    bool isEmpty() const { return m_points.size() <= 1; }
    const QVector<QPointF>& points() const { return m_points; }
    // QPainterPath::boundingRect of the path, which for lines alone is its
    // controlPointRect too: the first point widened by each other in turn.
    QRectF boundingRect() const;

private:
    // QPointF's operator== (its fuzzy compare), made inline here: the
    // compiler left it a call, at every point of every arc.
    static bool sameAsQt(const QPointF& a, const QPointF& b)
    {
        return sameAsQt(a.x(), b.x()) && sameAsQt(a.y(), b.y());
    }
    static bool sameAsQt(double a, double b)
    {
        if (a == 0 || b == 0)
            return std::fabs(a - b) <= 0.000000000001;
        return std::fabs(a - b) * 1000000000000. <= std::min(std::fabs(a), std::fabs(b));
    }

    QVector<QPointF> m_points;
    bool m_exact = true;
    bool m_closed = false;   // a close was made: the next line would start a move
};
