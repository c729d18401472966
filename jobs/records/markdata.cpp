/*
 * Packs marking records into five wire bytes, the opcode first and then each half high byte first,
 * and unpacks them again.
 */
#include "markdata.h"

#include "jobs/records/markopcodes.h"

void MarkData::appendWire(QByteArray& out) const
{
    const char bytes[kMarkDataWireSize] = {
        char(nCmd & 0xFF),
        char((nHigh >> 8) & 0xFF), char(nHigh & 0xFF),
        char((nLow >> 8) & 0xFF), char(nLow & 0xFF),
    };
    out.append(bytes, kMarkDataWireSize);
}

QByteArray MarkData::toWire(const MarkDataList& records)
{
    QByteArray out;
    out.reserve(records.size() * kMarkDataWireSize);
    for (const MarkData& record : records)
        record.appendWire(out);
    return out;
}

MarkData MarkData::fromWire(const char* bytes)
{
    // Where char is signed, 0xFF would otherwise read as -1 and spoil the OR of the halves.
    const auto u = [bytes](int i) { return quint8(bytes[i]); };
    return MarkData(u(0), (u(1) << 8) | u(2), (u(3) << 8) | u(4));
}
