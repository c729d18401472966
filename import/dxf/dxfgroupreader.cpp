#include "import/dxf/dxfgroupreader.h"

#include <dl_dxf.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "import/dxf/dxflines.h"
#include "import/dxf/dxfreader.h"
#include "import/dxf/dxfrecorder.h"

namespace {

// dxflib's stream reader adds to a line count of the library's own at every
// pair: one reader on one thread at a time.
std::mutex& dxflibTurn()
{
    static std::mutex turn;
    return turn;
}

// The codes whose values dxflib reads as reals.
bool isRealCode(unsigned int code)
{
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239)
           || (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059);
}

// The "C" locale's white space, which strtol and the number streams skip.
bool isCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isBlankText(const char* p, int n)
{
    for (int i = 0; i < n; ++i) {
        if (!isCSpace(p[i]))
            return false;
    }
    return true;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// strtol(text, base) narrowed to int, as dxflib's toInt (base 10) and
// toInt16 (base 16, the handle) read it: white space skipped, a sign, "0x"
// before hexadecimal digits, saturation at the range of long. False where
// the text begins with a byte the locale of the moment might take as white
// space.
bool readInt(const char* p, int n, int base, int& out)
{
    int i = 0;
    while (i < n && isCSpace(p[i]))
        ++i;
    if (i < n && static_cast<unsigned char>(p[i]) >= 0x80)
        return false;
    bool negative = false;
    if (i < n && (p[i] == '+' || p[i] == '-'))
        negative = p[i++] == '-';
    if (base == 16 && i + 2 < n && p[i] == '0' && (p[i + 1] == 'x' || p[i + 1] == 'X') && hexDigit(p[i + 2]) >= 0)
        i += 2;
    const unsigned long long limit =
        negative ? static_cast<unsigned long long>(LONG_MAX) + 1 : static_cast<unsigned long long>(LONG_MAX);
    unsigned long long magnitude = 0;
    for (; i < n; ++i) {
        const int d = hexDigit(p[i]);
        if (d < 0 || d >= base)
            break;
        const auto digit = static_cast<unsigned long long>(d);
        magnitude = magnitude > (limit - digit) / static_cast<unsigned long long>(base)
                        ? limit
                        : magnitude * static_cast<unsigned long long>(base) + digit;
    }
    const long value = negative ? (magnitude == limit ? LONG_MIN : -static_cast<long>(magnitude))
                                : static_cast<long>(magnitude);
    out = static_cast<int>(value);
    return true;
}

// A plain decimal (blanks, a sign, digits with one point or comma, an
// exponent of up to three digits, blanks), read correctly rounded. Its
// length and exponent keep it far from overflow and underflow, where
// std::from_chars and strtod part ways; within that range both give the
// nearest double, so the bits are strtod's. False for anything else.
bool readPlainReal(const char* p, int n, double& out)
{
    constexpr int kMaxDigits = 40;
    constexpr int kMaxExponent = 250;
    char buf[kMaxDigits + 8];
    int k = 0, i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (p[i] == '+' || p[i] == '-'))
        negative = p[i++] == '-';
    bool point = false;
    int digits = 0;
    for (; i < n; ++i) {
        const char c = p[i];
        if (c >= '0' && c <= '9') {
            if (++digits > kMaxDigits)
                return false;
            buf[k++] = c;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
            if (digits == 0)
                buf[k++] = '0';
            buf[k++] = '.';
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (buf[k - 1] == '.')
        --k;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        ++i;
        buf[k++] = 'e';
        if (i < n && (p[i] == '+' || p[i] == '-'))
            buf[k++] = p[i++];
        int exponent = 0, expDigits = 0;
        for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
            if (++expDigits > 3)
                return false;
            exponent = exponent * 10 + (p[i] - '0');
            buf[k++] = p[i];
        }
        if (expDigits == 0 || exponent > kMaxExponent)
            return false;
    }
    for (; i < n; ++i) {
        if (p[i] != ' ' && p[i] != '\t')
            return false;
    }
    double v = 0;
    const std::from_chars_result r = std::from_chars(buf, buf + k, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != buf + k)
        return false;
    out = negative ? -v : v;
    return true;
}

