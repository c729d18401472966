#include "cobjtext.h"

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
    ItemPaintCache::SourceRef s = glyphPaintSource();
    s.path = &pathScene();
    s.fillAll = &m_pathSceneFillAll;
    return s;
}

void CObjText::paintSourceTo(QPainter* painter, const ItemPaintCache::Source& source) const
{
    ItemPaintCache::drawPaths(painter, source, true);
}
