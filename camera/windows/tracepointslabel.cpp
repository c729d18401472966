/*
 * Reports a left click as a signal in rounded pixels, only while a picture is set; QLabel still
 * gets every press.
 */
#include "camera/windows/tracepointslabel.h"

#include <QMouseEvent>
#include <QPixmap>

TracePointsLabel::TracePointsLabel(QWidget* parent) : QLabel(parent) {}

void TracePointsLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !pixmap(Qt::ReturnByValue).isNull())
        emit TracePointSingnal(qRound(event->localPos().x()), qRound(event->localPos().y()));
    QLabel::mousePressEvent(event);
}
