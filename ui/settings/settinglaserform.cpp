/*
 * Edits the laser source settings and runs a timed test emission. initPageData fills the widgets
 * from the stored parameters, at construction and at each show, and typeStep then fits the shared
 * test fields to the active source. The slots listen to user signals (clicked, activated,
 * editingFinished) that setValue and setChecked do not emit, so a load writes nothing back. An
 * edit is stored first and, in many slots, then pushed with setLaserParam, which is given no
 * values of its own. The test is started by a button and ended by the timer, the close button or
 * hiding the page.
 */
#include "settinglaserform.h"
#include "ui_settinglaserform.h"

#include <QHideEvent>
#include <QShowEvent>
#include <QTabBar>

#include "app/services/appproperties.h"
#include "app/services/lasertype.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "document/facade/editobjectview.h"
#include "ui/mark/markpagewnd.h"

using namespace SettingKeys;

namespace {

// Only a starting value: on_btnOpenLaser_clicked sets the interval from the test time whenever
// that is not 0.
constexpr int kTestTimerMs = 100;
constexpr int kMopaTestPulseNs = 10;
constexpr double kTestPower = 100;

} // namespace

SettingLaserForm::SettingLaserForm(QWidget* parent)
    : SettingPage(parent)
    , ui(new Ui::SettingLaserForm)
{
    ui->setupUi(this);
    // Without the tab bar the user cannot switch tabs by hand; the visible tab follows the chosen
    // source through typeStep.
    ui->tabLaserWidget->tabBar()->hide();
    // The position in this list is what on_cmbBrand_activated stores, with 0 for the first entry.
    // Reordering or inserting entries would change the meaning of saved settings, so new ones
    // belong at the end.
    ui->cmbBrand->addItems({tr("无"), QStringLiteral("INNO"), QStringLiteral("Huaray"), QStringLiteral("DZD"),
                            QStringLiteral("TALON")});
    initPageData();
    m_testTimer.setInterval(kTestTimerMs);
    connect(&m_testTimer, &QTimer::timeout, this, &SettingLaserForm::openLaserTimerTimeout);
    // Hidden from the start, yet initPageData still loads the standby and first-pulse values. A
    // stored YAG type also still opens its tab, although its radio button is not offered.
    for (QWidget* w : {static_cast<QWidget*>(ui->rbtnYAG), static_cast<QWidget*>(ui->groupStandby),
                       static_cast<QWidget*>(ui->groupFirstPulse), static_cast<QWidget*>(ui->groupBox_2),
                       static_cast<QWidget*>(ui->groupBox_14), static_cast<QWidget*>(ui->groupBox_11),
                       static_cast<QWidget*>(ui->groupBoxPreview)})
        w->hide();
}

SettingLaserForm::~SettingLaserForm()
{
    delete ui;
}

// Puts the source name into the pattern's placeholder, which gives each source its own stored
// limits under one pattern.
QString SettingLaserForm::sourceKey(const char* pattern, const char* source) const
{
    return QString::fromLatin1(pattern).arg(QLatin1String(source));
}