// A real as dxflib reads it (DxfReader::readReal); false for a text of
// white space alone, which leaves the value of dxflib's stream unset.
bool readRealValue(const char* p, int n, double& out)
{
    if (readPlainReal(p, n, out))
        return true;
    if (isBlankText(p, n))
        return false;
    out = DxfReader::readReal(std::string(p, size_t(n)));
    return true;
}

// The values of the held entity that its report reads, the last of each
// code (dxflib's map keeps the last).
enum Slot {
    S2, S5, S6, S8, S10, S20, S30, S11, S21, S31, S12, S22, S32, S13, S23, S33, S38, S39, S40, S41, S42, S43,
    S44, S45, S48, S50, S51, S62, S67, S70, S71, S210, S220, S230, S370, S420, SlotCount
};

int slotOf(unsigned int code)
{
    switch (code) {
    case 2: return S2;
    case 5: return S5;
    case 6: return S6;
    case 8: return S8;
    case 10: return S10;
    case 20: return S20;
    case 30: return S30;
    case 11: return S11;
    case 21: return S21;
    case 31: return S31;
    case 38: return S38;
    case 39: return S39;
    case 40: return S40;
    case 41: return S41;
    case 42: return S42;
    case 43: return S43;
    case 44: return S44;
    case 45: return S45;
    case 48: return S48;
    case 50: return S50;
    case 51: return S51;
    case 62: return S62;
    case 67: return S67;
    case 70: return S70;
    case 71: return S71;
    case 12: return S12;
    case 22: return S22;
    case 32: return S32;
    case 13: return S13;
    case 23: return S23;
    case 33: return S33;
    case 210: return S210;
    case 220: return S220;
    case 230: return S230;
    case 370: return S370;
    case 420: return S420;
    default: return -1;
    }
}

struct Values
{
    const char* p[SlotCount];
    int n[SlotCount];
    bool given[SlotCount] = {};
    bool ok = true;   // every value read so far was read exactly

    void set(int slot, const char* text, int length)
    {
        p[slot] = text;
        n[slot] = length;
        given[slot] = true;
    }
    double real(int slot, double def)
    {
        double v = def;
        if (given[slot] && !readRealValue(p[slot], n[slot], v))
            ok = false;
        return v;
    }
    int integer(int slot, int def, int base = 10)
    {
        int v = def;
        if (given[slot] && !readInt(p[slot], n[slot], base, v))
            ok = false;
        return v;
    }
    std::string text(int slot, const char* def) const
    {
        return given[slot] ? std::string(p[slot], size_t(n[slot])) : std::string(def);
    }
};

// The numbers of a held entity that its report gives, as dxflib reads them
// at the group 0 that ends it.
struct Fields
{
    double ex = 0, ey = 0, ez = 1, elevation = 0;
    double x = 0, y = 0, z = 0, x2 = 0, y2 = 0, z2 = 0;
    double r40 = 0, r41 = 0, r42 = 0, r43 = 0, r44 = 0, r45 = 0, r50 = 0, r51 = 0;
    int i70 = 0, i71 = 0;
    std::string name;
};

// The attributes dxflib sets at the end of an entity.
DL_Attributes attributesOf(Values& v)
{
    int width = -1;
    if (v.given[S39] && !v.given[S370])
        width = v.integer(S39, -1);
    else if (v.given[S370])
        width = v.integer(S370, -1);
    DL_Attributes attributes(v.text(S8, "0"), v.integer(S62, 256), v.integer(S420, -1), width,
                             v.text(S6, "BYLAYER"), v.integer(S5, -1, 16));
    attributes.setInPaperSpace(static_cast<bool>(v.integer(S67, 0)));
    attributes.setLinetypeScale(v.real(S48, 1.0));
    return attributes;
}

