/*
 * Runs a modal wait dialog around background tasks and checks that it closes only when the task
 * has ended and a minimum display time has passed. Each test builds the dialog with a task, a
 * minimum in milliseconds and no parent; the timing tests start their clock before construction
 * and read it after exec() returns. The two animation tests move the process's current directory
 * just for the constructor, then go back to the one saved at the start.
 */
#include <QtTest>

#include <QDir>
#include <QLabel>
#include <QMovie>

#include <atomic>
#include <new>

#include "app/widgets/waitdialog.h"
#include "app/services/workerthread.h"
#include "common/core_gui.h"
#include "common/testpaths.h"

class TestWaitDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void closesAfterTaskAndMinimum_data();
    void closesAfterTaskAndMinimum();
    void minimumCountsFromConstruction();
    void closeRequestsWaitForTheTask_data();
    void closeRequestsWaitForTheTask();
    void destroyedEarlyWaitsForTheTask();
    void showsTheShippedAnimation();
    void missingAnimationLeavesLabelEmpty();

private:
    QString m_startDir;
};

void TestWaitDialog::initTestCase()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    coreInstallStyleSheet();
    m_startDir = QDir::currentPath();
}

void TestWaitDialog::closesAfterTaskAndMinimum_data()
{
    QTest::addColumn<int>("taskMs");  // -1: an empty task
    QTest::addColumn<int>("minimumMs");
    QTest::addColumn<int>("earliest");
    QTest::addColumn<int>("latest");
    QTest::addColumn<bool>("throws");  // the task ends by an exception

    // The larger of the two times decides: a 50 ms task under a 500 ms minimum closes at about 500
    // ms, and 490 leaves 10 ms for timer inaccuracy. The upper bounds are loose so that a busy
    // machine passes.
    QTest::newRow("short task waits out the minimum") << 50 << 500 << 490 << 1400 << false;
    QTest::newRow("long task closes when done") << 1200 << 500 << 1190 << 2100 << false;
    QTest::newRow("empty task") << -1 << 300 << 290 << 1200 << false;
    QTest::newRow("task that throws: closes, the program goes on") << 50 << 300 << 290 << 1200 << true;
}

void TestWaitDialog::closesAfterTaskAndMinimum()
{
    QFETCH(int, taskMs);
    QFETCH(int, minimumMs);
    QFETCH(int, earliest);
    QFETCH(int, latest);
    QFETCH(bool, throws);

    std::atomic<bool> ran{false};
    QThread* taskThread = nullptr;
    std::function<void()> task;
    // For -1 the std::function stays empty, so the dialog gets no callable at all.
    if (taskMs >= 0)
        task = [&]() {
            taskThread = QThread::currentThread();
            QThread::msleep(taskMs);
            ran = true;
            if (throws)
                throw std::bad_alloc();
        };

    QElapsedTimer clock;
    clock.start();
    WaitDialog dlg(task, minimumMs, nullptr);
    dlg.exec();
    const qint64 shown = clock.elapsed();

    QVERIFY2(shown >= earliest && shown <= latest, qPrintable(QString::number(shown)));
    QVERIFY(dlg.isTaskFinished());
    if (taskMs >= 0) {
        QVERIFY(ran);
        // taskThread is a plain pointer written by the worker. The worker sets it before the
        // atomic ran, and ran has just been read as true, so this read comes safely after the
        // write.
        QVERIFY(taskThread && taskThread != QThread::currentThread());
    }
    QVERIFY(dlg.findChild<WorkerThread*>()->wait(1000));
}

void TestWaitDialog::minimumCountsFromConstruction()
{
    QElapsedTimer clock;
    clock.start();
    WaitDialog dlg({}, 600, nullptr);
    QThread::msleep(400);  // the caller is busy before it reaches exec()
    QElapsedTimer inExec;
    inExec.start();
    dlg.exec();
    QVERIFY2(clock.elapsed() >= 590, qPrintable(QString::number(clock.elapsed())));
    // 400 of the 600 ms are used up before exec(), so about 200 remain. A minimum counted from
    // exec() would take the full 600 and break the 450 limit.
    QVERIFY2(inExec.elapsed() < 450, qPrintable(QString::number(inExec.elapsed())));
}

void TestWaitDialog::closeRequestsWaitForTheTask_data()
{
    QTest::addColumn<QString>("request");
    QTest::newRow("Escape") << QStringLiteral("Escape");
    QTest::newRow("close") << QStringLiteral("close");
    QTest::newRow("reject") << QStringLiteral("reject");
}

void TestWaitDialog::closeRequestsWaitForTheTask()
{
    QFETCH(QString, request);

    std::atomic<int> result{0};
    QElapsedTimer clock;
    clock.start();
    WaitDialog dlg([&]() {
        QThread::msleep(700);
        result = 42;
    }, 100, nullptr);
    // Set up before exec(), which blocks. With a 700 ms task and a 100 ms minimum, it is the
    // running task that must keep the dialog open.
    coreOnModal([&](QWidget* modal) {
        QCOMPARE(modal, &dlg);
        if (request == QLatin1String("Escape"))
            QTest::keyClick(modal, Qt::Key_Escape);
        else if (request == QLatin1String("close"))
            modal->close();
        else
            dlg.reject();
        QVERIFY(dlg.isVisible());
    });
    dlg.exec();

    QVERIFY2(clock.elapsed() >= 690, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(result.load(), 42);
    QVERIFY(dlg.isTaskFinished());
}

void TestWaitDialog::destroyedEarlyWaitsForTheTask()
{
    std::atomic<bool> done{false};
    {
        WaitDialog dlg([&]() {
            QThread::msleep(300);
            done = true;
        }, 1000, nullptr);
    }
    // exec() was never called, so only the destructor can have waited out the 300 ms. The flag
    // lives outside the inner scope because the task writes to it by reference.
    QVERIFY(done);
}

void TestWaitDialog::showsTheShippedAnimation()
{
    QVERIFY(QDir::setCurrent(QString::fromLocal8Bit(BEAMDESK_APP_DIR)));
    WaitDialog dlg([]() { QThread::msleep(400); }, 500, nullptr);
    QDir::setCurrent(m_startDir);

    QCOMPARE(dlg.windowTitle(), QStringLiteral("请等待"));
    QCOMPARE(dlg.windowModality(), Qt::WindowModal);
    QVERIFY(dlg.windowFlags() & Qt::FramelessWindowHint);
    QMovie* movie = dlg.findChild<QLabel*>(QStringLiteral("lblWaitMovie"))->movie();
    QVERIFY(movie && movie->isValid());
    QVERIFY(movie->frameCount() > 1);
    QCOMPARE(movie->state(), QMovie::Running);

    coreOnModal([&](QWidget* modal) {
        QTest::qWait(200);
        coreGrab(modal, QStringLiteral("waitdialog"));
    });
    dlg.exec();
}

void TestWaitDialog::missingAnimationLeavesLabelEmpty()
{
    QTemporaryDir empty;
    QVERIFY(QDir::setCurrent(empty.path()));
    WaitDialog dlg({}, 100, nullptr);
    QDir::setCurrent(m_startDir);
    // The label still holds a QMovie object when the file is not found; it is merely invalid.
    QVERIFY(!dlg.findChild<QLabel*>(QStringLiteral("lblWaitMovie"))->movie()->isValid());
    QElapsedTimer clock;
    clock.start();
    dlg.exec();
    QVERIFY(clock.elapsed() < 1000);
}

QTEST_MAIN(TestWaitDialog)
#include "tst_waitdialog.moc"
