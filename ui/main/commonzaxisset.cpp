#include "commonzaxisset.h"
#include "ui_commonzaxisset.h"

#include "app/services/appproperties.h"
#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "document/facade/editobjectview.h"
#include "jobs/records/markmode.h"
#include "ui/main/qwmainwindow.h"
#include "ui/mark/markpagewnd.h"

namespace {

// The focus test pattern: 30 kHz, 100 %, 1000 mm/s, 10 ns.
constexpr float kFocusFreq = 30.0f;
constexpr float kFocusPower = 100.0f;
constexpr float kFocusSpeed = 1000.0f;
constexpr float kFocusPulseWidth = 10.0f;
// The job starts from the event loop; it has this long to be seen running.
constexpr int kFocusWatchMs = 100;
constexpr int kFocusStartTicks = 30;

} // namespace

CommonZAxisSet::CommonZAxisSet(QWidget* parent)
    : CFramelessDialog(parent)
    , ui(new Ui::CommonZAxisSet)
{
    ui->setupUi(this);
    setTitleBar(ui->label);
    setAttribute(Qt::WA_StyledBackground);
    m_timer.setInterval(kReadOutMs);
    connect(&m_timer, &QTimer::timeout, this, &CommonZAxisSet::updateZDisplay);
    m_focusWatch.setInterval(kFocusWatchMs);
    connect(&m_focusWatch, &QTimer::timeout, this, [this] {
        const bool running = m_pEditObject && m_pEditObject->isJobRunning();
        if (m_nFocusStartTicks >= 0) {
            // Not yet seen running: the button says "停止" only once it is.
            if (running) {
                m_nFocusStartTicks = -1;
                ui->toolBtnAdjustFocus->setText(tr("停止"));
            } else if (++m_nFocusStartTicks > kFocusStartTicks) {
                endFocusTest();
            }
        } else if (!running) {
            endFocusTest();
        }
    });
    ui->dspinMoveSpeed->setValue(20000);
    ui->labelMotorTray->hide();
    ui->chkMotorTray->hide();
}

CommonZAxisSet::~CommonZAxisSet()
{
    delete ui;
}

void CommonZAxisSet::showOriginBtn(bool show)
{
    ui->btnStartZSave->setVisible(show);
    ui->toolBtnAdjustFocus->setVisible(show);
}

bool CommonZAxisSet::isConnected() const
{
    return m_pEditObject && !m_pEditObject->getCurConnectDev().isEmpty();
}

void CommonZAxisSet::showEvent(QShowEvent* event)
{
    if (!m_pParamManage)
        m_pParamManage = AppProperty::objectOf<ParamManage>(AppProperty::ParamManagePtr);
    if (!m_pEditObject) {
        m_pEditObject = AppProperty::objectOf<EditObjectView>(AppProperty::EditObjectPtr);
        // The controls follow the link while the dialog is open, not only
        // its state at the moment it was shown.
        if (m_pEditObject)
            connect(m_pEditObject, &EditObjectView::connectStatusChanged, this, [this](char) {
                if (isVisible())
                    applyLinkState();
            });
    }
    if (m_pParamManage)
        ui->chkMotorTray->setChecked(GlobalCfg::getInstance()->m_b3DMotorTray);
    if (isConnected()) {
        updateZDisplay();
        QTimer::singleShot(kZAnswerMs, this, &CommonZAxisSet::updateZDisplay);
    }
    applyLinkState();
    CFramelessDialog::showEvent(event);
}

void CommonZAxisSet::applyLinkState()
{
    const bool connected = isConnected();
    ui->labelConnect->setVisible(!connected);
    for (QWidget* w : {static_cast<QWidget*>(ui->labelCurZ), static_cast<QWidget*>(ui->dspinMoveStep),
                       static_cast<QWidget*>(ui->labelMoveStep), static_cast<QWidget*>(ui->dspinMoveSpeed),
                       static_cast<QWidget*>(ui->labelMoveSpeed), static_cast<QWidget*>(ui->toolBtnFoucsUp),
                       static_cast<QWidget*>(ui->toolBtnMoveReset), static_cast<QWidget*>(ui->toolBtnFoucsDown),
                       static_cast<QWidget*>(ui->btnStartZSave)})
        w->setEnabled(connected);
    ui->dspinCurZ->setEnabled(false);
    if (connected)
        m_timer.start();
    else
        m_timer.stop();
}

void CommonZAxisSet::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    CFramelessDialog::hideEvent(event);
}

void CommonZAxisSet::on_btnWndClose_clicked()
{
    hide();
}

void CommonZAxisSet::updateZDisplay()
{
    // Each call also asks again: the box shows the answer to the previous request.
    if (m_pEditObject && m_pEditObject->getParamZMM())
        ui->dspinCurZ->setValue(GlobalCfg::getInstance()->motorCurZAxis());
}

