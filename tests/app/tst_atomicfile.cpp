#include <QtTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "app/services/atomicfile.h"
#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "camera/calibrationfile.h"
#include "camera/cameramanager.h"
#include "common/document_fixture.h"
#include "common/smalldisk.h"
#include "common/testapp.h"
#include "document/model/document.h"
#include "jobs/pens/penfiles.h"
#include "objects/cobjvector.h"
#include "ui/mark/paramtemplatefile.h"

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

#include "app/services/configdefaults.h"
#include "app/startup.h"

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
    void writesWhereTheUserMeans_data();
    void writesWhereTheUserMeans();
    void killedSaveLeavesNothing_data();
    void killedSaveLeavesNothing();
    void refusalNamesTheFolder();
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
    // A new file is made 0666 less the umask, as any program's.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QTest::newRow("new file") << "bytes" << -1 << int(0666 & ~mask);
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

namespace {

// How the name a writer is given stands on the disk before the write.
enum class Layout {
    Link,           // a link to a file in another folder
    LongName,       // a name of 250 bytes (through a link where the writer's name is fixed)
    NewUnderUmask,  // no file yet, umask 077
    Existing0640,   // a file of mode 0640
    ReadOnlyFolder, // a link in a folder that takes no writes, to a file elsewhere
};

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

// Writes with the program's own writer of `kind`; the file it names is
// `name` (fixed for the settings and the calibration: in `folder`).
bool writeAs(const QString& kind, const QString& folder, const QString& name)
{
    if (kind == "document") {
        Document doc;
        setUpDocument(doc);
        addRect(doc, 7, 7);
        return doc.save(name, {});
    }
    if (kind == "start-up defaults")
        return ConfigDefaults::complete(name).ok;
    if (kind == "language choice") {
        QSettings settings(name, QSettings::IniFormat);
        return Startup::chooseLanguage(settings, QLocale::English) == QStringLiteral("EN_US");
    }
    if (kind == "settings") {
        ParamManage store;
        store.setParamPath(folder + QLatin1Char('/'));
        store.readParamFromFile();
        QSignalSpy refused(&store, &ParamManage::paramNotStored);
        store.setParam(QStringLiteral("SYS/name"), QStringLiteral("written"));
        return refused.isEmpty();
    }
    if (kind == "calibration") {
        CameraManager* camera = CameraManager::getInstance();
        camera->cameraLowMM = 7;
        return camera->writeCameraCalibrateToFile();
    }
    if (kind == "pen") {
        PenFiles::PenMap pen = PenFiles::defaults();
        pen.insert(QStringLiteral("power"), 42.0f);
        return PenFiles::writePen(name, pen);
    }
    return ParamTemplateFile::write(name, {{QStringLiteral("power"), 42.0}});
}

// What the writer wrote, read back from the file itself.
bool holdsNewContent(const QString& kind, const QString& file)
{
    if (kind == "document") {
        Document doc;
        return doc.getFileObjCount(file) == 1;
    }
    if (kind == "settings")
        return QSettings(file, QSettings::IniFormat).value("SYS/name").toString() == "written";
    if (kind == "start-up defaults")
        return QSettings(file, QSettings::IniFormat).value("MAIN/connectType").toInt() == 2;
    if (kind == "language choice")
        return QSettings(file, QSettings::IniFormat).value("SYS/langChanged").toInt() == 1;
    if (kind == "calibration") {
        CalibrationFile::Values v;
        QString why;
        return CalibrationFile::read(QFile::encodeName(file).toStdString(), v, &why) && v.lowMM == 7;
    }
    if (kind == "pen")
        return PenFiles::readPen(file).value("power") == 42.0f;
    return ParamTemplateFile::read(file, {{QStringLiteral("power"), 0.0}}).value("power") == 42.0;
}

// The file checks of this thread made as another user's while it lives
// (a test run as root passes every permission check otherwise).
class AsOtherUser
{
public:
    AsOtherUser()
        : m_root(::geteuid() == 0)
    {
        if (m_root) {
            ::setfsgid(kNobody);
            ::setfsuid(kNobody);
        }
    }
    ~AsOtherUser()
    {
        if (m_root) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    static constexpr uid_t kNobody = 65534;

private:
    bool m_root;
};

} // namespace

Q_DECLARE_METATYPE(Layout)

void TestAtomicFile::writesWhereTheUserMeans_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Layout>("layout");
    const QList<QPair<const char*, Layout>> layouts{{"through a link", Layout::Link},
                                                    {"250-byte name", Layout::LongName},
                                                    {"new file under umask 077", Layout::NewUnderUmask},
                                                    {"existing 0640 file", Layout::Existing0640},
                                                    {"read-only folder, linked file", Layout::ReadOnlyFolder}};
    for (const char* kind :
         {"document", "settings", "start-up defaults", "language choice", "calibration", "pen", "template"}) {
        for (const auto& layout : layouts)
            QTest::addRow("%s, %s", kind, layout.first) << QString::fromLatin1(kind) << layout.second;
    }
}

