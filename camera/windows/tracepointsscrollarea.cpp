/*
 * Ignores the wheel event, so Qt offers it to the parent widget.
 */
#include "camera/windows/tracepointsscrollarea.h"

#include <QWheelEvent>

void TracePointsScrollArea::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}
