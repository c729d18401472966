/*
 * Checks the settings store ParamManage against a real config.ini in a temporary folder, above all
 * that its cache and the file agree. The helpers open the file through a QSettings of their own,
 * so a test can see what is really on disk or change it behind the store's back. A test usually
 * sets the path, loads the file, attaches its signal spies and only then changes values, so
 * loading does not disturb the counts. Warnings that a step must log are announced just before
 * that step. Broken folders are made on purpose to see how failed reads and writes are handled.
 */
#include <QtTest>

#include "app/services/parammanage.h"
#include "common/testapp.h"

#include <cmath>

namespace {

// Ways the settings folder can be broken on disk.
enum class Folder { Normal, FolderIsFile, FileIsDirectory, Malformed };

// Prepares the parameter folder below the test folder; returns it with its "/".
QString prepareFolder(const TestAppFolder& app, Folder kind)
{
    // The three broken kinds fail at different points: the folder cannot exist, the file cannot be
    // opened, or the file opens but does not parse.
    switch (kind) {
    case Folder::Normal:
        return app.path();
    // A plain file already has the folder's name, so neither the folder nor a config.ini inside it
    // can be created. The QFile is closed when it goes out of scope, before the path is used.
    case Folder::FolderIsFile: {
        QFile file(app.filePath(QStringLiteral("notafolder")));
        file.open(QIODevice::WriteOnly);
        file.write("x");
        return file.fileName() + QLatin1Char('/');
    }
    // A directory cannot be opened as a file, so both reading and writing config.ini fail, while
    // its parent folder stays usable.
    case Folder::FileIsDirectory:
        QDir(app.path()).mkpath(QStringLiteral("config.ini"));
        return app.path();
    case Folder::Malformed: {
        QFile file(app.filePath(QStringLiteral("config.ini")));
        file.open(QIODevice::WriteOnly);
        // The length is passed explicitly because the bytes include NULs, at which a plain C
        // string would end.
        file.write(QByteArray("\x89PNG\r\n\x1a\n\0\0[\xff\xfe=\n[SYS\nlang\n", 24));
        return app.path();
    }
    }
    return app.path();
}

// Reads one value past the store's cache. A key that is not in the file gives an invalid QVariant.
// The folder must end in "/", since the file name is simply appended.
QVariant fileValue(const QString& folder, const QString& key)
{
    QSettings settings(folder + QStringLiteral("config.ini"), QSettings::IniFormat);
    return settings.value(key);
}

// The value is on disk when this returns, because QSettings writes its pending changes as it is
// destroyed.
void writeFileValue(const QString& folder, const QString& key, const QVariant& value)
{
    QSettings settings(folder + QStringLiteral("config.ini"), QSettings::IniFormat);
    settings.setValue(key, value);
}

} // namespace

// The macro specializes a Qt template and so must stand at global scope, outside the unnamed
// namespace that holds the enum.
Q_DECLARE_METATYPE(Folder)

class TestParamManage : public QObject
{
    Q_OBJECT
private slots:
    void writeOnceEmitOnce();
    void cacheOnlyThenWriteThrough();
    void changedLists();
    void isChanged_data();
    void isChanged();
    void motorPulses_data();
    void motorPulses();
    void realReadsBackAsText();
    void readOrDefault_data();
    void readOrDefault();
    void cacheAndFileAgree_data();
    void cacheAndFileAgree();
    void removeKeepsAgreement_data();
    void removeKeepsAgreement();
    void notStoredToldOnce();
    void laserValuesCheckedWhenRead_data();
    void laserValuesCheckedWhenRead();
    void badFileLoadsDefaults_data();
    void badFileLoadsDefaults();
    void exportImport();
    void nonAsciiWrittenAsUtf8_data();
    void nonAsciiWrittenAsUtf8();
};

