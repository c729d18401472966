#include <QtTest>

#include "common/machinesim_client.h"
#include "link/linkids.h"
#include "link/linkreassembler.h"
#include "tools/machine-sim/machinesim.h"
#include "tools/machine-sim/simconstants.h"
#include "tools/machine-sim/simline.h"

// Faults injected on purpose: each one shows on the wire as the link would
// see it, and the machine is answering normally again once it is used up.
class TestSimFaults : public QObject
{
    Q_OBJECT
private slots:
    void replyFaults_data();
    void replyFaults();
    void silentAfter();
    void disconnectAndReconnect();
    void throttleToBaudRate_data();
    void throttleToBaudRate();
    void throttledLineSavesNothingWhileIdle_data();
    void throttledLineSavesNothingWhileIdle();
    void lineCarriesEachByteInItsTime_data();
    void lineCarriesEachByteInItsTime();
    void splitReplyArrivesInPieces();
    void refuseOneBlock();
    void shortCountAndLaserReport();
};

using C = SimTestClient;

namespace {
const QByteArray kLens = QByteArray::fromHex("006e000000");
}

void TestSimFaults::replyFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("answered");     // a reply is read back at all
    QTest::addColumn<QByteArray>("reply");  // what it starts with
    QTest::addColumn<bool>("applied");      // the lens block was changed
    QTest::addColumn<int>("minMs");

    QTest::newRow("none") << "none" << true << QByteArray::fromHex("4701") << true << 0;
    QTest::newRow("drop command") << "dropCommands" << false << QByteArray() << false << 0;
    QTest::newRow("drop reply") << "dropReplies" << false << QByteArray() << true << 0;
    QTest::newRow("corrupt reply") << "corruptReplies" << false << QByteArray() << true << 0;
    QTest::newRow("busy") << "busyReplies" << true << QByteArray::fromHex("4a") << false << 0;
    QTest::newRow("ack status 0") << "refuseReplies" << true << QByteArray::fromHex("4700") << false << 0;
    QTest::newRow("delay") << "delayMs" << true << QByteArray::fromHex("4701") << true << 150;
}

void TestSimFaults::replyFaults()
{
    QFETCH(QString, fault);
    QFETCH(bool, answered);
    QFETCH(QByteArray, reply);
    QFETCH(bool, applied);
    QFETCH(int, minMs);
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    FaultInjector& f = sim.faults();
    if (fault == QLatin1String("dropCommands"))
        f.dropCommands = 1;
    else if (fault == QLatin1String("dropReplies"))
        f.dropReplies = 1;
    else if (fault == QLatin1String("corruptReplies"))
        f.corruptReplies = 1;
    else if (fault == QLatin1String("busyReplies"))
        f.busyReplies = 1;
    else if (fault == QLatin1String("refuseReplies"))
        f.refuseReplies = 1;
    else if (fault == QLatin1String("delayMs"))
        f.delayMs = 150;

    QElapsedTimer t;
    t.start();
    const QByteArray got = client.request(C::setParam(LinkIds::PARAM_LENS, kLens), answered ? 2000 : 300);
    QCOMPARE(!got.isEmpty(), answered);
    QVERIFY2(got.startsWith(reply), got.toHex().constData());
    if (answered)
        QVERIFY(t.elapsed() >= minMs);
    QCOMPARE(sim.state().lensSizeMm(), applied ? 110 : 100);
    QCOMPARE(sim.commandLog().size(), 1);
    // Used up: the next command is answered at once and normally.
    f.delayMs = 0;
    QVERIFY(client.request(C::getParam(LinkIds::PARAM_STATUS)).startsWith(QByteArray::fromHex("1104")));
}

void TestSimFaults::silentAfter()
{
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    sim.faults().silentAfter = 2;
    QVERIFY(!client.request(C::getParam(LinkIds::PARAM_STATUS)).isEmpty());
    QVERIFY(!client.request(C::getParam(LinkIds::PARAM_STATUS)).isEmpty());
    QVERIFY(client.request(C::getParam(LinkIds::PARAM_STATUS), 300).isEmpty());
    QVERIFY(client.request(C::setParam(LinkIds::PARAM_LENS, kLens), 300).isEmpty());
    QCOMPARE(sim.state().lensSizeMm(), 100);
    // What the program sent while the machine was silent is still logged.
    QCOMPARE(sim.commandLog().size(), 4);
    QCOMPARE(sim.commandLog().last().value(QLatin1String("fault")).toString(), QStringLiteral("silent"));
    sim.faults().silentAfter = -1;
    QVERIFY(!client.request(C::getParam(LinkIds::PARAM_STATUS)).isEmpty());
}

