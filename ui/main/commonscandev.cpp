#include "commonscandev.h"
#include "ui_commonscandev.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDebug>
#include <QMessageBox>
#include <QThread>

#include "app/services/appproperties.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "app/widgets/waitdialog.h"
#include "document/facade/editobjectview.h"
#include "link/connecttype.h"
#include "link/devscanner.h"
#include "link/serialcontrol.h"

CommonScanDev::CommonScanDev(QWidget* parent)
    : CFramelessDialog(parent)
    , ui(new Ui::CommonScanDev)
{
    ui->setupUi(this);
    setTitleBar(ui->label);
    setAttribute(Qt::WA_StyledBackground);

    m_listTimer.setInterval(kListRefreshMs);
    connect(&m_listTimer, &QTimer::timeout, this, &CommonScanDev::updateDevListShow);

    m_pTypeGroup = new QButtonGroup(this);
    m_pTypeGroup->addButton(ui->toolBtnUSB, ConnectType::UsbSerial);
    m_pTypeGroup->addButton(ui->toolBtnWiFi, ConnectType::Network);
    m_pTypeGroup->setExclusive(true);
    connect(m_pTypeGroup, &QButtonGroup::idClicked, this,
            &CommonScanDev::btnConnectTypeClicked);
}

CommonScanDev::~CommonScanDev()
{
    delete ui;
}

int CommonScanDev::connectType() const
{
    // An older file may hold another number: read as the link reads it.
    return ConnectType::fromSetting(
        m_pParamManage ? m_pParamManage->readParam(QLatin1String(SettingKeys::MainConnectType)).toInt() : 0);
}

void CommonScanDev::clearList()
{
    ui->labelEmptyDevList->hide();
    ui->listWidget->show();
    ui->listWidget->clear();
}

void CommonScanDev::showEvent(QShowEvent* event)
{
    if (!m_pParamManage)
        m_pParamManage = AppProperty::objectOf<ParamManage>(AppProperty::ParamManagePtr);
    if (!m_pEditObject)
        m_pEditObject = AppProperty::objectOf<EditObjectView>(AppProperty::EditObjectPtr);

    if (m_bOnlyUSB) {
        ui->widgetAlign->hide();
        ui->btnRefresh->hide();
        if (m_pEditObject)
            m_pEditObject->setConnectType(ConnectType::UsbSerial);
        clearList();
        ui->btnConnect->setEnabled(false);
        updateDevListShow();
    } else {
        // The dialog is the road of network scanning: with it switched on,
        // the dialog opens on the network tab, whatever type a USB scan of
        // the device panel left stored.
        const bool networkScan = m_pParamManage
                                 && m_pParamManage->readParam(QLatin1String(SettingKeys::SysEnableScanWiFi)).toBool();
        if (networkScan && connectType() != ConnectType::Network && m_pEditObject)
            m_pEditObject->setConnectType(ConnectType::Network);
        m_pTypeGroup->button(connectType())->setChecked(true);
        clearList();
        ui->btnConnect->setEnabled(false);
        // Every show starts a scan, after the dialog is on screen.
        QTimer::singleShot(10, this, &CommonScanDev::on_btnRefresh_clicked);
    }
    CFramelessDialog::showEvent(event);
}

void CommonScanDev::hideEvent(QHideEvent* event)
{
    if (!m_bOnlyUSB) {
        m_listTimer.stop();
        m_bScanEnded = true;
    }
    CFramelessDialog::hideEvent(event);
}

void CommonScanDev::on_btnRefresh_clicked()
{
    qDebug() << "on_btnRefresh_clicked";
    if (!m_pEditObject)
        return;
    // A scan never leaves the previous connection running.
    m_pEditObject->disConnectCurDev();
    ui->labelEmptyDevList->hide();
    ui->labelEmptyDevList->setMinimumHeight(ui->listWidget->height());
    ui->listWidget->show();
    ui->listWidget->clear();
    // Nothing to connect until this scan's list is final.
    ui->btnConnect->setEnabled(false);
    m_bScanEnded = false;
    m_pEditObject->startScanDev();
    m_listTimer.start();
    m_scanStart = QDateTime::currentDateTime();
    // The list timer keeps filling the list inside the wait dialog's loop;
    // the worker only waits: the scan time and a second, and on until the
    // list is final, which may be later (a network scan takes answers for
    // longer than the scan time).
    const int waitMs = (m_nScanTime + 1) * 1000;
    WaitDialog wait(
        [this, waitMs] {
            QThread::msleep(ulong(waitMs));
            while (!m_bScanEnded)
                QThread::msleep(50);
        },
        1000, QApplication::activeWindow());
    m_bWaiting = true;
    wait.exec();
    m_bWaiting = false;
    // Connect is offered only now: while the wait dialog is up it takes
    // every click, and one on an enabled Connect would be lost.
    if (m_bScanEnded && isVisible())
        showResult();
}

