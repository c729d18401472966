#pragma once

#include "app/widgets/cframelessdialog.h"

namespace Ui {
class RectArrayWnd;
}

// The values of a rectangular array: rows and columns, and the gaps between
// neighbouring boxes in millimetres.
class RectArrayWnd : public CFramelessDialog
{
    Q_OBJECT
public:
    explicit RectArrayWnd(QWidget* parent = nullptr);
    ~RectArrayWnd() override;

    int getRowNum() const;
    int getColumnNum() const;
    double getRowSpace() const;
    double getColumnSpace() const;

signals:
    void btnOKSingnal();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    // Connected by name by the form.
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

private:
    Ui::RectArrayWnd* ui = nullptr;
};
