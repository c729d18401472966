/*
 * Moves the Z axis by a test distance, converted to pulses with the stored pulses per mm, and
 * derives a correction factor from the distance measured. Both test buttons go through move(),
 * which differs only in sign and refuses while marking is in progress. The write button closes the
 * dialog before emitting the factor.
 */
#include "ui/settings/motortestzdialog.h"

#include <QDoubleSpinBox>
#include <QPushButton>

#include <cmath>

#include "app/services/parammanage.h"
#include "document/facade/editobjectview.h"

namespace {
constexpr int kDefaultSpeed = 10000; // pulses per second, for a speed of 0 or less
}

MotorTestZDialog::MotorTestZDialog(QWidget* parent)
    : MotorMeasureDialog(parent)
{
    setObjectName(QStringLiteral("MotorTestZDialog"));
    resize(431, 284);
    setTitleText(tr("Z轴距离测量"));
    m_pSpeed = addRow("dspinSpeed", tr("移动速度"), tr("脉冲/秒"), 100, 100000, 0, 100);
    m_pTestLen = addRow("dspinTestLineLen", tr("测试距离"), QStringLiteral("mm"), 0, 100000, 1, 50);
    m_pRealLen = addRow("dspinRealLineLen", tr("实测距离"), QStringLiteral("mm"), 0, 100000, 1, 50);
    addButton("btnStartTest", tr("上升测试"));
    addButton("btnStartTestDown", tr("下降测试"));
    addButton("btnWrite", tr("写入"));
    addButton("btnForward", tr("前进"))->hide();
    addButton("btnBackward", tr("后退"))->hide();
    QMetaObject::connectSlotsByName(this);
}

void MotorTestZDialog::setSpeed(double speed)
{
    // The box limits the value to its range of 100 to 100000, so a speed of 50 becomes 100.
    m_pSpeed->setValue(speed);
}

void MotorTestZDialog::showEvent(QShowEvent* event)
{
    activateWindow();
    MotorMeasureDialog::showEvent(event);
}

// Within this class the name hides QWidget::move(), so positioning the window from here needs the
// qualified name.
void MotorTestZDialog::move(int sign)
{
    if (!m_pEditObject || !m_pParamManage)
        return;
    if (m_pEditObject->isMarking()) {
        tell(tr("正在标刻中!"));
        return;
    }
    int speed = int(m_pSpeed->value());
    if (speed <= 0)
        speed = kDefaultSpeed;
    // The fraction of a pulse is dropped: 0.3 mm at 12 pulses per mm is 3.6 and gives 3, sent as 3
    // for up and -3 for down.
    const int pulses = int(std::trunc(m_pTestLen->value() * double(m_pParamManage->getMotor2PulseMM())));
    m_pEditObject->motorZ(speed, sign * pulses);
}

void MotorTestZDialog::on_btnStartTest_clicked()
{
    move(1);
}

void MotorTestZDialog::on_btnStartTestDown_clicked()
{
    move(-1);
}

void MotorTestZDialog::on_btnWrite_clicked()
{
    const double test = m_pTestLen->value();
    const double real = m_pRealLen->value();
    // Equal distances need no correction, and the dialog stays open. This check comes first, so
    // two zeros also end here without a message.
    if (real == test)
        return;
    // Either distance 0 gives no usable ratio (0 or unbounded).
    if (real <= 0 || test <= 0) {
        tell(tr("测试距离和实测距离必须大于0!"));
        return;
    }
    close();
    // If 50 mm were asked for and 40 mm measured, the factor is 1.25: each mm needs more pulses.
    emit writeFactor(float(test / real));
}

void MotorTestZDialog::on_btnClose_clicked()
{
    close();
}
