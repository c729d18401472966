/*
 * Drives a simulated machine through a test client over TCP and checks the bytes that come back.
 * Each test starts its own machine and client, so no state passes between tests or data rows.
 * Commands go out through the client's request call, which hands back the deciphered reply, while
 * frames the machine sends on its own are collected with waitEvent. Comparisons mostly look at the
 * start of a frame, because cipher padding follows the payload. Around these exchanges the tests
 * also read the simulator object directly, to confirm what a command did or did not change.
 */
#include <QtTest>

#include "link/linkcodec.h"
#include "link/linkids.h"
#include "common/machinesim_client.h"
#include "tools/machine-sim/machinesim.h"
#include "tools/machine-sim/simconstants.h"

// The simulated machine as the program's link sees it: every kind of frame
// both ways, through the link's own codec, over loopback TCP.
class TestSimLink : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its _data twin by name: the twin fills a table first, then the
    // test runs once per row. Renaming one without the other breaks the pair.
    void replyKinds_data();
    void replyKinds();
    void blocksReadBack_data();
    void blocksReadBack();
    void controlsMoveTheMachine_data();
    void controlsMoveTheMachine();
    void longNamePatchesBothKeys();
    void wrongKeyIsNotAnswered();
    void eventsOnRequest();
    void rebootDropsTheLink();
};

using C = SimTestClient;

void TestSimLink::replyKinds_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("expectedStart"); // what the deciphered reply starts with

    const QByteArray ack = QByteArray::fromHex("4701");
    QTest::newRow("set lens") << C::setParam(LinkIds::PARAM_LENS, QByteArray::fromHex("006e010001")) << ack;
    // A report is the byte 11, the parameter number and then the value, here parameter 04 with a
    // four-byte zero for idle.
    QTest::newRow("get status idle") << C::getParam(LinkIds::PARAM_STATUS) << QByteArray::fromHex("110400000000");
    QTest::newRow("get function flags") << C::getParam(LinkIds::PARAM_FUNC) << QByteArray::fromHex("111d20000000");
    QTest::newRow("control laser off") << C::control(LinkIds::CONTROL_LASER_OFF) << ack;
    // The payload is x and y as 32-bit values (both 0x8000 = 32768, the field centre), then 5000
    // (0x1388) and 30 (0x001e) as 16-bit values.
    QTest::newRow("control move xy")
        << C::control(LinkIds::CONTROL_MOVE_XY, QByteArray::fromHex("00008000000080001388001e")) << ack;
    // The length of 34 is given so that the closing zero counts as part of the expected bytes;
    // without it the text would end before that zero.
    QTest::newRow("hardware information")
        << C::getParam(LinkIds::PARAM_HW_INFO) << QByteArray("\x11\x0bSIM00001;SIM-1.0.0;BeamDesk Sim\0", 34);
    // After block number 0 come only two bytes, which cannot make a five-byte record, so the
    // second answer byte is 00 instead of 01.
    QTest::newRow("malformed data block refused")
        << C::setParam(LinkIds::PARAM_MARK_DATA, QByteArray::fromHex("0000ffff")) << QByteArray::fromHex("4700");
}

// Sends one command to a fresh machine and checks the answer's first bytes, its padded length and
// the log.
void TestSimLink::replyKinds()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, expectedStart);
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    const QByteArray reply = client.request(command);
    QVERIFY2(reply.startsWith(expectedStart), reply.toHex().constData());
    // Replies keep their cipher padding: always whole blocks.
    QCOMPARE(reply.size() % 16, 0);
    // The refused data block passes through here too, so a command is logged whether or not it is
    // accepted.
    QCOMPARE(sim.commandLog().size(), 1);
}


