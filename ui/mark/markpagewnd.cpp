/*
 * Runs the marking page: it shows the selected objects' pen, starts and stops marking and preview,
 * and follows the job until it ends. Start requests from buttons and machine keys pass the same
 * checks before they reach EditObjectView. While a job runs, a timer polls its progress and leads
 * to the finished or failed state. The button captions hold the page's state, so the handlers
 * compare texts to decide what a press means. A second timer reads the position until it comes to
 * rest.
 */
#include "ui/mark/markpagewnd.h"
#include "ui_markpagewnd.h"

#include <QDebug>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>

#include "app/services/appproperties.h"
#include "app/services/devicetype.h"
#include "app/services/globalcfg.h"
#include "app/services/lasertype.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/combobox.h"
#include "app/widgets/messagebox.h"
#include "document/facade/editobjectview.h"
#include "jobs/records/markmode.h"
#include "link/devfault.h"
#include "link/serialcontrol.h"
#include "objects/cobjbase.h"
#include "ui/mark/editparamtabledialog.h"
#include "ui/mark/markpagetexts.h"
#include "ui/mark/motordeepsetdialog.h"
#include "ui/mark/paramtemplatedialog.h"
#include "ui/mark/paramtemplatefile.h"

// The page frame, the refresh and the job control: start, stop, pause,
// preview, the machine's keys, the progress poll and the mark time, the mark
// modes, the position read-out and the enabling by connection state.

namespace {

constexpr int kMarkTickMs = 100;
constexpr int kXYZTickMs = 1000;
constexpr int kXYZRestReadings = 10; // equal readings before the read-out stops
constexpr char kLinkConnected = 1;
constexpr int kKeyMark = 14;
constexpr int kKeyPreview = 15;
constexpr int kBlockXYZ = 24;
constexpr int kBlockMarkTime = 5;
constexpr int kFault3DData = 3; // the job's 3D data could not be parsed

// Fault bits of block 22.
constexpr int kFaultTilt = 1;
// One bit per fault, so they combine: 10 means door and fan together.
constexpr int kFaultDoor = 2;
constexpr int kFaultFlame = 4;
constexpr int kFaultFan = 8;

QString motor1DiameterKey()
{
    return QString::fromLatin1(SettingKeys::MotorDiameter).arg(1);
}

} // namespace

