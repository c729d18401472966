#pragma once

#include <QColor>
#include <QRect>
#include <QSize>

class QPainter;

// Background grid of the canvas: cells of 100 x 100 scene units anchored at
// the corner of the rectangle it is given.
class GridTool
{
public:
    static constexpr int kCellSize = 100;
    static QColor lineColor(int alpha) { return QColor(219, 221, 222, alpha); }

    GridTool(const QSize& size, const QSize& ignored);

    void paintGrid(QPainter* painter, const QRect& rect, int alpha);

private:
    QSize m_size;
    QSize m_sizeCell;
};