// A block written is the block read back, and stays so across a restart
// when the machine keeps its state in a file.
void TestSimLink::blocksReadBack_data()
{
    // Parameter ids are cast to int in the rows because Qt Test requires each value to have
    // exactly its column's type.
    QTest::addColumn<int>("param");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("readBack");

    const QByteArray cali = QByteArray::fromHex("27102710ffff0000000000000000000027102710025400000000000000");
    QTest::newRow("calibration") << int(LinkIds::PARAM_CALI) << cali << cali;
    QTest::newRow("lens") << int(LinkIds::PARAM_LENS) << QByteArray::fromHex("006e010001")
                          << QByteArray::fromHex("006e010001");
    const QByteArray laser = QByteArray::fromHex("0100000000010000753000000064000186a0000493e0012c00");
    QTest::newRow("laser") << int(LinkIds::PARAM_LASER) << laser << laser;
    // The six-byte form changes bytes 0-5 only.
    QTest::newRow("laser, short form") << int(LinkIds::PARAM_LASER) << QByteArray::fromHex("030102000001")
                                       << QByteArray::fromHex("0301020000010000753000000064");
    // The two literals join before fromHex sees them, so the break in the middle of a byte does no
    // harm.
    const QByteArray motor = QByteArray::fromHex(
        "0100000c80000000c8000007d0000a0000000" "3e800000c80000000c8000007d0000a00000003e841f0000043c80000");
    QTest::newRow("motor") << int(LinkIds::PARAM_MOTOR) << motor << motor;
    QTest::newRow("fault stop") << int(LinkIds::PARAM_ERROR_STOP) << QByteArray::fromHex("00000003")
                                << QByteArray::fromHex("00000003");
    const QByteArray rec = QByteArray("magi") + QByteArray::fromHex("0000030000000000") + "abc";
    QTest::newRow("extension record") << int(LinkIds::PARAM_EXT_DATA) << rec << rec;
    const QByteArray set = QByteArray::fromHex("00007530000027100000fa0000000064000000640000006400000064000000640000"
                                               "0bb8");
    // The report puts a byte 0x55 in front of the stored set; that byte is not part of what is
    // written.
    QTest::newRow("device-kept mark parameters") << int(LinkIds::PARAM_DEV_MARK_PARAM_0) << set
                                                 << QByteArray(1, char(0x55)) + set;
    // Two texts zero-padded to ten characters: the id and the version of
    // the hardware text; one of ten characters has no zero after it.
    QTest::newRow("hardware information") << int(LinkIds::PARAM_HW_INFO)
                                          << QByteArray("ID42").leftJustified(10, '\0') + QByteArray("V2").leftJustified(10, '\0')
                                          << QByteArray("ID42;V2;BeamDesk Sim\0", 21);
    QTest::newRow("hardware information, ten-character id")
        << int(LinkIds::PARAM_HW_INFO) << QByteArray("ABCDEFGHIJ") + QByteArray("V2").leftJustified(10, '\0')
        << QByteArray("ABCDEFGHIJ;V2;BeamDesk Sim\0", 27);
    // Two fifty-byte zero-padded fields go in, but four texts joined by semicolons come out: the
    // name, the password, the name again and the loopback address.
    QTest::newRow("wifi") << int(LinkIds::PARAM_WIFI_AP)
                          << QByteArray("shop").leftJustified(50, '\0') + QByteArray("secret").leftJustified(50, '\0')
                          << QByteArray("shop;secret;shop;127.0.0.1");
}

