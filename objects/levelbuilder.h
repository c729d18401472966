#pragma once

#include <QPainterPath>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

class ScreenOutline;

// A cubic from p0 as n lines, n chosen so that no point of it lies farther
// than tolerance from them; each line's end goes to to().
template<typename To>
void flattenCubic(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3, qreal tolerance,
                  const To& to)
{
    // The chord of n equal steps strays at most 3/4 of the largest second
    // difference of the control points over n squared.
    const QPointF d1 = p0 - 2 * c1 + c2;
    const QPointF d2 = c1 - 2 * c2 + p3;
    const qreal dd = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
    const int n = std::min(256, std::max(1, int(std::ceil(std::sqrt(0.75 * dd / tolerance)))));
    for (int k = 1; k <= n; ++k) {
        const qreal s = qreal(k) / n;
        const qreal r = 1 - s;
        to(r * r * r * p0 + 3 * r * r * s * c1 + 3 * r * s * s * c2 + s * s * s * p3);
    }
}

// A run of path elements as the float pairs of a screen copy, leaving out
// every point that lies within the tolerance of the line kept across it.
// From each kept point the next kept one is the last of those after it whose
// direction lies within the angles under which all before it are seen
// within the tolerance, and none of which falls back more than the
// tolerance towards it.
class LevelBuilder
{
public:
    LevelBuilder(std::vector<float>& out, qreal tolerance)
        : m_out(&out)
        , m_tol(tolerance)
    {
    }

    // Elements from to to of path (a curve's data belongs to the curve
    // before; a run that starts on a line starts at the point before it).
    void range(const QPainterPath& path, int from, int to);
    // The pairs of a part of a finer screen copy.
    void pairs(const std::vector<float>& xy);
    // Part k of an outline's float copy, read in place: the same as pairs()
    // of its decoded floats. Returns how many pairs those are (the pen's
    // lifts included).
    qint64 outline(const ScreenOutline& base, size_t k);

private:
    static qreal cross(qreal ax, qreal ay, qreal bx, qreal by) { return ax * by - ay * bx; }

    // One pair: a NaN x lifts the pen (up) before the next point.
    void pair(float x, float y, bool& up);
    void put(const QPointF& p)
    {
        m_out->push_back(float(p.x()));
        m_out->push_back(float(p.y()));
    }
    void start(const QPointF& p);
    void anchor(const QPointF& p)
    {
        m_anchor = m_last = p;
        m_wedge = false;
        m_far = 0;
    }
    void add(const QPointF& p);
    void finish()
    {
        if (m_pending)
            put(m_last);
        m_pending = false;
    }
    // Whether the line from the anchor may run on through p; narrows the
    // angles left for it.
    bool fits(const QPointF& p);

    std::vector<float>* m_out;
    qreal m_tol;
    QPointF m_anchor; // the last point kept
    QPointF m_last;   // the last point seen, kept when the next does not fit
    bool m_pending = false;
    // The directions from the anchor left open, clockwise-most (lo) to
    // counter-clockwise-most (hi), once a point beyond the tolerance is seen.
    bool m_wedge = false;
    qreal m_loX = 0, m_loY = 0, m_hiX = 0, m_hiY = 0;
    qreal m_far = 0; // the farthest distance from the anchor so far
};
