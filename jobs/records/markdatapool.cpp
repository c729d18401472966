#include "markdatapool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <mutex>
#include <thread>
#include <new>
#include <vector>

#include "app/services/hugepages.h"
#include "jobs/records/markdata.h"

namespace {
constexpr std::size_t kSlotSize = sizeof(MarkData);
// One block is one 2 MiB huge page where the kernel gives them on request:
// a job's records then cost a page fault per 2 MiB rather than per 4 KiB,
// and on a virtual machine a fault costs far more than building a record.
constexpr std::size_t kBlockBytes = HugePages::kPageBytes;
constexpr std::size_t kSlotsPerBlock = kBlockBytes / kSlotSize;
// Blocks kept when the last record goes: 15 x 2 MiB, a job of 1.5 million records.
constexpr std::size_t kKeptBlocks = 15;
static_assert(kSlotSize >= sizeof(void*), "a free slot holds the next free slot's address");

char* newBlock()
{
    void* block = HugePages::allocate(kBlockBytes);
    if (!block)
        throw std::bad_alloc();
    return static_cast<char*>(block);
}
} // namespace

// Held for a few instructions only: a spin lock costs less than a mutex on
// the millions of appends of a large job.
class SpinLock
{
public:
    void lock()
    {
        while (m_flag.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    void unlock() { m_flag.clear(std::memory_order_release); }

private:
    std::atomic_flag m_flag = ATOMIC_FLAG_INIT;
};

struct MarkDataPool::State
{
    mutable SpinLock mutex;
    std::vector<char*> blocks;
    char* freeList = nullptr;   // next pointer stored in the slot's first bytes
    char* bumpNext = nullptr;   // untouched slots of the newest block
    char* bumpEnd = nullptr;
    std::size_t bumpBlock = 0;  // index of the block bumpNext points into
    std::size_t live = 0;
};

MarkDataPool& MarkDataPool::instance()
{
    // Never destroyed: lists held in static objects may free nodes after
    // other statics are gone.
    static MarkDataPool* pool = new MarkDataPool;
    return *pool;
}

MarkDataPool::State* MarkDataPool::state()
{
    static State* s = new State;
    return s;
}

void* MarkDataPool::allocate()
{
    State* s = state();
    std::lock_guard<SpinLock> lock(s->mutex);
    char* slot = s->freeList;
    if (slot) {
        // Slots are only 4-byte aligned: read the link bytewise.
        std::memcpy(&s->freeList, slot, sizeof(char*));
    } else {
        if (s->bumpNext == s->bumpEnd) {
            char* block = nullptr;
            const std::size_t next = s->bumpNext ? s->bumpBlock + 1 : 0;
            if (next < s->blocks.size()) {
                // A kept or reserved block, untouched since the pool was
                // last empty.
                s->bumpBlock = next;
                block = s->blocks[next];
            } else {
                block = newBlock();
                s->blocks.push_back(block);
                s->bumpBlock = s->blocks.size() - 1;
            }
            s->bumpNext = block;
            s->bumpEnd = block + kSlotSize * kSlotsPerBlock;
        }
        slot = s->bumpNext;
        s->bumpNext += kSlotSize;
    }
    ++s->live;
    return slot;
}

void MarkDataPool::release(void* p)
{
    if (!p)
        return;
    State* s = state();
    std::lock_guard<SpinLock> lock(s->mutex);
    char* slot = static_cast<char*>(p);
    std::memcpy(slot, &s->freeList, sizeof(char*));
    s->freeList = slot;
    if (--s->live == 0) {
        // Keep the first blocks: the next job of ordinary size reuses pages
        // already touched (a fresh page costs more than building a record).
        const std::size_t keep = std::min(s->blocks.size(), kKeptBlocks);
        for (std::size_t i = keep; i < s->blocks.size(); ++i)
            std::free(s->blocks[i]);
        s->blocks.resize(keep);
        // Every slot is free again: hand the kept blocks out from the start.
        s->freeList = nullptr;
        s->bumpBlock = 0;
        s->bumpNext = keep ? s->blocks.front() : nullptr;
        s->bumpEnd = keep ? s->bumpNext + kSlotSize * kSlotsPerBlock : nullptr;
    }
}

void MarkDataPool::reserveInBackground()
{
    static std::once_flag once;
    std::call_once(once, [this] {
        State* s = state();
        std::thread([s] {
            for (std::size_t i = 0; i < kKeptBlocks; ++i) {
                {
                    std::lock_guard<SpinLock> lock(s->mutex);
                    if (s->blocks.size() >= kKeptBlocks)
                        return;
                }
                char* block = nullptr;
                try {
                    block = newBlock();
                } catch (const std::bad_alloc&) {
                    return;
                }
                std::memset(block, 0, kBlockBytes);
                std::lock_guard<SpinLock> lock(s->mutex);
                if (s->blocks.size() >= kKeptBlocks) {
                    std::free(block);
                    return;
                }
                // Appended after every block in use: the bump pointer reaches
                // it when the blocks before it are full.
                s->blocks.push_back(block);
            }
        }).detach();
    });
}

std::size_t MarkDataPool::liveCount() const
{
    State* s = const_cast<MarkDataPool*>(this)->state();
    std::lock_guard<SpinLock> lock(s->mutex);
    return s->live;
}

std::size_t MarkDataPool::reservedBytes() const
{
    State* s = const_cast<MarkDataPool*>(this)->state();
    std::lock_guard<SpinLock> lock(s->mutex);
    return s->blocks.size() * kSlotSize * kSlotsPerBlock;
}

void* MarkData::operator new(std::size_t size)
{
    if (size != sizeof(MarkData))
        return ::operator new(size);
    return MarkDataPool::instance().allocate();
}

void MarkData::operator delete(void* p, std::size_t size) noexcept
{
    if (size != sizeof(MarkData)) {
        ::operator delete(p);
        return;
    }
    MarkDataPool::instance().release(p);
}