// Writes a block, reads it back, then starts a second machine on the same state file and reads it
// once more. The temporary directory is new for each row, so bytes that a short write leaves alone
// hold the machine's starting values, not those of an earlier row.
void TestSimLink::blocksReadBack()
{
    QFETCH(int, param);
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, readBack);
    QTemporaryDir dir;
    SimOptions options = MachineSim::testOptions();
    options.statePath = dir.filePath(QStringLiteral("machine.json"));
    {
        // The inner scope destroys the first machine and its client before the second machine
        // opens the state file, so the two never share it.
        MachineSim sim;
        QVERIFY(sim.start(options));
        C client;
        QVERIFY(client.connectTo(sim.tcpPort()));
        // The whole reply is compared here: two answer bytes and fourteen bytes of 0x0e, since the
        // padding fills the 16-byte block with its own length.
        QCOMPARE(client.request(C::setParam(param, written)), QByteArray::fromHex("47010e0e0e0e0e0e0e0e0e0e0e0e0e0e"));
        const QByteArray report = client.request(C::getParam(param));
        QVERIFY2(report.startsWith((QByteArray(1, char(LinkIds::REPLY_REPORT)) + char(param)) + readBack),
                 report.toHex().constData());
    }
    // The file holds the Wi-Fi password: for its owner only.
    QCOMPARE(QFile::permissions(options.statePath) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // Nothing is written to this machine, so the values it reports must come from the file.
    MachineSim again;
    QVERIFY(again.start(options));
    C client;
    QVERIFY(client.connectTo(again.tcpPort()));
    const QByteArray report = client.request(C::getParam(param));
    QVERIFY2(report.startsWith((QByteArray(1, char(LinkIds::REPLY_REPORT)) + char(param)) + readBack),
             report.toHex().constData());
}

// Direct controls change what the position, Z and motor blocks report.
void TestSimLink::controlsMoveTheMachine_data()
{
    QTest::addColumn<QList<QByteArray>>("controls");
    QTest::addColumn<int>("param");
    // For the move to a point, x is 6554 units off centre, or 10.0008 mm, reported in thousandths
    // as 10001 (0x2711). Raw y lies 13107 units below the centre yet reads +20000 (0x4e20), so
    // reported y grows as raw y falls.
    QTest::addColumn<QByteArray>("report");

    using L = QList<QByteArray>;
    // Galvo at the field centre is (0, 0) mm; 6553.5 units are 10 mm on the 100 mm field.
    QTest::newRow("move to a point")
        << L{C::control(LinkIds::CONTROL_MOVE_XY, C::u32(32768 + 6554) + C::u32(32768 - 13107) + C::u16(5000) + C::u16(30))}
        << int(LinkIds::PARAM_XYZ) << QByteArray::fromHex("00002711" "00004e20" "00000000");
    // 400 pulses per mm on the Z motor: -500 pulses are -1.25 mm.
    QTest::newRow("Z move") << L{C::control(LinkIds::CONTROL_Z_MOVE, C::u32(10000) + C::u32(quint32(-500)))}
                            << int(LinkIds::PARAM_Z_MM) << QByteArray::fromHex("fffffe0c");
    // The position block gives Z in thousandths of a millimetre: -500 / 400 = -1.25 mm, or -1250
    // (fffffb1e). The row before reads the same move through PARAM_Z_MM as -500, which is the
    // pulse count.
    QTest::newRow("Z move in position") << L{C::control(LinkIds::CONTROL_Z_MOVE, C::u32(10000) + C::u32(quint32(-500)))}
                                        << int(LinkIds::PARAM_XYZ) << QByteArray::fromHex("00000000" "00000000" "fffffb1e");
    // The move comes first so that the count is not already zero when the zero control is sent.
    QTest::newRow("Z zero") << L{C::control(LinkIds::CONTROL_Z_MOVE, C::u32(10000) + C::u32(800)),
                                 C::control(LinkIds::CONTROL_Z_ZERO)}
                            << int(LinkIds::PARAM_Z_MM) << QByteArray::fromHex("00000000");
    // Runs are relative and add up: 1500 - 500 = 1000 pulses (0x3e8).
    QTest::newRow("motor test run") << L{C::control(LinkIds::CONTROL_MOTOR_TEST_RUN, C::u32(2000) + C::u32(1500)),
                                         C::control(LinkIds::CONTROL_MOTOR_TEST_RUN, C::u32(2000) + C::u32(quint32(-500)))}
                                    << int(LinkIds::PARAM_MOTOR_PULSE) << QByteArray::fromHex("000003e8");
    QTest::newRow("motor 1 zero") << L{C::control(LinkIds::CONTROL_MOTOR_TEST_RUN, C::u32(2000) + C::u32(1500)),
                                       C::control(LinkIds::CONTROL_MOTOR1_ZERO)}
                                  << int(LinkIds::PARAM_MOTOR_PULSE) << QByteArray::fromHex("00000000");
}

