/*
 * Edits the values of one motor kind at a time. m_nKind selects the kind and goes into the
 * settings keys, so the same fields serve several sets of values. Showing the page reads the kind
 * and fills the fields; clicking another kind stores it, refills them and sends the block. A
 * finished edit runs store() and then pushBlock(), and the results of the measuring dialogs take
 * the same path through writePulse() and writeFactor().
 */
#include "ui/settings/settingmotorwnd.h"
#include "ui_settingmotorwnd.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "document/facade/editobjectview.h"
#include "ui/settings/motortest2dialog.h"
#include "ui/settings/motortestdialog.h"
#include "ui/settings/settingstestjob.h"

namespace {
constexpr int kLinear = 4; // the linear kind: pulses per mm instead of a diameter

// Kinds 1 and 3 share the diameter field and the per-revolution row. A number that is neither of
// these nor kLinear leaves the rows in updateShow() as they were.
bool rotaryKind(int kind)
{
    return kind == 1 || kind == 3;
}
} // namespace

SettingMotorWnd::SettingMotorWnd(QWidget* parent)
    : SettingPage(parent)
    , ui(new Ui::SettingMotorWnd)
{
    // The fields' and buttons' on_ slots are joined by name.
    ui->setupUi(this);
    // Fetched once: if the facade is not published by now, the pointer stays null and pushBlock()
    // does nothing.
    m_pEditObject = editObject();
    m_pKinds = new QButtonGroup(this);
    m_pKinds->setExclusive(true);
    // The ids are the stored kind numbers, so idClicked hands over the value to store and button()
    // finds the button for a stored kind.
    m_pKinds->addButton(ui->radioTypeRotate, 1);
    m_pKinds->addButton(ui->radioTypeClamp, 3);
    m_pKinds->addButton(ui->radioTypeSlide, kLinear);
    // The pulses-per-mm row takes the per-revolution row's cells; one of the
    // two shows.
    m_perPulseRow = {ui->labelMotor1PerPulse, ui->dspinMotor1PerPulse, ui->labelMotor1PerPulseUnit};
    m_pulseMMRow = {ui->labelMotor1PulseMM, ui->dspinMotor1PulseMM, ui->labelMotor1PulseMMUnit};
    showRow(m_pulseMMRow, false);

    m_pMotorTest = new MotorTestDialog(this);
    m_pMotorTest->hide();
    m_pMotorTest2 = new MotorTest2Dialog(this);
    m_pMotorTest2->hide();
    connect(m_pMotorTest, &MotorTestDialog::writePulse, this, &SettingMotorWnd::writePulse);
    connect(m_pMotorTest2, &MotorTest2Dialog::writeFactor, this, &SettingMotorWnd::writeFactor);
    connect(m_pKinds, &QButtonGroup::idClicked, this, &SettingMotorWnd::radioMotorTypeClicked);
}

SettingMotorWnd::~SettingMotorWnd()
{
    delete ui;
}

void SettingMotorWnd::showRow(const std::array<QWidget*, 3>& row, bool show)
{
    for (QWidget* w : row)
        w->setVisible(show);
}
// With m_nKind 3 a pattern "MOTOR/motor%1..." becomes "MOTOR/motor3...", so m_nKind must be up to
// date before a value is read or stored.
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
        // A stored kind without a button gives null here, and the check mark stays where it was.
        if (QAbstractButton* b = m_pKinds->button(m_nKind))
            b->setChecked(true);
    }
    if (rotaryKind(m_nKind)) {
        ui->labelMotor1Diameter->show();
        ui->dspinMotor1Diameter->show();
        ui->labelMotor1DiameterUnit->setText(QStringLiteral("mm"));
        ui->btnMotorTest->show();
        ui->btnMotorTest2->setText(tr("直径测量"));
        // isVisible() needs the page itself to be shown too, so the rows change places only while
        // it is on screen.
        if (m_pulseMMRow[0]->isVisible()) {
            showRow(m_pulseMMRow, false);
            showRow(m_perPulseRow, true);
        }
    } else if (m_nKind == kLinear) {
        ui->labelMotor1Diameter->hide();
        ui->dspinMotor1Diameter->hide();
        ui->labelMotor1DiameterUnit->setText(QString());
        ui->btnMotorTest->hide();
        ui->btnMotorTest2->setText(tr("毫米脉冲数测量"));
        if (m_perPulseRow[0]->isVisible()) {
            showRow(m_perPulseRow, false);
            showRow(m_pulseMMRow, true);
        }
    }
    // setValue() does not raise editingFinished and setChecked() does not raise clicked, so
    // filling runs none of the storing slots. A value beyond a field's range shows clamped.
    auto value = [this](const char* pattern) { return double(m_pParamManage->readParam(key(pattern)).toFloat()); };
    ui->dspinMotor1PulseMM->setValue(value(SettingKeys::MotorPulseMM));
    ui->dspinMotor1PerPulse->setValue(value(SettingKeys::MotorPerPulse));
    ui->dspinMotor1StepTime->setValue(value(SettingKeys::MotorStepTime));
    ui->dspinMotor1MinSpeed->setValue(value(SettingKeys::MotorMinSpeed));
    ui->dspinMotor1Diameter->setValue(value(SettingKeys::MotorDiameter));
    ui->dspinMotor1MaxSpeed->setValue(value(SettingKeys::MotorMaxSpeed));
    ui->chkMotor1Reverse->setChecked(m_pParamManage->readParam(key(SettingKeys::MotorReverse)).toBool());
    ui->dspinMotor1ReturnSpeed->setValue(value(SettingKeys::MotorReturnSpeed));
    ui->chkMotor1Reverse->setFixedWidth(ui->labelMotor1PerPulse->width());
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
    // Returns at once: while a job or preview runs, the document is given back later from a timer.
    SettingsTestJob::restore(m_pEditObject);
    SettingPage::hideEvent(event);
}

