#include "svgrewriter.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextBoundaryFinder>
#include <QXmlStreamReader>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "import/svgcapturedevice.h"
#include "import/svgcaptureengine.h"
#include "import/svgmarkerpoints.h"
#include "import/svgoutlinesource.h"
#include "import/svgstylesheet.h"
#include "import/svgtextfont.h"

namespace {

// One element, or one run of character data (empty name).
struct Node
{
    QString name; // qualified, as written
    QVector<QPair<QString, QString>> attributes;
    QString text;
    bool cdata = false;
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;

    bool isElement() const { return !name.isEmpty(); }
    QStringRef local() const
    {
        const int colon = name.lastIndexOf(QLatin1Char(':'));
        return name.midRef(colon + 1);
    }
    bool is(const char* localName) const { return isElement() && local() == QLatin1String(localName); }
    bool has(const QString& key) const
    {
        for (const auto& a : attributes)
            if (a.first == key)
                return true;
        return false;
    }
    QString value(const QString& key) const
    {
        for (const auto& a : attributes)
            if (a.first == key)
                return a.second;
        return QString();
    }
    // The same for a name written in the code, without a string made of it
    // at every look (the passes look at every element many times).
    bool has(const char* key) const
    {
        for (const auto& a : attributes)
            if (a.first == QLatin1String(key))
                return true;
        return false;
    }
    QString value(const char* key) const
    {
        for (const auto& a : attributes)
            if (a.first == QLatin1String(key))
                return a.second;
        return QString();
    }
    void set(const QString& key, const QString& v)
    {
        for (auto& a : attributes)
            if (a.first == key) {
                a.second = v;
                return;
            }
        attributes.append({key, v});
    }
    void remove(const QString& key)
    {
        for (int i = attributes.size() - 1; i >= 0; --i)
            if (attributes[i].first == key)
                attributes.remove(i);
    }
    Node* append(std::unique_ptr<Node> child)
    {
        child->parent = this;
        children.push_back(std::move(child));
        return children.back().get();
    }
};

std::unique_ptr<Node> element(const QString& name)
{
    auto n = std::make_unique<Node>();
    n->name = name;
    return n;
}

std::unique_ptr<Node> clone(const Node& from)
{
    auto n = std::make_unique<Node>();
    n->name = from.name;
    n->attributes = from.attributes;
    n->text = from.text;
    n->cdata = from.cdata;
    for (const auto& c : from.children)
        n->append(clone(*c));
    return n;
}

// The same prefix as like, for a new element beside it.
QString named(const Node& like, const char* localName)
{
    const int colon = like.name.lastIndexOf(QLatin1Char(':'));
    return like.name.left(colon + 1) + QLatin1String(localName);
}

// A property as the element gives it: its style attribute first, then the
// presentation attribute; null when it gives none.
QString ownProperty(const Node& n, const QString& property)
{
    QString found;
    const QString style = n.value("style");
    // Most styles do not name the property at all.
    const bool named = style.contains(property, Qt::CaseInsensitive);
    for (const QString& declaration : named ? style.split(QLatin1Char(';')) : QStringList()) {
        const int colon = declaration.indexOf(QLatin1Char(':'));
        if (colon >= 0 && declaration.left(colon).trimmed().compare(property, Qt::CaseInsensitive) == 0)
            found = declaration.mid(colon + 1).trimmed();
    }
    if (!found.isNull())
        return found;
    return n.has(property) ? n.value(property).trimmed() : QString();
}

// The inherited value: the nearest element that gives it.
QString property(const Node* n, const QString& name)
{
    for (; n; n = n->parent) {
        const QString v = ownProperty(*n, name);
        if (!v.isNull() && v != QLatin1String("inherit"))
            return v;
    }
    return QString();
}

// Takes a property off an element, from its style and as an attribute.
void dropProperty(Node& n, const QString& property)
{
    n.remove(property);
    if (!n.has("style"))
        return;
    QStringList kept;
    for (const QString& declaration : n.value("style").split(QLatin1Char(';'))) {
        const int colon = declaration.indexOf(QLatin1Char(':'));
        if (colon >= 0 && declaration.left(colon).trimmed().compare(property, Qt::CaseInsensitive) == 0)
            continue;
        kept << declaration;
    }
    n.set(QStringLiteral("style"), kept.join(QLatin1Char(';')));
}

// "url(#id)" (with or without quotes) to "id"; empty for anything else.
QString urlId(const QString& value)
{
    static const QRegularExpression url(QStringLiteral("^\\s*url\\(\\s*['\"]?#([^)'\"]+)['\"]?\\s*\\)"));
    const QRegularExpressionMatch m = url.match(value);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// Every "url(#id)" of a list, in order.
QStringList urlIds(const QString& value)
{
    static const QRegularExpression url(QStringLiteral("url\\(\\s*['\"]?#([^)'\"]+)['\"]?\\s*\\)"));
    QStringList ids;
    for (auto it = url.globalMatch(value); it.hasNext();)
        ids << it.next().captured(1).trimmed();
    return ids;
}

QString href(const Node& n)
{
    QString link = n.value("xlink:href");
    if (link.isEmpty())
        link = n.value("href");
    link = link.trimmed();
    return link.startsWith(QLatin1Char('#')) ? link.mid(1) : QString();
}

// The first number of a length list ("10 20 30" gives "10"), null when none.
QString firstOf(const QString& list)
{
    const QStringList parts = list.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.first();
}

double userLength(const QString& text, double reference, double fallback)
{
    double v = fallback;
    if (text.isEmpty() || !SvgOutlineSource::parseUserLength(text, reference, v))
        return fallback;
    return v;
}

QString number(double v)
{
    return QString::number(v, 'g', 12);
}

bool isShape(const Node& n)
{
    for (const char* s : {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon", "use"})
        if (n.is(s))
            return true;
    return false;
}

bool preservesSpace(const Node* n)
{
    for (; n; n = n->parent)
        if (n->has("xml:space"))
            return n->value("xml:space") == QLatin1String("preserve");
    return false;
}

// Sets a property where the element gives it: in its style attribute if it
// is declared there, else as the presentation attribute.
void setOwnProperty(Node& n, const QString& property, const QString& value)
{
    if (n.has("style")) {
        QStringList declarations = n.value("style").split(QLatin1Char(';'));
        bool found = false;
        for (QString& d : declarations) {
            const int colon = d.indexOf(QLatin1Char(':'));
            if (colon >= 0 && d.left(colon).trimmed().compare(property, Qt::CaseInsensitive) == 0) {
                d = property + QLatin1Char(':') + value;
                found = true;
            }
        }
        if (found) {
            n.set(QStringLiteral("style"), declarations.join(QLatin1Char(';')));
            return;
        }
    }
    n.set(property, value);
}

// A text's size where no font-size is given, px: what Qt Svg draws plain
// text at, and Inkscape any text.
constexpr double kDefaultFontSize = 12;

// Font sizes in em, ex or percent become px of the parent's size where they
// are written (Qt Svg, and the layout here, would take an em for 16 px);
// the document's own size where no element gives one is 12 px.
void resolveFontSizes(Node& n, double parentSize)
{
    for (auto& c : n.children) {
        if (!c->isElement())
            continue;
        double size = parentSize;
        const QString own = ownProperty(*c, QStringLiteral("font-size")).trimmed();
        if (!own.isEmpty() && own != QLatin1String("inherit")) {
            double factor = 0;
            int unit = 0;
            if (own.endsWith(QLatin1String("em")) && !own.endsWith(QLatin1String("rem"))) {
                factor = 1;
                unit = 2;
            } else if (own.endsWith(QLatin1String("ex"))) {
                factor = 0.5;
                unit = 2;
            } else if (own.endsWith(QLatin1Char('%'))) {
                factor = 0.01;
                unit = 1;
            }
            bool ok = false;
            const double v = unit > 0 ? own.chopped(unit).trimmed().toDouble(&ok) : 0;
            if (ok && qIsFinite(v * factor * parentSize)) {
                size = v * factor * parentSize;
                setOwnProperty(*c, QStringLiteral("font-size"), number(size));
            } else if (unit == 0) {
                size = userLength(own, parentSize, parentSize);
            }
        }
        resolveFontSizes(*c, size);
    }
}

// A font-family list names one family where it is written: the first of
// the list that is installed, as the drawing is drawn in (Qt Svg would take
// the whole list for one name it does not have).
void singleFamilies(Node& n)
{
    if (n.isElement()) {
        const QString families = ownProperty(n, QStringLiteral("font-family"));
        if (families.contains(QLatin1Char(',')))
            setOwnProperty(n, QStringLiteral("font-family"), SvgTextFont::firstInstalled(families));
    }
    for (auto& c : n.children)
        singleFamilies(*c);
}

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// The character data of a text, in order, that its xml:space lets go.
void spaceRuns(Node& e, std::vector<Node*>& runs)
{
    for (auto& k : e.children) {
        if (!k->isElement()) {
            if (!preservesSpace(&e))
                runs.push_back(k.get());
            else
                runs.push_back(nullptr); // kept as it is, and it ends a run of spaces
        } else if (k->is("tspan") || k->is("a") || k->is("textPath") || k->is("tref")) {
            spaceRuns(*k, runs);
        }
    }
}

// Without xml:space="preserve" a text has no white space at its start or
// its end, and a run of it across elements is one space; Qt Svg keeps what
// stands at the end, and where the text is anchored moves with it.
void trimSpace(Node& text)
{
    std::vector<Node*> runs;
    spaceRuns(text, runs);
    bool lastSpace = true; // at the start
    for (Node* r : runs) {
        if (!r) {
            lastSpace = false;
            continue;
        }
        int start = 0;
        if (lastSpace)
            while (start < r->text.size() && isSpace(r->text.at(start)))
                ++start;
        r->text.remove(0, start);
        if (!r->text.isEmpty())
            lastSpace = isSpace(r->text.back());
    }
    for (auto it = runs.rbegin(); it != runs.rend() && *it; ++it) {
        QString& t = (*it)->text;
        int end = t.size();
        while (end > 0 && isSpace(t.at(end - 1)))
            --end;
        t.truncate(end);
        if (end > 0)
            break;
    }
}

// White space alone between a text's own children (the indentation of a
// pretty-printed file around its <tspan>s) is no text: Inkscape lays the
// text out without it, so it neither shows nor moves an anchored line.
void dropIndentation(Node& text)
{
    if (preservesSpace(&text) || !ownProperty(text, QStringLiteral("shape-inside")).isNull())
        return;
    bool spans = false;
    for (const auto& k : text.children)
        spans = spans || k->is("tspan");
    if (!spans)
        return;
    auto& kids = text.children;
    kids.erase(std::remove_if(kids.begin(), kids.end(),
                              [](const std::unique_ptr<Node>& k) {
                                  return !k->isElement()
                                         && std::all_of(k->text.cbegin(), k->text.cend(), isSpace);
                              }),
               kids.end());
}

void trimTextSpace(Node& n)
{
    for (auto& c : n.children) {
        if (c->is("text")) {
            dropIndentation(*c);
            trimSpace(*c);
        }
        else if (c->isElement())
            trimTextSpace(*c);
    }
}

struct FlowRegion;
struct Paragraph;

class Rewriter
{
public:
    explicit Rewriter(QSizeF viewport) : m_viewport(viewport) {}

    bool read(const QByteArray& svg);
    void write(QByteArray& out) const;
    void run();

private:
    void index(Node& n);
    void expandSymbols(Node& n, int depth);
    void rewriteText(Node& n);
    void hideTemplates(Node& n, bool inDefs);
    void wrapClips(Node& n);
    void placeMarkers(Node& n);
    void expandTrefs(Node& n, int depth);
    std::unique_ptr<Node> markerAt(const Node& marker, const SvgMarkerPoints::Vertex& v, double strokeWidth);
    bool reachesOut(const Node& marker, const QRectF& viewport, double sx, double sy, double tx, double ty);

    void flowRoot(Node& root);
    bool onPath(Node& text);
    void shiftedRuns(Node& text);
    void positionedRuns(Node& text);
    void flowed(Node& text, const std::vector<const Node*>& frames, const std::vector<const Node*>& excludes,
                const std::vector<const Node*>& paragraphs, bool byParagraphElements);
    QRectF frameBox(const Node& frame) const;
    std::vector<FlowRegion> flowRegions(const std::vector<const Node*>& frames, double padding) const;
    void flowInto(Node& text, const std::vector<FlowRegion>& regions, const std::vector<QRectF>& excluded,
                  const std::vector<Paragraph>& paragraphs, bool byParagraphElements);
    bool wrapped(Node& text);
    QPainterPath shapePath(const Node& shape) const;
    std::unique_ptr<Node> clipContent(const Node& clip, const char* colour, int depth) const;
    static std::unique_ptr<Node> clipMarker(const Node& like, const char* colour);

    void writeNode(const Node& n, QByteArray& out) const;

    Node m_root; // holds the document element
    QHash<QString, Node*> m_ids;
    QSizeF m_viewport; // of the root, in user units, for percentages
    int m_expansions = 0;
    int m_markerClips = 0;   // clip paths made for markers' viewports
    std::unique_ptr<Node> m_markerDefs; // where they go, into the root once placed
    QHash<const Node*, bool> m_markerReachesOut; // a marker's content out of its viewport
    // Whether the document holds any marker, clip path or mask: the passes
    // that look for shapes using one are skipped where none can.
    bool m_anyMarker = false;
    bool m_anyClip = false;
};

bool Rewriter::read(const QByteArray& svg)
{
    QXmlStreamReader reader(svg);
    reader.setNamespaceProcessing(false);
    Node* at = &m_root;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto n = element(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute& a : reader.attributes())
                n->attributes.append({a.qualifiedName().toString(), a.value().toString()});
            at = at->append(std::move(n));
            break;
        }
        case QXmlStreamReader::EndElement:
            if (at->parent)
                at = at->parent;
            break;
        case QXmlStreamReader::Characters: {
            auto n = std::make_unique<Node>();
            n->text = reader.text().toString();
            n->cdata = reader.isCDATA();
            at->append(std::move(n));
            break;
        }
        default:
            break;
        }
    }
    return !reader.hasError() && !m_root.children.empty();
}

void Rewriter::index(Node& n)
{
    if (n.isElement() && n.has("id") && !m_ids.contains(n.value("id")))
        m_ids.insert(n.value("id"), &n);
    m_anyMarker = m_anyMarker || n.is("marker");
    m_anyClip = m_anyClip || n.is("clipPath") || n.is("mask");
    for (auto& c : n.children)
        index(*c);
}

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

void Rewriter::run()
{
    foldStyles(m_root);
    index(m_root);
    expandSymbols(m_root, 0);
    hideTemplates(m_root, false);
    if (m_anyMarker)
        placeMarkers(m_root);
    if (m_markerDefs)
        m_root.children.front()->append(std::move(m_markerDefs));
    expandTrefs(m_root, 0);
    resolveFontSizes(m_root, kDefaultFontSize);
    singleFamilies(m_root);
    trimTextSpace(m_root);
    rewriteText(m_root);
    if (m_anyClip)
        wrapClips(m_root);
}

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

// The font a text element's glyphs are drawn in, as its inherited style
// gives it.
std::unique_ptr<SvgTextFont> fontOf(const Node* style)
{
    const double size = userLength(property(style, QStringLiteral("font-size")), kDefaultFontSize, kDefaultFontSize);
    const QString weight = property(style, QStringLiteral("font-weight"));
    const QString italic = property(style, QStringLiteral("font-style"));
    return std::make_unique<SvgTextFont>(property(style, QStringLiteral("font-family")), size,
                                         weight == QLatin1String("bold") || weight.toInt() >= 600,
                                         italic == QLatin1String("italic") || italic == QLatin1String("oblique"));
}

// Puts by where old stands among its siblings.
void replaceNode(Node& old, std::unique_ptr<Node> by)
{
    Node& parent = *old.parent;
    for (auto& c : parent.children)
        if (c.get() == &old) {
            by->parent = &parent;
            c = std::move(by);
            return;
        }
}

// Whether a text's lists of relative shifts (dx, dy) move any character,
// its tspans' included.
bool hasShifts(const Node& n)
{
    for (const char* list : {"dx", "dy"})
        for (const QString& v : n.value(list).split(QRegularExpression(QStringLiteral("[\\s,]+")),
                                                                  Qt::SkipEmptyParts))
            if (userLength(v, 0, 0) != 0)
                return true;
    for (const auto& k : n.children)
        if (k->is("tspan") && hasShifts(*k))
            return true;
    return false;
}

// Extra advance after a character: letter-spacing after each, word-spacing
// after a space too (lengths, em of the element's font size; "normal" is 0).
struct Spacing
{
    double letter = 0, word = 0;
    bool any() const { return letter != 0 || word != 0; }
    double of(const QString& text) const
    {
        if (!any() || text.isEmpty())
            return 0;
        // The last character's letter-spacing is no part of a run's extent.
        return letter * (text.size() - 1) + word * text.count(QLatin1Char(' '));
    }
};

double spacingLength(const QString& value, double fontSize)
{
    const QString v = value.trimmed();
    if (v.isEmpty() || v == QLatin1String("normal"))
        return 0;
    if (v.endsWith(QLatin1String("em")) && !v.endsWith(QLatin1String("rem"))) {
        bool ok = false;
        const double em = v.chopped(2).toDouble(&ok);
        return ok ? em * fontSize : 0;
    }
    return userLength(v, fontSize, 0);
}

Spacing spacingOf(const Node* style)
{
    const double size = userLength(property(style, QStringLiteral("font-size")), kDefaultFontSize, kDefaultFontSize);
    // A letter-spacing in percent spaces nothing: Inkscape draws none for one.
    const QString letter = property(style, QStringLiteral("letter-spacing"));
    return {letter.trimmed().endsWith(QLatin1Char('%')) ? 0 : spacingLength(letter, size),
            spacingLength(property(style, QStringLiteral("word-spacing")), size)};
}

// Whether letter or word spacing moves any character of a text.
bool hasSpacing(const Node& n)
{
    if (spacingOf(&n).any())
        return true;
    for (const auto& k : n.children)
        if ((k->is("tspan") || k->is("a") || k->is("textPath")) && hasSpacing(*k))
            return true;
    return false;
}

// One character of a text as it is laid out (a surrogate pair is one), the
// element it stands in (its style) and what the x, y, dx and dy lists give
// it (NaN where none does).
struct Glyph
{
    QString c;
    const Node* element = nullptr;
    double at[4] = {qQNaN(), qQNaN(), qQNaN(), qQNaN()}; // x, y, dx, dy
    int depth[4] = {-1, -1, -1, -1};                     // of the element that gave it
    bool has(int i) const { return !qIsNaN(at[i]); }
};


// The characters of a text element, white space handled as SVG does (by
// default new lines dropped, tabs as spaces, runs of spaces as one, none at
// the start or the end), each with the position list values of the nearest
// element that has one for it. Descends into tspans, textPaths and links.
class GlyphCollector
{
public:
    explicit GlyphCollector(QSizeF viewport) : m_viewport(viewport) {}

