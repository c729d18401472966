#pragma once

#include <QList>

#include <cmath>
#include <exception>
#include <limits>

#include "jobs/records/markdata.h"

// x or y truncated toward zero into 32 bits (values beyond it saturate,
// NaN gives 0).
inline qint32 truncToInt(double v)
{
    if (!(v == v))
        return 0;
    if (v >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (v <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(v);
}

// Thrown by a list given a limit when a record would pass it.
struct RecordLimitPassed : std::exception
{
    const char* what() const noexcept override { return "record limit passed"; }
};

// A record list under construction with the one working record the builders
// share: a point or value sets the halves and appends; a marker (object
// frame, closing jump, end of data) appends with the halves left as they
// are, so it repeats the record before it (0 before the first record).
class MarkRecordList
{
public:
    void point(int op, qint32 x, qint32 y)
    {
        checkLimit();
        m_work.nCmd = op;
        m_work.nHigh = x;
        m_work.nLow = y;
        m_list.append(m_work);
    }
    // A 32-bit value: high half v >> 16 with the sign kept, low half v.
    void value(int op, qint32 v) { point(op, v >> 16, v); }
    void marker(int op)
    {
        checkLimit();
        m_work.nCmd = op;
        m_list.append(m_work);
    }
    // End markers with both halves 0xFFFF.
    void fixedEnd(int op) { point(op, 0xFFFF, 0xFFFF); }
    // Records built elsewhere (parameter records); the last one becomes the
    // working record.
    void append(const MarkDataList& records)
    {
        if (records.isEmpty())
            return;
        m_list.append(records);
        m_work = records.last();
    }
    // A coordinate in virtual units as a record half. One that is not a
    // finite number has no place in the field: the list notes it, so that
    // the builder refuses the job instead of marking at a corner.
    qint32 place(double v)
    {
        if (!std::isfinite(v))
            m_unplaceable = true;
        return truncToInt(v);
    }
    bool unplaceable() const { return m_unplaceable; }
    // At most limit records: the record past it throws RecordLimitPassed
    // (a job past what the link can number stops where it passes it).
    void setLimit(qint64 limit) { m_limit = limit; }

    // Changes the working halves without appending (a point that was dropped
    // still moves the halves a later marker repeats).
    void setHalves(qint32 x, qint32 y)
    {
        m_work.nHigh = x;
        m_work.nLow = y;
    }

    // The records of other from index from on, as if each had been
    // appended here (the limit included); other's working record and its
    // note of an unplaceable coordinate come along.
    void appendFrom(const MarkRecordList& other, int from)
    {
        m_unplaceable = m_unplaceable || other.m_unplaceable;
        const int n = other.size() - from;
        if (n <= 0)
            return;
        if (m_list.size() + qint64(n) > m_limit) {
            m_list.append(other.m_list, from, int(m_limit - m_list.size()));
            throw RecordLimitPassed();
        }
        // Straight from the run's block: a copy of the part first would
        // copy every record of a large drawing twice.
        m_list.append(other.m_list, from, n);
        m_work = other.m_work;
    }

    int size() const { return m_list.size(); }
    MarkDataList& list() { return m_list; }
    MarkDataList take()
    {
        MarkDataList out;
        out.swap(m_list);
        m_work = MarkData();
        m_unplaceable = false;
        return out;
    }

private:
    void checkLimit() const
    {
        if (m_list.size() >= m_limit)
            throw RecordLimitPassed();
    }

    MarkDataList m_list;
    qint64 m_limit = std::numeric_limits<qint64>::max();
    MarkData m_work;
    bool m_unplaceable = false;
};
