#include <QtTest>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "app/services/hugepages.h"

namespace {

const char kProbeLog[] = "BEAMDESK_HUGEPAGES_PROBE";
const char kNameLog[] = "BEAMDESK_HUGEPAGES_NAMES";

bool systemHasHugePages()
{
    QFile f(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray mode = f.readAll();
    return mode.contains("[always]") || mode.contains("[madvise]");
}

// Share of the pages of [p, p + bytes) present in memory, without touching them.
double residentShare(const void* p, std::size_t bytes)
{
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = std::uintptr_t(p) / page * page;
    const std::uintptr_t to = (std::uintptr_t(p) + bytes + page - 1) / page * page;
    std::vector<unsigned char> present((to - from) / page);
    if (mincore(reinterpret_cast<void*>(from), to - from, present.data()) != 0)
        return -1;
    std::size_t n = 0;
    for (unsigned char v : present)
        n += v & 1;
    return double(n) / double(present.size());
}

} // namespace

class TestHugePages : public QObject
{
    Q_OBJECT
private slots:
    void startsAgainOnce_data();
    void startsAgainOnce();
    void heapGrowthMadeResidentAhead();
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
    const QString names = dir.filePath(QStringLiteral("names.txt"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("GLIBC_TUNABLES"));
    if (set)
        env.insert(QStringLiteral("GLIBC_TUNABLES"), tunables);
    env.insert(QLatin1String(kProbeLog), log);
    env.insert(QLatin1String(kNameLog), names);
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
    // Started again, it keeps its name (the kernel's, as ps shows it).
    QFile n(names);
    QVERIFY(n.open(QIODevice::ReadOnly));
    QStringList named = QString::fromUtf8(n.readAll()).split(QLatin1Char('\n'));
    named.removeLast();
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15);
    QStringList expected;
    for (int i = 0; i < starts.size(); ++i)
        expected << own;
    QCOMPARE(named, expected);
}

void TestHugePages::heapGrowthMadeResidentAhead()
{
    // Heap memory handed out but not yet touched is present already: the
    // helper populated it when the heap grew, the kernel's clearing done
    // there. (Without it a fresh block is absent until written.)
    constexpr std::size_t kAhead = std::size_t(16) << 20;
    if (!HugePages::prefaultHeapAhead(kAhead, 5000))
        QSKIP("this system cannot populate memory ahead");
    // A heap grown past the ahead size is a large start's: from then on.
    constexpr std::size_t kBlock = std::size_t(12) << 20; // from the heap, below the mapping threshold
    void* first = std::malloc(kAhead + kBlock);
    QVERIFY(first);
    void* block = std::malloc(kBlock);
    QVERIFY(block);
    QTRY_VERIFY_WITH_TIMEOUT(residentShare(block, kBlock) > 0.99, 3000);
    std::free(block);
    std::free(first);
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
    QFile comm(QStringLiteral("/proc/self/comm"));
    QFile names(QString::fromLocal8Bit(qgetenv(kNameLog)));
    if (comm.open(QIODevice::ReadOnly) && names.open(QIODevice::Append))
        names.write(comm.readAll());
    names.close(); // before the process is replaced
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