    std::vector<Glyph> collect(const Node& root)
    {
        m_glyphs.clear();
        m_lastSpace = true;
        take(root, 0);
        while (!m_glyphs.empty() && m_glyphs.back().c == QLatin1String(" ") && !preservesSpace(m_glyphs.back().element))
            m_glyphs.pop_back();
        return std::move(m_glyphs);
    }

private:
    void take(const Node& e, int depth)
    {
        const size_t first = m_glyphs.size();
        const bool preserve = preservesSpace(&e);
        for (const auto& k : e.children) {
            if (k->isElement()) {
                if (k->is("tspan") || k->is("textPath") || k->is("a"))
                    take(*k, depth + 1);
                continue;
            }
            characters(k->text, &e, preserve);
        }
        // Deeper elements came first: theirs stand.
        static const char* const lists[4] = {"x", "y", "dx", "dy"};
        for (int a = 0; a < 4; ++a) {
            const QStringList values = e.value(QLatin1String(lists[a]))
                                           .split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
            const double reference = a % 2 == 0 ? m_viewport.width() : m_viewport.height();
            for (int i = 0; i < values.size() && first + i < m_glyphs.size(); ++i) {
                Glyph& g = m_glyphs[first + i];
                const double v = userLength(values[i], reference, qQNaN());
                if (g.depth[a] < depth && !qIsNaN(v)) {
                    g.at[a] = v;
                    g.depth[a] = depth;
                }
            }
        }
    }