// Sends the row's controls in order, each acknowledged before the next, then reads one report that
// shows their combined effect.
void TestSimLink::controlsMoveTheMachine()
{
    QFETCH(QList<QByteArray>, controls);
    QFETCH(int, param);
    QFETCH(QByteArray, report);
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    for (const QByteArray& c : controls)
        QVERIFY(client.request(c).startsWith(QByteArray::fromHex("4701")));
    const QByteArray got = client.request(C::getParam(param));
    QVERIFY2(got.startsWith(QByteArray(1, char(LinkIds::REPLY_REPORT)) + char(param) + report), got.toHex().constData());
}

// Names longer than 12 characters change five bytes of each network key;
// both ends must derive them alike.
void TestSimLink::longNamePatchesBothKeys()
{
    const QString name = QStringLiteral("KV-LASER-A1B2C3D4E5F6");
    SimOptions options = MachineSim::testOptions();
    options.name = name;
    MachineSim sim;
    QVERIFY(sim.start(options));
    // The client is given the machine's name, from which it derives its keys. A readable reply
    // shows that both directions agree: the command was understood and the answer deciphered.
    C client(name);
    QVERIFY(client.connectTo(sim.tcpPort()));
    QVERIFY(client.request(C::getParam(LinkIds::PARAM_STATUS)).startsWith(QByteArray::fromHex("1104")));
    // Without this check the exchange above would also pass if both ends ignored the name.
    QVERIFY(LinkCodec::key(LinkCodec::ToMachine, LinkCodec::NetworkVariant, name)
            != LinkCodec::key(LinkCodec::ToMachine, LinkCodec::NetworkVariant, QString()));
}

// A program that enciphers with another key is not understood: the machine
// stays silent rather than acting on noise.
void TestSimLink::wrongKeyIsNotAnswered()
{
    SimOptions options = MachineSim::testOptions();
    options.name = QStringLiteral("KV-LASER-A1B2C3D4E5F6");
    MachineSim sim;
    QVERIFY(sim.start(options));
    C client(QStringLiteral("KV-LASER-FFFFFFFFFFFF"));
    QVERIFY(client.connectTo(sim.tcpPort()));
    // The payload asks for a lens size of 110 (0x006e), so the size still being 100 below shows
    // that the command had no effect. No answer is expected, hence the short wait.
    QVERIFY(client.request(C::setParam(LinkIds::PARAM_LENS, QByteArray::fromHex("006e000000")), 300).isEmpty());
    QCOMPARE(sim.state().lensSizeMm(), 100);
}

