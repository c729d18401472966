#include "app/services/hugepages.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

void* HugePages::allocate(std::size_t bytes)
{
    const std::size_t rounded = (bytes + kPageBytes - 1) / kPageBytes * kPageBytes;
    void* p = std::aligned_alloc(kPageBytes, rounded ? rounded : kPageBytes);
#ifdef MADV_HUGEPAGE
    if (p)
        madvise(p, rounded ? rounded : kPageBytes, MADV_HUGEPAGE);
#endif
    return p;
}

#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE) && defined(SYS_brk)
namespace {

// The main heap's end as the kernel has it (brk with 0 only reads it).
std::uintptr_t heapEnd()
{
    return std::uintptr_t(syscall(SYS_brk, 0));
}

// glibc's own figures: what it pads a growth with, maps apart from and trims
// at when the process starts (128 KiB each), and the largest block its own
// rule would come to map apart (32 MiB on 64 bits). Setting one of them ends
// glibc's rule of raising the mapping threshold as large blocks are freed,
// so while the heap grows ahead it is set where that rule ends.
constexpr int kGlibcTopPad = 128 * 1024;
constexpr int kGlibcMapApartFrom = 128 * 1024;
constexpr int kGlibcTrimFrom = 128 * 1024;
constexpr int kMapApartFrom = 32 << 20;

// Set by endHeapAhead; the pad is set and taken back under the lock, so an
// end never finds the helper about to set it again.
std::atomic<bool> aheadEnded{false};
std::mutex padLock;

} // namespace

void HugePages::endHeapAhead()
{
    const std::lock_guard<std::mutex> lock(padLock);
    if (aheadEnded.exchange(true))
        return;
    // Back to what the process started with: a large block is mapped apart
    // again and a freed top is given back, not kept for a start that is over.
    mallopt(M_TOP_PAD, kGlibcTopPad);
    mallopt(M_MMAP_THRESHOLD, kGlibcMapApartFrom);
    mallopt(M_TRIM_THRESHOLD, kGlibcTrimFrom);
}

bool HugePages::prefaultHeapAhead(std::size_t aheadBytes, int forMs)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    // A kernel without the call says so at once, on a range it would populate.
    void* probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    const bool populates = madvise(probe, page, MADV_POPULATE_WRITE) == 0;
    munmap(probe, page);
    if (!populates || aheadBytes == 0 || aheadBytes > std::size_t(1) << 30)
        return false;

    mallopt(M_MMAP_THRESHOLD, kMapApartFrom);
    mallopt(M_TRIM_THRESHOLD, int(aheadBytes) + 2 * kMapApartFrom);
    // Taken here: what the heap grows by before the helper runs is its too.
    const std::uintptr_t start = heapEnd();
    std::thread([page, forMs, start, aheadBytes] {
        // At the usual priority: at the idle one, on busy cores, it would
        // hold the memory map between its short turns, and the threads
        // waiting for the map would wait for those.
        using Clock = std::chrono::steady_clock;
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(forMs);
        // Until the heap has grown by aheadBytes it is left alone: an empty
        // document's start grows it by some 14 MB, and a pad populated then
        // would be clearing no one needs. Past that, the start is a large one.
        bool padded = false;
        std::uintptr_t done = start;
        while (!aheadEnded.load() && Clock::now() < until) {
            const std::uintptr_t end = heapEnd();
            if (!padded) {
                if (end > start && end - start >= aheadBytes) {
                    const std::lock_guard<std::mutex> lock(padLock);
                    if (aheadEnded.load())
                        break;
                    mallopt(M_TOP_PAD, int(aheadBytes));
                    padded = true;
                    continue;
                }
                done = end;
            } else if (end < done) {
                done = end;   // trimmed: what grows again is new
            } else if (end > done) {
                // A huge page at a time: the call holds the process's memory
                // map while it works, and another thread's growth of the
                // heap, a new thread's stack or a library loaded waits for it.
                const std::uintptr_t from = done & ~(std::uintptr_t(page) - 1);
                const std::uintptr_t to = std::min(end, from + kPageBytes);
                // Fails only for a range gone meanwhile; the next growth is tried anew.
                if (madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) != 0)
                    done = end;
                else
                    done = to;
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Its time is over, large start or not: the thresholds go back too.
        endHeapAhead();
    }).detach();
    return true;
}
#else
bool HugePages::prefaultHeapAhead(std::size_t, int)
{
    return false;
}

void HugePages::endHeapAhead() {}
#endif
