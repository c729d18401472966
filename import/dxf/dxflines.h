#pragma once

#include <QByteArray>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A DXF file's text as dxflib reads it: fgets into a buffer of kReadBuffer
// bytes, one read a "line", the group code and the group value taken in
// turn. For the checks made on the raw bytes before dxflib sees them.
namespace DxfLines {

constexpr int kReadBuffer = 1024;

struct Chunk
{
    int start = 0;
    int length = 0;  // without the line end
    bool whole = true;  // ended by a line feed (or the file's end)
};

// The next read as fgets makes it: up to kReadBuffer - 1 bytes, ending
// after a line feed.
inline bool nextChunk(const QByteArray& data, int& pos, Chunk& chunk)
{
    if (pos >= data.size())
        return false;
    const int limit = std::min(data.size(), pos + kReadBuffer - 1);
    const char* base = data.constData();
    // Most lines are a few bytes long: looked at byte by byte first, the
    // library's search only for a long one.
    const char* at = base + pos;
    const char* const near = base + std::min(limit, pos + 16);
    while (at < near && *at != '\n')
        ++at;
    const void* lf = at < near ? at : at == base + limit ? nullptr : std::memchr(at, '\n', size_t(base + limit - at));
    const int end = lf ? int(static_cast<const char*>(lf) - base) + 1 : limit;
    chunk.start = pos;
    chunk.length = end - pos;
    chunk.whole = lf != nullptr || end == data.size();
    while (chunk.length > 0 && (base[chunk.start + chunk.length - 1] == '\n'
                                || base[chunk.start + chunk.length - 1] == '\r'))
        --chunk.length;
    pos = end;
    return true;
}

// The file's reads one after the other, as nextChunk makes them, for a
// walk that only goes on while every read is a whole line: the line feeds
// are found 64 bytes at a time (a mask of them), not byte by byte, which
// costs a mispredicted branch at the end of every short line.
class Reads
{
public:
    // From byte from on, the start of a line.
    Reads(const QByteArray& data, int from)
        : m_base(data.constData()), m_size(data.size()), m_pos(from), m_from(from)
    {
    }
    int pos() const { return m_pos; }
    // The next read; false at the file's end. A read is whole as
    // nextChunk's is: ended by a line feed within kReadBuffer - 1 bytes, or
    // by the file's end.
    bool next(Chunk& chunk)
    {
        if (m_pos >= m_size)
            return false;
        chunk.start = m_pos;
        const int lf = nextLineFeed();
        if (lf >= 0 && lf - m_pos < kReadBuffer - 1) {
            // Up to its line feed, and the carriage returns before it.
            int length = lf - m_pos;
            while (length > 0 && m_base[m_pos + length - 1] == '\r')
                --length;
            chunk.length = length;
            chunk.whole = true;
            m_pos = lf + 1;
            return true;
        }
        // A line longer than a read, or the last one without its feed.
        const int end = std::min(m_size, m_pos + kReadBuffer - 1);
        chunk.whole = end == m_size && lf < 0;
        // The feeds passed over belong to the reads after this one.
        m_blockAt = -64;
        m_mask = 0;
        m_from = end;
        int length = end - m_pos;
        while (length > 0 && (m_base[m_pos + length - 1] == '\n' || m_base[m_pos + length - 1] == '\r'))
            --length;
        chunk.length = length;
        m_pos = end;
        return true;
    }

private:
    // The first line feed at or after m_pos, taken from the mask; -1 where
    // there is none.
    int nextLineFeed()
    {
        if (m_blockAt < 0) {
            m_blockAt = m_from & ~63;
            m_mask = blockMask(m_blockAt) & (~std::uint64_t(0) << (m_from - m_blockAt));
        }
        while (m_mask == 0) {
            m_blockAt += 64;
            if (m_blockAt >= m_size)
                return -1;
            m_mask = blockMask(m_blockAt);
        }
        const int at = m_blockAt + int(__builtin_ctzll(m_mask));
        m_mask &= m_mask - 1;
        return at;
    }
    // Bit i: byte at + i is a line feed (bytes past the end are none).
    std::uint64_t blockMask(int at) const
    {
        const char* p = m_base + at;
        if (at + 64 > m_size) {
            std::uint64_t mask = 0;
            for (int i = 0; at + i < m_size; ++i)
                mask |= std::uint64_t(p[i] == '\n') << i;
            return mask;
        }
#if defined(__SSE2__)
        const __m128i lf = _mm_set1_epi8('\n');
        std::uint64_t mask = 0;
        for (int i = 0; i < 4; ++i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            mask |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))) << (16 * i);
        }
        return mask;
