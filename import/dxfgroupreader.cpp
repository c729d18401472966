#include "import/dxfgroupreader.h"

#include <dl_dxf.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <system_error>
#include <utility>

#include "import/dxflines.h"
#include "import/dxfreader.h"

namespace {

// dxflib's group handlers read the group being processed, the entity kind
// being read and the LWPOLYLINE vertex array from members its own file
// reader sets; an explicit instantiation may name a private member, and the
// pointers to them are taken there.
template <typename Member, Member pointer, typename Tag>
struct MemberOf
{
    friend Member memberOf(Tag) { return pointer; }
};
struct GroupCodeMember { friend unsigned int DL_Dxf::*memberOf(GroupCodeMember); };
struct GroupValueMember { friend std::string DL_Dxf::*memberOf(GroupValueMember); };
struct ValuesMember { friend std::map<int, std::string> DL_Dxf::*memberOf(ValuesMember); };
struct ObjectTypeMember { friend int DL_Dxf::*memberOf(ObjectTypeMember); };
struct AttribMember { friend DL_Attributes DL_Dxf::*memberOf(AttribMember); };
struct VerticesMember { friend double* DL_Dxf::*memberOf(VerticesMember); };
struct MaxVerticesMember { friend int DL_Dxf::*memberOf(MaxVerticesMember); };
struct VertexIndexMember { friend int DL_Dxf::*memberOf(VertexIndexMember); };
template struct MemberOf<unsigned int DL_Dxf::*, &DL_Dxf::groupCode, GroupCodeMember>;
template struct MemberOf<std::string DL_Dxf::*, &DL_Dxf::groupValue, GroupValueMember>;
template struct MemberOf<std::map<int, std::string> DL_Dxf::*, &DL_Dxf::values, ValuesMember>;
template struct MemberOf<int DL_Dxf::*, &DL_Dxf::currentObjectType, ObjectTypeMember>;
template struct MemberOf<DL_Attributes DL_Dxf::*, &DL_Dxf::attrib, AttribMember>;
template struct MemberOf<double* DL_Dxf::*, &DL_Dxf::vertices, VerticesMember>;
template struct MemberOf<int DL_Dxf::*, &DL_Dxf::maxVertices, MaxVerticesMember>;
template struct MemberOf<int DL_Dxf::*, &DL_Dxf::vertexIndex, VertexIndexMember>;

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
    S2, S5, S6, S8, S10, S20, S30, S11, S21, S31, S38, S39, S40, S41, S42, S43, S44, S45,
    S48, S50, S51, S62, S67, S70, S71, S210, S220, S230, S370, S420, SlotCount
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

}

DxfGroupReader::DxfGroupReader(DL_Dxf& dxf, DL_CreationInterface* into, bool fast)
    : m_dxf(dxf), m_into(into), m_bFast(fast), m_kind(DL_UNKNOWN)
{
}

DxfGroupReader::~DxfGroupReader() = default;

const std::map<int, std::string>& DxfGroupReader::values(const DL_Dxf& dxf)
{
    return dxf.*memberOf(ValuesMember());
}

// dxflib's kind of the entity a group 0 begins, where it is one read here;
// DL_UNKNOWN otherwise.
int DxfGroupReader::kindOf(const char* p, int n)
{
    static const std::pair<const char*, int> kinds[] = {
        {"LINE", DL_ENTITY_LINE},       {"CIRCLE", DL_ENTITY_CIRCLE}, {"ARC", DL_ENTITY_ARC},
        {"LWPOLYLINE", DL_ENTITY_LWPOLYLINE}, {"INSERT", DL_ENTITY_INSERT}, {"POINT", DL_ENTITY_POINT},
        {"ELLIPSE", DL_ENTITY_ELLIPSE}};
    const DxfLines::Text t{p, n};
    for (const auto& k : kinds) {
        if (DxfLines::equals(t, k.first))
            return k.second;
    }
    return DL_UNKNOWN;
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
    default:
        break;
    }
    return false;
}

