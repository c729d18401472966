/*
 * Calls the facade's machine actions and checks the exact bytes that result, either still waiting
 * in the serial link's queue or as received by a simulated machine. The table-driven tests write a
 * config.ini, load it with readParamFromFile(), and follow each value through range check and
 * default into its place in the block. A block's bytes alone don't always show whether a value was
 * refused, so the number of lines from replacedValues() is checked beside them. The file has to be
 * written before it is loaded, and loaded before the machine is connected and the block sent.
 */
#include <QtTest>

#include <QSettings>

#include "common/document_facadefixture.h"
#include "jobs/params/paramblocks.h"
#include "jobs/pens/penlimits.h"
#include "jobs/pens/penparamkeys.h"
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

// Lists the commands still to be sent, starting at the link's read index and leaving that index
// where it is. The tests that use it connect no machine, so what an action queues is still there
// to compare.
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
    // The flag is set directly on the job runner, and the test then asks both the view and the
    // runner, so a second copy of the flag would be caught.
    f.view->getJobRunner()->m_bPreview = true;
    f.view->motorTestStart(100);
    // 1205 must be queued ahead of the start command 1208, whose four bytes carry the argument,
    // high byte first: 100 is 00000064.
    QCOMPARE(waiting(f.view->getSerialControl()),
             (QList<QByteArray>{QByteArray::fromHex("1205"), QByteArray::fromHex("120800000064")}));
    QVERIFY(!f.view->isPreview());
    QVERIFY(!f.view->getJobRunner()->m_bPreview);
}

void TestFacadeMachine::returnToZeroSendsTheMotorBlockFirst()
{
    FacadeFixture f;
    f.view->motor1ReturnZero();
    // The expected block is built from the current settings instead of written out, so the test
    // pins the order and the 100A prefix and not the default values.
    QCOMPARE(waiting(f.view->getSerialControl()),
             (QList<QByteArray>{QByteArray::fromHex("100A") + ParamBlocks::motorMoveBlockFromSettings(),
                                QByteArray::fromHex("120C")}));
}

void TestFacadeMachine::connectTypeKeptEqualEverywhere()
{
    FacadeFixture f;
    QCOMPARE(f.view->getConnectType(), 2);
    f.view->setConnectType(3);
    QCOMPARE(f.view->getConnectType(), 3);
    QCOMPARE(f.view->getSerialControl()->getCommniType(), 3);
    // The type is held by the view, the link, the scanner and the stored parameters; a change made
    // through the view has to reach each of them.
    QCOMPARE(f.view->getDevScanner()->connectType(), 3);
    QCOMPARE(f.params.readParam(QStringLiteral("MAIN/connectType")).toInt(), 3);

    // A facade made later starts from the stored type.
    Document other;
    // This facade shares the parameters but not the document, and initParam() is not called: the
    // constructor alone must pick up the stored 3.
    EditObjectView again(&other, &f.params);
    QCOMPARE(again.getConnectType(), 3);
    QCOMPARE(again.getSerialControl()->getCommniType(), 3);
    QCOMPARE(again.getDevScanner()->connectType(), 3);
}

void TestFacadeMachine::refusedLaserOnLeavesItsReason()
{
    FacadeFixture f;
    GlobalCfg::getInstance()->m_strErrReason.clear();
    const OpResult refused = f.view->laserOn(80, 50, 10);
    QVERIFY(!refused);
    // The reason is returned and stored as well, and both must be the same text; nothing may be
    // queued for a refused call.
    QCOMPARE(GlobalCfg::getInstance()->m_strErrReason, refused.reason);
    QVERIFY(!refused.reason.isEmpty());
    QCOMPARE(f.view->getSerialControl()->getCurWaitSendData(), 0);

    QVERIFY(f.view->laserOn(20, 50, 0));
    // After 1202 come 4E20 = 20000 for the 20 (times 1000) and 01F4 = 500 for the 50 (times 10).
    QCOMPARE(waiting(f.view->getSerialControl()), QList<QByteArray>{QByteArray::fromHex("12024E2001F4FFFFFFFF")});
}

