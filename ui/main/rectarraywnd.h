#pragma once

#include "ui/main/arraydialog.h"

namespace Ui {
class RectArrayWnd;
}

// The values of a rectangular array: rows and columns, and the gaps between
// neighbouring boxes in millimetres.
class RectArrayWnd : public ArrayDialog
{
    Q_OBJECT
public:
    explicit RectArrayWnd(QWidget* parent = nullptr);
    ~RectArrayWnd() override;

    int getRowNum() const;
    int getColumnNum() const;
    double getRowSpace() const;
    double getColumnSpace() const;

private:
    Ui::RectArrayWnd* ui = nullptr;
};
