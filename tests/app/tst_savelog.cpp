/*
 * Drives the process-wide SaveLog object through Qt messages, direct calls of the handler Log and
 * direct save() calls, then checks the names and bytes of the files left behind. The SaveLog
 * instance outlives a single test, so init() puts its limits, filter, prefix setting and folder
 * back to known values and cleanup() ends the capture. Tests that go through qDebug() and its
 * relatives need start() first, while save() writes without it. File names carry a time stamp in
 * whole seconds, which is why the rotation tests watch the clock between writes.
 */
#include <QtTest>

#include "app/services/savelog.h"
#include "app/services/sendlog.h"
#include "common/testapp.h"

#include <memory>

#include <unistd.h>

namespace {

constexpr int kMiB = 1024 * 1024;
const char* const kStampFormat = "yyyy-MM-dd-HH-mm-ss";

// Local time in the layout of the log file names. Two equal results mean that a file opened now
// would get the same name as one opened then.
QString stamp()
{
    return QDateTime::currentDateTime().toString(QLatin1String(kStampFormat));
}

// Returns just after the clock enters a new second, so a rotation that follows gets a new file
// name. Without the wait both files could share one name and the rotation would not show. Polling
// every 10 ms also leaves nearly the whole second for what comes next.
void waitForNextSecond()
{
    const QString now = stamp();
    while (stamp() == now)
        QThread::msleep(10);
}

// A file that cannot be opened yields an empty array, so a missing log shows up as a failed
// comparison in the caller.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Everything written to the process's stderr while it lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        // Text already buffered belongs to the old stderr, so it is flushed before descriptor 2 is
        // redirected. Redirecting the descriptor, not the C stream, also catches output written
        // straight to it.
        std::fflush(stderr);
        m_saved = ::dup(2);
        m_file.open();
        ::dup2(m_file.handle(), 2);
    }
    ~StderrCapture() { restore(); }
    QByteArray text()
    {
        restore();
        // Descriptor 2 shared its file offset with m_file and left it behind the last byte
        // written, so reading needs a rewind.
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    // Runs from text() and again from the destructor; -1 in m_saved tells the second call that
    // nothing is left to undo.
    void restore()
    {
        if (m_saved < 0)
            return;
        // Must come before dup2(), or text still buffered would land on the real stderr instead of
        // in the file.
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

class TestSaveLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void beforeStartGoesToConsole();
    void firstMessageNamesTheFile();
    void lineFormats_data();
    void lineFormats();
    void sourcePositionPrefix();
    void sizeRotationBoundary();
    void rotationsWithinOneSecondContinue();
    void rowRotation();
    void dailyName();
    void unopenableFileLosesTheLine();
    void reentrantMessageDoesNotDeadlock();

private:
    // Ends in a slash because callers append a file name directly. Usable between init() and
    // cleanup(), while m_app is set.
    QString logDir() const { return m_app->filePath(QStringLiteral("logs/")); }
    // Sorting by name is sorting by time here, since the stamp runs from year to second in
    // fixed-width fields; index 0 is the oldest file.
    QStringList logFiles() const
    {
        return QDir(logDir()).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    }

    std::unique_ptr<TestAppFolder> m_app;
};

void TestSaveLog::initTestCase()
{
    TestAppFolder app;
    // The capture object takes its folder from "clientparampath" when it is made.
    QCOMPARE(QCoreApplication::instance()->property("clientparampath").toString(), app.path());
    QVERIFY(SaveLog::Instance());
}

// The new folder has to exist before setPath(), because logDir() reads m_app. A row limit of 0
// means no limit, and 50 MiB is far above what the tests write unless they lower it.
void TestSaveLog::init()
{
    m_app = std::make_unique<TestAppFolder>();
    SaveLog* log = SaveLog::Instance();
    log->setMaxRow(0);
    log->setMaxSize(50);
    log->setMsgType(SaveLog::MsgAll);
    log->setUseContext(false);
    log->setPath(logDir());
}

// Capture stops before the folder object goes, so messages between two tests are not sent to a
// path that is no longer held.
void TestSaveLog::cleanup()
{
    SaveLog::Instance()->stop();
    SaveLog::Instance()->setToNet(false);
    m_app.reset();
}

void TestSaveLog::beforeStartGoesToConsole()
{
    // The test fails if this text does not reach QtTest's own handler, which shows that nothing is
    // captured before start(). The folder check below shows that setPath() alone creates nothing
    // on disk.
    QTest::ignoreMessage(QtDebugMsg, "not captured yet");
    qDebug("not captured yet");
    QVERIFY(!QDir(logDir()).exists());
}

void TestSaveLog::firstMessageNamesTheFile()
{
    // The name drops the milliseconds: a file opened at 12:00:05.700 reads back as 12:00:05.000,
    // earlier than the moment the test began. The second of slack absorbs that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    SaveLog::Instance()->start();
    // A repeated start() must change nothing; the exact comparison below would expose a line
    // written twice.
    SaveLog::Instance()->start();
    qDebug("first");
    qDebug("second");
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const QStringList files = logFiles();
    QCOMPARE(files.size(), 1);
    // Named after this executable, up to its first dot.
    const QRegularExpression pattern(QStringLiteral("^tst_savelog_log_(\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d)\\.txt$"));
    const QRegularExpressionMatch match = pattern.match(files.first());
    QVERIFY2(match.hasMatch(), qPrintable(files.first()));
    const QDateTime opened = QDateTime::fromString(match.captured(1), QLatin1String(kStampFormat));
    QVERIFY(opened >= before && opened <= after);
    QCOMPARE(readAll(logDir() + files.first()), QByteArray("Debug first\nDebug second\n"));
}

// An empty expected line means that no file may appear at all, not even an empty one. The kind
// tags are all five letters wide, so the message text starts in the same column.
void TestSaveLog::lineFormats_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QByteArray>("line");
    const int all = SaveLog::MsgAll;
    QTest::newRow("debug") << int(QtDebugMsg) << all << QByteArray("Debug 中文 text\n");
    QTest::newRow("info") << int(QtInfoMsg) << all << QByteArray("Infox 中文 text\n");
    QTest::newRow("warning") << int(QtWarningMsg) << all << QByteArray("Warnx 中文 text\n");
    QTest::newRow("critical") << int(QtCriticalMsg) << all << QByteArray("Error 中文 text\n");
    QTest::newRow("fatal") << int(QtFatalMsg) << all << QByteArray("Fatal 中文 text\n");
    // Clears one bit of the mask and leaves the other kinds switched on.
    QTest::newRow("debug switched off") << int(QtDebugMsg) << (all & ~int(SaveLog::MsgDebug)) << QByteArray();
    QTest::newRow("warning switched off") << int(QtWarningMsg) << (all & ~int(SaveLog::MsgWarning)) << QByteArray();
    // The values of QtMsgType end at 4, so 7 matches no kind and must be dropped.
    QTest::newRow("unknown kind") << 7 << all << QByteArray();
}

