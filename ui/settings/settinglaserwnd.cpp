#include "ui/settings/settinglaserwnd.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "app/services/devicetype.h"
#include "app/services/lasertype.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "document/editobjectview.h"
#include "link/machinecontrols.h"
#include "link/serialcontrol.h"
#include "ui/settings/settingsform.h"

namespace {
constexpr int kMaxPowerTenths = 1000; // 100 % in tenths
}

SettingLaserWnd::SettingLaserWnd(QWidget* parent)
    : SettingPage(parent)
{
    setObjectName(QStringLiteral("SettingLaserWnd"));
    setWindowTitle(QStringLiteral("Dialog"));
    resize(860, 600);

    auto* page = new QVBoxLayout(this);
    page->addWidget(SettingsForm::label(this, "label_3", tr("激光测试"), 16, true));
    auto* test = new QGridLayout;
    test->setVerticalSpacing(20);
    test->addWidget(SettingsForm::label(this, "label", tr("激光功率(%)")), 0, 0);
    m_pPower = SettingsForm::number(this, "spinLaserPower", 0, 100, 0, 20);
    test->addWidget(m_pPower, 0, 1);
    QLabel* freqLabel = SettingsForm::label(this, "lblLaserFreq", tr("激光频率(KHz)"));
    test->addWidget(freqLabel, 1, 0);
    // The laser-on command carries the frequency in Hz in 16 bits.
    m_pFreq = SettingsForm::number(this, "spinLaserFreq", 0, std::floor(MachineControls::kMaxLaserKHz), 0, 20);
    test->addWidget(m_pFreq, 1, 1);
    QLabel* pulseLabel = SettingsForm::label(this, "lblLaserPulseWidth", tr("脉冲宽度(ns)"));
    QDoubleSpinBox* pulse = SettingsForm::number(this, "spinLaserPulseWidth", 0, 1000, 0, 0);
    test->addWidget(pulseLabel, 2, 0);
    test->addWidget(pulse, 2, 1);
    pulseLabel->hide();
    pulse->hide();
    QLabel* timeLabel = SettingsForm::label(this, "lblTestTime", tr("测试时间(us)"));
    test->addWidget(timeLabel, 3, 0);
    m_pTime = SettingsForm::number(this, "spinTestTime", 0, 4294967295.0, 0, 1000000);
    test->addWidget(m_pTime, 3, 1);
    QLabel* note = SettingsForm::label(this, "lblNote", tr("注意：时间为0代表长出光"));
    test->addWidget(note, 4, 0, 1, 2);
    auto* laserButtons = new QHBoxLayout;
    for (auto [name, text] : {std::pair<const char*, QString>{"btnCloseLaser", tr("关激光")},
                              std::pair<const char*, QString>{"btnOpenLaser", tr("开激光")}}) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(120);
        b->setAutoDefault(false);
        laserButtons->addWidget(b);
    }
    laserButtons->addStretch();
    test->addLayout(laserButtons, 5, 0, 1, 2);
    page->addLayout(test);
    m_listGalvoOnly = {freqLabel, m_pFreq, pulseLabel, pulse, timeLabel, m_pTime, note};

    page->addWidget(SettingsForm::label(this, "label_4", tr("激光功率校正"), 16, true));
    auto* adjust = new QGridLayout;
    adjust->setVerticalSpacing(20);
    adjust->addWidget(SettingsForm::label(this, "lblTargetPower", tr("目标功率(W)")), 0, 0);
    m_pTarget = SettingsForm::number(this, "spinTargetPower", 0.1, 1000000, 1, 5.0);
    adjust->addWidget(m_pTarget, 0, 1);
    adjust->addWidget(SettingsForm::label(this, "lblRealPower", tr("实测功率(W)")), 1, 0);
    m_pReal = SettingsForm::number(this, "spinRealPower", 0.1, 1000000, 1, 5.0);
    adjust->addWidget(m_pReal, 1, 1);
    auto* write = new QPushButton(tr("写入校正"), this);
    write->setObjectName(QStringLiteral("btnPowerAdjust"));
    write->setMinimumWidth(120);
    write->setFont(SettingsForm::pageFont(15));
    write->setAutoDefault(false);
    adjust->addWidget(write, 2, 0);
    page->addLayout(adjust);
    page->addStretch();
    QMetaObject::connectSlotsByName(this);
}

QString SettingLaserWnd::maxPowerKey(int laserType)
{
    const char* source = "Blue";
    switch (laserType) {
    case LaserType::CO2: source = "CO2"; break;
    case LaserType::Fiber:
    case LaserType::FiberMopa: source = "IPG"; break;
    case LaserType::UV: source = "UV"; break;
    case LaserType::YAG: source = "YAG"; break;
    default: break;
    }
    return QString::fromLatin1(SettingKeys::LaserMaxPower).arg(QLatin1String(source));
}

int SettingLaserWnd::correctedMaxPower(int stored, double target, double measured)
{
    const double product = double(stored * 10) * (target / measured);
    const int tenths = int(qMin(std::trunc(product), double(kMaxPowerTenths)));
    return tenths / 10;
}

void SettingLaserWnd::showEvent(QShowEvent* event)
{
    if (!m_pEditObject) {
        m_pEditObject = editObject();
        if (m_pEditObject) {
            if (m_pEditObject->getDevType() == DevType::Gcode) {
                for (QWidget* w : m_listGalvoOnly)
                    w->hide();
            }
            connect(m_pEditObject->getSerialControl(), &SerialControl::statusChanged, this,
                    &SettingLaserWnd::linkStatusChanged);
        }
    }
    SettingPage::showEvent(event);
}

void SettingLaserWnd::hideEvent(QHideEvent* event)
{
    // No emission is left running once the user has left the test.
    if (m_bLaserOn)
        laserOff();
    SettingPage::hideEvent(event);
}

void SettingLaserWnd::linkStatusChanged(char status)
{
    if (status == 0 && m_bLaserOn) {
        m_bOffOwed = true;
    } else if (status == 1 && m_bOffOwed) {
        // The machine may still be emitting what it was told before the
        // link dropped.
        m_bOffOwed = false;
        laserOff();
    }
}

void SettingLaserWnd::laserOff()
{
    if (!m_pEditObject)
        return;
    if (m_pEditObject->getDevType() == DevType::Gcode)
        m_pEditObject->GRBLDevLaserOff();
    else
        m_pEditObject->laserOff();
    m_bLaserOn = false;
}

void SettingLaserWnd::on_btnOpenLaser_clicked()
{
    if (!m_pEditObject)
        return;
    if (m_pEditObject->getDevType() == DevType::Gcode) {
        m_pEditObject->GRBLDevLaserOn(float(m_pPower->value()));
        m_bLaserOn = true;
        return;
    }
    const OpResult r = m_pEditObject->laserOn(float(m_pFreq->value()), float(m_pPower->value()),
                                              long(m_pTime->value()));
    if (!r) {
        notice(r.reason);
        return;
    }
    m_bLaserOn = true;
}

void SettingLaserWnd::on_btnCloseLaser_clicked()
{
    laserOff();
    m_bOffOwed = false;
}

void SettingLaserWnd::on_btnPowerAdjust_clicked()
{
    if (!m_pParamManage)
        return;
    const int type = m_pParamManage->readParam(QLatin1String(SettingKeys::LaserType)).toInt();
    const QString key = maxPowerKey(type);
    const int stored = m_pParamManage->readParam(key).toInt();
    m_pParamManage->setParam(key, correctedMaxPower(stored, m_pTarget->value(), m_pReal->value()));
    if (m_pEditObject)
        m_pEditObject->setLaserParam();
}
