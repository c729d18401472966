/*
 * Runs a SerialControl against a MachineSim and compares what both ends saw: status signals and
 * written frames on the link's side, command log and counters on the machine's. init() gives each
 * test, and each data row, a fresh folder, parameter store and simulator, and cleanup() takes them
 * down. A test that uses the simulator calls startSim() first, which also stores the port the link
 * will connect to, then connects and sets faults on the running machine. Replies and resends
 * happen in the event loop, so results are awaited with QTRY macros or qWait rather than read
 * straight after a call.
 */
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "common/testapp.h"
#include "link/devscanner.h"
#include "link/firmwareupload.h"
#include "link/linkcodec.h"
#include "link/qaesencryption.h"
#include "link/serialcontrol.h"
#include "tools/machine-sim/machinesim.h"

// The link against the simulated machine over loopback TCP and a
// pseudo-terminal.
class TestLinkSim : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void connectHandshake_data();
    void connectHandshake();
    void silentMachine_data();
    void silentMachine();
    void firstAnswerAsksForHardware();
    void stopSurvivesReconnect();
    void reconnects_data();
    void reconnects();
    void frameBeforeConnected_data();
    void frameBeforeConnected();
    void refusedAndBusy_data();
    void refusedAndBusy();
    void framesOnTheWire_data();
    void framesOnTheWire();
    void fileFromMachine();
    void faultEvent();
    void udpDiscovery();
    void serialDiscovery();
    void firmwareUpload();

private:
    bool connectTcp(SerialControl& link, const QString& name = QString());
    bool connectPty(SerialControl& link);
    bool startSim(SimOptions o = MachineSim::testOptions());

    TestAppFolder* m_app = nullptr;
    ParamManage* m_pm = nullptr;
    MachineSim* m_sim = nullptr;
};

namespace {

// A loopback port whose accept queue is full: the kernel drops the SYN of
// any further connection, so a socket connecting to it stays connecting
// until it gives up.
class HeldPort
{
public:
    // Leaves m_port at 0 on failure, which the test checks before using it. The port in the bind
    // address is 0, so the kernel picks a free one and getsockname() reads it back.
    HeldPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(m_fd, 0) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
        // Backlog 0 queues one connection, never accepted.
        m_filler.connectToHost(QHostAddress::LocalHost, m_port);
        // The kernel completes this handshake without an accept(). It must be done before the port
        // is handed out, or the link's own connection would take the free place in the queue and
        // succeed.
        if (!m_filler.waitForConnected(1000))
            m_port = 0;
    }
    // Closing the listening socket ends the hold, so the object has to live as long as the
    // connection attempt under test.
    ~HeldPort()
    {
        m_filler.abort();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    quint16 port() const { return m_port; } // 0 when the port could not be set up

private:
    int m_fd = -1;
    quint16 m_port = 0;
    // Occupies the one place in the accept queue; if it disconnected, the next caller could get
    // in.
    QTcpSocket m_filler;
};

} // namespace

// Qt Test calls this before each test function and each data row, so faults, logs and settings of
// one row can't leak into the next. The parameter path is set before a link exists, so the link
// works with the test folder's settings.
void TestLinkSim::init()
{
    m_app = new TestAppFolder;
    m_pm = new ParamManage;
    m_pm->setParamPath(m_app->path());
    m_sim = new MachineSim;
}

// Also runs after a failed check. Deletes in the reverse order of init(), so the folder outlives
// the parameter store that points into it.
void TestLinkSim::cleanup()
{
    delete m_sim;
    m_sim = nullptr;
    delete m_pm;
    m_pm = nullptr;
    delete m_app;
    m_app = nullptr;
}

// Returns false with a warning instead of failing the test itself, so callers wrap it in QVERIFY.
bool TestLinkSim::startSim(SimOptions o)
{
    QString why;
    if (!m_sim->start(o, &why)) {
        qWarning() << "simulated machine did not start:" << why;
        return false;
    }
    // The link takes its TCP port from this setting, so it has to be stored before connecting.
    // frameBeforeConnected() overrides the same setting to send the link elsewhere.
    m_pm->setParam(QLatin1String(LinkKeys::kTcpPort), double(m_sim->tcpPort()));
    return true;
}