void TestSaveLog::lineFormats()
{
    QFETCH(int, kind);
    QFETCH(int, kept);
    QFETCH(QByteArray, line);
    SaveLog::Instance()->setMsgType(SaveLog::MsgType(kept));
    SaveLog::Instance()->start();
    const QString text = QStringLiteral("中文 text");
    switch (kind) {
    // Without noquote() QDebug would put the string in quotation marks, and the bytes would not
    // match.
    case QtDebugMsg: qDebug().noquote() << text; break;
    case QtInfoMsg: qInfo().noquote() << text; break;
    case QtWarningMsg: qWarning().noquote() << text; break;
    case QtCriticalMsg: qCritical().noquote() << text; break;
    default:
        // qFatal would end the test; the handler sees the same call.
        Log(QtMsgType(kind), QMessageLogContext(), text);
        break;
    }
    const QStringList files = logFiles();
    if (line.isEmpty()) {
        QVERIFY(files.isEmpty());
        return;
    }
    QCOMPARE(files.size(), 1);
    QCOMPARE(readAll(logDir() + files.first()), line);
}

void TestSaveLog::sourcePositionPrefix()
{
    SaveLog::Instance()->setUseContext(true);
    SaveLog::Instance()->start();
    Log(QtWarningMsg, QMessageLogContext("link.cpp", 42, "send", "default"), QStringLiteral("lost"));
    Log(QtWarningMsg, QMessageLogContext(), QStringLiteral("no position"));
    QCOMPARE(readAll(logDir() + logFiles().value(0)),
             QByteArray("行号: 42  文件: link.cpp  函数: send\nWarnx lost\nWarnx no position\n"));
}

// A file ends with the first line that takes it past the limit.
void TestSaveLog::sizeRotationBoundary()
{
    SaveLog* log = SaveLog::Instance();
    log->setMaxSize(1);
    log->save(QString(kMiB - 1, QLatin1Char('a')));      // exactly 1 MiB with its line feed
    QCOMPARE(QFileInfo(logDir() + logFiles().value(0)).size(), qint64(kMiB));
    waitForNextSecond();
    // The file grows from 1,048,576 to 1,048,578 bytes. A size equal to the limit does not rotate
    // yet, and after the wait a wrong rotation would show as a second file.
    log->save(QStringLiteral("b"));                       // not above the limit yet
    QCOMPARE(logFiles().size(), 1);
    waitForNextSecond();
    log->save(QStringLiteral("c"));                       // the file is now above it

    const QStringList files = logFiles();
    QCOMPARE(files.size(), 2);
    QVERIFY(readAll(logDir() + files.at(0)).endsWith("a\nb\n"));
    QCOMPARE(readAll(logDir() + files.at(1)), QByteArray("c\n"));
    QCOMPARE(log->currentFileName(), QDir::cleanPath(logDir() + files.at(1)));
}