    void characters(const QString& text, const Node* element, bool preserve)
    {
        for (int i = 0; i < text.size(); ++i) {
            QChar ch = text.at(i);
            if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
                if (!preserve)
                    continue;
                ch = QLatin1Char(' ');
            }
            if (ch == QLatin1Char('\t'))
                ch = QLatin1Char(' ');
            const bool space = ch == QLatin1Char(' ');
            if (space && !preserve && m_lastSpace)
                continue;
            m_lastSpace = space;
            Glyph g;
            g.c = ch;
            if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                g.c += text.at(++i);
            g.element = element;
            m_glyphs.push_back(std::move(g));
        }
    }

    QSizeF m_viewport;
    std::vector<Glyph> m_glyphs;
    bool m_lastSpace = true;
};

// A run of glyphs drawn as one piece of text: the same element, and no
// position of its own after the first.
struct GlyphRun
{
    size_t first = 0, end = 0;
    QString text;
};

std::vector<GlyphRun> glyphRuns(const std::vector<Glyph>& glyphs)
{
    std::vector<GlyphRun> runs;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        const bool placed = g.has(0) || g.has(1) || (g.has(2) && g.at[2] != 0) || (g.has(3) && g.at[3] != 0);
        if (runs.empty() || placed || glyphs[runs.back().first].element != g.element)
            runs.push_back({i, i, QString()});
        runs.back().end = i + 1;
        runs.back().text += g.c;
    }
    return runs;
}

// The element chain from below root down to the glyph's element, as tspans
// that keep the style each element gives; positions are the caller's.
std::unique_ptr<Node> styledRun(const Node& root, const Node* leaf, const QString& characters)
{
    std::vector<const Node*> chain;
    for (const Node* n = leaf; n && n != &root; n = n->parent)
        chain.push_back(n);
    auto text = std::make_unique<Node>();
    text->text = characters;
    std::unique_ptr<Node> inner = std::move(text);
    for (const Node* n : chain) {
        auto span = element(named(*n, "tspan"));
        for (const auto& a : n->attributes)
            if (!QStringList{"x", "y", "dx", "dy", "rotate", "textLength", "lengthAdjust", "href", "xlink:href",
                             "startOffset", "method", "spacing", "side", "path", "sodipodi:role", "id"}
                     .contains(a.first))
                span->attributes.append(a);
        dropProperty(*span, QStringLiteral("text-anchor"));
        span->append(std::move(inner));
        inner = std::move(span);
    }
    return inner;
}

// A laid out piece of text: one line of the given characters at (x, y),
// drawn from its start.
std::unique_ptr<Node> placedText(const Node& like, double x, double y, std::unique_ptr<Node> content)
{
    auto t = element(named(like, "text"));
    t->set(QStringLiteral("x"), number(x));
    t->set(QStringLiteral("y"), number(y));
    t->set(QStringLiteral("text-anchor"), QStringLiteral("start"));
    t->set(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    t->append(std::move(content));
    return t;
}

// The text's own attributes less what places its characters: for the group
// that takes its place.
std::unique_ptr<Node> textGroup(const Node& text)
{
    auto group = element(named(text, "g"));
    for (const auto& a : text.attributes)
        if (!QStringList{"x", "y", "dx", "dy", "rotate", "textLength", "lengthAdjust", "xml:space"}.contains(a.first))
            group->attributes.append(a);
    return group;
}

// How far a chunk of text moves to stand at its anchor, for its advance.
double anchorShift(const Node* style, double advance)
{
    const QString anchor = property(style, QStringLiteral("text-anchor"));
    if (anchor == QLatin1String("middle"))
        return -advance / 2;
    if (anchor == QLatin1String("end"))
        return -advance;
    return 0;
}

// A run of a paragraph's characters and the element whose style they are
// drawn in (a tspan's or flowSpan's own).
struct TextRun
{
    QString text;
    const Node* style;
};

// A paragraph of flowed text: its runs, and the element whose style it is
// drawn in (its alignment, the line height of a line of no run).
struct Paragraph
{
    std::vector<TextRun> runs;
    const Node* style;
};

// The character data below an element in runs of their element, a frame's
// excepted.
void gatherRuns(const Node& e, std::vector<TextRun>& into)
{
    for (const auto& k : e.children) {
        if (!k->isElement()) {
            if (!into.empty() && into.back().style == &e)
                into.back().text += k->text;
            else
                into.push_back({k->text, &e});
        } else if (!k->is("flowRegion")) {
            gatherRuns(*k, into);
        }
    }
}

// The paragraph elements each one, or else the text's lines one each.
std::vector<Paragraph> flowParagraphs(const Node& text, const std::vector<const Node*>& elements,
                                      bool byParagraphElements)
{
    std::vector<Paragraph> paragraphs;
    if (byParagraphElements) {
        for (const Node* p : elements) {
            Paragraph paragraph{{}, p};
            gatherRuns(*p, paragraph.runs);
            paragraphs.push_back(std::move(paragraph));
        }
        return paragraphs;
    }
    std::vector<TextRun> all;
    gatherRuns(text, all);
    paragraphs.push_back({{}, &text});
    for (const TextRun& r : all) {
        const QStringList lines = r.text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                paragraphs.push_back({{}, &text});
            paragraphs.back().runs.push_back({lines[i], r.style});
        }
    }
    return paragraphs;
}