void TestFacadeMachine::zBeforeAnyReport()
{
    FacadeFixture f;
    f.params.setParam(QStringLiteral("MOTOR/motor2PulseMM"), 400.0);
    GlobalCfg::getInstance()->setMotorCurZAxis(7.5);
    // With no report in, the call returns false and leaves the 7.5 alone, but it must still queue
    // the query 111C so that a report can follow.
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
    QTest::addColumn<QVariantMap>("entries");
    QTest::addColumn<QString>("block"); // lens, cali, laser, motor, move (the moving axis's motor block)
    // Counted in bytes of the block, while the next column is hex text with two digits to a byte.
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("sent"); // hex, from offset on
    QTest::addColumn<int>("told");        // lines for the notice

    using M = QVariantMap;
    // Laser source block: type, MO always open, MO delay (ms), ..., red light.
    QTest::newRow("laser type 99") << M{{"LASER/iLaserType", "99"}} << "laser" << 0 << QByteArray("00") << 1;
    QTest::newRow("laser type -1") << M{{"LASER/iLaserType", "-1"}} << "laser" << 0 << QByteArray("00") << 1;
    QTest::newRow("laser type abc") << M{{"LASER/iLaserType", "abc"}} << "laser" << 0 << QByteArray("00") << 1;
    QTest::newRow("laser type 5") << M{{"LASER/iLaserType", "5"}} << "laser" << 0 << QByteArray("05") << 0;
    QTest::newRow("MO always open -1") << M{{"LASER/iMoAlwayOpen", "-1"}} << "laser" << 1 << QByteArray("00") << 1;
    QTest::newRow("MO always open true") << M{{"LASER/iMoAlwayOpen", "true"}} << "laser" << 1 << QByteArray("01")
                                         << 0;
    QTest::newRow("MO delay -5") << M{{"LASER/iMoOpenDelay", "-5"}} << "laser" << 2 << QByteArray("00") << 1;
    // The delay is a single byte. Cut to its low byte 100000 would go as a0, and clamped it would
    // go as ff; the expected 00 rules out both.
    QTest::newRow("MO delay 100000") << M{{"LASER/iMoOpenDelay", "100000"}} << "laser" << 2 << QByteArray("00") << 1;
    QTest::newRow("MO delay 200") << M{{"LASER/iMoOpenDelay", "200"}} << "laser" << 2 << QByteArray("c8") << 0;
    QTest::newRow("red light 99") << M{{"LASER/inRedLaser", "99"}} << "laser" << 5 << QByteArray("00") << 1;
    QTest::newRow("UV gate polarity 2") << M{{"LASER/bUVGatePolar", "2"}} << "laser" << 4 << QByteArray("00") << 1;

    // Lens block: field size (mm), swap, mirror X, mirror Y.
    QTest::newRow("lens size -100") << M{{"LENSTYPE1_LENS/iLensSize", "-100"}} << "lens" << 0 << QByteArray("0064")
                                    << 1;
    QTest::newRow("lens size 1000000000") << M{{"LENSTYPE1_LENS/iLensSize", "1000000000"}} << "lens" << 0
                                          << QByteArray("0064") << 1;
    QTest::newRow("lens size 0") << M{{"LENSTYPE1_LENS/iLensSize", "0"}} << "lens" << 0 << QByteArray("0064") << 1;
    QTest::newRow("lens size abc") << M{{"LENSTYPE1_LENS/iLensSize", "abc"}} << "lens" << 0 << QByteArray("0064")
                                   << 1;
    QTest::newRow("lens size 150") << M{{"LENSTYPE1_LENS/iLensSize", "150"}} << "lens" << 0 << QByteArray("0096")
                                   << 0;
    QTest::newRow("XY swap 7") << M{{"LENSTYPE1_LENS/bXYSwap", "7"}} << "lens" << 2 << QByteArray("00") << 1;
    // An unknown lens type falls back to type 1, so it is lens 1's size of 150 (0096) that goes
    // out, not the default size of 100.
    QTest::newRow("lens type 3") << M{{"LENS/iLensType", "3"}, {"LENSTYPE1_LENS/iLensSize", "150"}} << "lens" << 0
                                 << QByteArray("0096") << 1;

    // Calibration block: scale X at 0, distortion X at 4, red-light offset
    // X at 20 (mm x scale x 65535 / size).
    QTest::newRow("scale nan") << M{{"LENSTYPE1_LENS/fScaleX", "nan"}} << "cali" << 0 << QByteArray("2710") << 1;
    // The offset is worked out with the default scale, not with nan: 1 mm x 1 x 65535 / 100 =
    // 655.35, sent as 655 = 028f.
    QTest::newRow("scale nan: the offset by scale 1") << M{{"LENSTYPE1_LENS/fScaleX", "nan"}} << "cali" << 20
                                                      << QByteArray("028f") << 1;
    QTest::newRow("scale -3") << M{{"LENSTYPE1_LENS/fScaleX", "-3"}} << "cali" << 0 << QByteArray("2710") << 1;
    // The field is a signed 16-bit number: 3.5 x 10000 = 35000 is above its largest value, 32767.
    QTest::newRow("scale 3.5: no field carries it") << M{{"LENSTYPE1_LENS/fScaleX", "3.5"}} << "cali" << 0
                                                    << QByteArray("2710") << 1;
    QTest::newRow("scale 1.25") << M{{"LENSTYPE1_LENS/fScaleX", "1.25"}} << "cali" << 0 << QByteArray("30d4") << 0;
    QTest::newRow("distortion 2") << M{{"LENSTYPE1_LENS/fDistorX", "2"}} << "cali" << 4 << QByteArray("0000") << 1;
    // The range of an offset depends on the lens size. On 100 mm, 60 mm would be 39321 field units
    // and too large for the signed field; 40 mm gives 26214 = 6666, and on 300 mm the same 60 mm
    // gives 13107 = 3333.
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
    QTest::newRow("Z step time 100000") << M{{"MOTOR/motor2StepTime", "100000"}} << "motor" << 32
                                        << QByteArray("0064") << 1;
    QTest::newRow("Z step time 250") << M{{"MOTOR/motor2StepTime", "250"}} << "motor" << 32 << QByteArray("00fa")
                                     << 0;
    QTest::newRow("Z return speed 1e12") << M{{"MOTOR/motor2ReturnSpeed", "1e12"}} << "motor" << 35
                                         << QByteArray("00004e20") << 1;
    // 44fa0000 is 2000.0 in single precision, the default for pulses per mm.
    QTest::newRow("Z pulses per mm 1e30") << M{{"MOTOR/motor2PulseMM", "1e30"}} << "motor" << 43
                                          << QByteArray("44fa0000") << 1;
    QTest::newRow("motor 1 reverse 5") << M{{"MOTOR/motor3Reverse", "5"}} << "motor" << 15 << QByteArray("00") << 1;
    // 50 lies below motor 1's minimum of 100 pulses per turn, so the default 10000 = 2710 goes
    // out.
    QTest::newRow("motor 1 pulses per turn 50") << M{{"MOTOR/motor3PerPulse", "50"}} << "motor" << 1
                                                << QByteArray("00002710") << 1;
    QTest::newRow("motor 1 pulses per turn 3200") << M{{"MOTOR/motor3PerPulse", "3200"}} << "motor" << 1
                                                  << QByteArray("00000c80") << 0;

    // Each end of every ranged value the blocks carry: the bound itself is
    // sent as it stands, the step beyond it goes as the default and is told.
    const auto ends = [](const QString& key, const char* block, int offset, const char* inside,
                         const QByteArray& insideSent, const char* outside, const QByteArray& outsideSent,
                         const M& with = M()) {
        // Both maps start from the entries in with, so whatever the key depends on, such as the
        // laser type, stands in the file for the inside and the outside row alike.
        M in = with;
        in.insert(key, QLatin1String(inside));
        M out = with;
        out.insert(key, QLatin1String(outside));
        // The row's name begins with the key and a space; blocksFromConfigChecked() cuts the key
        // out of it to know which value the notice must name.
        QTest::addRow("%s %s", qPrintable(key), inside) << in << QString(block) << offset << insideSent << 0;
        QTest::addRow("%s %s", qPrintable(key), outside) << out << QString(block) << offset << outsideSent << 1;
    };
    // Laser source block (fiber): single bytes, then the preview's Hz and
    // tenths of a per cent, the source's Hz and its power limit in tenths.
    ends("LASER/iLaserType", "laser", 0, "0", "00", "-1", "00");
    ends("LASER/iLaserType", "laser", 0, "5", "05", "6", "00");
    for (const char* key : {"LASER/iMoAlwayOpen", "LASER/bUVPwmPolar", "LASER/bUVGatePolar", "LASER/inRedLaser"}) {
        // These four single bytes are not adjacent: the MO delay lies between the first two, at 2.
        const int at = QByteArray(key) == "LASER/iMoAlwayOpen" ? 1
                       : QByteArray(key) == "LASER/bUVPwmPolar" ? 3
                       : QByteArray(key) == "LASER/bUVGatePolar" ? 4
                                                                 : 5;
        ends(key, "laser", at, "0", "00", "-1", "00");
        ends(key, "laser", at, "1", "01", "2", "00");
    }
    ends("LASER/iMoOpenDelay", "laser", 2, "0", "00", "-1", "00");
    // Cut to one byte, 256 would be 00 as well, the same as the default. Here it is the told count
    // of 1 that shows the value was refused.
    ends("LASER/iMoOpenDelay", "laser", 2, "255", "ff", "256", "00");
    ends("LASER/iBluePreviewFreq", "laser", 6, "0", "00000000", "-1", "00002710");
    // kHz in the file, Hz in the block: 100 becomes 100000 = 000186a0. The default of 10 kHz is
    // 00002710.
    ends("LASER/iBluePreviewFreq", "laser", 6, "100", "000186a0", "101", "00002710");
    ends("LASER/iBluePreviewPower", "laser", 10, "0", "00000000", "-1", "00000032");
    // 100 per cent is 1000 tenths = 03e8; the default 0032 is 50 tenths, or 5 per cent.
    ends("LASER/iBluePreviewPower", "laser", 10, "100", "000003e8", "101", "00000032");
    ends("LASER/iIPGMinFreq", "laser", 14, "0", "00000000", "-1", "00000000");
    ends("LASER/iIPGMinFreq", "laser", 14, "300", "000493e0", "301", "00000000");
    ends("LASER/iIPGMaxFreq", "laser", 18, "0", "00000000", "-1", "001e8480");
    // The default upper limit equals the bound, so 2001 sends the same bytes as 2000. That this is
    // the default and not a clamp shows in the -1 row, which also sends 2000 kHz and not 0.
    ends("LASER/iIPGMaxFreq", "laser", 18, "2000", "001e8480", "2001", "001e8480");
    ends("LASER/iIPGMaxPower", "laser", 22, "0", "0000", "-1", "03e8");
    ends("LASER/iIPGMaxPower", "laser", 22, "100", "03e8", "101", "03e8");
    // Bytes 14 and 18 hold the limits of whichever source is chosen, each source reading keys of
    // its own. The rows below therefore set the laser type too, or the fixture's fiber keys would
    // fill the fields.
    const M co2{{"LASER/iLaserType", "0"}}, uv{{"LASER/iLaserType", "2"}}, mopa{{"LASER/iLaserType", "3"}},
        yag{{"LASER/iLaserType", "4"}}, blue{{"LASER/iLaserType", "5"}};
    ends("LASER/iCO2MinFreq", "laser", 14, "300", "000493e0", "301", "00000000", co2);
    ends("LASER/iCO2MaxFreq", "laser", 18, "300", "000493e0", "301", "000493e0", co2);
    ends("LASER/iUVMinFreq", "laser", 14, "500", "0007a120", "501", "00000000", uv);
    ends("LASER/iUVMaxFreq", "laser", 18, "1000", "000f4240", "1001", "000f4240", uv);
    ends("LASER/iYAGMinFreq", "laser", 14, "500", "0007a120", "501", "00000000", yag);
    ends("LASER/iYAGMaxFreq", "laser", 18, "1000", "000f4240", "1001", "000f4240", yag);
    ends("LASER/iBlueMinFreq", "laser", 14, "300", "000493e0", "301", "00000000", blue);
    ends("LASER/iBlueMaxFreq", "laser", 18, "300", "000493e0", "301", "000493e0", blue);
    // Byte 24 follows the UV key with laser type 2 and the MOPA key with laser type 3.
    ends("LASER/bUVEnablePulseWidth", "laser", 24, "0", "00", "-1", "00", uv);
    ends("LASER/bUVEnablePulseWidth", "laser", 24, "1", "01", "2", "00", uv);
    ends("LASER/bMOPAEnablePulseWidth", "laser", 24, "0", "00", "-1", "00", mopa);
    ends("LASER/bMOPAEnablePulseWidth", "laser", 24, "1", "01", "2", "00", mopa);

    // Lens block. At 1 mm the fixture's red-light offset of 1 mm would not
    // fit the field: it is 0 there.
    const M noOffset{{"LENSTYPE1_PREVIEW/fRedLaserOffsetX", "0"}};
    ends("LENSTYPE1_LENS/iLensSize", "lens", 0, "1", "0001", "0", "0064", noOffset);
    // The 16-bit field could hold 20001; the limit here is the value's own range.
    ends("LENSTYPE1_LENS/iLensSize", "lens", 0, "20000", "4e20", "20001", "0064");
    ends("LENSTYPE1_LENS/bXYSwap", "lens", 2, "0", "00", "-1", "00");
    ends("LENSTYPE1_LENS/bXYSwap", "lens", 2, "1", "01", "2", "00");
    for (const char* key : {"LENSTYPE1_LENS/bMirrorX", "LENSTYPE1_LENS/bMirrorY"}) {
        const int at = QByteArray(key).endsWith('X') ? 3 : 4;
        // Both mirrors default to 1, unlike the swap flag, so a refused value goes as 01.
        ends(key, "lens", at, "0", "00", "-1", "01");
        ends(key, "lens", at, "1", "01", "2", "01");
    }
    // Sizes that differ from each other and from the default 100, so the bytes sent show which
    // lens's section was read.
    const M twoLenses{{"LENSTYPE1_LENS/iLensSize", "150"}, {"LENSTYPE2_LENS/iLensSize", "200"}};
    ends("LENS/iLensType", "lens", 0, "1", "0096", "0", "0096", twoLenses);
    ends("LENS/iLensType", "lens", 0, "2", "00c8", "3", "0096", twoLenses);

    // Calibration block: each value x 10000 (the factors less 1), the
    // offsets in field units; on the fixture's 100 mm field at scale 1 an
    // offset reaches 49.99 mm.
    for (const char* axis : {"X", "Y"}) {
        // Values lie in pairs of 16-bit fields, X first, so Y's is two bytes further on.
        const int y = QByteArray(axis) == "Y" ? 2 : 0;
        const QString lens = QStringLiteral("LENSTYPE1_LENS/");
        const QString preview = QStringLiteral("LENSTYPE1_PREVIEW/");
        ends(lens + "fScale" + axis, "cali", 0 + y, "0.1", "03e8", "0.0999", "2710");
        // 3.2767 x 10000 = 32767 = 7fff fills the signed field exactly; 3.2768 would need 32768.
        ends(lens + "fScale" + axis, "cali", 0 + y, "3.2767", "7fff", "3.2768", "2710");
        int at = 4 + y;
        for (const char* factor : {"fDistor", "fOrtho", "fTrapezoid"}) {
            // The factors are sent less 1: 0.5 gives -0.5 x 10000 = -5000, which is ec78 in two's
            // complement, and 1.5 gives 5000 = 1388. The default factor of 1 is therefore sent as
            // 0.
            ends(lens + factor + axis, "cali", at, "0.5", "ec78", "0.4999", "0000");
            ends(lens + factor + axis, "cali", at, "1.5", "1388", "1.5001", "0000");
            // Each factor takes an X and a Y field, four bytes in all, which puts the three at 4,
            // 8 and 12, ahead of the red-light scale at 16.
            at += 4;
        }
        ends(preview + "fRedLaserScale" + axis, "cali", 16 + y, "0.1", "03e8", "0.0999", "2710");
        ends(preview + "fRedLaserScale" + axis, "cali", 16 + y, "2", "4e20", "2.0001", "2710");
        for (const QString& offset : {preview + "fRedLaserOffset" + axis, "LENSTYPE1_FIBER_LENS/fLenOffset" + QString(axis)}) {
            const int field = (offset.startsWith(preview) ? 20 : 24) + y;
            // 49.99 mm x 65535 / 100 = 32760.95 is rounded to 32761 = 7ff9, and its negative is
            // 8007.
            ends(offset, "cali", field, "-49.99", "8007", "-49.991", "0000");
            ends(offset, "cali", field, "49.99", "7ff9", "49.991", "0000");
        }
    }

    // Motor block: motor 1 (kind 3) from 1, the Z motor from 20 (kinds 2 to
    // 4 start with their stored defaults, kind 1 with none), the roller
    // diameter (kind 3) or pulses per mm (kind 4) at 39 and the Z axis's at
    // 43 as single-precision bits. Speeds and counts are 32-bit fields,
    // step times 16-bit.
    ends("MOTOR/motorType", "motor", 1, "1", "00000000", "0", "00000000");
    // Kind 4 brings its stored 10000 pulses per turn. 5 is refused and read as kind 1, which has
    // no stored value, hence the zeros.
    ends("MOTOR/motorType", "motor", 1, "4", "00002710", "5", "00000000");
    ends("MOTOR/mode", "motor", 0, "0", "00", "-1", "00");
    ends("MOTOR/mode", "motor", 0, "255", "ff", "256", "00");
    for (const char* motor : {"3", "2"}) {
        const QString p = QStringLiteral("MOTOR/motor") + QLatin1String(motor);
        // A motor takes 19 bytes: pulses per turn, minimum and maximum speed at 4 bytes each, step
        // time 2, reverse 1, return speed 4. Motor 1 from 1 thus ends where the Z motor starts, at
        // 20, and that one ends at 39.
        const int at = QByteArray(motor) == "2" ? 20 : 1;
        // The two motors differ in range here: motor 1 takes 100 to 100000 pulses per turn, the Z
        // motor whatever fits 32 bits.
        if (at == 1) {
            ends(p + "PerPulse", "motor", at, "100", "00000064", "99", "00002710");
            ends(p + "PerPulse", "motor", at, "100000", "000186a0", "100001", "00002710");
        } else {
            ends(p + "PerPulse", "motor", at, "0", "00000000", "-1", "00002710");
            ends(p + "PerPulse", "motor", at, "4294967295", "ffffffff", "4294967296", "00002710");
        }
        ends(p + "MinSpeed", "motor", at + 4, "0", "00000000", "-1", "00002710");
        ends(p + "MinSpeed", "motor", at + 4, "100000", "000186a0", "100001", "00002710");
        // Not above the stored minimum (10000): raised to 110 % of it.
        ends(p + "MaxSpeed", "motor", at + 8, "0", "00002af8", "-1", "00004e20");
        // The default 20000 = 4e20 is above the stored minimum speed already, so it goes out
        // without being raised.
        ends(p + "MaxSpeed", "motor", at + 8, "100000", "000186a0", "100001", "00004e20");
        ends(p + "StepTime", "motor", at + 12, "1", "0001", "0", "0064");
        ends(p + "StepTime", "motor", at + 12, "10000", "2710", "10001", "0064");
        ends(p + "Reverse", "motor", at + 14, "0", "00", "-1", "00");
        ends(p + "Reverse", "motor", at + 14, "1", "01", "2", "00");
        ends(p + "ReturnSpeed", "motor", at + 15, "0", "00000000", "-1", "00004e20");
        ends(p + "ReturnSpeed", "motor", at + 15, "100000", "000186a0", "100001", "00004e20");
    }
    // The fields from 39 on are floats: 41f00000 is 30.0, the default diameter, and 461c4000 is
    // 10000.0.
    ends("MOTOR/motor3Diameter", "motor", 39, "0", "00000000", "-0.1", "41f00000");
    ends("MOTOR/motor3Diameter", "motor", 39, "10000", "461c4000", "10000.1", "41f00000");
    const M kind4{{"MOTOR/motorType", "4"}};
    // Bytes 39 to 42 hold pulses per mm for kind 4 alone, so these rows replace the fixture's kind
    // 3.
    ends("MOTOR/motor4PulseMM", "motor", 39, "10", "41200000", "9.99", "44fa0000", kind4);
    ends("MOTOR/motor4PulseMM", "motor", 39, "100000", "47c35000", "100000.1", "44fa0000", kind4);
    ends("MOTOR/motor2PulseMM", "motor", 43, "1", "3f800000", "0.99", "44fa0000");
    ends("MOTOR/motor2PulseMM", "motor", 43, "100000", "47c35000", "100000.1", "44fa0000");

    // The moving axis's block: its motor from 1 (no default of its own, so
    // 0 in place of a refused value), its step time a 16-bit field.
    for (const char* name : {"PerPulse", "MinSpeed", "MaxSpeed", "ReturnSpeed"}) {
        // The same field order as in motor 1's part of the motor block, so the return speed at 16
        // comes after the step time at 13 and the reverse flag at 15.
        const int at = QByteArray(name) == "PerPulse" ? 1
                       : QByteArray(name) == "MinSpeed" ? 5
                       : QByteArray(name) == "MaxSpeed" ? 9
                                                         : 16;
        const QString key = QStringLiteral("MOTOR/motorMove") + QLatin1String(name);
        ends(key, "move", at, "0", "00000000", "-1", "00000000");
        // 4294967296 cut to 32 bits would be 0 too, which is also what a refused value sends; the
        // told count tells the two apart. The same holds for a step time of 65536.
        ends(key, "move", at, "4294967295", "ffffffff", "4294967296", "00000000");
    }
    ends("MOTOR/motorMoveStepTime", "move", 13, "0", "0000", "-1", "0000");
    ends("MOTOR/motorMoveStepTime", "move", 13, "65535", "ffff", "65536", "0000");
    ends("MOTOR/motorMoveReverse", "move", 15, "0", "00", "-1", "00");
    ends("MOTOR/motorMoveReverse", "move", 15, "1", "01", "2", "00");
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
        // The inner block ends the life of the QSettings object, whose destructor writes the file;
        // readParamFromFile() below must find it complete.
        QSettings file(f.params.configFilePath(), QSettings::IniFormat);
        file.setValue("LASER/iLaserType", 1);
        file.setValue("LENS/iLensType", 1);
        file.setValue("LENSTYPE1_LENS/iLensSize", 100);
        file.setValue("LENSTYPE1_PREVIEW/fRedLaserOffsetX", 1.0);
        file.setValue("MOTOR/motorType", 3);
        // Written after the common values, so a row's entry replaces the one with the same key.
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
            file.setValue(it.key(), it.value());
    }
    // Expecting the warning is a check in itself: Qt Test fails a row whose announced message
    // never comes.
    if (told > 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("config.ini:"));
    f.params.readParamFromFile();
    const QStringList lines = f.params.replacedValues();
    QCOMPARE(lines.size(), told);
    // The line names the value refused: the key a row's name begins with
    // when it is one of its entries, else the first entry.
    if (told > 0) {
        // "MOTOR/mode 256" gives the key MOTOR/mode. "lens type 3" gives "lens", which is no
        // entry, so the first key is used; the map is sorted, which puts LENS/iLensType ahead of
        // LENSTYPE1_LENS/iLensSize.
        const QString tagKey = QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), 0, 0);
        const QString refused = entries.contains(tagKey) ? tagKey : entries.firstKey();
        QVERIFY2(lines.first().contains(refused), qPrintable(lines.first()));
    }

    MachineSim sim;
    QVERIFY(f.startAndConnect(sim, true));
    SimState& state = sim.state();
    // "move" has no buffer of its own: the simulated machine keeps that block in the same place as
    // the motor block.
    QByteArray* received = block == QLatin1String("lens")    ? &state.lens
                           : block == QLatin1String("cali")  ? &state.cali
                           : block == QLatin1String("laser") ? &state.laser
                                                             : &state.motor;
    // Drops what may have been received while connecting, so that the wait below ends on the block
    // sent here.
    received->clear();
    if (block == QLatin1String("lens"))
        f.view->setLensParam();
    else if (block == QLatin1String("cali"))
        f.view->setCalibration();
    else if (block == QLatin1String("laser"))
        f.view->setLaserParam();
    else if (block == QLatin1String("move"))
        f.view->setMotorMoveParam();
    else
        f.view->setMotorParam();
    QTRY_VERIFY(!received->isEmpty());
    // toHex() writes lower-case digits, so the expected texts must be lower case as well. A block
    // too short for the offset yields fewer bytes and fails.
    QCOMPARE(received->mid(offset, sent.size() / 2).toHex(), sent);
}