MarkPageWnd::MarkPageWnd(EditObjectView* view, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::MarkPageWnd)
    , m_pEditObjectView(view)
{
    // Comes first, because everything below reaches widgets through ui.
    buildForm();
    connect(m_pEditObjectView, &EditObjectView::triSignal, this, &MarkPageWnd::triSignalSlot);
    // The page follows the link itself: connected enables it, anything else
    // leaves only the pen's parameters editable.
    connect(m_pEditObjectView, &EditObjectView::connectStatusChanged, this, &MarkPageWnd::onConnectStatusChanged);
    connect(m_pEditObjectView, &EditObjectView::devErrorChanged, this, &MarkPageWnd::onDevErrorChanged);

    m_pMarkTimer = new QTimer(this);
    m_pMarkTimer->setInterval(kMarkTickMs);
    connect(m_pMarkTimer, &QTimer::timeout, this, &MarkPageWnd::markTimeOut);
    m_xyzTimer.setInterval(kXYZTickMs);
    connect(&m_xyzTimer, &QTimer::timeout, this, &MarkPageWnd::updateXYZ);

    // The page's own pen table is never shown; the table the user sees is
    // the main window's.
    m_pParamTableDialog = new EditParamTableDialog(m_pEditObjectView, nullptr);
    m_pParamTableDialog->hide();
    connect(m_pParamTableDialog, &EditParamTableDialog::widgetClose, this, &MarkPageWnd::paramDiaClose);
    ui->cmbPen->setIconSize(QSize(64, 32));
    m_pParamTemplateDialog = new ParamTemplateDialog(nullptr);
    m_pParamTemplateDialog->show();
    m_pParamTemplateDialog->hide();
    connect(m_pParamTemplateDialog, &ParamTemplateDialog::widgetClose, this, &MarkPageWnd::paramDiaClose);

    m_pMotorDeepSetDialog = new MotorDeepSetDialog(AppProperty::objectOf<QWidget>(AppProperty::MainWindowPtr));
    m_pMotorDeepSetDialog->hide();

    // Also the test for "no preview is running": the click handlers compare the button's text with
    // this string.
    m_strPreviewCaption = tr("边框预览");
    ui->btnPreview->setText(m_strPreviewCaption);

    ui->groupBox->hide();
    for (QWidget* w : {static_cast<QWidget*>(ui->labelMove), static_cast<QWidget*>(ui->lblMoveStep),
                       static_cast<QWidget*>(ui->spinMoveStep), static_cast<QWidget*>(ui->lblMoveStepUnit),
                       static_cast<QWidget*>(ui->lblMoveCurPos), static_cast<QWidget*>(ui->lblMoveCurPosValue),
                       static_cast<QWidget*>(ui->groupBoxMove), static_cast<QWidget*>(ui->labelFoucs),
                       static_cast<QWidget*>(ui->groupBoxFoucs), static_cast<QWidget*>(ui->labelHLineFoucs)})
        w->hide();
    ui->spacerPosLeft->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui->spacerPosRight->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);

    // Only the modes the page offers stay: single, repeat, extension axis.
    for (int i = MarkMode::Flying; i <= MarkMode::RotaryFlying; ++i) {
        // Looked up by text, since each removal moves the later items up and a mode number no
        // longer matches its index.
        const int at = ui->cmbMarkMode->findText(MarkPageTexts::mode(i), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at >= 0)
            ui->cmbMarkMode->removeItem(at);
    }

    for (QWidget* w : {static_cast<QWidget*>(ui->sliderPower), static_cast<QWidget*>(ui->sliderSpeed),
                       static_cast<QWidget*>(ui->spinRepeatCount), static_cast<QWidget*>(ui->spinMarkPoint),
                       static_cast<QWidget*>(ui->spinDPI), static_cast<QWidget*>(ui->spinPulseWidth)})
        w->setEnabled(false);
    ui->lblDPI->hide();
    ui->spinDPI->hide();
    ui->btnAdjustFocus->hide();
    ui->lblRemainTime->hide();

    // The signal connected above tells of later changes; the state at construction has to be read
    // here.
    setEnableUIButMarkParam(m_pEditObjectView->getSerialControl()->getStatus() == kLinkConnected);
}

MarkPageWnd::~MarkPageWnd()
{
    // Both dialogs were created without a parent, so no Qt parent deletes them. The motor dialog
    // was given the main window as its parent instead.
    delete m_pParamTableDialog;
    delete m_pParamTemplateDialog;
    delete ui;
}

// Looked up afresh at each call and possibly null, so callers test the result.
ParamManage* MarkPageWnd::store() const
{
    return AppProperty::objectOf<ParamManage>(AppProperty::ParamManagePtr);
}

// Without a store the result is an invalid QVariant, which converts to 0, 0.0 or false; the mark
// mode then reads as 0.
QVariant MarkPageWnd::setting(const char* key) const
{
    ParamManage* pm = store();
    return pm ? pm->readParam(QLatin1String(key)) : QVariant();
}

bool MarkPageWnd::isGcodeDevice() const
{
    return m_pEditObjectView->getDevType() == unsigned(DevType::Gcode);
}

// Relative folder of the parameter templates: a fiber laser on a G-code device gives
// "fiber/grbl/". Every type other than LaserType::Fiber takes "blue/".
QString MarkPageWnd::laserFolder() const
{
    QString folder = setting(SettingKeys::LaserType).toInt() == LaserType::Fiber ? QStringLiteral("fiber/")
                                                                                 : QStringLiteral("blue/");
    if (isGcodeDevice())
        folder += QStringLiteral("grbl/");
    return folder;
}

