#include "svgoutlinesource.h"

#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The forced style: visible, outlined, no fill, full opacity.
const char kOutlineStyle[] = "fill:none;stroke:#000;stroke-width:1;display:inline;"
                             "visibility:visible;opacity:1;stroke-opacity:1";

bool isRestyled(const QStringRef& name)
{
    static const QSet<QString> names = {"svg",  "g",      "a",       "switch",   "use",
                                        "symbol", "path", "rect",    "circle",   "ellipse",
                                        "line", "polyline", "polygon"};
    return names.contains(name.toString());
}

// Text carries no outline of its own; it must not inherit the forced stroke.
const char kNoOutlineStyle[] = "fill:none;stroke:none";

bool isText(const QStringRef& name)
{
    static const QSet<QString> names = {"text", "tspan", "textPath", "textArea", "tref"};
    return names.contains(name.toString());
}

bool isStyleAttribute(const QStringRef& name)
{
    static const QSet<QString> names = {"style",   "fill",         "stroke",
                                        "stroke-width", "display", "visibility",
                                        "opacity", "fill-opacity", "stroke-opacity"};
    return names.contains(name.toString());
}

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

bool SvgOutlineSource::prepare(const QByteArray& svg, float dpi, QByteArray& outlines,
                               QSizeF& size, QRectF& viewBox)
{
    QXmlStreamReader reader(svg);
    // Namespace declarations then come through as plain attributes.
    reader.setNamespaceProcessing(false);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    bool rootSeen = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QXmlStreamAttributes attributes = reader.attributes();
            if (!rootSeen) {
                if (reader.name() != QLatin1String("svg"))
                    return false;
                rootSeen = true;
                viewBox = parseViewBox(attributes.value("viewBox").toString());
                double w = 0;
                double h = 0;
                if (!attributes.hasAttribute("width")
                    || !parseLength(attributes.value("width").toString(), dpi, viewBox.width(), w))
                    w = viewBox.width();
                if (!attributes.hasAttribute("height")
                    || !parseLength(attributes.value("height").toString(), dpi, viewBox.height(), h))
                    h = viewBox.height();
                size = QSizeF(qMax(0.0, w), qMax(0.0, h));
            }
            writer.writeStartElement(reader.qualifiedName().toString());
            const bool text = isText(reader.name());
            const bool restyle = text || isRestyled(reader.name());
            for (const QXmlStreamAttribute& a : attributes) {
                if (restyle && isStyleAttribute(a.qualifiedName()))
                    continue;
                writer.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            }
            if (restyle)
                writer.writeAttribute(QStringLiteral("style"),
                                      QLatin1String(text ? kNoOutlineStyle : kOutlineStyle));
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        default:
            // Declarations, comments, processing instructions and the DTD are
            // not needed once entities are resolved.
            break;
        }
    }
    if (reader.hasError() || !rootSeen)
        return false;
    outlines = out;
    return true;
}
