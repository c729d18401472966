/*
 * Edits the deep-marking settings and jogs the machine's Z axis. Showing the dialog reloads the
 * fields from the parameter store, then applies three rules that enable or grey out the widgets
 * belonging to each switch. While the start Z switch is on and a device is connected, a timer
 * copies the machine's position into the current Z field. A save button writes its own group of
 * parameters and then asks the main window to save; the move speed is stored as soon as its field
 * is finished.
 */
#include "app/widgets/mainwindowservices.h"
#include "ui/settings/customdeepmarkset.h"
#include "ui_customdeepmarkset.h"

#include <QCheckBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "app/services/appproperties.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "document/facade/editobjectview.h"
#include "link/serialcontrol.h"
#include "ui/mark/markpagewnd.h"

namespace {
constexpr int kReadOutMs = 1000;
} // namespace

CustomDeepMarkSet::CustomDeepMarkSet(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::CustomDeepMarkSet)
{
    // The switches', fields' and buttons' on_ slots are joined by name.
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    // Two sentences, each translated on its own.
    ui->labelZControl->setText(tr("点击[上升][下降]等按钮移动当前Z坐标") + QLatin1Char('\n')
                               + tr("保存时把当前Z坐标设置为起始Z坐标"));
    ui->labelDelayOutOpen->setText(tr("输出开延时(ms):") + QLatin1Char('\n') + tr("正数延时开,负数提前开"));
    ui->labelDelayOutClose->setText(tr("输出关延时(ms):") + QLatin1Char('\n') + tr("正数延时关,不支持负数"));
    // Each list holds the widgets that one switch enables. The switches themselves are left out,
    // so one that is off can still be turned on again.
    m_listDeep = {ui->labelDeep, ui->dspinDeep, ui->labelStepDeep, ui->dspinStepDeep};
    m_listZControls = {ui->labelStartZ, ui->labelCurZ,        ui->labelZControl,    ui->labelMoveStep,
                       ui->dspinMoveStep, ui->toolBtnFoucsUp, ui->toolBtnMoveReset, ui->toolBtnFoucsDown};
    m_listDelay = {ui->labelDelayOutOpen, ui->dspinDelayOutOpen, ui->labelDelayOutClose, ui->dspinDelayOutClose};

    // Left stopped here: applyStartZRule decides when it runs.
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kReadOutMs);
    connect(m_pTimer, &QTimer::timeout, this, &CustomDeepMarkSet::updateZDisplay);
}

CustomDeepMarkSet::~CustomDeepMarkSet()
{
    // Frees the struct of widget pointers; the widgets are children of the dialog and Qt deletes
    // them with it.
    delete ui;
}

void CustomDeepMarkSet::showEvent(QShowEvent* event)
{
    // Looked up on showing rather than in the constructor, and tried again at a later show while
    // still null.
    if (!m_pParamManage)
        m_pParamManage = AppProperty::objectOf<ParamManage>(AppProperty::ParamManagePtr);
    if (!m_pEditObject)
        m_pEditObject = AppProperty::objectOf<EditObjectView>(AppProperty::EditObjectPtr);
    if (m_pParamManage) {
        // Values pass through float, so a stored 0.1 arrives as about 0.1000000015 and the spin
        // box rounds it to its own decimals.
        auto number = [this](const char* key) { return double(m_pParamManage->readParam(QLatin1String(key)).toFloat()); };
        auto flag = [this](const char* key) { return m_pParamManage->readParam(QLatin1String(key)).toBool(); };
        ui->dspinMoveSpeed->setValue(number(SettingKeys::MotorCustomSpeed));
        ui->chkDeepMode->setChecked(flag(SettingKeys::MotorCustomDeepEnable));
        ui->dspinDeep->setValue(number(SettingKeys::MotorDeep));
        ui->dspinStepDeep->setValue(number(SettingKeys::MotorStepDeep));
        ui->chkStartZ->setChecked(flag(SettingKeys::MotorCustomStartZEnable));
        ui->dspinStartZ->setValue(number(SettingKeys::MotorCustomStartZ));
        ui->chkDelayOut->setChecked(flag(SettingKeys::MotorCustomDelayOutEnable));
        ui->dspinDelayOutOpen->setValue(number(SettingKeys::MotorCustomDelayOutOpen));
        ui->dspinDelayOutClose->setValue(number(SettingKeys::MotorCustomDelayOutClose));
    }
    // setChecked emits no clicked signal, so the switch slots have not run for the loaded values.
    // The rules are applied by hand, after the switches are set.
    applyDeepRule();
    applyStartZRule();
    applyDelayRule();
    QDialog::showEvent(event);
}

void CustomDeepMarkSet::hideEvent(QHideEvent* event)
{
    // No polling while the dialog is hidden; the next show restarts it through applyStartZRule if
    // its conditions hold.
    m_pTimer->stop();
    QDialog::hideEvent(event);
}

void CustomDeepMarkSet::applyDeepRule()
{
    for (QWidget* w : m_listDeep)
        w->setEnabled(ui->chkDeepMode->isChecked());
}

void CustomDeepMarkSet::applyDelayRule()
{
    for (QWidget* w : m_listDelay)
        w->setEnabled(ui->chkDelayOut->isChecked());
}