// The extrusion and the numbers of an entity of kind, with dxflib's defaults.
Fields fieldsOf(Values& v, int kind)
{
    Fields f;
    f.ex = v.real(S210, 0.0), f.ey = v.real(S220, 0.0), f.ez = v.real(S230, 1.0);
    f.elevation = v.real(kind == DL_ENTITY_LWPOLYLINE ? S38 : S30, 0.0);
    f.x = v.real(S10, 0.0), f.y = v.real(S20, 0.0), f.z = v.real(S30, 0.0);
    switch (kind) {
    case DL_ENTITY_LINE:
        f.x2 = v.real(S11, 0.0), f.y2 = v.real(S21, 0.0), f.z2 = v.real(S31, 0.0);
        break;
    case DL_ENTITY_CIRCLE:
        f.r40 = v.real(S40, 0.0);
        break;
    case DL_ENTITY_ARC:
        f.r40 = v.real(S40, 0.0), f.r50 = v.real(S50, 0.0), f.r51 = v.real(S51, 0.0);
        break;
    case DL_ENTITY_ELLIPSE:
        f.x2 = v.real(S11, 0.0), f.y2 = v.real(S21, 0.0), f.z2 = v.real(S31, 0.0);
        f.r40 = v.real(S40, 1.0), f.r41 = v.real(S41, 0.0), f.r42 = v.real(S42, 2 * M_PI);
        break;
    case DL_ENTITY_INSERT:
        f.name = v.text(S2, "");
        f.r41 = v.real(S41, 1.0), f.r42 = v.real(S42, 1.0), f.r43 = v.real(S43, 1.0), f.r50 = v.real(S50, 0.0);
        f.i70 = v.integer(S70, 1), f.i71 = v.integer(S71, 1);
        f.r44 = v.real(S44, 0.0), f.r45 = v.real(S45, 0.0);
        break;
    case DL_ENTITY_SPLINE:
        f.x2 = v.real(S12, 0.0), f.y2 = v.real(S22, 0.0), f.z2 = v.real(S32, 0.0);
        f.r43 = v.real(S13, 0.0), f.r44 = v.real(S23, 0.0), f.r45 = v.real(S33, 0.0);
        f.i70 = v.integer(S70, 4), f.i71 = v.integer(S71, 3);
        break;
    case DL_ENTITY_LWPOLYLINE:
    case DL_BLOCK:
        f.name = kind == DL_BLOCK ? v.text(S2, "") : std::string();
        f.i70 = v.integer(S70, 0);
        break;
    default:
        break;
    }
    return f;
}

// The add call dxflib makes for an entity of kind; a light polyline's
// vertices are count of vertices (x, y, z, bulge each).
void add(DL_CreationInterface* into, int kind, const Fields& f, int count, const double* vertices,
         const DxfSplineArrays& spline)
{
    switch (kind) {
    case DL_ENTITY_POINT:
        into->addPoint(DL_PointData(f.x, f.y, f.z));
        break;
    case DL_ENTITY_LINE:
        into->addLine(DL_LineData(f.x, f.y, f.z, f.x2, f.y2, f.z2));
        break;
    case DL_ENTITY_CIRCLE:
        into->addCircle(DL_CircleData(f.x, f.y, f.z, f.r40));
        break;
    case DL_ENTITY_ARC:
        into->addArc(DL_ArcData(f.x, f.y, f.z, f.r40, f.r50, f.r51));
        break;
    case DL_ENTITY_ELLIPSE:
        into->addEllipse(DL_EllipseData(f.x, f.y, f.z, f.x2, f.y2, f.z2, f.r40, f.r41, f.r42));
        break;
    case DL_ENTITY_INSERT:
        if (!f.name.empty())
            into->addInsert(DL_InsertData(f.name, f.x, f.y, f.z, f.r41, f.r42, f.r43, f.r50, f.i70, f.i71, f.r44,
                                          f.r45));
        break;
    case DL_ENTITY_LWPOLYLINE:
        into->addPolyline(DL_PolylineData(count, 0, 0, f.i70, f.elevation));
        for (int i = 0; i < count; ++i) {
            const double* d = vertices + size_t(i) * 4;
            into->addVertex(DL_VertexData(d[0], d[1], d[2], d[3]));
        }
        into->endEntity();
        break;
    case DL_ENTITY_SPLINE: {
        const int controls = int(spline.weights.size()), fits = int(spline.fits.size() / 3);
        const int knots = int(spline.knots.size());
        DL_SplineData data(f.i71, knots, controls, fits, f.i70);
        data.tangentStartX = f.x2, data.tangentStartY = f.y2, data.tangentStartZ = f.z2;
        data.tangentEndX = f.r43, data.tangentEndY = f.r44, data.tangentEndZ = f.r45;
        into->addSpline(data);
        for (int i = 0; i < controls; ++i) {
            const double* c = &spline.controls[size_t(i) * 3];
            into->addControlPoint(DL_ControlPointData(c[0], c[1], c[2], spline.weights[size_t(i)]));
        }
        for (int i = 0; i < fits; ++i) {
            const double* c = &spline.fits[size_t(i) * 3];
            into->addFitPoint(DL_FitPointData(c[0], c[1], c[2]));
        }
        for (int i = 0; i < knots; ++i)
            into->addKnot(DL_KnotData(spline.knots[size_t(i)]));
        into->endEntity();
        break;
    }
    case DL_BLOCK:
        if (!f.name.empty())
            into->addBlock(DL_BlockData(f.name, f.i70, f.x, f.y, f.z));
        break;
    case DL_ENDBLK:
        into->endBlock();
        break;
    default:
        break;
    }
}

}

