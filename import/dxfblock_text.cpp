#include "import/dxfblock.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QRect>
#include <QTextCodec>
#include <QTransform>

#include <cmath>

#include "import/dxfreader.h"

namespace {
constexpr double kAngleTiny = 1e-6;
constexpr double kDegPerRad = 180.0 / 3.14159265358979323846;
// Pixel sizes beyond this make no sense on a 65535-unit field and only cost
// the font engine time.
constexpr double kMaxPixelSize = 100000.0;

QTextCodec* codecOf(const QObject* parent)
{
    if (auto* reader = qobject_cast<const DxfReader*>(parent)) {
        if (QTextCodec* c = reader->getCodecFromFile())
            return c;
    }
    return QTextCodec::codecForLocale();
}

QFont fontFor(const QString& style, double height)
{
    QFont font;
    const QString family = style.trimmed();
    if (!family.isEmpty())
        font.setFamily(family);
    if (std::isfinite(height) && height >= 1.0)
        font.setPixelSize(int(std::min(height, kMaxPixelSize)));
    return font;
}

// DXF text height is the height of the capitals, not the font's size: the
// glyphs, laid out in the font of about that pixel size, are scaled by this
// so that the font's cap height comes out at the text height.
double capScale(const QFontMetricsF& metrics, double height)
{
    const double cap = metrics.capHeight();
    if (!(cap > 0.0) || !std::isfinite(height) || !(height > 0.0))
        return 1.0;
    return height / cap;
}

// MTEXT format codes removed from the raw bytes: codes with an argument up
// to ";", line-break-free codes, paragraph breaks to line feeds; grouping
// braces go too.
std::string stripMTextCodes(const std::string& text)
{
    // One pass, so that long texts with many codes stay linear.
    std::string kept;
    kept.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            kept += text[i++];
            continue;
        }
        const char c = text[i + 1];
        switch (c) {
        case 'f': case 'C': case 'F': case 'W': case 'H': case 'S': case 'p': {
            const size_t end = text.find(';', i + 1);
            if (end == std::string::npos)
                return std::string();
            i = end + 1;
            break;
        }
        case 'L':
        case 'A':
            i += 2;
            break;
        case 'P':
            kept += '\n';
            i += 2;
            break;
        default:
            kept += text[i++];
            break;
        }
    }
    // Braces group formatting and are never drawn; a literal one is written
    // escaped as \{.
    std::string out;
    out.reserve(kept.size());
    for (size_t k = 0; k < kept.size(); ++k) {
        const char ch = kept[k];
        if ((ch == '{' || ch == '}') && (k == 0 || kept[k - 1] != '\\'))
            continue;
        out += ch;
    }
    return out;
}
}

// Horizontal justification 1 centres and 2 right-aligns on the advance
// width; vertical 2 (middle) and 3 (top) hang the capitals below the point
// by half or all of the text height; 4 (middle) centres the glyphs' extent
// on the point. Aligned (3) and fit (5) text starts at the point.
void DxfBlock::generateDxfText(const QList<DL_TextData>& texts, QList<QPainterPath>& paths)
{
    QTextCodec* codec = codecOf(parent());
    for (const DL_TextData& t : texts) {
        const QString text = codec->toUnicode(t.text.c_str(), int(t.text.size()));
        const QFont font = fontFor(codec->toUnicode(t.style.c_str(), int(t.style.size())), t.height);
        if (!std::isfinite(t.ipx) || !std::isfinite(t.ipy))
            continue;
        const QFontMetricsF metrics(font);
        const double k = capScale(metrics, t.height);
        QPainterPath path;
        path.addText(QPointF(0.0, 0.0), font, text);
        // Upright in the drawing's y-up frame, baseline at 0.
        path = QTransform(k, 0, 0, -k, 0, 0).map(path);
        const int hj = t.hJustification;
        double dx = 0.0, dy = 0.0;
        if (hj == 4) {
            if (!path.isEmpty()) {
                const QPointF centre = path.boundingRect().center();
                dx = -centre.x();
                dy = -centre.y();
            }
        } else {
            const double w = metrics.boundingRect(text).width() * k;
            if (hj == 1)
                dx = -w / 2.0;
            else if (hj == 2)
                dx = -w;
            if (hj != 3 && hj != 5) {
                if (t.vJustification == 3)
                    dy = -t.height;
                else if (t.vJustification == 2)
                    dy = -t.height / 2.0;
            }
        }
        path.translate(t.ipx + dx, t.ipy + dy);
        // The rotation (radians as dxflib delivers it) turns the text about its
        // insertion point, counter-clockwise in the drawing's y-up frame.
        if (std::isfinite(t.angle) && std::fabs(t.angle) > kAngleTiny) {
            const QTransform turn = QTransform::fromTranslate(-t.ipx, -t.ipy) * QTransform().rotate(t.angle * kDegPerRad)
                                    * QTransform::fromTranslate(t.ipx, t.ipy);
            path = turn.map(path);
        }
        emitPath(paths, path);
    }
}

