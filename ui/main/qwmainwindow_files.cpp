// The current document file: untitled "&.bwf" in "jobs/" of the settings
// folder until it is saved under a name or a named file is opened.

#include "qwmainwindow.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QUndoStack>

#include "app/services/atomicfile.h"
#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/model/enginecontext.h"
#include "document/model/receiveddocument.h"
#include "objects/cobjbase.h"
#include "objects/groupmanage.h"
#include "ui/main/mainwindowkeys.h"
#include "ui/pages/objlistviewform.h"

namespace {

constexpr char DocumentSuffix[] = ".bwf";
constexpr char DocumentFilter[] = "*.bwf"; // of the open and save dialogs

// Documents received from the machine: "uploadFile/" of the settings folder,
// each named by its local arrival time.
constexpr char UploadFolder[] = "uploadFile";
constexpr char UploadTimeFormat[] = "yyyy-MM-dd-hh-mm-ss-zzz";
// Arrivals kept in that folder (each a ".data" copy and maybe a ".bwf");
// older ones are removed when a new one comes.
constexpr int KeptArrivals = 10;

// Removes all but the newest `keep` arrivals: files named by an arrival
// time, which sort in the order they came. Other files stay.
void pruneArrivals(const QString& folder, int keep)
{
    static const QRegularExpression name(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d{3})\\.(data|bwf)$"));
    QMap<QString, QStringList> arrivals; // by time stamp, oldest first
    const QStringList files = QDir(folder).entryList(QDir::Files);
    for (const QString& file : files) {
        const QRegularExpressionMatch m = name.match(file);
        if (m.hasMatch())
            arrivals[m.captured(1)].append(file);
    }
    while (arrivals.size() > keep) {
        for (const QString& file : arrivals.first())
            QFile::remove(folder + QLatin1Char('/') + file);
        arrivals.erase(arrivals.begin());
    }
}

QWMainWindow::FileDialogHook& fileDialogHook()
{
    static QWMainWindow::FileDialogHook hook;
    return hook;
}

} // namespace

void QWMainWindow::newFile()
{
    startUntitled(true);
}

void QWMainWindow::startUntitled(bool rememberIt)
{
    const QString folder = m_context.paramPath() + QLatin1String(MainWindowKeys::JobsFolder);
    QDir().mkpath(folder);
    m_strCurFile = folder + QLatin1String(MainWindowKeys::UntitledName);
    if (rememberIt)
        m_pParamManage->setParam(QLatin1String(SettingKeys::FileStrName), m_strCurFile);
    m_pEditObject->newJobFile(m_strCurFile);
    setTitleText(QStringLiteral("&"));
    if (m_pObjListViewForm->isVisible())
        m_pObjListViewForm->updateProperty();
}

void QWMainWindow::openFileSlot(QString fileName)
{
    // Groups refer to objects of the document about to be replaced; kept
    // aside for a file that does not open.
    GroupManage* groups = GroupManage::getInstance();
    const QList<OneGroup> keptGroups = groups->getAllGroup();
    groups->clear();

    const OpenResult result = m_pEditObject->openFile(fileName);
    if (result == OpenResult::Kept) {
        for (const OneGroup& g : keptGroups) {
            QList<CObjBase*> members;
            for (qint64 address : g.m_listObj)
                members.append(reinterpret_cast<CObjBase*>(address));
            groups->createGroup(members);
        }
        showFileError(tr("文件打开错误!"));
        return;
    }
    setCurrentFile(fileName);
    m_pUndoStack->clear();
    if (result == OpenResult::Incomplete) {
        showWarning(nullptr, tr("提示"),
                    tr("文件已打开,但有部分内容未能恢复:") + QLatin1Char('\n')
                        + GlobalCfg::getInstance()->m_strErrReason);
        activateWindow();
    }
    tellReplacedPenValues();
}

void QWMainWindow::tellReplacedPenValues()
{
    const QString replaced = m_pEditObject->openReplacedValues();
    if (replaced.isEmpty())
        return;
    // The document no longer is the file: leaving it asks to save.
    m_bDocChanged = true;
    showWarning(nullptr, tr("提示"), replaced);
    activateWindow();
}

void QWMainWindow::clearUndoStack()
{
    m_bDocChanged = false;
    m_pUndoStack->clear();
    GroupManage::getInstance()->clear();
}

void QWMainWindow::testJobReplacedDocument(bool clearUndo)
{
    // The user's file stays as it was stored: a save of the test asks for a
    // name, and the untitled file is not overwritten when the test ends
    // (the facade holds no path for it).
    setCurrentFile(untitledPath());
    if (clearUndo)
        clearUndoStack();
}

