#include "scrollbar.h"

#include <QWheelEvent>

ScrollBar::ScrollBar(QWidget* parent)
    : QScrollBar(parent)
{
    connect(this, &QAbstractSlider::actionTriggered, this, &ScrollBar::actionTrigger);
}

void ScrollBar::actionTrigger(int action)
{
    // actionTriggered comes after the slider position has moved but before
    // the value follows: putting the position back cancels the page step.
    if (action == QAbstractSlider::SliderPageStepAdd || action == QAbstractSlider::SliderPageStepSub)
        setSliderPosition(value());
}

void ScrollBar::wheelEvent(QWheelEvent* event)
{
    // Accepted and dropped, so the parent does not scroll either.
    event->accept();
}

void ScrollBar::sliderChange(SliderChange change)
{
    if (change == QAbstractSlider::SliderRangeChange)
        emit barChanged();
    QScrollBar::sliderChange(change);
}