DxflibFeed::DxflibFeed(DL_Dxf& dxf) : m_dxf(dxf), m_turn(dxflibTurn(), std::defer_lock) {}

DxflibFeed::~DxflibFeed() = default;

void DxflibFeed::release()
{
    if (m_turn.owns_lock())
        m_turn.unlock();
}

void DxflibFeed::pair(unsigned int code, const char* p, size_t n, DL_CreationInterface* into)
{
    if (!m_turn.owns_lock())
        m_turn.lock();
    char number[16];
    const int digits = std::snprintf(number, sizeof number, "%d", static_cast<int>(code));
    m_pairText.assign(number, size_t(digits));
    m_pairText += '\n';
    if (isRealCode(code) && isBlankText(p, int(n)))
        m_pairText += '0';
    else
        m_pairText.append(p, n);
    m_pairText += '\n';
    m_buffer.set(&m_pairText[0], m_pairText.size());
    m_stream.clear();
    m_dxf.readDxfGroups(m_stream, into);
}

DxfGroupReader::DxfGroupReader(DL_Dxf& dxf, DL_CreationInterface* into, bool fast)
    : m_ownFeed(std::make_unique<DxflibFeed>(dxf)), m_feed(*m_ownFeed), m_into(into), m_bFast(fast),
      m_kind(DL_UNKNOWN)
{
}

DxfGroupReader::DxfGroupReader(DxflibFeed& feed, DL_CreationInterface* into, bool fast, DxfRecorder* deferTo)
    : m_feed(feed), m_deferTo(deferTo), m_into(into), m_bFast(fast), m_kind(DL_UNKNOWN)
{
}

DxfGroupReader::~DxfGroupReader() = default;

// dxflib's kind of the entity a group 0 begins, where it is one read here;
// DL_UNKNOWN otherwise.
namespace {
const std::pair<const char*, int> kKinds[] = {
    {"LINE", DL_ENTITY_LINE},       {"CIRCLE", DL_ENTITY_CIRCLE}, {"ARC", DL_ENTITY_ARC},
    {"LWPOLYLINE", DL_ENTITY_LWPOLYLINE}, {"INSERT", DL_ENTITY_INSERT}, {"POINT", DL_ENTITY_POINT},
    {"ELLIPSE", DL_ENTITY_ELLIPSE}, {"SPLINE", DL_ENTITY_SPLINE}, {"BLOCK", DL_BLOCK}, {"ENDBLK", DL_ENDBLK}};
}

int DxfGroupReader::kindOf(const char* p, int n)
{
    const DxfLines::Text t{p, n};
    for (const auto& k : kKinds) {
        if (DxfLines::equals(t, k.first))
            return k.second;
    }
    return DL_UNKNOWN;
}

const char* DxfGroupReader::nameOf(int kind)
{
    for (const auto& k : kKinds) {
        if (k.second == kind)
            return k.first;
    }
    return "";
}

