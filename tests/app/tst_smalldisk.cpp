#include <QtTest>

#include "common/smalldisk.h"

Q_DECLARE_METATYPE(SmallDisk::Run)
Q_DECLARE_METATYPE(SmallDisk::Outcome)

// The full-disk tests' own rig: a mount that is refused is told apart from a
// failing test, and under continuous integration it fails instead of being
// skipped.
class TestSmallDisk : public QObject
{
    Q_OBJECT
private slots:
    void refusedMountIsUnavailable();
    void outcome_data();
    void outcome();
    void childSeesItsDisk();
};

void TestSmallDisk::refusedMountIsUnavailable()
{
    if (!SmallDisk::path().isEmpty())
        QFAIL("the child must never start: its mount is refused");
    QString output;
    // No such size: the mount is refused the way a host without the right to mount refuses it.
    QCOMPARE(SmallDisk::runChild(&output, QStringLiteral("no-such-size")), SmallDisk::Run::Unavailable);
}

void TestSmallDisk::outcome_data()
{
    QTest::addColumn<QByteArray>("ci"); // the CI variable; empty: unset
    QTest::addColumn<SmallDisk::Run>("run");
    QTest::addColumn<SmallDisk::Outcome>("outcome");
    using R = SmallDisk::Run;
    using O = SmallDisk::Outcome;
    QTest::newRow("local, no mount: skipped") << QByteArray() << R::Unavailable << O::Skip;
    QTest::newRow("CI=true, no mount: failed") << QByteArray("true") << R::Unavailable << O::Fail;
    QTest::newRow("CI=false, no mount: skipped") << QByteArray("false") << R::Unavailable << O::Skip;
    QTest::newRow("CI=true, passed") << QByteArray("true") << R::Passed << O::Pass;
    QTest::newRow("local, failed") << QByteArray() << R::Failed << O::Fail;
}

void TestSmallDisk::outcome()
{
    QFETCH(QByteArray, ci);
    QFETCH(SmallDisk::Run, run);
    QFETCH(SmallDisk::Outcome, outcome);
    const QByteArray saved = qgetenv("CI");
    const bool wasSet = qEnvironmentVariableIsSet("CI");
    if (ci.isEmpty())
        qunsetenv("CI");
    else
        qputenv("CI", ci);
    const SmallDisk::Outcome got = SmallDisk::outcome(run);
    if (wasSet)
        qputenv("CI", saved);
    else
        qunsetenv("CI");
    QCOMPARE(got, outcome);
}

// Where this host can mount, the child runs on a disk of 512 KiB.
void TestSmallDisk::childSeesItsDisk()
{
    SMALLDISK_RUN_IN_CHILD();
    const qint64 free = SmallDisk::freeBytes(SmallDisk::path());
    QVERIFY2(free > 0 && free <= 512 * 1024, qPrintable(QString::number(free)));
}

QTEST_GUILESS_MAIN(TestSmallDisk)
#include "tst_smalldisk.moc"
