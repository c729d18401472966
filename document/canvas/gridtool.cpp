/*
 * Draws the grid in zero-width pens, one pixel wide at every zoom, and restores the painter
 * afterwards.
 */
#include "document/canvas/gridtool.h"

#include <QPainter>

GridTool::GridTool(const QSize& size, const QSize&)
    : m_size(size)
    , m_sizeCell(kCellSize, kCellSize)
{
}

void GridTool::paintGrid(QPainter* painter, const QRect& rect, int alpha)
{
    const int x1 = rect.left();
    const int y1 = rect.top();
    const int x2 = rect.right();
    const int y2 = rect.bottom();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(lineColor(alpha), 0, Qt::SolidLine);
    painter->setPen(pen);
    // Stops short of the right edge, which the black line below draws: from 0 to 250, lines fall
    // at 0, 100 and 200.
    for (int x = x1; x < x2; x += m_sizeCell.width())
        painter->drawLine(x, y1, x, y2);
    for (int y = y1; y < y2; y += m_sizeCell.height())
        painter->drawLine(x1, y, x2, y);
    painter->setPen(QPen(Qt::black, 0, Qt::SolidLine));
    painter->drawLine(x2, y1, x2, y2);
    painter->drawLine(x1, y2, x2, y2);
    painter->restore();
}
