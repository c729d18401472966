/*
 * Tests DevScanner, which finds machines over serial ports and by UDP requests. The serial tests
 * feed frames made by hwReply to validateDevHwInfo, then file the resulting maps by port. The
 * network tests inject interface entries built by entry, set the connect type and start a scan,
 * because the scanner reads these settings when the scan starts. Plain sockets on loopback then
 * play the machine, and the device lists are read after the event loop has run. Each test builds
 * its own scanner, so no devices carry over from one to the next.
 */
#include <QtTest>

#include <QNetworkDatagram>
#include <QUdpSocket>

#include "link/devscanner.h"
#include "link/linkcodec.h"
#include "link/serialcontrol.h"

// Discovery on loopback only: the address entries are injected, the
// scanner binds 127.0.0.1 on an ephemeral port.
class TestDevScanner : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in the order declared. A slot ending in _data is not a test:
    // it supplies the rows for the slot of the same name without that ending.
    void validationRequestIsAFrame();
    void validateDevHwInfo_data();
    void validateDevHwInfo();
    void displayText();
    void twinPorts_data();
    void twinPorts();
    void noCandidatePortFinishesAtOnce();
    void broadcastRotation();
    void loopbackOnlyHostSendsNothing();
    void replies_data();
    void replies();
    void replyOutsideScanIgnored();
};

namespace {

// The machine ends its text with a zero byte; the cipher padding follows.
QByteArray hwReply(const QByteArray& text)
{
    // The bytes 0x11, 11 mark a hardware report, the same pair that validationRequest sends. With
    // another second byte the reply is refused, as the "other report" row shows.
    return LinkCodec::buildReplyFrame(LinkCodec::SerialVariant, QString(),
                                      LinkCodec::bytes({0x11, 11}) + text + QByteArray(1, '\0'));
}

QNetworkAddressEntry entry(const char* ip, const char* broadcast)
{
    QNetworkAddressEntry e;
    // The address has to be set before the prefix length, because Qt builds the netmask for the
    // protocol of the address already stored.
    e.setIp(QHostAddress(QLatin1String(ip)));
    e.setPrefixLength(8);
    e.setBroadcast(QHostAddress(QLatin1String(broadcast)));
    return e;
}

} // namespace

// The request's payload is only two bytes, filled up with PKCS#7 before enciphering, so the fill
// must be stripped before the comparison.
void TestDevScanner::validationRequestIsAFrame()
{
    const QByteArray req = DevScanner::validationRequest();
    QCOMPARE(req.size(), 23);
    QVERIFY(LinkCodec::isValidCommandFrame(req));
    QCOMPARE(LinkCodec::stripPkcs7(LinkCodec::commandPayload(LinkCodec::SerialVariant, QString(), req)),
             LinkCodec::bytes({0x11, 11}));
}

// The text is id, version and device name, split at semicolons: "12345678;V1.2.3;K5 Mini" gives id
// 12345678 and dev K5 Mini. A fourth field is tolerated and left out of the result, while two
// fields are too few.
void TestDevScanner::validateDevHwInfo_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("dev");
    const QByteArray good = hwReply("12345678;V1.2.3;K5 Mini");
    QTest::newRow("three fields") << good << true << "12345678" << "K5 Mini";
    QTest::newRow("four fields") << hwReply("I;V;D;X") << true << "I" << "D";
    QTest::newRow("two fields") << hwReply("I;V") << false << "" << "";
    QTest::newRow("19 bytes") << good.left(19) << false << "" << "";
    // One flipped bit leaves the size of the frame unchanged, so only a check of its contents can
    // refuse it.
    QByteArray bad = good;
    bad[4] = char(bad.at(4) ^ 1);
    QTest::newRow("bad crc") << bad << false << "" << "";
    QTest::newRow("other report") << LinkCodec::buildReplyFrame(LinkCodec::SerialVariant, QString(),
                                                                LinkCodec::bytes({0x11, 4}) + "a;b;c")
                                  << false << "" << "";
    // The explicit length 2 is needed because the bytes begin with zero; built from the bare
    // literal, the array would be empty and the row would equal the first one.
    QTest::newRow("stray bytes before the frame") << (QByteArray("\x00\x01", 2) + good) << true << "12345678"
                                                  << "K5 Mini";
    // The text is read up to a zero byte or for 50 bytes at most. "A;B;" and 46 letters C make
    // exactly 50, so TAIL falls outside and the device name is the 46 letters alone.
    const QByteArray fifty = QByteArray("A;B;") + QByteArray(46, 'C');
    QTest::newRow("50 bytes, no zero") << hwReply(fifty + "TAIL") << true << "A" << QString(46, 'C');
}