// Setting a value that the cache already holds must do nothing. The file serves as the witness: it
// is changed to 7 after the first set, and a second write of 3 would overwrite that.
void TestParamManage::writeOnceEmitOnce()
{
    TestAppFolder app;
    ParamManage store;
    store.setParamPath(app.path());
    store.readParamFromFile();
    QSignalSpy spy(&store, &ParamManage::paramChanged);

    store.setParam(QStringLiteral("MARK/markMode"), 3.0);
    QCOMPARE(fileValue(app.path(), "MARK/markMode").toInt(), 3);
    // Changed behind the store's back: an unchanged set must not touch the file.
    writeFileValue(app.path(), "MARK/markMode", 7);
    store.setParam(QStringLiteral("MARK/markMode"), 3.0);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("MARK/markMode"));
    QCOMPARE(fileValue(app.path(), "MARK/markMode").toInt(), 7);
    // Creating a store is enough to make it the one the static getter returns.
    QCOMPARE(ParamManage::getParamManage(), &store);
}

// setTmpParam changes the cache and lists the key as changed, but neither writes nor signals. The
// setParam that follows compares with the cache, finds 5 already there and does nothing, so the
// file keeps its 1. A value set temporarily is therefore not stored by setting the same value
// again.
void TestParamManage::cacheOnlyThenWriteThrough()
{
    TestAppFolder app;
    writeFileValue(app.path(), "MARK/markMode", 1);
    ParamManage store;
    store.setParamPath(app.path());
    store.readParamFromFile();
    QSignalSpy spy(&store, &ParamManage::paramChanged);

    store.setTmpParam(QStringLiteral("MARK/markMode"), 5.0);
    store.setParam(QStringLiteral("MARK/markMode"), 5.0);
    store.setTmpParam(QStringLiteral("FILE/strName"), QStringLiteral("a.bwf"));
    store.setParam(QStringLiteral("FILE/strName"), QStringLiteral("a.bwf"));

    QCOMPARE(spy.count(), 0);
    QCOMPARE(store.readParam("MARK/markMode").toInt(), 5);
    QCOMPARE(fileValue(app.path(), "MARK/markMode").toInt(), 1);
    QVERIFY(!fileValue(app.path(), "FILE/strName").isValid());
    QCOMPARE(store.getKeyChangedList(), QStringList({"MARK/markMode", "FILE/strName"}));
}

void TestParamManage::changedLists()
{
    TestAppFolder app;
    ParamManage store;
    store.setParamPath(app.path());
    store.readParamFromFile();

    store.setParam(QStringLiteral("LENS/iLensType"), 2.0);
    store.setParam(QStringLiteral("LENS/iLensSize"), 110.0);
    store.setParam(QStringLiteral("MOTOR/motorType"), 1.0);
    store.setParam(QStringLiteral("LENS/iLensType"), 3.0);
    // Keys are listed in the order of their first change and only once: iLensType, set to 2 and
    // then to 3, keeps its first place. The main keys are the parts before the slash, also without
    // repeats.
    QCOMPARE(store.getKeyChangedList(), QStringList({"LENS/iLensType", "LENS/iLensSize", "MOTOR/motorType"}));
    QCOMPARE(store.getMainKeyChangedList(), QStringList({"LENS", "MOTOR"}));

    // Reading through readConfigParam also takes the key off the changed list; the plain readParam
    // used elsewhere leaves the list alone.
    QCOMPARE(store.readConfigParam("LENS/iLensType").toInt(), 3);
    QCOMPARE(store.getKeyChangedList(), QStringList({"LENS/iLensSize", "MOTOR/motorType"}));

    // Loading starts the list afresh. The 110 is still there afterwards because setParam had
    // written it to the file.
    store.readParamFromFile();
    QVERIFY(store.getKeyChangedList().isEmpty());
    QCOMPARE(store.readParam("LENS/iLensSize").toInt(), 110);
}

void TestParamManage::isChanged_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("changed");
    QTest::newRow("group") << "LENS" << true;
    QTest::newRow("key name") << "iLensSize" << true;
    // The match is a plain, case-sensitive search in the whole key: "NS/iL" lies across the slash
    // in "LENS/iLensSize".
    QTest::newRow("across the slash") << "NS/iL" << true;
    QTest::newRow("other letter case") << "lens" << false;
    QTest::newRow("unchanged group") << "MARK" << false;
}

