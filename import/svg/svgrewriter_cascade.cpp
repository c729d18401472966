#include "import/svg/svgrewriter_p.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

#include "import/svg/svgstylesheet.h"

namespace SvgRewriting {

namespace {

// The elements as the style sheets' selectors walk them. Where an element
// stands among its siblings is found once a parent, when a selector first
// asks.
class DocumentTree : public SvgStyleSheet::Tree
{
public:
    QStringRef name(Element e) const override { return node(e).local(); }
    QString attribute(Element e, const QString& qualifiedName) const override
    {
        for (const auto& a : node(e).attributes)
            if (a.first == qualifiedName)
                return a.second.isNull() ? QStringLiteral("") : a.second;
        return QString();
    }
    Element parent(Element e) const override
    {
        const Node* p = node(e).parent;
        return p && p->isElement() ? p : nullptr;
    }
    Element previous(Element e) const override
    {
        const Slot& s = slot(node(e));
        return s.index > 0 ? siblings(node(e))[s.index - 1] : nullptr;
    }
    Position position(Element e, bool sameName) const override
    {
        const Node& n = node(e);
        const Slot& s = slot(n);
        if (!sameName)
            return {s.index, int(siblings(n).size())};
        return {s.ofName, m_names.value({n.parent, n.local().toString()})};
    }
    bool isEmpty(Element e) const override { return node(e).children.empty(); }

private:
    struct Slot
    {
        int index = 0;  // among the element siblings
        int ofName = 0; // among those of its name
    };
    static const Node& node(Element e) { return *static_cast<const Node*>(e); }
    const std::vector<const Node*>& siblings(const Node& n) const { return m_children[n.parent]; }
    const Slot& slot(const Node& n) const
    {
        const auto found = m_slots.constFind(&n);
        if (found != m_slots.constEnd())
            return *found;
        // Every child element of the parent at once.
        std::vector<const Node*>& kids = m_children[n.parent];
        for (const auto& k : n.parent->children) {
            if (!k->isElement())
                continue;
            int& ofName = m_names[{n.parent, k->local().toString()}];
            m_slots.insert(k.get(), {int(kids.size()), ofName++});
            kids.push_back(k.get());
        }
        return m_slots[&n];
    }
    mutable QHash<const Node*, Slot> m_slots;
    mutable QHash<const Node*, std::vector<const Node*>> m_children;
    mutable QHash<QPair<const Node*, QString>, int> m_names;
};

} // namespace

// The cascade folded into each element's style attribute, so that wherever
// the rewriting below reads a property (and Qt Svg after it) it finds the
// winner: an !important declaration of the style attribute, then one of a
// rule, then the style attribute's other declarations, then the rules' by
// specificity and order; the presentation attributes lowest (the style's
// declarations beat them where they are read). A `font` shorthand becomes
// its longhands. The style sheets themselves go: what they give stands on
// the elements.
void foldStyles(Node& root)
{
    SvgStyleSheet sheet;
    bool anySheet = false;
    std::function<void(Node&)> gather = [&](Node& n) {
        for (const auto& c : n.children) {
            if (c->is("style")) {
                QString text;
                for (const auto& k : c->children)
                    if (!k->isElement())
                        text += k->text;
                sheet.read(text);
                anySheet = true;
            } else if (c->isElement()) {
                gather(*c);
            }
        }
    };
    gather(root);
    const DocumentTree tree;
    const bool anyRule = !sheet.isEmpty();
    // Each element's folded style, set once all are matched: the selectors
    // see the attributes as the document wrote them.
    std::vector<std::pair<Node*, QString>> folded;
    std::function<void(Node&)> fold = [&](Node& n) {
        for (auto& c : n.children) {
            if (!c->isElement())
                continue;
            const QString style = c->value("style");
            static const QRegularExpression shorthand(QStringLiteral("(^|;)\\s*font\\s*:"));
            const bool plainStyle = !style.contains(QLatin1String("important"), Qt::CaseInsensitive)
                                    && !shorthand.match(style).hasMatch();
            QHash<QString, SvgStyleSheet::Declared> given;
            if (anyRule) {
                given = sheet.declarations(tree, c.get());
                // Inkscape draws the content of a group that a rule hides.
                given.remove(QStringLiteral("visibility"));
            }
            if (!given.isEmpty() || !plainStyle) {
                for (const SvgStyleSheet::Declaration& d : SvgStyleSheet::parseDeclarations(style)) {
                    const auto rule = given.constFind(d.property);
                    if (rule == given.constEnd() || d.important || !rule->important)
                        given.insert(d.property, {d.value, d.important, 0, 0});
                }
                QStringList keys = given.keys();
                keys.sort();
                QString text;
                for (const QString& k : keys)
                    text += k + QLatin1Char(':') + given.value(k).value + QLatin1Char(';');
                folded.emplace_back(c.get(), std::move(text));
            }
            fold(*c);
        }
    };
    fold(root);
    for (auto& f : folded)
        f.first->set(QStringLiteral("style"), f.second);
    // The sheets go once they are matched (a selector counts them among the
    // siblings).
    std::function<void(Node&)> drop = [&](Node& n) {
        auto& kids = n.children;
        kids.erase(std::remove_if(kids.begin(), kids.end(), [](const std::unique_ptr<Node>& k) { return k->is("style"); }),
                   kids.end());
        for (auto& k : kids)
            if (k->isElement())
                drop(*k);
    };
    if (anySheet)
        drop(root);
}

} // namespace SvgRewriting
