/*
 * Drives the simulated laser machine over several transports and compares what comes back with its
 * inner state. The first seven tests run a MachineSim inside the test process, send it framed
 * commands or plain bytes over TCP, UDP or a pseudo-terminal, and then look at its G-code
 * position, burns, stored firmware or command log. The last two start the simulator as a separate
 * program, so they can judge it just by its output, its replies and how it ends.
 */
#include <QtTest>

#include <QNetworkDatagram>
#include <QProcess>
#include <QSerialPort>
#include <QUdpSocket>

#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "common/machinesim_client.h"
#include "common/machinesim_jobs.h"
#include "common/testpaths.h"
#include "link/linkcodec.h"
#include "link/linkids.h"
#include "link/linkreassembler.h"
#include "tools/machine-sim/machinesim.h"
#include "tools/machine-sim/simconstants.h"

// The machine's other faces: a G-code machine, the discovery responder, the
// serial line on a pseudo-terminal, firmware upload, the command log and the
// program beamdesk-machine-sim itself.
class TestSimModes : public QObject
{
    Q_OBJECT
private slots:
    void grblLines_data();
    void grblLines();
    void grblPlainText();
    void grblJobOfRecords();
    void discovery();
    void serialLineOnPty();
    void firmwareUpload();
    void commandLogFile();
    void program();
    void keySettingsFromConfig();
};

using C = SimTestClient;

void TestSimModes::grblLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("lastAnswer");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    QTest::addColumn<bool>("laser");
    QTest::addColumn<int>("burns");

    // One jog goes to relative mode, makes a 5 mm feed move, returns to absolute mode and ends the
    // program. Because of G91 the X word is a distance, so a second jog ends at -10 and not at -5.
    const QStringList jog{"G21 G54\n", "G91\n", "G1 X-5 Y0 F1000 S200\n", "G90\n", "M2\n"};
    QTest::newRow("jog") << jog << "ok" << -5.0 << 0.0 << 0.0 << false << 0;
    QTest::newRow("jog twice is relative") << jog + jog << "ok" << -10.0 << 0.0 << 0.0 << false << 0;
    // A jog with the laser left on burns its way; M2 ends it.
    QTest::newRow("jog with the laser on")
        << QStringList{"M3\n", "G1 F100 S300\n"} + jog + jog << "ok" << -10.0 << 0.0 << 0.0 << false << 1;
    // The G1 here has F and S but names no axis, so the laser is on at the end while no burn is
    // recorded.
    QTest::newRow("laser restored after jog")
        << jog + QStringList{"M3\n", "G1 F100 S300\n"} << "ok" << -5.0 << 0.0 << 0.0 << true << 0;
    // The number stands apart from its letter and the next word follows without a space: "Z
    // 2F1000" has to read as Z 2 and F 1000.
    QTest::newRow("Z jog") << QStringList{"G21 G54\n", "G91\n", "G1 Z 2F1000 S200\n", "G90\n", "M2\n"} << "ok" << 0.0
                           << 0.0 << 2.0 << false << 0;
    QTest::newRow("homing") << jog + QStringList{"$H\n"} << "ok" << 0.0 << 0.0 << 0.0 << false << 0;
    QTest::newRow("laser off") << QStringList{"M3\n", "M5\n"} << "ok" << 0.0 << 0.0 << 0.0 << false << 0;
    // The ? goes without a line end. Its answer has two parts, the report and an ok on a line of
    // its own, and the move's F600 comes back as the first FS number.
    QTest::newRow("status report") << QStringList{"G1 X3 Y4 F600\n", "?"}
                                   << "<Idle|MPos:3.000,4.000,0.000|FS:600,0>\nok" << 3.0 << 4.0 << 0.0 << false << 0;
    QTest::newRow("unsupported") << QStringList{"G5 X1\n"} << "error:20" << 0.0 << 0.0 << 0.0 << false << 0;
    QTest::newRow("feed move without feed") << QStringList{"G1 X1\n"} << "error:22" << 0.0 << 0.0 << 0.0 << false << 0;
    // One inch is 25.4 mm: x() gives millimetres whatever unit the line used, and going back to
    // G21 must not change the position.
    QTest::newRow("inches") << QStringList{"G20\n", "G0 X1\n", "G21\n"} << "ok" << 25.4 << 0.0 << 0.0 << false << 0;
}

