/*
 * Checks the conversion between settings and binary parameter blocks in both directions. Some
 * tests write settings into a store and compare the bytes built from them; others hand byte
 * strings to the decoders and read the resulting maps. The builders that work from settings take
 * no store argument, so the keys have to be set before the call. Multi-byte numbers are
 * big-endian.
 */
#include <QtTest>

#include <cstring>

#include "app/services/parammanage.h"
#include "jobs/params/paramblocks.h"
#include "link/linkids.h"
#include "tests/common/testapp.h"

// Parameter block payloads, byte for byte, against settings in a throw-away
// application folder.
class TestParamBlocks : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void caliBlock_data();
    void caliBlock();
    void caliDecode_data();
    void caliDecode();
    void lensFromPrefixedSettings();
    void lensBlockAndSwitches();
    void laserBlock_data();
    void laserBlock();
    void laserShortReportKeepsEarlierFields();
    void motorMaxSpeedRule_data();
    void motorMaxSpeedRule();
    void motorRealsAndShortForms();
    void hwInfo_data();
    void hwInfo();
    void statusReports();
    void textBlocks();
    void extData_data();
    void extData();
    void devMarkParam();

private:
    void set(const QString& key, double value) { m_store->setParam(key, value); }

    TestAppFolder* m_app = nullptr;
    ParamManage* m_store = nullptr;
};

// Qt Test runs this before each test function and again for each data row, so keys set for one row
// do not reach the next. The path is set before the read, which depends on it.
void TestParamBlocks::init()
{
    m_app = new TestAppFolder;
    m_store = new ParamManage;
    m_store->setParamPath(m_app->path());
    m_store->readParamFromFile();
}

void TestParamBlocks::cleanup()
{
    delete m_store;
    delete m_app;
    m_store = nullptr;
    m_app = nullptr;
}

// Scales are sent as value * 10000, so 1.0 is 2710 in hex. The six words from byte 4 hold the
// difference from 1, so their neutral value is 0. The two red scales follow at byte 16 and the red
// X offset at byte 20.
void TestParamBlocks::caliBlock_data()
{
    QTest::addColumn<double>("scaleX");
    QTest::addColumn<double>("distorX");
    QTest::addColumn<double>("redOffsetX");
    QTest::addColumn<int>("lensSize");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QStringList>("clamped");

    const QByteArray neutral = QByteArray::fromHex("2710" "2710" "000000000000000000000000" "2710" "2710"
                                                   "0000" "0000" "0000" "0000");
    QTest::newRow("neutral") << 1.0 << 1.0 << 0.0 << 110 << neutral << QStringList();
    QByteArray distor = neutral;
    // (0.9999 - 1) * 10000 = -1, which is ffff as a signed 16-bit word.
    distor.replace(4, 2, QByteArray::fromHex("ffff"));
    QTest::newRow("distortion below one") << 1.0 << 0.9999 << 0.0 << 110 << distor << QStringList();
    QByteArray offset = neutral;
    offset.replace(20, 2, QByteArray::fromHex("0254")); // 65535 / 110 = 595.77
    QTest::newRow("red offset in field units") << 1.0 << 1.0 << 1.0 << 110 << offset << QStringList();
    // Without a lens size there is no units-per-mm factor, so an offset of 1 mm goes out as 0.
    QTest::newRow("no field size sends offsets 0") << 1.0 << 1.0 << 1.0 << 0 << neutral << QStringList();
    // Scale 4.0 would wrap to -25536 and the offset to a negative shift.
    QByteArray big = neutral;
    big.replace(0, 2, QByteArray::fromHex("7fff"));
    big.replace(20, 2, QByteArray::fromHex("7fff"));
    QTest::newRow("scale and offset beyond 16 bits clamp")
        << 4.0 << 1.0 << 50.0 << 110 << big << QStringList{QStringLiteral("scaleX"), QStringLiteral("redOffsetX")};
}

void TestParamBlocks::caliBlock()
{
    QFETCH(double, scaleX);
    QFETCH(double, distorX);
    QFETCH(double, redOffsetX);
    QFETCH(int, lensSize);
    QFETCH(QByteArray, expected);
    QFETCH(QStringList, clamped);

    ParamBlocks::CaliValues v;
    v.scaleX = scaleX;
    v.scaleY = 1;
    v.distorX = distorX;
    v.distorY = v.orthoX = v.orthoY = v.trapezoidX = v.trapezoidY = 1;
    v.redScaleX = v.redScaleY = 1;
    v.redOffsetX = redOffsetX;
    v.lensSize = lensSize;
    QStringList said;
    QCOMPARE(ParamBlocks::caliBlock(v, &said).toHex(), expected.toHex());
    QCOMPARE(said, clamped);
}

