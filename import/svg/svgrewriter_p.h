#pragma once

#include <QByteArray>
#include <QHash>
#include <QPainterPath>
#include <QPair>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

#include "import/svg/svgmarkerpoints.h"

class SvgTextFont;

// What the parts of SvgRewriter share: the document as a tree of nodes, the
// helpers the passes read and change it with, and the rewriter whose passes
// the svgrewriter_*.cpp files hold (each named after what it rewrites).
namespace SvgRewriting {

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

// The tree (svgrewriter.cpp).
std::unique_ptr<Node> element(const QString& name);
std::unique_ptr<Node> clone(const Node& from);
QString named(const Node& like, const char* localName);
QString ownProperty(const Node& n, const QString& property);
QString property(const Node* n, const QString& name);
void dropProperty(Node& n, const QString& property);
QString urlId(const QString& value);
QStringList urlIds(const QString& value);
QString href(const Node& n);
QString firstOf(const QString& list);
double userLength(const QString& text, double reference, double fallback);
QString number(double v);
bool isShape(const Node& n);
bool preservesSpace(const Node* n);
void setOwnProperty(Node& n, const QString& property, const QString& value);
void replaceNode(Node& old, std::unique_ptr<Node> by);

// A text's size where no font-size is given, px: what Qt Svg draws plain
// text at, and Inkscape any text.
constexpr double kDefaultFontSize = 12;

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

// The style sheets (svgrewriter_cascade.cpp).
void foldStyles(Node& root);

// Text (svgrewriter_text.cpp); the flowed text's lines are drawn with
// these too.
void resolveFontSizes(Node& n, double parentSize);
void singleFamilies(Node& n);
void trimTextSpace(Node& n);
std::unique_ptr<SvgTextFont> fontOf(const Node* style);
double spacingLength(const QString& value, double fontSize);
Spacing spacingOf(const Node* style);
std::unique_ptr<Node> styledRun(const Node& root, const Node* leaf, const QString& characters);

// Flowed text (svgrewriter_flow.cpp).
struct FlowRegion;
struct Paragraph;

// The document read into a tree, rewritten pass by pass (run() takes them
// in turn) and written out again.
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

} // namespace SvgRewriting