void TestSimModes::grblLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, lastAnswer);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    QFETCH(bool, laser);
    QFETCH(int, burns);
    SimOptions o = MachineSim::testOptions();
    o.grbl = true;
    MachineSim sim;
    QVERIFY(sim.start(o));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    QByteArray answer;
    for (const QString& line : lines) {
        // Each line is answered twice: the reply to the request starts with 47 01, and the G-code
        // text follows as an event. Waiting for that event before the next line keeps lines and
        // answers paired.
        QVERIFY(client.request(C::control(LinkIds::CONTROL_GRBL_CMD, line.toLatin1())).startsWith(QByteArray::fromHex("4701")));
        answer = client.waitEvent(SimConst::kEventGrblReply);
        QVERIFY(!answer.isEmpty());
    }
    // The padding has to come off first; mid(2) then drops the two bytes ahead of the text.
    QCOMPARE(QString::fromLatin1(LinkCodec::stripPkcs7(answer).mid(2)), lastAnswer);
    QCOMPARE(sim.grbl().x(), x);
    QCOMPARE(sim.grbl().y(), y);
    QCOMPARE(sim.grbl().z(), z);
    QCOMPARE(sim.grbl().laserOn(), laser);
    QVERIFY(!sim.grbl().relative());
    QCOMPARE(sim.executor().tracer().burns().size(), burns);
}

// A G-code sender that speaks plain text lines gets GRBL's plain answers,
// and a laser-on move burns.
void TestSimModes::grblPlainText()
{
    SimOptions o = MachineSim::testOptions();
    o.grbl = true;
    MachineSim sim;
    QVERIFY(sim.start(o));
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, sim.tcpPort());
    QVERIFY(s.waitForConnected(10000));
    s.write("G21\nM3\nG1 X10 Y0 F600 S1000\nM5\n");
    QByteArray got;
    // TCP may deliver the four answers in pieces, so the bytes are collected across calls.
    // QTRY_VERIFY keeps the event loop running while it repeats this check.
    auto answered = [&] {
        got += s.readAll();
        return got.count("ok\r\n") == 4;
    };
    QTRY_VERIFY(answered());
    QCOMPARE(sim.grbl().x(), 10.0);
    QCOMPARE(sim.executor().tracer().burns().size(), 1);
}

// A G-code machine also takes its jobs as marking records in data blocks:
// raster travel moves with the laser off, marks burn, and the status
// report follows the job.
void TestSimModes::grblJobOfRecords()
{
    SimOptions o = MachineSim::testOptions();
    o.grbl = true;
    MachineSim sim;
    QVERIFY(sim.start(o));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    auto status = [&] {
        client.request(C::control(LinkIds::CONTROL_GRBL_CMD, "?"));
        const QByteArray a = LinkCodec::stripPkcs7(client.waitEvent(SimConst::kEventGrblReply)).mid(2);
        return QString::fromLatin1(a.left(a.indexOf('|')));
    };
    using SimJobs::record;
    // Two rows of a raster, as the G-code builders write them.
    const QByteArray rows = SimJobs::pen(1000, 100) + record(2, 20000 - 1638, 30000) + record(34, 20000, 30000)
                            + record(1, 30000, 30000) + record(34, 31638, 30000) + record(34, 31638, 30100)
                            + record(34, 30000, 30100) + record(1, 20000, 30100);
    const QByteArray ok = QByteArray::fromHex("4701");
    // Each data block begins with a 16-bit number counting up from 0. The job is started with just
    // the rows sent; its end record follows in block 1, after the pause and resume, so the job is
    // still open while Run and Hold are checked.
    QVERIFY(client.request(C::setParam(LinkIds::PARAM_MARK_DATA, C::u16(0) + rows)).startsWith(ok));
    QVERIFY(client.request(C::control(LinkIds::CONTROL_START_MARK, QByteArray(1, 0))).startsWith(ok));
    QCOMPARE(status(), QStringLiteral("<Run"));
    QVERIFY(client.request(C::control(LinkIds::CONTROL_PAUSE_MARK)).startsWith(ok));
    QCOMPARE(status(), QStringLiteral("<Hold:0"));
    QVERIFY(client.request(C::control(LinkIds::CONTROL_RESUME_MARK)).startsWith(ok));
    QVERIFY(client.request(C::setParam(LinkIds::PARAM_MARK_DATA, C::u16(1) + SimJobs::end())).startsWith(ok));
    QVERIFY(client.request(C::setParam(LinkIds::PARAM_MARK_DATA, C::u16(2) + QByteArray(5, char(0xFF)))).startsWith(ok));
    QVERIFY(!client.waitEvent(LinkIds::PARAM_MARK_TIME).isEmpty());
    QCOMPARE(status(), QStringLiteral("<Idle"));
    // The head stays at the job's last point: 20000 - 32768 units of a 100 mm field.
    QCOMPARE(qRound(sim.grbl().x() * 1000), qRound((20000 - 32768) * 100000 / 65535.0));
    // Y counts the other way in records: 32768 - 30100 = 2668 units gives 4.071 mm, while X above
    // gives -12768 units or -19.483 mm.
    QCOMPARE(qRound(sim.grbl().y() * 1000), qRound((32768 - 30100) * 100000 / 65535.0));
    // Record type 1 burns, types 2 and 34 just travel. The first row travels from 18362 to 20000,
    // burns to 30000 and runs on to 31638; the second lies 100 units further in Y and burns back
    // from 30000 to 20000. The 1638 units beside a row are about 2.5 mm of the 100 mm field.
    const QVector<BurnSegment>& burns = sim.executor().tracer().burns();
    QCOMPARE(burns.size(), 2);
    QCOMPARE(QLine(burns.at(0).x0, burns.at(0).y0, burns.at(0).x1, burns.at(0).y1), QLine(20000, 30000, 30000, 30000));
    QCOMPARE(QLine(burns.at(1).x0, burns.at(1).y0, burns.at(1).x1, burns.at(1).y1), QLine(30000, 30100, 20000, 30100));
}