// Waits up to 3 seconds for status 1, running the event loop meanwhile. A timeout gives false, so
// the caller's QVERIFY ends the test at the right place.
bool TestLinkSim::connectTcp(SerialControl& link, const QString& name)
{
    link.setCommniType(SerialControl::COMMNI_TCP);
    link.setCurDev(name.isEmpty() ? m_sim->name() : name, QStringLiteral("127.0.0.1"));
    return QTest::qWaitFor([&] { return link.getStatus() == 1; }, 3000);
}

// Same wait as connectTcp(). For a serial link setCurDev() takes the port path and the line speed
// where TCP takes a name and an address.
bool TestLinkSim::connectPty(SerialControl& link)
{
    link.setCommniType(SerialControl::COMMNI_SERIAL);
    link.setCurDev(m_sim->ptyPath(), QStringLiteral("921600"));
    return QTest::qWaitFor([&] { return link.getStatus() == 1; }, 3000);
}

void TestLinkSim::connectHandshake_data()
{
    QTest::addColumn<bool>("pty");
    QTest::addColumn<QString>("name");
    QTest::newRow("tcp") << false << QString();
    // The name is given to the simulator and read back from it for the link, so both ends work
    // from the same 21 characters.
    QTest::newRow("tcp, key patched from a long name") << false << "KV-LASER-0A1B2C3D4E5F";
    QTest::newRow("pseudo-terminal") << true << QString();
}

void TestLinkSim::connectHandshake()
{
    QFETCH(bool, pty);
    QFETCH(QString, name);
    SimOptions o = MachineSim::testOptions();
    o.pty = pty;
    o.name = name;
    QVERIFY(startSim(o));
    SerialControl link;
    // Created before the link is given a device, so a signal sent during setCurDev() would be
    // counted too.
    QSignalSpy status(&link, &SerialControl::statusChanged);
    if (pty) {
        link.setCommniType(SerialControl::COMMNI_SERIAL);
        link.setCurDev(m_sim->ptyPath(), QStringLiteral("921600"));
    } else {
        link.setCommniType(SerialControl::COMMNI_TCP);
        link.setCurDev(m_sim->name(), QStringLiteral("127.0.0.1"));
    }
    // Machine not yet heard: nothing signalled. The serial port opens at
    // once (status 2); a TCP connection is being made without blocking.
    if (pty)
        QCOMPARE(link.getStatus(), 2);
    else
        QVERIFY(link.isConnecting());
    // No event loop has run since setCurDev(), so the machine can't have answered yet. For the
    // pseudo-terminal this also shows that reaching status 2 sends no signal.
    QCOMPARE(status.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(link.getStatus(), 1, 3000);
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).value<char>(), char(1));
    // Hardware information is asked for after the status turns 1 (see
    // firstAnswerAsksForHardware()), so it arrives later and has to be awaited.
    QTRY_VERIFY_WITH_TIMEOUT(link.readParamDataMap(SerialControl::PARAM_HW_INFO).value("bReadFlag").toBool(), 2000);
    QVERIFY(!link.readParamDataMap(SerialControl::PARAM_HW_INFO).value("version").toString().isEmpty());
    QCOMPARE(m_sim->badFrames(), 0);
    if (!pty) {
        // A frame's last TCP segment leaves with the others.
        auto* socket = link.findChild<QTcpSocket*>();
        QVERIFY(socket);
        // LowDelayOption is TCP_NODELAY. Without it, Nagle's algorithm may hold a short last
        // segment back until the earlier ones are acknowledged.
        QCOMPARE(socket->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
    }
}

void TestLinkSim::silentMachine_data()
{
    QTest::addColumn<bool>("pty");
    QTest::newRow("tcp") << false;
    QTest::newRow("pseudo-terminal") << true;
}

