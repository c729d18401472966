#include "svgoutlinesource.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <initializer_list>
#include <vector>

#include "import/svgoutlinepipe.h"

namespace {

// The forced style: visible, outlined, no fill, full opacity. Written as
// presentation attributes: Qt Svg reads a style attribute's declarations as if
// they were attributes after the element's own, so these override the same
// way without a CSS parse for every element.
const char kOutlineStyle[] = " fill=\"none\" stroke=\"#000\" stroke-width=\"1\" display=\"inline\""
                             " visibility=\"visible\" opacity=\"1\" stroke-opacity=\"1\"";

// Text carries no outline of its own; it must not inherit the forced stroke.
const char kNoOutlineStyle[] = " fill=\"none\" stroke=\"none\"";

bool oneOf(const QStringRef& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

bool isRestyled(const QStringRef& name)
{
    return oneOf(name, {"svg", "g", "a", "switch", "use", "symbol", "path", "rect", "circle",
                        "ellipse", "line", "polyline", "polygon"});
}

// Restyled containers whose children Qt Svg draws with the container's own
// style: a restyled child of one of these that has no style of its own draws
// with the forced style already.
bool passesStyleOn(const QStringRef& name)
{
    return oneOf(name, {"g", "a", "switch"});
}

bool isText(const QStringRef& name)
{
    return oneOf(name, {"text", "tspan", "textPath", "textArea", "tref"});
}

bool isStyleAttribute(const QStringRef& name)
{
    return oneOf(name, {"style", "fill", "stroke", "stroke-width", "display", "visibility",
                        "opacity", "fill-opacity", "stroke-opacity"});
}

// A <style> element, with or without a prefix: its rules may reach any
// element, so then every element carries the forced style itself.
bool isStyleSheet(const QStringRef& qualifiedName)
{
    const int colon = qualifiedName.lastIndexOf(QLatin1Char(':'));
    return qualifiedName.mid(colon + 1) == QLatin1String("style");
}

// An <svg> element, with or without a prefix.
bool isSvg(const QStringRef& qualifiedName)
{
    const int colon = qualifiedName.lastIndexOf(QLatin1Char(':'));
    return qualifiedName.mid(colon + 1) == QLatin1String("svg");
}

// XML text out as UTF-8, escaped so that a reader gives back the characters
// read.
class OutlineWriter
{
public:
    explicit OutlineWriter(QByteArray& out) : m_out(out) {}

    void startElement(const QStringRef& qualifiedName)
    {
        closeStartTag();
        raw("<");
        text(qualifiedName.unicode(), qualifiedName.size());
        m_startTagOpen = true;
    }
    void attribute(const QStringRef& qualifiedName, const QStringRef& value)
    {
        raw(" ");
        text(qualifiedName.unicode(), qualifiedName.size());
        raw("=\"");
        escaped(value, true);
        raw("\"");
    }
    void raw(const char* ascii) { m_out.append(ascii); }
    void endElement(const QStringRef& qualifiedName)
    {
        if (m_startTagOpen) {
            raw("/>");
            m_startTagOpen = false;
            return;
        }
        raw("</");
        text(qualifiedName.unicode(), qualifiedName.size());
        raw(">");
    }
    void characters(const QStringRef& content)
    {
        closeStartTag();
        escaped(content, false);
    }
    void cdata(const QStringRef& content)
    {
        closeStartTag();
        // "]]>" cannot stand inside a section: split it over two.
        raw("<![CDATA[");
        int from = 0;
        for (int at; (at = content.indexOf(QLatin1String("]]>"), from)) >= 0; from = at + 2) {
            text(content.unicode() + from, at + 2 - from);
            raw("]]><![CDATA[");
        }
        text(content.unicode() + from, content.size() - from);
        raw("]]>");
    }

private:
    void closeStartTag()
    {
        if (m_startTagOpen) {
            raw(">");
            m_startTagOpen = false;
        }
    }
    // UTF-16 to UTF-8: ASCII byte for byte, any other run as Qt encodes it.
    void text(const QChar* p, int n)
    {
        int i = 0;
        while (i < n) {
            int j = i;
            while (j < n && p[j].unicode() < 0x80)
                ++j;
            if (j > i) {
                const int at = m_out.size();
                m_out.resize(at + (j - i));
                char* d = m_out.data() + at;
                for (int k = i; k < j; ++k)
                    *d++ = char(p[k].unicode());
                i = j;
            }
            while (j < n && p[j].unicode() >= 0x80)
                ++j;
            if (j > i) {
                m_out.append(QString::fromRawData(p + i, j - i).toUtf8());
                i = j;
            }
        }
    }
    // Whitespace other than spaces stands in an attribute value only as a
    // character reference (a literal one would read back as a space); in text
    // a carriage return would read back as a line feed.
    void escaped(const QStringRef& content, bool attribute)
    {
        const QChar* p = content.unicode();
        const int n = content.size();
        int plain = 0;
        for (int i = 0; i < n; ++i) {
            const char* ref = nullptr;
            switch (p[i].unicode()) {
            case '<': ref = "&lt;"; break;
            case '>': ref = "&gt;"; break;
            case '&': ref = "&amp;"; break;
            case '"': ref = attribute ? "&quot;" : nullptr; break;
            case '\t': ref = attribute ? "&#9;" : nullptr; break;
            case '\n': ref = attribute ? "&#10;" : nullptr; break;
            case '\r': ref = "&#13;"; break;
            default: break;
            }
            if (!ref)
                continue;
            text(p + plain, i - plain);
            raw(ref);
            plain = i + 1;
        }
        text(p + plain, n - plain);
    }

    QByteArray& m_out;
    bool m_startTagOpen = false;
};

QRectF parseViewBox(const QString& text)
{
    const QStringList parts =
        text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return QRectF();
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].toDouble(&ok);
        if (!ok || !qIsFinite(v[i]))
            return QRectF();
    }
    if (v[2] <= 0 || v[3] <= 0)
        return QRectF();
    return QRectF(v[0], v[1], v[2], v[3]);
}

} // namespace