void TestSimFaults::disconnectAndReconnect()
{
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    QSignalSpy gone(&sim, &MachineSim::clientDisconnected);
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    QCOMPARE(sim.clientCount(), 1);
    sim.faults().disconnectAfter = 1;
    QVERIFY(!client.request(C::getParam(LinkIds::PARAM_STATUS)).isEmpty());
    QVERIFY(client.request(C::getParam(LinkIds::PARAM_STATUS), 300).isEmpty());
    QTRY_VERIFY(!client.isConnected());
    QTRY_COMPARE(gone.count(), 1);
    QCOMPARE(sim.clientCount(), 0);

    C again;
    QVERIFY(again.connectTo(sim.tcpPort()));
    QVERIFY(!again.request(C::getParam(LinkIds::PARAM_STATUS)).isEmpty());
    sim.disconnectClients();
    QTRY_VERIFY(!again.isConnected());
}

void TestSimFaults::throttleToBaudRate_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("blocks");
    // A full data block is 5015 bytes out and 23 back: about 0.44 s at
    // 115200 baud; at the default 921600 baud ten of them take about 0.55 s.
    QTest::newRow("115200") << 115200 << 1;
    QTest::newRow("921600") << 0 << 10;
}

void TestSimFaults::throttleToBaudRate()
{
    QFETCH(int, baud);
    QFETCH(int, blocks);
    SimOptions o = MachineSim::testOptions();
    QString message;
    // No discovery responder: UDP 1234 belongs to whichever test binds it.
    QStringList args{QStringLiteral("sim"), QStringLiteral("--throttle"), QStringLiteral("--no-discovery")};
    if (baud)
        args << QStringLiteral("--baud") << QString::number(baud);
    QVERIFY2(SimOptions::parse(args, o, &message), qPrintable(message));
    QCOMPARE(o.faults.throttleBaud, baud ? baud : SimConst::kDefaultBaud);
    o.tcpPort = 0;
    MachineSim sim;
    QVERIFY(sim.start(o));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    QElapsedTimer t;
    t.start();
    for (int b = 0; b < blocks; ++b) {
        const QByteArray reply = client.request(
            C::setParam(LinkIds::PARAM_MARK_DATA, C::u16(quint16(b)) + QByteArray(5000, char(0x02))), 5000);
        QVERIFY(reply.startsWith(QByteArray::fromHex("4701")));
    }
    const double expected = blocks * (5015 + 23) * 10.0 / o.faults.throttleBaud * 1000;
    QVERIFY2(t.elapsed() >= expected * 0.85 && t.elapsed() < expected * 3 + 300,
             qPrintable(QStringLiteral("%1 ms, expected about %2").arg(t.elapsed()).arg(expected)));
}

void TestSimFaults::throttledLineSavesNothingWhileIdle_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("busy"); // the machine looks at its line late
    // At 921600 baud the exchange is shorter than a millisecond.
    QTest::newRow("115200") << 115200 << false;
    QTest::newRow("921600") << 921600 << false;
    QTest::newRow("921600, machine busy") << 921600 << true;
}

// A line that stood idle carries the next frame at its own speed: the quiet
// time is not saved up to send the next bytes faster than the line can. Nor
// when the machine was busy elsewhere and looks at its line late: bytes that
// crossed meanwhile are taken in, but a command written after the line fell
// idle has not crossed before its own time.
void TestSimFaults::throttledLineSavesNothingWhileIdle()
{
    QFETCH(int, baud);
    QFETCH(bool, busy);
    SimOptions o = MachineSim::testOptions();
    o.faults.throttleBaud = baud;
    MachineSim sim;
    QVERIFY(sim.start(o));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    // A status request is 23 bytes out, its report 21 back.
    const double lineMs = (23 + 21) * 10.0 / o.faults.throttleBaud * 1000;
    double fastest = 1e9;
    for (int i = 0; i < 8; ++i) {
        client.pump(20);
        if (busy) {
            // Bytes that are no frame (2.2 ms on the line, never answered),
            // then the machine's thread busy for longer than they take.
            client.sendRaw(QByteArray(200, char(0x00)));
            client.pump(1);
            QElapsedTimer late;
            late.start();
            while (late.elapsed() < 5) {
            }
        }
        QElapsedTimer t;
        t.start();
        const QByteArray reply = client.request(C::getParam(LinkIds::PARAM_STATUS));
        fastest = qMin(fastest, t.nsecsElapsed() / 1e6);
        QVERIFY(reply.startsWith(QByteArray::fromHex("1104")));
    }
    QVERIFY2(fastest >= lineMs * 0.95,
             qPrintable(QStringLiteral("%1 ms, the line needs %2 ms").arg(fastest).arg(lineMs)));
    // Nor does the machine add a step of its own: it takes the request in
    // when its last byte is in and its report leaves at once (a machine
    // stepping each millisecond would add up to two of them).
    QVERIFY2(fastest < lineMs + 0.7,
             qPrintable(QStringLiteral("%1 ms, the line needs %2 ms").arg(fastest).arg(lineMs)));
}

