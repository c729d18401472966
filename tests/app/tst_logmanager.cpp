/*
 * Captures two messages with the LogManager singleton into a temporary folder, then checks the
 * three places they end up: the kept text, the newLog signal and the log file. The order of calls
 * matters: the spy is connected before the capture starts, the messages are sent between
 * initManager and freeManager, and the outputs are read only after that.
 */
#include <QtTest>

#include "app/services/logmanager.h"

class TestLogManager : public QObject
{
    Q_OBJECT
private slots:
    void linesTextAndSignal();
};

// The older capture writes time-stamped lines into log_<yyyyMMdd_hhmm>.txt
// and keeps the messages as text when asked to.
void TestLogManager::linesTextAndSignal()
{
    QTemporaryDir dir;
    LogManager* manager = LogManager::getInstance();
    QSignalSpy spy(manager, &LogManager::newLog);
    // Taken before the capture starts, so the stamp in the file name can be this minute or a later
    // one.
    const QString minute = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmm"));
    manager->initManager(true, true, dir.path());
    qWarning("lens not found");
    qInfo("ready\n");
    manager->freeManager();

    // The newline that ends "ready\n" is not doubled: each message takes one line of the text.
    QCOMPARE(manager->getText(), QStringLiteral("lens not found\nready\n"));
    manager->clearText();
    QVERIFY(manager->getText().isEmpty());
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), int(QtWarningMsg));
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("lens not found"));

    const QStringList files = QDir(dir.path()).entryList({"log_*.txt"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    // The stamp's fields have fixed widths and run from year to minute, so comparing names as text
    // compares times; a minute that turns during the test still passes.
    QVERIFY(files.first() >= QStringLiteral("log_%1.txt").arg(minute));
    QFile file(dir.filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    const QRegularExpression line(
        QStringLiteral("^\\[Warning\\] \\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] lens not found \\[0x[0-9a-f]+\\]$"));
    QVERIFY2(line.match(QString::fromUtf8(lines.value(0))).hasMatch(), lines.value(0).constData());
    QVERIFY(lines.value(1).startsWith("[Info] "));
}

QTEST_MAIN(TestLogManager)
#include "tst_logmanager.moc"
