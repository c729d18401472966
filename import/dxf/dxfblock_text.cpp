#include "import/dxf/dxfblock.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QRect>
#include <QTextCodec>
#include <QTransform>

#include <QStringList>

#include <cmath>

#include "import/dxf/dxfreader.h"

namespace {
constexpr double kAngleTiny = 1e-6;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegPerRad = 180.0 / kPi;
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

// Width of a text as the justifications measure it: the advance of the
// string in the font's own size.
double textWidth(const QFontMetricsF& metrics, const QString& text)
{
    return metrics.boundingRect(text).width();
}
}

// TEXT is placed on its first alignment point (group 10) when it is left
// and baseline justified; any other justification places it on the second
// point (group 11), where the file gives one. Horizontally 1 centres and 2
// right-aligns on the advance width; vertically 1 (bottom) puts the font's
// descender line, 2 (middle) half the text height and 3 (top) the top of the
// capitals on the point. 4 (middle) centres the glyphs' extent on it.
// Aligned (3) and fit (5) run the baseline from the first point to the
// second: aligned scales the whole text to that length, fit only its width.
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
        const int vj = t.vJustification;
        const bool hasSecond = std::isfinite(t.apx) && std::isfinite(t.apy);
        const double w = textWidth(metrics, text) * k;

        if ((hj == 3 || hj == 5) && hasSecond) {
            const QLineF baseline(t.ipx, t.ipy, t.apx, t.apy);
            if (baseline.length() > kAngleTiny && w > 0.0) {
                const double sx = baseline.length() / w;
                const double sy = hj == 3 ? sx : 1.0;
                // Turned to the baseline's direction (y up: counter-clockwise).
                const QTransform place = QTransform(sx, 0, 0, sy, 0, 0)
                                         * QTransform().rotate(std::atan2(baseline.dy(), baseline.dx()) * kDegPerRad)
                                         * QTransform::fromTranslate(t.ipx, t.ipy);
                emitPath(paths, place.map(path));
                continue;
            }
        }

        const bool onSecond = (hj != 0 || vj != 0) && hj != 3 && hj != 5 && hasSecond;
        const double ax = onSecond ? t.apx : t.ipx;
        const double ay = onSecond ? t.apy : t.ipy;
        double dx = 0.0, dy = 0.0;
        if (hj == 4) {
            if (!path.isEmpty()) {
                const QPointF centre = path.boundingRect().center();
                dx = -centre.x();
                dy = -centre.y();
            }
        } else {
            if (hj == 1)
                dx = -w / 2.0;
            else if (hj == 2)
                dx = -w;
            if (hj != 3 && hj != 5) {
                if (vj == 3)
                    dy = -t.height;
                else if (vj == 2)
                    dy = -t.height / 2.0;
                else if (vj == 1)
                    dy = metrics.descent() * k;
            }
        }
        path.translate(ax + dx, ay + dy);
        // The rotation (radians as dxflib delivers it) turns the text about its
        // alignment point, counter-clockwise in the drawing's y-up frame.
        if (std::isfinite(t.angle) && std::fabs(t.angle) > kAngleTiny) {
            const QTransform turn = QTransform::fromTranslate(-ax, -ay) * QTransform().rotate(t.angle * kDegPerRad)
                                    * QTransform::fromTranslate(ax, ay);
            path = turn.map(path);
        }
        emitPath(paths, path);
    }
}

// MTEXT hangs from its insertion point by its attachment point: 1-3 put the
// top of the first line's capitals on it, 7-9 the last line's baseline, 4-6
// the middle between the two; 1, 4 and 7 start every line at it, 2, 5 and 8
// centre every line on it, 3, 6 and 9 end every line at it. Lines step down
// by 5/3 of the text height times the line spacing factor. The whole block
// turns about the insertion point by the rotation, or by the x-axis
// direction where the file gives that instead.
void DxfBlock::generateDxfMText(const QList<DL_MTextData>& mtexts, QList<QPainterPath>& paths)
{
    QTextCodec* codec = codecOf(parent());
    for (const DL_MTextData& m : mtexts) {
        const std::string raw = stripMTextCodes(m.text);
        const QString text = codec->toUnicode(raw.c_str(), int(raw.size()));
        const QFont font = fontFor(codec->toUnicode(m.style.c_str(), int(m.style.size())), m.height);
        const QFontMetricsF metrics(font);
        const double scale = capScale(metrics, m.height);
        if (!std::isfinite(m.ipx) || !std::isfinite(m.ipy))
            continue;

        // Degrees from the rotation (group 50); dxflib hands an angle it took
        // from the direction vector in radians.
        double a = std::isfinite(m.angle) ? m.angle : 0.0;
        const bool hasDirection = std::isfinite(m.dirx) && std::isfinite(m.diry)
                                  && std::hypot(m.dirx, m.diry) > kAngleTiny;
        if (std::fabs(m.dirx) < 1e-6 && std::fabs(m.diry - 1.0) < 1e-6) {
            a = 90.0;
        } else if (hasDirection) {
            const double rad = std::atan2(m.diry, m.dirx);
            const double fromDxflib = std::remainder(a - rad, 2.0 * kPi);
            if (std::fabs(a) < kAngleTiny || std::fabs(fromDxflib) < 1e-9)
                a = rad * kDegPerRad;
        }

        // The lines, each ending at its line feed or at a NUL byte.
        QStringList lines;
        const QByteArray utf8 = text.toUtf8();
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
            lines << QString::fromUtf8(line);
            pos = next;
        }

        // In the text's own y-up frame, insertion point at the origin, in
        // drawing units.
        const double h = std::isfinite(m.height) && m.height > 0.0 ? m.height : metrics.capHeight() * scale;
        const double factor = std::isfinite(m.lineSpacingFactor) && m.lineSpacingFactor > 0.0 ? m.lineSpacingFactor
                                                                                              : 1.0;
        const double pitch = h * 5.0 / 3.0 * factor;
        const double blockHeight = h + (lines.size() > 1 ? (lines.size() - 1) * pitch : 0.0);
        const int attachment = m.attachmentPoint >= 1 && m.attachmentPoint <= 9 ? m.attachmentPoint : 7;
        const int row = (attachment - 1) / 3;    // 0 top, 1 middle, 2 bottom
        const int column = (attachment - 1) % 3; // 0 left, 1 centre, 2 right
        const double firstBaseline = row == 0 ? -h : row == 1 ? blockHeight / 2.0 - h : blockHeight - h;

        QPainterPath path;
        for (int i = 0; i < lines.size(); ++i) {
            QPainterPath glyphs;
            glyphs.addText(QPointF(0.0, 0.0), font, lines.at(i));
            const double w = textWidth(metrics, lines.at(i)) * scale;
            const double x = column == 0 ? 0.0 : column == 1 ? -w / 2.0 : -w;
            path.addPath(QTransform(scale, 0, 0, -scale, x, firstBaseline - i * pitch).map(glyphs));
        }
        // Turned counter-clockwise (y up) about the insertion point, then there.
        QTransform place = QTransform::fromTranslate(m.ipx, m.ipy);
        if (std::fabs(a) > kAngleTiny)
            place = QTransform().rotate(a) * place;
        emitPath(paths, place.map(path));
    }
}