bool QWMainWindow::ensureSaveFile()
{
    if (!m_bDocChanged)
        return true;
    const QMessageBox::StandardButton answer =
        showInformation(nullptr, tr("提示"), tr("是否保存当前文件？"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    activateWindow();
    if (answer == QMessageBox::Yes)
        return saveFile(); // a cancelled name dialog stops the caller as well
    // Escape closes the box like Cancel: nothing is lost by asking again.
    return answer == QMessageBox::No;
}

bool QWMainWindow::saveFile()
{
    QString name = m_strCurFile;
    if (isUntitled()) {
        name = askSaveName(tr("保存为"));
        if (name.isEmpty())
            return false;
    }
    return storeAs(name);
}

bool QWMainWindow::saveFileAs()
{
    const QString name = askSaveName(tr("另存为"));
    return !name.isEmpty() && storeAs(name);
}

void QWMainWindow::on_toolBtnOpen_clicked()
{
    if (!ensureSaveFile())
        return;
    const QString file = askFileName(FileDialogKind::Open, tr("打开文件"));
    if (!file.isEmpty())
        openFileSlot(file);
}

void QWMainWindow::markEndSlot()
{
    // Only the untitled document is kept this way, so the last job survives
    // a restart; a named file is written only when the user saves it, and a
    // test job (no path in the facade) is not kept at all.
    if (!isUntitled() || m_pEditObject->getCurFile().isEmpty())
        return;
    if (!m_pEditObject->saveFile(QString(), QString()))
        qWarning().noquote() << "job end: untitled document not stored:" << GlobalCfg::getInstance()->m_strErrReason;
}

QString QWMainWindow::untitledPath() const
{
    return m_context.paramPath() + QLatin1String(MainWindowKeys::JobsFolder)
           + QLatin1String(MainWindowKeys::UntitledName);
}

void QWMainWindow::setFileDialogHook(FileDialogHook hook)
{
    fileDialogHook() = std::move(hook);
}

QString QWMainWindow::askFileName(FileDialogKind kind, const QString& caption)
{
    if (const FileDialogHook& hook = fileDialogHook())
        return hook(kind, caption);
    const QString filter = QLatin1String(DocumentFilter);
    return kind == FileDialogKind::Open ? QFileDialog::getOpenFileName(this, caption, QString(), filter)
                                        : QFileDialog::getSaveFileName(this, caption, QString(), filter);
}

QString QWMainWindow::askSaveName(const QString& caption)
{
    QString name = askFileName(FileDialogKind::Save, caption);
    if (!name.isEmpty() && !name.endsWith(QLatin1String(DocumentSuffix), Qt::CaseInsensitive))
        name += QLatin1String(DocumentSuffix);
    return name;
}

bool QWMainWindow::storeAs(const QString& name)
{
    // The facade keeps its own path when the file cannot be written.
    if (!m_pEditObject->saveFile(name, QString())) {
        showFileError(tr("文件保存错误!"));
        return false;
    }
    setCurrentFile(name);
    return true;
}

void QWMainWindow::setCurrentFile(const QString& path)
{
    m_strCurFile = path;
    setTitleText(QFileInfo(path).fileName().remove(QLatin1String(DocumentSuffix)));
    m_pParamManage->setParam(QLatin1String(SettingKeys::FileStrName), path);
    m_bDocChanged = false;
}

void QWMainWindow::showFileError(const QString& text)
{
    const QString reason = GlobalCfg::getInstance()->m_strErrReason;
    showError(nullptr, tr("错误"), reason.isEmpty() ? text : text + QLatin1Char('\n') + reason, QMessageBox::Yes,
              QMessageBox::Yes);
    activateWindow();
}

// ---- documents received from the machine ------------------------------------

void QWMainWindow::onReceiveParamFile(QByteArray data)
{
    // Unpacked within a bound and read as a document before anything is
    // written or offered: a transfer may be damaged or hostile.
    QByteArray document;
    QString why;
    const ReceivedDocument::Result result = ReceivedDocument::unpack(data, document, &why);
    if (result != ReceivedDocument::Unpacked)
        qWarning().noquote() << "received file refused:" << why;

    // Every arrival gets new files named by its local time; the folder keeps
    // the last few.
    const QString folder = m_context.paramPath() + QLatin1String(UploadFolder);
    QDir().mkpath(folder);
    const QString base =
        folder + QLatin1Char('/') + QDateTime::currentDateTime().toString(QLatin1String(UploadTimeFormat));
    AtomicFile::write(base + QStringLiteral(".data"), data);
    pruneArrivals(folder, KeptArrivals);
    switch (result) {
    case ReceivedDocument::Unpacked:
        break;
    case ReceivedDocument::NotCompressed:
        showInformation(nullptr, tr("提示"), tr("收到文件,但是解压文件内容失败"), QMessageBox::Ok, QMessageBox::Ok);
        return;
    case ReceivedDocument::TooLarge:
        showInformation(nullptr, tr("提示"),
                        tr("收到文件,但是解压后超过 %1 MB,已拒绝").arg(ReceivedDocument::kMaxBytes / (1024 * 1024)),
                        QMessageBox::Ok, QMessageBox::Ok);
        return;
    case ReceivedDocument::NotDocument:
        showInformation(nullptr, tr("提示"), tr("收到文件,但不是文档,已拒绝") + QLatin1Char('\n') + why,
                        QMessageBox::Ok, QMessageBox::Ok);
        return;
    }

    const QString path = base + QLatin1String(DocumentSuffix);
    QString reason;
    if (!AtomicFile::write(path, document, &reason)) {
        qWarning().noquote() << "file open error" << path << reason;
        return;
    }
    const QMessageBox::StandardButton answer = showInformation(
        nullptr, tr("提示"), tr("收到文件,是否要打开该文件？"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    activateWindow();
    // The received document replaces the current one: that one is offered
    // for saving first, and a cancel leaves it open.
    if (answer == QMessageBox::Yes && ensureSaveFile())
        openFileSlot(path);
}
