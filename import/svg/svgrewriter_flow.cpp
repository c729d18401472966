#include "import/svg/svgrewriter_p.h"

#include <QPainterPathStroker>
#include <QPolygonF>
#include <QSvgRenderer>
#include <QTextBoundaryFinder>
#include <QtMath>

#include <algorithm>
#include <functional>

#include "import/svg/svgtextfont.h"

namespace SvgRewriting {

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

// A frame that lines are broken into: its bounding box, and for a shape
// other than a plain rectangle its outline as polygons (in the text's user
// units), whose inside gives each line its room.
struct FlowRegion
{
    QRectF box;
    QList<QPolygonF> outline;
};

namespace {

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

} // namespace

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

} // namespace SvgRewriting
