#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QSerialPort;
class QTimer;
class QUdpSocket;
class SerialControl;

// Finds machines: USB serial ports by vendor id, validated by asking each
// for its hardware information, or network machines by a UDP broadcast.
// The editing facade owns one and relays its signal. The address entries to
// broadcast on, the target port and the candidate serial ports are
// injectable so that tests stay on loopback.
class DevScanner : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kDiscoveryPort = 1234;
    static constexpr int kScanTickMs = 500;
    static constexpr int kScanTicks = 12;
    static constexpr int kValidateMs = 500;
    static constexpr quint16 kUsbVendorId = 0x303A; // 12346
    static constexpr int kHwTextMax = 50;
    // A host answers for itself; a real one is one machine, a gateway a few.
    static constexpr int kNamesPerHost = 4;
    // Characters of a name shown in the list text; a longer one is cut with
    // an ellipsis there (the name itself stays whole: the link keys on it).
    static constexpr int kNameShownMax = 24;

    using EntryProvider = std::function<QList<QNetworkAddressEntry>()>;
    using PortProvider = std::function<QStringList()>;

    // The socket binds to bindAddress:bindPort (any IPv4, 1234 in the program).
    explicit DevScanner(SerialControl* link, QObject* parent = nullptr,
                        const QHostAddress& bindAddress = QHostAddress::AnyIPv4, quint16 bindPort = kDiscoveryPort);

    void setConnectType(int type) { m_nConnectType = type; }
    int connectType() const { return m_nConnectType; }
    void setEntryProvider(EntryProvider provider) { m_entryProvider = std::move(provider); }
    void setTargetPort(quint16 port) { m_nTargetPort = port; }
    void setPortProvider(PortProvider provider) { m_portProvider = std::move(provider); }
    // The time between a network scan's requests, kScanTickMs unless a test
    // on loopback, where answers come at once, shortens it; the number of
    // requests stays kScanTicks.
    void setScanTickMs(int ms);
    quint16 boundPort() const;
    // A network scan runs while its answers still count (past its last
    // request), a serial scan while candidate ports wait to be validated.
    bool isScanning() const { return m_bScanWindowOpen || !m_serialPortList.isEmpty(); }

    void startScanDev();
    void stopScanDev();
    void startScanSerialDev();
    void startScanUdpDev();
    void openSerialPortAndValidate();
    QVariantMap validateDevHwInfo(QByteArray data);
    QString serialDevToUIDisplayStr(QVariantMap dev);
    // Files a validated device; one USB device listed as "tty.X" and "cu.X"
    // is kept once, under its "cu" name.
    void fileSerialDev(QVariantMap dev);
    // One entry per machine: a machine answers every request of a scan, and
    // the answers naming the same name and address are one machine.
    QStringList getDevInfo() const { return m_udpDevList; }
    // The same network machines, in the same order, with "name" and
    // "address" kept apart (a name may hold a comma) and the list text as
    // "UIDisplayStr" (the name cut to kNameShownMax characters).
    QList<QVariantMap> getUdpDevInfo() const { return m_udpDevInfo; }
    QList<QVariantMap> getSerialDevInfo() const { return m_serialDevList; }
    QString getCurConnectDev() const;
    bool curDevConnected() const;
    void disConnectCurDev();
    QList<QNetworkAddressEntry> broadcastList() const { return m_broadcastList; }
    // The fixed request a machine answers with its hardware information.
    static QByteArray validationRequest();

signals:
    void scanDevFinishSignal(int connectType);

public slots:
    void scanUdpDevTimeout();
    void serialDataRev();
    void processPendingDatagrams();
    void devScanfinished();

private:
    void validationCycleDone();
    static QList<QNetworkAddressEntry> hostEntries();
    void fileUdpDev(const QString& name, const QString& address, quint32 host);

    SerialControl* m_pLink;
    int m_nConnectType = 2;
    QStringList m_serialPortList;
    QList<QVariantMap> m_serialDevList;
    QSerialPort* m_serialPort = nullptr;
    QByteArray m_serialRecvData;
    QUdpSocket* m_udpSocket = nullptr;
    QTimer* m_scanTimer = nullptr;
    QTimer* m_windowTimer = nullptr;
    QList<QNetworkAddressEntry> m_broadcastList;
    int m_broadcastIndex = 0;
    int m_scanTickCount = 0;
    QStringList m_udpDevList;
    QList<QVariantMap> m_udpDevInfo;
    QSet<quint32> m_crowdedHosts; // hosts that named too many machines this scan
    bool m_bScanWindowOpen = false;
    EntryProvider m_entryProvider;
    PortProvider m_portProvider;
    quint16 m_nTargetPort = kDiscoveryPort;
};
