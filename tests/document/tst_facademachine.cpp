/*
 * Drives an EditObjectView and checks the bytes its machine actions produce. The command tests
 * never connect, so what was sent stays in the serial link's queue, where it can be read in order.
 * The block tests write a config file, have it read and checked, then connect a MachineSim and
 * compare a slice of the block it received. The settings store is thus the start of the path and
 * the queue or the simulator its end, and the file must be complete on disk before it is read.
 */
#include <QtTest>

#include <QSettings>

#include "common/document_facadefixture.h"
#include "jobs/paramblocks.h"
#include "jobs/penlimits.h"
#include "jobs/penparamkeys.h"
#include "link/devscanner.h"
#include "tools/machine-sim/machinesim.h"

// The facade's machine actions reach the one implementation of each, with
// the facade's own state: its preview flag, its settings store, its
// discovery and the motor block it sends.
class TestFacadeMachine : public QObject
{
    Q_OBJECT

private slots:
    void motorTestStartStopsTheFacadesPreview();
    void returnToZeroSendsTheMotorBlockFirst();
    void connectTypeKeptEqualEverywhere();
    void refusedLaserOnLeavesItsReason();
    void zBeforeAnyReport();
    void blocksFromConfigChecked_data();
    void blocksFromConfigChecked();
    void laserTypeFromConfigBoundsPens_data();
    void laserTypeFromConfigBoundsPens();
};

namespace {

// Lists the queued commands oldest first, starting at the link's read index. Comparing the whole
// list also catches an extra command or a wrong order.
QList<QByteArray> waiting(SerialControl* link)
{
    QList<QByteArray> out;
    const int n = link->getCurWaitSendData();
    for (int i = 0; i < n; ++i)
        out << link->slotAt(link->readIndex() + i).cmd;
    return out;
}

} // namespace

void TestFacadeMachine::motorTestStartStopsTheFacadesPreview()
{
    FacadeFixture f;
    // The flag is set directly rather than by starting a preview, so the queue holds nothing but
    // what motorTestStart sends.
    f.view->getJobRunner()->m_bPreview = true;
    f.view->motorTestStart(100);
    // The argument 100 travels behind 1208 as the four bytes 00000064, and 1205 has to go out
    // ahead of it.
    QCOMPARE(waiting(f.view->getSerialControl()),
             (QList<QByteArray>{QByteArray::fromHex("1205"), QByteArray::fromHex("120800000064")}));
    QVERIFY(!f.view->isPreview());
    QVERIFY(!f.view->getJobRunner()->m_bPreview);
}

void TestFacadeMachine::returnToZeroSendsTheMotorBlockFirst()
{
    FacadeFixture f;
    // The expected block is built from the same settings, so this test fixes the order of the two
    // commands rather than the motor values. A block sent after 120C would come too late for that
    // command.
    f.view->motor1ReturnZero();
    QCOMPARE(waiting(f.view->getSerialControl()),
             (QList<QByteArray>{QByteArray::fromHex("100A") + ParamBlocks::motorMoveBlockFromSettings(),
                                QByteArray::fromHex("120C")}));
}

void TestFacadeMachine::connectTypeKeptEqualEverywhere()
{
    FacadeFixture f;
    // A new fixture starts with 2. Changing to 3 makes any holder that was left out stand out: the
    // view, the link, the scanner or the store.
    QCOMPARE(f.view->getConnectType(), 2);
    f.view->setConnectType(3);
    QCOMPARE(f.view->getConnectType(), 3);
    QCOMPARE(f.view->getSerialControl()->getCommniType(), 3);
    QCOMPARE(f.view->getDevScanner()->connectType(), 3);
    QCOMPARE(f.params.readParam(QStringLiteral("MAIN/connectType")).toInt(), 3);

    // A facade made later starts from the stored type.
    Document other;
    // The second view shares only the settings store with the first, so the 3 it reports must have
    // come from there.
    EditObjectView again(&other, &f.params);
    QCOMPARE(again.getConnectType(), 3);
    QCOMPARE(again.getSerialControl()->getCommniType(), 3);
    QCOMPARE(again.getDevScanner()->connectType(), 3);
}