// The codes read here: those dxflib reads for the entity's attributes and
// its report, and those it only stores (subclass markers, the owner, the
// widths of LWPOLYLINE vertices).
bool DxfGroupReader::accepts(unsigned int code) const
{
    switch (code) {
    case 5: case 6: case 8: case 39: case 48: case 62: case 67: case 100: case 330:
    case 370: case 420: case 210: case 220: case 230:
        return true;
    default:
        break;
    }
    switch (m_kind) {
    case DL_ENTITY_POINT:
        return code == 10 || code == 20 || code == 30;
    case DL_ENTITY_LINE:
        return code == 10 || code == 20 || code == 30 || code == 11 || code == 21 || code == 31;
    case DL_ENTITY_CIRCLE:
        return code == 10 || code == 20 || code == 30 || code == 40;
    case DL_ENTITY_ARC:
        return code == 10 || code == 20 || code == 30 || code == 40 || code == 50 || code == 51;
    case DL_ENTITY_ELLIPSE:
        return code == 10 || code == 20 || code == 30 || code == 11 || code == 21 || code == 31 || code == 40
               || code == 41 || code == 42;
    case DL_ENTITY_INSERT:
        return code == 2 || code == 10 || code == 20 || code == 30 || (code >= 41 && code <= 45) || code == 50
               || code == 70 || code == 71;
    case DL_ENTITY_LWPOLYLINE:
        return code == 90 || code == 70 || code == 38 || code == 10 || code == 20 || code == 30
               || (code >= 40 && code <= 43);
    case DL_ENTITY_SPLINE:
        return (code >= 10 && code <= 13) || (code >= 20 && code <= 23) || (code >= 30 && code <= 33)
               || (code >= 40 && code <= 44) || (code >= 70 && code <= 74);
    case DL_BLOCK:
        // The name again (3), the path of an external reference (1) and
        // the description (4) are only stored.
        return code == 2 || code == 70 || code == 10 || code == 20 || code == 30 || code == 1 || code == 3
               || code == 4;
    default:
        break;
    }
    return false;
}

void DxfGroupReader::pair(unsigned int code, const char* value, int length)
{
    if (m_kind != DL_UNKNOWN) {
        if (code != 0) {
            // A value dxflib's line reader would cut is left to it.
            if (accepts(code) && length < DxfLines::kReadBuffer - 1) {
                m_held.push_back(Held{code, value, length});
                return;
            }
            fallBack();
            toDxflib(code, value, length);
            return;
        }
        if (!report(value, length)) {
            fallBack();
            toDxflib(code, value, length);
        }
        m_held.clear();
    } else {
        toDxflib(code, value, length);
    }
    if (code == 0 && m_bFast)
        m_kind = kindOf(value, length);
    // While an entity is held here other readers may have dxflib.
    if (m_kind != DL_UNKNOWN && !m_deferTo)
        m_feed.release();
}

// What dxflib's file reader does with a pair: processCodeValuePair, then
// the group.
void DxfGroupReader::toDxflib(unsigned int code, const char* p, int n)
{
    m_value.assign(p, size_t(n));
    m_into->processCodeValuePair(code, m_value);
    feed(code, p, n, m_into);
}

// Reports to anything but the receiver go to nothing.
void DxfGroupReader::feed(unsigned int code, const char* p, int n, DL_CreationInterface* into)
{
    if ((code == 0 || code == 9) && (m_bVerticesBehind || m_bSplineBehind) && giveHeldOver(code, p, n, into))
        return;
    if (m_deferTo)
        m_deferTo->keepDxflibPair(&m_feed, code, p, n, into != m_into);
    else
        m_feed.pair(code, p, size_t(n), into == m_into ? m_into : m_feed.none());
}

void DxfGroupReader::catchUp(const char* p, int n)
{
    // dxflib reports an old-style POLYLINE with the vertex count the last
    // light polyline left it, whatever it reads between: once it reads on,
    // it holds the vertices of the last one reported here, where such a
    // POLYLINE may follow.
    if (m_bVerticesBehind && m_bPolylinesAhead) {
        feed(0, "LWPOLYLINE", 10, m_feed.none());
        giveVertices();
    }
    feed(0, p, n, m_feed.none());
    m_bBehind = false;
}

// A POLYLINE's vertex count is dxflib's count of the last light polyline,
// and a light polyline or SPLINE that a group 9 begins (dxflib takes it as
// a group 0; it is not held here) reads its points into the arrays the last
// of its kind left. Where that one was reported here, dxflib is given them
// before such a group: a group 0 naming the kind ends what dxflib holds,
// with the reports that group would make; the arrays follow, and the group
// itself ends them, to nothing. False where dxflib holds what it needs.
bool DxfGroupReader::giveHeldOver(unsigned int code, const char* p, int n, DL_CreationInterface* into)
{
    const DxfLines::Text t{p, n};
    const bool vertices =
        m_bVerticesBehind && (DxfLines::equals(t, "POLYLINE") || (code == 9 && DxfLines::equals(t, "LWPOLYLINE")));
    const bool spline = m_bSplineBehind && code == 9 && DxfLines::equals(t, "SPLINE");
    if (!vertices && !spline)
        return false;
    if (vertices) {
        feed(0, "LWPOLYLINE", 10, into);
        giveVertices();
    } else {
        feed(0, "SPLINE", 6, into);
        giveSpline();
    }
    feed(code, p, n, m_feed.none());
    return true;
}

