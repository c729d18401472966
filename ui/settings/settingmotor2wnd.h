#pragma once

#include "ui/settings/settingpage.h"

class EditObjectView;
class MotorTestZDialog;
class ParamManage;

namespace Ui {
class SettingMotor2Wnd;
}

// Page 7 of the settings dialog: the Z axis ("MOTOR/motor2..." keys), sent in
// the same motor block as the extension axis; the tray switch, the Z
// distance measurement and the main window's Z origin dialog.
class SettingMotor2Wnd : public SettingPage
{
    Q_OBJECT
public:
    explicit SettingMotor2Wnd(QWidget* parent = nullptr);
    ~SettingMotor2Wnd() override;

public slots:
    void writeFactor(float factor);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void on_dspinMotor1PulseMM_editingFinished();
    void on_dspinMotor1MinSpeed_editingFinished();
    void on_dspinMotor1MaxSpeed_editingFinished();
    void on_dspinMotor1StepTime_editingFinished();
    void on_dspinMotor1ReturnSpeed_editingFinished();
    void on_chkMotor1Reverse_clicked();
    void on_chkMotorTray_clicked();
    void on_btnMotorTest_clicked();
    void on_btnZAxis_clicked();

private:
    void store(const char* pattern, double value);

    Ui::SettingMotor2Wnd* ui;
    EditObjectView* m_pEditObject = nullptr;
    MotorTestZDialog* m_pMotorTestZ = nullptr;
};
