/*
 * Fills the page anew on each show from the settings and the machine's hardware report, and lets
 * the user act on the machine through the editor object. The upgrade runs in steps: a picked file
 * reveals the start button, starting queues the file, and updateOtaProgress then polls until 100 %
 * or a stall, when endUpgrade gives the buttons back. A changed model or ID is sent and then read
 * back through reReadHwLabel, so the label ends up showing what the machine reports. Handlers that
 * need the editor object fetch it afresh and do nothing without one.
 */
#include "settingaboutwnd.h"
#include "ui_settingaboutwnd.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTextStream>
#include <QVBoxLayout>

#include "app/services/appproperties.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/services/utils.h"
#include "app/services/regularfile.h"
#include "document/facade/editobjectview.h"
#include "jobs/params/paramblocks.h"
#include "link/firmwareupload.h"
#include "ui/settings/faultchecks.h"

namespace {

constexpr int kPollMs = 500;
constexpr int kReReadMs = 1000;
constexpr int kReReadTries = 5; // the report may come after a busy link's queue
constexpr int kModelChars = 20;
constexpr int kIdChars = 8;

// One hook serves all pages of this class: it is a static built on first use, and while it is
// empty the platform's file dialog is used.
SettingAboutWnd::FilePickHook& filePickHook()
{
    static SettingAboutWnd::FilePickHook hook;
    return hook;
}

} // namespace

SettingAboutWnd::SettingAboutWnd(QWidget* parent)
    : SettingPage(parent)
    , ui(new Ui::SettingAboutWnd)
{
    ui->setupUi(this);
    ui->btnModifyDevID->hide();
    // A spacer is no widget and cannot be hidden, so its size hint is set to zero instead.
    ui->horizontalLayout_2Stretch->changeSize(0, 0);
    ui->labelFaultChecksOff->hide();
    // Single shot, so no poll falls due while the one before is still being handled;
    // updateOtaProgress arms the timer again itself.
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setInterval(kPollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &SettingAboutWnd::updateOtaProgress);
}

SettingAboutWnd::~SettingAboutWnd()
{
    // Frees only the struct of pointers; the widgets are children of the page and go with it.
    delete ui;
}

void SettingAboutWnd::setFilePickHook(FilePickHook hook)
{
    filePickHook() = std::move(hook);
}

// m_pParamManage must be set here: it is used unchecked, and showEvent calls this only after
// testing it.
bool SettingAboutWnd::magicShown() const
{
    // The access code is a setting of its own; an empty code opens nothing.
    const QString code = m_pParamManage->readParamOrDefault(QLatin1String(SettingKeys::SysMagicCode)).toString();
    return !code.isEmpty() && readParam(QLatin1String(SettingKeys::SysMagic)).toString() == code;
}

void SettingAboutWnd::showEvent(QShowEvent* event)
{
    ui->labelName->setText(readParam(QLatin1String(SettingKeys::SysName)).toString());
    // A settings file that names no version shows the program's own.
    const QString version =
        m_pParamManage ? m_pParamManage->readParamOrDefault(QLatin1String(SettingKeys::SysVersion)).toString() : QString();
    ui->labelVersion->setText(tr("当前软件版本:") + version);
    QString model = tr("当前设备型号:");
    QString id = tr("当前设备ID:");
    QString firmware = tr("当前固件版本:");
    EditObjectView* edit = editObject();
    bool isConnected = false;
    // Without an editor object or a settings store the captions stand without values, and
    // isConnected stays false, which disables the firmware button below.
    if (edit && m_pParamManage) {
        isConnected = connected();
        if (isConnected) {
            const QVariantMap hw = edit->getHwInfoParam();
            // The page shows "devDisplay" here, while the change dialog and its read-back work on
            // the "dev" field.
            model += hw.value(QStringLiteral("devDisplay")).toString();
            id += hw.value(QStringLiteral("id")).toString();
            firmware += hw.value(QStringLiteral("version")).toString();
        } else {
            model += tr("请连接设备");
        }
        ui->labelDevID->setEnabled(isConnected);
        ui->labelFirmwareVersion->setEnabled(isConnected);
        ui->labelOtaFirmwareInfo->setEnabled(isConnected);
        ui->groupBoxMagic->setEnabled(isConnected);
        ui->groupBoxMagic->setVisible(magicShown());
        ui->labelFaultChecksOff->setVisible(isConnected && FaultChecks::allOff(edit->getErrorStopInfoParam()));
    }
    ui->labelDevType->setText(model);
    ui->labelDevID->setText(id);
    ui->labelFirmwareVersion->setText(firmware);
    ui->btnOtaFirmwareInfo->setEnabled(isConnected);
    // Clears away what an earlier pick left on the page, so the start button comes back only after
    // a file has been read in this showing.
    ui->labelFirmwareInfo->hide();
    ui->labelFirmwareInfo2->hide();
    ui->btnOtaExec->hide();
    ui->labelOtaProgress->hide();
    QWidget::showEvent(event);
}

