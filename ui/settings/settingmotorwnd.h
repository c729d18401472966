#pragma once

#include "ui/settings/settingpage.h"

class EditObjectView;
class MotorTest2Dialog;
class MotorTestDialog;
class ParamManage;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QPushButton;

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
    void showRow(QWidget* const* row, bool show);

    EditObjectView* m_pEditObject = nullptr;
    int m_nKind = 1;
    MotorTestDialog* m_pMotorTest = nullptr;
    MotorTest2Dialog* m_pMotorTest2 = nullptr;
    QButtonGroup* m_pKinds = nullptr;
    QDoubleSpinBox* m_pPerPulse = nullptr;
    QDoubleSpinBox* m_pPulseMM = nullptr;
    QDoubleSpinBox* m_pMinSpeed = nullptr;
    QDoubleSpinBox* m_pReturnSpeed = nullptr;
    QDoubleSpinBox* m_pStepTime = nullptr;
    QDoubleSpinBox* m_pMaxSpeed = nullptr;
    QDoubleSpinBox* m_pDiameter = nullptr;
    QCheckBox* m_pReverse = nullptr;
    QLabel* m_pPerPulseLabel = nullptr;
    QLabel* m_pDiameterLabel = nullptr;
    QLabel* m_pDiameterUnit = nullptr;
    QPushButton* m_pBtnTest = nullptr;
    QPushButton* m_pBtnTest2 = nullptr;
    QWidget* m_perPulseRow[3] = {};
    QWidget* m_pulseMMRow[3] = {};
};