// The fields are compared only for valid rows; a refused reply has to say no more than that it is
// not valid.
void TestDevScanner::validateDevHwInfo()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, valid);
    QFETCH(QString, id);
    QFETCH(QString, dev);
    DevScanner scanner(nullptr, nullptr, QHostAddress::LocalHost, 0);
    const QVariantMap m = scanner.validateDevHwInfo(data);
    QCOMPARE(m.value("validate").toBool(), valid);
    if (valid) {
        QCOMPARE(m.value("id").toString(), id);
        QCOMPARE(m.value("dev").toString(), dev);
    }
}

// The display text puts the device name first, then id and version, whatever the order of the map.
void TestDevScanner::displayText()
{
    DevScanner scanner(nullptr, nullptr, QHostAddress::LocalHost, 0);
    const QVariantMap dev{{"id", "I"}, {"version", "V"}, {"dev", "D"}};
    QCOMPARE(scanner.serialDevToUIDisplayStr(dev), QString::fromUtf8("设备:D ID:I 版本:V"));
}

// macOS shows one serial device under two names, tty.* and cu.*. Only the cu name may be listed,
// whichever of the two is filed first. Names without a dot, such as ttyACM0 and ttyACM1, are
// separate devices.
void TestDevScanner::twinPorts_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("tty then cu") << QStringList{"tty.usbmodem1", "cu.usbmodem1"} << QStringList{"cu.usbmodem1"};
    QTest::newRow("cu then tty") << QStringList{"cu.usbmodem1", "tty.usbmodem1"} << QStringList{"cu.usbmodem1"};
    QTest::newRow("two devices") << QStringList{"cu.usbmodem1", "cu.usbmodem2"}
                                 << QStringList{"cu.usbmodem1", "cu.usbmodem2"};
    QTest::newRow("no dots never twins") << QStringList{"ttyACM0", "ttyACM1"} << QStringList{"ttyACM0", "ttyACM1"};
}

void TestDevScanner::twinPorts()
{
    QFETCH(QStringList, ports);
    QFETCH(QStringList, listed);
    DevScanner scanner(nullptr, nullptr, QHostAddress::LocalHost, 0);
    // Every port gets the same reply "I;V;D", so the ids are equal throughout. That "two devices"
    // still lists both shows that twins are told by port name, not by id.
    for (const QString& p : ports) {
        QVariantMap m = scanner.validateDevHwInfo(hwReply("I;V;D"));
        m["port"] = p;
        scanner.fileSerialDev(m);
    }
    QStringList got;
    for (const QVariantMap& m : scanner.getSerialDevInfo())
        got << m.value("port").toString();
    QCOMPARE(got, listed);
}

// With no port to try, the scan ends inside startScanDev itself: the signal is counted without the
// event loop having run. The spy must therefore exist before the start.
void TestDevScanner::noCandidatePortFinishesAtOnce()
{
    DevScanner scanner(nullptr, nullptr, QHostAddress::LocalHost, 0);
    scanner.setPortProvider([] { return QStringList{"/nonexistent/port0", "/nonexistent/port1"}; });
    QSignalSpy finished(&scanner, &DevScanner::scanDevFinishSignal);
    scanner.setConnectType(2);
    scanner.startScanDev();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 2);
    QVERIFY(scanner.getSerialDevInfo().isEmpty());
    QVERIFY(!scanner.isScanning());
}