void SettingMotorWnd::radioMotorTypeClicked(int id)
{
    if (m_pParamManage)
        m_pParamManage->setParam(QLatin1String(SettingKeys::MotorType), id);
    // The new kind must be set before updateShow(false), which does not read it from the settings.
    // Going from 1 to 4 refills the fields from the motor4 keys; without that, leaving a field
    // could store kind 1's number under kind 4.
    m_nKind = id;
    updateShow(false);
    pushBlock();
}

// editingFinished comes on Enter and on loss of focus, so leaving the field stores and sends even
// an unchanged value.
void SettingMotorWnd::on_dspinMotor1PerPulse_editingFinished()
{
    store(SettingKeys::MotorPerPulse, ui->dspinMotor1PerPulse->value());
    pushBlock();
}

void SettingMotorWnd::on_dspinMotor1PulseMM_editingFinished()
{
    store(SettingKeys::MotorPulseMM, ui->dspinMotor1PulseMM->value());
    pushBlock();
}

void SettingMotorWnd::on_dspinMotor1MinSpeed_editingFinished()
{
    store(SettingKeys::MotorMinSpeed, ui->dspinMotor1MinSpeed->value());
    pushBlock();
}

void SettingMotorWnd::on_dspinMotor1MaxSpeed_editingFinished()
{
    store(SettingKeys::MotorMaxSpeed, ui->dspinMotor1MaxSpeed->value());
    pushBlock();
}

void SettingMotorWnd::on_dspinMotor1StepTime_editingFinished()
{
    store(SettingKeys::MotorStepTime, ui->dspinMotor1StepTime->value());
    pushBlock();
}

void SettingMotorWnd::on_dspinMotor1Diameter_editingFinished()
{
    store(SettingKeys::MotorDiameter, ui->dspinMotor1Diameter->value());
    pushBlock();
}

void SettingMotorWnd::on_dspinMotor1ReturnSpeed_editingFinished()
{
    store(SettingKeys::MotorReturnSpeed, ui->dspinMotor1ReturnSpeed->value());
    pushBlock();
}

void SettingMotorWnd::on_chkMotor1Reverse_clicked()
{
    store(SettingKeys::MotorReverse, ui->chkMotor1Reverse->isChecked() ? 1 : 0);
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
    ui->dspinMotor1PerPulse->setValue(double(pulse));
    store(SettingKeys::MotorPerPulse, ui->dspinMotor1PerPulse->value());
    pushBlock();
    activateWindow();
}

// The factor corrects the current field value: a diameter of 50 with factor 1.02 becomes 51,
// rounded and clamped by the field. The slot is called directly because setValue() does not raise
// editingFinished.
void SettingMotorWnd::writeFactor(float factor)
{
    if (rotaryKind(m_nKind)) {
        ui->dspinMotor1Diameter->setValue(ui->dspinMotor1Diameter->value() * double(factor));
        on_dspinMotor1Diameter_editingFinished();
    } else {
        ui->dspinMotor1PulseMM->setValue(ui->dspinMotor1PulseMM->value() * double(factor));
        on_dspinMotor1PulseMM_editingFinished();
    }
}
