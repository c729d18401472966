/*
 * Gives layouts a preferred size of 200 by 450 pixels.
 */
#include "mywidget.h"

MyWidget::MyWidget(QWidget* parent)
    : QWidget(parent)
{
}

QSize MyWidget::sizeHint() const
{
    return QSize(200, 450);
}
