#include <QtTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "app/services/atomicfile.h"
#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "common/document_fixture.h"
#include "common/smalldisk.h"
#include "common/testapp.h"
#include "document/document.h"
#include "jobs/penfiles.h"
#include "objects/cobjvector.h"

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// A vector object whose outline takes about `bytes` bytes in the file (an
// element is 20 bytes).
void addOutline(Document& doc, int bytes)
{
    CObjVector* v = addRect(doc, 10, 10);
    QPainterPath p(QPointF(0, 0));
    for (int i = 1; i < bytes / 20; ++i)
        p.lineTo(i % 100, i / 100);
    v->setPathList({p});
}

} // namespace

// Files written in one step: on a full disk the write says so and the
// earlier file stays as it was, whatever the size.
class TestAtomicFile : public QObject
{
    Q_OBJECT
private slots:
    void replacesWholeFile();
    void fullDiskKeepsEarlierFile_data();
    void fullDiskKeepsEarlierFile();
    void replacedFileKeepsPermissions_data();
    void replacedFileKeepsPermissions();
};

void TestAtomicFile::replacesWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bin");
    QVERIFY(AtomicFile::write(path, QByteArray(10000, 'a')));
    QVERIFY(AtomicFile::write(path, QByteArray("short")));
    QCOMPARE(readAll(path), QByteArray("short"));
    QString reason;
    QVERIFY(!AtomicFile::write(path, [](QIODevice& d) { return d.write("half") < 0; }, &reason));
    QVERIFY(!reason.isEmpty());
    QCOMPARE(readAll(path), QByteArray("short"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.bin"});
}

void TestAtomicFile::fullDiskKeepsEarlierFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("size"); // bytes the new content adds
    QTest::addColumn<int>("room"); // bytes left on the disk
    for (const char* kind : {"document", "pen file", "config.ini"}) {
        QTest::addRow("%s, small, disk full", kind) << kind << 200 << 0;
        QTest::addRow("%s, 6 KB into 4 KiB", kind) << kind << 6000 << 4096;
        QTest::addRow("%s, 60 KB into 4 KiB", kind) << kind << 60000 << 4096;
    }
}

void TestAtomicFile::fullDiskKeepsEarlierFile()
{
    QFETCH(QString, kind);
    QFETCH(int, size);
    QFETCH(int, room);
    // This row again, in a child on a tmpfs of its own.
    SMALLDISK_RUN_IN_CHILD();
    const QString disk = SmallDisk::path();

    TestAppFolder app;
    GlobalCfg* cfg = GlobalCfg::getInstance();
    cfg->m_strErrReason.clear();
    QString path;
    ParamManage store;
    store.setParamPath(disk + QLatin1Char('/'));
    Document doc;
    setUpDocument(doc);
    // The earlier file, then a disk with `room` bytes left, then the write.
    bool written = true;
    QByteArray earlier;
    QString reason; // what the user is told
    QSignalSpy notStored(&store, &ParamManage::paramNotStored);
    if (kind == "document") {
        path = disk + "/job.bwf";
        addRect(doc, 5, 5);
        QVERIFY(doc.save(path, {}));
        earlier = readAll(path);
        QVERIFY(SmallDisk::fill(disk, room));
        addOutline(doc, size);
        written = doc.save(path, {});
        reason = cfg->m_strErrReason;
    } else if (kind == "pen file") {
        path = disk + "/markParam/default";
        QVERIFY(PenFiles::writePen(path, PenFiles::defaults()));
        earlier = readAll(path);
        QVERIFY(SmallDisk::fill(disk, room));
        PenFiles::PenMap more;
        for (int i = 0; i < size / 100; ++i)
            more.insert(QStringLiteral("extra%1").arg(i), QString(90, 'x'));
        written = PenFiles::updateValues(path, more);
        QCOMPARE(PenFiles::readPen(path), PenFiles::defaults());
    } else {
        path = store.configFilePath();
        store.readParamFromFile();
        store.setParam(QStringLiteral("SYS/name"), QStringLiteral("before"));
        earlier = readAll(path);
        QVERIFY(SmallDisk::fill(disk, room));
        store.setParam(QStringLiteral("SYS/name"), QString(size, 'n'));
        // Not written, so not set: the cache keeps what the file holds.
        written = store.readParam(QStringLiteral("SYS/name")).toString() != QStringLiteral("before");
        QCOMPARE(notStored.count(), 1);
        reason = notStored.first().first().toString();
    }
    QVERIFY(!written);
    // The disk's own words for the first write that failed.
    if (kind != "pen file")
        QVERIFY2(reason.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(reason));
    QVERIFY(earlier.size() > 0);
    QCOMPARE(readAll(path), earlier);
    // Nothing is left behind on the disk besides the earlier file.
    QStringList left = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files);
    left.removeAll("filler");
    QCOMPARE(left, QStringList{QFileInfo(path).fileName()});
}

void TestAtomicFile::replacedFileKeepsPermissions_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("mode"); // the file's mode before the write, -1: no file yet
    QTest::addColumn<int>("after");
    QTest::newRow("new file") << "bytes" << -1 << 0644;
    QTest::newRow("private file replaced") << "bytes" << 0600 << 0600;
    QTest::newRow("shared file replaced") << "bytes" << 0664 << 0664;
    QTest::newRow("private settings replaced") << "settings" << 0600 << 0600;
}

// A file replaced through a temporary keeps the mode the user gave it.
void TestAtomicFile::replacedFileKeepsPermissions()
{
    QFETCH(QString, writer);
    QFETCH(int, mode);
    QFETCH(int, after);
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.ini");
    if (mode >= 0) {
        QVERIFY(AtomicFile::write(path, QByteArray("[a]\nb=1\n")));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    }
    if (writer == "bytes")
        QVERIFY(AtomicFile::write(path, QByteArray("[a]\nb=2\n")));
    else
        QVERIFY(AtomicFile::writeSettings(path, true, [](QSettings& s) { s.setValue("a/b", 2); }));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(QString::number(st.st_mode & 07777, 8), QString::number(after, 8));
}

QTEST_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