// Times the resends of one unanswered request. Writes are expected at about 0, 1000 and 2000 ms,
// the loss at about 3000 ms, and a fourth write directly after it as the command starts over.
void TestLinkSim::silentMachine()
{
    QFETCH(bool, pty);
    SimOptions o = MachineSim::testOptions();
    o.pty = pty;
    QVERIFY(startSim(o));
    SerialControl link;
    QVERIFY(pty ? connectPty(link) : connectTcp(link));
    // The queries that follow a connection must be answered first; otherwise they would stand in
    // the queue ahead of the timed request and shift its times.
    QTRY_COMPARE_WITH_TIMEOUT(link.getCurWaitSendData(), 0, 2000);
    // Created after the connection is up, so the first signal counted is the loss.
    QSignalSpy status(&link, &SerialControl::statusChanged);
    QList<qint64> writes;
    QElapsedTimer clock;
    connect(&link, &SerialControl::frameWritten, this, [&](const QByteArray& p) {
        // The payload written for PARAM_LENS; other frames are kept out of the timing.
        if (p == LinkCodec::bytes({0x11, 3}))
            writes << clock.elapsed();
    });
    // 0 silences the machine from now on, and -1 lifts it again, as in stopSurvivesReconnect().
    m_sim->faults().silentAfter = 0;
    clock.start();
    link.getParamData(SerialControl::PARAM_LENS);
    QTRY_COMPARE_WITH_TIMEOUT(status.count(), 1, 4000);
    QCOMPARE(status.at(0).at(0).value<char>(), char(0));
    // Read after the polling wait, so it can be slightly later than the signal itself. The fourth
    // write may even carry an earlier time, which is why its check below has an upper bound and no
    // lower one.
    const qint64 lostAt = clock.elapsed();
    QTRY_VERIFY_WITH_TIMEOUT(writes.size() >= 4, 1000);
    // Tolerances leave room for a loaded machine; the steps are a second apart.
    QVERIFY2(writes.at(0) < 250, qPrintable(QString::number(writes.at(0))));
    QVERIFY2(qAbs(writes.at(1) - 1000) < 300, qPrintable(QString::number(writes.at(1))));
    QVERIFY2(qAbs(writes.at(2) - 2000) < 300, qPrintable(QString::number(writes.at(2))));
    // Seen late only when the loaded machine is slow to run the event loop.
    QVERIFY2(lostAt > 2600 && lostAt < 4200, qPrintable(QString::number(lostAt)));
    // The same command starts over right away, without another status signal.
    QVERIFY(writes.at(3) - lostAt < 300);
    // Longer than one resend step, so at least one more resend is due unanswered. The loss must
    // still have been signalled once, not again for each round.
    QTest::qWait(1200);
    QCOMPARE(status.count(), 1);
}

// Collects the frames written after the status turned 1. The first has to be the hardware query
// {0x11, 11}, and it may appear once.
void TestLinkSim::firstAnswerAsksForHardware()
{
    QVERIFY(startSim());
    SerialControl link;
    QList<QByteArray> afterUp;
    bool up = false;
    // This depends on the order inside the link: a query written before the status signal would
    // not be collected, and the check on the first frame would fail.
    connect(&link, &SerialControl::statusChanged, this, [&](char s) { up = s == 1; });
    connect(&link, &SerialControl::frameWritten, this, [&](const QByteArray& p) {
        if (up)
            afterUp << p;
    });
    QVERIFY(connectTcp(link));
    // Waiting for the queue to drain lets a second hardware query show up before the count is
    // taken.
    QTRY_COMPARE_WITH_TIMEOUT(link.getCurWaitSendData(), 0, 2000);
    QVERIFY(!afterUp.isEmpty());
    QCOMPARE(afterUp.first(), LinkCodec::bytes({0x11, 11}));
    QCOMPARE(afterUp.count(LinkCodec::bytes({0x11, 11})), 1);
}