void TestParamBlocks::caliDecode_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<int>("lensSize");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value");

    const QByteArray base = QByteArray::fromHex("2710" "2710" "ffff" "00000000000000000000" "2710" "2710"
                                                "0254" "0000");
    QTest::newRow("distortion") << base << 110 << "dDistorX" << 0.9999;
    QTest::newRow("scale") << base << 110 << "dScaleX" << 1.0;
    // The offset was rounded to 596 units when sent, so the way back gives 596 / 595.77 = 1.0004
    // mm and not exactly 1.
    QTest::newRow("offset back to mm") << base << 110 << "dRedOffsetX" << 596.0 / (65535.0 / 110);
    QTest::newRow("offset without lens report") << base << 0 << "dRedOffsetX" << 0.0;
    // Four bytes end before the red scale at byte 16. A stored 0 and an absent key both satisfy
    // this row.
    QTest::newRow("short report") << base.left(4) << 110 << "dRedScaleX" << 0.0;
}

void TestParamBlocks::caliDecode()
{
    QFETCH(QByteArray, report);
    QFETCH(int, lensSize);
    QFETCH(QString, key);
    QFETCH(double, value);
    const QVariantMap map = ParamBlocks::decodeBlock(LinkIds::PARAM_CALI, report, true, lensSize);
    QVERIFY(qAbs(map.value(key).toDouble() - value) < 1e-9);
    QCOMPARE(map.value("bReadFlag").toBool(), true);
}

// LENS/iLensType picks the LENSTYPE2_ prefix. The red offset shows which size was used: 1 mm is
// 596 units (0254) on 110 mm, but would be 328 on 200 mm.
void TestParamBlocks::lensFromPrefixedSettings()
{
    set("LENS/iLensType", 2);
    set("LENSTYPE2_LENS/fScaleX", 1.0);
    set("LENSTYPE2_LENS/iLensSize", 110);
    set("LENSTYPE2_PREVIEW/fRedLaserOffsetX", 1.0);
    set("LENSTYPE2_LENS/bXYSwap", 1);
    set("LENSTYPE1_LENS/iLensSize", 300); // another lens type: not read
    set("LENS/iLensSize", 200);           // unprefixed: not read

    const ParamBlocks::CaliValues v = ParamBlocks::caliFromSettings();
    QCOMPARE(v.lensSize, 110);
    QCOMPARE(ParamBlocks::caliBlock(v).mid(20, 2).toHex(), QByteArray("0254"));
    // Size 110 is 006e, followed by one byte each for swap, mirror X and mirror Y.
    QCOMPARE(ParamBlocks::lensBlockFromSettings(false).toHex(), QByteArray("006e010000"));
    // The motor head: swap and mirror Y inverted, mirror X as stored.
    QCOMPARE(ParamBlocks::lensBlockFromSettings(true).toHex(), QByteArray("006e000001"));
}

void TestParamBlocks::lensBlockAndSwitches()
{
    QCOMPARE(ParamBlocks::lensBlock(110, true, false, true).toHex(), QByteArray("006e010001"));
    const QVariantMap map = ParamBlocks::decodeLens(QByteArray::fromHex("fffe018000"));
    QCOMPARE(map.value("size").toInt(), 65534);
    QCOMPARE(map.value("swapXY").toBool(), true);
    QCOMPARE(map.value("reverseX").toBool(), false); // 0x80 is negative as a signed byte
    QCOMPARE(map.value("reverseY").toBool(), false);
}

// Bytes 14 to 24 are the minimum and maximum frequency in 4 bytes each, the maximum power in 2 and
// the pulse switch in 1. Frequencies go out times 1000 and power times 10: 20 becomes 4e20 and 30
// becomes 012c. The fiber row expects switch 0 although both pulse-width settings are on.
void TestParamBlocks::laserBlock_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("tail"); // bytes 14 to 24

    QTest::newRow("fiber") << 1 << QByteArray::fromHex("00004e20" "00013880" "012c" "00");
    QTest::newRow("MOPA: fiber keys and its pulse switch") << 3 << QByteArray::fromHex("00004e20" "00013880" "012c" "01");
    QTest::newRow("UV") << 2 << QByteArray::fromHex("0000c350" "000186a0" "0032" "01");
    QTest::newRow("unknown type: constants") << 7 << QByteArray::fromHex("00000064" "00000064" "03e8" "00");
}