void MarkPageWnd::showEvent(QShowEvent* event)
{
    updateParam();
    updateShow();
    QDialog::showEvent(event);
    activateWindow();
}

void MarkPageWnd::paramDiaClose()
{
    updateParam();
    updateShow();
    activateWindow();
}

void MarkPageWnd::updateShow()
{
    // Setting a value from code emits valueChanged just as a user's edit does. The flag covers the
    // whole refresh so that handlers can tell the two apart; an early return in between would
    // leave it raised.
    m_bUpdating = true;
    const bool gcode = isGcodeDevice();
    for (QWidget* w : {static_cast<QWidget*>(ui->labelMove), static_cast<QWidget*>(ui->lblMoveStep),
                       static_cast<QWidget*>(ui->spinMoveStep), static_cast<QWidget*>(ui->lblMoveStepUnit),
                       static_cast<QWidget*>(ui->groupBoxMove)})
        w->setVisible(gcode);
    ui->spinMoveStep->setValue(setting(SettingKeys::GrblMoveStep).toDouble());

    const bool selected = m_pEditObjectView->getSelCount() > 0;
    for (QWidget* w : {static_cast<QWidget*>(ui->sliderPower), static_cast<QWidget*>(ui->sliderSpeed),
                       static_cast<QWidget*>(ui->spinRepeatCount), static_cast<QWidget*>(ui->spinMarkPoint),
                       static_cast<QWidget*>(ui->spinDPI), static_cast<QWidget*>(ui->spinPulseWidth)})
        w->setEnabled(selected);
    if (selected) {
        // With nothing selected, or with a pen number the combo does not have, the combo keeps its
        // pen and that one is shown.
        const int pen = m_pEditObjectView->getObjectsPen();
        if (pen >= 0 && pen < ui->cmbPen->count())
            ui->cmbPen->setCurrentIndex(pen);
    }

    m_mapPenParam = m_pEditObjectView->getPenParam(ui->cmbPen->currentIndex());
    // Shown as it will be sent: read as the job builders read the pen.
    PenValues values;
    // Falls back to the defaults as a whole, so a failed read cannot leave a mixture of values on
    // the page.
    if (!m_pEditObjectView->getPenValues(ui->cmbPen->currentIndex(), values))
        values = PenValues();
    const double power = values.power;
    // The page shows speed as a percentage: 500 with a maximum of 2000 becomes 25. A pen that
    // already stores a percentage is shown unchanged.
    const double maxSpeed = maxMarkSpeed();
    // A pen without a maximum speed has no percentage to show.
    const double speedPct = values.speedPercent ? values.markSpeed
                                                : (maxSpeed > 0 ? values.markSpeed * 100 / maxSpeed : 0);
    ui->spinMarkPoint->setValue(values.markPoint);
    ui->spinRepeatCount->setValue(values.markCount);
    ui->dspinPower->setValue(power);
    ui->dspinSpeed->setValue(speedPct);
    // The sliders take whole numbers, so 30.5 becomes 30 here. The captions below are made from
    // the sliders' own values and so include their range limits.
    ui->sliderPower->setValue(int(power));
    ui->sliderSpeed->setValue(int(speedPct));
    setSliderCaption(true, ui->sliderPower->value());
    setSliderCaption(false, ui->sliderSpeed->value());

    const int type = m_pEditObjectView->getObjType();
    // Speed and dot time share the place and exclude each other. A selected image or 3D object
    // shows the mark point editor, except on a G-code device, which keeps the speed slider.
    const bool speedApplies = gcode || !selected || (type != CObjBase::TYPE_IMAGE && type != CObjBase::TYPE_3D);
    ui->labelSpeed->setVisible(speedApplies);
    ui->sliderSpeed->setVisible(speedApplies);
    ui->lblMarkPoint->setVisible(!speedApplies);
    ui->spinMarkPoint->setVisible(!speedApplies);

    const int laser = setting(SettingKeys::LaserType).toInt();
    // The pulse width needs both the matching laser type and that type's own switch in the
    // settings.
    const bool pulse = (laser == LaserType::UV && setting(SettingKeys::LaserUVEnablePulseWidth).toBool())
                       || (laser == LaserType::FiberMopa && setting(SettingKeys::LaserMOPAEnablePulseWidth).toBool());
    ui->lblPulseWidth->setVisible(pulse);
    ui->spinPulseWidth->setVisible(pulse);
    ui->spinPulseWidth->setValue(values.pulseWidth);
    // A UV laser that marks by pulse width has no power slider.
    const bool powerShown = !(laser == LaserType::UV && pulse);
    ui->labelPower->setVisible(powerShown);
    ui->sliderPower->setVisible(powerShown);

    const int mode = setting(SettingKeys::MarkMode).toInt();
    // A stored mode that was removed from the combo is not found, and the current item then stays.
    const int at = ui->cmbMarkMode->findText(MarkPageTexts::mode(mode), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
        ui->cmbMarkMode->setCurrentIndex(at);

    ui->dspinMotor1Diameter->setValue(store() ? store()->readParam(motor1DiameterKey()).toDouble() : 0.0);
    updateModeButton(mode);
    ui->lblMotor1Diameter->hide();
    ui->dspinMotor1Diameter->hide();
    ui->lblMotor1DiameterUnit->hide();
    ui->lblType->setText(laser == LaserType::Fiber ? QStringLiteral("1064nm") : QStringLiteral("455nm"));
    m_bUpdating = false;
}

void MarkPageWnd::updateParam()
{
    // Saved before clear() empties the combo, so the user's template can be selected again after
    // the list is rebuilt.
    const QString remembered = ui->cmbMode->currentText();
    ui->cmbMode->clear();
    ui->cmbMode->addItem(tr("自定义"));
    const QDir dir(ParamTemplateFile::folderPath(laserFolder()));
    if (dir.exists()) {
        for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted))
            ui->cmbMode->addItem(name);
    }
    const int at = ui->cmbMode->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Entry 0 is the custom one. A template whose file is gone gives -1 and falls back to it.
    ui->cmbMode->setCurrentIndex(at > 0 ? at : 0);
}

