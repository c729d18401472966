#include "import/svg/svgrewriter_p.h"

#include <QRegularExpression>
#include <QtMath>

#include <algorithm>
#include <functional>

#include "import/svg/svgtextfont.h"

namespace SvgRewriting {

namespace {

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

} // namespace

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

} // namespace SvgRewriting
