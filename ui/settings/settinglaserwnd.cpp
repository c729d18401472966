/*
 * Switches a test emission on and off and corrects the active source's power limit from a measured
 * value. Commands take one of two routes, chosen by the device type at each press. m_bLaserOn
 * remembers that an emission was started here, and m_bOffOwed that the link dropped meanwhile;
 * they decide whether an off command goes out on leaving the page or once the link is back.
 */
#include "ui/settings/settinglaserwnd.h"
#include "ui_settinglaserwnd.h"

#include <QDoubleSpinBox>
#include <QLabel>

#include <cmath>

#include "app/services/devicetype.h"
#include "app/services/lasertype.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "document/facade/editobjectview.h"
#include "link/machinecontrols.h"
#include "link/serialcontrol.h"

namespace {
constexpr int kMaxPowerTenths = 1000; // 100 % in tenths
}

SettingLaserWnd::SettingLaserWnd(QWidget* parent)
    : SettingPage(parent)
    , ui(new Ui::SettingLaserWnd)
{
    ui->setupUi(this);
    // The laser-on command carries the frequency in Hz in 16 bits.
    ui->spinLaserFreq->setMaximum(std::floor(MachineControls::kMaxLaserKHz));
    // The laser-on call of this page takes frequency, power and time but no pulse width.
    ui->lblLaserPulseWidth->hide();
    ui->spinLaserPulseWidth->hide();
}

SettingLaserWnd::~SettingLaserWnd()
{
    delete ui;
}

// Both fiber types share the IPG limit. The blue diode and unknown types keep the initial "Blue".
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

// Scales the stored percentage by target over measured, in tenths, and cuts the result to whole
// percent. Stored 50 with target 20 and measured 16 gives 500 * 1.25 = 625 tenths, so 62. Stored
// 90 with 30 and 20 gives 1350, capped at 1000, so 100.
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
        // Entered once, at the first show that finds an edit object, so the status signal is
        // connected a single time.
        if (m_pEditObject) {
            if (m_pEditObject->getDevType() == DevType::Gcode) {
                for (QWidget* w : std::initializer_list<QWidget*>{ui->lblLaserFreq, ui->spinLaserFreq,
                                                                  ui->lblLaserPulseWidth, ui->spinLaserPulseWidth,
                                                                  ui->lblTestTime, ui->spinTestTime, ui->lblNote})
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
        // Kept apart from m_bLaserOn, which hiding the page clears: the off command is then still
        // sent when the link returns.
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
        m_pEditObject->GRBLDevLaserOn(float(ui->spinLaserPower->value()));
        m_bLaserOn = true;
        return;
    }
    const OpResult r = m_pEditObject->laserOn(float(ui->spinLaserFreq->value()), float(ui->spinLaserPower->value()),
                                              long(ui->spinTestTime->value()));
    if (!r) {
        notice(r.reason);
        return;
    }
    // A refused start has returned above, so it leaves no emission to switch off later.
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
    m_pParamManage->setParam(key, correctedMaxPower(stored, ui->spinTargetPower->value(), ui->spinRealPower->value()));
    if (m_pEditObject)
        m_pEditObject->setLaserParam();
}