// ---- job control -------------------------------------------------------

void MarkPageWnd::refuse(const QString& text, bool yesButton)
{
    const QMessageBox::StandardButton button = yesButton ? QMessageBox::Yes : QMessageBox::Ok;
    showInformation(nullptr, tr("提示"), text, button, button);
    activateWindow();
}

bool MarkPageWnd::documentHasContent()
{
    if (m_pEditObjectView->getObjCount(1) > 0)
        return true;
    refuse(tr("内容为空!"));
    return false;
}

bool MarkPageWnd::faultsAllowStart()
{
    if (!isGcodeDevice())
        return true;
    // Decided on the machine's answer to this request, never on bits it
    // reported earlier: a door opened since then must stop the start.
    const int bits = m_pEditObjectView->readErrorParamFresh(kFaultReadMs);
    // The two special answers are handled before the bit tests, because they are not sets of fault
    // bits.
    if (bits == EditObjectView::ErrorParamNoLink)
        return true; // the start itself reports the missing link
    if (bits == EditObjectView::ErrorParamNoAnswer) {
        refuse(tr("设备未回复故障状态，未启动!"));
        return false;
    }
    if (bits & kFaultTilt) {
        refuse(tr("设备倾斜!"), true);
        return false;
    }
    if (bits & kFaultDoor) {
        refuse(tr("安全门被打开!"), true);
        return false;
    }
    // A flame is no warning: nothing may start while it burns.
    if (bits & kFaultFlame) {
        refuse(tr("火焰故障!"), true);
        return false;
    }
    // The fan is a warning: with bits equal to 8 the message appears and the start goes on. With
    // 10 the door test has already returned.
    if (bits & kFaultFan)
        refuse(tr("风扇故障!"), true);
    return true;
}

