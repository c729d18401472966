#include "scrollfit.h"

#include <QLayout>
#include <QScrollArea>

void fitScrollAreaToFields(QScrollArea* area)
{
    if (!area || !area->widget())
        return;
    const int frame = 2 * area->frameWidth();
    area->setMinimumSize(area->widget()->sizeHint() + QSize(frame, frame));
    // The window grows to its new minimum now, not on the next layout pass.
    if (QLayout* layout = area->window()->layout())
        layout->activate();
}