void TestSimFaults::lineCarriesEachByteInItsTime_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<QList<qint64>>("puts");  // pairs: microsecond handed over, bytes
    QTest::addColumn<qint64>("lookUs");       // when the reader looks
    QTest::addColumn<int>("crossed");         // bytes it finds
    QTest::addColumn<qint64>("allInUs");      // when every byte put has crossed

    // 921600 baud: 10.85 us a byte, 23 bytes in 249.6 us.
    QTest::newRow("one byte short") << 921600 << QList<qint64>{0, 23} << qint64(249) << 22 << qint64(250);
    QTest::newRow("all in") << 921600 << QList<qint64>{0, 23} << qint64(250) << 23 << qint64(250);
    // Handed over while the first frame is still crossing: it waits its turn.
    QTest::newRow("queued behind") << 921600 << QList<qint64>{0, 23, 100, 23} << qint64(499) << 45 << qint64(500);
    // A reader that comes late finds the first frame, but the second one,
    // handed over after the line had fallen idle, only from its own start.
    QTest::newRow("late reader, idle between")
        << 921600 << QList<qint64>{0, 23, 1000, 23} << qint64(1001) << 23 << qint64(1250);
    QTest::newRow("late reader, second in") << 921600 << QList<qint64>{0, 23, 1000, 23} << qint64(1250) << 46
                                            << qint64(1250);
    // An idle line saves nothing up for a later frame.
    QTest::newRow("idle line") << 115200 << QList<qint64>{5000, 10} << qint64(5867) << 9 << qint64(5869);
    QTest::newRow("no line") << 0 << QList<qint64>{70, 500} << qint64(70) << 500 << qint64(70);
    QTest::newRow("not yet handed over") << 0 << QList<qint64>{70, 500} << qint64(69) << 0 << qint64(70);
}

// The line model on its own: no byte is found before it could have crossed,
// whenever the reader looks.
void TestSimFaults::lineCarriesEachByteInItsTime()
{
    QFETCH(int, baud);
    QFETCH(QList<qint64>, puts);
    QFETCH(qint64, lookUs);
    QFETCH(int, crossed);
    QFETCH(qint64, allInUs);
    SimLine line;
    int total = 0;
    for (int i = 0; i + 1 < puts.size(); i += 2) {
        line.put(puts[i], int(puts[i + 1]), baud);
        total += int(puts[i + 1]);
    }
    QCOMPARE(line.crossed(lookUs), crossed);
    QCOMPARE(line.crossedAtUs(total), allInUs);
    // What is taken is gone; the rest keeps its times.
    line.take(crossed);
    QCOMPARE(line.waiting(), total - crossed);
    QCOMPARE(line.crossed(allInUs), total - crossed);
    QCOMPARE(line.crossedAtUs(total - crossed), allInUs);
}

// A reply written in two pieces still reads as one frame.
void TestSimFaults::splitReplyArrivesInPieces()
{
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, sim.tcpPort());
    QVERIFY(raw.waitForConnected(10000));
    sim.faults().splitReplies = 1;
    raw.write(LinkCodec::buildCommandFrame(LinkCodec::NetworkVariant, sim.name(), C::getParam(LinkIds::PARAM_HW_INFO)));
    QList<QByteArray> pieces;
    QElapsedTimer t;
    t.start();
    LinkReassembler r(LinkIds::kReplyStart);
    QByteArray frame;
    while (!r.next(frame) && t.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (raw.bytesAvailable() > 0) {
            pieces.append(raw.readAll());
            r.append(pieces.last());
        }
    }
    QVERIFY(pieces.size() >= 2);
    QVERIFY(LinkCodec::replyPayload(LinkCodec::NetworkVariant, sim.name(), frame).startsWith(QByteArray::fromHex("110b")));
}

