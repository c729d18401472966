#include "pathmarkwalker.h"

#include <QPolygonF>

#include <cmath>
#include <limits>

#include "app/services/virtualfield.h"
#include "jobs/markopcodes.h"
#include "jobs/markrecordlist.h"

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
    const int count = path.elementCount();
    bool curves = false;
    for (int i = 0; i < count && !curves; ++i)
        curves = path.elementAt(i).isCurveTo();

    if (!curves) {
        // Lines only (hatch, polylines): the subpaths straight from the
        // elements, a lone move-to included as a one-point subpath.
        QPolygonF polygon;
        for (int i = 0; i < count; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isMoveTo() && !polygon.isEmpty()) {
                walkPolygon(polygon, originX, originY);
                polygon.clear();
            }
            polygon.append(QPointF(e.x, e.y));
        }
        if (!polygon.isEmpty())
            walkPolygon(polygon, originX, originY);
        return;
    }

    // Curves are flattened the way Qt does it. Qt's subpath polygons leave
    // out a subpath of a lone move-to (a point of a drawing); it is marked as
    // a dot, so walk the elements alongside.
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    int next = 0;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (!e.isMoveTo())
            continue;
        const bool lone = i + 1 == count || path.elementAt(i + 1).isMoveTo();
        if (lone) {
            walkPolygon(QPolygonF(QVector<QPointF>{QPointF(e.x, e.y)}), originX, originY);
        } else if (next < polygons.size()) {
            walkPolygon(polygons.at(next++), originX, originY);
        }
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
