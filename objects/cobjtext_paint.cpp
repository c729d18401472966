#include "cobjtext.h"

#include <QPainter>

void CObjText::setPaintCacheEnabled(bool on)
{
    ItemPaintCache::setEnabled(on);
}

bool CObjText::paintCacheEnabled()
{
    return ItemPaintCache::enabled();
}

ItemPaintCache::SourceRef CObjText::paintSource(bool) const
{
    // Text items look the same selected or not: the canvas draws the frame.
    ItemPaintCache::SourceRef s;
    s.path = &pathScene();
    s.fillAll = &m_pathSceneFillAll;
    s.paths = &scenePaths();
    s.colour = getColorFormPen(m_nPenNumber);
    s.useType = m_nUseType;
    s.fillMode = m_nFillMode;
    return s;
}

void CObjText::paintSourceTo(QPainter* painter, const ItemPaintCache::Source& source) const
{
    drawOutline(painter, source, true);
}

void CObjText::drawOutline(QPainter* painter, const ItemPaintCache::Source& s, bool withPenFill) const
{
    const QColor colour(s.colour);
    QPen pen(colour, s.useType == 1 ? 2 : 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    const bool fill = (s.fillMode & 2) || (withPenFill && (s.fillMode & 4));
    if (!s.fillAll.isEmpty()) {
        // One call per item instead of two per glyph: the glyphs do not
        // touch and are drawn in one opaque colour, so the pixels are the same.
        if (s.fillMode & 1) {
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(s.path);
        }
        if (fill)
            painter->fillPath(s.fillAll, colour);
        return;
    }
    for (const QPainterPath& path : qAsConst(s.paths)) {
        if (s.fillMode & 1) {
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(path);
        }
        if (s.fillMode & 2)
            painter->fillPath(path, colour);
        if (withPenFill && (s.fillMode & 4))
            painter->fillPath(path, painter->pen().color());
    }
}

void CObjText::paintOutline(QPainter* painter, bool withPenFill)
{
    const ItemPaintCache::SourceRef s = paintSource(false);
    if (withPenFill && m_paintCache.paint(painter, s))
        return;
    drawOutline(painter, ItemPaintCache::Source(s), withPenFill);
}