void DxfBlock::generateDxfMText(const QList<DL_MTextData>& mtexts, QList<QPainterPath>& paths)
{
    QTextCodec* codec = codecOf(parent());
    for (const DL_MTextData& m : mtexts) {
        const std::string raw = stripMTextCodes(m.text);
        const QString text = codec->toUnicode(raw.c_str(), int(raw.size()));
        const QFont font = fontFor(codec->toUnicode(m.style.c_str(), int(m.style.size())), m.height);
        const QFontMetrics metrics(font);
        const QFontMetricsF metricsF(font);
        const double scale = capScale(metricsF, m.height);
        const int W = metrics.boundingRect(QRect(0, 0, 0, 0), Qt::TextWordWrap, text).width();
        const int D = metrics.descent();

        double a = m.angle;
        if (std::fabs(m.dirx) < 1e-6 && std::fabs(m.diry - 1.0) < 1e-6)
            a = 90.0;
        const bool vertical = std::fabs(a - 90.0) < 1e-6;
        const int E = vertical ? W : D;
        const int G = vertical ? D : W;
        if (!std::isfinite(m.ipx) || !std::isfinite(m.ipy))
            continue;
        // Laid out in the font's own size about the origin, then scaled to
        // the text height and moved to the insertion point.
        double px = 0.0;
        double py = 0.0;
        switch (m.attachmentPoint) {
        case 1: py -= E; break;
        case 2: px -= G / 2; py -= E; break;
        case 3: px -= G; py -= E; break;
        case 4: py -= E / 2; break;
        case 5: px -= G / 2; py -= E / 2; break;
        case 6: px -= G; py -= E / 2; break;
        case 8: px -= G / 2; break;
        case 9: px -= G; break;
        default: break;
        }
        const QPointF anchor(px, py);
        const double lineHeight = metricsF.height();

        QPainterPath path;
        const QByteArray utf8 = text.toUtf8();
        int k = 0;
        int pos = 0;
        while (pos < utf8.size()) {
            const int end = utf8.indexOf('\n', pos);
            const int next = end < 0 ? utf8.size() : end + 1;
            QByteArray line = utf8.mid(pos, next - pos);
            const int nul = line.indexOf('\0');
            if (nul >= 0)
                line.truncate(nul);
            if (line.endsWith('\n'))
                line.chop(1);   // the line break itself draws nothing
            ++k;
            path.addText(QPointF(anchor.x(), anchor.y() + k * lineHeight), font, QString::fromUtf8(line));
            pos = next;
        }
        if (std::isfinite(a) && std::fabs(a) > 1e-6) {
            const QTransform turn = QTransform::fromTranslate(-px, -py) * QTransform().rotate(-a)
                                    * QTransform::fromTranslate(px, py);
            path = turn.map(path);
        }
        const QTransform mirror = QTransform::fromTranslate(-px, -py) * QTransform(1, 0, 0, -1, 0, 0)
                                  * QTransform::fromTranslate(px, py) * QTransform(scale, 0, 0, scale, m.ipx, m.ipy);
        emitPath(paths, mirror.map(path));
    }
}