// Runs the checks with m_bDeciding raised. A message box or the wait for the device can let events
// through, and a second press arriving then would begin another start; both click handlers return
// while the flag is set. An empty document is refused before the device is asked.
bool MarkPageWnd::checksAllowStart()
{
    m_bDeciding = true;
    const bool ok = documentHasContent() && faultsAllowStart();
    m_bDeciding = false;
    return ok;
}

// Turns a start result into a message and returns true if the start failed. -2 and -1 have texts
// of their own and must be tested before the general negative case, which shows the reason left in
// GlobalCfg. Zero and above count as started.
bool MarkPageWnd::startRefused(int result, const QString& noLinkText)
{
    if (result == -2) {
        refuse(noLinkText);
        return true;
    }
    if (result == -1) {
        refuse(tr("内容超出范围!"));
        return true;
    }
    // Refused with its reason (a pen file that cannot be read, nothing to
    // preview).
    if (result < 0) {
        refuse(GlobalCfg::getInstance()->m_strErrReason);
        return true;
    }
    return false;
}

void MarkPageWnd::on_btnMark_clicked()
{
    if (m_bDeciding)
        return;
    // A running preview is stopped before anything is checked, so it stays stopped even if the
    // marking is then refused.
    if (ui->btnPreview->text() != m_strPreviewCaption) {
        ui->btnPreview->setText(m_strPreviewCaption);
        m_pEditObjectView->stopPreview();
    }
    // The caption is the job state. The same translated text is set by leaveMarking and compared
    // in several methods; changing it in one place would break the toggle.
    if (ui->btnMark->text() != tr("开始标刻")) {
        stopMarking();
        return;
    }
    if (!checksAllowStart())
        return;
    // A document that has never been named is not written here (the facade
    // refuses an empty path); a named one is kept as it is marked.
    m_pEditObjectView->saveFile(QString(), QString());
    if (m_pEditObjectView->isMark3DObjects() && !GlobalCfg::getInstance()->m_bDevSupport3D) {
        refuse(tr("设备不支持3D功能!"));
        return;
    }
    if (startRefused(m_pEditObjectView->startMark(setting(SettingKeys::MarkMode).toInt()), tr("启动标刻失败！")))
        return;
    enterMarking();
}

void MarkPageWnd::enterMarking()
{
    ui->btnMark->setText(tr("停止标刻"));
    // G-code jobs cannot be paused from this page, so the button stays disabled for them.
    ui->btnPauseMark->setEnabled(!isGcodeDevice());
    ui->btnPreview->setEnabled(false);
    m_nMarkPassCount = 0;
    // markTimeOut counts a pass when progress falls below this value; a leftover 100 from the last
    // job would count the first reading as a pass.
    m_nLastProgress = 0;
    m_pMarkTimer->start();
    m_nMarkTicks = 0;
    ui->btnPauseMark->setText(tr("暂停标刻"));
    ui->groupBox->setEnabled(false);
    ui->progressBar->setValue(0);
    ui->lblTime->setText(markTimeText(0, 0));
    ui->lblTime->setToolTip(QString());
    ui->lblRemainTime->clear();
    ui->lblRemainTime->hide();
}

// Returns the page to the idle state. clearBar is false for a finished job, which keeps the bar at
// 100, and true for one that was stopped or failed.
void MarkPageWnd::leaveMarking(bool clearBar)
{
    ui->btnMark->setText(tr("开始标刻"));
    m_pMarkTimer->stop();
    ui->btnPauseMark->setEnabled(false);
    ui->btnPreview->setEnabled(true);
    ui->groupBox->setEnabled(true);
    if (clearBar)
        ui->progressBar->setValue(0);
    ui->lblRemainTime->hide();
}

void MarkPageWnd::stopMarking()
{
    // Does nothing when no job runs, so no stop command is sent to an idle device.
    if (ui->btnMark->text() == tr("开始标刻"))
        return;
    m_pEditObjectView->stopMark();
    leaveMarking(true);
    activateWindow();
    m_pEditObjectView->goToMotor3DDstZAxis();
    positionGate();
}