// The keys of the other laser types are filled in for each row too, with different numbers, so a
// block built from the wrong keys shows in the tail.
void TestParamBlocks::laserBlock()
{
    QFETCH(int, type);
    QFETCH(QByteArray, tail);
    set("LASER/iLaserType", type);
    set("LASER/iIPGMinFreq", 20);
    set("LASER/iIPGMaxFreq", 80);
    set("LASER/iIPGMaxPower", 30);
    set("LASER/iUVMinFreq", 50);
    set("LASER/iUVMaxFreq", 100);
    set("LASER/iUVMaxPower", 5);
    set("LASER/bUVEnablePulseWidth", 1);
    set("LASER/bMOPAEnablePulseWidth", 1);
    set("LASER/iBluePreviewFreq", 30);
    set("LASER/iBluePreviewPower", 12);

    const QByteArray block = ParamBlocks::laserBlockFromSettings();
    QCOMPARE(block.size(), 25);
    QCOMPARE(int(uchar(block.at(0))), type);
    QCOMPARE(block.mid(6, 8).toHex(), QByteArray("00007530" "00000078"));
    QCOMPARE(block.mid(14).toHex(), tail.toHex());
}

void TestParamBlocks::laserShortReportKeepsEarlierFields()
{
    const QByteArray full = QByteArray::fromHex("010001000000" "00007530" "00000078" "00004e20" "00013880" "012c" "01");
    const QVariantMap first = ParamBlocks::decodeLaser(full);
    QCOMPARE(first.value("maxPower").toInt(), 300);
    QCOMPARE(first.value("enablePulsewidth").toInt(), 1);

    // These 16 bytes cut the minimum frequency, which starts at byte 14, after two of its four
    // bytes. It must keep 20000 from the earlier map passed in, rather than be built from half a
    // number. The fields after it keep their earlier values as well.
    QByteArray shortReport = QByteArray::fromHex("030001000000" "00009c40" "00000064" "0000");
    const QVariantMap second = ParamBlocks::decodeLaser(shortReport, first);
    QCOMPARE(second.value("type").toInt(), 3);
    QCOMPARE(second.value("previewFreq").toUInt(), 40000u);
    QCOMPARE(second.value("previewPower").toUInt(), 100u);
    QCOMPARE(second.value("minFreq").toUInt(), 20000u);
    QCOMPARE(second.value("maxPower").toInt(), 300);
    QCOMPARE(second.value("enablePulsewidth").toInt(), 1);
}

// A maximum not above the minimum is replaced by the minimum plus 10 %: 200 gives 220 (dc) and
// 1000 gives 1100 (044c). A maximum just one above is sent as it is, and 0 stays 0.
void TestParamBlocks::motorMaxSpeedRule_data()
{
    QTest::addColumn<int>("minSpeed");
    QTest::addColumn<int>("maxSpeed");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("max below min") << 200 << 150 << QByteArray("000000dc");
    QTest::newRow("max above min") << 200 << 201 << QByteArray("000000c9");
    QTest::newRow("equal") << 1000 << 1000 << QByteArray("0000044c");
    QTest::newRow("both zero") << 0 << 0 << QByteArray("00000000");
}

void TestParamBlocks::motorMaxSpeedRule()
{
    QFETCH(int, minSpeed);
    QFETCH(int, maxSpeed);
    QFETCH(QByteArray, sent);
    set("MOTOR/motorType", 3);
    set("MOTOR/motor3MinSpeed", minSpeed);
    set("MOTOR/motor3MaxSpeed", maxSpeed);
    set("MOTOR/motor2MinSpeed", minSpeed);
    set("MOTOR/motor2MaxSpeed", maxSpeed);
    // Type 3 selects the motor3 keys for the first motor, while the second motor reads the motor2
    // keys. The second maximum speed sits 19 bytes after the first, at byte 28, and follows the
    // same rule.
    const QByteArray block = ParamBlocks::motorBlockFromSettings();
    QCOMPARE(block.size(), 47);
    QCOMPARE(block.mid(9, 4).toHex(), sent);
    QCOMPARE(block.mid(28, 4).toHex(), sent);
}

