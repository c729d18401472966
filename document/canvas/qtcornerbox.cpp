/*
 * Paints a white box with a black dashed cross through its middle and dashed lines along its right
 * and bottom edges, all worked out from the current widget size.
 */
#include "document/canvas/qtcornerbox.h"

#include <QPainter>

QtCornerBox::QtCornerBox(QWidget* parent)
    : QWidget(parent)
{
}

void QtCornerBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(QRect(0, 0, w, h), QColor(255, 255, 255, 255));
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawLine((w - 1) / 2, 0, (w - 1) / 2, h - 1);
    painter.drawLine(0, (h - 1) / 2, w - 1, (h - 1) / 2);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
    painter.drawLine(0, h - 1, w - 1, h - 1);
}
