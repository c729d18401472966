/*
 * Checks how pen files are located, read, range-checked, written and updated, and how stored job
 * parameters become the records for the laser. Before a test function or data row runs, a fresh
 * application folder and settings store are set up. Tests that depend on the laser put its type
 * and limits into that store first, because the PenFiles and JobParams calls take no store as an
 * argument. Most file tests then write raw bytes or a pen map to a path in the folder and compare
 * what readPen returns. Refusals are checked through the optional text that readPen fills.
 */
#include <QtTest>

#include "app/services/parammanage.h"
#include "jobs/params/jobparams.h"
#include "jobs/records/markopcodes.h"
#include "jobs/pens/penfiles.h"
#include "tests/common/testapp.h"

// Pen files on disk and the job parameters of each laser kind.
class TestPenFiles : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init and cleanup around each test function, and around each row where a
    // function has data. A slot named like a test with _data added supplies that test's rows.
    void init();
    void cleanup();

    void paths_data();
    void paths();
    void readDefaultsAndPartialFile();
    void valuesOutsideTheirRangeAreRefused_data();
    void valuesOutsideTheirRangeAreRefused();
    void refusalSaysWhy_data();
    void refusalSaysWhy();
    void writeReplacesWholeFile();
    void updateKeepsOtherKeysAndLeavesNoTemporary();
    void unwritableFolderLeavesFileAlone();
    void buildMarkParam_data();
    void buildMarkParam();

private:
    // Both objects are owned by the fixture: init creates them and cleanup deletes them, so no
    // pointer may be kept from one row to the next.
    TestAppFolder* m_app = nullptr;
    ParamManage* m_store = nullptr;
};

void TestPenFiles::init()
{
    m_app = new TestAppFolder;
    m_store = new ParamManage;
    // The path has to be set before readParamFromFile, so that the settings are loaded from the
    // test's own folder.
    m_store->setParamPath(m_app->path());
    m_store->readParamFromFile();
}

void TestPenFiles::cleanup()
{
    // Deleted in reverse order of creation: the store was given the folder's path, so it goes
    // first.
    delete m_store;
    delete m_app;
}

// own is the path asked for with false, grbl the one asked for with true. They differ only in the
// row with device type 1: laser 5 gives the blue folder for false and the grbl folder for true,
// while the prefix stays BLUE_.
void TestPenFiles::paths_data()
{
    QTest::addColumn<int>("laser");
    QTest::addColumn<int>("devType");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("grbl");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("MOPA uses fiber") << 3 << 0 << "markParam/param/fiber/default" << "markParam/param/fiber/default"
                                     << "FIBER_";
    QTest::newRow("YAG has none") << 4 << 0 << QString() << QString() << QString();
    QTest::newRow("G-code device") << 5 << 1 << "markParam/param/blue/default" << "markParam/param/grbl/default"
                                   << "BLUE_";
    QTest::newRow("CO2") << 0 << 0 << "markParam/param/co2/default" << "markParam/param/co2/default" << "CO2_";
}

void TestPenFiles::paths()
{
    QFETCH(int, laser);
    QFETCH(int, devType);
    QFETCH(QString, own);
    QFETCH(QString, grbl);
    QFETCH(QString, prefix);
    // Both settings must be in the store before the PenFiles calls, which take only the flag and
    // find the laser and device types themselves.
    m_store->setParam("LASER/iLaserType", laser);
    m_store->setParam("SYS/DefaultDevType", devType);
    QCOMPARE(PenFiles::getParamPathByType(false), own);
    QCOMPARE(PenFiles::getParamPathByType(true), grbl);
    QCOMPARE(PenFiles::getLensStrByType(), prefix);
}