bool SvgOutlineSource::parseLength(const QString& text, float dpi, double reference, double& px)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)\\s*(px|pt|pc|mm|cm|in|em|ex|%)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    const double value = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    double scale = 1;
    if (unit == "in")
        scale = dpi;
    else if (unit == "mm")
        scale = dpi / 25.4;
    else if (unit == "cm")
        scale = dpi / 2.54;
    else if (unit == "pt")
        scale = dpi / 72.0;
    else if (unit == "pc")
        scale = dpi / 6.0;
    else if (unit == "em")
        scale = 16; // the default font size in px
    else if (unit == "ex")
        scale = 8;
    else if (unit == "%")
        scale = reference / 100.0;
    px = value * scale;
    return qIsFinite(px);
}

namespace {

// One pass over the document. Without a style sheet the forced style goes on
// the root and on every restyled element that is not reached from the root
// through groups alone; the others lose their own style and so inherit it.
// With a style sheet, or when allElements is set, every restyled element gets
// it. Returns 0 on success,
// 1 on failure, 2 when a style sheet turns up and allElements is not set.
// Blocks of this many bytes go into a pipe.
constexpr int kPipeBlock = 64 * 1024;

// With a pipe the text goes into it block by block (out is then only the
// block in hand); nestedSvg tells whether an <svg> stands below the root.
int restyle(const QByteArray& svg, float dpi, bool allElements, QByteArray& out, QSizeF& size,
            QRectF& viewBox, SvgOutlinePipe* pipe = nullptr, bool* nestedSvg = nullptr)
{
    // Read through a device: the reader then decodes a block at a time
    // instead of the whole document at once.
    QBuffer input;
    input.setData(svg);
    input.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&input);
    // Namespace declarations then come through as plain attributes.
    reader.setNamespaceProcessing(false);
    OutlineWriter writer(out);
    // For every open element: whether its restyled children inherit the
    // forced style from it.
    std::vector<bool> passes;
    passes.reserve(32);
    bool rootSeen = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringRef name = reader.name();
            const QStringRef qualifiedName = reader.qualifiedName();
            if (!allElements && isStyleSheet(qualifiedName))
                return 2;
            if (rootSeen && nestedSvg && isSvg(qualifiedName))
                *nestedSvg = true;
            const QXmlStreamAttributes attributes = reader.attributes();
            if (!rootSeen) {
                if (name != QLatin1String("svg"))
                    return 1;
                rootSeen = true;
                viewBox = parseViewBox(attributes.value("viewBox").toString());
                double w = 0;
                double h = 0;
                if (!attributes.hasAttribute("width")
                    || !SvgOutlineSource::parseLength(attributes.value("width").toString(), dpi,
                                                      viewBox.width(), w))
                    w = viewBox.width();
                if (!attributes.hasAttribute("height")
                    || !SvgOutlineSource::parseLength(attributes.value("height").toString(), dpi,
                                                      viewBox.height(), h))
                    h = viewBox.height();
                size = QSizeF(qMax(0.0, w), qMax(0.0, h));
            }
            writer.startElement(qualifiedName);
            const bool text = isText(name);
            const bool restyled = !text && isRestyled(name);
            for (const QXmlStreamAttribute& a : attributes) {
                if ((text || restyled) && isStyleAttribute(a.qualifiedName()))
                    continue;
                writer.attribute(a.qualifiedName(), a.value());
            }
            const bool inherits = restyled && !allElements && !passes.empty() && passes.back();
            if (text)
                writer.raw(kNoOutlineStyle);
            else if (restyled && !inherits)
                writer.raw(kOutlineStyle);
            // Only along an unbroken chain of such containers from the root:
            // Qt Svg does not keep every element as a child of its parent
            // (a nested <svg> for one).
            passes.push_back(restyled && (passes.empty() || (passes.back() && passesStyleOn(name))));
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.endElement(reader.qualifiedName());
            if (!passes.empty())
                passes.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                writer.cdata(reader.text());
            else
                writer.characters(reader.text());
            break;
        default:
            // Declarations, comments, processing instructions and the DTD are
            // not needed once entities are resolved.
            break;
        }
        if (pipe && out.size() >= kPipeBlock) {
            pipe->push(out);
            out = QByteArray();
            out.reserve(kPipeBlock + kPipeBlock / 4);
        }
    }
    if (pipe) {
        pipe->push(out);
        out = QByteArray();
    }
    return reader.hasError() || !rootSeen ? 1 : 0;
}

} // namespace