// How a paragraph's lines stand: a line height apart (1.25 em where none is
// given or it is "normal", as Inkscape spaces them), the baseline half the
// leading over an em and the font's typographic ascent below a line's top
// (as Inkscape places flowed lines), aligned as text-align (else
// text-anchor) says.
struct LineBox
{
    double height;
    double baseline;
    QString align;
};

LineBox lineBox(const Node* s, const SvgTextFont& font)
{
    const double size = font.size();
    const QString lh = property(s, QStringLiteral("line-height"));
    double lineHeight = 1.25 * size;
    bool plain = false;
    const double factor = lh.toDouble(&plain);
    if (plain)
        lineHeight = factor * size;
    else if (lh.endsWith(QLatin1Char('%')))
        lineHeight = lh.chopped(1).toDouble() / 100 * size;
    else if (spacingLength(lh, size) > 0) // a length, em of the font's size
        lineHeight = spacingLength(lh, size);
    const double baseline = (lineHeight - size) / 2 + font.emAscent();
    QString align = property(s, QStringLiteral("text-align"));
    if (align.isEmpty()) {
        const QString anchor = property(s, QStringLiteral("text-anchor"));
        align = anchor == QLatin1String("middle") ? QStringLiteral("center")
                : anchor == QLatin1String("end")  ? QStringLiteral("end")
                                                  : QString();
    }
    return {lineHeight, baseline, align};
}

// Where a line may break: after each piece (Unicode line breaking, so
// between words and between CJK characters); a piece keeps the spaces that
// follow it.
QStringList breakPieces(const QString& paragraph)
{
    const QString text = paragraph.simplified();
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    int from = 0;
    while (finder.toNextBoundary() >= 0) {
        const int at = finder.position();
        if (at > from)
            pieces << text.mid(from, at - from);
        from = at;
    }
    if (from < text.size())
        pieces << text.mid(from);
    return pieces;
}

// A paragraph's characters laid out: white space as one space between
// words (none at the ends), each character with the run it is of, and each
// run's font and spacing.
struct LaidParagraph
{
    QString text;
    std::vector<int> runOf;
    std::vector<std::shared_ptr<const SvgTextFont>> fonts;
    std::vector<Spacing> spacings;
    std::vector<LineBox> lines;
    bool spaced = false; // any run's letter or word spacing spaces something

    explicit LaidParagraph(const Paragraph& p)
    {
        bool space = true; // at the start
        for (size_t r = 0; r < p.runs.size(); ++r) {
            for (const QChar c : p.runs[r].text) {
                if (c.isSpace()) {
                    if (!space) {
                        text += QLatin1Char(' ');
                        runOf.push_back(int(r));
                    }
                    space = true;
                    continue;
                }
                text += c;
                runOf.push_back(int(r));
                space = false;
            }
            // Runs of one element share its font.
            size_t same = 0;
            while (same < r && p.runs[same].style != p.runs[r].style)
                ++same;
            fonts.push_back(same < r ? fonts[same] : std::shared_ptr<const SvgTextFont>(fontOf(p.runs[r].style)));
            spacings.push_back(spacingOf(p.runs[r].style));
            lines.push_back(lineBox(p.runs[r].style, *fonts.back()));
            spaced = spaced || spacings.back().any();
        }
        while (text.endsWith(QLatin1Char(' '))) {
            text.chop(1);
            runOf.pop_back();
        }
    }

    // [from, to) less the spaces at its ends.
    void trim(int& from, int& to) const
    {
        while (from < to && text.at(from) == QLatin1Char(' '))
            ++from;
        while (to > from && text.at(to - 1) == QLatin1Char(' '))
            --to;
    }

    // Calls f(first, end, run) for each stretch of [from, to) of one run.
    template <typename F>
    void forEachRun(int from, int to, F f) const
    {
        while (from < to) {
            int end = from + 1;
            while (end < to && runOf[end] == runOf[from])
                ++end;
            f(from, end, runOf[from]);
            from = end;
        }
    }

    // The advance of [from, to): each run's stretch in its own font, with
    // its spacing, and the spacing after the stretch before it.
    double advance(int from, int to) const
    {
        double total = 0;
        int before = -1;
        forEachRun(from, to, [&](int first, int end, int run) {
            const QString stretch = text.mid(first, end - first);
            if (before >= 0)
                total += spacings[before].letter + (text.at(first - 1) == QLatin1Char(' ') ? spacings[before].word : 0);
            total += fonts[run]->advance(stretch) + spacings[run].of(stretch);
            before = run;
        });
        return total;
    }

    // The line box of [from, to): as high as its runs' boxes reach above
    // and below the common baseline; the paragraph's own where it is empty.
    LineBox lineOf(int from, int to, const LineBox& paragraph) const
    {
        double above = 0, below = 0;
        bool any = false;
        forEachRun(from, to, [&](int, int, int run) {
            above = qMax(above, lines[run].baseline);
            below = qMax(below, lines[run].height - lines[run].baseline);
            any = true;
        });
        if (!any)
            return paragraph;
        return {above + below, above, paragraph.align};
    }
};

// Greedy: as many pieces on the line as fit the width the line gives,
// spaces between them measured with them; a piece too wide for a line of
// its own is one. starts holds each piece's first character and, last, the
// paragraph's end. Returns the pieces taken from first, and the line's
// characters in [from, to).
int fitLine(const LaidParagraph& laid, const std::vector<int>& starts, int first, double width, int& from, int& to)
{
    const int pieces = int(starts.size()) - 1;
    int end = first;
    for (; end < pieces; ++end) {
        int a = starts[first], b = starts[end + 1];
        laid.trim(a, b);
        if (end > first && laid.advance(a, b) > width)
            break;
    }
    from = starts[first];
    to = starts[end];
    laid.trim(from, to);
    return end - first;
}

// One flowed line, at its place in the box, in the paragraph's font: each
// run's stretch in a tspan with its element's style.
std::unique_ptr<Node> flowLine(const Node& like, const Paragraph& paragraph, const LaidParagraph& laid, int from,
                               int to, const QRectF& box, double baseline, const QString& align,
                               const SvgTextFont& font, const Spacing& spacing)
{
    auto t = element(named(like, "text"));
    double x = box.left();
    QString anchor = QStringLiteral("start");
    if (align == QLatin1String("center")) {
        x = box.center().x();
        anchor = QStringLiteral("middle");
    } else if (align == QLatin1String("end") || align == QLatin1String("right")) {
        x = box.right();
        anchor = QStringLiteral("end");
    }
    t->set(QStringLiteral("x"), number(x));
    t->set(QStringLiteral("y"), number(baseline));
    t->set(QStringLiteral("font-size"), number(font.size()));
    if (!font.family().isEmpty())
        t->set(QStringLiteral("font-family"), font.family());
    if (font.bold())
        t->set(QStringLiteral("font-weight"), QStringLiteral("bold"));
    if (font.italic())
        t->set(QStringLiteral("font-style"), QStringLiteral("italic"));
    t->set(QStringLiteral("text-anchor"), anchor);
    if (spacing.any()) {
        t->set(QStringLiteral("letter-spacing"), number(spacing.letter));
        t->set(QStringLiteral("word-spacing"), number(spacing.word));
    }
    laid.forEachRun(from, to, [&](int first, int end, int run) {
        t->append(styledRun(*paragraph.style, paragraph.runs[size_t(run)].style, laid.text.mid(first, end - first)));
    });
    return t;
}