void TestParamManage::isChanged()
{
    QFETCH(QString, text);
    QFETCH(bool, changed);
    TestAppFolder app;
    ParamManage store;
    store.setParamPath(app.path());
    // Nothing is loaded first: a store that only knows its path can already take and list a
    // change.
    store.setParam(QStringLiteral("LENS/iLensSize"), 110.0);
    QCOMPARE(store.isChanged(text), changed);
}

void TestParamManage::motorPulses_data()
{
    QTest::addColumn<QVariantMap>("keys");
    QTest::addColumn<double>("motor1");
    QTest::addColumn<double>("motor2");
    const double pi = 3.14159265358979323846;
    // Pulses per millimetre are the pulses of one turn divided by the circumference. Without a
    // stored diameter 30 is used: 3200 / (30 × pi) is about 33.95.
    QTest::newRow("type 1, no diameter")
        << QVariantMap{{"MOTOR/motorType", 1}, {"MOTOR/motor1PerPulse", 3200}} << 3200 / (30 * pi) << 0.0;
    // The motor type chooses which keys count. The 9 stored for type 1 must be ignored, and 1000 /
    // (20 × pi) gives about 15.92.
    QTest::newRow("type 3 with diameter")
        << QVariantMap{{"MOTOR/motorType", 3}, {"MOTOR/motor3PerPulse", 1000}, {"MOTOR/motor3Diameter", 20.0},
                       {"MOTOR/motor1PerPulse", 9}}
        << 1000 / (20 * pi) << 0.0;
    // Type 4 takes its pulses per millimetre as stored, with no circumference involved. The second
    // motor has a key of its own and gives 0 in the rows that lack it.
    QTest::newRow("type 4 uses its own value")
        << QVariantMap{{"MOTOR/motorType", 4}, {"MOTOR/motor4PulseMM", 12.5}, {"MOTOR/motor2PulseMM", 400}}
        << 12.5 << 400.0;
    // With no pulses stored the result is 0, not an error, so callers have to expect a zero.
    QTest::newRow("pulses missing") << QVariantMap{{"MOTOR/motorType", 1}} << 0.0 << 0.0;
}

void TestParamManage::motorPulses()
{
    QFETCH(QVariantMap, keys);
    QFETCH(double, motor1);
    QFETCH(double, motor2);
    TestAppFolder app;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        writeFileValue(app.path(), it.key(), it.value());
    ParamManage store;
    store.setParamPath(app.path());
    store.readParamFromFile();
    // A quotient by pi is not exact, so a small difference is allowed; the second motor's values
    // are passed on as stored and can be compared directly.
    QVERIFY(qAbs(store.getMotor1PulseMM() - motor1) < 1e-4);
    QCOMPARE(double(store.getMotor2PulseMM()), motor2);
}

void TestParamManage::readOrDefault_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored"); // invalid: not in the file
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("absent, with a fallback") << "SYS/MagicCode" << QVariant() << QVariant(QStringLiteral("wopa584"));
    // An empty text in the file is a stored value, unlike a missing key, and must not be replaced
    // by the fallback.
    QTest::newRow("stored empty wins") << "SYS/MagicCode" << QVariant(QString()) << QVariant(QString());
    // Values loaded from an INI file come back as text, so the number 9100 is expected as the
    // string "9100".
    QTest::newRow("stored value wins") << "LINK/iTcpPort" << QVariant(9100) << QVariant(QStringLiteral("9100"));
    QTest::newRow("absent, no default") << "MARK/markMode" << QVariant() << QVariant();
    // Defaults that only the configuration defaults write never come back
    // for a key the file lacks.
    QTest::newRow("absent, written default only") << "SYS/KeyMoveObjStep" << QVariant() << QVariant();
    QTest::newRow("absent, filled pattern") << "MOTOR/motor1Diameter" << QVariant() << QVariant();
    QTest::newRow("unknown key") << "NOPE/nothing" << QVariant() << QVariant();
}