void CommonZAxisSet::moveBy(double mm)
{
    if (!m_pEditObject || !m_pParamManage)
        return;
    const int speed = int(ui->dspinMoveSpeed->value());
    const int pulses = int(mm * double(m_pParamManage->getMotor2PulseMM()));
    m_pEditObject->motorZ(speed, pulses);
}

void CommonZAxisSet::on_toolBtnFoucsUp_clicked()
{
    moveBy(ui->dspinMoveStep->value());
}

void CommonZAxisSet::on_toolBtnFoucsDown_clicked()
{
    moveBy(-ui->dspinMoveStep->value());
}

void CommonZAxisSet::on_toolBtnMoveReset_clicked()
{
    if (!isConnected() || !m_pParamManage)
        return;
    // Only a position the machine reports after this click may move the
    // axis: a stale or start-up value would drive it by the wrong distance.
    m_pEditObject->forgetParamZMM();
    m_pEditObject->getParamZMM();
    QTimer::singleShot(kZAnswerMs, this, [this] {
        if (!isConnected() || !m_pEditObject->getParamZMM())
            return;
        const double z = GlobalCfg::getInstance()->motorCurZAxis();
        ui->dspinCurZ->setValue(z);
        if (z != 0.0)
            moveBy(-z);
    });
}

void CommonZAxisSet::on_btnStartZSave_clicked()
{
    if (m_pEditObject)
        m_pEditObject->motorZZero();
}

void CommonZAxisSet::on_chkMotorTray_clicked()
{
    if (!m_pParamManage)
        return;
    const bool on = ui->chkMotorTray->isChecked();
    GlobalCfg::getInstance()->m_b3DMotorTray = on;
    m_pParamManage->setParam(QLatin1String(SettingKeys::MotorTray), on ? 1.0 : 0.0);
}

void CommonZAxisSet::on_toolBtnAdjustFocus_clicked()
{
    if (!AppProperty::objectOf(AppProperty::ParamManagePtr) || !AppProperty::objectOf(AppProperty::MarkPageWndPtr)
        || !m_pEditObject || !m_pParamManage)
        return;
    if (m_bFocusTest) {
        m_pEditObject->stopMark();
        endFocusTest();
        return;
    }
    startFocusTest();
}

bool CommonZAxisSet::startFocusTest()
{
    // A pattern that could not be marked leaves the user's document alone
    // and asks nothing.
    const QString refusal = m_pEditObject->testJobRefusal(EditObjectView::adjustFocusTestBox());
    if (!refusal.isEmpty()) {
        showInformation(nullptr, tr("提示"), refusal, QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    // The pattern replaces the document: the user's unsaved work is offered
    // for saving first, and the test runs as a new untitled document so that
    // a later save never writes it over the user's file.
    if (auto* mainWindow = AppProperty::objectOf<QWMainWindow>(AppProperty::MainWindowPtr)) {
        if (!mainWindow->ensureSaveFile())
            return false;
        mainWindow->m_bDocChanged = false;
        mainWindow->on_toolBtnNew_clicked();
    }
    if (!m_pEditObject->createAdjustFocusTest(kFocusFreq, kFocusPower, kFocusSpeed, kFocusPulseWidth, true))
        return false;
    const QString modeKey = QLatin1String(SettingKeys::MarkMode);
    // The mode in effect; a file that holds none marks once.
    m_nPrevMarkMode = m_pParamManage->readParam(modeKey).toInt();
    m_pParamManage->setParam(modeKey, double(MarkMode::Repeat));
    m_bFocusTest = true;
    auto* markPage = AppProperty::objectOf<MarkPageWnd>(AppProperty::MarkPageWndPtr);
    if (!markPage) {
        endFocusTest();
        return false;
    }
    markPage->updateShow();
    markPage->on_btnMark_clicked();
    // A page that refused said why in its own message; the watch then ends the test.
    m_nFocusStartTicks = 0;
    m_focusWatch.start();
    return true;
}

void CommonZAxisSet::endFocusTest()
{
    m_focusWatch.stop();
    m_nFocusStartTicks = -1;
    if (!m_bFocusTest)
        return;
    m_bFocusTest = false;
    if (m_pParamManage)
        m_pParamManage->setParam(QLatin1String(SettingKeys::MarkMode), double(m_nPrevMarkMode));
    // The marking page shows the mode it has again.
    if (auto* markPage = AppProperty::objectOf<MarkPageWnd>(AppProperty::MarkPageWndPtr))
        markPage->updateShow();
    ui->toolBtnAdjustFocus->setText(tr("调焦"));
}
