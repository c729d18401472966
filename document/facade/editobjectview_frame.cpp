/*
 * Builds the facade with its machine link and helpers, connects their signals and takes them down
 * again, and also looks after fonts, the current device and the search for machines. The serial
 * link is made first because the helpers work on it. Link events are passed up as the facade's own
 * signals, job sending goes through queued connections, and 3D batches cross threads through a
 * blocking one. Search calls go to the scanner, which needs the current connect type before it
 * starts.
 */
#include "editobjectview.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>

#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "link/devfault.h"
#include "link/devscanner.h"
#include "link/firmwareupload.h"
#include "link/grblcontrols.h"
#include "link/linksetup.h"
#include "link/machinecontrols.h"
#include "link/serialcontrol.h"

// Neither the document nor the settings store is owned here; the destructor deletes neither.
EditObjectView::EditObjectView(Document* doc, ParamManage* manage)
    : QObject(nullptr)
    , m_pDocument(doc)
    , m_pParamManage(manage)
{
    m_pSerialControl = new SerialControl(nullptr);
    m_pMachineControls = new MachineControls(m_pSerialControl, this);
    // The motor parameters are sent by the facade, so the machine controls get a callback to it.
    m_pMachineControls->setMotorParamSender([this] { setMotorMoveParam(); });
    m_pGrblControls = new GrblControls(m_pSerialControl, this);
    m_pLinkSetup = new LinkSetup(m_pSerialControl, m_pParamManage, this);
    m_pFirmwareUpload = new FirmwareUpload(m_pSerialControl, this);

    // Queued, so the emitter returns at once and the sending runs later from the event loop of the
    // facade's thread. The preview slot below is overloaded, and qOverload<> picks the form
    // without arguments.
    connect(this, &EditObjectView::sendMarkDataSig, this, &EditObjectView::sendMarkData, Qt::QueuedConnection);
    connect(this, &EditObjectView::sendPreviewSig, this, qOverload<>(&EditObjectView::sendPreviewData),
            Qt::QueuedConnection);
    // The machine's last reported run state dies with the link: a machine
    // that is gone is neither marking nor previewing (before anyone hears of
    // the lost link and asks).
    connect(m_pSerialControl, &SerialControl::statusChanged, this, [this](char status) {
        if (status == 0)
            m_pSerialControl->clearParamData(SerialControl::PARAM_STATUS);
    });
    // Has to be connected after the handler above. Qt calls direct slots in the order they were
    // connected, so the old run state is already cleared when listeners learn of the lost link.
    connect(m_pSerialControl, &SerialControl::statusChanged, this, &EditObjectView::connectStatusChanged);
    connect(m_pSerialControl, &SerialControl::devErrorChanged, this, &EditObjectView::devErrorChanged);
    // The settings store sits below the fault channel; its failures join it here.
    if (m_pParamManage) {
        connect(m_pParamManage, &ParamManage::paramNotStored, this, [this](const QString& reason) {
            // Stored before the signal goes out, so a listener can read the reason as soon as it
            // is called.
            GlobalCfg::getInstance()->m_strErrReason = reason;
            emit devErrorChanged(DevFault::Program, DevFault::SettingsNotStored);
        });
    }
    connect(m_pSerialControl, &SerialControl::connectingChanged, this, &EditObjectView::connectingChanged);
    connect(m_pSerialControl, &SerialControl::triSignal, this, &EditObjectView::triSignal);
    connect(m_pSerialControl, &SerialControl::receiveParamFile, this, &EditObjectView::receiveParamFile,
            Qt::QueuedConnection);
    // The 3D build on the wait dialog's worker thread waits here until the
    // GUI thread has queued each batch.
    connect(this, &EditObjectView::asyncDataSignal, this, &EditObjectView::asyncDataReceiver,
            Qt::BlockingQueuedConnection);
    if (m_pDocument)
        m_pDocument->setBatchSink([this](int type, MarkDataList& records) { emit asyncDataSignal(type, records); });
    // Job streaming, control and previews (it also follows the link status).
    initJobRunner();
    initLongSteps();

    // Discovery: the UDP socket on port 1234, the scan timer and the
    // validation port live in the scanner.
    setDevScanner(new DevScanner(m_pSerialControl, this));

    // The scanner got a connect type when it was set above, before the link settings were
    // initialised; this call hands it the current one.
    initParam();
    // Called for its side effects, which are to register the font files and fill m_mapFontFile;
    // the returned names are not needed.
    getFontNames();
}

// Empties the batch sink because its lambda captures this facade, then deletes the scanner before
// the link it was built on.
EditObjectView::~EditObjectView()
{
    // The document outlives the facade (the application context deletes the
    // facade first).
    if (m_pDocument)
        m_pDocument->setBatchSink({});
    // The scanner closes its validation port with it; the link has no parent.
    delete m_pDevScanner;
    m_pDevScanner = nullptr;
    delete m_pSerialControl;
    m_pSerialControl = nullptr;
}