// A frame that lines are broken into: its bounding box, and for a shape
// other than a plain rectangle its outline as polygons (in the text's user
// units), whose inside gives each line its room.
struct FlowRegion
{
    QRectF box;
    QList<QPolygonF> outline;
};

// The spans of x inside the outline (even-odd) along the line at y.
std::vector<std::pair<double, double>> insideAt(const QList<QPolygonF>& outline, double y)
{
    std::vector<double> xs;
    for (const QPolygonF& p : outline)
        for (int i = 0; i < p.size(); ++i) {
            const QPointF a = p[i], b = p[(i + 1) % p.size()];
            if ((a.y() <= y) != (b.y() <= y))
                xs.push_back(a.x() + (y - a.y()) / (b.y() - a.y()) * (b.x() - a.x()));
        }
    std::sort(xs.begin(), xs.end());
    std::vector<std::pair<double, double>> spans;
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
        spans.push_back({xs[i], xs[i + 1]});
    return spans;
}

// What two sets of spans share.
std::vector<std::pair<double, double>> common(const std::vector<std::pair<double, double>>& a,
                                              const std::vector<std::pair<double, double>>& b)
{
    std::vector<std::pair<double, double>> out;
    for (const auto& p : a)
        for (const auto& q : b)
            if (qMax(p.first, q.first) < qMin(p.second, q.second))
                out.push_back({qMax(p.first, q.first), qMin(p.second, q.second)});
    return out;
}

// Where the outline covers at least nine tenths of the band from y to
// bottom, as Inkscape gives a flowed line its room: looked at along twenty
// lines across the band, the x inside at eighteen of them or more.
std::vector<std::pair<double, double>> coveredBand(const QList<QPolygonF>& outline, double y, double bottom)
{
    constexpr int kLines = 20;
    constexpr int kNeeded = 18;
    std::vector<std::pair<double, int>> edges; // x, +1 where a span starts, -1 where it ends
    for (int i = 0; i < kLines; ++i)
        for (const auto& span : insideAt(outline, y + (bottom - y) * (i + 0.5) / kLines)) {
            edges.push_back({span.first, 1});
            edges.push_back({span.second, -1});
        }
    std::sort(edges.begin(), edges.end());
    std::vector<std::pair<double, double>> covered;
    int inside = 0;
    double from = 0;
    for (const auto& edge : edges) {
        const int before = inside;
        inside += edge.second;
        if (before < kNeeded && inside >= kNeeded)
            from = edge.first;
        else if (before >= kNeeded && inside < kNeeded)
            covered.push_back({from, edge.first});
    }
    return covered;
}

// The left and right of the widest room a line has in a region between y
// and bottom: where its outline covers the line's height (see
// coveredBand()), the excluded boxes it crosses cut away; empty when none
// is left.
std::pair<double, double> lineRoom(const FlowRegion& region, const std::vector<QRectF>& excluded, double y,
                                   double bottom)
{
    std::vector<std::pair<double, double>> room{{region.box.left(), region.box.right()}};
    if (!region.outline.isEmpty())
        room = common(room, coveredBand(region.outline, y, bottom));
    for (const QRectF& e : excluded) {
        if (!(e.top() < bottom && e.bottom() > y))
            continue;
        std::vector<std::pair<double, double>> left;
        for (const auto& r : room) {
            if (e.left() > r.first)
                left.push_back({r.first, qMin(r.second, e.left())});
            if (e.right() < r.second)
                left.push_back({qMax(r.first, e.right()), r.second});
        }
        room.swap(left);
    }
    std::pair<double, double> widest{0, 0};
    for (const auto& r : room)
        if (r.second - r.first > widest.second - widest.first)
            widest = r;
    return widest;
}

// The regions of the frames, each less the padding on every side.
std::vector<FlowRegion> Rewriter::flowRegions(const std::vector<const Node*>& frames, double padding) const
{
    std::vector<FlowRegion> regions;
    for (const Node* f : frames) {
        FlowRegion r;
        r.box = frameBox(*f).adjusted(padding, padding, -padding, -padding);
        if (!r.box.isValid())
            continue;
        if (!(f->is("rect") && !f->has("transform")) && !f->is("use")) {
            QPainterPath shape = shapePath(*f);
            if (padding > 0) {
                // The inside of the outline less a band of the padding's width.
                QPainterPathStroker band;
                band.setWidth(2 * padding);
                shape = shape.subtracted(band.createStroke(shape));
            }
            r.outline = shape.toFillPolygons();
        }
        regions.push_back(std::move(r));
    }
    return regions;
}

// Greedy line breaking into the frames in order, with the font as Qt Svg
// chooses it: in each frame the first baseline half the leading over an em
// and the font's typographic ascent below the top (as Inkscape measures
// them), the next ones a line height apart (an empty paragraph element
// takes none), each line in the room its frame's shape and
// the excluded shapes leave it at its height (a line in a shape that has no
// room for its first word there goes below); when a frame is full the text
// goes on in the next; what fits in none is not shown.
void Rewriter::flowed(Node& text, const std::vector<const Node*>& frames, const std::vector<const Node*>& excludes,
                      const std::vector<const Node*>& paragraphElements, bool byParagraphElements)
{
    const double padding = userLength(property(&text, QStringLiteral("shape-padding")), 0, 0);
    std::vector<QRectF> excluded;
    for (const Node* e : excludes) {
        const QRectF box = frameBox(*e).adjusted(-padding, -padding, padding, padding);
        if (box.isValid())
            excluded.push_back(box);
    }
    flowInto(text, flowRegions(frames, padding), excluded,
             flowParagraphs(text, paragraphElements, byParagraphElements), byParagraphElements);
}

// Text with an inline-size: its lines wrapped at that width from its first
// x (around it when anchored in the middle, before it at the end), the first
// baseline at its first y; the lines go on down as far as they need.
bool Rewriter::wrapped(Node& text)
{
    const double width = userLength(ownProperty(text, QStringLiteral("inline-size")), m_viewport.width(), 0);
    if (!(width > 0))
        return false;
    const auto font = fontOf(&text);
    const LineBox line = lineBox(&text, *font);
    const double x = userLength(firstOf(text.value("x")), m_viewport.width(), 0);
    const double y = userLength(firstOf(text.value("y")), m_viewport.height(), 0);
    const double left = line.align == QLatin1String("center") ? x - width / 2
                        : line.align == QLatin1String("end")  ? x - width
                                                              : x;
    FlowRegion region;
    region.box = QRectF(left, y - line.baseline, width, 1e9);
    Paragraph all{{}, &text};
    gatherRuns(text, all.runs);
    for (TextRun& r : all.runs)
        r.text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    flowInto(text, {region}, {}, {all}, false);
    return true;
}

