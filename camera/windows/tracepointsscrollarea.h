#pragma once

#include <QScrollArea>

// The scroll area around the trace-point picture: the wheel zooms (in the
// window), it never scrolls, so the event is left for the window.
class TracePointsScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent* event) override;
};
