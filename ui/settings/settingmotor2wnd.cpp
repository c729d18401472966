#include "app/widgets/mainwindowservices.h"
#include "ui/settings/settingmotor2wnd.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/appproperties.h"
#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "document/editobjectview.h"
#include "ui/settings/motortestzdialog.h"
#include "ui/settings/settingsform.h"

namespace {
constexpr int kZ = 2; // the Z axis' number in the motor keys
}

SettingMotor2Wnd::SettingMotor2Wnd(QWidget* parent)
    : SettingPage(parent)
{
    setObjectName(QStringLiteral("SettingMotor2Wnd"));
    setWindowTitle(QStringLiteral("Form"));
    resize(915, 600);
    setFont(SettingsForm::pageFont());
    m_pEditObject = editObject();

    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(tr("Z轴设置"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    outer->addWidget(group);
    outer->addStretch();
    auto* box = new QVBoxLayout(group);
    auto* grid = new QGridLayout;
    box->addLayout(grid);
    auto row = [grid](int r, int c, const char* labelName, const QString& caption, QDoubleSpinBox* spin,
                      const char* unitName, const QString& unit) {
        return SettingsForm::valueRow(grid, r, c, labelName, caption, spin, unitName, unit);
    };
    m_pPulseMM = SettingsForm::number(group, "dspinMotor1PulseMM", 1, 100000, 2, 1, tr("脉冲/mm"), tr("毫米脉冲数"));
    m_pMinSpeed = SettingsForm::number(group, "dspinMotor1MinSpeed", 100, 100000, 0, 100, tr("脉冲/秒"), tr("最小速度"));
    m_pReturnSpeed = SettingsForm::number(group, "dspinMotor1ReturnSpeed", 100, 100000, 0, 100, tr("脉冲/秒"), tr("返回速度"));
    m_pStepTime = SettingsForm::number(group, "dspinMotor1StepTime", 1, 10000, 0, 1, QStringLiteral("ms"), tr("加速时间"));
    m_pMaxSpeed = SettingsForm::number(group, "dspinMotor1MaxSpeed", 100, 100000, 0, 100, tr("脉冲/秒"), tr("最大速度"));
    row(0, 0, "labelMotor1PulseMM", tr("毫米脉冲数"), m_pPulseMM, "labelMotor1PulseMMUnit", tr("脉冲/mm"));
    row(1, 0, "labelMotor1MinSpeed", tr("最小速度"), m_pMinSpeed, "labelMotor1MinSpeedUnit", tr("脉冲/秒"));
    row(2, 0, "labelMotor1ReturnSpeed", tr("返回速度"), m_pReturnSpeed, "labelMotor1ReturnSpeedUnit", tr("脉冲/秒"));
    grid->addWidget(SettingsForm::label(group, "labelMotorTray", tr("托盘模式")), 3, 0);
    m_pTray = new QCheckBox(group);
    m_pTray->setObjectName(QStringLiteral("chkMotorTray"));
    m_pTray->setProperty("type", QStringLiteral("switch"));
    grid->addWidget(m_pTray, 3, 1);
    row(0, 3, "labelMotor1StepTime", tr("加速时间"), m_pStepTime, "labelMotor1StepTimeUnit", QStringLiteral("ms"));
    row(1, 3, "labelMotor1MaxSpeed", tr("最大速度"), m_pMaxSpeed, "labelMotor1MaxSpeedUnit", tr("脉冲/秒"));
    m_pReverse = new QCheckBox(tr("反向"), group);
    m_pReverse->setObjectName(QStringLiteral("chkMotor1Reverse"));
    grid->addWidget(m_pReverse, 2, 3);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(20);
    QFont buttonFont(QStringLiteral("Microsoft YaHei UI"), 15);
    for (auto [name, text] : {std::pair<const char*, QString>{"btnMotorTest", tr("Z轴距离测量")},
                              std::pair<const char*, QString>{"btnZAxis", tr("设置Z轴原点")}}) {
        auto* b = new QPushButton(text, group);
        b->setObjectName(QLatin1String(name));
        b->setFont(buttonFont);
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    bottom->addStretch();
    box->addLayout(bottom);

    m_pMotorTestZ = new MotorTestZDialog(this);
    m_pMotorTestZ->hide();
    connect(m_pMotorTestZ, &MotorTestZDialog::writeFactor, this, &SettingMotor2Wnd::writeFactor);
    QMetaObject::connectSlotsByName(this);
}

void SettingMotor2Wnd::showEvent(QShowEvent* event)
{
    m_pTray->setChecked(GlobalCfg::getInstance()->m_b3DMotorTray);
    if (m_pParamManage) {
        auto value = [this](const char* pattern) {
            return double(m_pParamManage->readParam(QString::fromLatin1(pattern).arg(kZ)).toFloat());
        };
        m_pPulseMM->setValue(value(SettingKeys::MotorPulseMM));
        m_pStepTime->setValue(value(SettingKeys::MotorStepTime));
        m_pMinSpeed->setValue(value(SettingKeys::MotorMinSpeed));
        m_pMaxSpeed->setValue(value(SettingKeys::MotorMaxSpeed));
        m_pReverse->setChecked(
            m_pParamManage->readParam(QString::fromLatin1(SettingKeys::MotorReverse).arg(kZ)).toBool());
        m_pReturnSpeed->setValue(value(SettingKeys::MotorReturnSpeed));
    }
    SettingPage::showEvent(event);
}

void SettingMotor2Wnd::hideEvent(QHideEvent* event)
{
    m_pMotorTestZ->close();
    SettingPage::hideEvent(event);
}

void SettingMotor2Wnd::store(const char* pattern, double value)
{
    if (m_pParamManage)
        m_pParamManage->setParam(QString::fromLatin1(pattern).arg(kZ), value);
    if (m_pEditObject)
        m_pEditObject->setMotorParam();
}

void SettingMotor2Wnd::on_dspinMotor1PulseMM_editingFinished()
{
    store(SettingKeys::MotorPulseMM, m_pPulseMM->value());
}

void SettingMotor2Wnd::on_dspinMotor1MinSpeed_editingFinished()
{
    store(SettingKeys::MotorMinSpeed, m_pMinSpeed->value());
}

void SettingMotor2Wnd::on_dspinMotor1MaxSpeed_editingFinished()
{
    store(SettingKeys::MotorMaxSpeed, m_pMaxSpeed->value());
}

void SettingMotor2Wnd::on_dspinMotor1StepTime_editingFinished()
{
    store(SettingKeys::MotorStepTime, m_pStepTime->value());
}

void SettingMotor2Wnd::on_dspinMotor1ReturnSpeed_editingFinished()
{
    store(SettingKeys::MotorReturnSpeed, m_pReturnSpeed->value());
}

void SettingMotor2Wnd::on_chkMotor1Reverse_clicked()
{
    store(SettingKeys::MotorReverse, m_pReverse->isChecked() ? 1 : 0);
}

void SettingMotor2Wnd::on_chkMotorTray_clicked()
{
    if (!m_pParamManage)
        return;
    GlobalCfg::getInstance()->m_b3DMotorTray = m_pTray->isChecked();
    // Not part of the motor block: stored only.
    m_pParamManage->setParam(QLatin1String(SettingKeys::MotorTray), m_pTray->isChecked() ? 1 : 0);
}

void SettingMotor2Wnd::on_btnMotorTest_clicked()
{
    m_pMotorTestZ->setSpeed(m_pReturnSpeed->value());
    m_pMotorTestZ->show();
}

void SettingMotor2Wnd::on_btnZAxis_clicked()
{
    if (MainWindowServices* mw = MainWindowServices::published())
        mw->popupCommonZAxisSet(true);
}

void SettingMotor2Wnd::writeFactor(float factor)
{
    m_pPulseMM->setValue(m_pPulseMM->value() * double(factor));
    on_dspinMotor1PulseMM_editingFinished();
}