// A new connection empties the command queue, yet a stop given while the machine was lost must
// still get through, and so must laser off. The link is brought to status 0 by silence, the
// commands are given, and the machine's log is read after it answers again.
void TestLinkSim::stopSurvivesReconnect()
{
    QVERIFY(startSim());
    SerialControl link;
    QVERIFY(connectTcp(link));
    QTRY_COMPARE_WITH_TIMEOUT(link.getCurWaitSendData(), 0, 2000);
    m_sim->faults().silentAfter = 0;
    link.getParamData(SerialControl::PARAM_LENS);
    QTRY_COMPARE_WITH_TIMEOUT(link.getStatus(), 0, 4000);
    // The user stops the job while the machine is not answering.
    link.setControlCmd(SerialControl::CONTROL_STOP_MARK);
    link.setControlCmd(SerialControl::CONTROL_LASER_OFF, QByteArray());
    link.setParamData(SerialControl::PARAM_LENS, QByteArray(8, '\0'));
    // Cleared after the commands are given and before the machine answers again, so the names
    // found below were logged from here on.
    m_sim->clearCommandLog();
    m_sim->faults().silentAfter = -1;
    QTRY_COMPARE_WITH_TIMEOUT(link.getStatus(), 1, 3000);
    // Status 1 comes before the queued commands are through; the log is complete once nothing
    // waits for an answer.
    QTRY_COMPARE_WITH_TIMEOUT(link.getCurWaitSendData(), 0, 2000);
    QStringList names;
    for (const QJsonObject& e : m_sim->commandLog())
        names << e.value("name").toString();
    QVERIFY2(names.contains("CONTROL_STOP_MARK"), qPrintable(names.join(',')));
    QVERIFY2(names.contains("CONTROL_LASER_OFF"), qPrintable(names.join(',')));
}

void TestLinkSim::reconnects_data()
{
    QTest::addColumn<bool>("pty");
    QTest::newRow("tcp, connection dropped") << false;
    QTest::newRow("pseudo-terminal, line dead for a while") << true;
}

// Loses the machine in two ways, waits for the link to come back by itself, then checks that a
// disconnect asked for by the user stays in force.
void TestLinkSim::reconnects()
{
    QFETCH(bool, pty);
    SimOptions o = MachineSim::testOptions();
    o.pty = pty;
    QVERIFY(startSim(o));
    SerialControl link;
    QVERIFY(pty ? connectPty(link) : connectTcp(link));
    QSignalSpy status(&link, &SerialControl::statusChanged);
    if (pty) {
        // A dead line gives no sign of its own the way a closed TCP connection does. The request
        // creates a missing answer for the link to notice.
        m_sim->setLineDead(true);
        link.getParamData(SerialControl::PARAM_LENS);
    } else {
        m_sim->disconnectClients();
    }
    QTRY_COMPARE_WITH_TIMEOUT(status.count(), 1, 4000);
    QCOMPARE(status.at(0).at(0).value<char>(), char(0));
    QVERIFY(link.isReconnectActive());
    if (pty)
        m_sim->setLineDead(false);
    // No call is made to connect again; the link has to do it itself.
    QTRY_COMPARE_WITH_TIMEOUT(link.getStatus(), 1, 5000);
    QCOMPARE(status.last().at(0).value<char>(), char(1));

    // A user's disconnect is not undone by the reconnection.
    link.disconnectDev();
    QVERIFY(!link.isReconnectActive());
    // A retry timer left running would fire later, so checking the status at once would prove
    // little.
    QTest::qWait(2500);
    QCOMPARE(link.getStatus(), 0);
}

void TestLinkSim::frameBeforeConnected_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("held");
    QTest::newRow("access point, machine answers") << int(SerialControl::COMMNI_AP) << false;
    QTest::newRow("access point, connection held") << int(SerialControl::COMMNI_AP) << true;
    QTest::newRow("address, machine answers") << int(SerialControl::COMMNI_TCP) << false;
    QTest::newRow("address, connection held") << int(SerialControl::COMMNI_TCP) << true;
}

