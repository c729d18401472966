/*
 * Turns text into painter paths, either one path per glyph in straight lines or one joined path
 * around an arc. Both layouts take their outlines from glyph(), which builds each at the origin,
 * keeps it in a cache shared by all threads and returns it moved to the wanted place. Widths are
 * measured apart from the outlines, by QFontMetrics for straight text and by Utils for arcs.
 */
#include "textlayout.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "app/services/utils.h"

namespace {

// Glyph outlines at the origin. Documents use few fonts and sizes, so the
// cache stays small; it is emptied whole when it grows past a bound.
constexpr int kMaxCachedGlyphs = 20000;

struct GlyphCache
{
    QMutex mutex;
    QHash<QFont, QHash<ushort, QPainterPath>> fonts;
    int count = 0;
};

GlyphCache& glyphCache()
{
    static GlyphCache cache;
    // A static initialiser runs once, so the signal is connected on the first call and not again;
    // this needs the application object to exist by then.
    static const bool watching = [] {
        // A font added or removed may change what a family resolves to.
        if (qGuiApp)
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] {
                QMutexLocker lock(&glyphCache().mutex);
                glyphCache().fonts.clear();
                glyphCache().count = 0;
            });
        return true;
    }();
    Q_UNUSED(watching);
    return cache;
}

} // namespace

QPainterPath TextLayout::glyph(const QFont& font, QChar ch, const QPointF& origin)
{
    GlyphCache& cache = glyphCache();
    QPainterPath path;
    bool found = false;
    {
        QMutexLocker lock(&cache.mutex);
        const auto f = cache.fonts.constFind(font);
        if (f != cache.fonts.constEnd()) {
            const auto it = f->constFind(ch.unicode());
            found = it != f->constEnd();
            if (found)
                path = it.value();
        }
    }
    if (!found) {
        // Outside the lock: the font machinery may call back into us.
        path.addText(QPointF(0, 0), font, QString(ch));
        QMutexLocker lock(&cache.mutex);
        // Checked before the insert: with 20000 glyphs counted, the next new one empties the cache
        // and becomes its first entry.
        if (cache.count >= kMaxCachedGlyphs) {
            cache.fonts.clear();
            cache.count = 0;
        }
        cache.fonts[font].insert(ch.unicode(), path);
        ++cache.count;
    }
    if (origin.isNull())
        return path;
    return path.translated(origin);
}

int TextLayout::alignWidth(const QFontMetrics& fm, const QString& line, float letterSpacing, float rX)
{
    float sum = 0;
    for (const QChar ch : line)
        sum += fm.horizontalAdvance(ch);
    // Three characters have two gaps: advances of 10, 12 and 10 with letterSpacing 0.5 and rX 8
    // give int(0.5 * 2 * 8 + 32) = 40.
    return int(float(letterSpacing * (line.size() - 1) * rX + sum));
}

QList<QPainterPath> TextLayout::straight(const QFont& font, const QString& text, float letterSpacing,
                                         float lineSpacing, float rX, int align, bool useAlignment)
{
    QList<QPainterPath> paths;
    if (text.isEmpty())
        return paths;

    const QFontMetrics fm(font);
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    // Stays empty for a single line or an empty first line, and an empty reference turns alignment
    // off for the whole text.
    const QString reference = lines.size() > 1 ? lines.first() : QString();
    const int refWidth = reference.isEmpty() ? 0 : alignWidth(fm, reference, letterSpacing, rX);
    const float spaceWidth = fm.horizontalAdvance(QLatin1Char('2'));

    int lineTop = 0;
    for (const QString& line : lines) {
        const int h = Utils::getContentHeight(font, line.isEmpty() ? QStringLiteral(" ") : line);
        int x = 0;
        if (useAlignment && !reference.isEmpty() && (align == 1 || align == 2)) {
            // With refWidth 100 and a line of 60, right starts at 40 and centre at 20; a line
            // wider than the first starts left of 0.
            const int diff = refWidth - alignWidth(fm, line, letterSpacing, rX);
            x = align == 2 ? diff : diff / 2;
        }
        const int baseline = lineTop + h;
        for (const QChar ch : line) {
            float w;
            if (ch == QLatin1Char(' ')) {
                w = spaceWidth;
            } else {
                w = fm.horizontalAdvance(ch);
                paths.append(glyph(font, ch, QPointF(x, baseline)));
            }
            // Cut to a whole unit after each character, 10 + 1.5 + 7 becoming 18, so that origins
            // stay at the whole units glyph() is exact for.
            x = int(float(x + (letterSpacing * rX + w)));
        }
        lineTop = int(float(lineSpacing * rX + baseline));
    }
    return paths;
}

