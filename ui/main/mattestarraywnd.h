#pragma once

#include "ui/main/arraydialog.h"

namespace Ui {
class MATTestArrayWnd;
}

// The values of a material test grid: power in percent along the columns,
// speed in percent along the rows, the numbers of both and the gaps in
// millimetres. A minimum above its maximum gives a falling ramp.
class MATTestArrayWnd : public ArrayDialog
{
    Q_OBJECT
public:
    explicit MATTestArrayWnd(QWidget* parent = nullptr);
    ~MATTestArrayWnd() override;

    int getRowNum() const;
    int getColumnNum() const;
    int getPowerMax() const;
    int getPowerMin() const;
    int getSpeedMax() const;
    int getSpeedMin() const;
    double getRowSpace() const;
    double getColumnSpace() const;

private:
    Ui::MATTestArrayWnd* ui = nullptr;
};