void TestSimModes::discovery()
{
    SimOptions o = MachineSim::testOptions();
    o.discovery = true;
    // Port 0 lets the system pick a free port, so the test can't clash with another program; the
    // number has to be read back after start().
    o.discoveryPort = 0;
    o.name = QStringLiteral("KV-LASER-A1B2C3D4E5F6");
    MachineSim sim;
    QVERIFY(sim.start(o));
    QVERIFY(sim.discoveryPort() != 0);
    QUdpSocket asker;
    QVERIFY(asker.bind(QHostAddress(QHostAddress::LocalHost), 0));
    // The unrelated text goes out ahead of the real request, so a responder that answers anything
    // is caught by the data check or by the wait below.
    asker.writeDatagram(QByteArray("something else"), QHostAddress::LocalHost, sim.discoveryPort());
    asker.writeDatagram(QByteArray(SimConst::kDiscoveryRequest), QHostAddress::LocalHost, sim.discoveryPort());
    QTRY_VERIFY(asker.hasPendingDatagrams());
    const QNetworkDatagram dg = asker.receiveDatagram();
    QCOMPARE(dg.data(), QByteArray("DEVINFO;KV-LASER-A1B2C3D4E5F6;127.0.0.1"));
    QTest::qWait(50);
    QVERIFY(!asker.hasPendingDatagrams()); // the other datagram got no answer
}

// The discovery's validation request on the serial line: a hardware-
// information request in the serial key variant, answered in kind.
void TestSimModes::serialLineOnPty()
{
    SimOptions o = MachineSim::testOptions();
    o.tcp = false;
    o.pty = true;
    MachineSim sim;
    QVERIFY(sim.start(o));
    QVERIFY(sim.ptyPath().startsWith(QLatin1String("/dev/")));
    QSerialPort port(sim.ptyPath());
    port.setBaudRate(921600);
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
    const QByteArray request =
        LinkCodec::buildCommandFrame(LinkCodec::SerialVariant, QString(), C::getParam(LinkIds::PARAM_HW_INFO));
    QCOMPARE(request.size(), 23);
    port.write(request);
    LinkReassembler r(LinkIds::kReplyStart);
    QByteArray frame;
    bool haveFrame = false;
    // Serial bytes arrive in pieces, so the reassembler gathers them until a frame is whole.
    // haveFrame latches the success, because QTRY_VERIFY2 evaluates its expression once more after
    // it first holds and next() must not be asked again then.
    auto framed = [&] {
        r.append(port.readAll());
        haveFrame = haveFrame || r.next(frame);
        return haveFrame;
    };
    QTRY_VERIFY2(framed(), qPrintable(QStringLiteral("commands seen: %1").arg(sim.commandLog().size())));
    const QByteArray reply = LinkCodec::replyPayload(LinkCodec::SerialVariant, QString(), frame);
    // The escape \x0b ends at the S because S is no hex digit; a text starting with a letter from
    // A to F would be swallowed by it.
    QVERIFY2(reply.startsWith(QByteArray("\x11\x0bSIM00001;SIM-1.0.0;BeamDesk Sim")), reply.toHex().constData());
    QCOMPARE(sim.commandLog().first().value(QLatin1String("transport")).toString(), QStringLiteral("pty"));
}

