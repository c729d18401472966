/*
 * Edits the Z axis' motor settings. Showing the page fills the boxes from the store; each finished
 * edit goes through store(), which writes one value and then has the motor block sent. The test
 * dialog feeds a correction factor back through writeFactor, which ends in the same path. The tray
 * switch stands apart: it lives in GlobalCfg and the store and is not sent.
 */
#include "app/widgets/mainwindowservices.h"
#include "ui/settings/settingmotor2wnd.h"
#include "ui_settingmotor2wnd.h"

#include <QCheckBox>
#include <QDoubleSpinBox>

#include "app/services/appproperties.h"
#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "document/facade/editobjectview.h"
#include "ui/settings/motortestzdialog.h"

namespace {
constexpr int kZ = 2; // the Z axis' number in the motor keys
}

SettingMotor2Wnd::SettingMotor2Wnd(QWidget* parent)
    : SettingPage(parent)
    , ui(new Ui::SettingMotor2Wnd)
{
    // The fields' and buttons' on_ slots are joined by name.
    ui->setupUi(this);
    m_pEditObject = editObject();
    m_pMotorTestZ = new MotorTestZDialog(this);
    m_pMotorTestZ->hide();
    // The test dialog does not change the setting itself; it hands over a factor and the page
    // applies it.
    connect(m_pMotorTestZ, &MotorTestZDialog::writeFactor, this, &SettingMotor2Wnd::writeFactor);
}

SettingMotor2Wnd::~SettingMotor2Wnd()
{
    delete ui;
}

void SettingMotor2Wnd::showEvent(QShowEvent* event)
{
    ui->chkMotorTray->setChecked(GlobalCfg::getInstance()->m_b3DMotorTray);
    if (m_pParamManage) {
        // The motor keys are patterns with a place for the axis number; kZ fills it here and in
        // store(), so both use the same key.
        auto value = [this](const char* pattern) {
            return double(m_pParamManage->readParam(QString::fromLatin1(pattern).arg(kZ)).toFloat());
        };
        ui->dspinMotor1PulseMM->setValue(value(SettingKeys::MotorPulseMM));
        ui->dspinMotor1StepTime->setValue(value(SettingKeys::MotorStepTime));
        ui->dspinMotor1MinSpeed->setValue(value(SettingKeys::MotorMinSpeed));
        ui->dspinMotor1MaxSpeed->setValue(value(SettingKeys::MotorMaxSpeed));
        ui->chkMotor1Reverse->setChecked(
            m_pParamManage->readParam(QString::fromLatin1(SettingKeys::MotorReverse).arg(kZ)).toBool());
        ui->dspinMotor1ReturnSpeed->setValue(value(SettingKeys::MotorReturnSpeed));
    }
    SettingPage::showEvent(event);
}

// The test dialog is closed with the page, so it does not stay open over another one.
void SettingMotor2Wnd::hideEvent(QHideEvent* event)
{
    m_pMotorTestZ->close();
    SettingPage::hideEvent(event);
}

// setMotorParam is given no values, so the new one is stored before the call. editingFinished also
// comes when a box loses focus unchanged, so the block may be sent again with the same contents.
void SettingMotor2Wnd::store(const char* pattern, double value)
{
    if (m_pParamManage)
        m_pParamManage->setParam(QString::fromLatin1(pattern).arg(kZ), value);
    if (m_pEditObject)
        m_pEditObject->setMotorParam();
}

void SettingMotor2Wnd::on_dspinMotor1PulseMM_editingFinished()
{
    store(SettingKeys::MotorPulseMM, ui->dspinMotor1PulseMM->value());
}

void SettingMotor2Wnd::on_dspinMotor1MinSpeed_editingFinished()
{
    store(SettingKeys::MotorMinSpeed, ui->dspinMotor1MinSpeed->value());
}

void SettingMotor2Wnd::on_dspinMotor1MaxSpeed_editingFinished()
{
    store(SettingKeys::MotorMaxSpeed, ui->dspinMotor1MaxSpeed->value());
}

void SettingMotor2Wnd::on_dspinMotor1StepTime_editingFinished()
{
    store(SettingKeys::MotorStepTime, ui->dspinMotor1StepTime->value());
}

void SettingMotor2Wnd::on_dspinMotor1ReturnSpeed_editingFinished()
{
    store(SettingKeys::MotorReturnSpeed, ui->dspinMotor1ReturnSpeed->value());
}

void SettingMotor2Wnd::on_chkMotor1Reverse_clicked()
{
    store(SettingKeys::MotorReverse, ui->chkMotor1Reverse->isChecked() ? 1 : 0);
}

void SettingMotor2Wnd::on_chkMotorTray_clicked()
{
    if (!m_pParamManage)
        return;
    // The running program's flag and the stored one are set together: showEvent reads the flag
    // from GlobalCfg, not from the store.
    GlobalCfg::getInstance()->m_b3DMotorTray = ui->chkMotorTray->isChecked();
    // Not part of the motor block: stored only.
    m_pParamManage->setParam(QLatin1String(SettingKeys::MotorTray), ui->chkMotorTray->isChecked() ? 1 : 0);
}

void SettingMotor2Wnd::on_btnMotorTest_clicked()
{
    // Handed over on each opening, so the test starts from the return speed now shown in the box.
    m_pMotorTestZ->setSpeed(ui->dspinMotor1ReturnSpeed->value());
    m_pMotorTestZ->show();
}

void SettingMotor2Wnd::on_btnZAxis_clicked()
{
    if (MainWindowServices* mw = MainWindowServices::published())
        mw->popupCommonZAxisSet(true);
}

void SettingMotor2Wnd::writeFactor(float factor)
{
    // A factor of 1.02 turns 1000 pulses per mm into 1020. setValue does not emit editingFinished,
    // so the slot is called by hand to store and send the result.
    ui->dspinMotor1PulseMM->setValue(ui->dspinMotor1PulseMM->value() * double(factor));
    on_dspinMotor1PulseMM_editingFinished();
}
