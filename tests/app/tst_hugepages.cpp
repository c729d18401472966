#include <QtTest>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

#include "app/services/hugepages.h"

namespace {

const char kProbeLog[] = "BEAMDESK_HUGEPAGES_PROBE";

bool systemHasHugePages()
{
    QFile f(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray mode = f.readAll();
    return mode.contains("[always]") || mode.contains("[madvise]");
}

} // namespace

class TestHugePages : public QObject
{
    Q_OBJECT
private slots:
    void startsAgainOnce_data();
    void startsAgainOnce();
    // Run by startsAgainOnce in a process of its own.
    void probe();
};

void TestHugePages::startsAgainOnce_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("tunables");
    QTest::addColumn<QStringList>("starts");
    QTest::newRow("nothing set") << false << QString() << QStringList{QString(), "glibc.malloc.hugetlb=1"};
    QTest::newRow("other settings kept") << true << "glibc.malloc.check=0"
                                         << QStringList{"glibc.malloc.check=0",
                                                        "glibc.malloc.check=0:glibc.malloc.hugetlb=1"};
    QTest::newRow("the user's choice stands") << true << "glibc.malloc.hugetlb=0"
                                              << QStringList{"glibc.malloc.hugetlb=0"};
}

void TestHugePages::startsAgainOnce()
{
    // The program starts again with the switch set, once, and goes on.
    QFETCH(bool, set);
    QFETCH(QString, tunables);
    QFETCH(QStringList, starts);
    if (!systemHasHugePages())
        QSKIP("this system gives no huge pages");
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("starts.txt"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("GLIBC_TUNABLES"));
    if (set)
        env.insert(QStringLiteral("GLIBC_TUNABLES"), tunables);
    env.insert(QLatin1String(kProbeLog), log);
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("probe")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList seen = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    seen.removeLast();
    QCOMPARE(seen, starts);
}

void TestHugePages::probe()
{
    const QByteArray log = qgetenv(kProbeLog);
    if (log.isEmpty())
        QSKIP("started by startsAgainOnce only");
    QFile f(QString::fromLocal8Bit(log));
    QVERIFY(f.open(QIODevice::Append));
    f.write(qgetenv("GLIBC_TUNABLES") + '\n');
    f.close();
    const QStringList args = QCoreApplication::arguments();
    std::vector<QByteArray> bytes;
    for (const QString& a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    HugePages::useForHeap(argv.data());
}

QTEST_MAIN(TestHugePages)
#include "tst_hugepages.moc"