// Ends the job on the page without sending a stop command, for a job that has already failed. The
// reason stays in the time label until enterMarking resets it.
void MarkPageWnd::failJob(const QString& reason)
{
    leaveMarking(true);
    m_nMarkTicks = 0;
    ui->btnPauseMark->setText(tr("停止"));
    ui->lblTime->setText(tr("标刻未完成: %1").arg(reason));
    ui->lblTime->setToolTip(ui->lblTime->text());
}

void MarkPageWnd::on_btnPreview_clicked()
{
    if (m_bDeciding)
        return;
    if (ui->btnMark->text() != tr("开始标刻")) {
        // The preview takes the job's place; bar and parameters stay.
        ui->btnMark->setText(tr("开始标刻"));
        m_pEditObjectView->stopMark();
        ui->btnPauseMark->setEnabled(false);
        m_pMarkTimer->stop();
    }
    if (ui->btnPreview->text() == m_strPreviewCaption) {
        if (!checksAllowStart() || startRefused(m_pEditObjectView->startPreview(), tr("启动预览失败！")))
            return;
        // On a G-code device the caption stays as it is, so the next press starts a preview again
        // instead of taking the stop branch below.
        if (!isGcodeDevice())
            ui->btnPreview->setText(tr("停止预览"));
        ui->btnPreview->setEnabled(true);
        ui->groupBox->setEnabled(false);
        positionGate();
        return;
    }
    ui->btnPreview->setText(m_strPreviewCaption);
    m_pEditObjectView->stopPreview();
    ui->groupBox->setEnabled(true);
    positionGate();
}

void MarkPageWnd::on_btnPauseMark_clicked()
{
    // The caption names the next action: the pause text means the job is running. enterMarking
    // puts it back for each new job.
    if (ui->btnPauseMark->text() == tr("暂停标刻")) {
        ui->btnPauseMark->setText(tr("继续标刻"));
        m_pEditObjectView->markPause(true);
        return;
    }
    ui->btnPauseMark->setText(tr("暂停标刻"));
    m_pEditObjectView->markPause(false);
    positionGate();
}

// The machine's keys use the button handlers, so they toggle in the same way and obey the
// m_bDeciding guard.
void MarkPageWnd::triSignalSlot(int type)
{
    if (type == kKeyMark)
        on_btnMark_clicked();
    else if (type == kKeyPreview)
        on_btnPreview_clicked();
}

// Formats milliseconds as minutes, seconds and thousandths: 83456 gives "01:23.456". The widths
// are minimums, so 100 minutes or more simply take a third digit.
QString MarkPageWnd::markTimeText(qint64 ms, int passes)
{
    const QChar zero(QLatin1Char('0'));
    return tr("标刻时间:") + QStringLiteral("%1:%2").arg(ms / 60000, 2, 10, zero).arg((ms / 1000) % 60, 2, 10, zero)
           + QStringLiteral(".%1").arg(ms % 1000, 3, 10, zero) + QStringLiteral("  %1").arg(passes) + tr("次");
}

void MarkPageWnd::updateRemainTime(int progress)
{
    // The estimate of the job as sent; a repeating job has no end.
    const qint64 estimate = m_pEditObjectView->getCalculateMarkTime();
    if (estimate <= 0 || setting(SettingKeys::MarkMode).toInt() == MarkMode::Repeat) {
        ui->lblRemainTime->hide();
        return;
    }
    // Scales the estimate by the share still to do: 120000 ms at 25 per cent leaves 90000, shown
    // as 01:30. The clamp keeps an odd progress value from giving a negative time or more than the
    // estimate.
    const qint64 left = estimate * (100 - qBound(0, progress, 100)) / 100;
    const QChar zero(QLatin1Char('0'));
    ui->lblRemainTime->setText(tr("预计剩余:") + QStringLiteral(" %1:%2").arg(left / 60000, 2, 10, zero).arg((left / 1000) % 60, 2, 10, zero));
    ui->lblRemainTime->show();
}