void TestPenFiles::readDefaultsAndPartialFile()
{
    // Nothing has been written at this path, so the whole map must come from the reader's
    // defaults.
    const PenFiles::PenMap none = PenFiles::readPen(m_app->filePath("markParam/param/fiber/default"));
    QCOMPARE(none, PenFiles::defaults());
    QCOMPARE(none.value("markSpeed").toFloat(), 1500.0f);
    QCOMPARE(none.value("markPoint").toFloat(), 2.0f);

    const QString path = m_app->filePath("pen");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[PARAM]\npower=35\nunknown=7\n");
    file.close();
    const PenFiles::PenMap pen = PenFiles::readPen(path);
    // The file holds one known key. The other twelve are filled in from the defaults, and the
    // unknown key is dropped rather than added as a fourteenth.
    QCOMPARE(pen.size(), 13);
    QCOMPARE(pen.value("power").toFloat(), 35.0f);
    QCOMPARE(pen.value("freq").toFloat(), 80.0f);
    QVERIFY(!pen.contains("unknown"));
}

// Hostile values in a pen file: none reaches a pen. The key keeps its
// reader default, and the refusal names the file and the key.
void TestPenFiles::valuesOutsideTheirRangeAreRefused_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QVariantMap>("settings"); // laser settings
    QTest::addColumn<QString>("key");
    QTest::addColumn<float>("expected");       // what the pen gets
    QTest::addColumn<bool>("refused");

    const QVariantMap none;
    // The refused rows expect the reader's default for the key (power 100, freq 80, markSpeed
    // 1500), not the nearest allowed value: 250 % does not become 100 by clamping, as -5 giving
    // 100 shows.
    QTest::newRow("power 1e308") << QByteArray("power=1e308") << none << "power" << 100.0f << true;
    QTest::newRow("power inf") << QByteArray("power=inf") << none << "power" << 100.0f << true;
    QTest::newRow("power nan") << QByteArray("power=nan") << none << "power" << 100.0f << true;
    QTest::newRow("power 250 %") << QByteArray("power=250") << none << "power" << 100.0f << true;
    QTest::newRow("power -5") << QByteArray("power=-5") << none << "power" << 100.0f << true;
    QTest::newRow("power not a number") << QByteArray("power=strong") << none << "power" << 100.0f << true;
    QTest::newRow("power 45.5") << QByteArray("power=45.5") << none << "power" << 45.5f << false;
    QTest::newRow("freq 1e308") << QByteArray("freq=1e308") << none << "freq" << 80.0f << true;
    QTest::newRow("speed negative") << QByteArray("markSpeed=-1500") << none << "markSpeed" << 1500.0f << true;
    QTest::newRow("speed 0") << QByteArray("markSpeed=0") << none << "markSpeed" << 1500.0f << true;
    // 1e39 is finite as a double but above the largest float, about 3.4e38.
    QTest::newRow("jump speed 1e39 (no float)") << QByteArray("jumpSpeed=1e39") << none << "jumpSpeed" << 4000.0f
                                                << true;
    QTest::newRow("max speed -inf") << QByteArray("maxMarkSpeed=-inf") << none << "maxMarkSpeed" << 6000.0f << true;
    // This row and the next fix the upper limit as inclusive: 100000 passes are accepted,
    // 100000000 fall back to 1.
    QTest::newRow("100000000 passes") << QByteArray("markCount=100000000") << none << "markCount" << 1.0f << true;
    QTest::newRow("100000 passes") << QByteArray("markCount=100000") << none << "markCount" << 100000.0f << false;
    // Whether a delay may be negative depends on the key: laserOnDelay takes -100 but not -5000,
    // while laserOffDelay already refuses -1.
    QTest::newRow("laser-on delay -100") << QByteArray("laserOnDelay=-100") << none << "laserOnDelay" << -100.0f
                                         << false;
    QTest::newRow("laser-on delay -5000") << QByteArray("laserOnDelay=-5000") << none << "laserOnDelay" << 200.0f
                                          << true;
    QTest::newRow("laser-off delay -1") << QByteArray("laserOffDelay=-1") << none << "laserOffDelay" << 350.0f
                                        << true;
    // The fiber source's range, once set, bounds the frequency.
    const QVariantMap fiber{{"LASER/iLaserType", 1}, {"LASER/iIPGMinFreq", 20}, {"LASER/iIPGMaxFreq", 60}};
    // The fallback of 80 lies outside the 20-60 kHz range itself, so a default is not checked
    // against the source's limits. The value read equals the value refused here, and only the
    // refusal text tells the two cases apart.
    QTest::newRow("freq 80 on a 20-60 kHz fiber") << QByteArray("freq=80") << fiber << "freq" << 80.0f << true;
    QTest::newRow("freq 10 on a 20-60 kHz fiber") << QByteArray("freq=10") << fiber << "freq" << 80.0f << true;
    QTest::newRow("freq 50 on a 20-60 kHz fiber") << QByteArray("freq=50") << fiber << "freq" << 50.0f << false;
    // A limit outside the source's own range bounds nothing: the CO2
    // source's 300 kHz does.
    const QVariantMap co2Huge{{"LASER/iLaserType", 0}, {"LASER/iCO2MaxFreq", 1e9}};
    QTest::newRow("freq 3000 on a CO2 limited to 1e9 kHz") << QByteArray("freq=3000") << co2Huge << "freq" << 80.0f
                                                          << true;
    QTest::newRow("freq 250 on a CO2 limited to 1e9 kHz") << QByteArray("freq=250") << co2Huge << "freq" << 250.0f
                                                         << false;
    const QVariantMap co2{{"LASER/iLaserType", 0}, {"LASER/iIPGMaxFreq", 60}};
    // The stored maximum of 60 belongs to the fiber keys and must not bound a CO2 source. As 80 is
    // also the default, the empty refusal is what proves that the file's value was accepted.
    QTest::newRow("freq 80 on a CO2 without a range") << QByteArray("freq=80") << co2 << "freq" << 80.0f << false;
    // A stored minimum above the maximum bounds nothing below: the fiber
    // source keeps 0 to its maximum, not an empty range.
    const QVariantMap fiberCrossed{{"LASER/iLaserType", 1}, {"LASER/iIPGMinFreq", 250}, {"LASER/iIPGMaxFreq", 100}};
    QTest::newRow("freq 50 on a fiber stored 250-100 kHz") << QByteArray("freq=50") << fiberCrossed << "freq" << 50.0f
                                                           << false;
    // Above 0 as a double, 0 as the file's single-precision real.
    QTest::newRow("speed 1e-50 (0 as a float)") << QByteArray("markSpeed=1e-50") << none << "markSpeed" << 1500.0f
                                                << true;
}

