#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>

#include "jobs/records/markdata.h"

// A job's records in one contiguous block, 12 bytes a record: the opcode and
// the two halves. The two spare fields of MarkData are never set by a
// builder and never sent, so the list does not keep them (they read back 0).
// Copies share the block until one of them is changed, as Qt's lists do: a
// job handed between the worker and the window is not copied. The block
// grows with realloc, which moves a large block by remapping its pages, so
// growing costs no second copy of the job.
class MarkDataList
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = MarkData;
        using difference_type = std::ptrdiff_t;
        using pointer = const MarkData*;
        using reference = MarkData;

        const_iterator() = default;
        MarkData operator*() const { return m_list->at(m_i); }
        const_iterator& operator++() { ++m_i; return *this; }
        const_iterator operator++(int) { const_iterator t = *this; ++m_i; return t; }
        const_iterator& operator--() { --m_i; return *this; }
        const_iterator& operator+=(difference_type n) { m_i += int(n); return *this; }
        const_iterator operator+(difference_type n) const { const_iterator t = *this; t.m_i += int(n); return t; }
        const_iterator operator-(difference_type n) const { const_iterator t = *this; t.m_i -= int(n); return t; }
        difference_type operator-(const_iterator o) const { return m_i - o.m_i; }
        MarkData operator[](difference_type n) const { return m_list->at(m_i + int(n)); }
        bool operator==(const_iterator o) const { return m_i == o.m_i; }
        bool operator!=(const_iterator o) const { return m_i != o.m_i; }
        bool operator<(const_iterator o) const { return m_i < o.m_i; }

    private:
        friend class MarkDataList;
        const_iterator(const MarkDataList* l, int i) : m_list(l), m_i(i) {}
        const MarkDataList* m_list = nullptr;
        int m_i = 0;
    };
    using iterator = const_iterator;
    using value_type = MarkData;
    using size_type = int;

    MarkDataList() = default;
    MarkDataList(std::initializer_list<MarkData> records);

    int size() const { return m_d ? m_d->size : 0; }
    int count() const { return size(); }
    int length() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return isEmpty(); }

    MarkData at(int i) const
    {
        const Packed& p = m_d->rec[i];
        return MarkData(p.cmd, p.high, p.low);
    }
    MarkData operator[](int i) const { return at(i); }
    MarkData first() const { return at(0); }
    MarkData last() const { return at(size() - 1); }
    MarkData constFirst() const { return first(); }
    MarkData constLast() const { return last(); }
    MarkData front() const { return first(); }
    MarkData back() const { return last(); }
    // Replaces record i.
    void set(int i, const MarkData& r);

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    void append(const MarkData& r)
    {
        if (!m_d || m_d->size == m_d->capacity || m_d.use_count() != 1)
            grow(size() + 1);
        Packed& p = m_d->rec[m_d->size++];
        p.cmd = r.nCmd;
        p.high = r.nHigh;
        p.low = r.nLow;
    }
    void append(const MarkDataList& other);
    // other's records [from, from + n), copied straight from its block.
    void append(const MarkDataList& other, int from, int n);
    void push_back(const MarkData& r) { append(r); }
    void prepend(const MarkData& r) { insert(0, r); }
    void insert(int pos, const MarkData& r);
    MarkDataList& operator+=(const MarkData& r) { append(r); return *this; }
    MarkDataList& operator+=(const MarkDataList& o) { append(o); return *this; }
    MarkDataList& operator<<(const MarkData& r) { append(r); return *this; }
    MarkDataList& operator<<(const MarkDataList& o) { append(o); return *this; }
    MarkDataList operator+(const MarkDataList& o) const
    {
        MarkDataList out = *this;
        out.append(o);
        return out;
    }

    // Records pos to pos + n (n < 0: to the end).
    MarkDataList mid(int pos, int n = -1) const;
    void reserve(int n);
    void clear() { m_d.reset(); }
    void removeLast();
    void removeFirst();
    MarkData takeFirst();
    MarkData takeLast();
    void swap(MarkDataList& o) noexcept { m_d.swap(o.m_d); }

    bool operator==(const MarkDataList& o) const;
    bool operator!=(const MarkDataList& o) const { return !(*this == o); }

    // Bytes held for records (capacity, not size), for tests and benchmarks.
    std::size_t capacityBytes() const;

    // Tests only: the next growth past this many records in any list fails
    // with std::bad_alloc, as an exhausted heap would; -1 lifts it.
    static void setGrowthLimitForTest(qint64 records);

private:
#pragma pack(push, 4)
    struct Packed
    {
        qint32 cmd;
        qint32 high;
        qint32 low;
    };
#pragma pack(pop)
    static_assert(sizeof(Packed) == 12, "a stored record is 12 bytes");
    struct Block
    {
        Packed* rec = nullptr;
        int size = 0;
        int capacity = 0;
        ~Block();
    };
    // Makes this list the only owner of a block of at least n records.
    void grow(int n);

    std::shared_ptr<Block> m_d;
};

Q_DECLARE_TYPEINFO(MarkDataList, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(MarkDataList)