void TestParamBlocks::motorRealsAndShortForms()
{
    set("MOTOR/motorType", 4);
    set("MOTOR/motor4PulseMM", 80.0);
    set("MOTOR/motor4Diameter", 12.0); // not used for type 4
    set("MOTOR/motor2PulseMM", 400.0);
    set("MOTOR/motorMoveReturnSpeed", 7);
    set("MOTOR/motor2ReturnSpeed", 9);
    const QByteArray block = ParamBlocks::motorBlockFromSettings();
    // Two floats end the block: 80.0 is 42a00000 and 400.0 is 43c80000. The diameter of 12.0 would
    // show as 41400000.
    QCOMPARE(block.mid(39).toHex(), QByteArray("42a00000" "43c80000"));

    const QByteArray move = ParamBlocks::motorMoveBlockFromSettings();
    // The move form takes its return speed from motorMoveReturnSpeed and stops at 35 bytes, before
    // the floats at byte 39. Decoding it gives 0 for the second return speed and 1 for both
    // diameters.
    QCOMPARE(move.size(), 35);
    QCOMPARE(move.mid(16, 4).toHex(), QByteArray("00000007"));
    const QVariantMap shortMap = ParamBlocks::decodeMotor(move);
    QCOMPARE(shortMap.value("motor1_speed_return").toUInt(), 7u);
    QCOMPARE(shortMap.value("motor2_speed_return").toUInt(), 0u);
    QCOMPARE(shortMap.value("motor1_diameter").toUInt(), 1u);
    QCOMPARE(shortMap.value("motor2_diameter").toUInt(), 1u);

    QByteArray report = block;
    report.replace(39, 4, QByteArray::fromHex("41f00000"));
    const QVariantMap map = ParamBlocks::decodeMotor(report);
    // The map carries the float as its raw 32 bits in an unsigned integer. The bits must be
    // copied, since a numeric conversion of 41f00000 would give 1106247680 instead of 30.
    const quint32 bits = map.value("motor1_diameter").toUInt();
    float f;
    std::memcpy(&f, &bits, 4);
    QCOMPARE(f, 30.0f);
    QCOMPARE(map.value("motor2_speed_return").toUInt(), 9u);
    // Written back from the map, the block is the same.
    QCOMPARE(ParamBlocks::motorBlockFromMap(map).toHex(), report.toHex());
}

// The third semicolon field is the model, and a fourth one adds the type key. Only the display
// name is rewritten; dev keeps the reported text.
void TestParamBlocks::hwInfo_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QString>("dev");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("hasType");
    QTest::newRow("named model") << QByteArray("12345678;V1.2.3;K5 Mini Pro") << "K5 Mini Pro" << "K5 mini Pro" << false;
    QTest::newRow("renamed") << QByteArray("1;2;Orca X;3") << "Orca X" << "Orcadex X" << true;
    QTest::newRow("already new name") << QByteArray("1;2;ORCADEX;3") << "ORCADEX" << "ORCADEX" << true;
    QTest::newRow("case-sensitive replace") << QByteArray("1;2;orca") << "orca" << "orca" << false;
    // The explicit length 17 keeps the zero and the bytes after it in the array. The field behind
    // the zero must not count, hence no type.
    QTest::newRow("zero ends the text") << QByteArray("1;2;PX4 PRO\0;junk", 17) << "PX4 PRO" << "PX4 Pro" << false;
    QTest::newRow("two fields") << QByteArray("1;2") << QString() << QString() << false;
}

void TestParamBlocks::hwInfo()
{
    QFETCH(QByteArray, report);
    QFETCH(QString, dev);
    QFETCH(QString, display);
    QFETCH(bool, hasType);
    const QVariantMap map = ParamBlocks::decodeBlock(LinkIds::PARAM_HW_INFO, report, true, 0);
    QCOMPARE(map.isEmpty(), dev.isEmpty());
    QCOMPARE(map.value("dev").toString(), dev);
    QCOMPARE(map.value("devDisplay").toString(), display);
    QCOMPARE(map.contains("type"), hasType);
}