void TestSimModes::firmwareUpload()
{
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    // 12001 bytes make blocks of 5000, 5000 and 2001, so the last one is short. The pattern
    // repeats every 256 bytes, which does not divide 5000: block 0 starts with 1 and block 1 with
    // 233, so blocks stored in the wrong order would show.
    QByteArray image(12001, 0);
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 13 + 1);
    // A block is its 16-bit number, up to 5000 bytes of image and one FF byte. The stored image
    // must contain neither the number nor the FF.
    for (int i = 0; i * 5000 < image.size(); ++i)
        QVERIFY(client.request(C::setParam(LinkIds::PARAM_OTA_DATA, C::u16(quint16(i)) + image.mid(i * 5000, 5000) + char(0xFF)))
                    .startsWith(QByteArray::fromHex("4701")));
    QCOMPARE(sim.firmwareImage(), image);
    // The value follows 11 0d as four bytes, high byte first: hex 64 is 100, and hex 28 below is
    // the 40 set by hand.
    QVERIFY(client.request(C::getParam(LinkIds::PARAM_OTA_PROGRESS)).startsWith(QByteArray::fromHex("110d00000064")));
    sim.setFirmwareProgress(40);
    QVERIFY(client.request(C::getParam(LinkIds::PARAM_OTA_PROGRESS)).startsWith(QByteArray::fromHex("110d00000028")));
}

