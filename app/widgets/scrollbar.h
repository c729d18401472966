#pragma once

#include <QScrollBar>

// A scroll bar that moves only by its handle and arrows: clicks in the
// trough and the mouse wheel do nothing. Announces range changes.
class ScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit ScrollBar(QWidget* parent = nullptr);

signals:
    void barChanged();

public slots:
    void actionTrigger(int action);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void sliderChange(SliderChange change) override;
};
