/*
 * Keeps records packed in a reference-counted block that copies share. An edit in place first
 * makes this list the block's sole owner, through grow or reserve, and then works on the raw array
 * with memcpy or memmove. When an allocation fails, std::bad_alloc leaves before the list's block
 * or size has changed. Indexes are not checked here, so callers must pass valid ones.
 */
#include "markdatalist.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {
// Shared by all lists; a negative value means no limit.
std::atomic<qint64> g_growthLimit{-1};
// Growth by half: a large job's last growth leaves at most a third unused,
// and the untouched pages of it cost no memory.
constexpr int kFirstCapacity = 64;
} // namespace

// Runs when the last list sharing the block lets go; free matches the malloc and realloc used
// below.
MarkDataList::Block::~Block()
{
    std::free(rec);
}

MarkDataList::MarkDataList(std::initializer_list<MarkData> records)
{
    // Sizes the block exactly, so the appends below never take a growth step.
    reserve(int(records.size()));
    for (const MarkData& r : records)
        append(r);
}

void MarkDataList::setGrowthLimitForTest(qint64 records)
{
    g_growthLimit.store(records);
}

void MarkDataList::grow(int n)
{
    const int cur = size();
    const bool shared = m_d && m_d.use_count() != 1;
    const int have = m_d ? m_d->capacity : 0;
    qint64 want = n;
    // A full block of 64 goes to 96, then 144; a bulk append needing more gets just n. When n
    // already fits, the capacity stays, which makes grow(size()) a plain detach.
    if (n > have) {
        const qint64 grown = qint64(have) + have / 2;
        want = std::max<qint64>({qint64(n), grown, qint64(kFirstCapacity)});
        want = std::min<qint64>(want, std::numeric_limits<int>::max());
    } else {
        want = have;
    }
    const qint64 limit = g_growthLimit.load();
    if (limit >= 0 && want > limit)
        throw std::bad_alloc();
    const std::size_t bytes = std::size_t(want) * sizeof(Packed);
    // Other owners still read the old block, so it is copied, not reallocated.
    if (shared || !m_d) {
        auto block = std::make_shared<Block>();
        block->rec = static_cast<Packed*>(std::malloc(bytes));
        if (!block->rec)
            throw std::bad_alloc();
        if (cur)
            std::memcpy(block->rec, m_d->rec, std::size_t(cur) * sizeof(Packed));
        block->size = cur;
        block->capacity = int(want);
        m_d = std::move(block);
        return;
    }
    if (want == have)
        return;
    // On failure realloc leaves the old block valid, so m_d is updated only after the check.
    void* p = std::realloc(m_d->rec, bytes);
    if (!p)
        throw std::bad_alloc();
    m_d->rec = static_cast<Packed*>(p);
    m_d->capacity = int(want);
}

void MarkDataList::set(int i, const MarkData& r)
{
    grow(size());
    Packed& p = m_d->rec[i];
    p.cmd = r.nCmd;
    p.high = r.nHigh;
    p.low = r.nLow;
}

void MarkDataList::append(const MarkDataList& other)
{
    const int n = other.size();
    if (n == 0)
        return;
    // Only a list without capacity takes over the other's block; one that has reserved room keeps
    // it and copies.
    if (isEmpty() && (!m_d || m_d->capacity == 0)) {
        m_d = other.m_d; // shared until changed
        return;
    }
    // other may be this list: hold its block while this one grows.
    const std::shared_ptr<Block> src = other.m_d;
    const int cur = size();
    if (!m_d || m_d.use_count() != 1 || cur + n > m_d->capacity)
        grow(cur + n);
    std::memcpy(m_d->rec + cur, src->rec, std::size_t(n) * sizeof(Packed));
    m_d->size = cur + n;
}