// The order matters: the limit boxes are filled before typeStep reads them, and typeStep may tick
// the MOPA box before setMopaPulseVisible looks at it.
void SettingLaserForm::initPageData()
{
    auto integer = [this](const QString& key) { return readParam(key).toInt(); };
    auto flag = [this](const char* key) { return readParam(QLatin1String(key)).toBool(); };
    ui->spinStandbyPeriod->setValue(readParam(QLatin1String(LaserStandbyFrq)).toDouble());
    // The stored number is ten times the one shown: 2 in the field is saved as 20 and divided back
    // to 2 here.
    ui->spinStandbyPulseWidth->setValue(integer(QLatin1String(LaserStandbyPulseWidth)) / 10);
    if (flag(LaserStandbyEnable))
        ui->groupStandby->setChecked(true);
    ui->spinFirstPulseStartPower->setValue(integer(QLatin1String(LaserFirstPulseStartPower)));
    ui->spinFirstPowerAdd->setValue(integer(QLatin1String(LaserFirstPowerAdd)));
    if (flag(LaserFirstPulseEnable))
        ui->groupFirstPulse->setChecked(true);
    ui->spinCO2MinFreq->setValue(integer(sourceKey(LaserMinFreq, "CO2")));
    ui->spinCO2MaxFreq->setValue(integer(sourceKey(LaserMaxFreq, "CO2")));
    ui->spinCO2MaxPower->setValue(integer(sourceKey(LaserMaxPower, "CO2")));
    ui->chkMoAlwayOpen->setChecked(flag(LaserMoAlwayOpen));
    // The opening delay can be edited only while the always-open switch is off, so this has to
    // follow the line that loads the switch.
    ui->spinMoOpenDelay->setEnabled(!ui->chkMoAlwayOpen->isChecked());
    ui->spinMoOpenDelay->setValue(integer(QLatin1String(LaserMoOpenDelay)));
    ui->spinIPGMinFreq->setValue(integer(sourceKey(LaserMinFreq, "IPG")));
    ui->spinIPGMaxFreq->setValue(integer(sourceKey(LaserMaxFreq, "IPG")));
    ui->chkUVPwmPolar->setChecked(flag(LaserPwmPolar));
    ui->chkUVGatePolar->setChecked(flag(LaserGatePolar));
    ui->spinUVMinFreq->setValue(integer(sourceKey(LaserMinFreq, "UV")));
    ui->spinUVMaxFreq->setValue(integer(sourceKey(LaserMaxFreq, "UV")));
    // An index outside the list leaves no current item.
    const int brand = integer(QLatin1String(LaserUVBrand));
    ui->cmbBrand->setCurrentIndex(brand >= 0 && brand < ui->cmbBrand->count() ? brand : -1);
    ui->spinYAGMinFreq->setValue(integer(sourceKey(LaserMinFreq, "YAG")));
    ui->spinYAGMaxFreq->setValue(integer(sourceKey(LaserMaxFreq, "YAG")));
    // Any value but 0 selects the second option; the slots of the two buttons write 0 and 1.
    if (integer(QLatin1String(LaserYAGAnalogMode)) != 0)
        ui->rbtnAnalog10->setChecked(true);
    else
        ui->rbtnAnalog5->setChecked(true);
    ui->spinBlueMinFreq->setValue(integer(sourceKey(LaserMinFreq, "Blue")));
    ui->spinBlueMaxFreq->setValue(integer(sourceKey(LaserMaxFreq, "Blue")));
    ui->spinBlueMaxPower->setValue(integer(sourceKey(LaserMaxPower, "Blue")));
    ui->spinBluePreviewPower->setValue(integer(QLatin1String(LaserPreviewPower)));
    ui->spinBluePreviewFreq->setValue(integer(QLatin1String(LaserPreviewFreq)));

    const int type = integer(QLatin1String(SettingKeys::LaserType));
    // A stored type outside this range skips the step, so the tab and the test fields stay as they
    // were.
    if (type >= LaserType::CO2 && type <= LaserType::BlueDiode)
        typeStep(type, true);
    setMopaPulseVisible();
    ui->chkMopaEnablePW->setChecked(flag(LaserMOPAEnablePulseWidth));
    ui->chkUVEnablePW->setChecked(flag(LaserUVEnablePulseWidth));
    ui->chkInRed->setChecked(flag(LaserInRedLaser));
}