void TestFacadeMachine::refusedLaserOnLeavesItsReason()
{
    FacadeFixture f;
    // Emptied first, so the text compared below can only stem from this refusal.
    GlobalCfg::getInstance()->m_strErrReason.clear();
    const OpResult refused = f.view->laserOn(80, 50, 10);
    QVERIFY(!refused);
    QCOMPARE(GlobalCfg::getInstance()->m_strErrReason, refused.reason);
    QVERIFY(!refused.reason.isEmpty());
    // A refused call must not leave a command waiting, as it would go out later.
    QCOMPARE(f.view->getSerialControl()->getCurWaitSendData(), 0);

    QVERIFY(f.view->laserOn(20, 50, 0));
    // 20 goes out as 4E20, a thousandfold 20000, and 50 as 01F4, tenfold 500. The third argument,
    // 0, becomes four FF bytes instead of zeros.
    QCOMPARE(waiting(f.view->getSerialControl()), QList<QByteArray>{QByteArray::fromHex("12024E2001F4FFFFFFFF")});
}

void TestFacadeMachine::zBeforeAnyReport()
{
    FacadeFixture f;
    f.params.setParam(QStringLiteral("MOTOR/motor2PulseMM"), 400.0);
    // A value other than 0 is stored so that an overwrite by the failed read would show.
    GlobalCfg::getInstance()->setMotorCurZAxis(7.5);
    // False means that there is no position yet. The call still queues the request 111C, and until
    // an answer comes the stored 7.5 stays as it is.
    QVERIFY(!f.view->getParamZMM());
    QCOMPARE(GlobalCfg::getInstance()->motorCurZAxis(), 7.5);
    QCOMPARE(waiting(f.view->getSerialControl()), QList<QByteArray>{QByteArray::fromHex("111C")});
}

