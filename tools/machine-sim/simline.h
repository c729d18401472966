#pragma once

#include <QList>
#include <QtGlobal>

// One direction of a serial line (8N1: ten bits a byte). Bytes put on it
// start crossing when they are handed over, or when the bytes ahead of them
// have crossed, whichever is later; each byte has crossed one byte time after
// it started. An idle line saves nothing up, and a reader that comes late
// finds what crossed meanwhile, as a receiver's buffer would. Times are
// microseconds of the session's clock.
class SimLine
{
public:
    // baud 0 or less: no line, bytes have crossed as soon as they are handed over.
    void put(qint64 atUs, int bytes, int baud);
    // Bytes put and not yet taken.
    int waiting() const { return m_waiting; }
    // How many of the waiting bytes have crossed by nowUs.
    int crossed(qint64 nowUs) const;
    // Takes n crossed bytes off the front.
    void take(int n);
    // When the first n waiting bytes will have crossed (rounded up to the
    // microsecond); the first byte's start when n is 0.
    qint64 crossedAtUs(int n) const;
    void clear();

private:
    struct Run
    {
        double startUs; // when the first of its bytes starts crossing
        double usPerByte;
        int bytes;
    };
    QList<Run> m_runs;
    double m_freeUs = 0; // when the last byte put will have crossed
    int m_waiting = 0;
};
