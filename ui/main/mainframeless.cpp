#include "mainframeless.h"
#include "ui_mainframeless.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMenu>
#include <QTimer>

#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "ui/main/mainwindowkeys.h"
#include "ui/main/qwmainwindow.h"

namespace {

// The start-up work waits for the window's first frame on the screen, at
// most this long.
constexpr int kInitShowDelayMs = 500;

} // namespace

bool mainframeless::s_bShowInited = false;

QString GenBtnStyleSheet(QString name)
{
    const QString gap(27, QLatin1Char(' '));
    return QStringLiteral("QPushButton{border-image: url(:/images/images/%1.png);background-color:#D5D5D5;}")
               .arg(name)
           + gap + QStringLiteral("QPushButton:hover{background-color: #C7C7C7;}") + gap
           + QStringLiteral("QPushButton:pressed{background-color: #B9B9C9;}");
}

mainframeless::mainframeless(EngineContext& context, QWidget* parent)
    : CFramelessDialog(parent)
    , ui(new Ui::mainframeless)
    , m_context(context)
{
    ui->setupUi(this);
    setWindowFlags(Qt::WindowMinMaxButtonsHint | Qt::WindowFullscreenButtonHint);
    setWindowTitle(QStringLiteral("BeamDesk"));
    setTitleBar(this);
    addSubTitleWidget(ui->titleBar);
    addSubTitleWidget(ui->labelTitle);
    installEventFilter(this);

    // Builds the whole main window; it sets the window title from the settings.
    m_pMainWindow = new QWMainWindow(context, this);
    m_pMainWindow->show();
    ui->verticalLayout->addWidget(m_pMainWindow);

    ui->toolBtnNew->hide();
    ui->toolBtnSave->hide();
    ui->toolBtnSaveAs->hide();
    ui->toolBtnOpen->setPopupMode(QToolButton::InstantPopup);
    ui->toolBtnOpen->setMenu(m_pMainWindow->getMenuFile());
    ui->labelLogo->setText(QString());
    ui->labelLogo->setStyleSheet(QStringLiteral("border-image:url(\":/images/images/logo.ico\");"));
    ui->toolBtnCustom->hide();
    ui->btnMin->hide();
    ui->btnMax->hide();
    ui->btnClose->hide();
    ui->horizontalLayout->removeItem(ui->horizontalSpacer_3);
    delete ui->horizontalSpacer_3;
}

mainframeless::~mainframeless()
{
    delete ui;
}

void mainframeless::setTitleText(QString text)
{
    ui->labelTitle->setText(text);
}

QString mainframeless::getTitleText() const
{
    return ui->labelTitle->text();
}

void mainframeless::initShow()
{
    if (m_pInitTimer)
        m_pInitTimer->stop();
    m_pMainWindow->initShow();
    emit initShown();
}

void mainframeless::showEvent(QShowEvent* event)
{
    Q_UNUSED(event);
    if (s_bShowInited)
        return;
    s_bShowInited = true;
    showMaximized();
    // A settings file that names no version shows the program's own.
    const QString version =
        ParamManage::getParamManage()->readParamOrDefault(QLatin1String(SettingKeys::SysVersion)).toString();
    ui->labelVersion->setText(QStringLiteral("V") + version);

    m_pInitTimer = new QTimer(this);
    connect(m_pInitTimer, &QTimer::timeout, this, &mainframeless::initShow);
    m_pInitTimer->start(kInitShowDelayMs);
}

bool mainframeless::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && m_pInitTimer && m_pInitTimer->isActive() && m_pInitTimer->interval() > 0
        && event->type() == QEvent::Paint) {
        // The window is being drawn: the start-up work follows right after
        // this frame instead of leaving the operator looking at it.
        m_pInitTimer->start(0);
    }
    if (watched == this) {
        if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Resize) {
            ui->btnMax->setStyleSheet(GenBtnStyleSheet(isMaximized() ? QStringLiteral("light_btn_normal")
                                                                     : QStringLiteral("light_btn_max")));
        } else if (event->type() == QEvent::Close && !m_pMainWindow->ensureSaveFile()) {
            // Cancelled, or the document could not be saved: the window stays.
            event->ignore();
            return true;
        }
    }
    return CFramelessDialog::eventFilter(watched, event);
}

void mainframeless::closeEvent(QCloseEvent* event)
{
    // The event filter has offered to save, so the window goes. The main
    // window's own close stops the camera: its capture thread is joined here,
    // while the program is whole, not by a static destructor at exit.
    m_pMainWindow->close();
    // Closed before its start-up work ran: the window that goes does none.
    if (m_pInitTimer)
        m_pInitTimer->stop();
    CFramelessDialog::closeEvent(event);
}

void mainframeless::on_toolBtnNew_clicked()
{
    m_pMainWindow->on_toolBtnNew_clicked();
}

void mainframeless::on_toolBtnOpen_clicked()
{
    m_pMainWindow->on_toolBtnOpen_clicked();
}

void mainframeless::on_toolBtnSetting_clicked()
{
    m_pMainWindow->on_toolBtnSetting_clicked();
}

void mainframeless::on_toolBtnCustom_clicked()
{
    m_pMainWindow->on_toolBtnCustom_clicked();
}

void mainframeless::on_toolBtnSave_clicked()
{
    m_pMainWindow->saveFile();
}

void mainframeless::on_toolBtnSaveAs_clicked()
{
    m_pMainWindow->saveFileAs();
}

void mainframeless::on_btnMin_clicked()
{
    showMinimized();
}

void mainframeless::on_btnMax_clicked()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void mainframeless::on_btnClose_clicked()
{
    // The close event offers to save; asking here as well would ask twice.
    close();
}
