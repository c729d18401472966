#include "ui/settings/settingmotorwnd.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "document/editobjectview.h"
#include "ui/settings/motortest2dialog.h"
#include "ui/settings/motortestdialog.h"
#include "ui/settings/settingsform.h"
#include "ui/settings/settingstestjob.h"

namespace {
constexpr int kLinear = 4; // the linear kind: pulses per mm instead of a diameter

bool rotaryKind(int kind)
{
    return kind == 1 || kind == 3;
}
} // namespace

SettingMotorWnd::SettingMotorWnd(QWidget* parent)
    : SettingPage(parent)
{
    setObjectName(QStringLiteral("SettingMotorWnd"));
    setWindowTitle(QStringLiteral("Form"));
    resize(915, 600);
    setFont(SettingsForm::pageFont());
    m_pEditObject = editObject();

    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(tr("扩展轴设置"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    outer->addWidget(group);
    outer->addStretch();
    auto* box = new QVBoxLayout(group);

    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(SettingsForm::label(group, "labelMotorType", tr("扩展轴类型")));
    m_pKinds = new QButtonGroup(this);
    m_pKinds->setExclusive(true);
    const std::pair<const char*, QString> kinds[3] = {
        {"radioTypeRotate", tr("旋转轴")}, {"radioTypeClamp", tr("夹具")}, {"radioTypeSlide", tr("平移轴")}};
    const int ids[3] = {1, 3, 4};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(kinds[i].second, group);
        r->setObjectName(QLatin1String(kinds[i].first));
        m_pKinds->addButton(r, ids[i]);
        kindRow->addWidget(r);
    }
    kindRow->addStretch();
    box->addLayout(kindRow);

    auto* grid = new QGridLayout;
    box->addLayout(grid);
    auto row = [grid](int r, int c, const char* labelName, const QString& caption, QDoubleSpinBox* spin,
                      const char* unitName, const QString& unit) {
        return SettingsForm::valueRow(grid, r, c, labelName, caption, spin, unitName, unit);
    };
    m_pPerPulse = SettingsForm::number(group, "dspinMotor1PerPulse", 100, 100000, 0, 100, tr("脉冲"), tr("每转脉冲"));
    m_pPulseMM = SettingsForm::number(group, "dspinMotor1PulseMM", 10, 100000, 2, 10, tr("脉冲/mm"), tr("毫米脉冲数"));
    m_pMinSpeed = SettingsForm::number(group, "dspinMotor1MinSpeed", 100, 100000, 0, 100, tr("脉冲/秒"), tr("最小速度"));
    m_pReturnSpeed = SettingsForm::number(group, "dspinMotor1ReturnSpeed", 100, 100000, 0, 100, tr("脉冲/秒"), tr("返回速度"));
    m_pStepTime = SettingsForm::number(group, "dspinMotor1StepTime", 1, 10000, 0, 1, QStringLiteral("ms"), tr("加速时间"));
    m_pMaxSpeed = SettingsForm::number(group, "dspinMotor1MaxSpeed", 100, 100000, 0, 100, tr("脉冲/秒"), tr("最大速度"));
    m_pDiameter = SettingsForm::number(group, "dspinMotor1Diameter", 0.1, 10000, 3, 0.1, QStringLiteral("mm"), tr("物体直径"));
    m_pDiameter->setSingleStep(10);
    auto perPulse = row(0, 0, "labelMotor1PerPulse", tr("每转脉冲"), m_pPerPulse, "labelMotor1PerPulseUnit", tr("脉冲"));
    // The pulses-per-mm row takes the same cells; one of the two shows.
    auto pulseMM = row(0, 0, "labelMotor1PulseMM", tr("毫米脉冲数"), m_pPulseMM, "labelMotor1PulseMMUnit", tr("脉冲/mm"));
    row(1, 0, "labelMotor1MinSpeed", tr("最小速度"), m_pMinSpeed, "labelMotor1MinSpeedUnit", tr("脉冲/秒"));
    row(2, 0, "labelMotor1ReturnSpeed", tr("返回速度"), m_pReturnSpeed, "labelMotor1ReturnSpeedUnit", tr("脉冲/秒"));
    row(0, 3, "labelMotor1StepTime", tr("加速时间"), m_pStepTime, "labelMotor1StepTimeUnit", QStringLiteral("ms"));
    row(1, 3, "labelMotor1MaxSpeed", tr("最大速度"), m_pMaxSpeed, "labelMotor1MaxSpeedUnit", tr("脉冲/秒"));
    auto diameter = row(2, 3, "labelMotor1Diameter", tr("物体直径"), m_pDiameter, "labelMotor1DiameterUnit",
                        QStringLiteral("mm"));
    for (int i = 0; i < 3; ++i) {
        m_perPulseRow[i] = perPulse[size_t(i)];
        m_pulseMMRow[i] = pulseMM[size_t(i)];
    }
    showRow(m_pulseMMRow, false);
    m_pPerPulseLabel = static_cast<QLabel*>(perPulse[0]);
    m_pDiameterLabel = static_cast<QLabel*>(diameter[0]);
    m_pDiameterUnit = static_cast<QLabel*>(diameter[2]);

    auto* bottom = new QHBoxLayout;
    m_pReverse = new QCheckBox(tr("反向"), group);
    m_pReverse->setObjectName(QStringLiteral("chkMotor1Reverse"));
    bottom->addWidget(m_pReverse);
    m_pBtnTest = new QPushButton(tr("每转脉冲测量"), group);
    m_pBtnTest->setObjectName(QStringLiteral("btnMotorTest"));
    m_pBtnTest2 = new QPushButton(tr("直径测量"), group);
    m_pBtnTest2->setObjectName(QStringLiteral("btnMotorTest2"));
    for (QPushButton* b : {m_pBtnTest, m_pBtnTest2}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    bottom->addStretch();
    box->addLayout(bottom);

    m_pMotorTest = new MotorTestDialog(this);
    m_pMotorTest->hide();
    m_pMotorTest2 = new MotorTest2Dialog(this);
    m_pMotorTest2->hide();
    connect(m_pMotorTest, &MotorTestDialog::writePulse, this, &SettingMotorWnd::writePulse);
    connect(m_pMotorTest2, &MotorTest2Dialog::writeFactor, this, &SettingMotorWnd::writeFactor);
    connect(m_pKinds, &QButtonGroup::idClicked, this, &SettingMotorWnd::radioMotorTypeClicked);
    QMetaObject::connectSlotsByName(this);
}

void SettingMotorWnd::showRow(QWidget* const* row, bool show)
{
    for (int i = 0; i < 3; ++i)
        row[i]->setVisible(show);
}

QString SettingMotorWnd::key(const char* pattern) const
{
    return QString::fromLatin1(pattern).arg(m_nKind);
}

void SettingMotorWnd::store(const char* pattern, double value)
{
    if (m_pParamManage)
        m_pParamManage->setParam(key(pattern), value);
}

void SettingMotorWnd::pushBlock()
{
    if (m_pEditObject)
        m_pEditObject->setMotorParam();
}

void SettingMotorWnd::updateShow(bool fromSettings)
{
    if (!m_pParamManage)
        return;
    if (fromSettings) {
        m_nKind = m_pParamManage->readParam(QLatin1String(SettingKeys::MotorType)).toInt();
        if (QAbstractButton* b = m_pKinds->button(m_nKind))
            b->setChecked(true);
    }
    if (rotaryKind(m_nKind)) {
        m_pDiameterLabel->show();
        m_pDiameter->show();
        m_pDiameterUnit->setText(QStringLiteral("mm"));
        m_pBtnTest->show();
        m_pBtnTest2->setText(tr("直径测量"));
        if (m_pulseMMRow[0]->isVisible()) {
            showRow(m_pulseMMRow, false);
            showRow(m_perPulseRow, true);
        }
    } else if (m_nKind == kLinear) {
        m_pDiameterLabel->hide();
        m_pDiameter->hide();
        m_pDiameterUnit->setText(QString());
        m_pBtnTest->hide();
        m_pBtnTest2->setText(tr("毫米脉冲数测量"));
        if (m_perPulseRow[0]->isVisible()) {
            showRow(m_perPulseRow, false);
            showRow(m_pulseMMRow, true);
        }
    }
    auto value = [this](const char* pattern) { return double(m_pParamManage->readParam(key(pattern)).toFloat()); };
    m_pPulseMM->setValue(value(SettingKeys::MotorPulseMM));
    m_pPerPulse->setValue(value(SettingKeys::MotorPerPulse));
    m_pStepTime->setValue(value(SettingKeys::MotorStepTime));
    m_pMinSpeed->setValue(value(SettingKeys::MotorMinSpeed));
    m_pDiameter->setValue(value(SettingKeys::MotorDiameter));
    m_pMaxSpeed->setValue(value(SettingKeys::MotorMaxSpeed));
    m_pReverse->setChecked(m_pParamManage->readParam(key(SettingKeys::MotorReverse)).toBool());
    m_pReturnSpeed->setValue(value(SettingKeys::MotorReturnSpeed));
    m_pReverse->setFixedWidth(m_pPerPulseLabel->width());
}

void SettingMotorWnd::showEvent(QShowEvent* event)
{
    SettingPage::showEvent(event);
    updateShow(true);
}

void SettingMotorWnd::hideEvent(QHideEvent* event)
{
    m_pMotorTest->close();
    m_pMotorTest2->close();
    SettingsTestJob::restore(m_pEditObject);
    SettingPage::hideEvent(event);
}

void SettingMotorWnd::radioMotorTypeClicked(int id)
{
    if (m_pParamManage)
        m_pParamManage->setParam(QLatin1String(SettingKeys::MotorType), id);
    m_nKind = id;
    updateShow(false);
    pushBlock();
}

void SettingMotorWnd::on_dspinMotor1PerPulse_editingFinished()
{
    store(SettingKeys::MotorPerPulse, m_pPerPulse->value());
    pushBlock();
}

void SettingMotorWnd::on_dspinMotor1PulseMM_editingFinished()
{
    store(SettingKeys::MotorPulseMM, m_pPulseMM->value());
    pushBlock();
}

void SettingMotorWnd::on_dspinMotor1MinSpeed_editingFinished()
{
    store(SettingKeys::MotorMinSpeed, m_pMinSpeed->value());
    pushBlock();
}

void SettingMotorWnd::on_dspinMotor1MaxSpeed_editingFinished()
{
    store(SettingKeys::MotorMaxSpeed, m_pMaxSpeed->value());
    pushBlock();
}

void SettingMotorWnd::on_dspinMotor1StepTime_editingFinished()
{
    store(SettingKeys::MotorStepTime, m_pStepTime->value());
    pushBlock();
}

void SettingMotorWnd::on_dspinMotor1Diameter_editingFinished()
{
    store(SettingKeys::MotorDiameter, m_pDiameter->value());
    pushBlock();
}

void SettingMotorWnd::on_dspinMotor1ReturnSpeed_editingFinished()
{
    store(SettingKeys::MotorReturnSpeed, m_pReturnSpeed->value());
    pushBlock();
}

void SettingMotorWnd::on_chkMotor1Reverse_clicked()
{
    store(SettingKeys::MotorReverse, m_pReverse->isChecked() ? 1 : 0);
    pushBlock();
}

void SettingMotorWnd::on_btnMotorTest_clicked()
{
    m_pMotorTest->show();
}

void SettingMotorWnd::on_btnMotorTest2_clicked()
{
    m_pMotorTest2->show();
}

void SettingMotorWnd::writePulse(long pulse)
{
    // What is stored is what the field shows (the dialog hands in counts
    // inside the field's range only).
    m_pPerPulse->setValue(double(pulse));
    store(SettingKeys::MotorPerPulse, m_pPerPulse->value());
    pushBlock();
    activateWindow();
}

void SettingMotorWnd::writeFactor(float factor)
{
    if (rotaryKind(m_nKind)) {
        m_pDiameter->setValue(m_pDiameter->value() * double(factor));
        on_dspinMotor1Diameter_editingFinished();
    } else {
        m_pPulseMM->setValue(m_pPulseMM->value() * double(factor));
        on_dspinMotor1PulseMM_editingFinished();
    }
}
