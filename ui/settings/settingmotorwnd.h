#pragma once

#include <array>

#include "ui/settings/settingpage.h"

class EditObjectView;
class MotorTest2Dialog;
class MotorTestDialog;
class ParamManage;
class QButtonGroup;

namespace Ui {
class SettingMotorWnd;
}

// Page 6 of the settings dialog: the extension axis (rotary axis 1, chuck 3,
// linear axis 4), each kind with its own "MOTOR/motor<kind>..." values. Every
// edit stores its key and sends the whole motor block; the pulse and line
// measuring dialogs correct the per-revolution pulses, the diameter or the
// pulses per mm.
class SettingMotorWnd : public SettingPage
{
    Q_OBJECT
public:
    explicit SettingMotorWnd(QWidget* parent = nullptr);
    ~SettingMotorWnd() override;

    void updateShow(bool fromSettings);

public slots:
    void radioMotorTypeClicked(int id);
    void writePulse(long pulse);
    void writeFactor(float factor);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void on_dspinMotor1PerPulse_editingFinished();
    void on_dspinMotor1PulseMM_editingFinished();
    void on_dspinMotor1MinSpeed_editingFinished();
    void on_dspinMotor1MaxSpeed_editingFinished();
    void on_dspinMotor1StepTime_editingFinished();
    void on_dspinMotor1Diameter_editingFinished();
    void on_dspinMotor1ReturnSpeed_editingFinished();
    void on_chkMotor1Reverse_clicked();
    void on_btnMotorTest_clicked();
    void on_btnMotorTest2_clicked();

private:
    QString key(const char* pattern) const;
    void store(const char* pattern, double value);
    void pushBlock();
    void showRow(const std::array<QWidget*, 3>& row, bool show);

    Ui::SettingMotorWnd* ui;
    EditObjectView* m_pEditObject = nullptr;
    int m_nKind = 1;
    MotorTestDialog* m_pMotorTest = nullptr;
    MotorTest2Dialog* m_pMotorTest2 = nullptr;
    QButtonGroup* m_pKinds = nullptr;
    // Label, field and unit of the per-revolution and the pulses-per-mm rows.
    std::array<QWidget*, 3> m_perPulseRow = {};
    std::array<QWidget*, 3> m_pulseMMRow = {};
};
