/*
 * Checks which command bytes the machine, GRBL and setup controls put in the queue for given
 * arguments. Each test makes its own SerialControl without opening a connection, calls a control
 * on it and compares what is then waiting. Refused calls must leave the queue empty. Two tests
 * also use stored settings, and these set up a test folder and a ParamManage before the objects
 * that read from them. The Z move test goes furthermost, as it also feeds in a position report and
 * waits for the move that follows from it.
 */
#include <QtTest>

#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "common/testapp.h"
#include "link/grblcontrols.h"
#include "link/linkcodec.h"
#include "link/linksetup.h"
#include "link/machinecontrols.h"
#include "link/serialcontrol.h"

// The payloads the direct controls queue, read back from the link's ring.
class TestLinkControls : public QObject
{
    Q_OBJECT
private slots:
    void controlPayloads_data();
    void controlPayloads();
    void laserOnRefusesWrappingFrequency_data();
    void laserOnRefusesWrappingFrequency();
    void motorTestStartStopsPreview();
    void grblLines_data();
    void grblLines();
    void grblNumbers_data();
    void grblNumbers();
    void paddedBytes_data();
    void paddedBytes();
    void wifiAp();
    void connectType();
    void zToDestination();
};

namespace {

// Copies the waiting commands, head first, without taking them out. The index can run past the end
// of the ring, and slotAt is relied on to wrap it.
QList<QByteArray> waiting(SerialControl& link)
{
    QList<QByteArray> out;
    const int n = link.getCurWaitSendData();
    for (int i = 0; i < n; ++i)
        out << link.slotAt(link.readIndex() + i).cmd;
    return out;
}

} // namespace

// Every command starts with two bytes that select it, followed by big-endian arguments. Some are
// 16 bits wide and some 32, so an argument written at the wrong width shifts everything behind it.
void TestLinkControls::controlPayloads_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("command");
    // 20 kHz goes out as 20000 Hz (4E20) and 50 as 500 tenths (01F4). A last argument of 0 is sent
    // as FFFFFFFF, the same as -1 in the next row.
    QTest::newRow("laserOn(20,50,0)") << "laserOn20" << QByteArray::fromHex("12024E2001F4FFFFFFFF");
    QTest::newRow("laserOn(20,50,-1)") << "laserOnMinus" << QByteArray::fromHex("12024E2001F4FFFFFFFF");
    // 65500 Hz is FFDC, close to the top of the 16-bit frequency field. A positive last argument,
    // here 10, is sent as it is.
    QTest::newRow("laserOn(65.5,100,10)") << "laserOn65" << QByteArray::fromHex("1202FFDC03E80000000A");
    QTest::newRow("laserOff") << "laserOff" << QByteArray::fromHex("1203");
    // Negative values travel as two's complement: -500 is FFFFFE0C.
    QTest::newRow("motorZ(10000,-500)") << "motorZ" << QByteArray::fromHex("1211" "00002710" "FFFFFE0C");
    // The two coordinates take 32 bits each. 32768 would turn negative in a signed 16-bit field.
    // The last two arguments take 16 bits.
    QTest::newRow("moveToXY(32768,32768,5000,30)") << "moveToXY"
                                                   << QByteArray::fromHex("1213" "00008000" "00008000" "1388" "001E");
    QTest::newRow("motorTestRun(300,-2)") << "motorTestRun" << QByteArray::fromHex("120A0000012CFFFFFFFE");
    QTest::newRow("motorTestStart(300)") << "motorTestStart" << QByteArray::fromHex("12080000012C");
    QTest::newRow("motorZZero") << "motorZZero" << QByteArray::fromHex("1210");
    QTest::newRow("motor1ReturnZero") << "motor1ReturnZero" << QByteArray::fromHex("120C");
    QTest::newRow("devReboot") << "devReboot" << QByteArray::fromHex("120B");
}

// A data row can hold only values, so it names the call and the chain below picks it. A name
// missing from the chain queues nothing, and the comparison at the end fails.
void TestLinkControls::controlPayloads()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, command);
    SerialControl link;
    MachineControls c(&link);
    bool previewing = false;
    if (call == "laserOn20")
        QVERIFY(c.laserOn(20, 50, 0));
    else if (call == "laserOnMinus")
        QVERIFY(c.laserOn(20, 50, -1));
    else if (call == "laserOn65")
        QVERIFY(c.laserOn(65.5f, 100, 10));
    else if (call == "laserOff")
        c.laserOff();
    else if (call == "motorZ")
        c.motorZ(10000, -500);
    else if (call == "moveToXY")
        c.moveToXY(32768, 32768, 5000, 30);
    else if (call == "motorTestRun")
        c.motorTestRun(300, -2);
    else if (call == "motorTestStart")
        c.motorTestStart(300, previewing);
    else if (call == "motorZZero")
        c.motorZZero();
    else if (call == "motor1ReturnZero")
        c.motor1ReturnZero();
    else if (call == "devReboot")
        c.devReboot();
    QCOMPARE(waiting(link), QList<QByteArray>{command});
}