// One data block answered "send again" after a hold-back, set from the
// command line: the machine does not take it, and takes it when it comes again.
void TestSimFaults::refuseOneBlock()
{
    SimOptions o = MachineSim::testOptions();
    QString message;
    const QStringList args{QStringLiteral("sim"), QStringLiteral("--no-discovery"), QStringLiteral("--refuse-block"),
                           QStringLiteral("1"), QStringLiteral("--refuse-block-delay"), QStringLiteral("150")};
    QVERIFY2(SimOptions::parse(args, o, &message), qPrintable(message));
    QCOMPARE(o.faults.refuseBlock, 1);
    QCOMPARE(o.faults.refuseBlockDelayMs, 150);
    o.tcpPort = 0;
    MachineSim sim;
    QVERIFY(sim.start(o));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    const auto block = [](int index) {
        return C::setParam(LinkIds::PARAM_MARK_DATA, C::u16(quint16(index)) + QByteArray(5000, char(0x02)));
    };
    QVERIFY(client.request(block(0)).startsWith(QByteArray::fromHex("4701")));
    QElapsedTimer t;
    t.start();
    QVERIFY(client.request(block(1)).startsWith(QByteArray::fromHex("4700")));
    QVERIFY(t.elapsed() >= 150);
    QCOMPARE(sim.executor().recordsReceived(), 1000);
    QCOMPARE(sim.commandLog().last().value(QLatin1String("fault")).toString(), QStringLiteral("refused block"));
    // Used up: the same block again is taken.
    QVERIFY(client.request(block(1)).startsWith(QByteArray::fromHex("4701")));
    QCOMPARE(sim.executor().recordsReceived(), 2000);
}

// Set from the command line: the record count of a job falls short of what
// ran, and laser reports carry only their first bytes.
void TestSimFaults::shortCountAndLaserReport()
{
    SimOptions o = MachineSim::testOptions();
    QString message;
    const QStringList args{QStringLiteral("sim"), QStringLiteral("--no-discovery"), QStringLiteral("--count-short"),
                           QStringLiteral("3"), QStringLiteral("--laser-report-bytes"), QStringLiteral("16")};
    QVERIFY2(SimOptions::parse(args, o, &message), qPrintable(message));
    QCOMPARE(o.faults.countShort, 3);
    QCOMPARE(o.faults.laserReportBytes, 16);
    o.tcpPort = 0;
    MachineSim sim;
    QVERIFY(sim.start(o));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));

    const QByteArray laser = QByteArray::fromHex("010001000000" "00007530" "00000078" "00004e20" "00013880" "012c" "01");
    QVERIFY(client.request(C::setParam(LinkIds::PARAM_LASER, laser)).startsWith(QByteArray::fromHex("4701")));
    const QByteArray report = LinkCodec::stripPkcs7(client.request(C::getParam(LinkIds::PARAM_LASER)));
    QCOMPARE(report.toHex(), (QByteArray::fromHex("1108") + laser.left(16)).toHex());

    // Before the job: never below 0.
    QCOMPARE(LinkCodec::stripPkcs7(client.request(C::getParam(LinkIds::PARAM_MARK_PROGRESS))).toHex(),
             QByteArray("110600000000"));
    const auto block = [](int index, const QByteArray& data) {
        return C::setParam(LinkIds::PARAM_MARK_DATA, C::u16(quint16(index)) + data);
    };
    QVERIFY(client.request(block(0, QByteArray(5000, char(0x02)))).startsWith(QByteArray::fromHex("4701")));
    QVERIFY(client.request(block(1, QByteArray(5, char(0xFF)))).startsWith(QByteArray::fromHex("4701")));
    QVERIFY(client.request(C::control(LinkIds::CONTROL_START_MARK)).startsWith(QByteArray::fromHex("4701")));
    QTRY_COMPARE(sim.executor().jobsCompleted(), 1);
    QCOMPARE(sim.executor().lastJobRecordsDone(), 1000);
    QCOMPARE(LinkCodec::stripPkcs7(client.request(C::getParam(LinkIds::PARAM_MARK_PROGRESS))).toHex(),
             QByteArray("1106000003e5"));
}

QTEST_MAIN(TestSimFaults)
#include "tst_simfaults.moc"
