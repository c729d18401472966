#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingsfilecheck.h"
#include "app/startup.h"
#include "camera/calibrationfile.h"
#include "common/document_fixture.h"
#include "common/uimain_boxanswers.h"
#include "common/uimain_fixture.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "import/hpgl/hpglscanner.h"
#include "jobs/runner/jobrunner.h"
#include "jobs/builders/marktimeestimate.h"
#include "jobs/pens/penfiles.h"
#include "objects/cobj3d.h"
#include "objects/cobjimage.h"
#include "objects/cobjvector.h"
#include "objects/meshmodel.h"
#include "ui/main/qwmainwindow.h"
#include "ui/mark/paramtemplatefile.h"

namespace {

enum class Damage { Fifo, Folder, Loop };

// What a user might find under a file's name instead of the file, made now.
bool plant(Damage damage, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    switch (damage) {
    case Damage::Fifo:
        return ::mkfifo(name.constData(), 0600) == 0;
    case Damage::Folder:
        return QDir().mkpath(path);
    case Damage::Loop:
        // A link to itself: every open of the name fails with ELOOP.
        return ::symlink(QFile::encodeName(QFileInfo(path).fileName()).constData(), name.constData()) == 0;
    }
    return false;
}

// The words the reason must hold for each damage (no translator installed).
QString expectedWords(Damage damage)
{
    switch (damage) {
    case Damage::Fifo: return QStringLiteral("命名管道");
    case Damage::Folder: return QStringLiteral("文件夹");
    case Damage::Loop: return QString::fromLocal8Bit(std::strerror(ELOOP));
    }
    return QString();
}

// A reader stuck in open() on the pipe is let go after a few seconds by a
// writer that comes and goes, so a fault fails the row on its time instead
// of hanging the test.
class StuckReaderRelease
{
public:
    explicit StuckReaderRelease(const QString& path)
        : m_name(QFile::encodeName(path))
        , m_thread([this] { run(); })
    {
    }
    ~StuckReaderRelease()
    {
        m_done = true;
        m_thread.join();
    }

private:
    void run()
    {
        const QDeadlineTimer patience(3000);
        while (!m_done && !patience.hasExpired())
            QThread::msleep(20);
        while (!m_done) {
            const int fd = ::open(m_name.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            QThread::msleep(20);
        }
    }
    QByteArray m_name;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace

Q_DECLARE_METATYPE(Damage)

// Every reader that opens a file by its name, each given a pipe, a folder
// and a loop of links where the file should be: it returns at once, and
// what it tells names the file and the reason.
class TestFilesByPath : public QObject
{
    Q_OBJECT
private slots:
    void refusedWithReason_data();
    void refusedWithReason();
    void damagedLastDocumentTold_data();
    void damagedLastDocumentTold();
};

void TestFilesByPath::refusedWithReason_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<Damage>("damage");
    const QStringList readers{"pen file at job start", "pen file of a job's pens", "G-code pen file at preview",
                              "template", "calibration", "config.ini", "settings import", "last document",
                              "command-line document", "PLT drawing",
                              "DXF drawing", "SVG drawing", "library drawing", "OBJ model", "picture"};
    const QList<QPair<const char*, Damage>> damages{
        {"pipe", Damage::Fifo}, {"folder", Damage::Folder}, {"loop of links", Damage::Loop}};
    for (const QString& reader : readers) {
        for (const auto& damage : damages) {
            // A folder named on the command line is passed over, as any name
            // that is no document.
            if (reader == "command-line document" && damage.second == Damage::Folder)
                continue;
            QTest::addRow("%s, %s", qPrintable(reader), damage.first) << reader << damage.second;
        }
    }
}

void TestFilesByPath::refusedWithReason()
{
    QFETCH(QString, reader);
    QFETCH(Damage, damage);
    // Built first: the fixture's start-up writes the pen files and config.ini.
    std::unique_ptr<MainWindowFixture> f;
    const bool needsWindow = reader.contains("pen file") || reader.endsWith("document") || reader.endsWith("import");
    if (needsWindow)
        f = std::make_unique<MainWindowFixture>();
    QTemporaryDir dir;
    QString path;
    if (reader.startsWith("pen file"))
        path = PenFiles::absolutePath(PenFiles::getParamPathByType(true));
    else if (reader == "G-code pen file at preview")
        path = PenFiles::absolutePath(QStringLiteral("markParam/param/grbl/default"));
    else if (reader == "settings import")
        path = dir.filePath("exported.ini");
    else if (reader == "template")
        path = dir.filePath("my template");
    else if (reader == "calibration")
        path = dir.filePath("CameraCalibrate.json");
    else if (reader == "config.ini")
        path = dir.filePath("config.ini");
    else if (reader.endsWith("document"))
        path = dir.filePath("job.bwf");
    else if (reader == "PLT drawing" || reader == "library drawing")
        path = dir.filePath("drawing.plt");
    else if (reader == "DXF drawing")
        path = dir.filePath("drawing.dxf");
    else if (reader == "SVG drawing")
        path = dir.filePath("drawing.svg");
    else if (reader == "OBJ model")
        path = dir.filePath("model.obj");
    else
        path = dir.filePath("picture.png");
    QVERIFY(!path.isEmpty());
    QFile::remove(path);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(plant(damage, path));
    const StuckReaderRelease release(path);
    GlobalCfg* cfg = GlobalCfg::getInstance();
    cfg->m_strErrReason.clear();

    QString told;
    bool refused = true;
    QElapsedTimer clock;
    clock.start();
    if (reader == "pen file at job start") {
        // What a job's start reads of the pen file: its timing values.
        const MarkTimeEstimate::Timing t = MarkTimeEstimate::timingFromSettings(0);
        QCOMPARE(t.markSpeed, 1000);
        QCOMPARE(PenFiles::readValue(path, "jumpSpeed", 4000, &told).toInt(), 4000);
    } else if (reader == "G-code pen file at preview") {
        // No preview on the defaults: its builder gives nothing, and why.
        f->store()->setParam(QStringLiteral("SYS/DefaultDevType"), 1);
        refused = f->facade()->getJobRunner()->buildPreviewList(nullptr, &told).isEmpty();
    } else if (reader == "settings import") {
        // Told in the log only: the settings class reads an unopened file
        // as an empty one.
        const QString logged = QStringLiteral("not read: %1: ").arg(QDir::toNativeSeparators(path));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^" + QRegularExpression::escape(logged + "")
                                                              + ".*" + QRegularExpression::escape(expectedWords(damage))));
        f->store()->importParam(path);
        told = logged + expectedWords(damage);
    } else if (reader == "pen file of a job's pens") {
        QCOMPARE(PenFiles::readPen(path, &told), PenFiles::defaults());
    } else if (reader == "template") {
        const QMap<QString, double> defaults{{"power", 50}};
        QCOMPARE(ParamTemplateFile::read(path, defaults, &told), defaults);
    } else if (reader == "calibration") {
        CalibrationFile::Values v;
        refused = !CalibrationFile::read(QFile::encodeName(path).toStdString(), v, &told);
    } else if (reader == "config.ini") {
        const SettingsFileCheck::SetAside aside
            = SettingsFileCheck::setAsideIfUnreadable(path, SettingsFileCheck::kMaxConfigBytes);
        refused = !aside.reason.readable();
        told = aside.message();
        SettingsFileCheck::takeNotice();
    } else if (reader == "last document") {
        f->store()->setParam(QStringLiteral("FILE/openLastFile"), 1);
        f->store()->setParam(QStringLiteral("FILE/strName"), path);
        BoxAnswers boxes;
        f->window->initShow();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.texts.isEmpty(), 900);
        told = boxes.texts.join('\n');
        // A new document on the canvas; the settings still name the user's
        // file, which the next start tries again.
        QCOMPARE(f->window->curFile(), f->app.filePath("jobs/&.bwf"));
        QCOMPARE(f->store()->readParam(QStringLiteral("FILE/strName")).toString(), path);
    } else if (reader == "command-line document") {
        const QString accepted = Startup::acceptDocument({path});
        QCOMPARE(accepted, path);
        cfg->m_strOpenFile = accepted;
        BoxAnswers boxes;
        f->window->initShow();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.texts.isEmpty(), 900);
        told = boxes.texts.join('\n');
    } else if (reader.endsWith("drawing") && reader != "library drawing") {
        Document doc;
        setUpDocument(doc);
        std::unique_ptr<CObjVector> drawing(doc.createObjVector());
        refused = !drawing->LoadFile(path, 0);
        told = cfg->m_strErrReason;
    } else if (reader == "library drawing") {
        QByteArray data;
        refused = !readHpglFile(path, data, &told);
    } else if (reader == "OBJ model") {
        MeshModel mesh;
        refused = !CObj3D::readModel(path, mesh, &told);
    } else {
        told = CObjImage::readSources(path, false).reason;
    }
    const qint64 ms = clock.elapsed();
    QVERIFY(refused);
    QVERIFY2(ms < 1000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    QVERIFY2(told.contains(expectedWords(damage)), qPrintable(told));
    // The picture road's callers name the file (the document's losses, the
    // insert's message under the chosen file).
    if (reader != "picture")
        QVERIFY2(told.contains(QDir::toNativeSeparators(path)), qPrintable(told));
}

