/*
 * Turns the extension axis and shows the pulse count the machine reports, so that the count of one
 * revolution can be written back. A timer that runs only while the dialog is shown copies the
 * count into m_nCurPulse and sets m_bReported once the emptied cache holds a report. The write
 * button depends on both: it needs a reported count within the pulse range. Hiding the dialog by
 * any route stops a running test and the polling.
 */
#include "ui/settings/motortestdialog.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "document/facade/editobjectview.h"
#include "link/serialcontrol.h"
#include "ui/settings/settingsform.h"

namespace {
constexpr int kPollMs = 200;
}

MotorTestDialog::MotorTestDialog(QWidget* parent)
    : MotorMeasureDialog(parent)
{
    setObjectName(QStringLiteral("MotorTestDialog"));
    resize(431, 460);
    setTitleText(tr("每转脉冲测量"));
    // Taken once before the first addWidget(), which may raise the row count; the three labels
    // have to share one row.
    const int row = m_pRows->rowCount();
    m_pRows->addWidget(SettingsForm::label(this, "label_CurPulse", tr("当前脉冲数")), row, 0);
    m_pCurPulse = SettingsForm::label(this, "lblCurPulse", QStringLiteral("0"));
    m_pRows->addWidget(m_pCurPulse, row, 1);
    m_pRows->addWidget(SettingsForm::label(this, "unit_CurPulse", tr("脉冲")), row, 2);
    m_pTestSpeed = addRow("dspinTestSpeed", tr("测试速度"), tr("脉冲/秒"), 1, 100000, 0, 1000);
    m_pStepPulse = addRow("dspinMotorStepPulse", tr("手动步进脉冲"), tr("脉冲"), 1, 100000, 0, 100);
    m_pBtnStart = addButton("btnStartTest", tr("开始测试"));
    addButton("btnWrite", tr("写入"));
    addButton("btnBackward", tr("后退"));
    addButton("btnForward", tr("前进"));
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kPollMs);
    connect(m_pTimer, &QTimer::timeout, this, &MotorTestDialog::timeout);
    QMetaObject::connectSlotsByName(this);
}

bool MotorTestDialog::isRunning() const
{
    // The button caption is the only record of a running test, so start and stop must set exactly
    // the strings compared here.
    return m_pBtnStart->text() == tr("停止测试");
}

void MotorTestDialog::stopIfRunning()
{
    if (!isRunning())
        return;
    if (m_pEditObject)
        m_pEditObject->motorTestStop();
    m_pBtnStart->setText(tr("开始测试"));
}

void MotorTestDialog::showEvent(QShowEvent* event)
{
    // Only a count reported while this dialog is open is a measurement.
    m_bReported = false;
    // Emptying the cache before the timer starts keeps an older count from passing as new.
    // m_nCurPulse itself may hold the previous count until the first poll, but m_bReported blocks
    // writing it.
    if (m_pEditObject)
        m_pEditObject->getSerialControl()->clearParamData(SerialControl::PARAM_MOTOR_PULSE);
    activateWindow();
    m_pTimer->start();
    MotorMeasureDialog::showEvent(event);
}

void MotorTestDialog::hideEvent(QHideEvent* event)
{
    stopIfRunning();
    m_pTimer->stop();
    MotorMeasureDialog::hideEvent(event);
}

void MotorTestDialog::timeout()
{
    // Without the edit object m_bReported stays false, so the write button refuses.
    if (!m_pEditObject)
        return;
    m_nCurPulse = m_pEditObject->getMotorCurPulse();
    // The cache was emptied on show: a count in it has been reported since.
    m_bReported = !m_pEditObject->getSerialControl()->readParamData(SerialControl::PARAM_MOTOR_PULSE).isEmpty();
    m_pCurPulse->setText(QString::number(m_nCurPulse));
}

void MotorTestDialog::on_btnStartTest_clicked()
{
    if (!m_pEditObject)
        return;
    if (!isRunning()) {
        m_pEditObject->motorTestStart(int(m_pTestSpeed->value()));
        m_pBtnStart->setText(tr("停止测试"));
    } else {
        stopIfRunning();
    }
}

void MotorTestDialog::on_btnWrite_clicked()
{
    // A count never reported, or one no pulse field can hold, is no
    // measurement: the dialog stays open.
    if (!m_bReported) {
        tell(tr("未读到脉冲数,请先测试!"));
        return;
    }
    // Both ends are allowed: 100 and 100000 pass, 99 and 100001 are refused.
    if (m_nCurPulse < kMinPulse || m_nCurPulse > kMaxPulse) {
        tell(tr("脉冲数超出范围(%1-%2)!").arg(kMinPulse).arg(kMaxPulse));
        return;
    }
    // Closing runs hideEvent(), which stops a test still turning. The count is emitted before
    // finished(), so a directly connected receiver has it before myexec() returns.
    close();
    emit writePulse(m_nCurPulse);
    emit finished();
}

void MotorTestDialog::on_btnBackward_clicked()
{
    // The sign of the pulse count carries the direction: a step of 100 is sent as -100 here and as
    // 100 by the forward button.
    if (m_pEditObject)
        m_pEditObject->motorTestRun(int(m_pTestSpeed->value()), -int(m_pStepPulse->value()));
}

void MotorTestDialog::on_btnForward_clicked()
{
    if (m_pEditObject)
        m_pEditObject->motorTestRun(int(m_pTestSpeed->value()), int(m_pStepPulse->value()));
}

void MotorTestDialog::on_btnClose_clicked()
{
    // The caption is reset here, so the second call from hideEvent() finds nothing running and
    // sends no second stop.
    stopIfRunning();
    close();
    emit finished();
}
