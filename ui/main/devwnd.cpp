/*
 * Runs the machine's connection from one button and shows the model that answered. A press drops a
 * live link, hands over to the main window's popupCommonScanDev(), or starts a USB serial scan
 * whose end comes back through scanDevFinishSlot, where the port is chosen. Button text, picture
 * and name then follow the facade's connectingChanged and the main window's
 * connectStatusChangedUI. These signals are connected on the first press that finds the facade,
 * and m_nStatus and m_bScanning steer the presses after it.
 */
#include "devwnd.h"
#include "ui_devwnd.h"

#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include "app/services/appproperties.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "document/facade/editobjectview.h"
#include "link/connecttype.h"
#include "link/serialcontrol.h"
#include "ui/main/commonscandev.h"
#include "ui/main/qwmainwindow.h"
#include "ui/mark/markpagewnd.h"

namespace {

const char kLogoIcon[] = ":/images/images/dev_logo.png";

// One row per model the panel knows: the upper-cased "dev" it matches
// exactly, its picture, its shown name and whether it carries a camera.
struct ModelRow {
    // Must be in upper case: updateUI compares it with upper-cased text, so a lower-case letter
    // here would never match.
    const char* upperName;
    const char* icon;
    const char* shownName;
    bool camera;
};

const ModelRow kModels[] = {
    {"K5 MINI", ":/images/images/K5mini.png", "K5 mini", false},
    {"K5 MINI PRO", ":/images/images/K5minipro.png", "K5 mini Pro", false},
    {"PX4 PRO", ":/images/images/px4pro.png", "PX4 Pro", false},
    {"K9", ":/images/images/K9.png", "K9", true},
};

} // namespace

devWnd::devWnd(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::devWnd)
{
    // Also connects on_connectBtn_clicked by its name, so renaming the slot or the button breaks
    // the link without a compile error.
    ui->setupUi(this);
    ui->labelDev->hide();
    ui->labelDevStatus->setText(tr("设备未连接"));
    ui->labelDevStatus->hide();
}

devWnd::~devWnd()
{
    delete ui;
}

QVBoxLayout* devWnd::verticalLayout() const
{
    return ui->verticalLayout;
}

bool devWnd::scanWiFiEnabled() const
{
    return m_pParamManage && m_pParamManage->readParam(QLatin1String(SettingKeys::SysEnableScanWiFi)).toBool();
}

void devWnd::on_connectBtn_clicked()
{
    // A set m_pEditObject also means the signals are connected; connecting on every press would
    // run each slot several times per signal.
    if (!m_pEditObject) {
        m_pParamManage = AppProperty::objectOf<ParamManage>(AppProperty::ParamManagePtr);
        m_pEditObject = AppProperty::objectOf<EditObjectView>(AppProperty::EditObjectPtr);
        m_pMainWindow = AppProperty::objectOf<QWMainWindow>(AppProperty::MainWindowPtr);
        if (!m_pEditObject)
            return;
        connect(m_pEditObject, &EditObjectView::scanDevFinishSignal, this, &devWnd::scanDevFinishSlot);
        connect(m_pEditObject, &EditObjectView::connectingChanged, this, &devWnd::showConnecting);
        if (m_pMainWindow)
            connect(m_pMainWindow, &QWMainWindow::connectStatusChangedUI, this, &devWnd::onConnectStatusChanged);
    }
    if (m_nStatus == 1) {
        m_pEditObject->disConnectCurDev();
        return;
    }
    if (scanWiFiEnabled()) {
        if (m_pMainWindow)
            m_pMainWindow->popupCommonScanDev();
        return;
    }
    if (m_bScanning)
        return;
    // Set before the scan starts: an end delivered from inside startScanDev() can then clear it,
    // where setting it afterwards would block the button.
    m_bScanning = true;
    m_pEditObject->disConnectCurDev();
    m_pEditObject->setConnectType(ConnectType::UsbSerial);
    m_pEditObject->startScanDev();
}

