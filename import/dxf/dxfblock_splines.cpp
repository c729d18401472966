/*
 * Turns a block's splines and hatch boundaries into drawable geometry: splines become sampled
 * polylines, hatch loops become closed painter paths. Splines read their control points and knots
 * from shared lists through two running cursors, so the lists must keep the order of the splines.
 * For hatches, index lists lead from a hatch to its loops and from a loop to its edges, and the
 * edges are strung together in one path. A spline edge goes back through the spline generator as a
 * list of one.
 */
#include "import/dxf/dxfblock.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

#include "import/geometry/bspline.h"

namespace {
// Tested on the unsigned value before the cast to int, so a degree such as 4000000000 becomes -1
// instead of wrapping.
constexpr int kMaxSplineDegree = 64;

// Starts an empty loop at p, otherwise draws a straight line from where the last edge ended. Gaps
// between edges are thus bridged, and an end point shared by two edges is not doubled.
void joinTo(QPainterPath& loop, const QPointF& p)
{
    if (loop.elementCount() == 0)
        loop.moveTo(p);
    else if (!(loop.currentPosition() == p))
        loop.lineTo(p);
}
}

void DxfBlock::generateDxfSplines(QList<DL_SplineData>& splines, QList<DL_ControlPointData>& controlPoints,
                                  QList<DL_KnotData>& knots, QVector<QVector<QPointF> >& polylines)
{
    int ctrlCursor = 0;
    int knotCursor = 0;
    for (const DL_SplineData& s : qAsConst(splines)) {
        // Each spline owns its knots in the shared list, even when it cannot
        // be drawn: the next spline's knots follow them.
        const int knotStart = knotCursor;
        // The declared count is clipped to what the list still holds: 10 declared with 6 left
        // gives 6, so the reads below stay in range.
        const int knotCount = int(std::min<qint64>(s.nKnots, knots.size() - knotCursor));
        knotCursor += knotCount;

        const int taken = int(std::min<qint64>(s.nControl, controlPoints.size() - ctrlCursor));
        if (taken <= 0)
            continue;
        std::vector<QPointF> ctrl;
        std::vector<double> weights;
        bool weighted = false;
        ctrl.reserve(size_t(taken));
        for (int i = 0; i < taken; ++i) {
            const DL_ControlPointData& c = controlPoints.at(ctrlCursor + i);
            // Single precision, as the control points were always sampled.
            ctrl.emplace_back(double(float(c.x)), double(float(c.y)));
            weights.push_back(c.w);
            weighted = weighted || c.w != 1.0;
        }
        // Moved on before the spline is checked, so one that is skipped still uses up its points.
        ctrlCursor += taken;

        const int degree = s.degree > unsigned(kMaxSplineDegree) ? -1 : int(s.degree);
        std::vector<double> knotVector = BSpline::clampedKnots(degree, taken);
        // The file's knots overwrite the generated ones from the front. With 9 places and 7 knots
        // given, the last two keep their generated values; surplus knots are ignored.
        const int written = std::min<int>(knotCount, int(knotVector.size()));
        for (int i = 0; i < written; ++i)
            knotVector[size_t(i)] = knots.at(knotStart + i).k;

        BSpline spline;
        QString reason;
        if (knotVector.empty() || !spline.setup(degree, knotVector, ctrl, weighted ? weights : std::vector<double>(),
                                                &reason)) {
            // An empty knot vector short-circuits the test above, so setup never ran and left no
            // reason.
            if (reason.isEmpty())
                reason = QStringLiteral("degree must be below the number of control points");
            qWarning().noquote() << "DXF spline skipped:" << reason << "(degree" << s.degree << "control points"
                                 << taken << "knots" << s.nKnots << ")";
            continue;
        }
        emitPolyline(polylines, spline.sample(kSplineSamples));
    }
}

