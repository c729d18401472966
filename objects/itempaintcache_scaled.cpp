#include "objects/itempaintcache.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QtMath>

#include <algorithm>
#include <cmath>

// Drawing the picture held: pixel for pixel, as its rectangles, or scaled
// to another zoom picking its pixels as the raster engine does.

QRect ItemPaintCache::opaqueBounds(const QImage& image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return image.rect();
    int left = image.width(), right = -1, top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = 0;
        while (first < image.width() && line[first] == 0)
            ++first;
        if (first == image.width())
            continue;
        int last = image.width() - 1;
        while (line[last] == 0)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

namespace {
// Where a scaled draw's target pixels take their source pixels from, in
// 16.16 fixed point: column x of the target (device column tx1 + x) the
// source column (basex + ix * x) >> 16, row y (device row ty1 + y) the
// source row (basey + iy * y) >> 16; columns x0 to x1 and rows y0 to y1
// (the ends left out) are drawn.
struct ScaledSteps
{
    quint32 basex;
    quint32 basey;
    int ix;
    int iy;
    int x0;
    int x1;
    int y0;
    int y1;
    int tx1;
    int ty1;
};

// A 1-bit drawing straight onto the canvas: the pixel its bit stands for,
// in colour.
void drawBitsOpaque(const ScaledSteps& s, const QImage& image, uchar* dbits, int dbpl)
{
    const auto [basex, basey, ix, iy, x0, x1, y0, y1, tx1, ty1] = s;
    const uchar* bits = image.constBits();
    const int sbpl = image.bytesPerLine();
    const QRgb colours[2] = {qPremultiply(image.color(0)), qPremultiply(image.color(1))};
    for (int y = y0; y < y1; ++y) {
        const uchar* from = bits + ((basey + quint32(iy) * quint32(y)) >> 16) * sbpl;
        QRgb* to = reinterpret_cast<QRgb*>(dbits + (ty1 + y) * dbpl) + tx1 + x0;
        quint32 at = basex + quint32(ix) * quint32(x0);
        for (int x = x0; x < x1; ++x, at += quint32(ix), ++to) {
            const quint32 sx = at >> 16;
            const QRgb p = colours[(from[sx >> 3] >> (sx & 7)) & 1];
            if (p)
                *to = p;
        }
    }
}

// A drawing of transparent and opaque pixels straight onto the canvas.
void drawOpaque(const ScaledSteps& s, const QImage& image, uchar* dbits, int dbpl)
{
    const auto [basex, basey, ix, iy, x0, x1, y0, y1, tx1, ty1] = s;
    const uchar* bits = image.constBits();
    const int sbpl = image.bytesPerLine();
    for (int y = y0; y < y1; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(bits + ((basey + quint32(iy) * quint32(y)) >> 16) * sbpl);
        QRgb* to = reinterpret_cast<QRgb*>(dbits + (ty1 + y) * dbpl) + tx1 + x0;
        quint32 at = basex + quint32(ix) * quint32(x0);
        for (int x = x0; x < x1; ++x, at += quint32(ix), ++to) {
            const QRgb p = from[at >> 16];
            if (p)
                *to = p;
        }
    }
}

// Any other drawing: its pixels picked into a copy, blended by Qt.
void drawPicked(QPainter* painter, const QTransform& dt, const ScaledSteps& s, const QImage& image)
{
    const auto [basex, basey, ix, iy, x0, x1, y0, y1, tx1, ty1] = s;
    const uchar* bits = image.constBits();
    const int sbpl = image.bytesPerLine();
    static thread_local QImage picked;
    if (picked.width() < x1 - x0 || picked.height() < y1 - y0)
        picked = QImage(std::max(picked.width(), x1 - x0), std::max(picked.height(), y1 - y0),
                        QImage::Format_ARGB32_Premultiplied);
    uchar* out = picked.bits();
    const int obpl = picked.bytesPerLine();
    for (int y = y0; y < y1; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(bits + ((basey + quint32(iy) * quint32(y)) >> 16) * sbpl);
        QRgb* to = reinterpret_cast<QRgb*>(out + (y - y0) * obpl);
        quint32 at = basex + quint32(ix) * quint32(x0);
        for (int x = x0; x < x1; ++x, at += quint32(ix))
            *to++ = from[at >> 16];
    }
    // Back through the painter's translation onto the same device pixels.
    painter->drawImage(QPointF(tx1 + x0 - dt.dx(), ty1 + y0 - dt.dy()), picked, QRectF(0, 0, x1 - x0, y1 - y0));
}
} // namespace

void ItemPaintCache::drawImageScaled(QPainter* painter, const QRectF& target, const QImage& image, const QRect& content,
                                     bool binary)
{
    // What the raster engine's scaled draw of a premultiplied image does
    // when it blends straight onto a 32-bit raster (no smoothing, opacity
    // or other composition, one clip rectangle): each target pixel takes
    // the source pixel its 16.16 fixed-point step lands on. Only where all
    // of that holds and the target lies inside the clip (which would move
    // the steps' start) are the pixels picked here; else Qt draws.
    QPaintEngine* engine = painter->paintEngine();
    const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    const QTransform dt = painter->deviceTransform();
    const QImage* raster = device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
    const bool plain = raster && engine->type() == QPaintEngine::Raster
                       && (raster->format() == QImage::Format_ARGB32_Premultiplied
                           || raster->format() == QImage::Format_RGB32)
                       && (image.format() == QImage::Format_ARGB32_Premultiplied
                           || (binary && image.format() == QImage::Format_MonoLSB && image.colorCount() == 2))
                       && image.width() > 1
                       && image.height() > 1 && painter->opacity() == 1.0
                       && painter->compositionMode() == QPainter::CompositionMode_SourceOver
                       && !painter->testRenderHint(QPainter::SmoothPixmapTransform) && !painter->hasClipping()
                       && dt.type() <= QTransform::TxTranslate && dt.dx() == std::floor(dt.dx())
                       && dt.dy() == std::floor(dt.dy()) && target.width() > 0 && target.height() > 0
                       && target.width() <= 0x7fff && target.height() <= 0x7fff
                       && (content.isEmpty() || image.rect().contains(content));
    QRect clip;
    if (plain) {
        const QRegion system = engine->systemClip();
        clip = raster->rect();
        if (!system.isEmpty())
            clip &= system.rectCount() == 1 ? system.boundingRect() : QRect();
    }
    // The target in device pixels as the engine maps it: its corners, each
    // moved by the painter's device translation.
    const QPointF tl = dt.map(target.topLeft());
    const QPointF br = dt.map(target.bottomRight());
    const QRectF t(tl, br);
    const int tx1 = qRound(t.left());
    const int tx2 = qRound(t.right());
    const int ty1 = qRound(t.top());
    const int ty2 = qRound(t.bottom());
    if (!plain || clip.isEmpty() || tx1 >= tx2 || ty1 >= ty2
        || tx1 < clip.left() || tx2 > clip.right() + 1 || ty1 < clip.top() || ty2 > clip.bottom() + 1) {
        painter->drawImage(target, image);
        return;
    }
    if (content.isEmpty())
        return;
    const qreal sx = t.width() / qreal(image.width());
    const qreal sy = t.height() / qreal(image.height());
    const int ix = int(0x00010000 / sx);
    const int iy = int(0x00010000 / sy);
    int w = tx2 - tx1;
    int h = ty2 - ty1;
    const quint32 basex = quint32(qCeil((tx1 + qreal(0.5) - t.left()) * ix) - 1);
    const quint32 basey = quint32(qCeil((ty1 + qreal(0.5) - t.top()) * iy) - 1);
    // Rounding may reach one step past the image: that row or column is left out.
    const int yend = int(basey + iy * (h - 1)) >> 16;
    if (yend < 0 || yend >= image.height())
        --h;
    const int xend = int(basex + ix * (w - 1)) >> 16;
    if (xend < 0 || xend >= image.width())
        --w;
    // The target columns and rows whose source pixel lies in content.
    auto span = [](quint32 base, int step, int n, int from, int to, int& first, int& end) {
        first = 0;
        while (first < n && int((base + quint32(step) * quint32(first)) >> 16) < from)
            ++first;
        end = first;
        while (end < n && int((base + quint32(step) * quint32(end)) >> 16) <= to)
            ++end;
    };
    int x0, x1, y0, y1;
    span(basex, ix, w, content.left(), content.right(), x0, x1);
    span(basey, iy, h, content.top(), content.bottom(), y0, y1);
    if (x0 >= x1 || y0 >= y1)
        return;
    // The engine fills a one-pixel source as a rectangle.
    if (x1 - x0 == 1 && y1 - y0 == 1) {
        painter->drawImage(target, image);
        return;
    }
    const ScaledSteps steps{basex, basey, ix, iy, x0, x1, y0, y1, tx1, ty1};
    if (binary) {
        // Every source pixel transparent or opaque: Qt's blend leaves the
        // first alone and copies the second, so they go straight onto the
        // canvas (the painter's own buffer, unshared while it paints: no
        // detach) instead of through a picked copy and a blend.
        uchar* dbits = const_cast<uchar*>(raster->constBits());
        const int dbpl = raster->bytesPerLine();
        if (image.depth() == 1)
            drawBitsOpaque(steps, image, dbits, dbpl);
        else
            drawOpaque(steps, image, dbits, dbpl);
        return;
    }
    drawPicked(painter, dt, steps, image);
}

void ItemPaintCache::drawHeld(QPainter* painter, const QPointF& at, const QSizeF& scaledTo) const
{
    const bool scaled = !scaledTo.isEmpty();
    const QRectF target(at, scaledTo);
    if (!scaled && !m_runs.isEmpty()) {
        // The same pixels as the image: each set pixel in the colour.
        const QColor colour = QColor::fromRgba(m_runColour);
        const QPoint o(qRound(at.x()), qRound(at.y()));
        for (const QRect& r : m_runs)
            painter->fillRect(r.translated(o), colour);
        return;
    }
    if (scaled)
        drawImageScaled(painter, target, m_image, m_content, m_binary);
    else
        painter->drawImage(at, m_image);
}