// A command due while the socket is still connecting is not written: a
// connection empties the queue, and a frame the socket kept until then would
// reach the machine as a command the link no longer waits for.
void TestLinkSim::frameBeforeConnected()
{
    QFETCH(int, type);
    QFETCH(bool, held);
    // Rows with a held connection start no simulator; the port setting leads the link to this
    // socket instead. Declared before the link, so it is destroyed after it.
    std::unique_ptr<HeldPort> heldPort;
    if (held) {
        heldPort = std::make_unique<HeldPort>();
        QVERIFY(heldPort->port() != 0);
        m_pm->setParam(QLatin1String(LinkKeys::kTcpPort), double(heldPort->port()));
    } else {
        QVERIFY(startSim());
    }
    // The access point type takes its address from this setting, while the address type gets it
    // through setCurDev().
    m_pm->setParam(QLatin1String(LinkKeys::kApAddress), QStringLiteral("127.0.0.1"));
    SerialControl link;
    QList<int> statusAtWrite;
    // Notes the status at the moment of each write, so a 0 in the list is a frame written too
    // early.
    connect(&link, &SerialControl::frameWritten, this, [&](const QByteArray&) { statusAtWrite << link.getStatus(); });
    link.setCommniType(type);
    // Queued before a device is known, so it is already waiting when the connection begins.
    link.setControlCmd(SerialControl::CONTROL_START_MARK, LinkCodec::bytes({0}));
    if (type == SerialControl::COMMNI_TCP)
        link.setCurDev(m_sim->name(), QStringLiteral("127.0.0.1"));
    else
        link.setDevInfo(m_sim->name(), QString());
    // Due now; for the access point this write is what starts the connection.
    link.sendCmdListData();
    // Checked before the event loop runs again: the connection is under way and the due command
    // has stayed in the queue.
    QVERIFY(link.isConnecting());
    QVERIFY(statusAtWrite.isEmpty());
    if (held) {
        // Created once the attempt is running, so the first signal it records is the one that ends
        // the attempt, with false as its value.
        QSignalSpy connecting(&link, &SerialControl::connectingChanged);
        QTest::qWait(200);
        QVERIFY(connecting.isEmpty()); // held, not refused
        // Given up; the access point's resend may start the next attempt at once.
        QTRY_VERIFY_WITH_TIMEOUT(!connecting.isEmpty(), SerialControl::kConnectWaitMs + 1500);
        QCOMPARE(connecting.first().first().toBool(), false);
        QVERIFY(statusAtWrite.isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(link.getStatus(), 1, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(link.getCurWaitSendData(), 0, 2000);
    // Without this the next check would also pass on an empty list.
    QVERIFY(!statusAtWrite.isEmpty());
    QVERIFY2(!statusAtWrite.contains(0), "a frame was reported written before the connection was made");
    // A start given before the connection is dropped rather than carried over, unlike the stop in
    // stopSurvivesReconnect(): marking must not begin on an old command.
    QCOMPARE(m_sim->commandsNamed(QStringLiteral("CONTROL_START_MARK")).size(), 0);
    QCOMPARE(m_sim->badFrames(), 0);
}

void TestLinkSim::refusedAndBusy_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("ack status 0") << "refuse";
    QTest::newRow("busy") << "busy";
    QTest::newRow("lost reply") << "drop";
}

// Spoils a single reply in one of three ways. In each case the link has to send the request once
// more, take the second answer and stay connected.
void TestLinkSim::refusedAndBusy()
{
    QFETCH(QString, fault);
    QVERIFY(startSim());
    SerialControl link;
    QVERIFY(connectTcp(link));
    // The fault hits the next reply, so the queue must be empty first or a reply to another query
    // would use it up.
    QTRY_COMPARE_WITH_TIMEOUT(link.getCurWaitSendData(), 0, 2000);
    // Taken as a base because frames may have been resent while connecting.
    const int resends = m_sim->resentFrames();
    if (fault == "refuse")
        m_sim->faults().refuseReplies = 1;
    else if (fault == "busy")
        m_sim->faults().busyReplies = 1;
    else
        m_sim->faults().dropReplies = 1;
    QByteArray lens = m_sim->state().lens;
    link.getParamData(SerialControl::PARAM_LENS);
    QTRY_COMPARE_WITH_TIMEOUT(link.getCurWaitSendData(), 0, 3000);
    QVERIFY(link.readParamDataMap(SerialControl::PARAM_LENS).value("bReadFlag").toBool());
    QCOMPARE(m_sim->resentFrames(), resends + 1);
    QCOMPARE(link.getStatus(), 1);
    Q_UNUSED(lens)
}

void TestLinkSim::framesOnTheWire_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("two frames in one read") << "two";
    QTest::newRow("a frame split in pieces") << "split";
    QTest::newRow("a corrupt frame, then a good one") << "corrupt";
}

// Sends two button events the machine was not asked for and checks which of them come out of the
// link's frame decoding, and in what order.
void TestLinkSim::framesOnTheWire()
{
    QFETCH(QString, fault);
    QVERIFY(startSim());
    SerialControl link;
    QVERIFY(connectTcp(link));
    QSignalSpy tri(&link, &SerialControl::triSignal);
    if (fault == "split")
        m_sim->faults().splitReplies = 2;
    else if (fault == "corrupt")
        m_sim->faults().corruptReplies = 1;
    // Written back to back, they reach the link in one read.
    m_sim->pressStartButton(false);
    m_sim->pressStartButton(true);
    // Releasing gives 14 and pressing gives 15. With one corrupt frame the 14 is lost, and the 15
    // behind it must still be found.
    const QList<int> expected = fault == "corrupt" ? QList<int>{15} : QList<int>{14, 15};
    QTRY_COMPARE_WITH_TIMEOUT(tri.count(), expected.size(), 2000);
    // Leaves time for a surplus signal, which the wait above would not notice because it ends as
    // soon as the count fits.
    QTest::qWait(100);
    QCOMPARE(tri.count(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(tri.at(i).at(0).toInt(), expected.at(i));
}

void TestLinkSim::fileFromMachine()
{
    QVERIFY(startSim());
    SerialControl link;
    QVERIFY(connectTcp(link));
    QSignalSpy files(&link, &SerialControl::receiveParamFile);
    // 13 is odd, so the pattern runs through all 256 byte values before repeating. A piece shifted
    // by anything but a multiple of 256 bytes shows in the comparison.
    QByteArray doc(5000, '\0');
    for (int i = 0; i < doc.size(); ++i)
        doc[i] = char(i * 13);
    QVERIFY(m_sim->sendDocument(doc));
    QTRY_COMPARE_WITH_TIMEOUT(files.count(), 1, 5000);
    QCOMPARE(files.at(0).at(0).toByteArray(), doc);
}

void TestLinkSim::faultEvent()
{
    QVERIFY(startSim());
    SerialControl link;
    QVERIFY(connectTcp(link));
    QSignalSpy errors(&link, &SerialControl::devErrorChanged);
    // The raised number, 2, comes back as the second argument of the signal; the first is 1.
    m_sim->raiseFault(2);
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 2000);
    QCOMPARE(errors.at(0).at(0).toInt(), 1);
    QCOMPARE(errors.at(0).at(1).toInt(), 2);
}

void TestLinkSim::udpDiscovery()
{
    SimOptions o = MachineSim::testOptions();
    o.discovery = true;
    o.discoveryHost = QHostAddress::LocalHost;
    // Port 0 lets the system choose a free one, so the scanner is told the real port before the
    // scan starts.
    o.discoveryPort = 0;
    QVERIFY(startSim(o));
    SerialControl link;
    DevScanner scanner(&link, nullptr, QHostAddress::LocalHost, 0);
    scanner.setEntryProvider([] {
        QNetworkAddressEntry e;
        e.setIp(QHostAddress("10.0.0.5"));
        e.setPrefixLength(8);
        e.setBroadcast(QHostAddress::LocalHost);
        return QList<QNetworkAddressEntry>{e};
    });
    scanner.setTargetPort(m_sim->discoveryPort());
    scanner.setConnectType(3);
    scanner.startScanDev();
    QTRY_VERIFY_WITH_TIMEOUT(!scanner.getDevInfo().isEmpty(), 2000);
    // An entry is text of the form name,address, and both parts go unchanged into setCurDev()
    // below.
    const QStringList entry = scanner.getDevInfo().first().split(',');
    QCOMPARE(entry.value(0), m_sim->name());
    QCOMPARE(entry.value(1), QString("127.0.0.1"));
    // Connect to what was found.
    link.setCommniType(SerialControl::COMMNI_TCP);
    link.setCurDev(entry.value(0), entry.value(1));
    QTRY_COMPARE_WITH_TIMEOUT(link.getStatus(), 1, 3000);
    // The scanner was given the link at construction and reports the device that link is connected
    // to.
    QCOMPARE(scanner.getCurConnectDev(), m_sim->name());
}

void TestLinkSim::serialDiscovery()
{
    SimOptions o = MachineSim::testOptions();
    o.pty = true;
    QVERIFY(startSim(o));
    DevScanner scanner(nullptr, nullptr, QHostAddress::LocalHost, 0);
    const QString pty = m_sim->ptyPath();
    // The first port can't be opened. The scan has to pass over it, still reach the simulator, and
    // list one device.
    scanner.setPortProvider([pty] { return QStringList{"/nonexistent/tty0", pty}; });
    QSignalSpy finished(&scanner, &DevScanner::scanDevFinishSignal);
    scanner.setConnectType(2);
    scanner.startScanDev();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 3000);
    const QList<QVariantMap> devs = scanner.getSerialDevInfo();
    QCOMPARE(devs.size(), 1);
    QCOMPARE(devs.at(0).value("port").toString(), pty);
    QVERIFY(!devs.at(0).value("id").toString().isEmpty());
}

// Builds an encrypted firmware file, uploads it through the link, and compares the image the
// machine ends up with byte for byte.
void TestLinkSim::firmwareUpload()
{
    QVERIFY(startSim());
    SerialControl link;
    QVERIFY(connectTcp(link));
    QTRY_VERIFY_WITH_TIMEOUT(link.readParamDataMap(SerialControl::PARAM_HW_INFO).value("bReadFlag").toBool(), 2000);
    // An odd size, so with an even block size the last block is a short one.
    QByteArray image(12001, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7 + 1);
    const QByteArray header("V0.1;V9.9;test image");
    // Six bytes go in front: 0, the header length (20) and the image size with the high byte
    // first. 12001 is 0x2EE1, giving 00 00 2E E1. With header and image that makes 12027 bytes,
    // which the padding brings to 12032.
    QByteArray plain = LinkCodec::bytes({0, header.size(), image.size() >> 24, image.size() >> 16,
                                         image.size() >> 8, image.size()});
    plain += header + image;
    const QString path = m_app->filePath("fw.bin");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QAESEncryption::Crypt(QAESEncryption::Aes128, QAESEncryption::Cbc, plain, LinkCodec::firmwareKey(),
                                  LinkCodec::firmwareIv(), QAESEncryption::Pkcs7Pad));
    // Closing flushes the buffered data; the upload reads the file by its path next.
    f.close();
    FirmwareUpload fw(&link);
    // The call just queues the upload. The transfer goes on in the event loop, which the qWait()
    // in the loop below keeps running.
    QCOMPARE(fw.otaExecute(path), int(FirmwareUpload::OtaQueued));
    QList<int> seen;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        const int p = fw.getOtaProgress();
        // Keeps a value when it differs from the last one, so the list shows each change and a
        // step backwards would be caught below.
        if (seen.isEmpty() || seen.last() != p)
            seen << p;
        if (p >= 100)
            break;
        QTest::qWait(100);
    }
    QCOMPARE(seen.last(), 100);
    for (int i = 1; i < seen.size(); ++i)
        QVERIFY(seen.at(i) >= seen.at(i - 1));
    // The machine holds the bare image, without length bytes, header or padding.
    QCOMPARE(m_sim->firmwareImage(), image);
}

QTEST_MAIN(TestLinkSim)
#include "tst_linksim.moc"