// dxflib reads a light polyline's vertices into the array the last one it
// read left, where no group 90 comes first: before one goes to dxflib, the
// array it would hold from the last one reported here, counted by group 90,
// each vertex from its group 10 on.
void DxfGroupReader::giveVertices()
{
    char text[32];
    const int count = int(m_lastVertices.size() / 4);
    feed(90, text, std::snprintf(text, sizeof text, "%d", count), m_feed.none());
    for (size_t i = 0; i < m_lastVertices.size(); ++i) {
        static const unsigned int codes[] = {10, 20, 30, 42};
        feed(codes[i % 4], text, std::snprintf(text, sizeof text, "%.17g", m_lastVertices[i]), m_feed.none());
    }
    m_bVerticesBehind = false;
}

// A SPLINE's arrays as dxflib keeps them after the last one reported here:
// each count, then its values, in as many groups as dxflib read.
void DxfGroupReader::giveSpline()
{
    char text[32];
    const DxfSplineArrays& a = m_lastSpline;
    const auto give = [&](unsigned int code, double value) {
        feed(code, text, std::snprintf(text, sizeof text, "%.17g", value), m_feed.none());
    };
    const auto count = [&](unsigned int code, size_t n) {
        feed(code, text, std::snprintf(text, sizeof text, "%d", int(n)), m_feed.none());
    };
    count(72, a.knots.size());
    for (const double k : a.knots)
        give(40, k);
    count(73, a.weights.size());
    for (size_t i = 0; i < a.controls.size(); ++i)
        give(10 + 10 * unsigned(i % 3), a.controls[i]);
    for (size_t i = 0; a.weightsGiven && i < a.weights.size(); ++i)
        give(41, a.weights[i]);
    count(74, a.fits.size() / 3);
    for (size_t i = 0; i < a.fits.size(); ++i)
        give(11 + 10 * unsigned(i % 3), a.fits[i]);
    m_bSplineBehind = false;
}

// The arrays as DL_Dxf::handleSplineData fills them from the held pairs;
// false where dxflib would read into arrays of an earlier SPLINE (a count
// not given before its values) or where the groups that start a value are
// not as many as counted (so that giveSpline leaves dxflib where it was).
bool DxfGroupReader::readSpline()
{
    DxfSplineArrays& a = m_spline;
    int knots = -1, controls = -1, fits = -1;
    int knot = -1, control = -1, weight = -1, fit = -1;
    int knotGroups = 0, controlGroups = 0, weightGroups = 0, fitGroups = 0;
    for (const Held& h : m_held) {
        const unsigned int c = h.code;
        if (c == 72 || c == 73 || c == 74) {
            int n = 0;
            if (!readInt(h.p, h.n, 10, n) || n < 0)
                return false;
            if (c == 72) {
                knots = n, knot = -1, knotGroups = 0;
                a.knots.assign(size_t(n), 0.0);
            } else if (c == 73) {
                controls = n, control = -1, weight = -1, controlGroups = 0, weightGroups = 0;
                a.controls.assign(size_t(n) * 3, 0.0);
                a.weights.assign(size_t(n), 1.0);
            } else {
                fits = n, fit = -1, fitGroups = 0;
                a.fits.assign(size_t(n) * 3, 0.0);
            }
            continue;
        }
        double* into = nullptr;
        if (c == 40) {
            if (knots < 0)
                return false;
            ++knotGroups;
            if (knot < knots - 1)
                into = &a.knots[size_t(++knot)];
        } else if (c == 10 || c == 20 || c == 30) {
            if (controls < 0)
                return false;
            if (c == 10 && ++controlGroups && control < controls - 1)
                ++control;
            if (control >= 0 && control < controls)
                into = &a.controls[size_t(control) * 3 + c / 10 - 1];
        } else if (c == 41) {
            if (controls < 0)
                return false;
            ++weightGroups;
            if (weight < controls - 1)
                ++weight;
            if (weight >= 0 && weight < controls)
                into = &a.weights[size_t(weight)];
        } else if (c == 11 || c == 21 || c == 31) {
            if (fits < 0)
                return false;
            if (c == 11 && ++fitGroups && fit < fits - 1)
                ++fit;
            if (fit >= 0 && fit < fits)
                into = &a.fits[size_t(fit) * 3 + (c - 1) / 10 - 1];
        }
        if (into && !readRealValue(h.p, h.n, *into))
            return false;
    }
    if (knots < 0 || controls < 0 || fits < 0 || knotGroups != knots || controlGroups != controls
        || fitGroups != fits || (weightGroups != 0 && weightGroups != controls))
        return false;
    a.weightsGiven = weightGroups != 0;
    return true;
}