// The frequency is sent in Hz in 16 bits, so anything above 65535 would wrap to a different,
// valid-looking frequency. Such values must be refused, not sent.
void TestLinkControls::laserOnRefusesWrappingFrequency_data()
{
    QTest::addColumn<float>("kHz");
    // 80000 - 65536 = 14464 Hz.
    QTest::newRow("80 kHz would fire at 14.464 kHz") << 80.0f;
    QTest::newRow("65.536 kHz would fire at 0") << 65.536f;
    QTest::newRow("negative") << -1.0f;
}

void TestLinkControls::laserOnRefusesWrappingFrequency()
{
    QFETCH(float, kHz);
    SerialControl link;
    MachineControls c(&link);
    const OpResult refused = c.laserOn(kHz, 50, 10);
    QVERIFY(!refused);
    QVERIFY(!refused.reason.isEmpty());
    // A refusal carries a reason for the caller and leaves nothing behind in the queue.
    QCOMPARE(link.getCurWaitSendData(), 0);
}

// While a preview runs, the stop command 1205 has to be queued ahead of the motor test. The flag
// is passed by reference and cleared, so the caller's state follows.
void TestLinkControls::motorTestStartStopsPreview()
{
    SerialControl link;
    MachineControls c(&link);
    bool previewing = true;
    c.motorTestStart(100, previewing);
    // The extra parentheses keep the comma inside the braces from being read by the macro as an
    // argument separator.
    QCOMPARE(waiting(link), (QList<QByteArray>{QByteArray::fromHex("1205"), QByteArray::fromHex("120800000064")}));
    QVERIFY(!previewing);
}

void TestLinkControls::grblLines_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("lines");
    // A jog switches to millimetres and relative moves, makes one G1 move, returns to absolute
    // moves and ends the program. The power is sent in tenths, so 20 becomes S200.
    const QStringList jog{"G21 G54\n", "G91\n", "G1 X-5 Y0 F1000 S200\n", "G90\n", "M2\n"};
    QTest::newRow("jog") << "jog" << jog;
    // M2 ends the program and with it the laser output, so a laser that was on before the jog is
    // switched on again afterwards at its earlier power.
    QTest::newRow("jog after laser on") << "laserOnJog"
                                        << (QStringList{"M3\n", "G1 F100 S300\n"} + jog
                                            + QStringList{"M3\n", "G1 F100 S300\n"});
    QTest::newRow("jog after laser off") << "laserOffJog" << (QStringList{"M3\n", "G1 F100 S300\n", "M5\n"} + jog);
    // The text is compared exactly, including the space after Z and the missing one before F. A
    // power of 12.5 gives S125.
    QTest::newRow("z jog") << "zJog"
                           << QStringList{"G21 G54\n", "G91\n", "G1 Z 0.5F600 S125\n", "G90\n", "M2\n"};
    // Laser on at power 0 counts as off for the jog, so no M3 follows it.
    QTest::newRow("laser on 0 leaves no restore") << "laserOn0Jog"
                                                  << (QStringList{"M3\n", "G1 F100 S0\n"} + jog);
    QTest::newRow("homing") << "home" << QStringList{"$H\n"};
    // A raw line is passed on as given, and no newline is added.
    QTest::newRow("raw line") << "raw" << QStringList{"$X"};
}

void TestLinkControls::grblLines()
{
    QFETCH(QString, call);
    QFETCH(QStringList, lines);
    SerialControl link;
    GrblControls g(&link);
    if (call == "jog") {
        g.devMoveControl(-5, 0, 1000, 20);
    } else if (call == "laserOnJog") {
        g.GRBLDevLaserOn(30);
        g.devMoveControl(-5, 0, 1000, 20);
    } else if (call == "laserOffJog") {
        g.GRBLDevLaserOn(30);
        g.GRBLDevLaserOff();
        g.devMoveControl(-5, 0, 1000, 20);
    } else if (call == "zJog") {
        g.devMoveControlZ(0.5f, 600, 12.5f);
    } else if (call == "laserOn0Jog") {
        g.GRBLDevLaserOn(0);
        g.devMoveControl(-5, 0, 1000, 20);
    } else if (call == "home") {
        g.devMoveControlReset();
    } else if (call == "raw") {
        g.sendGrblCmd(QStringLiteral("$X"));
    }
    // Each line travels as a command of its own behind the bytes 12 0E, so a five-line jog takes
    // five slots in the queue.
    QList<QByteArray> expected;
    for (const QString& l : lines)
        expected << QByteArray::fromHex("120E") + l.toLatin1();
    QCOMPARE(waiting(link), expected);
}