void TestPenFiles::valuesOutsideTheirRangeAreRefused()
{
    QFETCH(QByteArray, line);
    QFETCH(QVariantMap, settings);
    QFETCH(QString, key);
    QFETCH(float, expected);
    QFETCH(bool, refused);
    // The limits must be stored before readPen runs, since it checks the file's values against
    // them.
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        m_store->setParam(it.key(), it.value().toDouble());
    // The CO2 rows use this fiber path too: the range follows the laser type in the settings, not
    // the folder the file lies in.
    const QString path = m_app->filePath("markParam/param/fiber/default");
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A sound power=35 goes along with the value under test, to show that one bad key does not
    // spoil the rest. It is left out when power itself is tested, so that the key does not occur
    // twice.
    file.write("[PARAM]\n" + QByteArray(key == "power" ? "" : "power=35\n") + line + "\n");
    file.close();

    QString refusal;
    const PenFiles::PenMap pen = PenFiles::readPen(path, &refusal);
    QCOMPARE(pen.value(key).toFloat(), expected);
    if (key != "power")
        QCOMPARE(pen.value("power").toFloat(), 35.0f); // the sound values of the file stay
    // An empty text means that every value was accepted; rows with refused set need a text naming
    // the file and the key.
    QCOMPARE(refusal.isEmpty(), !refused);
    if (refused) {
        QVERIFY2(refusal.contains(QDir::toNativeSeparators(path)), qPrintable(refusal));
        QVERIFY2(refusal.contains(key + " = "), qPrintable(refusal));
    }
}

