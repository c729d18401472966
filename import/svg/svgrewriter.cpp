#include "svgrewriter.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <cstring>

#include "import/svg/svgcapturedevice.h"
#include "import/svg/svgcaptureengine.h"
#include "import/svg/svgoutlinesource.h"
#include "import/svg/svgrewriter_p.h"

namespace SvgRewriting {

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

namespace {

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

} // namespace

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

} // namespace SvgRewriting

namespace {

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
                                         : QSizeF(SvgRewriting::userLength(a.value("width").toString(), 0, 0),
                                                  SvgRewriting::userLength(a.value("height").toString(), 0, 0));
        }
    }
    SvgRewriting::Rewriter rewriter(viewport);
    if (!rewriter.read(svg))
        return false;
    rewriter.run();
    rewriter.write(out);
    return true;
}