void TestParamManage::readOrDefault()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);
    TestAppFolder app;
    if (stored.isValid())
        writeFileValue(app.path(), key, stored);
    ParamManage store;
    store.setParamPath(app.path());
    store.readParamFromFile();
    const QVariant value = store.readParamOrDefault(key);
    // Validity is compared on its own because an invalid value and an empty text both turn into an
    // empty string, which the next line could not tell apart.
    QCOMPARE(value.isValid(), expected.isValid());
    QCOMPARE(value.toString(), expected.toString());
    // The plain read keeps reporting what the file holds.
    QCOMPARE(store.readParam(key).isValid(), stored.isValid());
}

// The first store is destroyed before the second one loads, so the value can only have come
// through the text in the file. All ten decimals must survive the trip.
void TestParamManage::realReadsBackAsText()
{
    TestAppFolder app;
    {
        ParamManage store;
        store.setParamPath(app.path());
        store.setParam(QStringLiteral("PREVIEW/fRedLaserScaleX"), 0.1234567891);
    }
    ParamManage restarted;
    restarted.setParamPath(app.path());
    restarted.readParamFromFile();
    const QVariant value = restarted.readParam(QStringLiteral("PREVIEW/fRedLaserScaleX"));
    QCOMPARE(value.toString(), QStringLiteral("0.1234567891"));
    QCOMPARE(value.toDouble(), 0.1234567891);
    QVERIFY(!restarted.readParam(QStringLiteral("PREVIEW/never")).isValid());
    // A missing key gives an invalid value, which converts to 0; a caller that must tell it from a
    // stored 0 has to ask isValid().
    QCOMPARE(restarted.readParam(QStringLiteral("PREVIEW/never")).toInt(), 0);
}

void TestParamManage::cacheAndFileAgree_data()
{
    QTest::addColumn<Folder>("folder");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("loadWarns");
    QTest::addColumn<bool>("written");
    QTest::newRow("normal") << Folder::Normal << "ZH_CN" << false << true;
    // In an INI file an unquoted comma separates the items of a list, so this text comes back
    // whole only if it is written in quotes.
    QTest::newRow("text with a comma") << Folder::Normal << "a,b.bwf" << false << true;
    // No warning on loading here: a config.ini that is simply not there counts as a first start,
    // and only the writes fail.
    QTest::newRow("folder cannot be made") << Folder::FolderIsFile << "ZH_CN" << false << false;
    QTest::newRow("config.ini is a folder") << Folder::FileIsDirectory << "ZH_CN" << true << false;
    // A file that does not parse is reported on loading but does not block the store; the next
    // write puts a readable one in its place.
    QTest::newRow("malformed file is rewritten") << Folder::Malformed << "ZH_CN" << true << true;
}

// A write-through that fails must leave the cache as the file is, and say nothing.
void TestParamManage::cacheAndFileAgree()
{
    QFETCH(Folder, folder);
    QFETCH(QString, value);
    QFETCH(bool, loadWarns);
    QFETCH(bool, written);
    TestAppFolder app;
    const QString path = prepareFolder(app, folder);
    ParamManage store;
    store.setParamPath(path);
    // ignoreMessage has to come before the call that logs. It also fails the test if the message
    // never arrives, so it demands the warning as well as hiding it.
    if (loadWarns)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("config.ini"));
    store.readParamFromFile();
    QSignalSpy spy(&store, &ParamManage::paramChanged);

    if (!written) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be written.*SYS/lang"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be written.*SYS/fScale"));
    }
    store.setParam(QStringLiteral("SYS/lang"), value);
    store.setParam(QStringLiteral("SYS/fScale"), 2.5);

    // Both sets go through or neither does: a failed one sends no paramChanged and leaves no entry
    // in the changed list.
    QCOMPARE(spy.count(), written ? 2 : 0);
    QCOMPARE(store.readParam("SYS/lang").toString(), fileValue(path, "SYS/lang").toString());
    // Agreement alone would also hold if cache and file were wrong together, so the value itself
    // is checked too: the new one if written, otherwise empty.
    QCOMPARE(store.readParam("SYS/lang").toString(), written ? value : QString());
    QCOMPARE(store.readParam("SYS/fScale").toString(), fileValue(path, "SYS/fScale").toString());
    QCOMPARE(store.getKeyChangedList().size(), written ? 2 : 0);
}

