#pragma once

#include <QList>
#include <QtGlobal>

#include "app/services/virtualfield.h"
#include "jobs/records/markdata.h"

// Writes the records of jobs whose X runs past the field (flying, moving and
// rotary work): absolute virtual X is cut into windows of one field width
// (65535 units) whose index goes out as a window record before the point.
//
// It also keeps the working record: the halves of the last record that counts
// as "built" for the records that carry no operand of their own (corner,
// closing jump, end), which repeat them.
class WindowWriter
{
public:
    static constexpr double kWindowWidth = VirtualField::kSpan;

    explicit WindowWriter(MarkDataList& out) : m_out(out) {}

    // A point record at absolute virtual (X, Y): the window record first when
    // X / 65535 differs from the current window (compared unrounded, so it
    // comes before nearly every point), then the point with X reduced to the
    // window. Without the window test the point goes out in the current
    // window (a jump and the dot at the same pixel share one test).
    void point(int op, qint64 x, qint64 y, bool windowTest = true);
    // A record that repeats the halves of the working record.
    void repeat(int op);
    // A 32-bit value record (high half v >> 16); with keep it becomes the
    // working record.
    void value(int op, qint32 v, bool keep);
    // The same, inserted at a list position (segment lengths go in front of
    // the segment they measure).
    void insertValue(int pos, int op, qint32 v, bool keep);
    // Records built elsewhere (pen parameters): appended without touching
    // the working record.
    void append(const MarkDataList& records) { m_out.append(records); }

    int window() const { return m_window; }
    int size() const { return m_out.size(); }
    const MarkData& working() const { return m_work; }

private:
    MarkDataList& m_out;
    qint32 m_window = 0;
    MarkData m_work;
};