// The caller keeps from and from + n within other; only n <= 0 is caught. The whole range goes to
// the other overload, which may share the block.
void MarkDataList::append(const MarkDataList& other, int from, int n)
{
    if (from == 0 && n == other.size()) {
        append(other);
        return;
    }
    if (n <= 0)
        return;
    // other may be this list: hold its block while this one grows.
    const std::shared_ptr<Block> src = other.m_d;
    const int cur = size();
    if (!m_d || m_d.use_count() != 1 || cur + n > m_d->capacity)
        grow(cur + n);
    std::memcpy(m_d->rec + cur, src->rec + from, std::size_t(n) * sizeof(Packed));
    m_d->size = cur + n;
}

void MarkDataList::insert(int pos, const MarkData& r)
{
    // Appending first detaches the list and makes room; the extra copy at the end is then
    // overwritten by the shift. Inserting at 1 into 4 records moves 3 of them up.
    append(r);
    const int n = size();
    std::memmove(m_d->rec + pos + 1, m_d->rec + pos, std::size_t(n - 1 - pos) * sizeof(Packed));
    m_d->rec[pos] = Packed{r.nCmd, r.nHigh, r.nLow};
}

MarkDataList MarkDataList::mid(int pos, int n) const
{
    const int total = size();
    if (pos < 0) {
        if (n >= 0)
            n += pos;
        pos = 0;
    }
    if (pos >= total)
        return {};
    if (n < 0 || n > total - pos)
        n = total - pos;
    // The whole list is returned by sharing its block, with no copy.
    if (pos == 0 && n == total)
        return *this;
    MarkDataList out;
    if (n <= 0)
        return out;
    // Gives out a block of its own, so its array can be written directly.
    out.reserve(n);
    std::memcpy(out.m_d->rec, m_d->rec + pos, std::size_t(n) * sizeof(Packed));
    out.m_d->size = n;
    return out;
}

void MarkDataList::reserve(int n)
{
    if (n <= 0)
        return;
    if (m_d && m_d.use_count() == 1 && m_d->capacity >= n)
        return;
    const int cur = size();
    // Exactly n (or the current size), not the growth step.
    const qint64 limit = g_growthLimit.load();
    // Never below the current size, as a shared list asking for less still copies all its records.
    const int want = std::max(n, cur);
    if (limit >= 0 && want > limit)
        throw std::bad_alloc();
    const std::size_t bytes = std::size_t(want) * sizeof(Packed);
    if (m_d && m_d.use_count() == 1) {
        void* p = std::realloc(m_d->rec, bytes);
        if (!p)
            throw std::bad_alloc();
        m_d->rec = static_cast<Packed*>(p);
        m_d->capacity = want;
        return;
    }
    auto block = std::make_shared<Block>();
    block->rec = static_cast<Packed*>(std::malloc(bytes));
    if (!block->rec)
        throw std::bad_alloc();
    if (cur)
        std::memcpy(block->rec, m_d->rec, std::size_t(cur) * sizeof(Packed));
    block->size = cur;
    block->capacity = want;
    m_d = std::move(block);
}

void MarkDataList::removeLast()
{
    grow(size());
    --m_d->size;
}

// Shifts every remaining record down, so the cost grows with the list's length. The list must not
// be empty.
void MarkDataList::removeFirst()
{
    grow(size());
    std::memmove(m_d->rec, m_d->rec + 1, std::size_t(m_d->size - 1) * sizeof(Packed));
    --m_d->size;
}

MarkData MarkDataList::takeFirst()
{
    const MarkData r = first();
    removeFirst();
    return r;
}

MarkData MarkDataList::takeLast()
{
    const MarkData r = last();
    removeLast();
    return r;
}

bool MarkDataList::operator==(const MarkDataList& o) const
{
    const int n = size();
    if (n != o.size())
        return false;
    if (n == 0 || m_d == o.m_d)
        return true;
    // Bytewise comparison works because Packed is three 32-bit integers without padding. It
    // compares full values, including opcode bits that never reach the wire.
    return std::memcmp(m_d->rec, o.m_d->rec, std::size_t(n) * sizeof(Packed)) == 0;
}

std::size_t MarkDataList::capacityBytes() const
{
    return m_d ? std::size_t(m_d->capacity) * sizeof(Packed) : 0;
}