// Makes the machine send frames unasked: both button triggers, a fault, and a document that the
// client must acknowledge packet by packet.
void TestSimLink::eventsOnRequest()
{
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));

    sim.pressStartButton(false);
    QVERIFY(client.waitEvent(LinkIds::EVENT_TRIGGER_MARK).startsWith(QByteArray::fromHex("490e")));
    sim.pressStartButton(true);
    QVERIFY(client.waitEvent(LinkIds::EVENT_TRIGGER_PREVIEW).startsWith(QByteArray::fromHex("490f")));
    sim.raiseFault(6);
    QVERIFY(client.waitEvent(LinkIds::PARAM_ERROR).startsWith(QByteArray::fromHex("491600000006")));
    // The fault can still be read after its event; the report differs from the event only in the
    // first byte, 11 instead of 49.
    QVERIFY(client.request(C::getParam(LinkIds::PARAM_ERROR)).startsWith(QByteArray::fromHex("111600000006")));

    // A document in packets of at most 1024 bytes, each with its digest,
    // each sent once the previous one is acknowledged, then the end packet.
    QByteArray doc(2500, 0);
    // Neighbouring bytes differ, so a packet joined a few bytes off would show in the final
    // comparison.
    for (int i = 0; i < doc.size(); ++i)
        doc[i] = char(i * 7);
    // The spy must exist before the transfer starts, or it could miss the signal.
    QSignalSpy sent(&sim, &MachineSim::documentSent);
    QVERIFY(sim.sendDocument(doc));
    // A second document is refused while the first is still in flight.
    QVERIFY(!sim.sendDocument(doc));
    QByteArray received;
    // The loop has no end condition of its own; it leaves at the end packet, numbered 0xFFFF, or
    // when a check fails.
    for (int expected = 0;; ++expected) {
        const QByteArray packet = client.waitEvent(LinkIds::PARAM_FILE);
        // The smallest packet is 22 bytes: two of head, two of number, two of length and a 16-byte
        // MD5 digest. Checking this first keeps the reads below within bounds.
        QVERIFY(packet.size() >= 22);
        const quint16 seq = quint16((uchar(packet.at(2)) << 8) | uchar(packet.at(3)));
        const int n = (uchar(packet.at(4)) << 8) | uchar(packet.at(5));
        // The digest covers number, length and data but not the two head bytes. For 1024 data
        // bytes that is 1028 bytes from offset 2, with the digest at offset 1030.
        QCOMPARE(QCryptographicHash::hash(packet.mid(2, 4 + n), QCryptographicHash::Md5), packet.mid(6 + n, 16));
        // The acknowledgement is sent before the test for the end packet, so that the end packet
        // is acknowledged as well.
        client.request(C::setParam(LinkIds::PARAM_FILE_ACK, QByteArray(1, 1) + C::u16(seq)));
        if (seq == 0xFFFF) {
            QCOMPARE(n, 0);
            break;
        }
        QCOMPARE(int(seq), expected);
        QVERIFY(n <= 1024);
        received += packet.mid(6, n);
    }
    QCOMPARE(received, doc);
    // The signal may come only after the last acknowledgement has been handled, so this waits with
    // the event loop running.
    QTRY_COMPARE(sent.count(), 1);
    QVERIFY(!sim.documentInFlight());
}

// A reboot is acknowledged, stops what runs and drops the connection; the
// machine takes a new one afterwards.
void TestSimLink::rebootDropsTheLink()
{
    SimOptions o = MachineSim::testOptions();
    o.timeScale = 1.0;
    MachineSim sim;
    QVERIFY(sim.start(o));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    // Block 0 carries two five-byte records: a jump to (0, 0) and a line to (32767, 32767).
    client.request(C::setParam(LinkIds::PARAM_PREVIEW_DATA, C::u16(0) + QByteArray::fromHex("0200000000" "017fff7fff")));
    client.request(C::control(LinkIds::CONTROL_START_PREVIEW, QByteArray(1, 0)));
    // Confirms that something is running; otherwise the idle state after the reboot would prove
    // nothing.
    QCOMPARE(sim.runState(), SimConst::kRunPreviewing);
    QVERIFY(client.request(C::control(LinkIds::CONTROL_REBOOT)).startsWith(QByteArray::fromHex("4701")));
    // The acknowledgement arrives while the link is still up and the drop follows later, so it has
    // to be waited for.
    QTRY_VERIFY(!client.isConnected());
    QCOMPARE(sim.rebootCount(), 1);
    QCOMPARE(sim.runState(), SimConst::kRunIdle);
    // The same simulator object goes on listening, so a new client can connect without another
    // start.
    C again;
    QVERIFY(again.connectTo(sim.tcpPort()));
    QVERIFY(!again.request(C::getParam(LinkIds::PARAM_HW_INFO)).isEmpty());
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a source file
// rather than a header.
QTEST_MAIN(TestSimLink)
#include "tst_simlink.moc"