void DxfBlock::appendHatchEdge(const DL_HatchEdgeData& edge, QPainterPath& loop)
{
    switch (edge.type) {
    case 0: {
        QList<DL_VertexData> vertices;
        for (const std::vector<double>& v : edge.vertices) {
            if (v.size() < 2)
                continue;
            // The third number is the bulge; without it the segment is straight.
            vertices.append(DL_VertexData(v[0], v[1], 0.0, v.size() >= 3 ? v[2] : 0.0));
        }
        if (vertices.isEmpty())
            return;
        // A polyline boundary is a whole loop: closed, bulges included.
        QPainterPath sub;
        appendPolylineTo(vertices, 0, vertices.size(), true, sub, nullptr);
        loop.addPath(sub);
        return;
    }
    case 1:
        joinTo(loop, QPointF(edge.x1, edge.y1));
        loop.lineTo(edge.x2, edge.y2);
        return;
    case 2: {
        // Clockwise arc edges keep their angles mirrored: the arc runs
        // clockwise from -angle1 to -angle2.
        QPolygonF polygon;
        if (edge.ccw)
            createArcPolygen(polygon, DL_PointData(edge.cx, edge.cy, 0.0), edge.radius, edge.angle1, edge.angle2,
                             false);
        else
            createArcPolygen(polygon, DL_PointData(edge.cx, edge.cy, 0.0), edge.radius, -edge.angle1,
                             -edge.angle2, true);
        for (const QPointF& p : qAsConst(polygon))
            joinTo(loop, p);
        return;
    }
    case 3: {
        // A clockwise edge from 0.5 to 1.0 runs from -0.5 to -1.0, with the last argument telling
        // ellipsePath to go clockwise.
        const double a1 = edge.ccw ? edge.angle1 : -edge.angle1;
        const double a2 = edge.ccw ? edge.angle2 : -edge.angle2;
        const QPainterPath arc =
            ellipsePath(DL_EllipseData(edge.cx, edge.cy, 0.0, edge.mx, edge.my, 0.0, edge.ratio, a1, a2), !edge.ccw);
        if (arc.isEmpty())
            return;
        // connectPath draws a line from the loop's end to the arc's start, so the first edge,
        // having no end to start from, is added as it is.
        if (loop.elementCount() == 0)
            loop.addPath(arc);
        else
            loop.connectPath(arc);
        return;
    }
    case 4: {
        QList<DL_SplineData> header{DL_SplineData(int(edge.degree), int(edge.nKnots), int(edge.nControl), 0, 0)};
        QList<DL_ControlPointData> ctrl;
        for (size_t i = 0; i < edge.controlPoints.size(); ++i) {
            const std::vector<double>& v = edge.controlPoints[i];
            if (v.size() < 2)
                continue;
            // Looked up by the original index, so a dropped point takes its weight with it and the
            // later ones stay paired.
            const double w = i < edge.weights.size() ? edge.weights[i] : 1.0;
            ctrl.append(DL_ControlPointData(v[0], v[1], 0.0, w));
        }
        // Counts only the points kept above: 5 listed with one too short gives 4.
        header.first().nControl = unsigned(ctrl.size());
        QList<DL_KnotData> knots;
        for (double k : edge.knots)
            knots.append(DL_KnotData(k));
        QVector<QVector<QPointF> > sampled;
        // A spline that is skipped leaves sampled empty; the edge then adds nothing and the next
        // one joins straight on.
        generateDxfSplines(header, ctrl, knots, sampled);
        for (const QVector<QPointF>& line : qAsConst(sampled)) {
            for (const QPointF& p : line)
                joinTo(loop, p);
        }
        return;
    }
    default:
        return;
    }
}

void DxfBlock::generateDxfHatchs(QList<DL_HatchData>& hatches, QVector<QVector<QPointF> >& polylines,
                                 QList<QPainterPath>& paths)
{
    Q_UNUSED(polylines);   // every boundary loop comes out as one closed path
    // Loops and edges are grouped as they arrived (see m_listHatchFirstLoop);
    // the hatches given must be this block's own.
    const int hatchCount = std::min(hatches.size(), m_listHatchFirstLoop.size());
    for (int h = 0; h < hatchCount; ++h) {
        // A hatch's loops end where the next hatch's begin, the last one's at the end of the list.
        // First loops 0 and 2 with 5 loops in all give 0-1 and 2-4.
        const int loopEnd = h + 1 < m_listHatchFirstLoop.size() ? m_listHatchFirstLoop.at(h + 1) : m_listHatchLoop.size();
        for (int l = m_listHatchFirstLoop.at(h); l < loopEnd; ++l) {
            // Edges are split among loops the same way, which needs a first-edge entry for each
            // loop.
            const int edgeEnd = l + 1 < m_listLoopFirstEdge.size() ? m_listLoopFirstEdge.at(l + 1) : m_listHatchEdge.size();
            QPainterPath loop;
            for (int e = m_listLoopFirstEdge.at(l); e < edgeEnd; ++e)
                appendHatchEdge(m_listHatchEdge.at(e), loop);
            if (loop.elementCount() == 0)
                continue;
            loop.closeSubpath();
            paths.append(loop);
        }
    }
}
