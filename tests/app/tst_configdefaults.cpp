/*
 * Runs ConfigDefaults::complete on small ini files in temporary folders and reads the outcome back
 * from disk. Each row of the first table gives the text stored beforehand, the values and missing
 * keys expected afterwards, and some exact lines of the file. The test then calls complete again
 * and checks that a finished file is not rewritten. A second table puts obstacles in the way of
 * the path and checks the reported failure.
 */
#include <QtTest>

#include <sys/stat.h>

#include "app/services/configdefaults.h"

namespace {

// What a fresh file holds afterwards: the motor block (motor 2, 3 and 4), the
// lens and preview keys of both lens types, and the single keys.
QVariantMap freshDefaults()
{
    // The C++ type of each value matters, because the test converts the stored text to this type
    // before comparing: 5.0 is compared as a double, 100 as an int.
    QVariantMap m{{"MOTOR/motorType", 1}, {"LENS/iLensType", 1},
                  {"SYS/KeyMoveObjStep", 5.0}, {"SYS/CtrlKeyMoveObjStep", 1.0},
                  {"SYS/ShiftKeyMoveObjStep", 20.0}, {"SYS/EnableScanWiFi", 0},
                  {"MAIN/connectType", 2}, {"GRBL/grblMoveStep", 100}};
    for (int motor : {2, 3, 4}) {
        const QString p = QStringLiteral("MOTOR/motor%1").arg(motor);
        m.insert(p + "Diameter", 1.6);
        m.insert(p + "PerPulse", 10000);
        m.insert(p + "MaxSpeed", 20000);
        m.insert(p + "MinSpeed", 10000);
        m.insert(p + "StepTime", 100);
        m.insert(p + "ReturnSpeed", 20000);
        m.insert(p + "PulseMM", 2000);
    }
    // Both lens types are expected in full, although iLensType selects only type 1.
    for (int lens : {1, 2}) {
        const QString l = QStringLiteral("LENSTYPE%1_LENS/").arg(lens);
        m.insert(l + "bMirrorX", true);
        m.insert(l + "bMirrorY", true);
        m.insert(l + "bXYSwap", false);
        for (const char* k : {"fDistorX", "fDistorY", "fOrthoX", "fOrthoY", "fScaleX", "fScaleY", "fTrapezoidX",
                              "fTrapezoidY"})
            m.insert(l + k, 1.0);
        m.insert(l + "iLensSize", 100);
        m.insert(l + "iMarkFreq", 90);
        m.insert(l + "iMarkPower", 90);
        m.insert(l + "iMarkSpeed", 900);
        m.insert(l + "iRectSize", 100);
        m.insert(l + "fLenOffsetX", 0);
        const QString p = QStringLiteral("LENSTYPE%1_PREVIEW/").arg(lens);
        m.insert(p + "fRedLaserOffsetX", 0.0);
        m.insert(p + "fRedLaserOffsetY", 0.0);
        m.insert(p + "fRedLaserScaleX", 1.0);
        m.insert(p + "fRedLaserScaleY", 1.0);
    }
    return m;
}

// Gives the raw bytes, since QSettings would hide how a value is spelled in the file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A rewrite replaces the file, so a new inode or time shows any write.
QByteArray stamp(const QString& path)
{
    // The nanoseconds are part of the stamp, so two writes within the same second still differ. If
    // stat fails, the stamp is empty.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArray();
    return QByteArray::number(qulonglong(st.st_ino)) + ' ' + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.'
           + QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data, so the two names of
// a pair must change together.
class TestConfigDefaults : public QObject
{
    Q_OBJECT
private slots:
    void complete_data();
    void complete();
    void writeFailure_data();
    void writeFailure();
};

void TestConfigDefaults::complete_data()
{
    QTest::addColumn<QByteArray>("stored");      // null: no file at all
    QTest::addColumn<QVariantMap>("expected");   // key -> value, compared in the value's type
    // Keys that must not exist after the run.
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QStringList>("lines");      // lines of the file text, exactly

    // The default QByteArray is null, so the test creates no file and the whole set of defaults
    // must appear.
    QTest::newRow("no file") << QByteArray() << freshDefaults()
                             << QStringList{"MOTOR/motor1Diameter", "MOTOR/motor1PulseMM", "LENSTYPE1_LENS/fLenOffsetY",
                                            "LENSTYPE0_LENS/iLensSize", "LENS/iLensSize"}
                             // Switches and the X lens offset are integers in the file.
                             << QStringList{"bMirrorX=1", "bMirrorY=1", "bXYSwap=0", "fLenOffsetX=0",
                                            "motor2Diameter=1.6", "[LENSTYPE2_PREVIEW]"};

    // Type 0 triggers the motor block. Motor 2 keeps its stored diameter 3.2 and PulseMM 500 and
    // gains only what it lacks, such as PerPulse 10000. Motors 3 and 4 are overwritten: 9 becomes
    // 1.6, 77 becomes 2000 and 5 becomes 20000.
    QTest::newRow("motorType 0 with user values")
        << QByteArray("[MOTOR]\nmotorType=0\nmotor2Diameter=3.2\nmotor2PulseMM=500\n"
                      "motor3Diameter=9\nmotor3PulseMM=77\nmotor4MaxSpeed=5\n")
        << QVariantMap{{"MOTOR/motorType", 1},      {"MOTOR/motor2Diameter", 3.2}, {"MOTOR/motor2PulseMM", 500},
                       {"MOTOR/motor2PerPulse", 10000}, {"MOTOR/motor3Diameter", 1.6}, {"MOTOR/motor3PulseMM", 2000},
                       {"MOTOR/motor4MaxSpeed", 20000}}
        << QStringList{"MOTOR/motor1Diameter"} << QStringList{"motorType=1"};

    // Text that is not a number counts like type 0, so the motor block is written and the type
    // becomes 1.
    QTest::newRow("motorType no number") << QByteArray("[MOTOR]\nmotorType=abc\n")
                                         << QVariantMap{{"MOTOR/motorType", 1}, {"MOTOR/motor4StepTime", 100}}
                                         << QStringList() << QStringList();

    // A type other than 0 blocks the motor defaults even when no motor key exists. The lens type
    // is handled separately and still gets its default.
    QTest::newRow("motorType 4, no motor keys")
        << QByteArray("[MOTOR]\nmotorType=4\n") << QVariantMap{{"MOTOR/motorType", 4}, {"LENS/iLensType", 1}}
        << QStringList{"MOTOR/motor2Diameter", "MOTOR/motor2PulseMM", "MOTOR/motor3PerPulse", "MOTOR/motor4PulseMM"}
        << QStringList();

    // Unlike motor 2, a lens keeps none of its stored values here: scale 1.02 returns to 1.0, size
    // 300 to 100 and the mirror switch 0 to true. This covers both lens types, whichever was in
    // use.
    QTest::newRow("iLensType 0 with a calibrated lens")
        << QByteArray("[LENS]\niLensType=0\n[LENSTYPE1_LENS]\nfScaleX=1.02\niLensSize=300\nbMirrorX=0\n"
                      "[LENSTYPE2_LENS]\nfTrapezoidY=0.97\n[LENSTYPE2_PREVIEW]\nfRedLaserOffsetX=2.5\n")
        << QVariantMap{{"LENS/iLensType", 1},
                       {"LENSTYPE1_LENS/fScaleX", 1.0},
                       {"LENSTYPE1_LENS/iLensSize", 100},
                       {"LENSTYPE1_LENS/bMirrorX", true},
                       {"LENSTYPE2_LENS/fTrapezoidY", 1.0},
                       {"LENSTYPE2_LENS/iLensSize", 100},
                       {"LENSTYPE2_PREVIEW/fRedLaserOffsetX", 0.0}}
        << QStringList{"LENSTYPE1_LENS/fLenOffsetY"} << QStringList{"iLensType=1"};

    // Type 2 blocks the lens and preview defaults for both lens types, while missing single keys
    // are still added.
    QTest::newRow("iLensType 2 without its lens keys")
        << QByteArray("[LENS]\niLensType=2\n") << QVariantMap{{"LENS/iLensType", 2}, {"MAIN/connectType", 2}}
        << QStringList{"LENSTYPE2_LENS/iLensSize", "LENSTYPE1_LENS/iLensSize", "LENSTYPE2_PREVIEW/fRedLaserScaleX"}
        << QStringList();

    // For single keys, presence decides and not the value: the empty KeyMoveObjStep stays empty,
    // and only the two missing step keys are filled in.
    QTest::newRow("present single keys keep their values")
        << QByteArray("[SYS]\nKeyMoveObjStep=\nEnableScanWiFi=1\n[MAIN]\nconnectType=3\n[GRBL]\ngrblMoveStep=7\n")
        << QVariantMap{{"SYS/KeyMoveObjStep", QString()}, {"SYS/CtrlKeyMoveObjStep", 1.0},
                       {"SYS/ShiftKeyMoveObjStep", 20.0}, {"SYS/EnableScanWiFi", 1},
                       {"MAIN/connectType", 3}, {"GRBL/grblMoveStep", 7}}
        << QStringList() << QStringList{"KeyMoveObjStep="};

    QTest::newRow("complete file")
        << QByteArray("[MOTOR]\nmotorType=1\n[LENS]\niLensType=1\n[SYS]\nKeyMoveObjStep=2\nCtrlKeyMoveObjStep=1\n"
                      "ShiftKeyMoveObjStep=20\nEnableScanWiFi=0\n[MAIN]\nconnectType=2\n[GRBL]\ngrblMoveStep=100\n")
        << QVariantMap{{"SYS/KeyMoveObjStep", 2.0}}
        << QStringList{"MOTOR/motor2Diameter", "LENSTYPE1_LENS/iLensSize"} << QStringList();
}

void TestConfigDefaults::complete()
{
    QFETCH(QByteArray, stored);
    QFETCH(QVariantMap, expected);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    // Null and empty differ here: an empty but non-null array would create an empty file.
    if (!stored.isNull()) {
        // The file closes at the end of this block, so its bytes are on disk before complete reads
        // them.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stored);
    }

    const ConfigDefaults::Result result = ConfigDefaults::complete(path);
    QVERIFY(result.ok);
    QVERIFY(result.reason.isEmpty());

    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(settings.contains(it.key()), qPrintable(it.key()));
        QVariant value = settings.value(it.key());
        // Ini values come back as strings, so "1.6" must become the double 1.6 and "1" the bool
        // true before the comparison. Text that does not convert fails here with the key's name.
        QVERIFY2(value.convert(it.value().userType()), qPrintable(it.key()));
        QCOMPARE(value, it.value());
    }
    for (const QString& key : absent)
        QVERIFY2(!settings.contains(key), qPrintable(key));
    // Splitting makes each check match a whole line, so "motorType=1" would not be satisfied by
    // "motorType=10".
    const QList<QByteArray> text = readAll(path).split('\n');
    for (const QString& line : lines)
        QVERIFY2(text.contains(line.toUtf8()), qPrintable(line));

    // The blocks are one-shot and the single keys are now present: a second
    // run leaves the file alone.
    const QByteArray before = readAll(path);
    const QByteArray stampBefore = stamp(path);
    // Lets the clock move on, so that a rewrite would get a later time even if the inode stayed
    // the same.
    QTest::qWait(5);
    QVERIFY(ConfigDefaults::complete(path).ok);
    QCOMPARE(stamp(path), stampBefore);
    QCOMPARE(readAll(path), before);
}

void TestConfigDefaults::writeFailure_data()
{
    QTest::addColumn<bool>("folderInPlaceOfFile");
    // Both obstacles work even when the tests run as root, whom file permissions would not stop.
    // In the second row the parent of config.ini is a plain file, so the folder cannot be created.
    QTest::newRow("config.ini is a folder") << true;
    QTest::newRow("settings folder is a file") << false;
}

// The file cannot be written: the reason names it, and nothing is left behind.
void TestConfigDefaults::writeFailure()
{
    QFETCH(bool, folderInPlaceOfFile);
    QTemporaryDir dir;
    QString path;
    if (folderInPlaceOfFile) {
        path = dir.filePath("config.ini");
        QVERIFY(QDir(dir.path()).mkdir("config.ini"));
    } else {
        QFile blocker(dir.filePath("params"));
        // Opening for writing creates the empty file "params", which takes the place of the
        // settings folder.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        path = dir.filePath("params/config.ini");
    }

    const ConfigDefaults::Result result = ConfigDefaults::complete(path);
    QVERIFY(!result.ok);
    QVERIFY2(result.reason.contains(path), qPrintable(result.reason));
    // A folder is not a file, so this also holds in the first row, where config.ini remains a
    // folder.
    QVERIFY(!QFileInfo(path).isFile());

    QSettings settings(path, QSettings::IniFormat);
    // QSettings objects on the same path share unsaved values within a process. Reading 0 and not
    // the default 2 therefore also shows that the failed run left no value pending.
    QCOMPARE(settings.value("MAIN/connectType").toInt(), 0);
}

// QSettings and file access need no GUI, so the test runs without a display.
QTEST_GUILESS_MAIN(TestConfigDefaults)
#include "tst_configdefaults.moc"