// Numbers are written with at most six significant digits and no trailing zeros. From a million
// upwards that means exponent form, as 1234567 shows.
void TestLinkControls::grblNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("1000") << 1000.0 << "1000";
    QTest::newRow("0.5") << 0.5 << "0.5";
    QTest::newRow("1234567") << 1234567.0 << "1.23457e+06";
    QTest::newRow("-5") << -5.0 << "-5";
}

void TestLinkControls::grblNumbers()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(GrblControls::number(value), text);
}

// The length of 50 counts bytes of UTF-8, not characters. Longer text is cut and shorter text is
// filled with zero bytes.
void TestLinkControls::paddedBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("60 bytes cut") << QString(60, 'a') << QByteArray(50, 'a');
    QTest::newRow("empty") << QString() << QByteArray(50, '\0');
    // Three characters make 6 bytes, which leaves 44 to fill.
    QTest::newRow("two-byte characters") << QString::fromUtf8("ééé")
                                         << QByteArray("\xC3\xA9\xC3\xA9\xC3\xA9") + QByteArray(44, '\0');
}

void TestLinkControls::paddedBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(stringToPaddedByteArray(text, 50), bytes);
}

void TestLinkControls::wifiAp()
{
    SerialControl link;
    LinkSetup setup(&link);
    setup.setWifiAp(QStringLiteral("shop"), QString());
    // Two fixed fields of 50 bytes each. The second one starts at byte 50 however short the first
    // text is, so its filler cannot be left out.
    const QByteArray block = QByteArray("shop") + QByteArray(46, '\0') + QByteArray(50, '\0');
    QCOMPARE(waiting(link), QList<QByteArray>{QByteArray::fromHex("1014") + block});
}

void TestLinkControls::connectType()
{
    TestAppFolder folder;
    ParamManage pm;
    pm.setParamPath(folder.path());
    SerialControl link;
    {
        // With no stored value the type is 2, and the link is given the same value.
        LinkSetup absent(&link);
        QCOMPARE(absent.connectType(), 2);
        QCOMPARE(link.getCommniType(), 2);
    }
    // A stored value outside the known types falls back to 2 as well.
    pm.setParam(QStringLiteral("MAIN/connectType"), 7.0);
    {
        LinkSetup other(&link);
        QCOMPARE(other.connectType(), 2);
    }
    // Setting the type has to reach three places: the link, the parameter store and the ini file.
    // The file is read through a QSettings of its own, so the answer does not come from
    // ParamManage.
    LinkSetup setup(&link);
    setup.setConnectType(3);
    QCOMPARE(link.getCommniType(), 3);
    QCOMPARE(pm.readParam(QStringLiteral("MAIN/connectType")).toInt(), 3);
    QSettings ini(pm.configFilePath(), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("MAIN/connectType")).toInt(), 3);
}

// The move is relative: destination minus reported position, turned into pulses. The position
// therefore has to be known first, and the test supplies it as a report.
void TestLinkControls::zToDestination()
{
    TestAppFolder folder;
    ParamManage pm;
    pm.setParamPath(folder.path());
    pm.setParam(QStringLiteral("MOTOR/motor2PulseMM"), 400.0);
    SerialControl link;
    MachineControls c(&link);
    GlobalCfg& cfg = *GlobalCfg::getInstance();

    // GlobalCfg is a shared instance, so the destination is set explicitly. A destination of 0
    // means there is nothing to do, and no command is queued.
    cfg.setMotor3DDstZ(0);
    c.goToMotor3DDstZAxis();
    QCOMPARE(link.getCurWaitSendData(), 0);

    // The machine reports Z = 10 mm (4000 pulses).
    link.getParamData(SerialControl::PARAM_Z_MM);
    // The request has to be on the wire before the report arrives, because a report only answers a
    // command that was sent.
    link.sendCmdListData();
    link.dataAnalysis(LinkCodec::buildReplyFrame(LinkCodec::SerialVariant, QString(),
                                                 QByteArray::fromHex("111C00000FA0")));
    // Empties the queue so that only commands queued from here on are looked at.
    link.clearSendBuffer();
    cfg.setMotor3DDstZ(12.5);
    c.goToMotor3DDstZAxis();
    // The move is finished from the event loop, so the test polls for up to 2 seconds. The
    // destination going back to 0 marks that the move has been queued.
    QTRY_COMPARE_WITH_TIMEOUT(cfg.motor3DDstZ(), 0.0, 2000);
    QCOMPARE(cfg.motorCurZAxis(), 10.0);
    const QList<QByteArray> cmds = waiting(link);
    // 12.5 - 10 = 2.5 mm, and at 400 pulses per mm that is 1000 pulses, or 000003E8, behind the
    // field 00002710. The literal is split in the middle of this last number. Other commands may
    // be waiting too, so only the presence of this one is checked.
    QVERIFY(cmds.contains(QByteArray::fromHex("1211000027100000" "03E8")));
}

QTEST_MAIN(TestLinkControls)
#include "tst_linkcontrols.moc"
