#pragma once

#include "ui/main/arraydialog.h"

namespace Ui {
class CircleArrayWnd;
}

// The values of a circular array: the centre in device millimetres (origin
// at the field centre, Y up), start and end angle in degrees and the number
// of copies. The space angle is shown only; the copies are spread by
// (end - start) / copies.
class CircleArrayWnd : public ArrayDialog
{
    Q_OBJECT
public:
    explicit CircleArrayWnd(QWidget* parent = nullptr);
    ~CircleArrayWnd() override;

    void setCenterXY(double x, double y);
    double getCenterX() const;
    double getCenterY() const;
    double getStartAngle() const;
    double getEndAngle() const;
    int getObjNum() const;

public slots:
    // The argument is ignored; the angle is computed from the fields.
    void onUpdateSpaceAngle(double value);

private:
    Ui::CircleArrayWnd* ui = nullptr;
};