namespace {

// A quick look for a style sheet saves a second pass in most documents that
// have one; the pass itself finds any it misses.
bool mayHaveStyleSheet(const QByteArray& svg)
{
    return svg.contains("<style") || svg.contains(":style");
}

} // namespace

bool SvgOutlineSource::streamable(const QByteArray& svg)
{
    // One root and nothing that looks like another <svg> or a style sheet;
    // a document in another encoding than UTF-8 or ASCII shows no "<svg".
    return svg.count("<svg") == 1 && !svg.contains(":svg") && !mayHaveStyleSheet(svg);
}

int SvgOutlineSource::stream(const QByteArray& svg, float dpi, SvgOutlinePipe& pipe, QSizeF& size,
                             QRectF& viewBox)
{
    QByteArray out;
    out.reserve(kPipeBlock + kPipeBlock / 4);
    bool nestedSvg = false;
    QSizeF s;
    QRectF v;
    const int result = restyle(svg, dpi, false, out, s, v, &pipe, &nestedSvg);
    if (result != 0)
        return result;
    if (nestedSvg)
        return 2;
    size = s;
    viewBox = v;
    return 0;
}

bool SvgOutlineSource::prepare(const QByteArray& svg, float dpi, QByteArray& outlines, QSizeF& size,
                               QRectF& viewBox)
{
    bool allElements = mayHaveStyleSheet(svg);
    for (;;) {
        QByteArray out;
        // Restyling mostly drops attributes: about as many bytes out as in.
        out.reserve(svg.size() + svg.size() / 8 + 64);
        QSizeF s;
        QRectF v;
        const int result = restyle(svg, dpi, allElements, out, s, v);
        if (result == 1)
            return false;
        if (result == 2) {
            allElements = true;
            continue;
        }
        outlines = out;
        size = s;
        viewBox = v;
        return true;
    }
}