// Values of "config.ini" that the lens, calibration, laser and motor blocks
// carry, as the simulated machine receives them: a value outside its range
// goes as its default and is listed for the start's notice, never wrapped
// or clamped. Beside each row's entries the file holds a fiber source, lens
// type 1 (100 mm, scales 1, red-light offset X 1 mm) and motor kind 3.
void TestFacadeMachine::blocksFromConfigChecked_data()
{
    // The length of "sent" decides how many bytes are compared. Rows with 0 in "told" use valid
    // values and show that the check lets them pass unchanged.
    QTest::addColumn<QVariantMap>("entries");
    QTest::addColumn<QString>("block"); // lens, cali, laser, motor
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("sent"); // hex, from offset on
    QTest::addColumn<int>("told");        // lines for the notice

    using M = QVariantMap;
    // Laser source block: type, MO always open, MO delay (ms), ..., red light.
    QTest::newRow("laser type 99") << M{{"LASER/iLaserType", "99"}} << "laser" << 0 << QByteArray("00") << 1;
    // Cut to one byte, -1 would arrive as ff. The 00 is the default, not the 1 that the file held
    // before this entry replaced it.
    QTest::newRow("laser type -1") << M{{"LASER/iLaserType", "-1"}} << "laser" << 0 << QByteArray("00") << 1;
    QTest::newRow("laser type abc") << M{{"LASER/iLaserType", "abc"}} << "laser" << 0 << QByteArray("00") << 1;
    QTest::newRow("laser type 5") << M{{"LASER/iLaserType", "5"}} << "laser" << 0 << QByteArray("05") << 0;
    QTest::newRow("MO always open -1") << M{{"LASER/iMoAlwayOpen", "-1"}} << "laser" << 1 << QByteArray("00") << 1;
    // The word "true" is accepted as 1 and needs no notice.
    QTest::newRow("MO always open true") << M{{"LASER/iMoAlwayOpen", "true"}} << "laser" << 1 << QByteArray("01")
                                         << 0;
    QTest::newRow("MO delay -5") << M{{"LASER/iMoOpenDelay", "-5"}} << "laser" << 2 << QByteArray("00") << 1;
    // 100000 is 186a0 in hex, so wrapping would send a0 and clamping to a byte ff.
    QTest::newRow("MO delay 100000") << M{{"LASER/iMoOpenDelay", "100000"}} << "laser" << 2 << QByteArray("00") << 1;
    QTest::newRow("MO delay 200") << M{{"LASER/iMoOpenDelay", "200"}} << "laser" << 2 << QByteArray("c8") << 0;
    QTest::newRow("red light 99") << M{{"LASER/inRedLaser", "99"}} << "laser" << 5 << QByteArray("00") << 1;
    QTest::newRow("UV gate polarity 2") << M{{"LASER/bUVGatePolar", "2"}} << "laser" << 4 << QByteArray("00") << 1;

    // Lens block: field size (mm), swap, mirror X, mirror Y.
    QTest::newRow("lens size -100") << M{{"LENSTYPE1_LENS/iLensSize", "-100"}} << "lens" << 0 << QByteArray("0064")
                                    << 1;
    // Cut to the two bytes of the field, this would arrive as ca00, a lens of 51712 mm. The
    // default 0064 is 100 mm.
    QTest::newRow("lens size 1000000000") << M{{"LENSTYPE1_LENS/iLensSize", "1000000000"}} << "lens" << 0
                                          << QByteArray("0064") << 1;
    QTest::newRow("lens size 0") << M{{"LENSTYPE1_LENS/iLensSize", "0"}} << "lens" << 0 << QByteArray("0064") << 1;
    QTest::newRow("lens size abc") << M{{"LENSTYPE1_LENS/iLensSize", "abc"}} << "lens" << 0 << QByteArray("0064")
                                   << 1;
    QTest::newRow("lens size 150") << M{{"LENSTYPE1_LENS/iLensSize", "150"}} << "lens" << 0 << QByteArray("0096")
                                   << 0;
    QTest::newRow("XY swap 7") << M{{"LENSTYPE1_LENS/bXYSwap", "7"}} << "lens" << 2 << QByteArray("00") << 1;
    // The unknown type falls back to 1, and the size of 150 mm stored for type 1 is then used:
    // 0096. Only the type is listed.
    QTest::newRow("lens type 3") << M{{"LENS/iLensType", "3"}, {"LENSTYPE1_LENS/iLensSize", "150"}} << "lens" << 0
                                 << QByteArray("0096") << 1;

    // Calibration block: scale X at 0, distortion X at 4, red-light offset
    // X at 20 (mm x scale x 65535 / size).
    QTest::newRow("scale nan") << M{{"LENSTYPE1_LENS/fScaleX", "nan"}} << "cali" << 0 << QByteArray("2710") << 1;
    // The offset must use the replaced scale, or the nan would spread into it: 1 mm x 1 x 65535 /
    // 100 = 655, which is 028f.
    QTest::newRow("scale nan: the offset by scale 1") << M{{"LENSTYPE1_LENS/fScaleX", "nan"}} << "cali" << 20
                                                      << QByteArray("028f") << 1;
    QTest::newRow("scale -3") << M{{"LENSTYPE1_LENS/fScaleX", "-3"}} << "cali" << 0 << QByteArray("2710") << 1;
    // Scales are sent times 10000, so 1 is 2710 and 1.25 is 12500, or 30d4. 3.5 would be 35000,
    // above the 32767 that a signed two-byte number can hold.
    QTest::newRow("scale 3.5: no field carries it") << M{{"LENSTYPE1_LENS/fScaleX", "3.5"}} << "cali" << 0
                                                    << QByteArray("2710") << 1;
    QTest::newRow("scale 1.25") << M{{"LENSTYPE1_LENS/fScaleX", "1.25"}} << "cali" << 0 << QByteArray("30d4") << 0;
    QTest::newRow("distortion 2") << M{{"LENSTYPE1_LENS/fDistorX", "2"}} << "cali" << 4 << QByteArray("0000") << 1;
    // The valid range depends on the lens: 60 mm on 100 mm would be 39321, above 32767, so 0 is
    // sent. 40 mm gives 26214, or 6666, and the same 60 mm on a 300 mm lens gives 13107, or 3333.
    QTest::newRow("red offset 60 mm on 100 mm") << M{{"LENSTYPE1_PREVIEW/fRedLaserOffsetX", "60"}} << "cali" << 20
                                                << QByteArray("0000") << 1;
    QTest::newRow("red offset 40 mm on 100 mm") << M{{"LENSTYPE1_PREVIEW/fRedLaserOffsetX", "40"}} << "cali" << 20
                                                << QByteArray("6666") << 0;
    QTest::newRow("red offset 60 mm on 300 mm")
        << M{{"LENSTYPE1_LENS/iLensSize", "300"}, {"LENSTYPE1_PREVIEW/fRedLaserOffsetX", "60"}} << "cali" << 20
        << QByteArray("3333") << 0;
    QTest::newRow("lens offset 60 mm on 100 mm") << M{{"LENSTYPE1_FIBER_LENS/fLenOffsetX", "60"}} << "cali" << 24
                                                 << QByteArray("0000") << 1;

    // Motor block: motor 1 (kind 3) at 1, the Z motor at 20.
    QTest::newRow("Z max speed -1") << M{{"MOTOR/motor2MaxSpeed", "-1"}} << "motor" << 28 << QByteArray("00004e20")
                                    << 1;
    QTest::newRow("Z pulses per turn -5") << M{{"MOTOR/motor2PerPulse", "-5"}} << "motor" << 20
                                          << QByteArray("00002710") << 1;
    // The default is 0064, a step time of 100. The accepted 250 in the next row goes out as 00fa.
    QTest::newRow("Z step time 100000") << M{{"MOTOR/motor2StepTime", "100000"}} << "motor" << 32
                                        << QByteArray("0064") << 1;
    QTest::newRow("Z step time 250") << M{{"MOTOR/motor2StepTime", "250"}} << "motor" << 32 << QByteArray("00fa")
                                     << 0;
    QTest::newRow("Z return speed 1e12") << M{{"MOTOR/motor2ReturnSpeed", "1e12"}} << "motor" << 35
                                         << QByteArray("00004e20") << 1;
    // 44fa0000 is the single-precision float 2000, the default. 1e30 would fit in a float, so it
    // is a range check that rejects it and not the conversion.
    QTest::newRow("Z pulses per mm 1e30") << M{{"MOTOR/motor2PulseMM", "1e30"}} << "motor" << 43
                                          << QByteArray("44fa0000") << 1;
    // Motor 1 takes its values from the motor3 keys here, because the file sets motor kind 3.
    QTest::newRow("motor 1 reverse 5") << M{{"MOTOR/motor3Reverse", "5"}} << "motor" << 15 << QByteArray("00") << 1;
    QTest::newRow("motor 1 pulses per turn 50") << M{{"MOTOR/motor3PerPulse", "50"}} << "motor" << 1
                                                << QByteArray("00002710") << 1;
    QTest::newRow("motor 1 pulses per turn 3200") << M{{"MOTOR/motor3PerPulse", "3200"}} << "motor" << 1
                                                  << QByteArray("00000c80") << 0;
}

