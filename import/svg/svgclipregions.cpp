#include "svgclipregions.h"

#include <QDebug>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

#include "import/geometry/clipperrange.h"

namespace {

// Clipper works on integers: 1/1024 of a px, or a coarser grid, down to
// 1 px, for a region that reaches beyond 3.9e15 px (ClipperRange).
constexpr double kScale = 1024.0;
constexpr double kCoarsestScale = 1.0;

ClipperLib::Path toClipper(const QPolygonF& polygon, double scale)
{
    ClipperLib::Path out;
    out.reserve(size_t(polygon.size()));
    for (const QPointF& p : polygon)
        out.push_back({ClipperLib::cInt(std::llround(p.x() * scale)),
                       ClipperLib::cInt(std::llround(p.y() * scale))});
    return out;
}

// The largest size of a coordinate of the paths (of their control points,
// which bound every point of their outlines); infinite when one is not finite.
double largestCoordinate(const QList<QPainterPath>& paths)
{
    double largest = 0;
    for (const QPainterPath& p : paths) {
        const QRectF r = p.controlPointRect();
        for (const double v : {r.left(), r.right(), r.top(), r.bottom()}) {
            if (!std::isfinite(v))
                return HUGE_VAL;
            largest = std::max(largest, std::fabs(v));
        }
    }
    return largest;
}

// A polyline's straight pieces as cubic segments, as the capture gives them.
void appendPolyline(QPainterPath& out, const ClipperLib::Path& path, bool closed, double scale)
{
    if (path.size() < 2)
        return;
    auto at = [scale](const ClipperLib::IntPoint& p) { return QPointF(double(p.X) / scale, double(p.Y) / scale); };
    out.moveTo(at(path.front()));
    auto segment = [&](const QPointF& to) {
        const QPointF from = out.currentPosition();
        out.cubicTo(from + (to - from) / 3.0, from + (to - from) * (2.0 / 3.0), to);
    };
    for (size_t i = 1; i < path.size(); ++i)
        segment(at(path[i]));
    if (closed) {
        segment(at(path.front()));
        out.closeSubpath();
    }
}

// The area of a region: the union of its shapes, each filled non-zero.
struct Area
{
    ClipperLib::Paths polygons;
    QPainterPath path; // the same, for the quick inside test
};

Area areaOf(const QList<QPainterPath>& shapes, double scale)
{
    ClipperLib::Clipper all;
    for (const QPainterPath& shape : shapes) {
        ClipperLib::Paths own;
        for (const QPolygonF& ring : shape.toSubpathPolygons())
            own.push_back(toClipper(ring, scale));
        ClipperLib::Clipper one;
        one.AddPaths(own, ClipperLib::ptSubject, true);
        ClipperLib::Paths filled;
        one.Execute(ClipperLib::ctUnion, filled, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        all.AddPaths(filled, ClipperLib::ptSubject, true);
    }
    Area area;
    all.Execute(ClipperLib::ctUnion, area.polygons, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    area.path.setFillRule(Qt::WindingFill);
    for (const ClipperLib::Path& ring : area.polygons) {
        QPolygonF polygon;
        for (const ClipperLib::IntPoint& p : ring)
            polygon << QPointF(double(p.X) / scale, double(p.Y) / scale);
        area.path.addPolygon(polygon);
        area.path.closeSubpath();
    }
    return area;
}

QPainterPath clipped(const QPainterPath& path, const Area& area, double scale)
{
    QPainterPath out;
    forEachSubpath(path, [&](const QPainterPath& sub, bool closed) {
        if (area.path.contains(sub.controlPointRect())) {
            out.addPath(sub);
            return;
        }
        ClipperLib::Clipper c;
        for (const QPolygonF& line : sub.toSubpathPolygons())
            c.AddPath(toClipper(line, scale), ClipperLib::ptSubject, closed);
        c.AddPaths(area.polygons, ClipperLib::ptClip, true);
        ClipperLib::PolyTree tree;
        c.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        ClipperLib::Paths pieces;
        if (closed)
            ClipperLib::ClosedPathsFromPolyTree(tree, pieces);
        else
            ClipperLib::OpenPathsFromPolyTree(tree, pieces);
        for (const ClipperLib::Path& piece : pieces)
            appendPolyline(out, piece, closed, scale);
    });
    return out;
}

// One region being gathered: its shapes, then the outlines it clips.
struct Region
{
    bool box = false;      // shapes in the clipped element's bounding box
    QTransform placement;  // the user space the region was drawn in
    QList<QPainterPath> shapes;
    QList<QPainterPath> clippedOutlines;
};

// The marker is drawn as a start at (0, 1), the origin and (1, 0), mapped.
QTransform placementOf(const QPainterPath& marker)
{
    if (marker.elementCount() < 7)
        return QTransform();
    const QPointF y1 = marker.elementAt(0);
    const QPointF o = marker.elementAt(3);
    const QPointF x1 = marker.elementAt(6);
    return QTransform(x1.x() - o.x(), x1.y() - o.y(), y1.x() - o.x(), y1.y() - o.y(), o.x(), o.y());
}

// What of the region's outlines lies in its area. A region reaching beyond
// what Clipper takes on the coarsest grid, or not finite, clips everything
// away: what it would show cannot be told.
QList<QPainterPath> clippedByRegion(const Region& r)
{
    const double reach = std::max(largestCoordinate(r.shapes), largestCoordinate(r.clippedOutlines));
    const double scale = ClipperRange::scaleFor(reach, kScale, kCoarsestScale);
    QList<QPainterPath> kept;
    if (scale == 0) {
        qWarning().noquote() << "SVG clip region left out: its coordinates reach" << reach
                             << "px, beyond what can be clipped";
        return kept;
    }
    if (scale != kScale)
        qWarning().noquote() << "SVG clip region reaching" << reach << "px clipped on a grid of" << 1.0 / scale << "px";
    try {
        const Area area = areaOf(r.shapes, scale);
        for (const QPainterPath& p : r.clippedOutlines) {
            const QPainterPath inside = clipped(p, area, scale);
            if (!inside.isEmpty())
                kept.append(inside);
        }
    } catch (const std::exception& e) {
        // Clipper's own refusals and a failed allocation: the region and what
        // it clips are left out, the rest of the drawing stays.
        qWarning().noquote() << "SVG clip region left out:" << e.what();
        kept.clear();
    }
    return kept;
}

} // namespace

void forEachSubpath(const QPainterPath& path, const std::function<void(const QPainterPath&, bool)>& take)
{
    int i = 0;
    while (i < path.elementCount()) {
        QPainterPath sub;
        sub.moveTo(path.elementAt(i));
        int j = i + 1;
        for (; j < path.elementCount() && !path.elementAt(j).isMoveTo(); ++j) {
            const QPainterPath::Element e = path.elementAt(j);
            if (e.isLineTo()) {
                sub.lineTo(e);
            } else if (e.type == QPainterPath::CurveToElement && j + 2 < path.elementCount()) {
                sub.cubicTo(e, path.elementAt(j + 1), path.elementAt(j + 2));
                j += 2;
            }
        }
        const bool closed = j - i > 1 && QPointF(path.elementAt(i)) == QPointF(path.elementAt(j - 1));
        i = j;
        take(sub, closed);
    }
}

void applyClipRegions(QList<QPainterPath>& paths, const std::vector<SvgCaptureEngine::Kind>& kinds)
{
    if (size_t(paths.size()) != kinds.size())
        return;
    QList<QPainterPath> out;
    std::vector<Region> open;
    auto sink = [&]() -> QList<QPainterPath>& { return open.empty() ? out : open.back().clippedOutlines; };
    for (int i = 0; i < paths.size(); ++i) {
        switch (kinds[size_t(i)]) {
        case SvgCaptureEngine::Outline:
            sink().append(paths.at(i));
            break;
        case SvgCaptureEngine::ClipBegin:
        case SvgCaptureEngine::ClipBeginBox: {
            Region r;
            r.box = kinds[size_t(i)] == SvgCaptureEngine::ClipBeginBox;
            r.placement = placementOf(paths.at(i));
            open.push_back(std::move(r));
            break;
        }
        case SvgCaptureEngine::ClipShape:
            if (!open.empty())
                open.back().shapes.append(paths.at(i));
            break;
        case SvgCaptureEngine::ClipEnd: {
            if (open.empty())
                break;
            Region r = std::move(open.back());
            open.pop_back();
            if (r.box) {
                // Unit square onto the bounding box of what it clips, in the
                // user space the region was drawn in.
                bool invertible = false;
                const QTransform back = r.placement.inverted(&invertible);
                QRectF box;
                for (const QPainterPath& p : qAsConst(r.clippedOutlines))
                    box |= back.map(p).controlPointRect();
                const QTransform toBox = back * QTransform(box.width(), 0, 0, box.height(), box.x(), box.y())
                                         * r.placement;
                for (QPainterPath& s : r.shapes)
                    s = toBox.map(s);
                if (!invertible)
                    r.shapes.clear();
            }
            sink().append(clippedByRegion(r));
            break;
        }
        }
    }
    // A region left open (its end not drawn) clips nothing.
    while (!open.empty()) {
        Region r = std::move(open.back());
        open.pop_back();
        sink().append(r.clippedOutlines);
    }
    paths.swap(out);
}
