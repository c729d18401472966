#include <QtTest>


#include <cstdlib>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "app/services/hugepages.h"

namespace {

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
    void heapGrowthMadeResidentAhead();
    // After the one above: the end is for good.
    void heapGrowsByWhatIsAskedOnceEnded();
};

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

void TestHugePages::heapGrowsByWhatIsAskedOnceEnded()
{
    // While the start-up lasts the heap grows the ahead size past a request;
    // ended, a large block grows it by that block and glibc's small pad only.
    constexpr std::size_t kAhead = std::size_t(16) << 20;
    if (!HugePages::prefaultHeapAhead(kAhead, 5000))
        QSKIP("this system cannot populate memory ahead");
    HugePages::endHeapAhead();
    HugePages::endHeapAhead(); // a second end changes nothing
    constexpr std::size_t kBlock = std::size_t(12) << 20;
    const std::uintptr_t before = std::uintptr_t(sbrk(0));
    void* block = std::malloc(kBlock);
    QVERIFY(block);
    const std::uintptr_t after = std::uintptr_t(sbrk(0));
    std::free(block);
    QVERIFY2(after - before < kBlock + kAhead / 4,
             qPrintable(QStringLiteral("the heap grew by %1 MiB").arg(double(after - before) / (1 << 20))));

    // glibc's starting thresholds again: a block of 1 MiB is mapped apart,
    // not taken from the heap (below the program break), and 40 MiB of the
    // heap's top freed is given back, not kept for a start that is over.
    void* mapped = std::malloc(std::size_t(1) << 20);
    QVERIFY(mapped);
    const bool fromHeap = std::uintptr_t(mapped) < std::uintptr_t(sbrk(0));
    std::free(mapped);
    QVERIFY(!fromHeap);
    constexpr std::size_t kSmall = 100 * 1024; // below the mapping threshold, above the fast bins
    std::vector<void*> blocks(400);
    const std::uintptr_t low = std::uintptr_t(sbrk(0));
    for (void*& b : blocks) {
        b = std::malloc(kSmall);
        QVERIFY(b);
    }
    const std::uintptr_t high = std::uintptr_t(sbrk(0));
    QVERIFY2(high - low > 30 << 20, "the blocks did not come from the heap");
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        std::free(*it);
    const std::uintptr_t trimmed = std::uintptr_t(sbrk(0));
    QVERIFY2(trimmed < low + (1 << 20),
             qPrintable(QStringLiteral("%1 MiB of the freed top kept").arg(double(trimmed - low) / (1 << 20))));
}

QTEST_MAIN(TestHugePages)
#include "tst_hugepages.moc"
