#include "import/svg/svgrewriter_p.h"

#include "import/svg/svgcaptureengine.h"
#include "import/svg/svgoutlinesource.h"

namespace SvgRewriting {

// A shape that Qt Svg strokes in the given colour (see SvgCaptureEngine): a
// start on the y axis, the origin and a point on the x axis, so that where it
// is drawn tells the transform.
std::unique_ptr<Node> Rewriter::clipMarker(const Node& like, const char* colour)
{
    auto m = element(named(like, "path"));
    m->set(QStringLiteral("d"), QStringLiteral("M0 1L0 0L1 0"));
    m->set(QLatin1String(SvgOutlineSource::kOutlineColour), QLatin1String(colour));
    return m;
}

// The shapes of a clip path or mask, each stroked in colour; what they use is
// copied in, so that it is drawn in that colour too.
std::unique_ptr<Node> Rewriter::clipContent(const Node& clip, const char* colour, int depth) const
{
    auto group = element(named(clip, "g"));
    if (clip.has("transform"))
        group->set(QStringLiteral("transform"), clip.value("transform"));
    for (const auto& c : clip.children) {
        // Markers and region shapes of a wrapped element that a <use> here
        // brings in are no part of its outline.
        if (!c->isElement() || c->is("text") || c->is("title") || c->is("desc")
            || c->has(QLatin1String(SvgOutlineSource::kOutlineColour)))
            continue;
        if (c->is("use") && depth < 8) {
            const auto found = m_ids.constFind(href(*c));
            if (found == m_ids.constEnd())
                continue;
            Node holder;
            holder.append(clone(**found));
            auto placed = clipContent(holder, colour, depth + 1);
            const QString transform = c->value("transform") + QStringLiteral(" translate(%1,%2)")
                                          .arg(number(userLength(c->value("x"), m_viewport.width(), 0)),
                                               number(userLength(c->value("y"), m_viewport.height(), 0)));
            placed->set(QStringLiteral("transform"), transform.trimmed());
            group->append(std::move(placed));
            continue;
        }
        auto copy = clone(*c);
        if (isShape(*copy)) {
            copy->set(QLatin1String(SvgOutlineSource::kOutlineColour), QLatin1String(colour));
            dropProperty(*copy, QStringLiteral("clip-path"));
            group->append(std::move(copy));
        } else if (copy->is("g")) {
            Node holder;
            holder.attributes = copy->attributes;
            for (auto& k : copy->children)
                holder.append(std::move(k));
            auto inner = clipContent(holder, colour, depth + 1);
            group->append(std::move(inner));
        }
    }
    return group;
}

// An element with a clip-path or a mask: a group with its transform holds a
// start marker, the region's shapes, the element itself and an end marker.
// Inside <defs> and <symbol> too: a <use> draws the group, and so the
// markers in the user space the use gives it.
void Rewriter::wrapClips(Node& n)
{
    for (auto& child : n.children) {
        Node& c = *child;
        if (!c.isElement() || c.is("clipPath") || c.is("mask") || c.is("style"))
            continue;
        wrapClips(c);
        struct Region
        {
            const Node* node;
            bool box;
        };
        std::vector<Region> regions;
        for (const char* kind : {"clip-path", "mask"}) {
            const auto found = m_ids.constFind(urlId(ownProperty(c, QLatin1String(kind))));
            if (found == m_ids.constEnd())
                continue;
            const Node& region = **found;
            if (region.is("clipPath"))
                regions.push_back({&region, region.value("clipPathUnits") == QLatin1String("objectBoundingBox")});
            else if (region.is("mask"))
                regions.push_back({&region, region.value("maskContentUnits") == QLatin1String("objectBoundingBox")});
        }
        if (regions.empty())
            continue;
        auto wrapper = element(named(c, "g"));
        if (c.has("transform"))
            wrapper->set(QStringLiteral("transform"), c.value("transform"));
        if (c.has("id")) {
            // What refers to the element now finds it with its transform.
            const QString id = c.value("id");
            wrapper->set(QStringLiteral("id"), id);
            if (m_ids.value(id) == &c)
                m_ids.insert(id, wrapper.get());
        }
        for (const Region& r : regions) {
            wrapper->append(clipMarker(c, r.box ? SvgCaptureEngine::kClipBeginBox : SvgCaptureEngine::kClipBegin));
            wrapper->append(clipContent(*r.node, SvgCaptureEngine::kClipShape, 0));
        }
        c.remove(QStringLiteral("transform"));
        c.remove(QStringLiteral("id"));
        dropProperty(c, QStringLiteral("clip-path"));
        dropProperty(c, QStringLiteral("mask"));
        wrapper->append(std::move(child));
        for (size_t i = 0; i < regions.size(); ++i)
            wrapper->append(clipMarker(*wrapper, SvgCaptureEngine::kClipEnd));
        wrapper->parent = &n;
        child = std::move(wrapper);
    }
}

} // namespace SvgRewriting