// Picks the boxes that hold the source's limits, then sets up the test fields that all sources
// share. A spin box clamps its value to its range, so below the switch the ranges are set before
// the values. Only CO2 and the blue diode have a power limit box here.
void SettingLaserForm::typeStep(int type, bool loading)
{
    QDoubleSpinBox* minBox = nullptr;
    QDoubleSpinBox* maxBox = nullptr;
    QDoubleSpinBox* powerBox = nullptr;
    double testFreq = 0;
    bool pulse = false;
    switch (type) {
    case LaserType::CO2:
        ui->rbtnCO2->setChecked(true);
        ui->tabLaserWidget->setCurrentWidget(ui->tabCO2);
        minBox = ui->spinCO2MinFreq;
        maxBox = ui->spinCO2MaxFreq;
        powerBox = ui->spinCO2MaxPower;
        testFreq = 10;
        break;
    case LaserType::Fiber:
    case LaserType::FiberMopa:
        ui->rbtnIPG->setChecked(true);
        // On a load the stored type decides the MOPA box. On a click it is the other way round:
        // on_rbtnIPG_clicked has already derived the type from the box.
        if (type == LaserType::FiberMopa && loading)
            ui->chkMopaEnable->setChecked(true);
        ui->tabLaserWidget->setCurrentWidget(ui->tabIPG);
        minBox = ui->spinIPGMinFreq;
        maxBox = ui->spinIPGMaxFreq;
        // Plain fiber starts at 20 either way, while MOPA starts at 20 after a load and at 10
        // after a click.
        testFreq = (type == LaserType::FiberMopa && !loading) ? 10 : 20;
        pulse = type == LaserType::FiberMopa;
        break;
    case LaserType::UV:
        ui->rbtnUV->setChecked(true);
        ui->tabLaserWidget->setCurrentWidget(ui->tabUV);
        minBox = ui->spinUVMinFreq;
        maxBox = ui->spinUVMaxFreq;
        testFreq = 30;
        break;
    case LaserType::YAG:
        ui->rbtnYAG->setChecked(true);
        ui->tabLaserWidget->setCurrentWidget(ui->tabYAG);
        minBox = ui->spinYAGMinFreq;
        maxBox = ui->spinYAGMaxFreq;
        testFreq = 30;
        break;
    case LaserType::BlueDiode:
        ui->rbtnBlue->setChecked(true);
        ui->tabLaserWidget->setCurrentWidget(ui->tabBlue);
        minBox = ui->spinBlueMinFreq;
        maxBox = ui->spinBlueMaxFreq;
        powerBox = ui->spinBlueMaxPower;
        testFreq = 5;
        break;
    default:
        // No limit boxes have been picked for such a type, and the code after the switch
        // dereferences them.
        return;
    }
    // With CO2 limits of 15 and 50, the test value of 10 set below ends up as 15. If the minimum
    // exceeds the maximum, Qt makes the minimum the only legal value.
    ui->spinLaserFreq->setRange(minBox->value(), maxBox->value());
    if (powerBox)
        ui->spinLaserPower->setMaximum(powerBox->value());
    ui->spinLaserFreq->setValue(testFreq);
    ui->spinLaserPulseWidth->setVisible(pulse);
    ui->lblLaserPulseWidth->setVisible(pulse);
    if (pulse)
        ui->spinLaserPulseWidth->setValue(kMopaTestPulseNs);
    // Clamped like the frequency: with a CO2 power limit of 80 the field shows 80, not 100.
    ui->spinLaserPower->setValue(kTestPower);
}

// Goes by the check box and not by the stored type, so the box must be up to date before the call.
void SettingLaserForm::setMopaPulseVisible()
{
    ui->chkMopaEnablePW->setVisible(ui->chkMopaEnable->isChecked());
}

void SettingLaserForm::showEvent(QShowEvent* event)
{
    Q_UNUSED(event);
    // Reloading also replaces what was typed into the test frequency and power when the stored
    // type is a known one, since typeStep sets them afresh.
    initPageData();
}

// The off command goes out at every hide for which there is an edit object, because the page keeps
// no record of whether a test is running.
void SettingLaserForm::hideEvent(QHideEvent* event)
{
    if (EditObjectView* edit = editObject())
        edit->laserOff();
    QWidget::hideEvent(event);
}

void SettingLaserForm::setLaserParam()
{
    if (EditObjectView* edit = editObject())
        edit->setLaserParam();
}

void SettingLaserForm::updateMarkPageWndShow()
{
    // The marking page is looked up at each call, and if there is none the refresh is skipped.
    if (auto* markPage = AppProperty::objectOf<MarkPageWnd>(AppProperty::MarkPageWndPtr))
        markPage->updateShow();
}

// Common path for a click on a source button. The type is stored before the push, and false tells
// typeStep that the user chose it. Clicking the button that is already selected runs this again
// and resets the test fields.
void SettingLaserForm::chooseType(int type)
{
    storeParam(QLatin1String(SettingKeys::LaserType), type);
    typeStep(type, false);
    setLaserParam();
}

void SettingLaserForm::on_rbtnCO2_clicked(bool checked)
{
    if (checked)
        chooseType(LaserType::CO2);
    updateMarkPageWndShow();
}

void SettingLaserForm::on_rbtnIPG_clicked(bool checked)
{
    if (checked) {
        // One radio button stands for two stored types, so coming back to fiber from another
        // source selects MOPA again if its box is still ticked.
        chooseType(ui->chkMopaEnable->isChecked() ? LaserType::FiberMopa : LaserType::Fiber);
        setMopaPulseVisible();
    }
    updateMarkPageWndShow();
}

void SettingLaserForm::on_rbtnUV_clicked(bool checked)
{
    if (checked)
        chooseType(LaserType::UV);
    updateMarkPageWndShow();
}