// What the user is told: a finite value too large for the file's
// single-precision reals is out of range (with the range), not "not finite";
// a file that holds no pen at all is said to be unread.
void TestPenFiles::refusalSaysWhy_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("neverSays");

    // says must occur in the refusal and neverSays must not, so each row also rules out the wrong
    // reason. Here the number is finite, so the range is quoted and the "not finite" wording is
    // excluded.
    QTest::newRow("markCount 1e300") << QByteArray("[PARAM]\nmarkCount=1e300\n")
                                     << "markCount = 1e300 超出范围（0 至 100000）" << "不是有限数值";
    QTest::newRow("power 1e308") << QByteArray("[PARAM]\npower=1e308\n") << "power = 1e308 超出范围（0 至 100）"
                                 << "不是有限数值";
    QTest::newRow("power inf") << QByteArray("[PARAM]\npower=inf\n") << "power = inf 不是有限数值" << "inf 超出范围";
    QTest::newRow("empty file") << QByteArray() << "未被读取（文件为空），使用默认参数" << "超出范围";
    QByteArray noise(300, '\0');
    // A fixed seed with wrapping 32-bit arithmetic gives the same bytes on each run, so a failure
    // can be repeated. Each byte is taken from bits 23 to 30 of the state.
    quint32 x = 12345;
    for (char& c : noise) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 23);
    }
    // Only the start of the message is compared, up to the opening bracket, which leaves open what
    // reason is given for such bytes.
    QTest::newRow("300 random bytes") << noise << "未被读取（" << "超出范围";
    QTest::newRow("no PARAM group") << QByteArray("[OTHER]\npower=35\n") << "未被读取（没有 [PARAM] 组的笔参数）"
                                    << "超出范围";
}

void TestPenFiles::refusalSaysWhy()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    QFETCH(QString, neverSays);
    const QString path = m_app->filePath("markParam/param/fiber/default");
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    QString refusal;
    const PenFiles::PenMap pen = PenFiles::readPen(path, &refusal);
    // No row holds an acceptable value in the [PARAM] group, so the full map has to equal the
    // defaults.
    QCOMPARE(pen, PenFiles::defaults());
    QVERIFY2(refusal.contains(QDir::toNativeSeparators(path)), qPrintable(refusal));
    QVERIFY2(refusal.contains(says), qPrintable(refusal));
    QVERIFY2(!refusal.contains(neverSays), qPrintable(refusal));
}

void TestPenFiles::writeReplacesWholeFile()
{
    const QString path = m_app->filePath("markParam/param/uv/tmpl");
    PenFiles::PenMap pen = PenFiles::defaults();
    pen.insert("freq", 30.5f);
    // writePen does not leave a missing key out of the file: it writes 0, and the reader then
    // finds that 0 instead of using its default of 2. A caller that wants to change only some keys
    // needs updateValues.
    pen.remove("markPoint");
    QVERIFY(PenFiles::writePen(path, pen));
    const PenFiles::PenMap back = PenFiles::readPen(path);
    QCOMPARE(back.value("freq").toFloat(), 30.5f);
    QCOMPARE(back.value("markPoint").toFloat(), 0.0f); // written as 0, not the reader's default
}

void TestPenFiles::updateKeepsOtherKeysAndLeavesNoTemporary()
{
    const QString path = m_app->filePath("markParam/param/fiber/default");
    PenFiles::PenMap pen = PenFiles::defaults();
    // 42 differs from the default of 100, so reading it back after the update proves that the key
    // was kept and not just filled in again.
    pen.insert("power", 42.0f);
    QVERIFY(PenFiles::writePen(path, pen));
    QVERIFY(PenFiles::updateValues(path, {{"jumpDelay", 123}, {"freq", 55}}));
    const PenFiles::PenMap back = PenFiles::readPen(path);
    QCOMPARE(back.value("power").toFloat(), 42.0f);
    QCOMPARE(back.value("jumpDelay").toFloat(), 123.0f);
    QCOMPARE(back.value("freq").toFloat(), 55.0f);
    // The folder may list the pen file alone; a working file left beside it would add a second
    // name.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{"default"});
}