void SettingAboutWnd::on_btnOtaFirmwareInfo_clicked()
{
    // The answer replaces the stored path even when it is empty, and on_btnOtaExec_clicked starts
    // nothing on an empty path.
    m_strFirmwarePath = filePickHook() ? filePickHook()()
                                       : QFileDialog::getOpenFileName(this, tr("选择固件"), QString(),
                                                                      QStringLiteral("*.bin"));
    if (m_strFirmwarePath.isEmpty() || !editObject())
        return;
    const QVariantMap info = editObject()->otaGetFirmwareInfo(m_strFirmwarePath);
    if (info.contains(QStringLiteral("info")))
        ui->labelFirmwareInfo->setText(tr("固件信息:") + info.value(QStringLiteral("info")).toString());
    // With curVersion 2.1 and minVersion 1.8 the line reads "可升级固件版本为2.1,要求当前固件版本不低于1.8"; a
    // version the file does not give is left out.
    QString versions;
    if (info.contains(QStringLiteral("curVersion")))
        versions += tr("可升级固件版本为") + info.value(QStringLiteral("curVersion")).toString() + QLatin1Char(',');
    if (info.contains(QStringLiteral("minVersion")))
        versions += tr("要求当前固件版本不低于") + info.value(QStringLiteral("minVersion")).toString();
    ui->labelFirmwareInfo2->setText(versions);
    // A file without curVersion counts as unreadable even if it gives other fields; the texts set
    // above then stay hidden together with the start button.
    const bool usable = info.contains(QStringLiteral("curVersion"));
    ui->labelFirmwareInfo->setVisible(usable);
    ui->labelFirmwareInfo2->setVisible(usable);
    ui->btnOtaExec->setVisible(usable);
    // A file that cannot be read says so instead of leaving the page blank.
    if (!usable)
        notice(tr("无法读取固件文件信息!"));
}

void SettingAboutWnd::on_btnOtaExec_clicked()
{
    EditObjectView* edit = editObject();
    if (m_strFirmwarePath.isEmpty() || !edit)
        return;
    if (!ask(tr("升级过程中请勿断开设备,是否开始升级固件?")))
        return;
    const int result = edit->otaExecute(m_strFirmwarePath);
    // Nothing was queued, so the buttons are left working and another file can be picked. The two
    // versions read here serve only the message for OtaTooNew.
    if (result != FirmwareUpload::OtaQueued) {
        const QString machine = edit->getHwInfoParam().value(QStringLiteral("version")).toString();
        const QString needed = edit->otaGetFirmwareInfo(m_strFirmwarePath).value(QStringLiteral("minVersion")).toString();
        switch (result) {
        case FirmwareUpload::OtaNoFile: notice(tr("无法读取固件文件!")); break;
        case FirmwareUpload::OtaTruncated: notice(tr("固件文件不完整!")); break;
        case FirmwareUpload::OtaTooNew:
            notice(tr("该固件要求当前固件版本不低于%1,设备固件版本为%2,无法升级!").arg(needed, machine));
            break;
        case FirmwareUpload::OtaUnknownMachine: notice(tr("未读取到设备固件版本,请重新连接设备!")); break;
        default: notice(tr("固件文件无效!")); break;
        }
        return;
    }
    ui->labelOtaProgress->show();
    ui->btnOtaFirmwareInfo->setEnabled(false);
    ui->btnOtaExec->setEnabled(false);
    // A progress of 0 or more differs from -1, so the first poll counts as a change and the stall
    // clock starts now.
    m_nLastProgress = -1;
    m_nLastChangeMs = QDateTime::currentMSecsSinceEpoch();
    // Called directly so that the label shows a figure at once and not only after the first 500
    // ms.
    updateOtaProgress();
}

void SettingAboutWnd::endUpgrade()
{
    m_pollTimer.stop();
    ui->btnOtaFirmwareInfo->setEnabled(true);
    ui->btnOtaExec->setEnabled(true);
}

