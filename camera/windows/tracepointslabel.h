#pragma once

#include <QLabel>

// The trace-point window's picture: a left click on a shown picture reports
// its position in the label's own pixels, which are the picture's pixels.
class TracePointsLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TracePointsLabel(QWidget* parent = nullptr);

signals:
    void TracePointSingnal(int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
