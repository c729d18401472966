#include "markdatapool.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "jobs/markdata.h"

namespace {
constexpr std::size_t kSlotSize = sizeof(MarkData);
constexpr std::size_t kSlotsPerBlock = 1u << 16;
static_assert(kSlotSize >= sizeof(void*), "a free slot holds the next free slot's address");
} // namespace

struct MarkDataPool::State
{
    mutable std::mutex mutex;
    std::vector<char*> blocks;
    char* freeList = nullptr;   // next pointer stored in the slot's first bytes
    char* bumpNext = nullptr;   // untouched slots of the newest block
    char* bumpEnd = nullptr;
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
    std::lock_guard<std::mutex> lock(s->mutex);
    char* slot = s->freeList;
    if (slot) {
        // Slots are only 4-byte aligned: read the link bytewise.
        std::memcpy(&s->freeList, slot, sizeof(char*));
    } else {
        if (s->bumpNext == s->bumpEnd) {
            char* block = static_cast<char*>(std::malloc(kSlotSize * kSlotsPerBlock));
            if (!block)
                throw std::bad_alloc();
            s->blocks.push_back(block);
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
    std::lock_guard<std::mutex> lock(s->mutex);
    char* slot = static_cast<char*>(p);
    std::memcpy(slot, &s->freeList, sizeof(char*));
    s->freeList = slot;
    if (--s->live == 0 && s->blocks.size() > 1) {
        // Keep one block so that small lists built and dropped one after
        // another do not allocate a block each time.
        for (std::size_t i = 1; i < s->blocks.size(); ++i)
            std::free(s->blocks[i]);
        s->blocks.resize(1);
        s->blocks.shrink_to_fit();
        s->freeList = nullptr;
        s->bumpNext = s->blocks.front();
        s->bumpEnd = s->bumpNext + kSlotSize * kSlotsPerBlock;
    }
}

std::size_t MarkDataPool::liveCount() const
{
    State* s = const_cast<MarkDataPool*>(this)->state();
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->live;
}

std::size_t MarkDataPool::reservedBytes() const
{
    State* s = const_cast<MarkDataPool*>(this)->state();
    std::lock_guard<std::mutex> lock(s->mutex);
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