// A file's laser type outside 0-5 is read as CO2, its default: the pens are
// held to the CO2 source's range, not to the editors' 1000 kHz.
void TestFacadeMachine::laserTypeFromConfigBoundsPens_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("maxKHz");
    // The limits are in kHz: 300 for type 0, which the refused values end as, and 2000 for fiber.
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
        QSettings file(f.params.configFilePath(), QSettings::IniFormat);
        file.setValue("LASER/iLaserType", stored);
    }
    // "abc" needs its own test because toInt() turns it into 0, which equals the expected type
    // although the value is refused.
    if (type != stored.toInt() || stored == QLatin1String("abc"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("config.ini:.*LASER/iLaserType"));
    f.params.readParamFromFile();
    QCOMPARE(PenLimits::currentLaserType(), type);
    QCOMPARE(PenLimits::freqRange(PenLimits::currentLaserType()).max, maxKHz);
    // 900 kHz lies between the CO2 limit of 300 and the editors' 1000, so it must draw a complaint
    // under CO2; holding the pens to the editors' limit would let it through. For fiber, 2000 is
    // above 900 and the second condition holds.
    QVERIFY(!PenLimits::check(QLatin1String(PenKey::Freq), 900.0, PenLimits::currentLaserType()).isEmpty()
            || maxKHz > 900);
}

QTEST_MAIN(TestFacadeMachine)
#include "tst_facademachine.moc"