void TestFacadeMachine::blocksFromConfigChecked()
{
    QFETCH(QVariantMap, entries);
    QFETCH(QString, block);
    QFETCH(int, offset);
    QFETCH(QByteArray, sent);
    QFETCH(int, told);

    FacadeFixture f;
    {
        // The braces matter: QSettings writes the file out at the latest when it is destroyed,
        // which has to happen before readParamFromFile().
        QSettings file(f.params.configFilePath(), QSettings::IniFormat);
        file.setValue("LASER/iLaserType", 1);
        file.setValue("LENS/iLensType", 1);
        file.setValue("LENSTYPE1_LENS/iLensSize", 100);
        file.setValue("LENSTYPE1_PREVIEW/fRedLaserOffsetX", 1.0);
        file.setValue("MOTOR/motorType", 3);
        // Written last, so that a row's entries replace the common ones above.
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
            file.setValue(it.key(), it.value());
    }
    // Besides hiding the warning, this makes the test fail if the warning never comes.
    if (told > 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("config.ini:"));
    f.params.readParamFromFile();
    const QStringList lines = f.params.replacedValues();
    QCOMPARE(lines.size(), told);
    // firstKey() is the first in sort order, so a row that expects a notice must have its bad
    // entry sort first. "LENS/iLensType" does, since "/" comes before the "T" of "LENSTYPE1_LENS".
    if (told > 0)
        QVERIFY2(lines.first().contains(entries.firstKey()), qPrintable(lines.first()));

    MachineSim sim;
    QVERIFY(f.startAndConnect(sim, true));
    SimState& state = sim.state();
    QByteArray* received = block == QLatin1String("lens")    ? &state.lens
                           : block == QLatin1String("cali")  ? &state.cali
                           : block == QLatin1String("laser") ? &state.laser
                                                             : &state.motor;
    // A block that arrived while connecting would otherwise end the wait below before the
    // requested one is there.
    received->clear();
    if (block == QLatin1String("lens"))
        f.view->setLensParam();
    else if (block == QLatin1String("cali"))
        f.view->setCalibration();
    else if (block == QLatin1String("laser"))
        f.view->setLaserParam();
    else
        f.view->setMotorParam();
    QTRY_VERIFY(!received->isEmpty());
    // "sent" is hex text, two characters a byte: "0064" compares two bytes from the offset on.
    QCOMPARE(received->mid(offset, sent.size() / 2).toHex(), sent);
}

