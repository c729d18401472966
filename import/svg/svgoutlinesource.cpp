#include "svgoutlinesource.h"

#include <QBuffer>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "import/svg/svgcaptureengine.h"
#include "import/svg/svgoutlinepipe.h"
#include "import/svg/svgstylesheet.h"

namespace {

// The forced style: outlined, no fill, full opacity. Written as presentation
// attributes: Qt Svg reads a style attribute's declarations as if they were
// attributes after the element's own, so these override the same way without
// a CSS parse for every element. Display and visibility are the element's own
// (see restyle()): what the drawing does not show is not imported.
const char kOutlineStyle[] = " fill=\"none\" stroke=\"#000\" stroke-width=\"1\""
                             " opacity=\"1\" stroke-opacity=\"1\"";

// Text is drawn filled in the colour whose fills the capture keeps (its glyph
// outlines); it must not inherit the forced stroke.
const QByteArray kTextStyle = QByteArray(" fill=\"") + SvgCaptureEngine::kTextFill
                              + "\" stroke=\"none\" opacity=\"1\" fill-opacity=\"1\"";

// A nested <svg> is written as a group with a transform.
const QString kGroupName = QStringLiteral("g");
const QString kTransformName = QStringLiteral("transform");

// Called for every element and attribute of a large drawing: the first
// character rules most names out before any is measured.
bool oneOf(const QStringRef& name, std::initializer_list<const char*> names)
{
    if (name.isEmpty())
        return false;
    const QChar first = name.front();
    for (const char* n : names)
        if (first == QLatin1Char(n[0]) && name == QLatin1String(n))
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

// Declarations of a style attribute that set how text is laid out (font,
// spacing, anchor): the only ones kept where the style itself gives way to
// the forced one. Containers pass them on to their text.
bool isTextLayoutProperty(const QStringRef& property)
{
    return property.startsWith(QLatin1String("font"), Qt::CaseInsensitive)
           || oneOf(property, {"text-anchor", "letter-spacing", "word-spacing", "kerning"});
}

// The text layout declarations of a style attribute, empty when it has none.
QString textLayoutStyle(const QStringRef& style)
{
    QString kept;
    for (const QStringRef& declaration : style.split(QLatin1Char(';'))) {
        const int colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0 || !isTextLayoutProperty(declaration.left(colon).trimmed()))
            continue;
        if (!kept.isEmpty())
            kept += QLatin1Char(';');
        kept += declaration.trimmed();
    }
    return kept;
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

} // namespace

QRectF SvgOutlineSource::parseViewBox(const QString& text)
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

QRectF SvgOutlineSource::viewBoxTarget(const QRectF& viewBox, const QSizeF& viewport,
                                       const QString& preserveAspectRatio)
{
    const QRectF whole(QPointF(0, 0), viewport);
    const QStringList words =
        preserveAspectRatio.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    int at = !words.isEmpty() && words[0] == QLatin1String("defer") ? 1 : 0;
    QString align = QStringLiteral("xMidYMid");
    bool slice = false;
    if (at < words.size()) {
        static const QRegularExpression alignment(
            QStringLiteral("^(none|x(Min|Mid|Max)Y(Min|Mid|Max))$"));
        const bool known = alignment.match(words[at]).hasMatch();
        const bool scaling = at + 1 >= words.size() || words[at + 1] == QLatin1String("meet")
                             || words[at + 1] == QLatin1String("slice");
        // Anything else is no valid value: the default holds.
        if (known && scaling && at + 2 >= words.size()) {
            align = words[at];
            slice = at + 1 < words.size() && words[at + 1] == QLatin1String("slice");
        }
    }
    if (align == QLatin1String("none") || viewBox.isEmpty())
        return whole;
    const double sx = viewport.width() / viewBox.width();
    const double sy = viewport.height() / viewBox.height();
    // A viewBox of the viewport's own proportions fills it as it stands.
    if (!(qAbs(sx - sy) > 1e-9 * qMax(qAbs(sx), qAbs(sy))))
        return whole;
    const double scale = slice ? qMax(sx, sy) : qMin(sx, sy);
    // The axis whose own scale is taken keeps the viewport's extent exactly.
    QRectF target = whole;
    auto place = [](const QString& where, double extent, double room) {
        if (where == QLatin1String("Min"))
            return 0.0;
        if (where == QLatin1String("Max"))
            return room - extent;
        return (room - extent) / 2;
    };
    if (scale != sx) {
        const double w = viewBox.width() * scale;
        target.setLeft(place(align.mid(1, 3), w, viewport.width()));
        target.setWidth(w);
    }
    if (scale != sy) {
        const double h = viewBox.height() * scale;
        target.setTop(place(align.mid(5, 3), h, viewport.height()));
        target.setHeight(h);
    }
    return target;
}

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

bool SvgOutlineSource::parseUserLength(const QString& text, double reference, double& units)
{
    return parseLength(text, 96.0f, reference, units);
}

namespace {

// A length in mm, cm, in, pt or pc (not px, a plain number or a percentage).
bool isAbsoluteLength(const QStringRef& text)
{
    const QStringRef t = text.trimmed();
    for (const char* unit : {"mm", "cm", "in", "pt", "pc"})
        if (t.endsWith(QLatin1String(unit)))
            return true;
    return false;
}

// A length Qt Svg reads as written: a plain number, or one in px.
bool isPlainLength(const QStringRef& text)
{
    if (text.isEmpty())
        return true;
    const QChar first = text.front();
    const QChar last = text.back();
    if (first.isSpace() || last.isSpace() || last == QLatin1Char('%'))
        return false;
    return !last.isLetter() || text.endsWith(QLatin1String("px"));
}

// Which way a geometry attribute's percentage goes: 'x' of the viewport's
// width, 'y' of its height, 'd' of its normalised diagonal; 0 when the
// attribute is no length of the element.
char lengthAxis(const QStringRef& element, const QStringRef& attribute)
{
    if (!oneOf(attribute, {"x", "width", "cx", "rx", "x1", "x2", "y", "height", "cy", "ry", "y1", "y2", "r"})
        || !oneOf(element, {"rect", "circle", "ellipse", "line", "image", "use", "text", "tspan", "textArea"}))
        return 0;
    if (oneOf(attribute, {"x", "width", "cx", "rx", "x1", "x2"}))
        return 'x';
    if (oneOf(attribute, {"y", "height", "cy", "ry", "y1", "y2"}))
        return 'y';
    return 'd';
}

// A shape's length that Qt Svg would misread (white space around it, a
// percentage, a unit it converts at another resolution) as a plain number of
// user units; null when it reads it right or it is no single length.
QString userUnits(const QStringRef& element, const QStringRef& attribute, const QStringRef& value,
                  const QSizeF& viewport)
{
    const char axis = lengthAxis(element, attribute);
    if (!axis || isPlainLength(value) || value.contains(QLatin1String("em"))
        || value.contains(QLatin1String("ex")))
        return QString();
    const double reference = axis == 'x'   ? viewport.width()
                             : axis == 'y' ? viewport.height()
                                           : std::sqrt((viewport.width() * viewport.width()
                                                        + viewport.height() * viewport.height())
                                                       / 2);
    double units = 0;
    if (!SvgOutlineSource::parseUserLength(value.toString(), reference, units))
        return QString();
    return QString::number(units, 'g', 17);
}

// A property's value in a style attribute ("a:b; c:d"), null when it has none;
// the last declaration counts, as in CSS.
QStringRef styleDeclaration(const QStringRef& style, QLatin1String property)
{
    QStringRef value;
    for (const QStringRef& declaration : style.split(QLatin1Char(';'))) {
        const int colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0
            || declaration.left(colon).trimmed().compare(property, Qt::CaseInsensitive) != 0)
            continue;
        value = declaration.mid(colon + 1).trimmed();
        if (value.endsWith(QLatin1String("!important"), Qt::CaseInsensitive))
            value = value.left(value.size() - 10).trimmed();
    }
    return value;
}

// The element's own value of a property: its style attribute, else the
// presentation attribute; null when neither gives it.
QStringRef ownProperty(const QXmlStreamAttributes& attributes, QLatin1String property)
{
    const QStringRef fromStyle = styleDeclaration(attributes.value("style"), property);
    if (!fromStyle.isNull())
        return fromStyle;
    return attributes.value(property);
}

// Elements that display:none keeps from being drawn, with all they hold. Not
// the root (the document would be gone), not definitions that are only drawn
// where they are used (a symbol).
bool isDrawn(const QStringRef& name)
{
    return isText(name) || name == QLatin1String("image")
           || (isRestyled(name) && name != QLatin1String("symbol"));
}

// Containers: Qt Svg skips the whole subtree of one whose visibility is
// hidden, where a child that is visible of its own would still show. Their
// visibility is handed down here and never reaches Qt Svg.
bool isContainer(const QStringRef& name)
{
    return oneOf(name, {"svg", "g", "a", "switch", "symbol", "defs"});
}

// A nested <svg> as a group: its viewport placed by x, y, width and height in
// the parent's user units (percentages of the parent's viewport) and its
// viewBox mapped onto that viewport. The transform is written into transform;
// false when the viewport is given as empty (nothing of it is drawn).
// viewport becomes the size that the nested drawing's percentages refer to.
bool nestedViewport(const QXmlStreamAttributes& attributes, QSizeF& viewport, QString& transform)
{
    const QRectF viewBox = SvgOutlineSource::parseViewBox(attributes.value("viewBox").toString());
    // Missing sizes are the parent's viewport; in a drawing without any size
    // the viewBox's own.
    bool empty = false;
    auto length = [&](const char* name, double reference, double fallback, bool extent) {
        double px = fallback;
        if (!attributes.hasAttribute(name)
            || !SvgOutlineSource::parseUserLength(attributes.value(name).toString(), reference, px))
            return fallback;
        if (extent && !(px > 0))
            empty = true;
        return px;
    };
    const double x = length("x", viewport.width(), 0, false);
    const double y = length("y", viewport.height(), 0, false);
    const double w = length("width", viewport.width(),
                            viewport.width() > 0 ? viewport.width() : viewBox.width(), true);
    const double h = length("height", viewport.height(),
                            viewport.height() > 0 ? viewport.height() : viewBox.height(), true);
    if (empty)
        return false;
    double sx = 1, sy = 1, dx = x, dy = y;
    if (viewBox.isValid() && w > 0 && h > 0) {
        const QRectF target = SvgOutlineSource::viewBoxTarget(
            viewBox, QSizeF(w, h), attributes.value("preserveAspectRatio").toString());
        sx = target.width() / viewBox.width();
        sy = target.height() / viewBox.height();
        dx = x + target.x() - viewBox.x() * sx;
        dy = y + target.y() - viewBox.y() * sy;
        viewport = viewBox.size();
    } else {
        // Without a viewBox (or a size to map it onto) user units stay as
        // they are.
        viewport = QSizeF(qMax(0.0, w), qMax(0.0, h));
    }
    if (!qIsFinite(sx) || !qIsFinite(sy) || !qIsFinite(dx) || !qIsFinite(dy))
        return false;
    // After the element's own transform, if it has one.
    transform = attributes.value("transform").toString().trimmed();
    if (!transform.isEmpty())
        transform += QLatin1Char(' ');
    transform += QLatin1String("matrix(") + QString::number(sx, 'g', 17) + QLatin1String(",0,0,")
                 + QString::number(sy, 'g', 17) + QLatin1Char(',') + QString::number(dx, 'g', 17)
                 + QLatin1Char(',') + QString::number(dy, 'g', 17) + QLatin1Char(')');
    return true;
}

// One pass over the document. Without a style sheet the forced style goes on
// the root and on every restyled element that is not reached from the root
// through groups alone; the others lose their own style and so inherit it.
// With a style sheet, or when allElements is set, every restyled element gets
// it. What is not drawn is left out: an element with display:none with what it
// holds (a style sheet in there too); visibility is worked out here and
// written on the shapes it hides. A nested <svg> becomes a group placed where
// its viewport is. Returns 0 on success, 1 on failure, 2
// when a style sheet turns up and allElements is not set.
// Blocks of this many bytes go into a pipe.
constexpr int kPipeBlock = 64 * 1024;

// The group a nested <svg> becomes, with the same prefix.
QString groupName(const QStringRef& qualifiedName)
{
    const int colon = qualifiedName.lastIndexOf(QLatin1Char(':'));
    return qualifiedName.left(colon + 1) + kGroupName;
}

// For every open element.
struct OpenElement
{
    bool passes = false;   // its restyled children inherit the forced style from it
    bool hidden = false;   // its visibility, as its children inherit it
    bool asGroup = false;  // a nested <svg> or a link written as <g>
    bool inText = false;   // inside a text element (a link there is a run of it)
    bool sheet = false;    // a <style> element, its text read as rules
    QSizeF viewport;       // what its children's percentages refer to
};

// The drawing's size in px at dpi, its viewBox and preserveAspectRatio, as
// the root element's attributes give them.
void readRoot(const QXmlStreamAttributes& attributes, float dpi, QSizeF& size, QRectF& viewBox,
              QString& aspectRatio)
{
    viewBox = SvgOutlineSource::parseViewBox(attributes.value("viewBox").toString());
    aspectRatio = attributes.value("preserveAspectRatio").toString();
    double w = 0;
    double h = 0;
    const bool hasWidth =
        attributes.hasAttribute("width")
        && SvgOutlineSource::parseLength(attributes.value("width").toString(), dpi,
                                         viewBox.width(), w);
    const bool hasHeight =
        attributes.hasAttribute("height")
        && SvgOutlineSource::parseLength(attributes.value("height").toString(), dpi,
                                         viewBox.height(), h);
    // One size alone: the other follows the viewBox's proportions.
    if (!hasWidth)
        w = hasHeight && viewBox.isValid() ? h * viewBox.width() / viewBox.height()
                                           : viewBox.width();
    if (!hasHeight)
        h = hasWidth && viewBox.isValid() ? w * viewBox.height() / viewBox.width()
                                          : viewBox.height();
    size = QSizeF(qMax(0.0, w), qMax(0.0, h));
    // Without a viewBox a user unit is 1/96 inch: a page in mm,
    // cm, in, pt or pc holds its size in user units, as if that
    // were its viewBox, and a side in px or plain numbers beside
    // one in such a unit is as many user units. A page in px or
    // plain numbers alone keeps its user units as px, whatever
    // the dpi.
    double uw = 0;
    double uh = 0;
    if (!viewBox.isValid() && hasWidth && hasHeight && w > 0 && h > 0
        && (isAbsoluteLength(attributes.value("width"))
            || isAbsoluteLength(attributes.value("height")))
        && SvgOutlineSource::parseUserLength(attributes.value("width").toString(), 0, uw)
        && SvgOutlineSource::parseUserLength(attributes.value("height").toString(), 0, uh)
        && uw > 0 && uh > 0) {
        if (!isAbsoluteLength(attributes.value("width")))
            size.setWidth(uw * dpi / 96.0);
        if (!isAbsoluteLength(attributes.value("height")))
            size.setHeight(uh * dpi / 96.0);
        viewBox = QRectF(0, 0, uw, uh);
    }
}

// The properties that an element's presentation attributes may set: CSS
// rules and the style attribute override these, whatever order Qt Svg reads
// them in.
bool isPresentationAttribute(const QStringRef& name)
{
    return name.startsWith(QLatin1String("font")) || name.startsWith(QLatin1String("marker"))
           || name.startsWith(QLatin1String("stroke")) || name.startsWith(QLatin1String("fill"))
           || oneOf(name, {"text-anchor", "letter-spacing", "word-spacing", "kerning", "display", "visibility",
                           "opacity", "clip-path", "clip-rule", "mask", "overflow", "color", "direction",
                           "writing-mode", "text-decoration", "baseline-shift", "dominant-baseline",
                           "alignment-baseline", "stop-color", "stop-opacity", "filter", "unicode-bidi"});
}

// An element's own attributes as they go out: the forced style in place of
// its style (what sizes and places text kept), lengths Qt Svg would misread
// in user units; a nested <svg> without what places its viewport.
void writeAttributes(OutlineWriter& writer, const QXmlStreamAttributes& attributes,
                     const QStringRef& elementName, bool nested, bool text, bool restyled,
                     const QSizeF& viewport, const QHash<QString, QString>& fromSheet)
{
    const QStringRef ownStyle = attributes.value("style");
    const bool mayGiveWay = !ownStyle.isEmpty() || !fromSheet.isEmpty();
    for (const QXmlStreamAttribute& a : attributes) {
        const QStringRef attribute = a.qualifiedName();
        // A presentation attribute gives way to the same property in the
        // element's style or in a style sheet rule for it (Qt Svg reads the
        // sheet first and the attribute over it: the rule's value is written
        // in its place).
        if (mayGiveWay && isPresentationAttribute(attribute)) {
            if (!ownStyle.isEmpty() && !styleDeclaration(ownStyle, QLatin1String(attribute.toLatin1())).isNull())
                continue;
            const auto rule = fromSheet.constFind(attribute.toString());
            if (rule != fromSheet.constEnd() && !(text || restyled ? isStyleAttribute(attribute) : false)) {
                writer.attribute(attribute, QStringRef(&rule.value()));
                continue;
            }
        }
        if (nested
            && oneOf(attribute, {"x", "y", "width", "height", "viewBox",
                                 "preserveAspectRatio", "transform"}))
            continue;
        const bool style = attribute == QLatin1String("style");
        if (((text || restyled) && isStyleAttribute(attribute)) || (style && isContainer(elementName))) {
            // The forced style replaces it; what sizes and places
            // text stays (a font size given here is the text's size).
            if (style) {
                const QString layout = textLayoutStyle(a.value());
                if (!layout.isEmpty())
                    writer.attribute(attribute, QStringRef(&layout));
            }
            continue;
        }
        if (attribute == QLatin1String("visibility")
            || attribute == QLatin1String(SvgOutlineSource::kOutlineColour))
            continue;
        const QString units = userUnits(elementName, attribute, a.value(), viewport);
        if (!units.isNull()) {
            writer.attribute(attribute, QStringRef(&units));
            continue;
        }
        writer.attribute(attribute, a.value());
    }
}

// The forced style an element gets: text filled, a clip marker stroked in
// its colour, any other restyled element outlined unless it inherits that
// from its parent.
void writeForcedStyle(OutlineWriter& writer, const QXmlStreamAttributes& attributes, bool text,
                      bool restyled, bool inherits)
{
    QStringRef colour = attributes.value(QLatin1String(SvgOutlineSource::kOutlineColour));
    if (!oneOf(colour, {SvgCaptureEngine::kClipBegin, SvgCaptureEngine::kClipBeginBox,
                        SvgCaptureEngine::kClipShape, SvgCaptureEngine::kClipEnd}))
        colour = QStringRef();
    if (text) {
        writer.raw(kTextStyle.constData());
    } else if (restyled && !colour.isEmpty()) {
        const QString marked = QStringLiteral(" fill=\"none\" stroke=\"%1\" stroke-width=\"1\""
                                              " opacity=\"1\" stroke-opacity=\"1\"")
                                   .arg(colour);
        writer.raw(marked.toLatin1().constData());
    } else if (restyled && !inherits) {
        writer.raw(kOutlineStyle);
    }
}

// The restyling pass of restyle() below, one reader event at a time.
class Restyler
{
public:
    Restyler(QXmlStreamReader& reader, QByteArray& out, float dpi, bool allElements)
        : m_reader(reader), m_writer(out), m_dpi(dpi), m_allElements(allElements)
    {
        m_open.reserve(32);
    }