void Rewriter::flowInto(Node& text, const std::vector<FlowRegion>& regions, const std::vector<QRectF>& excluded,
                        const std::vector<Paragraph>& paragraphs, bool byParagraphElements)
{
    auto group = element(named(text, "g"));
    for (const auto& a : text.attributes)
        if (a.first != QLatin1String("x") && a.first != QLatin1String("y"))
            group->attributes.append(a);
    size_t region = 0;
    double y = regions.empty() ? 0 : regions.front().box.top();
    std::vector<Node*> spaced;
    for (const Paragraph& paragraph : paragraphs) {
        const auto font = fontOf(paragraph.style);
        const LineBox own = lineBox(paragraph.style, *font);
        const Spacing spacing = spacingOf(paragraph.style);
        const LaidParagraph laid(paragraph);
        const QStringList pieces = breakPieces(laid.text);
        std::vector<int> starts{0};
        for (const QString& piece : pieces)
            starts.push_back(starts.back() + piece.size());
        // An empty paragraph element takes no line.
        if (byParagraphElements && pieces.isEmpty())
            continue;
        int next = 0;
        do {
            // The line as high as its first piece's runs make it, then as
            // high as the pieces that fit there make it (tried again there
            // when they make it higher).
            int first = next < pieces.size() ? starts[size_t(next)] : 0;
            int firstEnd = next < pieces.size() ? starts[size_t(next) + 1] : 0;
            laid.trim(first, firstEnd);
            LineBox line = laid.lineOf(first, firstEnd, own);
            // Text of no height (a font-size of 0) shows nowhere.
            if (!(line.height > 0) || !qIsFinite(line.height))
                break;
            std::pair<double, double> room{0, 0};
            int taken = 0, from = 0, to = 0;
            double at = y;
            size_t in = region;
            for (int attempt = 0; attempt < 3; ++attempt) {
                // The next place with room for the line.
                at = y;
                in = region;
                while (in < regions.size()) {
                    const FlowRegion& r = regions[in];
                    if (at + line.height > r.box.bottom() + 1e-6 * qMax(1.0, r.box.height())) {
                        if (++in < regions.size())
                            at = regions[in].box.top();
                        continue;
                    }
                    room = lineRoom(r, excluded, at, at + line.height);
                    if (room.second > room.first
                        && (r.outline.isEmpty() || laid.advance(first, firstEnd) <= room.second - room.first))
                        break;
                    // Looked for at most a few thousand places down a frame,
                    // however thin the line.
                    at += qMax(line.height, r.box.height() / 4096);
                }
                if (in >= regions.size())
                    break;
                taken = fitLine(laid, starts, next, room.second - room.first, from, to);
                const LineBox fitted = laid.lineOf(from, to, own);
                if (fitted.height <= line.height + 1e-9 * qMax(1.0, line.height) || attempt == 2) {
                    line.height = qMax(line.height, fitted.height);
                    line.baseline = qMax(line.baseline, fitted.baseline);
                    break;
                }
                line = fitted;
            }
            region = in;
            y = at;
            if (region >= regions.size())
                break;
            next += taken;
            if (from < to) {
                const QRectF lineBox(room.first, y, room.second - room.first, line.height);
                Node* t = group->append(flowLine(text, paragraph, laid, from, to, lineBox, y + line.baseline,
                                                 own.align, *font, spacing));
                if (laid.spaced)
                    spaced.push_back(t);
            }
            y += line.height;
        } while (next < pieces.size());
        if (region >= regions.size())
            break;
    }
    replaceNode(text, std::move(group));
    // Lines with letter or word spacing: a run a character or word.
    for (Node* t : spaced)
        shiftedRuns(*t);
}

// The shapes a flowRegion (or a flowRegionExclude) holds, in order.
void regionShapes(const Node& region, std::vector<const Node*>& into)
{
    for (const auto& s : region.children) {
        if (!s->isElement())
            continue;
        if (isShape(*s))
            into.push_back(s.get());
        else if (s->is("g"))
            regionShapes(*s, into);
    }
}

// A flowRoot: the shapes of its regions are the frames, in order, less
// those of its exclusions; each flowPara a paragraph, and so is a flowDiv
// that holds running text of its own.
void Rewriter::flowRoot(Node& root)
{
    std::vector<const Node*> frames, excludes;
    std::vector<const Node*> paragraphs;
    std::function<void(const Node&)> collect = [&](const Node& e) {
        for (const auto& k : e.children) {
            if (k->is("flowRegion")) {
                regionShapes(*k, frames);
            } else if (k->is("flowRegionExclude")) {
                regionShapes(*k, excludes);
            } else if (k->is("flowPara")) {
                paragraphs.push_back(k.get());
            } else if (k->is("flowDiv")) {
                bool holdsParagraphs = false;
                for (const auto& c : k->children)
                    holdsParagraphs = holdsParagraphs || c->is("flowPara") || c->is("flowDiv");
                if (holdsParagraphs)
                    collect(*k);
                else
                    paragraphs.push_back(k.get());
            }
        }
    };
    collect(root);
    if (!frames.empty())
        flowed(root, frames, excludes, paragraphs, true);
}

void Rewriter::rewriteText(Node& n)
{
    for (size_t i = 0; i < n.children.size(); ++i) {
        Node& c = *n.children[i];
        if (c.is("flowRoot")) {
            flowRoot(c);
            continue;
        }
        if (!c.is("text")) {
            rewriteText(c);
            continue;
        }
        if (onPath(c))
            continue;
        std::vector<const Node*> frames, excludes;
        for (const QString& id : urlIds(ownProperty(c, QStringLiteral("shape-inside")))) {
            const auto frame = m_ids.constFind(id);
            if (frame != m_ids.constEnd() && isShape(**frame))
                frames.push_back(*frame);
        }
        for (const QString& id : urlIds(ownProperty(c, QStringLiteral("shape-subtract")))) {
            const auto frame = m_ids.constFind(id);
            if (frame != m_ids.constEnd() && isShape(**frame))
                excludes.push_back(*frame);
        }
        bool positioned = false;
        for (const auto& k : c.children)
            positioned = positioned || (k->is("tspan") && (k->has("x") || k->has("y")));
        // The lines an editor laid out itself are kept where it put them.
        if (!positioned && !frames.empty())
            flowed(c, frames, excludes, {}, false);
        else if (!positioned && wrapped(c))
            continue;
        else if (hasShifts(c) || hasSpacing(c))
            shiftedRuns(c);
        else if (positioned)
            positionedRuns(c);
    }
}

// Characters shifted by dx or dy: each run that starts at a position of its
// own becomes a text there, the pen moved on by what Qt Svg draws of the
// runs before; a chunk (from an absolute x or y to the next) is moved to its
// anchor as a whole.
void Rewriter::shiftedRuns(Node& text)
{
    std::vector<Glyph> glyphs = GlyphCollector(m_viewport).collect(text);
    // Letter and word spacing move the characters after them on.
    for (size_t i = 1; i < glyphs.size(); ++i) {
        const Spacing spacing = spacingOf(glyphs[i - 1].element);
        const double extra = spacing.letter + (glyphs[i - 1].c == QLatin1String(" ") ? spacing.word : 0);
        if (extra != 0 && !glyphs[i].has(0))
            glyphs[i].at[2] = (glyphs[i].has(2) ? glyphs[i].at[2] : 0) + extra;
    }
    const std::vector<GlyphRun> runs = glyphRuns(glyphs);
    struct Chunk
    {
        size_t firstRun;
        double start, end; // x
    };
    std::vector<Chunk> chunks;
    std::vector<QPointF> at(runs.size());
    std::vector<size_t> chunkOf(runs.size());
    QPointF pen;
    for (size_t i = 0; i < runs.size(); ++i) {
        const Glyph& g = glyphs[runs[i].first];
        pen = QPointF(g.has(0) ? g.at[0] : pen.x(), g.has(1) ? g.at[1] : pen.y());
        pen += QPointF(g.has(2) ? g.at[2] : 0, g.has(3) ? g.at[3] : 0);
        if (chunks.empty() || g.has(0) || g.has(1))
            chunks.push_back({i, pen.x(), pen.x()});
        at[i] = pen;
        chunkOf[i] = chunks.size() - 1;
        pen.rx() += fontOf(g.element)->advance(runs[i].text);
        chunks.back().end = pen.x();
    }
    auto group = textGroup(text);
    for (size_t i = 0; i < runs.size(); ++i) {
        const Chunk& chunk = chunks[chunkOf[i]];
        const double shift = anchorShift(glyphs[runs[chunk.firstRun].first].element, chunk.end - chunk.start);
        group->append(placedText(text, at[i].x() + shift, at[i].y(),
                                 styledRun(text, glyphs[runs[i].first].element, runs[i].text)));
    }
    replaceNode(text, std::move(group));
}