void TestDevScanner::broadcastRotation()
{
    QUdpSocket a;
    QUdpSocket b;
    QVERIFY(a.bind(QHostAddress("127.0.0.1"), 0));
    QVERIFY(b.bind(QHostAddress("127.0.0.2"), a.localPort()));
    DevScanner scanner(nullptr, nullptr, QHostAddress::LocalHost, 0);
    scanner.setEntryProvider([] {
        return QList<QNetworkAddressEntry>{entry("10.0.0.5", "127.0.0.1"), entry("127.0.0.1", "127.255.255.255"),
                                           entry("10.0.0.6", "127.0.0.2")};
    });
    scanner.setTargetPort(a.localPort());
    scanner.setConnectType(3);
    QElapsedTimer clock;
    clock.start();
    scanner.startScanDev();
    QCOMPARE(scanner.broadcastList().size(), 2); // the loopback entry is left out
    QList<QChar> order;
    // Stops at twelve requests, or after 7 seconds so that a scan sending too few fails instead of
    // hanging. Each socket is emptied every 50 ms, which keeps the letters in sending order as
    // long as requests lie further apart than that.
    while (clock.elapsed() < 7000 && order.size() < 12) {
        QTest::qWait(50);
        while (a.hasPendingDatagrams()) {
            QCOMPARE(a.receiveDatagram().data(), QByteArray("KV-LASER-GET-INFO"));
            order << 'A';
        }
        while (b.hasPendingDatagrams()) {
            b.receiveDatagram();
            order << 'B';
        }
    }
    // Answers to the last request still count for a while.
    QVERIFY(scanner.isScanning());
    // Within these 700 ms the scan must end by itself, and no thirteenth request may arrive.
    QTest::qWait(700);
    QVERIFY(!scanner.isScanning());
    QVERIFY(!a.hasPendingDatagrams() && !b.hasPendingDatagrams());
    QCOMPARE(order.size(), 12);
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(order.at(i), i % 2 ? QChar('B') : QChar('A'));
    // The time includes the 700 ms wait. Twelve requests sent in one burst would finish far
    // sooner, so this bound proves that they are spread out.
    QVERIFY(clock.elapsed() > 5500);
}

// The only interface is loopback, which the scanner leaves out, so no address remains to send to.
void TestDevScanner::loopbackOnlyHostSendsNothing()
{
    DevScanner scanner(nullptr, nullptr, QHostAddress::LocalHost, 0);
    scanner.setEntryProvider([] { return QList<QNetworkAddressEntry>{entry("127.0.0.1", "127.255.255.255")}; });
    scanner.setConnectType(3);
    scanner.startScanDev();
    QVERIFY(scanner.broadcastList().isEmpty());
}

// For each set of datagrams: entries are the "name,address" lines of getDevInfo, names the
// untouched names, and shown the display texts, where a long name is cut.
void TestDevScanner::replies_data()
{
    QTest::addColumn<QList<QByteArray>>("datagrams");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("three fields") << QList<QByteArray>{"DEVINFO;Laser-1;127.0.0.1"} << QStringList{"Laser-1,127.0.0.1"}
                                  << QStringList{"Laser-1"} << QStringList{"Laser-1,127.0.0.1"};
    // A machine answers each of the scan's requests: one line for it.
    QTest::newRow("one machine answering twelve requests")
        << QVector<QByteArray>(12, "DEVINFO;L;127.0.0.1").toList() << QStringList{"L,127.0.0.1"} << QStringList{"L"}
        << QStringList{"L,127.0.0.1"};
    // A repeat is recognised by name and address together, so the third datagram adds nothing and
    // the first two keep their order of arrival.
    QTest::newRow("two names of one host stay two")
        << QList<QByteArray>{"DEVINFO;L;127.0.0.1", "DEVINFO;M;127.0.0.1", "DEVINFO;L;127.0.0.1"}
        << QStringList{"L,127.0.0.1", "M,127.0.0.1"} << QStringList{"L", "M"}
        << QStringList{"L,127.0.0.1", "M,127.0.0.1"};
    // One host may name only kNamesPerHost machines; the first ones stay and later ones are
    // dropped. The row tests this limit only while it is below 40.
    QList<QByteArray> many;
    QStringList firstNames, firstEntries;
    for (int i = 0; i < 40; ++i) {
        many << "DEVINFO;Fake-" + QByteArray::number(i) + ";127.0.0.1";
        if (i < DevScanner::kNamesPerHost) {
            firstNames << QStringLiteral("Fake-%1").arg(i);
            firstEntries << QStringLiteral("Fake-%1,127.0.0.1").arg(i);
        }
    }
    QTest::newRow("a host naming forty machines") << many << firstEntries << firstNames << firstEntries;
    // Kept whole (the link keys on the name), cut in the list text.
    const QString longName(60000, QLatin1Char('N'));
    // The datagram has 8 + 60000 + 10 = 60018 bytes, which still fits into one UDP datagram over
    // IPv4 (65507). The shown name is kNameShownMax characters long with the ellipsis counted in.
    QTest::newRow("a name of 60000 characters")
        << QList<QByteArray>{"DEVINFO;" + longName.toLatin1() + ";127.0.0.1"}
        << QStringList{longName + ",127.0.0.1"} << QStringList{longName}
        << QStringList{QString(DevScanner::kNameShownMax - 1, QLatin1Char('N')) + QChar(0x2026) + ",127.0.0.1"};
    QTest::newRow("a comma in the name") << QList<QByteArray>{"DEVINFO;Laser, hall 2;127.0.0.1"}
                                         << QStringList{"Laser, hall 2,127.0.0.1"} << QStringList{"Laser, hall 2"}
                                         << QStringList{"Laser, hall 2,127.0.0.1"};
    QTest::newRow("two fields") << QList<QByteArray>{"DEVINFO;L"} << QStringList{} << QStringList{} << QStringList{};
    // Exactly three fields are required here, unlike the serial reply, where a fourth is accepted.
    QTest::newRow("four fields") << QList<QByteArray>{"DEVINFO;L;127.0.0.1;x"} << QStringList{} << QStringList{}
                                 << QStringList{};
    QTest::newRow("no tag") << QList<QByteArray>{"INFO;L;127.0.0.1"} << QStringList{} << QStringList{}
                            << QStringList{};
    // The explicit size carries the bytes behind the zero into the datagram. Read past the zero,
    // the text would have four fields and be refused.
    QTest::newRow("text ends at a zero byte") << QList<QByteArray>{QByteArray("DEVINFO;L;127.0.0.1\0;x", 23)}
                                              << QStringList{"L,127.0.0.1"} << QStringList{"L"}
                                              << QStringList{"L,127.0.0.1"};
    // The address in the text must be the one the datagram came from, here 127.0.0.1.
    QTest::newRow("names another host than its sender")
        << QList<QByteArray>{"DEVINFO;Evil;10.9.8.7"} << QStringList{} << QStringList{} << QStringList{};
}