    // 0 to go on, 1 when the document fails, 2 when a style sheet turns up
    // and allElements is not set.
    int startElement();
    void endElement();
    void characters();

    bool rootSeen() const { return m_rootSeen; }
    bool nestedSvg() const { return m_nestedSvg; }
    QSizeF size;
    QRectF viewBox;
    QString aspectRatio;

private:
    bool leftOut(const QStringRef& elementName, const QXmlStreamAttributes& attributes, bool nested,
                 OpenElement& element, QString& placement);
    void writeStart(const QStringRef& qualifiedName, const QStringRef& elementName,
                    const QXmlStreamAttributes& attributes, bool nested, bool link, const QString& placement,
                    OpenElement& element);

    QXmlStreamReader& m_reader;
    OutlineWriter m_writer;
    const float m_dpi;
    const bool m_allElements;
    std::vector<OpenElement> m_open;
    int m_skipped = 0;      // depth inside an element left out
    SvgStyleSheet m_sheet;  // the rules of the style sheets read so far
    QString m_sheetText;
    bool m_rootSeen = false;
    bool m_nestedSvg = false;
};

int Restyler::startElement()
{
    const QStringRef qualifiedName = m_reader.qualifiedName();
    if (!m_allElements && isStyleSheet(qualifiedName))
        return 2;
    if (m_skipped > 0) {
        ++m_skipped;
        return 0;
    }
    const bool nested = m_rootSeen && isSvg(qualifiedName);
    m_nestedSvg = m_nestedSvg || nested;
    // A link outside text is a group: Qt Svg would leave its transform out.
    const bool link = !nested && !m_open.empty() && !m_open.back().inText && m_reader.name() == QLatin1String("a");
    const QStringRef name = nested ? QStringRef() : link ? QStringRef(&kGroupName) : m_reader.name();
    const QXmlStreamAttributes attributes = m_reader.attributes();
    OpenElement element;
    if (!m_rootSeen) {
        if (name != QLatin1String("svg"))
            return 1;
        m_rootSeen = true;
        readRoot(attributes, m_dpi, size, viewBox, aspectRatio);
        element.viewport = viewBox.isValid() ? viewBox.size() : size;
    } else {
        element.viewport = m_open.empty() ? QSizeF() : m_open.back().viewport;
    }
    const QStringRef elementName = nested ? QStringRef(&kGroupName) : name;
    QString placement;
    if (leftOut(elementName, attributes, nested, element, placement)) {
        m_skipped = 1;
        return 0;
    }
    writeStart(qualifiedName, elementName, attributes, nested, link, placement, element);
    m_open.push_back(element);
    return 0;
}

// Whether the element is left out with what it holds (display:none, an
// empty nested viewport); else its visibility as it inherits it, and a
// nested <svg>'s placement.
bool Restyler::leftOut(const QStringRef& elementName, const QXmlStreamAttributes& attributes, bool nested,
                       OpenElement& element, QString& placement)
{
    if (!m_open.empty() && isDrawn(elementName)
        && ownProperty(attributes, QLatin1String("display")) == QLatin1String("none"))
        return true;
    if (nested && !nestedViewport(attributes, element.viewport, placement))
        return true;
    // Visibility is inherited, and a child may show again what its parent
    // hides.
    const QStringRef visibility = ownProperty(attributes, QLatin1String("visibility"));
    element.hidden = !m_open.empty() && m_open.back().hidden;
    if (visibility == QLatin1String("hidden") || visibility == QLatin1String("collapse"))
        element.hidden = true;
    else if (visibility == QLatin1String("visible"))
        element.hidden = false;
    if (elementName == QLatin1String("defs"))
        element.hidden = false; // what is used there inherits from the <use>
    return false;
}

// The start tag as it goes out: restyled, a nested <svg> or a link as a
// group.
void Restyler::writeStart(const QStringRef& qualifiedName, const QStringRef& elementName,
                          const QXmlStreamAttributes& attributes, bool nested, bool link, const QString& placement,
                          OpenElement& element)
{
    if (nested || link) {
        const QString group = groupName(qualifiedName);
        m_writer.startElement(QStringRef(&group));
        element.asGroup = true;
    } else {
        m_writer.startElement(qualifiedName);
    }
    const bool text = isText(elementName);
    const bool restyled = !text && isRestyled(elementName);
    element.inText = text || (!m_open.empty() && m_open.back().inText);
    element.sheet = isStyleSheet(qualifiedName);
    writeAttributes(m_writer, attributes, elementName, nested, text, restyled, element.viewport,
                    m_sheet.isEmpty() ? QHash<QString, QString>()
                                      : m_sheet.properties(elementName, attributes));
    if (nested)
        m_writer.attribute(QStringRef(&kTransformName), QStringRef(&placement));
    const bool inherits = restyled && !m_allElements && !m_open.empty() && m_open.back().passes;
    writeForcedStyle(m_writer, attributes, text, restyled, inherits);
    if (element.hidden && !isContainer(elementName))
        m_writer.raw(" visibility=\"hidden\"");
    // Only along an unbroken chain of such containers from the root: Qt Svg
    // does not keep every element as a child of its parent.
    element.passes = restyled && (m_open.empty() || (m_open.back().passes && passesStyleOn(elementName)));
}

void Restyler::endElement()
{
    if (m_skipped > 0) {
        --m_skipped;
        return;
    }
    if (!m_open.empty() && m_open.back().asGroup) {
        const QString group = groupName(m_reader.qualifiedName());
        m_writer.endElement(QStringRef(&group));
    } else {
        m_writer.endElement(m_reader.qualifiedName());
    }
    if (!m_open.empty() && m_open.back().sheet) {
        m_sheet.read(m_sheetText);
        m_sheetText.clear();
    }
    if (!m_open.empty())
        m_open.pop_back();
}

void Restyler::characters()
{
    if (m_skipped > 0)
        return;
    if (!m_open.empty() && m_open.back().sheet)
        m_sheetText += m_reader.text();
    if (m_reader.isCDATA())
        m_writer.cdata(m_reader.text());
    else
        m_writer.characters(m_reader.text());
}

// With a pipe the text goes into it block by block (out is then only the
// block in hand); nestedSvg tells whether an <svg> stands below the root.
int restyle(const QByteArray& svg, float dpi, bool allElements, QByteArray& out, QSizeF& size,
            QRectF& viewBox, QString& aspectRatio, SvgOutlinePipe* pipe = nullptr,
            bool* nestedSvg = nullptr)
{
    // Read through a device: the reader then decodes a block at a time
    // instead of the whole document at once.
    QBuffer input;
    input.setData(svg);
    input.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&input);
    // Namespace declarations then come through as plain attributes.
    reader.setNamespaceProcessing(false);
    Restyler restyler(reader, out, dpi, allElements);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (const int stop = restyler.startElement())
                return stop;
            break;
        case QXmlStreamReader::EndElement:
            restyler.endElement();
            break;
        case QXmlStreamReader::Characters:
            restyler.characters();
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
    size = restyler.size;
    viewBox = restyler.viewBox;
    aspectRatio = restyler.aspectRatio;
    if (nestedSvg)
        *nestedSvg = restyler.nestedSvg();
    return reader.hasError() || !restyler.rootSeen() ? 1 : 0;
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
                             QRectF& viewBox, QString* aspectRatio)
{
    QByteArray out;
    out.reserve(kPipeBlock + kPipeBlock / 4);
    bool nestedSvg = false;
    QSizeF s;
    QRectF v;
    QString a;
    const int result = restyle(svg, dpi, false, out, s, v, a, &pipe, &nestedSvg);
    if (result != 0)
        return result;
    if (nestedSvg)
        return 2;
    size = s;
    viewBox = v;
    if (aspectRatio)
        *aspectRatio = a;
    return 0;
}

bool SvgOutlineSource::prepare(const QByteArray& svg, float dpi, QByteArray& outlines, QSizeF& size,
                               QRectF& viewBox, QString* aspectRatio)
{
    bool allElements = mayHaveStyleSheet(svg);
    for (;;) {
        QByteArray out;
        // Restyling mostly drops attributes: about as many bytes out as in.
        out.reserve(svg.size() + svg.size() / 8 + 64);
        QSizeF s;
        QRectF v;
        QString a;
        const int result = restyle(svg, dpi, allElements, out, s, v, a);
        if (result == 1)
            return false;
        if (result == 2) {
            allElements = true;
            continue;
        }
        outlines = out;
        size = s;
        viewBox = v;
        if (aspectRatio)
            *aspectRatio = a;
        return true;
    }
}
