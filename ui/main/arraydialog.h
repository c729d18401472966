#pragma once

#include "app/widgets/cframelessdialog.h"

// What the array and material-test dialogs share: OK hides the dialog and
// then announces the values (the main window makes the copies), cancel only
// hides it, and each showing opens at the size of the fields of the form's
// scroll area "scrollArea". The forms name their buttons btnOK and btnCancel.
class ArrayDialog : public CFramelessDialog
{
    Q_OBJECT
public:
    explicit ArrayDialog(QWidget* parent = nullptr);

signals:
    void btnOKSingnal();

protected slots:
    // Connected by name by the derived dialog's form.
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

protected:
    void showEvent(QShowEvent* event) override;
};