// One JSON line per command, decoded; the Wi-Fi password never in it.
void TestSimModes::commandLogFile()
{
    QTemporaryDir dir;
    SimOptions o = MachineSim::testOptions();
    o.logPath = dir.filePath(QStringLiteral("commands.jsonl"));
    MachineSim sim;
    QVERIFY(sim.start(o));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    // The payload reads high byte first: 4e20 is 20000, 01f4 is 500 and ffffffff is -1, the three
    // numbers expected in the log below.
    client.request(C::control(LinkIds::CONTROL_LASER_ON, QByteArray::fromHex("4e2001f4ffffffff")));
    QVERIFY(sim.laserOn());
    client.request(C::setParam(LinkIds::PARAM_WIFI_AP,
                               QByteArray("shop").leftJustified(50, '\0') + QByteArray("hunter2").leftJustified(50, '\0')));
    SimJobs::stream(client, SimJobs::filler(1200));
    // The log is read while the simulator still runs, so its lines must have reached the file by
    // now and not just when it is closed.
    QFile f(o.logPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    QVERIFY(!all.contains("hunter2"));
    const QList<QByteArray> lines = all.trimmed().split('\n');
    QCOMPARE(lines.size(), sim.commandLog().size());
    const QJsonObject laser = QJsonDocument::fromJson(lines.at(0)).object();
    QCOMPARE(laser.value(QLatin1String("name")).toString(), QStringLiteral("CONTROL_LASER_ON"));
    const QJsonObject fields = laser.value(QLatin1String("fields")).toObject();
    QCOMPARE(fields.value(QLatin1String("freqHz")).toInt(), 20000);
    QCOMPARE(fields.value(QLatin1String("powerTenths")).toInt(), 500);
    QCOMPARE(fields.value(QLatin1String("timeMs")).toInt(), -1);
    const QJsonObject block = QJsonDocument::fromJson(lines.at(2)).object();
    QCOMPARE(block.value(QLatin1String("name")).toString(), QStringLiteral("PARAM_MARK_DATA"));
    QCOMPARE(block.value(QLatin1String("fields")).toObject().value(QLatin1String("records")).toInt(), 1000);
    QCOMPARE(sim.commandsNamed(QStringLiteral("CONTROL_START_MARK")).size(), 1);
}

// The program as scripts/run.sh starts it, with an ephemeral port it prints.
void TestSimModes::program()
{
    QProcess p;
    p.start(QString::fromUtf8(BEAMDESK_SIM_EXE),
            {QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--no-discovery"),
             QStringLiteral("--time-scale"), QStringLiteral("0")});
    QVERIFY(p.waitForStarted());
    QByteArray output;
    const QRegularExpression portLine(QStringLiteral("tcp 127\\.0\\.0\\.1:(\\d+)"));
    QRegularExpressionMatch m;
    auto portPrinted = [&] {
        output += p.readAllStandardOutput();
        m = portLine.match(QString::fromLatin1(output));
        return m.hasMatch();
    };
    QTRY_VERIFY(portPrinted());
    C client;
    QVERIFY(client.connectTo(quint16(m.captured(1).toUInt())));
    QVERIFY(client.request(C::getParam(LinkIds::PARAM_STATUS)).startsWith(QByteArray::fromHex("110400000000")));
    // The program takes commands on its standard input: "key mark" has to reach the connected
    // client as an event, while "status" prints to standard output.
    p.write("key mark\nstatus\n");
    QVERIFY(!client.waitEvent(LinkIds::EVENT_TRIGGER_MARK, 3000).isEmpty());
    auto statusPrinted = [&] {
        output += p.readAllStandardOutput();
        return output.contains("run state 0");
    };
    QTRY_VERIFY(statusPrinted());
    p.write("quit\n");
    QVERIFY(p.waitForFinished(15000));
    QCOMPARE(p.exitCode(), 0);

    QProcess bad;
    bad.start(QString::fromUtf8(BEAMDESK_SIM_EXE), {QStringLiteral("--tcp"), QStringLiteral("nowhere")});
    QVERIFY(bad.waitForFinished(15000));
    QCOMPARE(bad.exitCode(), 2);
}

// Keys changed in the program's config.ini: the machine started on the same
// folder speaks with them, a program on the default keys is not understood.
void TestSimModes::keySettingsFromConfig()
{
    QTemporaryDir dir;
    {
        // The inner block matters: the QSettings destructor writes pending changes to disk, so
        // config.ini is complete before the program starts.
        QSettings ini(dir.filePath(QStringLiteral("config.ini")), QSettings::IniFormat);
        ini.setValue(QLatin1String(LinkKeys::kCmdKey), QStringLiteral("00112233445566778899AABBCCDDEEFF"));
        ini.setValue(QLatin1String(LinkKeys::kReplyKey), QStringLiteral("FFEEDDCCBBAA99887766554433221100"));
    }
    QProcess p;
    p.start(QString::fromUtf8(BEAMDESK_SIM_EXE),
            {QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--no-discovery"),
             QStringLiteral("--config"), dir.path()});
    QVERIFY(p.waitForStarted());
    QByteArray output;
    const QRegularExpression portLine(QStringLiteral("tcp 127\\.0\\.0\\.1:(\\d+)"));
    QRegularExpressionMatch m;
    auto portPrinted = [&] {
        output += p.readAllStandardOutput();
        m = portLine.match(QString::fromLatin1(output));
        return m.hasMatch();
    };
    QTRY_VERIFY(portPrinted());
    const quint16 port = quint16(m.captured(1).toUInt());
    {
        C defaults;
        QVERIFY(defaults.connectTo(port));
        QVERIFY(defaults.request(C::getParam(LinkIds::PARAM_STATUS), 300).isEmpty());
    }
    // Both clients are built alike. What differs is the ParamManage that reads config.ini in
    // between, so this makes sure none existed while the first client was tried.
    QVERIFY(!ParamManage::getParamManage());
    ParamManage params;
    params.setParamPath(dir.path() + QLatin1Char('/'));
    params.readParamFromFile();
    C configured;
    QVERIFY(configured.connectTo(port));
    QVERIFY(configured.request(C::getParam(LinkIds::PARAM_STATUS)).startsWith(QByteArray::fromHex("1104")));
    p.terminate();
    QVERIFY(p.waitForFinished(15000));
}

// The Q_OBJECT class is defined in a .cpp file, so its generated moc code has to be included after
// it; without that the program does not link.
QTEST_MAIN(TestSimModes)
#include "tst_simmodes.moc"