void MarkPageWnd::markTimeOut()
{
    // Tested before the progress, since a failed job may never reach 100 and would keep the timer
    // running.
    if (m_pEditObjectView->isJobFailed()) {
        failJob(GlobalCfg::getInstance()->m_strErrReason);
        return;
    }
    const int p = m_pEditObjectView->getMarkProgress();
    // A reading outside 0 to 100 leaves the bar at its last value, and the tests below use the
    // bar.
    if (p >= 0 && p <= 100)
        ui->progressBar->setValue(p);
    // A fall in progress means a new pass has begun: the readings 40, 90, 5 add one pass, at the
    // 5.
    if (p < m_nLastProgress)
        ++m_nMarkPassCount;
    m_nLastProgress = p;
    if (ui->progressBar->value() == 100) {
        // The final time comes from the device instead of the tick count. It is divided by 1000 to
        // get the milliseconds markTimeText expects: 83456000 becomes 83456.
        const quint32 t = m_pEditObjectView->getData(kBlockMarkTime);
        ui->lblTime->setText(markTimeText(qint64(t) / 1000, m_nMarkPassCount));
        m_nMarkTicks = 0;
        leaveMarking(false);
        ui->btnPauseMark->setText(tr("停止"));
        // Emitted after leaveMarking, so a receiver finds the timer stopped and the buttons back
        // in their idle state.
        emit markEnd();
        if (isVisible())
            activateWindow();
        m_pEditObjectView->goToMotor3DDstZAxis();
        positionGate();
        return;
    }
    // The running time is ticks times 100 ms, so 25 ticks show 00:02.500. It is an approximation
    // that lags if timer events are delayed.
    ++m_nMarkTicks;
    ui->lblTime->setText(markTimeText(qint64(m_nMarkTicks) * kMarkTickMs, m_nMarkPassCount));
    updateRemainTime(ui->progressBar->value());
}

void MarkPageWnd::onDevErrorChanged(int type, int error)
{
    // Program errors matter here while a job is on the page; other types, and errors that arrive
    // when idle, are ignored.
    if (type != DevFault::Program || ui->btnMark->text() == tr("开始标刻"))
        return;
    // This error also sends a stop to the device through stopMarking, while the range below ends
    // the job on the page alone.
    if (error == kFault3DData) {
        stopMarking();
        return;
    }
    // A job that was refused or cut short never reports 100: the page must
    // not wait for it.
    if (error >= EditObjectView::JOB_ERR_NOT_BUILT && error <= EditObjectView::JOB_ERR_EMPTY_DOCUMENT)
        failJob(GlobalCfg::getInstance()->m_strErrReason);
}

void MarkPageWnd::onConnectStatusChanged(char state)
{
    // Must run before updateShow. It enables all parameter widgets, and updateShow then disables
    // those that need a selected object.
    setEnableUIButMarkParam(state == kLinkConnected);
    updateShow();
}

// ---- position read-out ---------------------------------------------------

void MarkPageWnd::updateXYZ()
{
    const QVariantMap map = m_pEditObjectView->getParamDataMap(kBlockXYZ);
    // Without a completed read the values are not used, and the reading does not count towards the
    // rest limit.
    if (!map.value(QStringLiteral("bReadFlag")).toBool())
        return;
    const GlobalCfg* cfg = GlobalCfg::getInstance();
    // Moves the origin to the middle of the work area and turns the y axis round. With a 400 x 400
    // area, x = 250 and y = 100 are shown as X:50 and Y:100.
    const float x = map.value(QStringLiteral("x")).toFloat() - float(cfg->m_nDevWidth * 0.5);
    const float y = float(cfg->m_nDevHeight * 0.5) - map.value(QStringLiteral("y")).toFloat();
    const float z = map.value(QStringLiteral("z")).toFloat();
    ui->lblMoveCurPosValue->setText(QStringLiteral("X:%1  Y:%2  Z:%3").arg(double(x)).arg(double(y)).arg(double(z)));
    if (x == m_fLastX && y == m_fLastY && z == m_fLastZ) {
        // The old count is compared before it grows, so ten equal readings pass and the eleventh
        // stops the timer, about eleven seconds after the last change.
        if (m_nXYZSameCount++ >= kXYZRestReadings) {
            m_xyzTimer.stop();
            qDebug() << "stopXYZTimer";
        }
    } else {
        m_nXYZSameCount = 0;
    }
    m_fLastX = x;
    m_fLastY = y;
    m_fLastZ = z;
}