void TestAtomicFile::writesWhereTheUserMeans()
{
    QFETCH(QString, kind);
    QFETCH(Layout, layout);
    TestAppFolder app;
    QTemporaryDir elsewhere;
    const QString folder = QDir::cleanPath(app.path());
    // The settings and the calibration have their names; the others are
    // given one.
    const bool fixedName = kind != "document" && kind != "pen" && kind != "template";
    const QString fixed = folder + (kind == "calibration" ? "/CameraCalibrate.json" : "/config.ini");
    const QString longName = QString(250 - 4, QLatin1Char('n')) + QStringLiteral(".bwf");
    QCOMPARE(QFile::encodeName(longName).size(), 250);
    QString name = fixedName ? fixed : folder + "/job.file";
    QString target = name; // the file that must get the bytes
    const QByteArray earlier("[PARAM]\nold=1\n");
    const auto writeEarlier = [&](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(earlier) == earlier.size();
    };
    switch (layout) {
    case Layout::Link:
    case Layout::ReadOnlyFolder:
        target = elsewhere.filePath("target");
        QVERIFY(writeEarlier(target));
        QVERIFY(QFile::link(target, name));
        break;
    case Layout::LongName:
        if (fixedName) {
            target = elsewhere.filePath(longName);
            QVERIFY(writeEarlier(target));
            QVERIFY(QFile::link(target, name));
        } else {
            name = target = folder + QLatin1Char('/') + longName;
        }
        break;
    case Layout::NewUnderUmask:
        QFile::remove(name);
        break;
    case Layout::Existing0640:
        QVERIFY(writeEarlier(name));
        QCOMPARE(::chmod(QFile::encodeName(name).constData(), 0640), 0);
        // Another group than this process's own (root may give any).
        if (::geteuid() == 0)
            QCOMPARE(::chown(QFile::encodeName(name).constData(), uid_t(-1), AsOtherUser::kNobody), 0);
        break;
    }
    const QByteArray folderName = QFile::encodeName(folder);
    bool written = false;
    if (layout == Layout::ReadOnlyFolder) {
        // The application folder only read and passed through; the file the
        // link names, and its folder, writable by that user.
        QCOMPARE(::chmod(folderName.constData(), 0555), 0);
        QCOMPARE(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0777), 0);
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0666), 0);
        const AsOtherUser user;
        written = writeAs(kind, folder, name);
    } else {
        const mode_t oldMask = ::umask(layout == Layout::NewUnderUmask ? 077 : 022);
        written = writeAs(kind, folder, name);
        ::umask(oldMask);
    }
    ::chmod(folderName.constData(), 0755);

    QVERIFY(written);
    QVERIFY2(holdsNewContent(kind, target), qPrintable(target));
    if (target != name) {
        // The link stays a link, to the same file.
        QVERIFY(QFileInfo(name).isSymLink());
        QCOMPARE(QFileInfo(name).symLinkTarget(), target);
    }
    if (layout == Layout::NewUnderUmask)
        QCOMPARE(modeOf(target), mode_t(0600));
    if (layout == Layout::Existing0640) {
        QCOMPARE(modeOf(target), mode_t(0640));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        QCOMPARE(st.st_gid, ::geteuid() == 0 ? gid_t(AsOtherUser::kNobody) : ::getegid());
    }
    // No temporary is left in either folder.
    for (const QString& dir : {folder, elsewhere.path()}) {
        const QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& file : left)
            QVERIFY2(!file.contains(".beamdesk-"), qPrintable(file));
    }
}

namespace {

// Set in the child that is killed during its save.
constexpr char kKillAtEnv[] = "BEAMDESK_KILL_AT_STEP";
constexpr char kKillPathEnv[] = "BEAMDESK_KILL_PATH";
constexpr char kKillNamedEnv[] = "BEAMDESK_KILL_NAMED";

// A document of n rectangles saved at path.
bool saveRects(const QString& path, int n)
{
    Document doc;
    setUpDocument(doc);
    for (int i = 0; i < n; ++i)
        addRect(doc, 5, 5, float(i * 10), 0);
    return doc.save(path, {});
}

// Every file of folder, hidden ones too.
QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

} // namespace

Q_DECLARE_METATYPE(AtomicFile::Step)

void TestAtomicFile::killedSaveLeavesNothing_data()
{
    QTest::addColumn<bool>("named");       // a file system without unnamed temporaries
    QTest::addColumn<bool>("throughLink"); // the last document, a link into another folder; else jobs/&.bwf
    QTest::addColumn<AtomicFile::Step>("step");
    QTest::addColumn<bool>("atStart");     // cleared by the next start, else by the next save
    const QList<QPair<const char*, AtomicFile::Step>> steps{{"opened", AtomicFile::Step::Opened},
                                                          {"written", AtomicFile::Step::Written},
                                                          {"synced", AtomicFile::Step::Synced},
                                                          {"named", AtomicFile::Step::Named},
                                                          {"replaced", AtomicFile::Step::Replaced}};
    for (bool named : {false, true}) {
        for (bool link : {false, true}) {
            for (const auto& step : steps) {
                if (named && step.second == AtomicFile::Step::Named)
                    continue; // a named temporary has no naming step
                for (bool atStart : {false, true})
                    QTest::addRow("%s, %s, killed %s, then %s", named ? "named temporary" : "unnamed temporary",
                                  link ? "through a link" : "jobs/", step.first, atStart ? "a start" : "a save")
                        << named << link << step.second << atStart;
            }
        }
    }
}

