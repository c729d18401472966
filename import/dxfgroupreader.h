#pragma once

#include <dl_creationadapter.h>

#include <map>
#include <string>
#include <vector>

class DL_Dxf;

// Hands a DXF file's code and value pairs to a dxflib reader as its own
// file reader would, except for the entities most drawings are made of
// (POINT, LINE, ARC, CIRCLE, ELLIPSE, INSERT, LWPOLYLINE): their pairs are
// held until the next group 0 and, where every one of them is read here
// exactly as dxflib reads it, the entity is reported straight from the bytes
// with the calls dxflib makes for it, and the dxflib reader is left as it
// would be after them. dxflib keeps every value as a string in a map and
// reads each number through a string stream of its own, which costs more
// than the rest of the import of such a file. Any other pair (extension
// data, application groups, codes not read here) and any value not surely
// read alike send the held pairs to dxflib one by one, as if never held.
class DxfGroupReader
{
public:
    // fast false: every pair goes to dxflib as it comes.
    DxfGroupReader(DL_Dxf& dxf, DL_CreationInterface* into, bool fast);
    ~DxfGroupReader();
    DxfGroupReader(const DxfGroupReader&) = delete;
    DxfGroupReader& operator=(const DxfGroupReader&) = delete;

    // One pair: the code as dxflib converts its line, the value line
    // without its line end and without a NUL. The value's bytes stay where
    // they are until the pair after the next group 0 has been given.
    void pair(unsigned int code, const char* value, int length);

    // The entities reported here so far.
    int reported() const { return m_nReported; }

    // The values dxflib holds for the entity it is reading.
    static const std::map<int, std::string>& values(const DL_Dxf& dxf);

private:
    struct Held
    {
        unsigned int code;
        const char* p;
        int n;
    };
    static int kindOf(const char* p, int n);
    bool accepts(unsigned int code) const;
    void toDxflib(unsigned int code, const char* p, int n);
    // The held pairs to dxflib, in order.
    void fallBack();
    // Reports the held entity, the group 0 (p, n) ending it; false, with
    // nothing reported, where one of its pairs is not read here exactly.
    bool report(const char* p, int n);

    DL_Dxf& m_dxf;
    DL_CreationInterface* m_into;
    bool m_bFast;
    int m_kind;  // dxflib's kind of the entity held; DL_UNKNOWN: none held
    std::vector<Held> m_held;
    std::vector<double> m_vertices;  // x, y, z and bulge of each LWPOLYLINE vertex
    std::string m_value;
    int m_nReported = 0;
    // Receives what dxflib makes of the group 0 that ends an entity
    // reported here: nothing but the default attributes of an empty entity.
    DL_CreationAdapter m_none;
};
