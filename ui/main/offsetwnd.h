#pragma once

#include <QDialog>

namespace Ui {
class offsetWnd;
}

// The distance of an outline offset, in millimetres: positive grows the
// outline, negative shrinks it. Stays open, not modal, until OK or cancel;
// the main window makes the copy on OK (and on each press of the offset
// command while the dialog is open).
class offsetWnd : public QDialog
{
    Q_OBJECT
public:
    explicit offsetWnd(QWidget* parent = nullptr);
    ~offsetWnd() override;

    double getOffset() const;

signals:
    void btnOKSingnal();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    // Connected by name by the form.
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

private:
    Ui::offsetWnd* ui = nullptr;
};
