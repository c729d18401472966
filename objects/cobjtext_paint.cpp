#include "cobjtext.h"

#include <QPainter>

#include <cmath>

namespace {
// Largest cached drawing, device pixels per side: bigger items on screen are
// few and drawn directly, so memory stays small at any zoom.
constexpr int kMaxCacheSide = 256;
constexpr int kCacheMargin = 2; // device pixels around the bounding rect
// Fractions of a device pixel below this are the same position.
constexpr qreal kSamePixelFraction = 1e-6;

bool s_paintCacheEnabled = true;

// One painter per thread for drawing the cached images: opening a painter on
// a fresh image for every item costs more than the drawing.
struct Scratch
{
    Scratch()
        : image(kMaxCacheSide + 2 * kCacheMargin + 2, kMaxCacheSide + 2 * kCacheMargin + 2,
                QImage::Format_ARGB32_Premultiplied)
        , painter(&image)
    {
    }
    QImage image;
    QPainter painter;
};

bool sameFraction(qreal a, qreal b)
{
    const qreal d = a - b;
    return std::fabs(d - std::round(d)) < kSamePixelFraction;
}
} // namespace

void CObjText::setPaintCacheEnabled(bool on)
{
    s_paintCacheEnabled = on;
}

bool CObjText::paintCacheEnabled()
{
    return s_paintCacheEnabled;
}

void CObjText::drawOutline(QPainter* painter, bool withPenFill)
{
    const QColor colour(QRgb(getColorFormPen(m_nPenNumber)));
    QPen pen(colour, m_nUseType == 1 ? 2 : 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    const bool fill = (m_nFillMode & 2) || (withPenFill && (m_nFillMode & 4));
    if (!m_pathSceneFillAll.isEmpty()) {
        // One call per item instead of two per glyph: the glyphs do not
        // touch and are drawn in one opaque colour, so the pixels are the same.
        if (m_nFillMode & 1) {
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(m_pathScene);
        }
        if (fill)
            painter->fillPath(m_pathSceneFillAll, colour);
        return;
    }
    for (const QPainterPath& path : qAsConst(m_listScenePath)) {
        if (m_nFillMode & 1) {
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(path);
        }
        if (m_nFillMode & 2)
            painter->fillPath(path, colour);
        if (withPenFill && (m_nFillMode & 4))
            painter->fillPath(path, painter->pen().color());
    }
}

bool CObjText::paintFromCache(QPainter* painter, bool withPenFill)
{
    // Only plain device painting: no window/viewport mapping, no rotation or
    // shear, an image or widget underneath.
    if (painter->window() != painter->viewport())
        return false;
    const QTransform wt = painter->worldTransform();
    if (wt.type() > QTransform::TxScale)
        return false;
    const QTransform linear(wt.m11(), wt.m12(), wt.m21(), wt.m22(), 0, 0);
    const QRgb colour = getColorFormPen(m_nPenNumber);
    const int hints = int(painter->renderHints());
    PaintCache& c = m_paintCache;

    const bool fresh = c.valid && c.linear == linear && sameFraction(c.tx, wt.dx())
        && sameFraction(c.ty, wt.dy()) && c.colour == colour && c.useType == m_nUseType
        && c.fillMode == m_nFillMode && c.penFill == withPenFill
        && c.hints == hints && c.path == m_pathScene && c.fillAll == m_pathSceneFillAll
        && c.paths == m_listScenePath;
    if (!fresh) {
        c.valid = false;
        c.image = QImage();
        const QRectF dev = wt.mapRect(m_rectScene);
        if (!(dev.width() < kMaxCacheSide && dev.height() < kMaxCacheSide))
            return false;
        const QPoint origin(int(std::floor(dev.left())) - kCacheMargin,
                            int(std::floor(dev.top())) - kCacheMargin);
        const QSize size(int(std::ceil(dev.right())) - origin.x() + kCacheMargin,
                         int(std::ceil(dev.bottom())) - origin.y() + kCacheMargin);
        if (size.isEmpty())
            return false;
        thread_local Scratch scratch;
        QPainter& p = scratch.painter;
        const QRect area(QPoint(0, 0), size);
        p.resetTransform();
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(area, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHints(QPainter::RenderHints(~0), false);
        p.setRenderHints(painter->renderHints());
        p.setWorldTransform(wt * QTransform::fromTranslate(-origin.x(), -origin.y()));
        drawOutline(&p, withPenFill);
        c.image = scratch.image.copy(area);
        c.path = m_pathScene;
        c.fillAll = m_pathSceneFillAll;
        c.paths = m_listScenePath;
        c.linear = linear;
        c.tx = wt.dx();
        c.ty = wt.dy();
        c.origin = origin;
        c.colour = colour;
        c.useType = m_nUseType;
        c.fillMode = m_nFillMode;
        c.penFill = withPenFill;
        c.hints = hints;
        c.valid = true;
    }
    // Whole device pixels moved since the drawing (scrolling, moving the item).
    const QPoint at(c.origin.x() + int(std::lround(wt.dx() - c.tx)),
                    c.origin.y() + int(std::lround(wt.dy() - c.ty)));
    painter->setWorldTransform(QTransform());
    painter->drawImage(at, c.image);
    painter->setWorldTransform(wt);
    return true;
}

void CObjText::paintOutline(QPainter* painter, bool withPenFill)
{
    if (s_paintCacheEnabled && paintFromCache(painter, withPenFill))
        return;
    if (m_paintCache.valid) {
        m_paintCache.valid = false;
        m_paintCache.image = QImage();
    }
    drawOutline(painter, withPenFill);
}
