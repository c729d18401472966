#include "objects/levelbuilder.h"

#include <limits>

#include "import/geometry/screenoutline.h"

void LevelBuilder::range(const QPainterPath& path, int from, int to)
{
    const int n = path.elementCount();
    int i = from;
    while (i < to && path.elementAt(i).type == QPainterPath::CurveToDataElement)
        ++i;
    if (i < to && i > 0 && path.elementAt(i).type != QPainterPath::MoveToElement)
        start(path.elementAt(i - 1));
    for (; i < to; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::MoveToElement) {
            start(e);
        } else if (e.type == QPainterPath::LineToElement) {
            add(e);
        } else if (e.type == QPainterPath::CurveToElement && i + 2 < n) {
            flattenCubic(m_last, e, path.elementAt(i + 1), path.elementAt(i + 2), m_tol / 4,
                         [this](const QPointF& p) { add(p); });
            i += 2;
        }
    }
    finish();
}

void LevelBuilder::pairs(const std::vector<float>& xy)
{
    bool up = true;
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        pair(xy[i], xy[i + 1], up);
    finish();
}

// What pairs() makes of the part's decoded floats, with the state held in
// locals and the narrowing made without branches: which side of the angles
// narrows follows the drawing's turns, which no predictor can tell, and the
// two square roots a point takes wait for each other, so that the next
// points' have to be under way meanwhile. The same operations as fits(), in
// the same order.
qint64 LevelBuilder::outline(const ScreenOutline& base, size_t k)
{
    ScreenOutline::PartReader reader(base, k);
    double ax = m_anchor.x(), ay = m_anchor.y(), lx = m_last.x(), ly = m_last.y();
    double loX = m_loX, loY = m_loY, hiX = m_hiX, hiY = m_hiY, far = m_far;
    bool wedge = m_wedge, pending = m_pending, up = true;
    const double tol = m_tol;
    const auto fitsHere = [&](double px, double py) {
        const double vx = px - ax, vy = py - ay;
        const double d = std::sqrt(vx * vx + vy * vy);
        const bool back = d < far - tol;
        const bool near = d <= tol;
        const bool outside = wedge && (cross(loX, loY, vx, vy) < 0 || cross(vx, vy, hiX, hiY) < 0);
        if (back || (!near && outside))
            return false;
        const double q = std::sqrt((d - tol) * (d + tol));
        const double nloX = vx * q + vy * tol, nloY = vy * q - vx * tol;
        const double nhiX = vx * q - vy * tol, nhiY = vy * q + vx * tol;
        const bool takeLo = !near && (!wedge || cross(loX, loY, nloX, nloY) > 0);
        const bool takeHi = !near && (!wedge || cross(nhiX, nhiY, hiX, hiY) > 0);
        loX = takeLo ? nloX : loX;
        loY = takeLo ? nloY : loY;
        hiX = takeHi ? nhiX : hiX;
        hiY = takeHi ? nhiY : hiY;
        wedge = wedge || !near;
        far = std::max(far, d);
        return true;
    };
    const auto putHere = [this](double x, double y) { put(QPointF(x, y)); };
    qint64 count = 0;
    float x, y;
    bool lifted;
    while (reader.next(x, y, lifted)) {
        if (lifted) {
            ++count;
            up = true;
        }
        ++count;
        if (std::isnan(x)) {
            up = true;
            continue;
        }
        const double px = x, py = y;
        if (up) {
            // start()
            if (pending)
                putHere(lx, ly);
            pending = false;
            m_out->push_back(std::numeric_limits<float>::quiet_NaN());
            m_out->push_back(0);
            putHere(px, py);
            ax = lx = px;
            ay = ly = py;
            wedge = false;
            far = 0;
            up = false;
            continue;
        }
        // add()
        if (!fitsHere(px, py)) {
            putHere(lx, ly);
            ax = lx;
            ay = ly;
            wedge = false;
            far = 0;
            fitsHere(px, py); // the first point after a kept one always does
        }
        lx = px;
        ly = py;
        pending = true;
    }
    m_anchor = QPointF(ax, ay);
    m_last = QPointF(lx, ly);
    m_loX = loX;
    m_loY = loY;
    m_hiX = hiX;
    m_hiY = hiY;
    m_far = far;
    m_wedge = wedge;
    m_pending = pending;
    finish();
    return count;
}

void LevelBuilder::pair(float x, float y, bool& up)
{
    if (std::isnan(x)) {
        up = true;
        return;
    }
    const QPointF p(x, y);
    if (up)
        start(p);
    else
        add(p);
    up = false;
}

void LevelBuilder::start(const QPointF& p)
{
    finish();
    m_out->push_back(std::numeric_limits<float>::quiet_NaN());
    m_out->push_back(0);
    put(p);
    anchor(p);
}

void LevelBuilder::add(const QPointF& p)
{
    if (!fits(p)) {
        put(m_last);
        anchor(m_last);
        fits(p); // the first point after a kept one always does
    }
    m_last = p;
    m_pending = true;
}

bool LevelBuilder::fits(const QPointF& p)
{
    const qreal vx = p.x() - m_anchor.x();
    const qreal vy = p.y() - m_anchor.y();
    const qreal d = std::sqrt(vx * vx + vy * vy);
    if (d < m_far - m_tol)
        return false;
    if (d <= m_tol) {
        m_far = std::max(m_far, d);
        return true;
    }
    if (m_wedge && (cross(m_loX, m_loY, vx, vy) < 0 || cross(vx, vy, m_hiX, m_hiY) < 0))
        return false;
    // v turned either way by the angle under which the tolerance is
    // seen from the anchor at p's distance (sine tol / d, cosine q / d),
    // d times as long: only their directions count.
    const qreal q = std::sqrt((d - m_tol) * (d + m_tol));
    const qreal loX = vx * q + vy * m_tol, loY = vy * q - vx * m_tol;
    const qreal hiX = vx * q - vy * m_tol, hiY = vy * q + vx * m_tol;
    if (!m_wedge || cross(m_loX, m_loY, loX, loY) > 0) {
        m_loX = loX;
        m_loY = loY;
    }
    if (!m_wedge || cross(hiX, hiY, m_hiX, m_hiY) > 0) {
        m_hiX = hiX;
        m_hiY = hiY;
    }
    m_wedge = true;
    m_far = std::max(m_far, d);
    return true;
}