void CommonScanDev::showResult()
{
    const bool empty = ui->listWidget->count() == 0;
    ui->labelEmptyDevList->setVisible(empty);
    ui->listWidget->setVisible(!empty);
    ui->btnConnect->setEnabled(!empty);
    if (!empty)
        ui->listWidget->setCurrentRow(0);
}

QListWidgetItem* CommonScanDev::addDevItem(const QString& text, const QVariantMap& dev)
{
    auto* item = new QListWidgetItem(text, ui->listWidget);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Connect takes the machine from here, never from the text: a name may
    // hold a comma, and machines alike show the same text.
    item->setData(Qt::UserRole, dev);
    return item;
}

void CommonScanDev::updateDevListShow()
{
    if (!m_pEditObject)
        return;
    const DevScanner* scanner = m_pEditObject->getDevScanner();
    const int type = connectType();
    if (type == ConnectType::Network) {
        ui->listWidget->clear();
        // The entries of getDevInfo(), each with its name and address apart.
        // A long name is cut in the list text; the tool tip holds all of it.
        for (const QVariantMap& dev : scanner ? scanner->getUdpDevInfo() : QList<QVariantMap>())
            addDevItem(dev.value(QStringLiteral("UIDisplayStr")).toString(), dev)
                ->setToolTip(dev.value(QStringLiteral("name")).toString());
    } else if (type == ConnectType::UsbSerial) {
        ui->listWidget->clear();
        for (const QVariantMap& dev : m_pEditObject->getSerialDevInfo())
            addDevItem(dev.value(QStringLiteral("UIDisplayStr")).toString(), dev);
    }
    if (!m_bOnlyUSB) {
        // Not before the scan time, nor while the scanner still takes answers.
        if (m_scanStart.secsTo(QDateTime::currentDateTime()) < m_nScanTime || (scanner && scanner->isScanning()))
            return;
        m_listTimer.stop();
        m_bScanEnded = true;
        // The scan's wait dialog closes next; the result follows it.
        if (m_bWaiting)
            return;
    }
    showResult();
}

void CommonScanDev::btnConnectTypeClicked(int id)
{
    if (m_pEditObject)
        m_pEditObject->setConnectType(id);
    on_btnRefresh_clicked();
}

void CommonScanDev::on_btnConnect_clicked()
{
    QListWidgetItem* item = ui->listWidget->currentItem();
    if (!item) {
        showInformation(nullptr, tr("提示"), tr("请选择一个设备"), QMessageBox::Yes, QMessageBox::Yes);
        return;
    }
    if (!m_pEditObject)
        return;
    const QVariantMap dev = item->data(Qt::UserRole).toMap();
    const int type = connectType();
    if (type == ConnectType::Network) {
        const QString address = dev.value(QStringLiteral("address")).toString();
        if (address.isEmpty()) {
            showInformation(nullptr, tr("提示"), tr("所选设备没有网络地址，无法连接"), QMessageBox::Yes, QMessageBox::Yes);
            return;
        }
        hide();
        m_pEditObject->setCurDev(dev.value(QStringLiteral("name")).toString(), address);
    } else if (type == ConnectType::UsbSerial) {
        const QString port = dev.value(QStringLiteral("port")).toString();
        if (port.isEmpty()) {
            showInformation(nullptr, tr("提示"), tr("所选设备没有串口，无法连接"), QMessageBox::Yes, QMessageBox::Yes);
            return;
        }
        hide();
        m_pEditObject->setCurDev(port, QString::number(SerialControl::kSerialBaud));
    }
}

void CommonScanDev::on_btnWndClose_clicked()
{
    hide();
}