void TestSaveLog::rotationsWithinOneSecondContinue()
{
    SaveLog* log = SaveLog::Instance();
    // The three writes must fall within one second to share a name. A slow run proves nothing, so
    // it starts over in an emptied folder, up to three times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QDir(logDir()).removeRecursively();
        log->setMaxSize(1);
        waitForNextSecond();
        const QString started = stamp();
        // With its line feed this is 1,048,577 bytes, one above the limit, so "b" and "c" both
        // call for a new file. Its name is already taken, and the lines must be appended, not
        // replace what is there.
        log->save(QString(kMiB, QLatin1Char('a')));
        log->save(QStringLiteral("b"));
        log->save(QStringLiteral("c"));
        if (stamp() != started)
            continue;                                     // the clock moved on; try again
        QCOMPARE(logFiles().size(), 1);
        QVERIFY(readAll(logDir() + logFiles().at(0)).endsWith("a\nb\nc\n"));
        return;
    }
    QFAIL("could not write a megabyte within one second");
}

void TestSaveLog::rowRotation()
{
    SaveLog* log = SaveLog::Instance();
    log->setMaxRow(3);
    waitForNextSecond();
    log->save(QStringLiteral("1"));
    log->save(QStringLiteral("2"));
    log->save(QStringLiteral("3"));
    // Gives the file for the fourth line a name of its own; three rows fill the first one exactly.
    waitForNextSecond();
    log->save(QStringLiteral("4"));

    const QStringList files = logFiles();
    QCOMPARE(files.size(), 2);
    QCOMPARE(readAll(logDir() + files.at(0)), QByteArray("1\n2\n3\n"));
    QCOMPARE(readAll(logDir() + files.at(1)), QByteArray("4\n"));
}

void TestSaveLog::dailyName()
{
    SaveLog* log = SaveLog::Instance();
    // With neither a size nor a row limit the name holds just the date, and later lines go on in
    // the same file.
    log->setMaxSize(0);
    log->save(QStringLiteral("x"));
    log->save(QStringLiteral("y"));
    QCOMPARE(logFiles(), QStringList(QStringLiteral("tst_savelog_log_%1.txt")
                                         .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))));
}

void TestSaveLog::unopenableFileLosesTheLine()
{
    QFile blocker(m_app->filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SaveLog* log = SaveLog::Instance();
    // The path runs through a regular file, so neither the folder nor a log in it can be created.
    // The message is lost, but the call must return and leave the blocking file as it was.
    log->setPath(blocker.fileName() + QStringLiteral("/log/"));
    log->start();
    qWarning("lost");
    log->stop();
    QVERIFY(QFileInfo(blocker.fileName()).isFile());
}

// A message raised on the same thread while the handler holds its lock must
// not wait for that lock; it goes to stderr instead.
void TestSaveLog::reentrantMessageDoesNotDeadlock()
{
    SaveLog* log = SaveLog::Instance();
    // Port 0 lets the system pick a free one; listenPort() then tells the client where to connect.
    log->setListenPort(0);
    log->setToNet(true);
    SendLog* sender = SendLog::Instance();
    QVERIFY(sender->isListening());
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(sender->listenPort()));
    QVERIFY(client.waitForConnected(5000));
    // Keeps the event loop running until the server has accepted the client; a message sent
    // earlier would have no receiver.
    QTRY_VERIFY(sender->hasClient());

    // Both objects live in this thread, so the lambda runs inside the emit, while the handler is
    // still busy with "outer".
    const QMetaObject::Connection inner =
        connect(log, &SaveLog::send, this, [] {
            qWarning("raised inside the handler");
            // Qt 5.15 routes the line above around a busy handler itself;
            // entering the handler directly must not block either.
            Log(QtWarningMsg, QMessageLogContext(), QStringLiteral("handler entered again"));
        });
    log->start();
    QByteArray err;
    {
        StderrCapture capture;
        qDebug("outer");
        err = capture.text();
    }
    log->stop();
    // The log object outlives this test, so a connection left in place would fire again on later
    // messages.
    disconnect(inner);

    QVERIFY2(err.contains("raised inside the handler"), err.constData());
    QVERIFY2(err.contains("handler entered again"), err.constData());
    // "Debug outer" is 5 + 1 + 5 = 11 bytes: the network form has no line feed. The exact match
    // also shows that the two inner messages were not sent to the client.
    QTRY_VERIFY(client.bytesAvailable() >= 11);
    QCOMPARE(client.readAll(), QByteArray("Debug outer"));
    QVERIFY(logFiles().isEmpty());
}

QTEST_MAIN(TestSaveLog)
#include "tst_savelog.moc"
