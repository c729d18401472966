/*
 * Keeps a serial line's timetable as a queue of runs, one for each put() that has bytes. put()
 * queues behind m_freeUs, crossed() counts what has got through by a given time, and take()
 * shortens the front of the queue. Only counts and times are held here; the bytes stay with the
 * caller.
 */
#include "tools/machine-sim/simline.h"

#include <cmath>

namespace {
// What rounding leaves of a byte the line has carried in full.
constexpr double kByteSlack = 1e-6;
} // namespace

void SimLine::put(qint64 atUs, int bytes, int baud)
{
    if (bytes <= 0)
        return;
    const double usPerByte = baud > 0 ? 1e7 / baud : 0.0;
    const double start = qMax(double(atUs), m_freeUs);
    m_runs.append({start, usPerByte, bytes});
    m_freeUs = start + bytes * usPerByte;
    m_waiting += bytes;
}

int SimLine::crossed(qint64 nowUs) const
{
    int total = 0;
    for (const Run& r : m_runs) {
        const double elapsed = double(nowUs) - r.startUs;
        if (elapsed < 0)
            break;
        const int n = r.usPerByte > 0 ? int(qMin(double(r.bytes), std::floor(elapsed / r.usPerByte + kByteSlack)))
                                      : r.bytes;
        total += n;
        if (n < r.bytes)
            break;
    }
    return total;
}

void SimLine::take(int n)
{
    n = qMin(n, m_waiting);
    m_waiting -= n;
    while (n > 0 && !m_runs.isEmpty()) {
        Run& r = m_runs.first();
        const int k = qMin(n, r.bytes);
        r.bytes -= k;
        // Moving the start along keeps the crossing times of the bytes left: 100 bytes from 0 at
        // 10 us each, less 40, become 60 from 400.
        r.startUs += k * r.usPerByte;
        n -= k;
        if (r.bytes == 0)
            m_runs.removeFirst();
    }
}

qint64 SimLine::crossedAtUs(int n) const
{
    for (const Run& r : m_runs) {
        if (n <= r.bytes)
            return qint64(std::ceil(r.startUs + n * r.usPerByte));
        n -= r.bytes;
    }
    return qint64(std::ceil(m_freeUs));
}

void SimLine::clear()
{
    m_runs.clear();
    m_waiting = 0;
    m_freeUs = 0;
}