void TestParamManage::removeKeepsAgreement_data()
{
    QTest::addColumn<bool>("writable");
    QTest::newRow("writable") << true;
    QTest::newRow("config.ini replaced by a folder") << false;
}

void TestParamManage::removeKeepsAgreement()
{
    QFETCH(bool, writable);
    TestAppFolder app;
    writeFileValue(app.path(), "DXF/hatchToPath", 1);
    writeFileValue(app.path(), "DXF/fTolerance", 0.5);
    writeFileValue(app.path(), "MARK/markMode", 2);
    ParamManage store;
    store.setParamPath(app.path());
    store.readParamFromFile();
    // The file is replaced only after loading, so the keys are in the cache when the removal finds
    // that it cannot change the disk.
    if (!writable) {
        QFile::remove(app.filePath("config.ini"));
        QDir(app.path()).mkpath(QStringLiteral("config.ini"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not removed"));
    }

    // A name without a slash stands for the whole group: both DXF keys go, while MARK stays.
    store.removeParam(QStringLiteral("DXF"));

    // When the file could not be changed the keys stay in the cache as well, or they would be back
    // at the next start without notice.
    QCOMPARE(store.isKeyExist("DXF/hatchToPath"), !writable);
    QCOMPARE(store.isKeyExist("DXF/fTolerance"), !writable);
    QVERIFY(store.isKeyExist("MARK/markMode"));
    if (writable) {
        QVERIFY(!fileValue(app.path(), "DXF/hatchToPath").isValid());
        QCOMPARE(fileValue(app.path(), "MARK/markMode").toInt(), 2);
    }
}

// A store that cannot reach the disk says so once for a run of failures
// (a settings page stores many keys), with the first reason, and again
// for a failure after a write has gone through.
// Laser limits and preview values are numbers the machine is given: each is
// checked against the source's own range as the file is read. A faulty one
// is replaced in the cache, with a line for the user; the file keeps it.
void TestParamManage::laserValuesCheckedWhenRead_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("used");
    QTest::addColumn<QString>("told"); // empty: nothing to tell

    // A limit that is out of range is moved to the nearer end of its range: 1000000000 becomes
    // 300, and further down -1 becomes 0 and 150 becomes 100.
    QTest::newRow("CO2 max 1000000000 kHz") << "LASER/iCO2MaxFreq" << "1000000000" << 300.0
                                            << "LASER/iCO2MaxFreq = 1000000000 超出范围（0 至 300），已改用 300";
    // The ends belong to the range: 2000 is accepted without a word, 2001 in the next row is not.
    QTest::newRow("fiber max 2000 kHz") << "LASER/iIPGMaxFreq" << "2000" << 2000.0 << "";
    QTest::newRow("fiber max 2001 kHz") << "LASER/iIPGMaxFreq" << "2001" << 2000.0 << "超出范围（0 至 2000）";
    QTest::newRow("UV min -1") << "LASER/iUVMinFreq" << "-1" << 0.0 << "超出范围（0 至 500），已改用 0";
    QTest::newRow("blue max power 150 %") << "LASER/iBlueMaxPower" << "150" << 100.0 << "已改用 100";
    // Preview values are treated differently from the limits: a faulty one falls back to its
    // default and not to the nearer end. Both 1000 and -5 become 5, where clamping would give 100
    // and 0.
    QTest::newRow("preview power 1000 %") << "LASER/iBluePreviewPower" << "1000" << 5.0
                                          << "LASER/iBluePreviewPower = 1000 超出范围（0 至 100），已改用 5";
    QTest::newRow("preview power -5") << "LASER/iBluePreviewPower" << "-5" << 5.0 << "超出范围";
    QTest::newRow("preview power text") << "LASER/iBluePreviewPower" << "strong" << 5.0
                                        << "LASER/iBluePreviewPower = strong 不是数值，已改用 5";
    QTest::newRow("preview power 12") << "LASER/iBluePreviewPower" << "12" << 12.0 << "";
    QTest::newRow("preview freq 100000 kHz") << "LASER/iBluePreviewFreq" << "100000" << 10.0
                                             << "LASER/iBluePreviewFreq = 100000 超出范围（0 至 100），已改用 10";
    QTest::newRow("preview freq -1") << "LASER/iBluePreviewFreq" << "-1" << 10.0 << "超出范围";
    // "inf" can be parsed as a floating-point number, but is reported as not being one, since only
    // finite values are of use.
    QTest::newRow("preview freq inf") << "LASER/iBluePreviewFreq" << "inf" << 10.0 << "不是数值";
    // Keys without a known range are passed through unchecked, however large the value.
    QTest::newRow("a key without a range") << "LENS/fScaleX" << "1e9" << 1e9 << "";
}

void TestParamManage::laserValuesCheckedWhenRead()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(double, used);
    QFETCH(QString, told);
    TestAppFolder app;
    // The file is written byte by byte and not through QSettings, so that it can be compared
    // exactly at the end. For the first row this gives "[LASER]", then "iCO2MaxFreq=1000000000".
    const QByteArray text = "[" + key.section('/', 0, 0).toUtf8() + "]\n" + key.section('/', 1).toUtf8() + "="
                            + stored.toUtf8() + "\n";
    QFile file(app.filePath(QStringLiteral("config.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    ParamManage store;
    store.setParamPath(app.path());
    if (!told.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(key)));
    store.readParamFromFile();
    bool ok = false;
    QCOMPARE(store.readParam(key).toDouble(&ok), used);
    QVERIFY(ok);
    const QStringList lines = store.replacedValues();
    if (told.isEmpty()) {
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join('\n')));
    } else {
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(told), qPrintable(lines.first()));
    }
    // Not a change of the user's: nothing listed, and the file as it was.
    QVERIFY(store.getKeyChangedList().isEmpty());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), text);
}