QPainterPath TextLayout::arcLine(const QFont& font, QString& line, const Arc& arc, const QPointF& centre,
                                 double R, float rX, double& startAngle)
{
    QPainterPath path;
    const int n = line.size();
    if (n == 0 || R < 1.0)
        return path;
    if (arc.rotateDirection == 1)
        std::reverse(line.begin(), line.end());

    const double P = 2.0 * M_PI * R;
    const int wLast = Utils::getContentWidth(font, QString(line.at(n - 1)));
    const double aLast = double(wLast * 360) / P;

    double span = 120.0;
    double step = 1.0;
    if (arc.arrangeType == 0) {
        // Below a full circle the last character's own angle is taken off first so that it ends at
        // S: with S 120, aLast 6 and 4 characters, step is 38 and the last one covers 114 to 120.
        // A full circle is shared out evenly.
        const double S = arc.sweepAngle;
        if (S == 360.0)
            step = 360.0 / n;
        else if (n > 1)
            step = (S - aLast) / (n - 1);
    } else if (arc.arrangeType == 1) {
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            const QChar ch = line.at(i);
            int w = Utils::getContentWidth(font, ch == QLatin1Char(' ') ? QStringLiteral("2") : QString(ch));
            if (i < n - 1)
                w = int(w + arc.spacingStep * rX);
            sum += qMax(w, 0);
        }
        span = sum * 360.0 / P;
    }
    if (arc.centre)
        startAngle = (arc.arrangeType == 0 ? arc.sweepAngle : span) * 0.5 + 90.0;

    // startAngle runs counter-clockwise, theta clockwise. A centred span of 120 gives startAngle
    // 150 and base 210, so clockwise text covers 210 to 330 around the top at 270.
    double base = 360.0 - startAngle;
    if (arc.rotateDirection == 1)
        base -= arc.arrangeType == 0 ? (n - 1) * step + aLast : span;

    double acc = 0;
    for (int i = 0; i < n; ++i) {
        const QString ch(line.at(i));
        const int w = Utils::getContentWidth(font, ch);
        const double theta = arc.arrangeType == 0 ? (w / 2.0) * 360.0 / P + i * step + base
                                                  : (w / 2.0 + acc) * 360.0 / P + base;
        const double rad = theta * M_PI / 180.0;
        const QPointF anchor(std::cos(rad) * R + centre.x(), std::sin(rad) * R + centre.y());

        QPainterPath outline = glyph(font, line.at(i), QPointF(-w / 2.0, 0));
        if (arc.charDirection == 1) {
            // Mirrors top to bottom about the middle of the glyph's own box, so the box stays
            // where it was. Transform calls apply last first.
            const QPointF c = outline.boundingRect().center();
            QTransform flip;
            flip.translate(c.x(), c.y());
            flip.scale(1, -1);
            flip.translate(-c.x(), -c.y());
            outline = flip.map(outline);
        }
        // Turned about the middle of its baseline, then moved to the circle; at the top 270 + 90
        // is a full turn and the glyph stands upright.
        QTransform place;
        place.translate(anchor.x(), anchor.y());
        place.rotate(theta + 90.0);
        path.addPath(place.map(outline));

        double grow = w + (i < n - 1 ? arc.spacingStep * rX : 0.0);
        acc += qMax(grow, 0.0);
    }
    return path;
}