void devWnd::scanDevFinishSlot(int connectType)
{
    // The end of another kind of scan, or one that comes while Wi-Fi scanning is on, only clears
    // the flag. Otherwise one device is connected at once, none gives a message, and two or more
    // open the dialog.
    if (connectType == ConnectType::UsbSerial && !scanWiFiEnabled() && m_pEditObject) {
        const QList<QVariantMap> devices = m_pEditObject->getSerialDevInfo();
        if (devices.size() == 1) {
            m_pEditObject->setCurDev(devices.first().value(QStringLiteral("port")).toString(),
                                     QString::number(SerialControl::kSerialBaud));
        } else if (devices.isEmpty()) {
            showInformation(nullptr, tr("提示"), tr("未发现设备!"), QMessageBox::Ok, QMessageBox::Ok);
        } else {
            // Cleared first: the dialog's modal loop may deliver the next scan's end.
            m_bScanning = false;
            CommonScanDev dialog(this);
            dialog.setOnlyUSB(true);
            dialog.exec();
        }
    }
    m_bScanning = false;
}

void devWnd::showConnecting(bool connecting)
{
    if (connecting)
        ui->connectBtn->setText(tr("正在连接..."));
    else
        ui->connectBtn->setText(m_nStatus == 1 ? tr("断开设备") : tr("连接设备"));
}

void devWnd::onConnectStatusChanged(char status)
{
    m_nStatus = status;
    // A status other than 0 or 1 is stored but leaves texts and picture as they are.
    if (status == 1) {
        ui->labelDevStatus->setText(tr("已连接设备"));
        ui->connectBtn->setText(tr("断开设备"));
        if (m_pEditObject)
            updateUI(m_pEditObject->getHwInfoParam());
    } else if (status == 0) {
        ui->labelDevStatus->setText(tr("未连接设备"));
        // Status 0 can arrive while a new attempt is under way; the button then keeps its
        // connecting text.
        ui->connectBtn->setText(m_pEditObject && m_pEditObject->isConnecting() ? tr("正在连接...") : tr("连接设备"));
        ui->devBtn->setIcon(QIcon(QLatin1String(kLogoIcon)));
        ui->labelDev->hide();
        if (m_pMainWindow)
            m_pMainWindow->setCameraEnable(false);
    }
    // The marking page below widens the panel, 500 ms later, so that it fits
    // without a horizontal scroll bar.
    if (auto* markPage = AppProperty::objectOf<MarkPageWnd>(AppProperty::MarkPageWndPtr))
        markPage->tryAvoidMarkPageScrollBar(this);
}

void devWnd::updateUI(QMap<QString, QVariant> hwInfo)
{
    // Switched off first, so that going from a K9 to a model without a camera does not leave it
    // on.
    if (m_pMainWindow)
        m_pMainWindow->setCameraEnable(false);
    QString text = hwInfo.value(QStringLiteral("dev")).toString();
    const QString upper = text.toUpper();
    QString icon = QStringLiteral(":/images/images/defaultdev.png");
    bool known = false;
    for (const ModelRow& row : kModels) {
        if (upper == QLatin1String(row.upperName)) {
            icon = QLatin1String(row.icon);
            text = QLatin1String(row.shownName);
            if (row.camera && m_pMainWindow)
                m_pMainWindow->setCameraEnable(true);
            known = true;
            break;
        }
    }
    // "Orca V2 Pro" gets devV2Pro.png and reads "Orcadex V2 Pro". A name already holding "Orcadex"
    // is left alone, or it would become "Orcadexdex". The replacement heeds case, so "ORCA V2"
    // gets its picture but keeps its text.
    if (!known && upper.contains(QLatin1String("ORCA"))) {
        icon = upper.contains(QLatin1String("V2 PRO")) ? QStringLiteral(":/images/images/devV2Pro.png")
                                                        : QStringLiteral(":/images/images/devV2.png");
        if (!upper.contains(QLatin1String("ORCADEX")))
            text.replace(QLatin1String("Orca"), QLatin1String("Orcadex"), Qt::CaseSensitive);
    }
    ui->devBtn->setIcon(QIcon(icon));
    ui->labelDev->setText(text);
    ui->labelDev->show();
}
