#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstddef>

class MarkDataList;

// One marking record: an opcode and two operands. Only the low 8 bits of the
// opcode and the low 16 bits of each half reach the wire; the two spare
// fields stay in memory.
struct MarkData
{
    qint32 nCmd = 0;
    qint32 nHigh = 0;
    qint32 nLow = 0;
    qint32 nReserve1 = 0;
    qint32 nReserve2 = 0;

    MarkData() = default;
    MarkData(qint32 cmd, qint32 high, qint32 low)
        : nCmd(cmd), nHigh(high), nLow(low) {}

    // A point in virtual units (0..65535, origin top-left, y down).
    static MarkData point(qint32 cmd, qint32 x, qint32 y) { return MarkData(cmd, x, y); }
    // A 32-bit value: high half is v >> 16 (sign kept), low half v.
    static MarkData value(qint32 cmd, qint32 v) { return MarkData(cmd, v >> 16, v); }

    // The 32-bit value a value record carries, as the machine reassembles it.
    qint32 valueOf() const { return qint32((quint32(quint16(nHigh)) << 16) | quint16(nLow)); }

    void appendWire(QByteArray& out) const;
    static QByteArray toWire(const MarkDataList& records);
    static MarkData fromWire(const char* bytes);

    bool operator==(const MarkData& o) const { return nCmd == o.nCmd && nHigh == o.nHigh && nLow == o.nLow; }

    // A QList of records keeps each in a node of its own; nodes come from a
    // pool of record-sized slots. Jobs are held in MarkDataList, contiguous.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    // Placement forms, hidden by the two above otherwise.
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}
};

// The record list every builder returns; after MarkData, which it holds.
#include "jobs/records/markdatalist.h"