void TestParamBlocks::statusReports()
{
    const QVariantMap xyz = ParamBlocks::decodeBlock(LinkIds::PARAM_XYZ,
                                                     QByteArray::fromHex("000004d2" "fffffb2e" "00000000"), true, 0);
    // Whole millimetres: 1234 and -1234 thousandths lose their fractions.
    QCOMPARE(xyz.value("x").toFloat(), 1.0f);
    QCOMPARE(xyz.value("y").toFloat(), -1.0f);
    QCOMPARE(xyz.value("z").toFloat(), 0.0f);

    QCOMPARE(ParamBlocks::decodeBlock(LinkIds::PARAM_ERROR, QByteArray::fromHex("00000005"), true, 0)
                 .value("error").toInt(), 5);
    // 0x100 ends in a zero byte and reads as 0, where the full number would be 256.
    QCOMPARE(ParamBlocks::decodeBlock(LinkIds::PARAM_ERROR, QByteArray::fromHex("00000100"), true, 0)
                 .value("error").toInt(), 0);
    // A short value fills the high bytes and the missing low ones count as 0: 00 01 becomes
    // 00010000.
    QCOMPARE(ParamBlocks::rawValue(QByteArray::fromHex("0001")), 65536u);
    QCOMPARE(ParamBlocks::decodeBlock(LinkIds::PARAM_Z_MM, QByteArray::fromHex("ffffff9c"), true, 0)
                 .value("z").toInt(), -100);
    // The mark time is not decoded here; the map lacks even bReadFlag.
    QVERIFY(ParamBlocks::decodeBlock(LinkIds::PARAM_MARK_TIME, QByteArray::fromHex("00000001"), true, 0).isEmpty());

    // The third field becomes connectssid, and ip is left out of the map when it was not reported.
    // Two fields are too few: the result then holds only bReadFlag false, although true was passed
    // in.
    const QVariantMap wifi = ParamBlocks::decodeBlock(LinkIds::PARAM_WIFI_AP, "ap;pw;home", true, 0);
    QCOMPARE(wifi.value("connectssid").toString(), QStringLiteral("home"));
    QVERIFY(!wifi.contains("ip"));
    QCOMPARE(ParamBlocks::decodeBlock(LinkIds::PARAM_WIFI_AP, "ap;pw", true, 0),
             QVariantMap({{"bReadFlag", false}}));
}

void TestParamBlocks::textBlocks()
{
    // Name and password take 50 bytes each. The 60-character name is cut and leaves no zero at its
    // end, while the short password is padded with zeros.
    const QByteArray ap = ParamBlocks::wifiApBlock(QString(60, 'n'), "pwd");
    QCOMPARE(ap.size(), 100);
    QCOMPARE(ap.left(50), QByteArray(50, 'n'));
    QCOMPARE(ap.mid(50), QByteArray("pwd") + QByteArray(47, '\0'));
    QCOMPARE(ParamBlocks::devInfoBlock("AB"), QByteArray("AB") + QByteArray(18, '\0'));
    // The model field is 20 bytes: a name of 20 bytes fills it, a longer one
    // (also one of fewer characters but more UTF-8 bytes) is refused.
    QCOMPARE(ParamBlocks::devInfoBlock(QString(20, 'x')), QByteArray(20, 'x'));
    QCOMPARE(ParamBlocks::devInfoBlock(QString(25, 'x')), QByteArray());
    // Two characters of 3 bytes plus 15 of one byte make 21 bytes, though only 17 characters.
    QCOMPARE(ParamBlocks::devInfoBlock(QString::fromUtf8("型号") + QString(15, 'x')), QByteArray());
    QCOMPARE(ParamBlocks::devInfoBlock(QString::fromUtf8("型号")), QByteArray("\xe5\x9e\x8b\xe5\x8f\xb7") + QByteArray(14, '\0'));
    // The two semicolon fields are padded to 10 bytes each. With a third field ok becomes false.
    bool ok = false;
    QCOMPARE(ParamBlocks::hwInfoBlock("id;1.0", &ok), QByteArray("id") + QByteArray(8, '\0') + "1.0" + QByteArray(7, '\0'));
    QVERIFY(ok);
    ParamBlocks::hwInfoBlock("a;b;c", &ok);
    QVERIFY(!ok);
}