#else
        std::uint64_t mask = 0;
        for (int i = 0; i < 64; ++i)
            mask |= std::uint64_t(p[i] == '\n') << i;
        return mask;
#endif
    }

    const char* m_base;
    int m_size;
    int m_pos;
    int m_from;           // where the mask is to start when it is made again
    int m_blockAt = -64;  // the 64 bytes the mask is of; negative: none yet
    std::uint64_t m_mask = 0;
};

// Line ends read alike: a carriage return with no line feed after it (old
// Mac programs end their lines so, and some files mix the two) becomes a
// line feed, byte for byte in place; carriage returns before a line feed
// stay, since every reader here strips them (CR CR LF is one line end).
// False where nothing had to change.
inline bool toLineFeeds(QByteArray& data)
{
    const char* base = data.constData();
    const int size = data.size();
    char* own = nullptr;  // the bytes detached, at the first change
    const void* hit = std::memchr(base, '\r', size_t(size));
    while (hit) {
        const int at = int(static_cast<const char*>(hit) - base);
        int end = at;
        while (end < size && base[end] == '\r')
            ++end;
        if (end == size || base[end] != '\n') {
            if (!own)
                base = own = data.data();
            std::memset(own + at, '\n', size_t(end - at));
        }
        hit = end < size ? std::memchr(base + end, '\r', size_t(size - end)) : nullptr;
    }
    return own != nullptr;
}

// The number of the last line of bytes whose line ends are line feeds.
inline int lastLine(const QByteArray& data)
{
    const int ends = int(std::count(data.constBegin(), data.constEnd(), '\n'));
    return data.isEmpty() || data.endsWith('\n') ? ends : ends + 1;
}

// A chunk's bytes as dxflib's value reader sees them: up to the first NUL,
// without surrounding blanks (the C locale's white space).
struct Text
{
    const char* p;
    int n;
};

