/*
 * Looks for machines by one of two routes and keeps what it finds in lists the caller reads.
 * startScanDev drops the last scan and picks the route from m_nConnectType. The network route
 * sends one broadcast per timer tick and files answers as they arrive; the serial route takes
 * candidate ports one at a time: open, ask, wait, judge, drop. Both run on the event loop, so the
 * start call returns before answers are in. A serial scan ends with scanDevFinishSignal, a network
 * scan when the window timer closes the answer window, which isScanning() shows.
 */
#include "devscanner.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTimer>
#include <QUdpSocket>

#include "link/linkcodec.h"
#include "link/linkids.h"
#include "link/linkreassembler.h"
#include "link/serialcontrol.h"

namespace {
// Sent through QByteArray(kRequest), which stops at the terminating zero: the datagram holds the
// 17 characters and no zero byte.
constexpr char kRequest[] = "KV-LASER-GET-INFO";
// Looked for anywhere in the reply, not just at its start. The whole reply has the form
// "DEVINFO;name;address".
constexpr char kReplyTag[] = "DEVINFO";
} // namespace

DevScanner::DevScanner(SerialControl* link, QObject* parent, const QHostAddress& bindAddress, quint16 bindPort)
    : QObject(parent)
    , m_pLink(link)
{
    m_serialPort = new QSerialPort(this);
    connect(m_serialPort, &QSerialPort::readyRead, this, &DevScanner::serialDataRev);

    m_udpSocket = new QUdpSocket(this);
    // A failed bind is only logged, and the object stays usable for serial scans, which don't
    // touch this socket.
    if (!m_udpSocket->bind(bindAddress, bindPort))
        qWarning() << "discovery socket not bound:" << m_udpSocket->errorString();
    connect(m_udpSocket, &QUdpSocket::readyRead, this, &DevScanner::processPendingDatagrams);

    m_scanTimer = new QTimer(this);
    m_scanTimer->setInterval(kScanTickMs);
    connect(m_scanTimer, &QTimer::timeout, this, &DevScanner::scanUdpDevTimeout);

    // Answers to the last request still count for one more tick.
    m_windowTimer = new QTimer(this);
    m_windowTimer->setSingleShot(true);
    m_windowTimer->setInterval(kScanTickMs);
    connect(m_windowTimer, &QTimer::timeout, this, [this] { m_bScanWindowOpen = false; });

    m_entryProvider = &DevScanner::hostEntries;
    m_portProvider = [] {
        QStringList names;
        const auto ports = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo& info : ports) {
            qDebug() << "Port:" << info.portName() << "serialNumber:" << info.serialNumber()
                     << "vendorIdentifier:" << info.vendorIdentifier()
                     << "productIdentifier:" << info.productIdentifier();
            // A port without USB data reports vendor id 0, so the has-check comes first and such
            // ports are never opened or written to.
            if (info.hasVendorIdentifier() && info.vendorIdentifier() == kUsbVendorId)
                names << info.portName();
        }
        return names;
    };
}

// Both timers take the same value, so the time allowed for answers after the last request stays
// one tick long.
void DevScanner::setScanTickMs(int ms)
{
    m_scanTimer->setInterval(ms);
    m_windowTimer->setInterval(ms);
}

// The port really in use: with a bindPort of 0 the system picks one, and this is how to learn it.
quint16 DevScanner::boundPort() const
{
    return m_udpSocket->localPort();
}

QList<QNetworkAddressEntry> DevScanner::hostEntries()
{
    QList<QNetworkAddressEntry> entries;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces)
        entries += iface.addressEntries();
    return entries;
}

// Built with the serial variant, the same one validateDevHwInfo deciphers the answer with; change
// both together.
QByteArray DevScanner::validationRequest()
{
    return LinkCodec::buildCommandFrame(LinkCodec::SerialVariant, QString(),
                                        LinkCodec::bytes({LinkIds::CLASS_GET_PARAM, LinkIds::PARAM_HW_INFO}));
}

