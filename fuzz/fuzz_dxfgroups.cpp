// The DXF group reader: the common entities it reads straight from the bytes
// report what dxflib reports of them, call for call and bit for bit, and
// leave dxflib where it would be for what follows.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "import/dxfcounts.h"
#include "import/dxflines.h"
#include "import/dxfreader.h"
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
    DxfCounts::capDeclaredCounts(bytes);
    DxfCallLog dxflib, here;
    const bool readByDxflib = DxfReader::readGroups(bytes, 0, bytes.size(), true, &dxflib, false);
    const bool readHere = DxfReader::readGroups(bytes, 0, bytes.size(), true, &here, true);
    if (readByDxflib != readHere || dxflib.text() != here.text())
        __builtin_trap();
    return 0;
}
