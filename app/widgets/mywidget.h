/*
 * Plain widget whose only addition is a fixed preferred size.
 */
#pragma once

#include <QWidget>

class MyWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MyWidget(QWidget* parent = nullptr);

    QSize sizeHint() const override;
};