// The program killed at each step of a document's save: the file is the
// earlier one or the new one, whole, and after the next save into that
// folder, or the next start, nothing else is beside it.
void TestAtomicFile::killedSaveLeavesNothing()
{
    QFETCH(bool, named);
    QFETCH(bool, throughLink);
    QFETCH(AtomicFile::Step, step);
    QFETCH(bool, atStart);
    if (qEnvironmentVariableIsSet(kKillAtEnv)) {
        // The child: the new document, saved until the step.
        AtomicFile::setUnnamedTemporaries(!qEnvironmentVariableIsSet(kKillNamedEnv));
        const int at = qEnvironmentVariableIntValue(kKillAtEnv);
        AtomicFile::setStepHook([at](AtomicFile::Step reached) {
            if (int(reached) == at)
                ::raise(SIGKILL);
        });
        saveRects(qEnvironmentVariable(kKillPathEnv), 2);
        QFAIL("the save ended without reaching its step");
    }

    TestAppFolder app;
    QTemporaryDir elsewhere;
    const QString root = QDir::cleanPath(app.path());
    QString path = root + QStringLiteral("/jobs/&.bwf");
    QString target = path;
    QVERIFY(QDir().mkpath(root + QStringLiteral("/jobs")));
    if (throughLink) {
        QVERIFY(QDir().mkpath(root + QStringLiteral("/docs")));
        path = root + QStringLiteral("/docs/part.bwf");
        target = elsewhere.filePath(QStringLiteral("part.bwf"));
        QVERIFY(QFile::link(target, path));
    }
    QVERIFY(saveRects(path, 1));
    // The start finds the document as the settings name it.
    {
        QSettings config(root + QStringLiteral("/config.ini"), QSettings::IniFormat);
        config.setValue(QStringLiteral("FILE/strName"), path);
    }

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kKillAtEnv), QString::number(int(step)));
    env.insert(QLatin1String(kKillPathEnv), path);
    if (named)
        env.insert(QLatin1String(kKillNamedEnv), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("killedSaveLeavesNothing:") + QString::fromUtf8(QTest::currentDataTag())});
    QVERIFY(child.waitForFinished(60000));
    QVERIFY2(child.exitStatus() == QProcess::CrashExit, child.readAll().constData());

    // Whole, the earlier or (once renamed) the new one.
    Document read;
    QCOMPARE(read.getFileObjCount(target), step == AtomicFile::Step::Replaced ? 2 : 1);
    // A named temporary is left only where the file system has no unnamed
    // ones, or in the instant between naming and renaming.
    const bool left = named ? step != AtomicFile::Step::Replaced : step == AtomicFile::Step::Named;
    QCOMPARE(filesIn(QFileInfo(target).path()).size(), left ? 2 : 1);
    if (left)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("removed a temporary file"));
    if (atStart) {
        Startup::removeStaleTemporaries(root, root + QStringLiteral("/config.ini"));
    } else {
        QVERIFY(saveRects(path, 3));
        QCOMPARE(read.getFileObjCount(target), 3);
    }
    QCOMPARE(filesIn(QFileInfo(target).path()), QStringList{QFileInfo(target).fileName()});
    if (throughLink) {
        QCOMPARE(filesIn(root + QStringLiteral("/docs")), QStringList{QStringLiteral("part.bwf")});
        QVERIFY(QFileInfo(path).isSymLink());
    }
}

// A folder that takes no new file, reached through a link: the reason names
// it, not only the name the user gave.
void TestAtomicFile::refusalNamesTheFolder()
{
    TestAppFolder app;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("part.bwf"));
    QVERIFY(saveRects(target, 1));
    const QString link = app.filePath(QStringLiteral("part.bwf"));
    QVERIFY(QFile::link(target, link));
    // The link's folder and the file open to that user; the file's folder
    // only read and passed through.
    const QByteArray appFolder = QFile::encodeName(QDir::cleanPath(app.path()));
    const QByteArray targetFolder = QFile::encodeName(elsewhere.path());
    QCOMPARE(::chmod(appFolder.constData(), 0777), 0);
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0666), 0);
    QCOMPARE(::chmod(targetFolder.constData(), 0555), 0);
    QString reason;
    bool written = true;
    {
        const AsOtherUser user;
        written = AtomicFile::write(link, QByteArray("new"), &reason);
    }
    ::chmod(targetFolder.constData(), 0755);
    ::chmod(appFolder.constData(), 0755);
    QVERIFY(!written);
    QVERIFY2(reason.contains(link) && reason.contains(QDir::toNativeSeparators(elsewhere.path())), qPrintable(reason));
    QVERIFY2(reason.contains(QString::fromLocal8Bit(std::strerror(EACCES))), qPrintable(reason));
    QCOMPARE(Document().getFileObjCount(target), 1);
}

QTEST_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
