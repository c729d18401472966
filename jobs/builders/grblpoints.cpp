/*
 * Searches a record list backwards for the newest dot, mark, jump, corner or raster travel and
 * returns its halves with 0 in place of the opcode.
 */
#include "grblpoints.h"

#include "jobs/records/markopcodes.h"

MarkData grblLastPoint(const MarkDataList& records, MarkData fallback)
{
    for (int i = records.size() - 1; i >= 0; --i) {
        const int op = records.at(i).nCmd;
        if (op == MarkOp::Dot || op == MarkOp::MarkTo || op == MarkOp::JumpTo || op == MarkOp::Corner
            || op == MarkOp::RasterTravel)
            return MarkData(0, records.at(i).nHigh, records.at(i).nLow);
    }
    return MarkData(0, fallback.nHigh, fallback.nLow);
}