void CustomDeepMarkSet::applyStartZRule()
{
    // Three cases: switch off, no hint and grey controls; on without a device, the hint shows and
    // the controls stay grey; on with a device, no hint, live controls and polling. A null
    // m_pEditObject counts as not connected.
    const bool checked = ui->chkStartZ->isChecked();
    const bool connected = m_pEditObject && !m_pEditObject->getCurConnectDev().isEmpty();
    ui->labelConnect->setVisible(checked && !connected);
    ui->labelConnect->setEnabled(checked);
    for (QWidget* w : m_listZControls)
        w->setEnabled(checked && connected);
    if (checked && connected)
        m_pTimer->start();
    else
        m_pTimer->stop();
}

void CustomDeepMarkSet::on_chkDeepMode_clicked()
{
    applyDeepRule();
}

void CustomDeepMarkSet::on_chkStartZ_clicked()
{
    applyStartZRule();
}

void CustomDeepMarkSet::on_chkDelayOut_clicked()
{
    applyDelayRule();
}

void CustomDeepMarkSet::updateZDisplay()
{
    qDebug() << "updateZDisplay";
    if (!m_pEditObject)
        return;
    const QVariantMap xyz = m_pEditObject->getParamDataMap(SerialControl::PARAM_XYZ);
    // Without bReadFlag the field keeps what it shows, rather than dropping to the 0 that a
    // missing z would read as.
    if (xyz.value(QStringLiteral("bReadFlag")).toBool())
        ui->dspinCurZ->setValue(double(xyz.value(QStringLiteral("z")).toFloat()));
}

void CustomDeepMarkSet::on_dspinMoveSpeed_editingFinished()
{
    // Goes to the parameter store at once, but without saveDocument.
    storeValue(SettingKeys::MotorCustomSpeed, ui->dspinMoveSpeed->value());
}

void CustomDeepMarkSet::followOnMarkPage()
{
    if (auto* markPage = AppProperty::objectOf<MarkPageWnd>(AppProperty::MarkPageWndPtr))
        markPage->startXYZTimer();
}

void CustomDeepMarkSet::moveZ(float step)
{
    if (!m_pEditObject)
        return;
    // The sign of step is the direction: with 0.5 in the step field, Up passes 0.5 and Down -0.5.
    // The speed comes from the field itself, not from the store.
    m_pEditObject->devMoveControlZ(step, float(ui->dspinMoveSpeed->value()), m_pEditObject->getPreviewPower());
    followOnMarkPage();
}

void CustomDeepMarkSet::on_toolBtnFoucsUp_clicked()
{
    moveZ(float(ui->dspinMoveStep->value()));
}

void CustomDeepMarkSet::on_toolBtnFoucsDown_clicked()
{
    moveZ(-float(ui->dspinMoveStep->value()));
}

void CustomDeepMarkSet::on_toolBtnMoveReset_clicked()
{
    if (!m_pEditObject)
        return;
    m_pEditObject->devMoveControlReset();
    followOnMarkPage();
}

void CustomDeepMarkSet::storeFlag(const char* key, bool on)
{
    // Kept as the number 1 or 0, which showEvent reads back with toBool.
    storeValue(key, on ? 1 : 0);
}

void CustomDeepMarkSet::storeValue(const char* key, double value)
{
    // The pointer is null until a show has found the manager; until then nothing is written.
    if (m_pParamManage)
        m_pParamManage->setParam(QLatin1String(key), value);
}

void CustomDeepMarkSet::saveDocument()
{
    // Callers store their values first, so that the save comes after them. With no main window
    // published, the values stay in the parameter store and no save is requested.
    if (MainWindowServices* mw = MainWindowServices::published())
        mw->saveFile();
}

void CustomDeepMarkSet::on_btnDeepModeSave_clicked()
{
    storeFlag(SettingKeys::MotorCustomDeepEnable, ui->chkDeepMode->isChecked());
    storeValue(SettingKeys::MotorDeep, ui->dspinDeep->value());
    storeValue(SettingKeys::MotorStepDeep, ui->dspinStepDeep->value());
    saveDocument();
}

void CustomDeepMarkSet::on_btnStartZSave_clicked()
{
    // The start Z is the position last read from the machine.
    storeFlag(SettingKeys::MotorCustomStartZEnable, ui->chkStartZ->isChecked());
    // Taken from dspinCurZ; dspinStartZ goes on showing the value loaded at the last show.
    storeValue(SettingKeys::MotorCustomStartZ, ui->dspinCurZ->value());
    saveDocument();
}

void CustomDeepMarkSet::on_btnDelayOutSave_clicked()
{
    storeFlag(SettingKeys::MotorCustomDelayOutEnable, ui->chkDelayOut->isChecked());
    storeValue(SettingKeys::MotorCustomDelayOutOpen, ui->dspinDelayOutOpen->value());
    storeValue(SettingKeys::MotorCustomDelayOutClose, ui->dspinDelayOutClose->value());
    saveDocument();
}

void CustomDeepMarkSet::on_btnWndClose_clicked()
{
    // Hiding also stops the timer through hideEvent. Fields left unsaved are overwritten from the
    // store at the next show.
    hide();
}

void CustomDeepMarkSet::on_btnCancel_clicked()
{
    hide();
}