// Starts the polling, or prolongs it, after an action that may move the machine. isVisible() is
// also false while the page itself is hidden, so a hidden page does not start it. Resetting the
// count gives a timer that is already running its full number of equal readings again.
void MarkPageWnd::positionGate()
{
    if (!ui->labelMove->isVisible() || !ui->lblMoveCurPos->isVisible())
        return;
    m_nXYZSameCount = 0;
    if (!m_xyzTimer.isActive())
        m_xyzTimer.start();
}

void MarkPageWnd::startXYZTimer()
{
    positionGate();
}

void MarkPageWnd::stopXYZTimer()
{
    if (m_xyzTimer.isActive())
        m_xyzTimer.stop();
}

// Hands out the last reading in the centred coordinates of updateXYZ; it does not ask the device.
void MarkPageWnd::getLastXYZ(float& x, float& y, float& z)
{
    x = m_fLastX;
    y = m_fLastY;
    z = m_fLastZ;
}

// ---- mark modes ----------------------------------------------------------

void MarkPageWnd::updateModeButton(int mode)
{
    // The modes that show the button here must match those handled in on_btnRetutnZero_clicked.
    if (mode == MarkMode::OneDimMoving) {
        ui->btnRetutnZero->setText(tr("回零"));
        ui->btnRetutnZero->show();
    } else if (mode == MarkMode::DeepEngraving) {
        ui->btnRetutnZero->setText(tr("设置"));
        ui->btnRetutnZero->show();
    } else {
        ui->btnRetutnZero->hide();
    }
}

void MarkPageWnd::on_cmbMarkMode_activated(int)
{
    const QString text = ui->cmbMarkMode->currentText();
    // Finds the mode number from the item's text, because the combo lacks some modes and its index
    // would store the wrong one.
    for (int i = 0; i < MarkPageTexts::kModeCount; ++i) {
        if (text == MarkPageTexts::mode(i)) {
            if (ParamManage* pm = store())
                pm->setParam(QLatin1String(SettingKeys::MarkMode), i);
            break;
        }
    }
    // Reads the mode back from the store, so the button matches what a click on it will act on.
    updateModeButton(setting(SettingKeys::MarkMode).toInt());
}

void MarkPageWnd::on_btnRetutnZero_clicked()
{
    const int mode = setting(SettingKeys::MarkMode).toInt();
    if (mode == MarkMode::OneDimMoving)
        m_pEditObjectView->motor1ReturnZero();
    else if (mode == MarkMode::DeepEngraving)
        m_pMotorDeepSetDialog->show();
}

void MarkPageWnd::on_dspinMotor1Diameter_editingFinished()
{
    if (ParamManage* pm = store())
        pm->setParam(motor1DiameterKey(), ui->dspinMotor1Diameter->value());
}

// ---- enabling by connection state ----------------------------------------

void MarkPageWnd::setEnableUIButMarkParam(bool enable)
{
    // The search is recursive and also returns the inner parts of compound widgets, such as the
    // line edit inside a spin box.
    const QList<QWidget*> all = ui->scrollAreaWidgetContents->findChildren<QWidget*>();
    for (QWidget* w : all) {
        // The parent is tested for those inner parts: they are not in the set themselves, and
        // disabling the line edit would make an enabled spin box impossible to type in.
        const bool markParam = m_setMarkParamWidgets.contains(w)
                               || m_setMarkParamWidgets.contains(w->parentWidget());
        w->setEnabled(markParam || enable);
    }
    // The loop has just enabled the pause button with the rest; it stays off until enterMarking
    // allows it.
    if (enable)
        ui->btnPauseMark->setEnabled(false);
}