void DxfGroupReader::fallBack()
{
    if (m_bBehind) {
        const char* name = nameOf(m_kind);
        catchUp(name, int(std::strlen(name)));
    }
    // What dxflib holds over from the last of its kind reported here, given
    // before its pairs: at the group 0 that ends what is given, dxflib's
    // values are left empty again and its arrays as they were.
    if (m_kind == DL_ENTITY_LWPOLYLINE && m_bVerticesBehind) {
        giveVertices();
        feed(0, "LWPOLYLINE", 10, m_feed.none());
    } else if (m_kind == DL_ENTITY_SPLINE && m_bSplineBehind) {
        giveSpline();
        feed(0, "SPLINE", 6, m_feed.none());
    }
    for (const Held& h : m_held)
        toDxflib(h.code, h.p, h.n);
    m_held.clear();
    m_kind = DL_UNKNOWN;
}

// LWPOLYLINE vertices as dxflib fills its array: group 90 first (the count,
// which allocates it), then each vertex from its group 10 on, exactly as
// many as counted. Any other order goes to dxflib.
int DxfGroupReader::readVertices()
{
    int count = -1, vertices = 0;
    for (const Held& h : m_held) {
        if (h.code != 90 && h.code != 10 && h.code != 20 && h.code != 30 && h.code != 42)
            continue;
        if (h.code == 90) {
            if (count >= 0 || !readInt(h.p, h.n, 10, count) || count <= 0)
                return -1;
            m_vertices.assign(size_t(count) * 4, 0.0);
            continue;
        }
        if (h.code == 10) {
            if (count < 0 || vertices == count)
                return -1;
            ++vertices;
        } else if (vertices == 0) {
            return -1;
        }
        const int at = h.code == 42 ? 3 : int(h.code) / 10 - 1;
        if (!readRealValue(h.p, h.n, m_vertices[size_t(vertices - 1) * 4 + size_t(at)]))
            return -1;
    }
    return count >= 0 && vertices == count ? count : -1;
}

bool DxfGroupReader::report(const char* p, int n)
{
    const bool lw = m_kind == DL_ENTITY_LWPOLYLINE;
    const bool spline = m_kind == DL_ENTITY_SPLINE;
    const int count = lw ? readVertices() : 0;
    if (count < 0 || (spline && !readSpline()))
        return false;
    Values v;
    for (const Held& h : m_held) {
        const bool vertexGroup = h.code == 90 || h.code == 10 || h.code == 20 || h.code == 30 || h.code == 42;
        const int slot = slotOf(h.code);
        if (slot >= 0 && !(lw && vertexGroup))
            v.set(slot, h.p, h.n);
    }
    const DL_Attributes attributes = attributesOf(v);
    const Fields f = fieldsOf(v, m_kind);
    if (!v.ok)
        return false;

    // The pairs as dxflib's file reader hands them over, then what dxflib
    // does at the group 0 that ends the entity.
    for (const Held& h : m_held) {
        m_value.assign(h.p, size_t(h.n));
        m_into->processCodeValuePair(h.code, m_value);
    }
    m_value.assign(p, size_t(n));
    m_into->processCodeValuePair(0, m_value);
    m_into->setAttributes(attributes);
    m_into->setExtrusion(f.ex, f.ey, f.ez, f.elevation);
    add(m_into, m_kind, f, count, m_vertices.data(), m_spline);
    m_into->endSection();
    if (lw) {
        m_lastVertices.swap(m_vertices);
        m_bVerticesBehind = true;
    } else if (spline) {
        std::swap(m_lastSpline, m_spline);
        m_bSplineBehind = true;
    }
    ++m_nReported;
    // dxflib catches up where it reads the next entity; where that one is
    // read here as well, it need not.
    m_bBehind = true;
    if (kindOf(p, n) == DL_UNKNOWN)
        catchUp(p, n);
    return true;
}