void DxfGroupReader::pair(unsigned int code, const char* value, int length)
{
    if (m_kind != DL_UNKNOWN) {
        if (code != 0) {
            if (accepts(code)) {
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
}

// What dxflib's file reader does with a pair: the members its handlers read
// set, processCodeValuePair, then the group.
void DxfGroupReader::toDxflib(unsigned int code, const char* p, int n)
{
    unsigned int& groupCode = m_dxf.*memberOf(GroupCodeMember());
    std::string& value = m_dxf.*memberOf(GroupValueMember());
    groupCode = code;
    value.assign(p, size_t(n));
    m_into->processCodeValuePair(groupCode, value);
    m_dxf.processDXFGroup(m_into, static_cast<int>(groupCode), value);
}

void DxfGroupReader::fallBack()
{
    for (const Held& h : m_held)
        toDxflib(h.code, h.p, h.n);
    m_held.clear();
    m_kind = DL_UNKNOWN;
}

bool DxfGroupReader::report(const char* p, int n)
{
    Values v;
    // LWPOLYLINE vertices as dxflib fills its array: group 90 first (the
    // count, which allocates it), then each vertex from its group 10 on,
    // exactly as many as counted. Any other order goes to dxflib.
    int count = -1, vertices = 0;
    const bool lw = m_kind == DL_ENTITY_LWPOLYLINE;
    for (const Held& h : m_held) {
        if (lw && (h.code == 90 || h.code == 10 || h.code == 20 || h.code == 30 || h.code == 42)) {
            if (h.code == 90) {
                if (count >= 0 || !readInt(h.p, h.n, 10, count) || count <= 0)
                    return false;
                m_vertices.assign(size_t(count) * 4, 0.0);
                continue;
            }
            if (h.code == 10) {
                if (count < 0 || vertices == count)
                    return false;
                ++vertices;
            } else if (vertices == 0) {
                return false;
            }
            const int at = h.code == 42 ? 3 : int(h.code) / 10 - 1;
            if (!readRealValue(h.p, h.n, m_vertices[size_t(vertices - 1) * 4 + size_t(at)]))
                return false;
            continue;
        }
        const int slot = slotOf(h.code);
        if (slot >= 0)
            v.set(slot, h.p, h.n);
    }
    if (lw && (count < 0 || vertices != count))
        return false;

    // The attributes and extrusion dxflib sets at the end of an entity.
    int width = -1;
    if (v.given[S39] && !v.given[S370])
        width = v.integer(S39, -1);
    else if (v.given[S370])
        width = v.integer(S370, -1);
    DL_Attributes attributes(v.text(S8, "0"), v.integer(S62, 256), v.integer(S420, -1), width,
                             v.text(S6, "BYLAYER"), v.integer(S5, -1, 16));
    attributes.setInPaperSpace(static_cast<bool>(v.integer(S67, 0)));
    attributes.setLinetypeScale(v.real(S48, 1.0));
    const double ex = v.real(S210, 0.0), ey = v.real(S220, 0.0), ez = v.real(S230, 1.0);
    const double elevation = v.real(lw ? S38 : S30, 0.0);
    const double x = v.real(S10, 0.0), y = v.real(S20, 0.0), z = v.real(S30, 0.0);
    double x2 = 0, y2 = 0, z2 = 0, r40 = 0, r41 = 0, r42 = 0, r43 = 0, r44 = 0, r45 = 0, r50 = 0, r51 = 0;
    int i70 = 0, i71 = 0;
    std::string name;
    switch (m_kind) {
    case DL_ENTITY_LINE:
        x2 = v.real(S11, 0.0), y2 = v.real(S21, 0.0), z2 = v.real(S31, 0.0);
        break;
    case DL_ENTITY_CIRCLE:
        r40 = v.real(S40, 0.0);
        break;
    case DL_ENTITY_ARC:
        r40 = v.real(S40, 0.0), r50 = v.real(S50, 0.0), r51 = v.real(S51, 0.0);
        break;
    case DL_ENTITY_ELLIPSE:
        x2 = v.real(S11, 0.0), y2 = v.real(S21, 0.0), z2 = v.real(S31, 0.0);
        r40 = v.real(S40, 1.0), r41 = v.real(S41, 0.0), r42 = v.real(S42, 2 * M_PI);
        break;
    case DL_ENTITY_INSERT:
        name = v.text(S2, "");
        r41 = v.real(S41, 1.0), r42 = v.real(S42, 1.0), r43 = v.real(S43, 1.0), r50 = v.real(S50, 0.0);
        i70 = v.integer(S70, 1), i71 = v.integer(S71, 1);
        r44 = v.real(S44, 0.0), r45 = v.real(S45, 0.0);
        break;
    case DL_ENTITY_LWPOLYLINE:
        i70 = v.integer(S70, 0);
        break;
    default:
        break;
    }
    if (!v.ok)
        return false;

    // The pairs as dxflib's file reader hands them over, then what dxflib
    // does at the group 0 that ends the entity.
    for (const Held& h : m_held) {
        m_value.assign(h.p, size_t(h.n));
        m_into->processCodeValuePair(h.code, m_value);
    }
    unsigned int& groupCode = m_dxf.*memberOf(GroupCodeMember());
    std::string& value = m_dxf.*memberOf(GroupValueMember());
    groupCode = 0;
    value.assign(p, size_t(n));
    m_into->processCodeValuePair(groupCode, value);
    m_into->setAttributes(attributes);
    m_into->setExtrusion(ex, ey, ez, elevation);
    switch (m_kind) {
    case DL_ENTITY_POINT:
        m_into->addPoint(DL_PointData(x, y, z));
        break;
    case DL_ENTITY_LINE:
        m_into->addLine(DL_LineData(x, y, z, x2, y2, z2));
        break;
    case DL_ENTITY_CIRCLE:
        m_into->addCircle(DL_CircleData(x, y, z, r40));
        break;
    case DL_ENTITY_ARC:
        m_into->addArc(DL_ArcData(x, y, z, r40, r50, r51));
        break;
    case DL_ENTITY_ELLIPSE:
        m_into->addEllipse(DL_EllipseData(x, y, z, x2, y2, z2, r40, r41, r42));
        break;
    case DL_ENTITY_INSERT:
        if (!name.empty())
            m_into->addInsert(DL_InsertData(name, x, y, z, r41, r42, r43, r50, i70, i71, r44, r45));
        break;
    case DL_ENTITY_LWPOLYLINE: {
        m_into->addPolyline(DL_PolylineData(count, 0, 0, i70, elevation));
        for (int i = 0; i < count; ++i) {
            const double* d = &m_vertices[size_t(i) * 4];
            m_into->addVertex(DL_VertexData(d[0], d[1], d[2], d[3]));
        }
        m_into->endEntity();
        // dxflib's vertex array as it left it: allocated for the count,
        // every vertex read.
        double*& array = m_dxf.*memberOf(VerticesMember());
        delete[] array;
        array = new double[size_t(count) * 4];
        std::memcpy(array, m_vertices.data(), sizeof(double) * size_t(count) * 4);
        m_dxf.*memberOf(MaxVerticesMember()) = count;
        m_dxf.*memberOf(VertexIndexMember()) = count - 1;
        break;
    }
    default:
        break;
    }
    m_into->endSection();
    // dxflib goes on to the next entity with nothing of this one to report.
    // What it resets at a group 0 it reset at this entity's own, and none
    // of the entity's pairs reached it: where the next entity is read here
    // as well, only the kind being read changes.
    const int next = kindOf(p, n);
    if (next != DL_UNKNOWN) {
        m_dxf.*memberOf(ObjectTypeMember()) = next;
    } else {
        m_dxf.*memberOf(ObjectTypeMember()) = DL_UNKNOWN;
        m_dxf.processDXFGroup(&m_none, 0, value);
    }
    m_dxf.*memberOf(AttribMember()) = attributes;
    ++m_nReported;
    return true;
}
