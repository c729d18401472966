#pragma once

#include <QDialog>

namespace Ui {
class MotorDeepSetDialog;
}

// Deep engraving (mark mode 5): the total depth "MOTOR/motorDeep" and the
// depth of one layer "MOTOR/motorStepDeep", both mm. The job marks depth /
// step layers, so a step of 0 or below is refused. Stored only by OK.
class MotorDeepSetDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MotorDeepSetDialog(QWidget* parent = nullptr);
    ~MotorDeepSetDialog() override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void on_dspinDeep_editingFinished() {}
    void on_dspinStepDeep_editingFinished() {}

private:
    Ui::MotorDeepSetDialog* ui;
};