// The outline of a shape in its user units, its own transform included, as
// Qt Svg draws it; empty when it draws none.
QPainterPath Rewriter::shapePath(const Node& shape) const
{
    auto copy = clone(shape);
    for (const char* style : {"style", "display", "visibility", "clip-path", "mask", "fill", "stroke", "marker-start",
                              "marker-mid", "marker-end", "id"})
        copy->remove(QLatin1String(style));
    copy->set(QStringLiteral("fill"), QStringLiteral("none"));
    copy->set(QStringLiteral("stroke"), QStringLiteral("#000"));
    QByteArray doc = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">";
    writeNode(*copy, doc);
    doc += "</svg>";
    QSvgRenderer renderer(doc);
    if (!renderer.isValid())
        return QPainterPath();
    // User units as they stand.
    renderer.setViewBox(QRectF(0, 0, 1, 1));
    SvgCaptureDevice device;
    QPainter painter(&device);
    renderer.render(&painter, QRectF(0, 0, 1, 1));
    painter.end();
    const QList<QPainterPath> paths = device.captureEngine()->takePaths();
    return paths.isEmpty() ? QPainterPath() : paths.first();
}

// Text on a path: each character stands with the middle of its advance on
// the path, turned to the path's direction there; dx moves it along the
// path, dy across. Characters whose middle falls off the path are not
// drawn. What of the text lies outside its first textPath is left out.
bool Rewriter::onPath(Node& text)
{
    const Node* along = nullptr;
    for (const auto& k : text.children)
        if (!along && k->is("textPath"))
            along = k.get();
    if (!along)
        return false;
    const auto found = m_ids.constFind(href(*along));
    const QPainterPath path = found != m_ids.constEnd() && isShape(**found) && !(*found)->is("use")
                                  ? shapePath(**found)
                                  : QPainterPath();
    const double length = path.length();
    const std::vector<Glyph> glyphs = GlyphCollector(m_viewport).collect(*along);
    // Along the path: each glyph's start and advance, kerning kept inside a run.
    std::vector<std::pair<double, double>> spans(glyphs.size());
    std::vector<double> across(glyphs.size());
    const QString offset = along->value("startOffset").trimmed();
    double s = userLength(offset, length, 0);
    double y = 0;
    for (const GlyphRun& run : glyphRuns(glyphs)) {
        const auto font = fontOf(glyphs[run.first].element);
        QString before;
        double a = 0;   // the advance of before
        for (size_t i = run.first; i < run.end; ++i) {
            s += glyphs[i].has(2) ? glyphs[i].at[2] : 0;
            y += glyphs[i].has(3) ? glyphs[i].at[3] : 0;
            before += glyphs[i].c;
            const double reached = font->advance(before);
            spans[i] = {s, reached - a};
            a = reached;
            across[i] = y;
            s += spans[i].second;
            if (i + 1 < glyphs.size()) {
                const Spacing spacing = spacingOf(glyphs[i].element);
                s += spacing.letter + (glyphs[i].c == QLatin1String(" ") ? spacing.word : 0);
            }
        }
    }
    const double start = userLength(offset, length, 0);
    const double shift = anchorShift(along, s - start);
    auto group = textGroup(text);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const double middle = spans[i].first + shift + spans[i].second / 2;
        if (glyphs[i].c.trimmed().isEmpty() || length <= 0 || middle < 0 || middle > length)
            continue;
        const double t = path.percentAtLength(middle);
        const QPointF p = path.pointAtPercent(t);
        auto piece = placedText(text, -spans[i].second / 2, across[i],
                                styledRun(*along, glyphs[i].element, glyphs[i].c));
        piece->set(QStringLiteral("transform"), QStringLiteral("translate(%1,%2) rotate(%3)")
                                                    .arg(number(p.x()), number(p.y()), number(-path.angleAtPercent(t))));
        group->append(std::move(piece));
    }
    replaceNode(text, std::move(group));
    return true;
}

// Direct <tspan> children with an x or a y start a new run there; what
// follows them up to the next one belongs to it.
void Rewriter::positionedRuns(Node& text)
{
    struct Run
    {
        QString x, y, anchor;
        std::vector<std::unique_ptr<Node>> content;
    };
    std::vector<Run> runs(1);
    runs[0].x = firstOf(text.value("x"));
    runs[0].y = firstOf(text.value("y"));
    for (auto& k : text.children) {
        if (k->is("tspan") && (k->has("x") || k->has("y"))) {
            Run run;
            run.x = k->has("x") ? firstOf(k->value("x")) : runs.back().x;
            run.y = k->has("y") ? firstOf(k->value("y")) : runs.back().y;
            run.anchor = ownProperty(*k, QStringLiteral("text-anchor"));
            for (const char* a : {"x", "y", "dx", "dy", "sodipodi:role"})
                k->remove(QLatin1String(a));
            runs.push_back(std::move(run));
        }
        runs.back().content.push_back(std::move(k));
    }
    std::vector<std::unique_ptr<Node>> replaced;
    bool first = true;
    for (Run& run : runs) {
        std::function<bool(const Node&)> hasText = [&](const Node& e) {
            if (!e.isElement())
                return !e.text.trimmed().isEmpty();
            for (const auto& k : e.children)
                if (hasText(*k))
                    return true;
            return false;
        };
        bool any = false;
        for (const auto& k : run.content)
            any = any || hasText(*k);
        if (!any)
            continue;
        auto t = element(text.name);
        for (const auto& a : text.attributes)
            if (a.first != QLatin1String("x") && a.first != QLatin1String("y")
                && (first || a.first != QLatin1String("id")))
                t->attributes.append(a);
        first = false;
        if (!run.x.isEmpty())
            t->set(QStringLiteral("x"), run.x);
        if (!run.y.isEmpty())
            t->set(QStringLiteral("y"), run.y);
        if (!run.anchor.isEmpty())
            t->set(QStringLiteral("text-anchor"), run.anchor);
        // Laid out already: not to be flowed again.
        dropProperty(*t, QStringLiteral("shape-inside"));
        for (auto& k : run.content)
            t->append(std::move(k));
        // A line of its own: the white space between the lines is at its
        // ends, and goes.
        t->parent = text.parent; // for an xml:space above it
        trimSpace(*t);
        replaced.push_back(std::move(t));
    }
    // The runs take the text's place among its siblings.
    Node& parent = *text.parent;
    for (size_t i = 0; i < parent.children.size(); ++i) {
        if (parent.children[i].get() != &text)
            continue;
        std::vector<std::unique_ptr<Node>> out;
        for (size_t j = 0; j < parent.children.size(); ++j) {
            if (j != i) {
                out.push_back(std::move(parent.children[j]));
                continue;
            }
            for (auto& r : replaced) {
                r->parent = &parent;
                out.push_back(std::move(r));
            }
        }
        parent.children = std::move(out);
        return;
    }
}