void SettingLaserForm::on_rbtnYAG_clicked()
{
    if (ui->rbtnYAG->isChecked())
        chooseType(LaserType::YAG);
    updateMarkPageWndShow();
}

void SettingLaserForm::on_rbtnBlue_clicked()
{
    if (ui->rbtnBlue->isChecked())
        chooseType(LaserType::BlueDiode);
    updateMarkPageWndShow();
}

// Stores the type without chooseType, so switching between the two fiber types leaves the test
// frequency and power as the user set them.
void SettingLaserForm::on_chkMopaEnable_clicked()
{
    const bool on = ui->chkMopaEnable->isChecked();
    ui->spinLaserPulseWidth->setVisible(on);
    ui->lblLaserPulseWidth->setVisible(on);
    storeParam(QLatin1String(SettingKeys::LaserType), on ? LaserType::FiberMopa : LaserType::Fiber);
    setMopaPulseVisible();
    setLaserParam();
}

// Writes 1 or 0, which initPageData reads back with toBool.
void SettingLaserForm::storeSwitch(const char* key, bool on)
{
    storeParam(QLatin1String(key), on ? 1 : 0);
}

void SettingLaserForm::on_chkMopaEnablePW_clicked()
{
    storeSwitch(LaserMOPAEnablePulseWidth, ui->chkMopaEnablePW->isChecked());
    setLaserParam();
    updateMarkPageWndShow();
}

void SettingLaserForm::on_chkUVEnablePW_clicked()
{
    storeSwitch(LaserUVEnablePulseWidth, ui->chkUVEnablePW->isChecked());
    setLaserParam();
    updateMarkPageWndShow();
}

void SettingLaserForm::on_chkInRed_clicked()
{
    storeSwitch(LaserInRedLaser, ui->chkInRed->isChecked());
    setLaserParam();
}

void SettingLaserForm::on_chkMoAlwayOpen_clicked(bool checked)
{
    storeSwitch(LaserMoAlwayOpen, checked);
    // Kept in step with initPageData, where a ticked switch locks the delay as well.
    ui->spinMoOpenDelay->setEnabled(!checked);
    setLaserParam();
}

void SettingLaserForm::on_chkUVPwmPolar_clicked(bool checked)
{
    storeSwitch(LaserPwmPolar, checked);
    setLaserParam();
}

void SettingLaserForm::on_chkUVGatePolar_clicked(bool checked)
{
    storeSwitch(LaserGatePolar, checked);
    setLaserParam();
}

void SettingLaserForm::on_groupStandby_clicked()
{
    storeSwitch(LaserStandbyEnable, ui->groupStandby->isChecked());
}

void SettingLaserForm::on_groupFirstPulse_clicked()
{
    storeSwitch(LaserFirstPulseEnable, ui->groupFirstPulse->isChecked());
}

void SettingLaserForm::on_cmbBrand_activated(int index)
{
    storeParam(QLatin1String(LaserUVBrand), index);
}

void SettingLaserForm::on_rbtnAnalog5_clicked()
{
    storeParam(QLatin1String(LaserYAGAnalogMode), 0);
}

void SettingLaserForm::on_rbtnAnalog10_clicked()
{
    storeParam(QLatin1String(LaserYAGAnalogMode), 1);
}

// For keys that are used as they stand. A key with a placeholder for the source name goes through
// sourceKey or one of the two methods below instead.
void SettingLaserForm::storeAndPush(const char* key, QDoubleSpinBox* box)
{
    storeParam(QLatin1String(key), box->value());
    setLaserParam();
}

// Here key is a source name such as CO2, not a complete parameter key. The test frequency field is
// shared by all sources, so the call fits only the source whose tab is showing. Raising the
// minimum to 30 also lifts a test value of 20 to 30.
void SettingLaserForm::storeMinFreq(const char* key, QDoubleSpinBox* box)
{
    storeParam(QString::fromLatin1(LaserMinFreq).arg(QLatin1String(key)), box->value());
    ui->spinLaserFreq->setMinimum(box->value());
    setLaserParam();
}

// Counterpart of storeMinFreq: lowering the maximum to 40 pulls a test value of 60 down to 40.
void SettingLaserForm::storeMaxFreq(const char* key, QDoubleSpinBox* box)
{
    storeParam(QString::fromLatin1(LaserMaxFreq).arg(QLatin1String(key)), box->value());
    ui->spinLaserFreq->setMaximum(box->value());
    setLaserParam();
}

