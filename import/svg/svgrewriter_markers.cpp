#include "import/svg/svgrewriter_p.h"

#include <QRegularExpression>
#include <QSvgRenderer>
#include <QtMath>

#include <cmath>
#include <functional>

#include "import/svg/svgoutlinesource.h"

namespace SvgRewriting {

namespace {

// A shape's marker property (marker-start, -mid or -end), or the marker
// shorthand, as the nearest element gives either.
QString markerProperty(const Node* n, const QString& name)
{
    for (; n; n = n->parent) {
        for (const QString& key : {name, QStringLiteral("marker")}) {
            const QString v = ownProperty(*n, key);
            if (!v.isNull() && v != QLatin1String("inherit"))
                return v;
        }
    }
    return QString();
}

// A rectangle, circle or ellipse as the path that draws it, for where its
// markers stand: a rectangle from its top-left corner (past its rounding),
// a circle or ellipse from its rightmost point, clockwise.
QString basicShapeData(const Node& c, const QSizeF& viewport)
{
    const double w = viewport.width(), h = viewport.height();
    const double diagonal = std::sqrt((w * w + h * h) / 2);
    auto n = [](double v) { return number(v); };
    if (c.is("rect")) {
        const double x = userLength(c.value("x"), w, 0), y = userLength(c.value("y"), h, 0);
        const double width = userLength(c.value("width"), w, 0), height = userLength(c.value("height"), h, 0);
        if (!(width > 0) || !(height > 0))
            return QString();
        double rx = userLength(c.value("rx"), w, -1), ry = userLength(c.value("ry"), h, -1);
        if (rx < 0)
            rx = qMax(0.0, ry);
        if (ry < 0)
            ry = rx;
        rx = qMin(rx, width / 2);
        ry = qMin(ry, height / 2);
        if (rx <= 0 || ry <= 0)
            return QStringLiteral("M%1,%2 H%3 V%4 H%1 Z").arg(n(x), n(y), n(x + width), n(y + height));
        const QString arc = QStringLiteral(" A%1,%2 0 0 1 ").arg(n(rx), n(ry));
        return QStringLiteral("M%1,%2 H%3").arg(n(x + rx), n(y), n(x + width - rx)) + arc
               + QStringLiteral("%1,%2 V%3").arg(n(x + width), n(y + ry), n(y + height - ry)) + arc
               + QStringLiteral("%1,%2 H%3").arg(n(x + width - rx), n(y + height), n(x + rx)) + arc
               + QStringLiteral("%1,%2 V%3").arg(n(x), n(y + height - ry), n(y + ry)) + arc
               + QStringLiteral("%1,%2 Z").arg(n(x + rx), n(y));
    }
    const double cx = userLength(c.value("cx"), w, 0), cy = userLength(c.value("cy"), h, 0);
    double rx = 0, ry = 0;
    if (c.is("circle")) {
        rx = ry = userLength(c.value("r"), diagonal, 0);
    } else {
        rx = userLength(c.value("rx"), w, -1);
        ry = userLength(c.value("ry"), h, -1);
        if (rx < 0)
            rx = ry;
        if (ry < 0)
            ry = rx;
    }
    if (!(rx > 0) || !(ry > 0))
        return QString();
    const QString arc = QStringLiteral(" A%1,%2 0 0 1 ").arg(n(rx), n(ry));
    return QStringLiteral("M%1,%2").arg(n(cx + rx), n(cy)) + arc + QStringLiteral("%1,%2").arg(n(cx), n(cy + ry)) + arc
           + QStringLiteral("%1,%2").arg(n(cx - rx), n(cy)) + arc + QStringLiteral("%1,%2").arg(n(cx), n(cy - ry)) + arc
           + QStringLiteral("%1,%2 Z").arg(n(cx + rx), n(cy));
}

// A marker's orient as an angle at a vertex: the path's way there for
// "auto", turned back at the start for "auto-start-reverse", else the
// angle given (deg, rad, grad or turn; degrees when plain).
double orientAt(const QString& orient, const SvgMarkerPoints::Vertex& v)
{
    const QString o = orient.trimmed();
    if (o == QLatin1String("auto"))
        return v.angle;
    if (o == QLatin1String("auto-start-reverse"))
        return v.role == SvgMarkerPoints::Start ? v.angle + 180 : v.angle;
    static const QRegularExpression angle(QStringLiteral("^([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)(deg|rad|grad|turn)?$"));
    const QRegularExpressionMatch m = angle.match(o);
    if (!m.hasMatch())
        return 0;
    const double a = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    if (unit == QLatin1String("rad"))
        return qRadiansToDegrees(a);
    if (unit == QLatin1String("grad"))
        return a * 0.9;
    if (unit == QLatin1String("turn"))
        return a * 360;
    return a;
}

// refX or refY: a length in the marker's content units, or left / center /
// right (top / center / bottom) of its viewBox.
double markerRef(const QString& value, double start, double extent, const char* low, const char* high)
{
    const QString v = value.trimmed();
    if (v == QLatin1String(low))
        return start;
    if (v == QLatin1String("center"))
        return start + extent / 2;
    if (v == QLatin1String(high))
        return start + extent;
    return userLength(v, extent, 0);
}

} // namespace

// Whether a marker's content reaches out of its viewport (the clip then
// cuts something), as Qt Svg draws it; once a marker. Content that uses
// another element is taken to.
bool Rewriter::reachesOut(const Node& marker, const QRectF& viewport, double sx, double sy, double tx, double ty)
{
    const auto known = m_markerReachesOut.constFind(&marker);
    if (known != m_markerReachesOut.constEnd())
        return *known;
    bool uses = false;
    std::function<void(const Node&)> look = [&](const Node& n) {
        for (const auto& c : n.children) {
            uses = uses || c->is("use") || c->is("text");
            look(*c);
        }
    };
    look(marker);
    bool out = true;
    if (!uses) {
        QByteArray doc = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                         "<g id=\"content\"><g transform=\"";
        doc += QStringLiteral("matrix(%1,0,0,%2,%3,%4)").arg(number(sx), number(sy), number(tx), number(ty)).toUtf8();
        doc += "\">";
        for (const auto& c : marker.children)
            writeNode(*c, doc);
        doc += "</g></g></svg>";
        QSvgRenderer renderer(doc);
        const QRectF bounds = renderer.isValid() ? renderer.boundsOnElement(QStringLiteral("content")) : QRectF();
        const double e = 1e-9 * qMax(viewport.width(), viewport.height());
        out = !bounds.isValid() || bounds.left() < viewport.left() - e || bounds.top() < viewport.top() - e
              || bounds.right() > viewport.right() + e || bounds.bottom() > viewport.bottom() + e;
    }
    m_markerReachesOut.insert(&marker, out);
    return out;
}

// One drawn marker: a group that places the marker's viewport with its
// reference point on the vertex, turned by orient and scaled by the stroke
// width for markerUnits="strokeWidth"; the content inside, its viewBox
// mapped onto the viewport, clipped to it unless overflow shows it (or the
// marker gives no viewport of its own, or slices its viewBox).
std::unique_ptr<Node> Rewriter::markerAt(const Node& marker, const SvgMarkerPoints::Vertex& v, double strokeWidth)
{
    const double width = userLength(marker.value("markerWidth"), m_viewport.width(), 3);
    const double height = userLength(marker.value("markerHeight"), m_viewport.height(), 3);
    if (!(width > 0) || !(height > 0))
        return nullptr;
    const QRectF viewBox = SvgOutlineSource::parseViewBox(marker.value("viewBox"));
    double sx = 1, sy = 1, tx = 0, ty = 0;
    double refX = 0, refY = 0;
    if (viewBox.isValid()) {
        const QRectF target = SvgOutlineSource::viewBoxTarget(viewBox, QSizeF(width, height),
                                                              marker.value("preserveAspectRatio"));
        sx = target.width() / viewBox.width();
        sy = target.height() / viewBox.height();
        tx = target.x() - viewBox.x() * sx;
        ty = target.y() - viewBox.y() * sy;
        refX = markerRef(marker.value("refX"), viewBox.x(), viewBox.width(), "left", "right");
        refY = markerRef(marker.value("refY"), viewBox.y(), viewBox.height(), "top", "bottom");
    } else {
        refX = markerRef(marker.value("refX"), 0, width, "left", "right");
        refY = markerRef(marker.value("refY"), 0, height, "top", "bottom");
    }
    const double scale = marker.value("markerUnits") == QLatin1String("userSpaceOnUse") ? 1 : strokeWidth;
    const double angle = orientAt(marker.has("orient") ? marker.value("orient") : QString(), v);
    auto placed = element(named(marker, "g"));
    placed->set(QStringLiteral("transform"),
                QStringLiteral("translate(%1,%2) rotate(%3) scale(%4) translate(%5,%6)")
                    .arg(number(v.at.x()), number(v.at.y()), number(angle), number(scale),
                         number(-(refX * sx + tx)), number(-(refY * sy + ty))));
    // Inkscape draws the whole of a marker that gives no viewport of its own
    // (the default 3 x 3 one) and the whole of a sliced viewBox.
    const bool ownViewport = viewBox.isValid() || marker.has("markerWidth") || marker.has("markerHeight");
    const bool sliced = viewBox.isValid() && marker.value("preserveAspectRatio").contains(QLatin1String("slice"));
    const QString overflow = ownProperty(marker, QStringLiteral("overflow"));
    if (overflow != QLatin1String("visible") && overflow != QLatin1String("auto") && ownViewport && !sliced
        && reachesOut(marker, QRectF(0, 0, width, height), sx, sy, tx, ty)) {
        if (!m_markerDefs)
            m_markerDefs = element(named(marker, "defs"));
        auto clip = element(named(marker, "clipPath"));
        const QString id = QStringLiteral("beamdesk-marker-clip-%1").arg(++m_markerClips);
        clip->set(QStringLiteral("id"), id);
        auto rect = element(named(marker, "rect"));
        rect->set(QStringLiteral("width"), number(width));
        rect->set(QStringLiteral("height"), number(height));
        clip->append(std::move(rect));
        m_ids.insert(id, m_markerDefs->append(std::move(clip)));
        m_anyClip = true;
        placed->set(QStringLiteral("clip-path"), QStringLiteral("url(#%1)").arg(id));
    }
    auto content = element(named(marker, "g"));
    content->set(QStringLiteral("transform"),
                 QStringLiteral("matrix(%1,0,0,%2,%3,%4)").arg(number(sx), number(sy), number(tx), number(ty)));
    for (const auto& c : marker.children)
        content->append(clone(*c));
    placed->append(std::move(content));
    return placed;
}

// Shapes (paths, lines, polylines, polygons, and rectangles, circles and
// ellipses as the paths that draw them) draw the markers their marker
// properties name at their vertices. The shape becomes a group with its
// transform, id, clip and mask that holds it and its markers, so that what
// uses or clips it does the same to them. Not inside clip paths, masks or
// markers, whose shapes only give an area.
void Rewriter::placeMarkers(Node& n)
{
    for (auto& child : n.children) {
        Node& c = *child;
        if (!c.isElement() || c.is("clipPath") || c.is("mask") || c.is("marker") || c.is("style") || c.is("text"))
            continue;
        if (!(c.is("path") || c.is("line") || c.is("polyline") || c.is("polygon") || c.is("rect") || c.is("circle")
              || c.is("ellipse"))) {
            placeMarkers(c);
            continue;
        }
        if (ownProperty(c, QStringLiteral("display")) == QLatin1String("none"))
            continue;
        const Node* markers[3] = {nullptr, nullptr, nullptr};
        bool any = false;
        for (int role = 0; role < 3; ++role) {
            static const char* const names[3] = {"marker-start", "marker-mid", "marker-end"};
            const auto found = m_ids.constFind(urlId(markerProperty(&c, QLatin1String(names[role]))));
            if (found != m_ids.constEnd() && (*found)->is("marker")) {
                markers[role] = *found;
                any = true;
            }
        }
        if (!any || m_expansions >= 100000)
            continue;
        std::vector<SvgMarkerPoints::Vertex> vertices;
        if (c.is("path")) {
            vertices = SvgMarkerPoints::fromPathData(c.value("d"));
        } else if (c.is("rect") || c.is("circle") || c.is("ellipse")) {
            vertices = SvgMarkerPoints::fromPathData(basicShapeData(c, m_viewport));
        } else if (c.is("line")) {
            const double w = m_viewport.width(), h = m_viewport.height();
            vertices = SvgMarkerPoints::fromLine(QPointF(userLength(c.value("x1"), w, 0), userLength(c.value("y1"), h, 0)),
                                                 QPointF(userLength(c.value("x2"), w, 0), userLength(c.value("y2"), h, 0)));
        } else {
            vertices = SvgMarkerPoints::fromPoints(c.value("points"), c.is("polygon"));
        }
        const double diagonal = std::sqrt((m_viewport.width() * m_viewport.width()
                                           + m_viewport.height() * m_viewport.height()) / 2);
        const double strokeWidth = userLength(property(&c, QStringLiteral("stroke-width")), diagonal, 1);
        auto group = element(named(c, "g"));
        for (const char* moved : {"transform", "id", "clip-path", "mask"})
            if (c.has(moved))
                group->set(QLatin1String(moved), c.value(moved));
        for (const char* moved : {"clip-path", "mask"}) {
            const QString v = ownProperty(c, QLatin1String(moved));
            if (!v.isNull())
                group->set(QLatin1String(moved), v);
        }
        std::vector<std::unique_ptr<Node>> drawn;
        for (const SvgMarkerPoints::Vertex& v : vertices) {
            const Node* marker = markers[v.role];
            if (!marker)
                continue;
            if (auto placed = markerAt(*marker, v, strokeWidth)) {
                drawn.push_back(std::move(placed));
                ++m_expansions;
            }
        }
        if (drawn.empty())
            continue;
        if (c.has("id") && m_ids.value(c.value("id")) == &c)
            m_ids.insert(c.value("id"), group.get());
        for (const char* moved : {"transform", "id"})
            c.remove(QLatin1String(moved));
        dropProperty(c, QStringLiteral("clip-path"));
        dropProperty(c, QStringLiteral("mask"));
        group->append(std::move(child));
        for (auto& d : drawn)
            group->append(std::move(d));
        group->parent = &n;
        child = std::move(group);
    }
}

} // namespace SvgRewriting
