#include "import/dxfcounts.h"

#include <QVector>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// dxflib reads a group code and a group value with fgets into a buffer of
// this many bytes.
constexpr int kReadBuffer = 1024;
// A vertex takes four doubles; keep 4 * count inside an int.
constexpr long kMaxCount = INT_MAX / 4;

struct Chunk
{
    int start = 0;
    int length = 0;  // without the line end
};

// The next read as fgets makes it: up to kReadBuffer - 1 bytes, ending
// after a line feed.
bool nextChunk(const QByteArray& data, int& pos, Chunk& chunk)
{
    if (pos >= data.size())
        return false;
    const int limit = std::min(data.size(), pos + kReadBuffer - 1);
    const char* base = data.constData();
    const void* lf = std::memchr(base + pos, '\n', size_t(limit - pos));
    const int end = lf ? int(static_cast<const char*>(lf) - base) + 1 : limit;
    chunk.start = pos;
    chunk.length = end - pos;
    while (chunk.length > 0 && (base[chunk.start + chunk.length - 1] == '\n'
                                || base[chunk.start + chunk.length - 1] == '\r'))
        --chunk.length;
    pos = end;
    return true;
}

// A chunk's bytes as dxflib's value reader sees them: up to the first NUL,
// without surrounding blanks (the C locale's white space).
struct Text
{
    const char* p;
    int n;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

Text stripped(const QByteArray& data, const Chunk& c)
{
    const char* p = data.constData() + c.start;
    const void* nul = std::memchr(p, '\0', size_t(c.length));
    int n = nul ? int(static_cast<const char*>(nul) - p) : c.length;
    while (n > 0 && isBlank(*p)) {
        ++p;
        --n;
    }
    while (n > 0 && isBlank(p[n - 1]))
        --n;
    return Text{p, n};
}

bool equals(const Text& t, const char* literal)
{
    const size_t n = std::strlen(literal);
    return size_t(t.n) == n && std::memcmp(t.p, literal, n) == 0;
}

// The value dxflib takes from a line: strtol (saturating at the range of
// long), then narrowed to int. Parsed in place: a read of a large file
// makes this call for every group.
long long dxfInt(const Text& t)
{
    int i = 0;
    bool negative = false;
    if (i < t.n && (t.p[i] == '+' || t.p[i] == '-'))
        negative = t.p[i++] == '-';
    const unsigned long long limit =
        negative ? static_cast<unsigned long long>(LONG_MAX) + 1 : static_cast<unsigned long long>(LONG_MAX);
    unsigned long long magnitude = 0;
    for (; i < t.n && t.p[i] >= '0' && t.p[i] <= '9'; ++i) {
        const unsigned digit = unsigned(t.p[i] - '0');
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    const long value = negative ? (magnitude == limit ? LONG_MIN : -static_cast<long>(magnitude))
                                : static_cast<long>(magnitude);
    return static_cast<int>(value);
}

enum class Entity { Other, Spline, LwPolyline, Leader };

Entity entityOf(const Text& name)
{
    if (equals(name, "SPLINE"))
        return Entity::Spline;
    if (equals(name, "LWPOLYLINE"))
        return Entity::LwPolyline;
    if (equals(name, "LEADER"))
        return Entity::Leader;
    return Entity::Other;
}

// The group code whose groups a declared count counts, or -1 when code
// declares no count in this entity.
int pointCode(Entity entity, long long code)
{
    if (entity == Entity::Spline) {
        if (code == 72)
            return 40;  // knots
        if (code == 73)
            return 10;  // control points
        if (code == 74)
            return 11;  // fit points
    } else if (entity == Entity::LwPolyline && code == 90) {
        return 10;
    } else if (entity == Entity::Leader && code == 76) {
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
    int pos = 0;
    Chunk chunk;
    long long reads = 0;
    while (nextChunk(data, pos, chunk))
        ++reads;

    QVector<Patch> patches;
    QVector<Pending> pending;
    Entity entity = Entity::Other;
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
    pos = 0;
    long long done = 0;
    Chunk code, value;
    while (nextChunk(data, pos, code) && nextChunk(data, pos, value)) {
        done += 2;
        const long long groupCode = dxfInt(stripped(data, code));
        if (groupCode == 0) {
            closeEntity();
            entity = entityOf(stripped(data, value));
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
        const long long declared = dxfInt(stripped(data, value));
        // Each point needs at least one more group, that is two more reads.
        const long long bound = std::min<long long>(kMaxCount, (reads - done) / 2);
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
