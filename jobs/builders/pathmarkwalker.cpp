#include "pathmarkwalker.h"

#include <QPolygonF>

#include <cmath>
#include <limits>

#include "app/services/virtualfield.h"
#include "jobs/records/markopcodes.h"
#include "jobs/records/markrecordlist.h"

namespace {
// A direction change above this many degrees gets a corner record.
constexpr float kCornerDegrees = 20.0f;
constexpr qint32 kFieldMax = VirtualField::kSpan;
constexpr double kPi = 3.14159265358979323846;
} // namespace

bool marksDot(const QPolygonF& polygon)
{
    if (polygon.isEmpty())
        return false;
    const QPointF& first = polygon.first();
    for (const QPointF& p : polygon) {
        if (p.x() != first.x() || p.y() != first.y())
            return false;
    }
    return true;
}

bool sharpTurn(float dir, float lastDir)
{
    float turn = dir - lastDir;
    if (turn > 180.0f)
        turn -= 360.0f;
    else if (turn < -180.0f)
        turn += 360.0f;
    return std::fabs(turn) > kCornerDegrees;
}

void PathMarkWalker::walkPath(const QPainterPath& path, double originX, double originY)
{
    walkElements(path, path.elementCount(), originX, originY);
}

void PathMarkWalker::walkJoined(const QList<QPainterPath>& paths, double originX, double originY)
{
    int last = paths.size() - 1;
    while (last >= 0 && paths.at(last).isEmpty())
        --last;
    for (int i = 0; i <= last; ++i) {
        const QPainterPath& p = paths.at(i);
        if (p.isEmpty())
            continue;
        int count = p.elementCount();
        if (i < last && p.elementAt(count - 1).isMoveTo())
            --count;
        walkElements(p, count, originX, originY);
    }
}

void PathMarkWalker::walkElements(const QPainterPath& path, int count, double originX, double originY)
{
    // Sub-path by sub-path: a large drawing is one path of millions of
    // elements, and its polygons all at once would cost more than its job.
    // A sub-path of lines is its points; one with curves is flattened the
    // way Qt flattens a path, from a copy of its own elements. A lone
    // move-to (a point of a drawing) is a one-point sub-path, a dot.
    QPolygonF polygon;
    QPainterPath curved;
    int i = 0;
    while (i < count) {
        int end = i + 1;
        bool curves = false;
        for (; end < count; ++end) {
            const QPainterPath::Element e = path.elementAt(end);
            if (e.isMoveTo())
                break;
            curves = curves || e.isCurveTo();
        }
        if (!curves) {
            polygon.clear();
            for (int k = i; k < end; ++k) {
                const QPainterPath::Element e = path.elementAt(k);
                polygon.append(QPointF(e.x, e.y));
            }
            walkPolygon(polygon, originX, originY);
        } else {
            flattened(path, i, end, curved);
            const QList<QPolygonF> polygons = curved.toSubpathPolygons();
            if (!polygons.isEmpty())
                walkPolygon(polygons.first(), originX, originY);
        }
        i = end;
    }
}

void PathMarkWalker::flattened(const QPainterPath& path, int from, int to, QPainterPath& out)
{
    // The element kinds first, at points that differ from one to the next
    // (a path drops a line to the point it is at, and a curve that stays
    // there), then every element's own point: the copy holds exactly the
    // elements of the sub-path, a line of no length included.
    out.clear();
    qreal x = 0;
    out.moveTo(x, 0);
    for (int k = from + 1; k < to; ++k) {
        const QPainterPath::Element e = path.elementAt(k);
        if (e.isLineTo()) {
            out.lineTo(++x, 0);
        } else if (e.isCurveTo() && k + 2 < to) {
            out.cubicTo(x + 0.25, 1, x + 0.5, 2, x + 1, 0);
            x += 1;
            k += 2;
        }
    }
    const int n = qMin(to - from, out.elementCount());
    for (int k = 0; k < n; ++k) {
        const QPainterPath::Element e = path.elementAt(from + k);
        out.setElementPositionAt(k, e.x, e.y);
    }
}

void PathMarkWalker::walkPolygon(const QPolygonF& polygon, double originX, double originY)
{
    const int n = marksDot(polygon) ? 1 : polygon.size();
    if (n == 0)
        return;
    const double minDist = double(m_opt.minDistance);
    for (int i = 0; i < n; ++i) {
        const QPointF& p = polygon.at(i);
        qint32 x = m_out.place(originX + p.x());
        const qint32 y = m_out.place(originY + p.y());
        if (m_opt.clampX && x > kFieldMax)
            x = kFieldMax;
        if (i == 0) {
            m_out.point(MarkOp::JumpTo, x, y);
            if (n == 1)
                m_out.point(MarkOp::Dot, x, y);
            m_lastX = x;
            m_lastY = y;
            continue;
        }
        const double dx = double(x) - double(m_lastX);
        const double dy = double(y) - double(m_lastY);
        if (std::sqrt(dx * dx + dy * dy) < minDist) {
            if (m_opt.dropMovesHalves)
                m_out.setHalves(x, y);
            continue;
        }
        const float dir = float(std::atan2(dy, dx) * 180.0 / kPi);
        // The corner test goes by the point's place in the polygon: the
        // second point has no segment of its own polygon before it.
        if (i >= 2 && sharpTurn(dir, m_lastDir))
            m_out.point(MarkOp::Corner, x, y);
        m_out.point(MarkOp::MarkTo, x, y);
        m_lastDir = dir;
        m_lastX = x;
        m_lastY = y;
    }
}