void TestDevScanner::replies()
{
    QFETCH(QList<QByteArray>, datagrams);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, names);
    QFETCH(QStringList, shown);
    DevScanner scanner(nullptr, nullptr, QHostAddress::LocalHost, 0);
    // Without interfaces no request goes out, yet the scan runs and accepts replies, so only the
    // datagrams below reach the scanner.
    scanner.setEntryProvider([] { return QList<QNetworkAddressEntry>{}; });
    scanner.setConnectType(3);
    scanner.startScanDev();
    QUdpSocket machine;
    QVERIFY(machine.bind(QHostAddress(QHostAddress::LocalHost), 0));
    for (const QByteArray& d : datagrams)
        machine.writeDatagram(d, QHostAddress::LocalHost, scanner.boundPort());
    // The scanner reads its socket from the event loop, so the list fills only during this wait.
    QTest::qWait(200);
    QCOMPARE(scanner.getDevInfo(), entries);
    // The same machines with name and address apart, whatever the name holds.
    const QList<QVariantMap> devs = scanner.getUdpDevInfo();
    // Comparing the sizes first ends the test on a mismatch, before at(i) could run past either
    // list.
    QCOMPARE(devs.size(), names.size());
    for (int i = 0; i < devs.size(); ++i) {
        QCOMPARE(devs.at(i).value("name").toString(), names.at(i));
        QCOMPARE(devs.at(i).value("address").toString(), QString("127.0.0.1"));
        QCOMPARE(devs.at(i).value("UIDisplayStr").toString(), shown.at(i));
    }
}

// The scanner's port is bound from construction, so datagrams can arrive at any time. They may
// count only during a scan: one is sent before the first start, the other after a stop.
void TestDevScanner::replyOutsideScanIgnored()
{
    DevScanner scanner(nullptr, nullptr, QHostAddress::LocalHost, 0);
    QUdpSocket machine;
    QVERIFY(machine.bind(QHostAddress(QHostAddress::LocalHost), 0));
    machine.writeDatagram("DEVINFO;L;127.0.0.1", QHostAddress::LocalHost, scanner.boundPort());
    QTest::qWait(150);
    QVERIFY(scanner.getDevInfo().isEmpty());
    scanner.setEntryProvider([] { return QList<QNetworkAddressEntry>{}; });
    scanner.setConnectType(3);
    scanner.startScanDev();
    scanner.stopScanDev();
    machine.writeDatagram("DEVINFO;L;127.0.0.1", QHostAddress::LocalHost, scanner.boundPort());
    QTest::qWait(150);
    QVERIFY(scanner.getDevInfo().isEmpty());
}

QTEST_MAIN(TestDevScanner)
#include "tst_devscanner.moc"