// The frame's bounding box in the text's user units, as Qt Svg draws the
// shape (its own transform included).
QRectF Rewriter::frameBox(const Node& frame) const
{
    auto copy = clone(frame);
    copy->set(QStringLiteral("id"), QStringLiteral("frame"));
    QByteArray doc = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">";
    // A <use> as the frame: what it draws comes along.
    const auto used = frame.is("use") ? m_ids.constFind(href(frame)) : m_ids.constEnd();
    if (used != m_ids.constEnd() && (*used)->value("id") != QLatin1String("frame")) {
        doc += "<defs>";
        writeNode(**used, doc);
        doc += "</defs>";
    }
    writeNode(*copy, doc);
    doc += "</svg>";
    QSvgRenderer renderer(doc);
    return renderer.isValid() ? renderer.boundsOnElement(QStringLiteral("frame")) : QRectF();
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

// A <tref> is a run of the character data of the element it refers to.
void Rewriter::expandTrefs(Node& n, int depth)
{
    for (auto& child : n.children) {
        if (!child->isElement())
            continue;
        if (child->is("tref") && depth < 8) {
            const auto found = m_ids.constFind(href(*child));
            auto span = element(named(*child, "tspan"));
            for (const auto& a : child->attributes)
                if (a.first != QLatin1String("xlink:href") && a.first != QLatin1String("href"))
                    span->attributes.append(a);
            if (found != m_ids.constEnd()) {
                std::function<void(const Node&, QString&)> gather = [&](const Node& e, QString& into) {
                    for (const auto& k : e.children) {
                        if (!k->isElement())
                            into += k->text;
                        else
                            gather(*k, into);
                    }
                };
                auto run = std::make_unique<Node>();
                gather(**found, run->text);
                span->append(std::move(run));
            }
            span->parent = &n;
            child = std::move(span);
            continue;
        }
        expandTrefs(*child, depth + 1);
    }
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

void escape(const QString& s, bool attribute, QByteArray& out)
{
    QString e;
    e.reserve(s.size());
    for (const QChar ch : s) {
        switch (ch.unicode()) {
        case '<': e += QLatin1String("&lt;"); break;
        case '>': e += QLatin1String("&gt;"); break;
        case '&': e += QLatin1String("&amp;"); break;
        case '"': e += attribute ? QLatin1String("&quot;") : QLatin1String("\""); break;
        case '\t': e += attribute ? QLatin1String("&#9;") : QLatin1String("\t"); break;
        case '\n': e += attribute ? QLatin1String("&#10;") : QLatin1String("\n"); break;
        case '\r': e += QLatin1String("&#13;"); break;
        default: e += ch;
        }
    }
    out += e.toUtf8();
}

void Rewriter::writeNode(const Node& n, QByteArray& out) const
{
    if (!n.isElement()) {
        if (n.cdata && !n.text.contains(QLatin1String("]]>"))) {
            out += "<![CDATA[";
            out += n.text.toUtf8();
            out += "]]>";
        } else {
            escape(n.text, false, out);
        }
        return;
    }
    out += '<';
    out += n.name.toUtf8();
    for (const auto& a : n.attributes) {
        out += ' ';
        out += a.first.toUtf8();
        out += "=\"";
        escape(a.second, true, out);
        out += '"';
    }
    if (n.children.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    for (const auto& c : n.children)
        writeNode(*c, out);
    out += "</";
    out += n.name.toUtf8();
    out += '>';
}

void Rewriter::write(QByteArray& out) const
{
    out.clear();
    for (const auto& c : m_root.children)
        if (c->isElement())
            writeNode(*c, out);
}

bool xmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether the name that stands at at (length bytes) is an attribute's: white
// space before it (an editor writes each attribute on a line of its own),
// then '=' with white space around it or not.
bool attributeAt(const QByteArray& svg, int at, int length)
{
    if (at != 0 && !xmlSpace(svg.at(at - 1)))
        return false;
    int end = at + length;
    while (end < svg.size() && xmlSpace(svg.at(end)))
        ++end;
    return end < svg.size() && svg.at(end) == '=';
}

// Whether the letter or word spacing whose value starts at at spaces
// anything (an editor writes 0px on any text).
bool spacingGiven(const QByteArray& svg, int at)
{
    int i = at;
    while (i < svg.size()
           && (xmlSpace(svg.at(i)) || svg.at(i) == ':' || svg.at(i) == '=' || svg.at(i) == '"' || svg.at(i) == '\''))
        ++i;
    int end = i;
    while (end < svg.size()
           && (QChar::isLetterOrNumber(uchar(svg.at(end))) || svg.at(end) == '.' || svg.at(end) == '-'
               || svg.at(end) == '%'))
        ++end;
    const QByteArray value = svg.mid(i, end - i);
    static const QRegularExpression none(QStringLiteral("^(normal|inherit|[-+]?0*\\.?0*([a-z]+|%)?)$"));
    return !value.isEmpty() && !none.match(QString::fromLatin1(value)).hasMatch();
}

// Whether the "font" at at is a font shorthand, a font-family that is a
// list (a comma before the value ends), or a font-size relative to the
// parent's (em, ex, a percentage).
bool fontGiven(const QByteArray& svg, int at)
{
    int i = at + 4;
    while (i < svg.size() && xmlSpace(svg.at(i)))
        ++i;
    if (i < svg.size() && svg.at(i) == ':')
        return true;
    if (svg.mid(at, 9) == "font-size") {
        int k = at + 9;
        while (k < svg.size() && (xmlSpace(svg.at(k)) || svg.at(k) == ':' || svg.at(k) == '=' || svg.at(k) == '"'
                                  || svg.at(k) == '\''))
            ++k;
        for (; k < svg.size(); ++k) {
            const char c = svg.at(k);
            if (c == '%' || c == 'e')
                return true;
            if (!(QChar::isDigit(uchar(c)) || c == '.' || c == '+' || c == '-'))
                return false;
        }
        return false;
    }
    if (svg.mid(at, 11) != "font-family")
        return false;
    for (int k = at + 11; k < svg.size(); ++k) {
        const char c = svg.at(k);
        if (c == ',')
            return true;
        if (c == ';' || c == '}' || c == '>' || c == '\n' || (k > at + 13 && (c == '"' || c == '=')))
            return false;
    }
    return false;
}

} // namespace

bool SvgRewriter::needed(const QByteArray& svg)
{
    // One look at each byte (the import reads files of tens of MB): the first
    // two bytes of every sign pick the places worth comparing at.
    enum Kind { Plain, Spacing, Font, Shift, Text };
    struct Sign
    {
        const char* text;
        Kind kind;
    };
    static const Sign signs[] = {
        {"symbol", Plain},       {"clip-path", Plain},      {"clipPath", Plain},      {"mask", Plain},
        {"marker", Plain},       {"flowRoot", Plain},       {"shape-inside", Plain},  {"tspan", Plain},
        {"textPath", Plain},     {"tref", Plain},           {"pattern", Plain},       {"<style", Plain},
        {":style", Plain},       {"important", Plain},      {"inline-size", Plain},   {"letter-spacing", Spacing},
        {"word-spacing", Spacing}, {"font", Font},          {"dx", Shift},            {"dy", Shift},
        // Text whose characters are shifted (filters have dx and dy too).
        {"<text", Text},         {":text", Text}};
    constexpr int kSigns = int(sizeof(signs) / sizeof(signs[0]));
    static_assert(kSigns <= 32, "a bit a sign");
    // For the first byte whether any sign starts with it, for the first two
    // the signs that do.
    struct Starts
    {
        bool first[256] = {};
        std::vector<quint32> pair = std::vector<quint32>(1 << 16);
        int length[kSigns] = {};
    };
    static const Starts starts = [] {
        Starts t;
        for (int k = 0; k < kSigns; ++k) {
            t.first[uchar(signs[k].text[0])] = true;
            t.pair[uchar(signs[k].text[0]) << 8 | uchar(signs[k].text[1])] |= 1u << k;
            t.length[k] = int(qstrlen(signs[k].text));
        }
        return t;
    }();
    const uchar* p = reinterpret_cast<const uchar*>(svg.constData());
    const int n = svg.size();
    bool shifted = false, text = false;
    for (int i = 0; i + 1 < n; ++i) {
        if (!starts.first[p[i]])
            continue;
        const quint32 candidates = starts.pair[p[i] << 8 | p[i + 1]];
        for (int k = 0; candidates >> k; ++k) {
            if (!(candidates >> k & 1))
                continue;
            const Sign& sign = signs[k];
            const int length = starts.length[k];
            if (n - i < length || std::memcmp(p + i, sign.text, size_t(length)) != 0)
                continue;
            switch (sign.kind) {
            case Plain:
                return true;
            case Spacing:
                if (spacingGiven(svg, i + length))
                    return true;
                break;
            case Font:
                if (fontGiven(svg, i))
                    return true;
                break;
            case Shift:
                shifted = shifted || attributeAt(svg, i, length);
                break;
            case Text:
                text = true;
                break;
            }
            if (shifted && text)
                return true;
        }
    }
    return false;
}

bool SvgRewriter::rewrite(const QByteArray& svg, QByteArray& out)
{
    // Percentages of the root's viewport: its viewBox, else its size.
    QSizeF viewport;
    {
        QXmlStreamReader reader(svg);
        while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
        }
        if (reader.isStartElement()) {
            const QXmlStreamAttributes a = reader.attributes();
            const QRectF viewBox = SvgOutlineSource::parseViewBox(a.value("viewBox").toString());
            viewport = viewBox.isValid() ? viewBox.size()
                                         : QSizeF(userLength(a.value("width").toString(), 0, 0),
                                                  userLength(a.value("height").toString(), 0, 0));
        }
    }
    Rewriter rewriter(viewport);
    if (!rewriter.read(svg))
        return false;
    rewriter.run();
    rewriter.write(out);
    return true;
}