// A file's laser type outside 0-5 is read as CO2, its default: the pens are
// held to the CO2 source's range, not to the editors' 1000 kHz.
void TestFacadeMachine::laserTypeFromConfigBoundsPens_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("maxKHz");
    QTest::newRow("99") << "99" << 0 << 300.0;
    QTest::newRow("-1") << "-1" << 0 << 300.0;
    QTest::newRow("abc") << "abc" << 0 << 300.0;
    QTest::newRow("fiber") << "1" << 1 << 2000.0;
}

void TestFacadeMachine::laserTypeFromConfigBoundsPens()
{
    QFETCH(QString, stored);
    QFETCH(int, type);
    QFETCH(double, maxKHz);
    FacadeFixture f;
    {
        // Scoped for the same reason as in the block test: the file has to be written before it is
        // read.
        QSettings file(f.params.configFilePath(), QSettings::IniFormat);
        file.setValue("LASER/iLaserType", stored);
    }
    // A replaced number shows as a difference, 99 against 0. "abc" needs its own test because
    // toInt() turns it into 0, which equals the default type.
    if (type != stored.toInt() || stored == QLatin1String("abc"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("config.ini:.*LASER/iLaserType"));
    f.params.readParamFromFile();
    QCOMPARE(PenLimits::currentLaserType(), type);
    QCOMPARE(PenLimits::freqRange(PenLimits::currentLaserType()).max, maxKHz);
    // 900 lies between the two limits: above CO2's 300, so check() must return a reason, and below
    // the fiber source's 2000, where the second condition lets the row pass.
    QVERIFY(!PenLimits::check(QLatin1String(PenKey::Freq), 900.0, PenLimits::currentLaserType()).isEmpty()
            || maxKHz > 900);
}

QTEST_MAIN(TestFacadeMachine)
#include "tst_facademachine.moc"
