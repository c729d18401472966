// The DXF group reader: the common entities it reads straight from the bytes
// report what dxflib reports of them, call for call and bit for bit, and
// leave dxflib where it would be for what follows.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "import/dxf/dxfcounts.h"
#include "import/dxf/dxflines.h"
#include "import/dxf/dxfpieces.h"
#include "import/dxf/dxfreader.h"
#include "common/import_dxfcalllog.h"

namespace {
bool realCode(long long code)
{
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239)
           || (code >= 1010 && code <= 1059);
}

// dxflib leaves a real unset where its text is white space alone (its
// number stream reads nothing): what it reports then is whatever the
// memory held, different from one read to the next.
bool holdsBlankReal(const QByteArray& bytes)
{
    int pos = 0;
    DxfLines::Chunk code, line;
    while (DxfLines::nextChunk(bytes, pos, code) && DxfLines::nextChunk(bytes, pos, line)) {
        if (realCode(DxfLines::dxfInt(DxfLines::stripped(bytes, code, false)))
            && DxfLines::stripped(bytes, line, false).n == 0)
            return true;
    }
    return false;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (8u << 20))
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    // What reading in pieces hands over: no NUL, counts capped.
    if (bytes.contains('\0') || holdsBlankReal(bytes))
        return 0;
    // Nor does it set every field of a hatch edge that the file leaves out.
    if (bytes.contains("HATCH"))
        return 0;
    // The read in pieces leaves the counts check out where the walk for the
    // cuts vouches that it would change nothing.
    const bool vouched = DxfPieces::plan(bytes, 2, 0).countsLeft;
    if (DxfCounts::capDeclaredCounts(bytes) && vouched)
        __builtin_trap();
    DxfCallLog dxflib, here;
    const bool readByDxflib = DxfReader::readGroups(bytes, 0, bytes.size(), true, &dxflib, false);
    const bool readHere = DxfReader::readGroups(bytes, 0, bytes.size(), true, &here, true);
    if (readByDxflib != readHere || dxflib.text() != here.text()) {
        const std::string& a = dxflib.text();
        const std::string& b = here.text();
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            ++at;
        const size_t from = at > 0 && a.rfind('\n', at - 1) != std::string::npos ? a.rfind('\n', at - 1) + 1 : 0;
        std::fprintf(stderr, "read %d %d\ndxflib: %s\nhere:   %s\n", int(readByDxflib), int(readHere),
                     a.substr(from, std::min<size_t>(a.find('\n', at) - from, 400)).c_str(),
                     b.substr(from, std::min<size_t>(b.find('\n', at) - from, 400)).c_str());
        __builtin_trap();
    }
    return 0;
}
