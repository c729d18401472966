#include "import/svg/svgrewriter_p.h"

#include "import/svg/svgoutlinesource.h"

namespace SvgRewriting {

// A <use> of a <symbol>: a group at the use's place, its own transform
// first, the symbol's viewBox mapped onto the use's width and height (the
// symbol's own, else 100 %), the symbol's style on an inner group.
void Rewriter::expandSymbols(Node& n, int depth)
{
    for (auto& child : n.children) {
        if (child->is("use") && depth < 16 && m_expansions < 100000) {
            const auto found = m_ids.constFind(href(*child));
            if (found != m_ids.constEnd() && (*found)->is("symbol")) {
                const Node& symbol = **found;
                const Node& use = *child;
                auto group = element(named(use, "g"));
                for (const auto& a : use.attributes)
                    if (!QStringList{"x", "y", "width", "height", "href", "xlink:href", "transform"}.contains(a.first))
                        group->attributes.append(a);
                const double x = userLength(use.value("x"), m_viewport.width(), 0);
                const double y = userLength(use.value("y"), m_viewport.height(), 0);
                const double w = userLength(use.has("width") ? use.value("width") : symbol.value("width"),
                                            m_viewport.width(), m_viewport.width());
                const double h = userLength(use.has("height") ? use.value("height") : symbol.value("height"),
                                            m_viewport.height(), m_viewport.height());
                QString transform = use.value("transform").trimmed();
                transform += QStringLiteral(" translate(%1,%2)").arg(number(x), number(y));
                const QRectF viewBox = SvgOutlineSource::parseViewBox(symbol.value("viewBox"));
                if (viewBox.isValid() && w > 0 && h > 0) {
                    const QRectF target = SvgOutlineSource::viewBoxTarget(
                        viewBox, QSizeF(w, h), symbol.value("preserveAspectRatio"));
                    const double sx = target.width() / viewBox.width();
                    const double sy = target.height() / viewBox.height();
                    transform += QStringLiteral(" matrix(%1,0,0,%2,%3,%4)")
                                     .arg(number(sx), number(sy), number(target.x() - viewBox.x() * sx),
                                          number(target.y() - viewBox.y() * sy));
                }
                group->set(QStringLiteral("transform"), transform.trimmed());
                auto inner = element(named(use, "g"));
                for (const auto& a : symbol.attributes)
                    if (!QStringList{"id", "x", "y", "width", "height", "viewBox", "preserveAspectRatio"}.contains(a.first))
                        inner->attributes.append(a);
                for (const auto& c : symbol.children)
                    inner->append(clone(*c));
                group->append(std::move(inner));
                group->parent = &n;
                child = std::move(group);
                ++m_expansions;
                expandSymbols(*child, depth + 1);
                continue;
            }
        }
        expandSymbols(*child, depth);
    }
}

// Clip paths, masks, symbols, markers and patterns draw nothing where they
// stand, but Qt Svg draws what it does not know as a group: each one outside
// <defs> goes into a <defs> of its own in its place (the copies of a symbol's
// content that expandSymbols() placed included), where it is still found by id.
void Rewriter::hideTemplates(Node& n, bool inDefs)
{
    for (auto& child : n.children) {
        if (!child->isElement())
            continue;
        if (!inDefs
            && (child->is("clipPath") || child->is("mask") || child->is("symbol") || child->is("marker")
                || child->is("pattern"))) {
            auto defs = element(named(*child, "defs"));
            defs->append(std::move(child));
            defs->parent = &n;
            child = std::move(defs);
            continue;
        }
        hideTemplates(*child, inDefs || child->is("defs"));
    }
}

} // namespace SvgRewriting