// Follows one run of failures and the next: two failed sets and a failed removal give a single
// signal, a write that succeeds ends the run, and the failure after it gives the second signal.
// The log, unlike the signal, gets its warnings for each failed call.
void TestParamManage::notStoredToldOnce()
{
    TestAppFolder app;
    ParamManage store;
    store.setParamPath(app.path());
    store.readParamFromFile();
    QSignalSpy told(&store, &ParamManage::paramNotStored);
    // The directory is made after loading, so that loading itself gives no warning and only the
    // writes fail.
    QDir(app.path()).mkpath(QStringLiteral("config.ini"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("无法写入"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be written.*SYS/lang"));
    store.setParam(QStringLiteral("SYS/lang"), QStringLiteral("EN_US"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("无法写入"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be written.*SYS/fScale"));
    store.setParam(QStringLiteral("SYS/fScale"), 2.5);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("无法写入"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not removed"));
    store.removeParam(QStringLiteral("SYS"));
    QCOMPARE(told.count(), 1);
    QVERIFY2(told.first().first().toString().contains(QStringLiteral("config.ini")),
             qPrintable(told.first().first().toString()));

    QVERIFY(QDir(app.path()).rmdir(QStringLiteral("config.ini")));
    // This is the value that failed before. It is written now because the failed set did not stay
    // in the cache; otherwise it would count as unchanged and the run of failures would not end.
    store.setParam(QStringLiteral("SYS/lang"), QStringLiteral("EN_US"));
    QCOMPARE(told.count(), 1);
    QFile::remove(app.filePath(QStringLiteral("config.ini")));
    QDir(app.path()).mkpath(QStringLiteral("config.ini"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("无法写入"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be written.*SYS/lang"));
    // The value must differ from the EN_US just stored: an unchanged set would not try to write
    // and so could not fail.
    store.setParam(QStringLiteral("SYS/lang"), QStringLiteral("ZH_CN"));
    QCOMPARE(told.count(), 2);
}

void TestParamManage::badFileLoadsDefaults_data()
{
    QTest::addColumn<Folder>("folder");
    QTest::addColumn<bool>("logged");
    // The test folder holds no config.ini at this point, so this is the case of a first start,
    // which logs nothing.
    QTest::newRow("missing") << Folder::Normal << false;
    QTest::newRow("malformed") << Folder::Malformed << true;
    QTest::newRow("unreadable") << Folder::FileIsDirectory << true;
}

void TestParamManage::badFileLoadsDefaults()
{
    QFETCH(Folder, folder);
    QFETCH(bool, logged);
    TestAppFolder app;
    ParamManage store;
    store.setParamPath(prepareFolder(app, folder));
    if (logged)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("config.ini"));
    store.readParamFromFile();
    // Whatever was wrong with the file, loading ends with these keys unset, and their conversions
    // give an empty text, 0 and false.
    QCOMPARE(store.readParam("SYS/lang").toString(), QString());
    QCOMPARE(store.readParam("MARK/markMode").toInt(), 0);
    QCOMPARE(store.readParam("FILE/openLastFile").toBool(), false);
}

void TestParamManage::exportImport()
{
    TestAppFolder app;
    writeFileValue(app.path(), "LENS/iLensSize", 110);
    writeFileValue(app.path(), "LENS/iLensType", 1);
    writeFileValue(app.path(), "MARK/markMode", 2);
    ParamManage store;
    store.setParamPath(app.path());
    store.readParamFromFile();

    const QString exported = app.filePath("export.ini");
    {
        // The inner scope destroys this QSettings, and so writes its key to disk, before the
        // export opens the same file.
        QSettings target(exported, QSettings::IniFormat);
        target.setValue("GRBL/kept", 1);
    }
    // The export merges into an existing file: the listed group is added, keys already there such
    // as GRBL/kept remain, and groups that were not asked for stay out.
    store.exportParam(exported, {QStringLiteral("LENS")});
    QSettings out(exported, QSettings::IniFormat);
    QCOMPARE(out.value("LENS/iLensSize").toInt(), 110);
    QCOMPARE(out.value("LENS/iLensType").toInt(), 1);
    QCOMPARE(out.value("GRBL/kept").toInt(), 1);
    QVERIFY(!out.contains("MARK/markMode"));

    QSettings in(app.filePath("import.ini"), QSettings::IniFormat);
    in.setValue("LENS/iLensSize", 110);
    in.setValue("MARK/markMode", 6);
    // The object stays alive, so its values must be pushed to disk by hand before the store reads
    // the file by name.
    in.sync();
    QSignalSpy spy(&store, &ParamManage::paramChanged);
    // An import behaves like setting each key in turn: iLensSize is 110 already and stays silent,
    // while markMode goes from 2 to 6, giving one signal and a write to config.ini.
    store.importParam(in.fileName());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("MARK/markMode"));
    QCOMPARE(fileValue(app.path(), "MARK/markMode").toInt(), 6);
}

void TestParamManage::nonAsciiWrittenAsUtf8_data()
{
    QTest::addColumn<bool>("exported");
    QTest::newRow("config.ini") << false;
    QTest::newRow("exported settings") << true;
}

void TestParamManage::nonAsciiWrittenAsUtf8()
{
    // Other programs (Python's configparser among them) read the file as
    // UTF-8: the bytes must be the text's UTF-8, not Qt's escapes.
    QFETCH(bool, exported);
    TestAppFolder app;
    ParamManage store;
    store.setParamPath(app.path());
    store.readParamFromFile();
    const QString text = QStringLiteral("激光 Ä");
    store.setParam(QStringLiteral("SYS/name"), text);
    QString path = store.configFilePath();
    if (exported) {
        path = app.filePath("export.ini");
        store.exportParam(path, {QStringLiteral("SYS")});
    }
    // The file is read as raw bytes, since reading it through QSettings would turn escapes back
    // into text and hide the difference this test is about.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY2(bytes.contains("name=" + text.toUtf8()), bytes.constData());
    ParamManage again;
    again.setParamPath(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    // The store always loads a file named config.ini, so only that one can be read back through
    // it; for the exported file the check on the bytes has to do.
    if (!exported) {
        again.readParamFromFile();
        QCOMPARE(again.readParam(QStringLiteral("SYS/name")).toString(), text);
    }
}

QTEST_MAIN(TestParamManage)
#include "tst_parammanage.moc"