void SettingLaserForm::on_spinCO2MaxPower_editingFinished()
{
    storeParam(sourceKey(LaserMaxPower, "CO2"), ui->spinCO2MaxPower->value());
    setLaserParam();
}

void SettingLaserForm::on_spinCO2MinFreq_editingFinished() { storeMinFreq("CO2", ui->spinCO2MinFreq); }
void SettingLaserForm::on_spinCO2MaxFreq_editingFinished() { storeMaxFreq("CO2", ui->spinCO2MaxFreq); }
void SettingLaserForm::on_spinFirstPulseStartPower_editingFinished() { storeAndPush(LaserFirstPulseStartPower, ui->spinFirstPulseStartPower); }
void SettingLaserForm::on_spinFirstPowerAdd_editingFinished() { storeAndPush(LaserFirstPowerAdd, ui->spinFirstPowerAdd); }
void SettingLaserForm::on_spinStandbyPeriod_editingFinished() { storeAndPush(LaserStandbyFrq, ui->spinStandbyPeriod); }

void SettingLaserForm::on_spinStandbyPulseWidth_editingFinished()
{
    // Kept in tenths of a microsecond.
    storeParam(QLatin1String(LaserStandbyPulseWidth), ui->spinStandbyPulseWidth->value() * 10);
    setLaserParam();
}

void SettingLaserForm::on_spinIPGMinFreq_editingFinished() { storeMinFreq("IPG", ui->spinIPGMinFreq); }
void SettingLaserForm::on_spinIPGMaxFreq_editingFinished() { storeMaxFreq("IPG", ui->spinIPGMaxFreq); }
void SettingLaserForm::on_spinMoOpenDelay_editingFinished() { storeAndPush(LaserMoOpenDelay, ui->spinMoOpenDelay); }
void SettingLaserForm::on_spinUVMinFreq_editingFinished() { storeMinFreq("UV", ui->spinUVMinFreq); }
void SettingLaserForm::on_spinUVMaxFreq_editingFinished() { storeMaxFreq("UV", ui->spinUVMaxFreq); }
void SettingLaserForm::on_spinYAGMinFreq_editingFinished() { storeMinFreq("YAG", ui->spinYAGMinFreq); }
void SettingLaserForm::on_spinYAGMaxFreq_editingFinished() { storeMaxFreq("YAG", ui->spinYAGMaxFreq); }

void SettingLaserForm::on_spinBlueMaxPower_editingFinished()
{
    storeParam(sourceKey(LaserMaxPower, "Blue"), ui->spinBlueMaxPower->value());
    setLaserParam();
}

void SettingLaserForm::on_spinBlueMinFreq_editingFinished() { storeMinFreq("Blue", ui->spinBlueMinFreq); }
void SettingLaserForm::on_spinBlueMaxFreq_editingFinished() { storeMaxFreq("Blue", ui->spinBlueMaxFreq); }
void SettingLaserForm::on_spinBluePreviewFreq_editingFinished() { storeAndPush(LaserPreviewFreq, ui->spinBluePreviewFreq); }
void SettingLaserForm::on_spinBluePreviewPower_editingFinished() { storeAndPush(LaserPreviewPower, ui->spinBluePreviewPower); }

void SettingLaserForm::on_btnOpenLaser_clicked()
{
    const double seconds = ui->spinTestTime->value();
    // A time of 1.5 gives 1500 ms. For 0 no timer is started, which leaves ending the test to the
    // close button or to hiding the page.
    if (seconds != 0) {
        m_testTimer.setInterval(int(seconds * 1000));
        // Starting a timer that is already running restarts it, so a second press gets the full
        // time again.
        m_testTimer.start();
    }
    // -1 goes out as all bits set: no time limit on the machine's side.
    if (EditObjectView* edit = editObject())
        edit->laserOn(float(ui->spinLaserFreq->value()), float(ui->spinLaserPower->value()), -1);
}

void SettingLaserForm::openLaserTimerTimeout()
{
    // QTimer repeats by default; without the stop the off command would be sent again at every
    // interval.
    m_testTimer.stop();
    if (EditObjectView* edit = editObject())
        edit->laserOff();
}

void SettingLaserForm::on_btnCloseLaser_clicked()
{
    if (EditObjectView* edit = editObject())
        edit->laserOff();
}

void SettingLaserForm::on_btnLook_clicked()
{
}
