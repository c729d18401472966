#pragma once

#include <QWidget>

// The square where the two rulers meet.
class QtCornerBox : public QWidget
{
    Q_OBJECT
public:
    explicit QtCornerBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
