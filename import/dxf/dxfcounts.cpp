#include "import/dxf/dxfcounts.h"

#include <QVector>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "import/dxf/dxflines.h"

namespace {

using DxfLines::Chunk;
using DxfLines::Kind;
using DxfLines::kindOf;
using DxfLines::Text;
using DxfLines::dxfInt;
using DxfLines::nextChunk;
using DxfLines::stripped;

constexpr long long kMaxCount = DxfCounts::kMostPoints;

struct Patch
{
    Chunk chunk;
    QByteArray text;
};

struct Pending
{
    Chunk chunk;
    int pointCode = 0;
};

}

int DxfCounts::countedCode(Kind entity, long long code)
{
    if (entity == Kind::Spline) {
        if (code == 72)
            return 40;  // knots
        if (code == 73)
            return 10;  // control points
        if (code == 74)
            return 11;  // fit points
    } else if (entity == Kind::LwPolyline && code == 90) {
        return 10;
    } else if (entity == Kind::Leader && code == 76) {
        return 10;
    }
    return -1;
}

bool DxfCounts::capDeclaredCounts(QByteArray& data)
{
    // The reads of the whole file, counted only for a count too large for
    // what is left of it at the least: a read is at most kReadBuffer - 1
    // bytes, so the bytes after pos make at least that many reads.
    long long reads = -1;
    const auto readsInAll = [&data, &reads]() {
        if (reads < 0) {
            int at = 0;
            Chunk chunk;
            reads = 0;
            while (nextChunk(data, at, chunk))
                ++reads;
        }
        return reads;
    };

    QVector<Patch> patches;
    QVector<Pending> pending;
    Kind entity = Kind::Other;
    long long points[3] = {0, 0, 0};  // groups 10, 11 and 40 of this entity
    const auto pointCount = [&points](int code) { return code == 10 ? points[0] : code == 11 ? points[1] : points[2]; };
    // An impossible count becomes the number of points the entity really
    // gives, which dxflib then reads in full.
    const auto closeEntity = [&]() {
        for (const Pending& p : pending)
            patches.append({p.chunk, QByteArray::number(std::min<long long>(kMaxCount, pointCount(p.pointCode)))});
        pending.clear();
        points[0] = points[1] = points[2] = 0;
    };
    const bool mayHoldNul = std::memchr(data.constData(), '\0', size_t(data.size())) != nullptr;
    int pos = 0;
    long long done = 0;
    // The lines dxflib holds its group code and value in. Its file reader
    // leaves a line as it was where a read begins with a NUL, and where the
    // read finds the file's end: that pair takes the code or value before.
    // Before the first line, an empty one.
    Chunk codeLine{0, 0, true}, valueLine{0, 0, true};
    const auto take = [&](const Chunk& c, Chunk& into) {
        if (!mayHoldNul || c.length == 0 || data.at(c.start) != '\0')
            into = c;
    };
    Chunk code, value;
    while (nextChunk(data, pos, code)) {
        take(code, codeLine);
        if (nextChunk(data, pos, value)) {
            take(value, valueLine);
        } else {
            // A last code line: its value is the one before, unless the read
            // of the code line itself met the file's end (no line feed, less
            // than a whole read), which ends dxflib's reading there.
            const bool metEnd = data.at(pos - 1) != '\n' && pos - code.start < DxfLines::kReadBuffer - 1;
            if (metEnd)
                break;
            value = Chunk{pos, 0, true};
        }
        done += 2;
        const long long groupCode = dxfInt(stripped(data, codeLine, mayHoldNul));
        // dxflib takes a variable's name (group 9) for the kind of what
        // follows as well.
        if (groupCode == 0 || groupCode == 9) {
            closeEntity();
            entity = kindOf(stripped(data, valueLine, mayHoldNul));
            continue;
        }
        if (groupCode == 10)
            ++points[0];
        else if (groupCode == 11)
            ++points[1];
        else if (groupCode == 40)
            ++points[2];
        const int counted = countedCode(entity, groupCode);
        if (counted < 0)
            continue;
        const long long declared = dxfInt(stripped(data, valueLine, mayHoldNul));
        // Each point needs at least one more group, that is two more reads.
        const long long fewestLeft = (data.size() - pos + DxfLines::kReadBuffer - 2) / (DxfLines::kReadBuffer - 1);
        if (declared <= std::min<long long>(kMaxCount, fewestLeft / 2))
            continue;
        const long long bound = std::min<long long>(kMaxCount, (readsInAll() - done) / 2);
        if (declared > bound)
            pending.append({value, counted});
    }
    closeEntity();
    if (patches.isEmpty())
        return false;

    QByteArray out;
    out.reserve(data.size());
    int from = 0;
    for (const Patch& p : patches) {
        out.append(data.constData() + from, p.chunk.start - from);
        out.append(p.text);
        // A read that filled dxflib's buffer is replaced whole, with a line
        // end of its own, so that the reads after it stay as they were.
        if (p.chunk.whole) {
            from = p.chunk.start + p.chunk.length;
        } else {
            out.append('\n');
            from = p.chunk.start + DxfLines::kReadBuffer - 1;
        }
    }
    out.append(data.constData() + from, data.size() - from);
    data = out;
    return true;
}