void TestFilesByPath::damagedLastDocumentTold_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("cut in half") << "half";
    QTest::newRow("random bytes") << "random";
    QTest::newRow("empty") << "empty";
}

// A last document that does not open: the start says why, and the
// settings keep naming it until the user saves or opens another.
void TestFilesByPath::damagedLastDocumentTold()
{
    QFETCH(QString, damage);
    MainWindowFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath("job.bwf");
    {
        Document doc;
        setUpDocument(doc);
        addRect(doc, 10, 10);
        QVERIFY(doc.save(path, {}));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    if (damage == "half") {
        QVERIFY(file.resize(size / 2));
    } else if (damage == "random") {
        QByteArray noise(int(size), '\0');
        for (char& c : noise)
            c = char(QRandomGenerator::global()->bounded(256));
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(noise), size);
    } else {
        QVERIFY(file.resize(0));
    }
    file.close();
    f.store()->setParam(QStringLiteral("FILE/openLastFile"), 1);
    f.store()->setParam(QStringLiteral("FILE/strName"), path);
    BoxAnswers boxes;
    f.window->initShow();
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.texts.isEmpty(), 2000);
    QVERIFY2(boxes.texts.first().contains(QDir::toNativeSeparators(path)), qPrintable(boxes.texts.first()));
    QCOMPARE(f.window->curFile(), f.app.filePath("jobs/&.bwf"));
    QCOMPARE(f.store()->readParam(QStringLiteral("FILE/strName")).toString(), path);
    // Saving the new document under a name is what moves the pointer on.
    const QString other = dir.filePath("other.bwf");
    QWMainWindow::setFileDialogHook([&](QWMainWindow::FileDialogKind, const QString&) { return other; });
    QVERIFY(f.window->saveFile());
    QWMainWindow::setFileDialogHook({});
    QCOMPARE(f.store()->readParam(QStringLiteral("FILE/strName")).toString(), other);
}

QTEST_MAIN(TestFilesByPath)
#include "tst_filesbypath.moc"