// Also serves as a restart. Network results are dropped here, serial ones only in
// startScanSerialDev, so a network scan leaves the earlier serial list readable. A connect type
// other than 2 or 3 just stops the running scan.
void DevScanner::startScanDev()
{
    m_serialPortList.clear();
    m_scanTimer->stop();
    m_windowTimer->stop();
    m_bScanWindowOpen = false;
    m_udpDevList.clear();
    m_udpDevInfo.clear();
    m_crowdedHosts.clear();
    if (m_nConnectType == 3)
        startScanUdpDev();
    else if (m_nConnectType == 2)
        startScanSerialDev();
}

// Devices already found stay listed. If a serial port is still waiting for its answer, its
// validationCycleDone runs later, finds the port list empty, closes the port, files nothing and
// still emits scanDevFinishSignal.
void DevScanner::stopScanDev()
{
    m_serialPortList.clear();
    m_scanTimer->stop();
    m_windowTimer->stop();
    m_bScanWindowOpen = false;
}

// Does not clear the found machines; startScanDev does that first. The first request leaves one
// tick after the start. With the default values the requests take 12 x 500 ms, and answers count
// for another 500 ms, 6.5 s in all.
void DevScanner::startScanUdpDev()
{
    m_broadcastList.clear();
    m_broadcastIndex = 0;
    m_scanTickCount = 0;
    const QList<QNetworkAddressEntry> entries = m_entryProvider();
    for (const QNetworkAddressEntry& entry : entries) {
        // Entries without a broadcast address, IPv6 ones among them, give nowhere to send to, and
        // loopback reaches no other host.
        if (entry.broadcast().isNull() || entry.ip() == QHostAddress(QHostAddress::LocalHost)
            || entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        qDebug() << "networkinterfaces:" << entry.ip().toString() << entry.broadcast().toString();
        m_broadcastList.append(entry);
    }
    m_scanTickCount = 0;
    m_bScanWindowOpen = true;
    // A shot left over from an earlier scan would close the window in the middle of this one.
    m_windowTimer->stop();
    m_scanTimer->start();
}

// Sends to one network per tick, in turn: with three entries the 12 ticks give each of them four
// requests, with a single entry it gets all 12. With no entries nothing is sent, but the ticks
// still count, so the scan ends at its usual time.
void DevScanner::scanUdpDevTimeout()
{
    if (m_broadcastIndex < m_broadcastList.size()) {
        m_udpSocket->writeDatagram(QByteArray(kRequest), m_broadcastList.at(m_broadcastIndex).broadcast(),
                                   m_nTargetPort);
        m_broadcastIndex = m_broadcastIndex + 1 < m_broadcastList.size() ? m_broadcastIndex + 1 : 0;
    }
    // Compares the count before adding to it: the twelfth tick sees 11, which is kScanTicks - 1,
    // so exactly 12 ticks run before the answer window starts its countdown.
    if (m_scanTickCount++ >= kScanTicks - 1) {
        m_scanTimer->stop();
        m_windowTimer->start();
    }
}

void DevScanner::processPendingDatagrams()
{
    // Empties the queue each time, since QUdpSocket does not signal further datagrams while one is
    // left unread.
    while (m_udpSocket->hasPendingDatagrams()) {
        // Taken off the queue before the window is checked; skipping it unread would keep this
        // loop running forever.
        const QNetworkDatagram datagram = m_udpSocket->receiveDatagram();
        if (!m_bScanWindowOpen)
            continue; // only answers to a scan of ours
        QByteArray bytes = datagram.data();
        const int zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
        const QString text = QString::fromLatin1(bytes);
        if (!text.contains(QLatin1String(kReplyTag)))
            continue;
        const QStringList fields = text.split(QLatin1Char(';'));
        // Exactly three fields: a name with a semicolon in it would shift the address, so such a
        // reply is dropped.
        if (fields.size() != 3)
            continue;
        // The link will connect to the address named; take it only from
        // the machine that is there, not from anyone who names another host.
        const QHostAddress named(fields.at(2).trimmed());
        bool okNamed = false;
        bool okSender = false;
        const quint32 a = named.toIPv4Address(&okNamed);
        const quint32 b = datagram.senderAddress().toIPv4Address(&okSender);
        // Both flags are needed: a failed conversion returns 0, so two failures would compare as
        // equal addresses.
        if (!okNamed || !okSender || a != b) {
            qWarning() << "discovery reply names another address than its sender; ignored";
            continue;
        }
        fileUdpDev(fields.at(1), fields.at(2), a);
    }
}

// Files a machine unless it is known or its host already has too many names. Hosts are compared as
// numbers, so spaces around the stored address text make no difference. Both lists grow together
// here, which keeps their order the same.
void DevScanner::fileUdpDev(const QString& name, const QString& address, quint32 host)
{
    // The sender is the named address (checked above): the address is the host.
    int namesOfHost = 0;
    for (const QVariantMap& dev : qAsConst(m_udpDevInfo)) {
        if (QHostAddress(dev.value(QStringLiteral("address")).toString().trimmed()).toIPv4Address() != host)
            continue;
        if (dev.value(QStringLiteral("name")).toString() == name)
            return; // the same machine answering another request
        ++namesOfHost;
    }
    // Known names returned above, so a full host's four filed machines can keep answering; only a
    // fifth name is refused. The set limits the warning to one per host and scan.
    if (namesOfHost >= kNamesPerHost) {
        if (!m_crowdedHosts.contains(host)) {
            m_crowdedHosts.insert(host);
            qWarning() << "discovery: host" << address << "names more than" << kNamesPerHost
                       << "machines; further names ignored";
        }
        return;
    }
    // A name of 30 characters shows as its first 23 plus the ellipsis, 24 in all.
    const QString shown = name.size() > kNameShownMax ? name.left(kNameShownMax - 1) + QChar(0x2026) : name;
    m_udpDevList.append(name + QLatin1Char(',') + address);
    m_udpDevInfo.append(QVariantMap{{QStringLiteral("name"), name},
                                    {QStringLiteral("address"), address},
                                    {QStringLiteral("UIDisplayStr"), shown + QLatin1Char(',') + address}});
}

void DevScanner::startScanSerialDev()
{
    m_serialPortList.clear();
    m_serialDevList.clear();
    m_serialPortList = m_portProvider();
    openSerialPortAndValidate();
}

// Works on the first port of the list. If it opens, the method returns with the port still listed,
// because validationCycleDone takes the port name from there and then calls back here for the next
// one. Ports that don't open are dropped at once. An empty list ends the scan; with no candidates
// at all the signal comes during the start call itself, so connect to it beforehand.
void DevScanner::openSerialPortAndValidate()
{
    while (!m_serialPortList.isEmpty()) {
        // Bytes left from the previous port must not validate this one.
        m_serialRecvData.clear();
        if (m_serialPort->isOpen())
            m_serialPort->close();
        const QString name = m_serialPortList.first();
        m_serialPort->setPortName(name);
        m_serialPort->setBaudRate(SerialControl::kSerialBaud, QSerialPort::AllDirections);
        m_serialPort->setDataBits(QSerialPort::Data8);
        m_serialPort->setParity(QSerialPort::NoParity);
        m_serialPort->setStopBits(QSerialPort::OneStop);
        m_serialPort->setFlowControl(QSerialPort::NoFlowControl);
        if (m_serialPort->open(QIODevice::ReadWrite)) {
            qDebug() << "open " << name << " ok";
            m_serialPort->write(validationRequest());
            // The port gets this fixed time to answer, while serialDataRev collects the bytes;
            // what arrives later is not considered.
            QTimer::singleShot(kValidateMs, this, &DevScanner::validationCycleDone);
            return;
        }
        qDebug() << "open " << name << " error";
        m_serialPort->close();
        m_serialPortList.removeFirst();
    }
    emit scanDevFinishSignal(m_nConnectType);
}

void DevScanner::validationCycleDone()
{
    QVariantMap dev = validateDevHwInfo(m_serialRecvData);
    // The list can have been emptied by stopScanDev during the wait, and then there is no port
    // name to file the device under.
    if (dev.value(QStringLiteral("validate")).toBool() && !m_serialPortList.isEmpty()) {
        dev[QStringLiteral("port")] = m_serialPortList.first();
        dev[QStringLiteral("UIDisplayStr")] = serialDevToUIDisplayStr(dev);
        fileSerialDev(dev);
    }
    m_serialPort->close();
    if (!m_serialPortList.isEmpty())
        m_serialPortList.removeFirst();
    openSerialPortAndValidate();
}

// An answer may come in several pieces, so they are only collected here and judged together when
// the wait is over.
void DevScanner::serialDataRev()
{
    const QByteArray bytes = m_serialPort->readAll();
    qDebug() << "serialDataRev:" << bytes.toHex();
    m_serialRecvData.append(bytes);
}

// The result always holds "validate"; "id", "version" and "dev" are present only when it is true.
QVariantMap DevScanner::validateDevHwInfo(QByteArray data)
{
    QVariantMap result{{QStringLiteral("validate"), false}};
    if (data.size() < 20)
        return result;
    // The first whole frame with a good CRC; stray bytes around it or a
    // second report do not spoil the answer.
    LinkReassembler reassembler(LinkIds::kReplyStart);
    reassembler.append(data);
    QByteArray frame;
    if (!reassembler.next(frame))
        return result;
    // Leaves out the first three and the last two bytes of the frame: a 30-byte frame gives 25
    // bytes to decipher.
    const QByteArray payload = LinkCodec::decipher(LinkCodec::FromMachine, LinkCodec::SerialVariant, QString(),
                                                   frame.mid(3, frame.size() - 5));
    // The size test must come first, as it guards both at() calls. The uchar cast keeps bytes from
    // 0x80 up from turning negative where char is signed.
    if (payload.size() < 2 || uchar(payload.at(0)) != LinkIds::REPLY_REPORT
        || uchar(payload.at(1)) != LinkIds::PARAM_HW_INFO)
        return result;
    QByteArray text = payload.mid(2, kHwTextMax);
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    const QString hw = QString::fromUtf8(text);
    qDebug() << "QVariantMap EditObjectView::validateDevHwInfo(QByteArray)" << hw;
    const QStringList fields = hw.split(QLatin1Char(';'));
    // Further fields are ignored here, unlike in a network reply, where the count must match
    // exactly.
    if (fields.size() < 3)
        return result;
    result[QStringLiteral("validate")] = true;
    result[QStringLiteral("id")] = fields.at(0);
    result[QStringLiteral("version")] = fields.at(1);
    result[QStringLiteral("dev")] = fields.at(2);
    return result;
}

// Compares the part after the first dot: with "tty.usb1" on file, "cu.usb1" only replaces the port
// name of that entry, and in the opposite order the entry stays as it is. Names without a dot,
// such as "COM3", match nothing and are always added.
void DevScanner::fileSerialDev(QVariantMap dev)
{
    const QString port = dev.value(QStringLiteral("port")).toString();
    if (m_serialDevList.isEmpty()) {
        m_serialDevList.append(dev);
        return;
    }
    const QStringList x = port.split(QLatin1Char('.'));
    for (QVariantMap& entry : m_serialDevList) {
        const QStringList y = entry.value(QStringLiteral("port")).toString().split(QLatin1Char('.'));
        if (x.size() >= 2 && y.size() >= 2 && x.at(1) == y.at(1)) {
            if (y.at(0) != QLatin1String("cu"))
                entry[QStringLiteral("port")] = port;
            return;
        }
    }
    m_serialDevList.append(dev);
}

QString DevScanner::serialDevToUIDisplayStr(QVariantMap dev)
{
    return tr("设备:") + dev.value(QStringLiteral("dev")).toString()
           + QLatin1Char(' ') + QStringLiteral("ID:") + dev.value(QStringLiteral("id")).toString() + QLatin1Char(' ')
           + tr("版本:") + dev.value(QStringLiteral("version")).toString();
}

// Status 1 is what counts as connected, here and in curDevConnected. Having no link counts as not
// connected, so callers need no check of their own.
QString DevScanner::getCurConnectDev() const
{
    return m_pLink && m_pLink->getStatus() == 1 ? m_pLink->getCurDevName() : QString();
}

bool DevScanner::curDevConnected() const
{
    return m_pLink && m_pLink->getStatus() == 1;
}

void DevScanner::disConnectCurDev()
{
    if (!m_pLink)
        return;
    if (m_pLink->getCurWaitSendData() > 2)
        m_pLink->clearSendBuffer();
    // Switched off before the disconnect, so the link is not left set to reconnect by itself.
    m_pLink->setAutoConnect(false);
    m_pLink->disconnectDev();
}

void DevScanner::devScanfinished()
{
    qDebug() << "void EditObjectView::devScanfinished()" << "finish";
}
