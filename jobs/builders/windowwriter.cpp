/*
 * Appends records to the output list, with x split into a window index and an offset within it;
 * m_work keeps the last point or kept value for repeat().
 */
#include "windowwriter.h"

#include <cmath>

#include "jobs/records/markopcodes.h"

void WindowWriter::point(int op, qint64 x, qint64 y, bool windowTest)
{
    const double q = double(x) / kWindowWidth;
    // The window record must come first, as the point's x is stored relative to m_window.
    if (windowTest && q != double(m_window)) {
        m_window = qint32(std::trunc(q));
        m_out.append(MarkData(MarkOp::WindowIndex, m_window, 0));
    }
    m_work.nCmd = op;
    m_work.nHigh = qint32(std::trunc(double(x) - double(m_window) * kWindowWidth));
    m_work.nLow = qint32(y);
    m_out.append(m_work);
}

void WindowWriter::repeat(int op)
{
    MarkData r = m_work;
    r.nCmd = op;
    m_out.append(r);
}

void WindowWriter::value(int op, qint32 v, bool keep)
{
    const MarkData r = MarkData::value(op, v);
    // A kept value replaces the last point as what repeat() sends again.
    if (keep)
        m_work = r;
    m_out.append(r);
}

void WindowWriter::insertValue(int pos, int op, qint32 v, bool keep)
{
    const MarkData r = MarkData::value(op, v);
    if (keep)
        m_work = r;
    m_out.insert(pos, r);
}