inline bool isBlank(char c)
{
    // ' ', or '\t' '\n' '\v' '\f' '\r', which follow each other.
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// mayHoldNul false: the caller has made sure the file holds no NUL, and
// the search for one in every line is left out.
inline Text stripped(const QByteArray& data, const Chunk& c, bool mayHoldNul = true)
{
    const char* p = data.constData() + c.start;
    const void* nul = mayHoldNul ? std::memchr(p, '\0', size_t(c.length)) : nullptr;
    int n = nul ? int(static_cast<const char*>(nul) - p) : c.length;
    while (n > 0 && isBlank(*p)) {
        ++p;
        --n;
    }
    while (n > 0 && isBlank(p[n - 1]))
        --n;
    return Text{p, n};
}

// A value line as dxflib keeps it: up to the first NUL, without the line
// end; blanks stay.
inline Text raw(const QByteArray& data, const Chunk& c, bool mayHoldNul = true)
{
    const char* p = data.constData() + c.start;
    const void* nul = mayHoldNul ? std::memchr(p, '\0', size_t(c.length)) : nullptr;
    return Text{p, nul ? int(static_cast<const char*>(nul) - p) : c.length};
}

inline bool equals(const Text& t, const char* literal)
{
    const size_t n = std::strlen(literal);
    return size_t(t.n) == n && std::memcmp(t.p, literal, n) == 0;
}

// The entity kinds whose groups the checks look at; Child for the parts
// that follow their entity.
enum class Kind { Other, Spline, LwPolyline, Leader, Hatch, Child };

inline Kind kindOf(const Text& name)
{
    if (equals(name, "SPLINE"))
        return Kind::Spline;
    if (equals(name, "LWPOLYLINE"))
        return Kind::LwPolyline;
    if (equals(name, "LEADER"))
        return Kind::Leader;
    if (equals(name, "HATCH"))
        return Kind::Hatch;
    if (equals(name, "VERTEX") || equals(name, "SEQEND") || equals(name, "ATTRIB"))
        return Kind::Child;
    return Kind::Other;
}

// Whether a line from byte from on is POLYLINE as dxflib compares a value
// (its line end stripped): an old-style polyline may follow there. A code
// line of that text answers true as well.
inline bool holdsPolyline(const QByteArray& data, int from)
{
    static const char needle[] = "\nPOLYLINE";
    const size_t length = sizeof needle - 1;
    const char* at = data.constData() + std::max(0, from - 1);
    const char* const end = data.constData() + data.size();
    // The C library's search: a third of QByteArray's time on a large file.
    while (const void* hit = memmem(at, size_t(end - at), needle, length)) {
        const char* after = static_cast<const char*>(hit) + length;
        if (after == end || *after == '\n' || *after == '\r')
            return true;
        at = after;
    }
    return false;
}

// Where the last line POLYLINE of data begins (its line feed before it, as
// holdsPolyline finds it), -1 where there is none: holdsPolyline(data,
// from) is whether it lies at or after from - 1. One search of the file
// for all the pieces read from it, each of which would search from its
// start to the file's end.
inline int lastPolyline(const QByteArray& data)
{
    static const char needle[] = "\nPOLYLINE";
    const size_t length = sizeof needle - 1;
    const char* at = data.constData();
    const char* const end = data.constData() + data.size();
    int last = -1;
    while (const void* hit = memmem(at, size_t(end - at), needle, length)) {
        const char* after = static_cast<const char*>(hit) + length;
        if (after == end || *after == '\n' || *after == '\r')
            last = int(static_cast<const char*>(hit) - data.constData());
        at = after;
    }
    return last;
}

// holdsPolyline(data, from) from lastPolyline(data).
inline bool polylineFrom(int lastPolyline, int from)
{
    return lastPolyline >= std::max(0, from - 1);
}

// The value dxflib takes from a line: strtol (saturating at the range of
// long), then narrowed to int. Parsed in place: a read of a large file
// makes this call for every group.
inline long long dxfInt(const Text& t)
{
    int i = 0;
    bool negative = false;
    if (i < t.n && (t.p[i] == '+' || t.p[i] == '-'))
        negative = t.p[i++] == '-';
    const unsigned long long limit =
        negative ? static_cast<unsigned long long>(LONG_MAX) + 1 : static_cast<unsigned long long>(LONG_MAX);
    unsigned long long magnitude = 0;
    // Up to 18 digits stay below either limit (10^18 < 2^63): summed
    // without the check; only a longer number can saturate.
    const int plain = std::min(t.n, i + 18);
    for (; i < plain && t.p[i] >= '0' && t.p[i] <= '9'; ++i)
        magnitude = magnitude * 10 + unsigned(t.p[i] - '0');
    for (; i < t.n && t.p[i] >= '0' && t.p[i] <= '9'; ++i) {
        const unsigned digit = unsigned(t.p[i] - '0');
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    const long value = negative ? (magnitude == limit ? LONG_MIN : -static_cast<long>(magnitude))
                                : static_cast<long>(magnitude);
    return static_cast<int>(value);
}

// dxfInt(stripped(data, code, false)) for a code line: a line of at most
// four bytes, blanks and then digits, is read without a branch on each of
// its bytes (the codes of most files: a mispredicted branch at every digit
// cost more than the rest of a walk through the file).
inline long long codeOf(const QByteArray& data, const Chunk& code)
{
    const char* p = data.constData() + code.start;
    if (code.length >= 1 && code.length <= 4) {
        unsigned value = 0;
        bool digits = false;  // a digit seen: no blank may follow
        bool plain = true;
        for (int i = 0; i < 4; ++i) {
            const bool in = i < code.length;
            const char c = in ? p[i] : '0';
            const unsigned digit = unsigned(static_cast<unsigned char>(c)) - unsigned('0');
            const bool isDigit = digit < 10;
            plain = plain && (!in || isDigit || (!digits && isBlank(c)));
            digits = digits || (in && isDigit);
            value = in && isDigit ? value * 10 + digit : value;
        }
        if (plain && digits)
            return value;
    }
    return dxfInt(stripped(data, code, false));
}

}