// Takes ownership of the scanner and deletes the previous one, so pointers to the old one must not
// be kept. Null is refused, which lets the calls below use m_pDevScanner unchecked, and passing
// the current scanner again is ignored, since it would otherwise be deleted and then used.
void EditObjectView::setDevScanner(DevScanner* scanner)
{
    if (!scanner || scanner == m_pDevScanner)
        return;
    delete m_pDevScanner;
    m_pDevScanner = scanner;
    m_pDevScanner->setParent(this);
    m_pDevScanner->setConnectType(getConnectType());
    connect(m_pDevScanner, &DevScanner::scanDevFinishSignal, this, &EditObjectView::scanDevFinishSignal);
}

void EditObjectView::initParam()
{
    m_pLinkSetup->initParam();
    if (m_pDevScanner)
        m_pDevScanner->setConnectType(getConnectType());
}

int EditObjectView::getConnectType() const
{
    return m_pLinkSetup->connectType();
}

void EditObjectView::resetParam()
{
    initParam();
    setCurDev(QString(), QString());
}

// Registers the font files in fonts/ttf, a path relative to the working directory, and returns
// their families followed by all those Qt knows. Qt's list includes the families just registered,
// so a name can occur twice.
QStringList EditObjectView::getFontNames()
{
    QStringList names;
    QDir dir(QStringLiteral("fonts/ttf/"));
    const QFileInfoList files = dir.entryInfoList(
        {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.pcf")}, QDir::Files, QDir::NoSort);
    for (const QFileInfo& info : files) {
        const QString path = info.absoluteFilePath();
        const int id = QFontDatabase::addApplicationFont(path);
        // Qt returns -1 for a file it cannot load; such a file is passed over.
        if (id < 0)
            continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            continue;
        names.append(families.first());
        // Remembers which file delFont has to remove. When two files share a first family, the
        // later one replaces the earlier in the map.
        m_mapFontFile.insert(families.first(), path);
    }
    names += QFontDatabase().families();
    return names;
}

void EditObjectView::setCurDev(QString name, QString address)
{
    // Kept here because getCurConnectDev returns this name while the link is up.
    m_strCurDev = name;
    m_pSerialControl->setCurDev(name, address);
}

// Copies the tree below src to dst, but only when dst does not exist yet. An existing dst, even an
// empty one, is left as it is.
void EditObjectView::checkCopyDir(QString src, QString dst)
{
    if (QFileInfo::exists(dst))
        return;
    QDir().mkpath(dst);
    const QString root = QDir(src).absolutePath();
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        // Cuts the root off the entry and keeps the slash: with root /a/src, the entry
        // /a/src/x/y.txt becomes dst/x/y.txt. This is why root is made absolute first.
        const QString target = dst + entry.mid(root.size());
        const QFileInfo info(entry);
        if (info.isDir()) {
            QDir().mkpath(target);
        } else {
            // Makes the parent folder here as well, so a file does not depend on its folder having
            // been visited before it.
            QDir().mkpath(QFileInfo(target).absolutePath());
            if (!QFileInfo::exists(target))
                QFile::copy(entry, target);
        }
    }
}

void EditObjectView::changed(QList<QRectF> region)
{
    Q_UNUSED(region)
    emit showUpdate();
}

// ---- machine discovery: the scanner does the work -------------------------

void EditObjectView::startScanDev()
{
    // Set again at each start, as the connect type may have changed since the scanner was set.
    m_pDevScanner->setConnectType(getConnectType());
    m_pDevScanner->startScanDev();
}

void EditObjectView::stopScanDev()
{
    m_pDevScanner->stopScanDev();
}

void EditObjectView::startScanUdpDev()
{
    m_pDevScanner->startScanUdpDev();
}

void EditObjectView::startScanSerialDev()
{
    m_pDevScanner->startScanSerialDev();
}

void EditObjectView::scanUdpDevTimeout()
{
    m_pDevScanner->scanUdpDevTimeout();
}

void EditObjectView::processPendingDatagrams()
{
    m_pDevScanner->processPendingDatagrams();
}

void EditObjectView::serialDataRev()
{
    m_pDevScanner->serialDataRev();
}

void EditObjectView::devScanfinished()
{
    m_pDevScanner->devScanfinished();
}

QStringList EditObjectView::getDevInfo() const
{
    return m_pDevScanner->getDevInfo();
}

QList<QVariantMap> EditObjectView::getSerialDevInfo() const
{
    return m_pDevScanner->getSerialDevInfo();
}

QString EditObjectView::getCurConnectDev() const
{
    // The chosen device counts as connected only at link status 1; otherwise the name is empty
    // although m_strCurDev keeps it.
    return m_pSerialControl->getStatus() == 1 ? m_strCurDev : QString();
}

bool EditObjectView::curDevConnected() const
{
    return m_pDevScanner->curDevConnected();
}

void EditObjectView::disConnectCurDev()
{
    m_pDevScanner->disConnectCurDev();
}

bool EditObjectView::isConnecting() const
{
    return m_pSerialControl->isConnecting();
}

void EditObjectView::forgetParamZMM()
{
    m_pSerialControl->clearReadFlag(SerialControl::PARAM_Z_MM);
}