// A record is a 12-byte header followed by its data. The rows list the types in ascending order,
// because the map sorts by key and not by arrival.
void TestParamBlocks::extData_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QList<int>>("sizes");

    const QByteArray a = ParamBlocks::extDataRecord(0, QByteArray(5, 'a'));
    const QByteArray b = ParamBlocks::extDataRecord(3, QByteArray(2, 'b'));
    QByteArray badMagic = ParamBlocks::extDataRecord(7, "x");
    badMagic[0] = 'M';
    QByteArray tooLong = ParamBlocks::extDataRecord(5, QByteArray(10, 'c'));
    // The header still announces 10 data bytes while 9 remain.
    tooLong.chop(1);

    QTest::newRow("two records") << a + b << QList<int>{0, 3} << QList<int>{5, 2};
    QTest::newRow("wrong magic stops") << a + b + badMagic << QList<int>{0, 3} << QList<int>{5, 2};
    QTest::newRow("truncated last record dropped") << a + tooLong << QList<int>{0} << QList<int>{5};
    QTest::newRow("eleven bytes") << a.left(11) << QList<int>{} << QList<int>{};
    QTest::newRow("header only") << ParamBlocks::extDataRecord(9, QByteArray()) << QList<int>{9} << QList<int>{0};
    QTest::newRow("same type twice: second wins")
        << a + ParamBlocks::extDataRecord(0, "zz") << QList<int>{0} << QList<int>{2};
}

void TestParamBlocks::extData()
{
    QFETCH(QByteArray, value);
    QFETCH(QList<int>, types);
    QFETCH(QList<int>, sizes);
    const QMap<uchar, QByteArray> records =
        ParamBlocks::analyseExtData(QVariantMap{{"bReadFlag", true}, {"value", value}});
    QList<int> gotTypes, gotSizes;
    for (auto it = records.begin(); it != records.end(); ++it) {
        gotTypes << it.key();
        gotSizes << it.value().size();
    }
    QCOMPARE(gotTypes, types);
    QCOMPARE(gotSizes, sizes);

    // 6d616769 spells the magic, magi, and 00e8 is the data length, 232. With the 12 header bytes
    // the record has 244.
    const QByteArray record = ParamBlocks::extDataRecord(0, QByteArray(232, 'p'));
    QCOMPARE(record.left(12).toHex(), QByteArray("6d61676900" "00e8" "0000000000"));
    QCOMPARE(record.size(), 244);
}

void TestParamBlocks::devMarkParam()
{
    // The block holds nine 4-byte values. Frequency and pulse width go out times 1000, 30.5 as
    // 30500 (7724), while the maximum speed goes out unscaled, 9000 as 2328.
    const QByteArray out = ParamBlocks::devMarkParamBlock({{"freq", 30.5}, {"pulseWidth", 200}, {"maxMarkSpeed", 9000}});
    QCOMPARE(out.size(), 36);
    QCOMPARE(out.left(8).toHex(), QByteArray("00007724" "00030d40"));
    QCOMPARE(out.mid(8, 24), QByteArray(24, '\0')); // missing keys are 0
    QCOMPARE(out.mid(32).toHex(), QByteArray("00002328"));
    QCOMPARE(ParamBlocks::devMarkParamBlockId(false), uchar(LinkIds::PARAM_DEV_MARK_PARAM_0));
    QCOMPARE(ParamBlocks::devMarkParamBlockId(true), uchar(LinkIds::PARAM_DEV_MARK_PARAM_1));

    // A report has one extra byte ahead of the 36, so block offset n is report offset n + 1, and
    // index 36 is the lowest byte of the maximum speed.
    QByteArray report = QByteArray::fromHex("55" "00007530" "00002710") + QByteArray(28, '\0');
    report[36] = 0x10;
    QVariantMap map = ParamBlocks::decodeDevMarkParam({{"bReadFlag", true}, {"value", report}});
    QCOMPARE(map.value("bWriteFlag").toBool(), true);
    QCOMPARE(map.value("freq").toFloat(), 30.0f);
    QCOMPARE(map.value("pulseWidth").toFloat(), 10.0f);
    QCOMPARE(map.value("maxMarkSpeed").toInt(), 16);

    // With the first byte 0 the frequency reads as 0 although its bytes still hold 30000.
    // bWriteFlag turns false while bReadFlag stays true, so callers can tell this case from a
    // failed read.
    report[0] = 0;
    map = ParamBlocks::decodeDevMarkParam({{"bReadFlag", true}, {"value", report}});
    QCOMPARE(map.value("bReadFlag").toBool(), true);
    QCOMPARE(map.value("bWriteFlag").toBool(), false);
    QCOMPARE(map.value("freq").toInt(), 0);
    QCOMPARE(ParamBlocks::decodeDevMarkParam({}).value("bReadFlag").toBool(), false);
}

QTEST_MAIN(TestParamBlocks)
#include "tst_paramblocks.moc"