void SettingAboutWnd::updateOtaProgress()
{
    if (isHidden() || !editObject())
        return;
    const int progress = editObject()->getOtaProgress();
    ui->labelOtaProgress->setText(tr("升级进度:") + QStringLiteral("%1%").arg(progress));
    if (progress >= 100) {
        endUpgrade();
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Any change restarts the stall clock, a fall as well as a rise. With the default of 60000 ms,
    // a progress of 42 first seen at 10000 ms ends the upgrade at the first poll from 70000 ms on.
    if (progress != m_nLastProgress) {
        m_nLastProgress = progress;
        m_nLastChangeMs = now;
    } else if (now - m_nLastChangeMs >= m_nStallMs) {
        // The machine stopped answering: give the buttons back and say so.
        endUpgrade();
        notice(tr("固件升级超时,请检查设备连接后重试!"));
        return;
    }
    // Reached only while the upgrade goes on; the returns above do not arm the timer again.
    m_pollTimer.start();
}

void SettingAboutWnd::on_btnStopFault_clicked()
{
    EditObjectView* edit = editObject();
    if (!edit)
        return;
    if (!ask(tr("关闭后设备将不再检测倾斜、开盖、火焰和风扇故障,是否关闭告警检测?")))
        return;
    // The warning label is shown without waiting for the machine's report; the next showEvent sets
    // it from that report.
    edit->setErrorFlag(0);
    ui->labelFaultChecksOff->show();
}

void SettingAboutWnd::on_btnModifyDev_clicked()
{
    EditObjectView* edit = editObject();
    if (!edit)
        return;
    const QString current = edit->getHwInfoParam().value(QStringLiteral("dev")).toString();
    bool ok = false;
    // This limit is in characters, the one of setDevInfo in bytes: seven Chinese characters are
    // within 20 but take 21 bytes in UTF-8.
    const QString text = Utils::inputDlgGetSingleLineText(nullptr, tr("修改设备型号"), tr("请输入设备型号"), current,
                                                          &ok, kModelChars, false);
    if (!ok)
        return;
    // The machine keeps the model in a 20-byte field; longer UTF-8 would be cut.
    if (!edit->setDevInfo(text)) {
        notice(tr("设备型号不能超过20个字节!"));
        return;
    }
    edit->getHwInfoParam();
    m_strSentModel = text;
    // One counter serves both the model and the ID, so each write starts it from zero.
    m_nReReads = 0;
    QTimer::singleShot(kReReadMs, this, &SettingAboutWnd::refreshDevModelLabel);
}

void SettingAboutWnd::refreshDevModelLabel()
{
    reReadHwLabel(ui->labelDevType, tr("当前设备型号:"), QStringLiteral("dev"), m_strSentModel);
}

void SettingAboutWnd::reReadHwLabel(QLabel* label, const QString& caption, const QString& field, const QString& sent)
{
    EditObjectView* edit = editObject();
    if (!edit)
        return;
    const QString value = edit->getHwInfoParam().value(field).toString();
    label->setText(caption + value);
    // Allows five reads in all. The first comes 1 s after the write; reads 1 to 4 leave the
    // counter at 1 to 4, below 5, so another follows, and read 5 stops. The last answer then stays
    // on the label even if it differs from what was sent. The lambda copies the strings, because
    // the references are no longer valid when the timer fires, and with the page as context the
    // call is dropped if the page is destroyed.
    if (value != sent && ++m_nReReads < kReReadTries)
        QTimer::singleShot(kReReadMs, this, [=] { reReadHwLabel(label, caption, field, sent); });
}

void SettingAboutWnd::on_btnModifyDevID_clicked()
{
    EditObjectView* edit = editObject();
    if (!edit)
        return;
    const QString current = edit->getHwInfoParam().value(QStringLiteral("id")).toString();
    bool ok = false;
    const QString text = Utils::inputDlgGetSingleLineText(nullptr, tr("修改设备ID"), tr("请输入设备ID(长度必须为8)"),
                                                          current, &ok, kIdChars, false,
                                                          QRegExp(QStringLiteral("[0-9]*")));
    if (!ok)
        return;
    // The pattern also accepts fewer digits and an empty text, so the length has to be checked
    // here.
    if (text.size() != kIdChars) {
        notice(tr("设备ID长度必须为8"));
        return;
    }
    edit->setDevID(text);
    edit->getHwInfoParam();
    m_strSentId = text;
    m_nReReads = 0;
    QTimer::singleShot(kReReadMs, this, &SettingAboutWnd::refreshDevIdLabel);
}

void SettingAboutWnd::refreshDevIdLabel()
{
    reReadHwLabel(ui->labelDevID, tr("当前设备ID:"), QStringLiteral("id"), m_strSentId);
}

void SettingAboutWnd::on_btnLicense_clicked()
{
    QString text;
    // The name is appended without a separator, so the folder property has to end with one. If the
    // file cannot be opened, the dialog still appears, with an empty view.
    QFile file(RegularFile::orNothing(qApp->property(AppProperty::ClientParamPath).toString() + QStringLiteral("LICENSES")));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        // Otherwise the stream decodes with the locale's codec, which need not be UTF-8.
        in.setCodec("UTF-8");
        text = in.readAll();
    }
    // Lives on the stack, as exec blocks until it is closed; the layout and the view are its
    // children and are destroyed with it.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("licenseDialog"));
    dialog.setWindowTitle(ui->btnLicense->text());
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog.resize(800, 500);
    auto* layout = new QVBoxLayout(&dialog);
    // A read-only text view scrolls and wraps the some 300 KB of licence
    // texts at once, where a word-wrapped label takes seconds to lay out.
    auto* view = new QPlainTextEdit(&dialog);
    view->setObjectName(QStringLiteral("licenseText"));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Has to follow setReadOnly, which sets interaction flags of its own and would replace these.
    view->setTextInteractionFlags(Qt::TextSelectableByMouse);
    view->setPlainText(text);
    layout->addWidget(view);
    dialog.exec();
}
