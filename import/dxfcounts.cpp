#include "import/dxfcounts.h"

#include <QVector>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "import/dxflines.h"

namespace {

using DxfLines::Chunk;
using DxfLines::Kind;
using DxfLines::kindOf;
using DxfLines::Text;
using DxfLines::dxfInt;
using DxfLines::nextChunk;
using DxfLines::stripped;

// A vertex takes four doubles; keep 4 * count inside an int.
constexpr long kMaxCount = INT_MAX / 4;

// The group code whose groups a declared count counts, or -1 when code
// declares no count in this entity.
int pointCode(Kind entity, long long code)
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
    Chunk code, value;
    while (nextChunk(data, pos, code) && nextChunk(data, pos, value)) {
        done += 2;
        const long long groupCode = dxfInt(stripped(data, code, mayHoldNul));
        // dxflib ends an entity and begins the one named on a group 9 too.
        if (groupCode == 0 || groupCode == 9) {
            closeEntity();
            entity = kindOf(stripped(data, value, mayHoldNul));
            continue;
        }
        if (groupCode == 10)
            ++points[0];
        else if (groupCode == 11)
            ++points[1];
        else if (groupCode == 40)
            ++points[2];
        const int counted = pointCode(entity, groupCode);
        if (counted < 0)
            continue;
        const long long declared = dxfInt(stripped(data, value, mayHoldNul));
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
        from = p.chunk.start + p.chunk.length;
    }
    out.append(data.constData() + from, data.size() - from);
    data = out;
    return true;
}