void TestPenFiles::unwritableFolderLeavesFileAlone()
{
    // A root directory that can be written to is taken as the sign of a root user, for whom the
    // locked folder below would not block anything.
    if (QFileInfo(QDir::rootPath()).isWritable())
        QSKIP("running as root: folder permissions are not enforced");
    const QString dir = m_app->filePath("locked");
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + "/default";
    PenFiles::PenMap pen = PenFiles::defaults();
    QVERIFY(PenFiles::writePen(path, pen));
    // Only the folder loses its write permission, not the pen file in it. The false result below
    // therefore shows that writePen needs to write to the folder, not just to the existing file.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    pen.insert("power", 1.0f);
    QVERIFY(!PenFiles::writePen(path, pen));
    // Write permission is given back so that the folder's contents can be removed again after the
    // test.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Power is still the 100 of the first write, not the 1 of the failed one.
    QCOMPARE(PenFiles::readPen(path).value("power").toFloat(), 100.0f);
}

void TestPenFiles::buildMarkParam_data()
{
    QTest::addColumn<int>("laser");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("MOPA reads the fiber keys") << 3 << "FIBER_";
    // With an empty prefix the keys are looked up under plain MARK_PARAM/.
    QTest::newRow("YAG reads the bare group") << 4 << "";
}

void TestPenFiles::buildMarkParam()
{
    QFETCH(int, laser);
    QFETCH(QString, prefix);
    m_store->setParam("LASER/iLaserType", laser);
    const QString group = prefix + "MARK_PARAM/";
    // The fractions in these values show where they are cut: markSpeed and pulseWidth lose theirs,
    // while freq and power keep theirs through scaling.
    m_store->setParam(group + "markSpeed", 1500.7);
    m_store->setParam(group + "pulseWidth", 200.9);
    m_store->setParam(group + "freq", 30.5);
    m_store->setParam(group + "power", 45.5);
    m_store->setParam(group + "jumpSpeed", 4000);
    m_store->setParam(group + "laserOnDelay", -50);
    m_store->setParam("OTHER_MARK_PARAM/polygonDelay", 9); // another kind: not read

    const MarkDataList records = JobParams::buildMarkParam(110);
    // The records come in this fixed sequence, and the checks below pick them by index: 0 is the
    // mark speed, 8 the frequency, 10 the power.
    const QList<int> order{MarkOp::MarkSpeed, MarkOp::PulseWidth, MarkOp::LaserOnDelay, MarkOp::LaserOffDelay,
                           MarkOp::RepeatCount, MarkOp::JumpSpeed, MarkOp::MarkEndDelay, MarkOp::DotTime,
                           MarkOp::Frequency, MarkOp::JumpDelay, MarkOp::Power, MarkOp::PolygonDelay};
    QCOMPARE(records.size(), 12);
    for (int i = 0; i < 12; ++i)
        QCOMPARE(records.at(i).nCmd, order.at(i));
    // One opcode byte, then the value with its high byte first. The speed is cut to 1500 before
    // scaling: 1500 * 65535 / 110 = 893659, which is 0x0da2db. Scaling 1500.7 would give 894076.
    QCOMPARE(MarkData::toWire({records.at(0)}).toHex(), QByteArray("05000da2db"));
    QCOMPARE(MarkData::toWire({records.at(1)}).toHex(), QByteArray("060000" "00c8"));
    // -50 goes out as a 32-bit two's complement number.
    QCOMPARE(MarkData::toWire({records.at(2)}).toHex(), QByteArray("08ffffffce"));
    QCOMPARE(records.at(5).valueOf(), qint32(4000 * 65535.0 / 110));
    // Frequency is sent in thousandths (30.5 becomes 30500) and power in tenths (45.5 becomes
    // 455).
    QCOMPARE(records.at(8).valueOf(), 30500);
    QCOMPARE(records.at(10).valueOf(), 455);
    // polygonDelay was stored only under the other group, so its record is still sent, with 0
    // instead of 9.
    QCOMPARE(records.at(11).valueOf(), 0);
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the definition.
QTEST_MAIN(TestPenFiles)
#include "tst_penfiles.moc"
