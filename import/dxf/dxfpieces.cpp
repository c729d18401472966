#include "import/dxf/dxfpieces.h"

#include <cstring>

#include "import/dxf/dxfcounts.h"
#include "import/dxf/dxflines.h"

namespace {

using DxfLines::Chunk;
using DxfLines::Reads;
using DxfLines::Kind;
using DxfLines::kindOf;
using DxfLines::Text;
using DxfLines::dxfInt;
using DxfLines::equals;
using DxfLines::raw;
using DxfLines::stripped;

// What dxflib keeps from one entity to the next: the counts last declared.
struct Held
{
    long long knots = 0;     // SPLINE group 72
    long long controls = 0;  // 73
    long long fits = 0;      // 74
    long long leader = 0;    // LEADER group 76
    bool loops = false;      // a HATCH declared loops (92 or 93)
};

// The groups of the entity being read that set what Held holds.
struct Entity
{
    Kind kind = Kind::Other;
    bool knots = false, controls = false, fits = false, vertices = false, leader = false, loops = false;
    long long knotCount = 0, controlCount = 0, fitCount = 0, leaderCount = 0;
};

// Whether the entity reads nothing dxflib held over from an earlier one;
// held then takes what it leaves behind.
bool standsAlone(const Entity& e, Held& held)
{
    switch (e.kind) {
    case Kind::Spline:
        if ((!e.knots && held.knots > 0) || (!e.controls && held.controls > 0) || (!e.fits && held.fits > 0))
            return false;
        if (e.knots)
            held.knots = e.knotCount;
        if (e.controls)
            held.controls = e.controlCount;
        if (e.fits)
            held.fits = e.fitCount;
        return true;
    case Kind::LwPolyline:
        // Its vertex array is also cut down to what it read.
        return e.vertices;
    case Kind::Leader:
        if (!e.leader && held.leader > 0)
            return false;
        if (e.leader)
            held.leader = e.leaderCount;
        return true;
    case Kind::Hatch:
        if (!e.loops && held.loops)
            return false;
        held.loops = held.loops || e.loops;
        return true;
    default:
        return true;
    }
}

void noteGroup(Entity& e, long long code, const Text& value)
{
    switch (e.kind) {
    case Kind::Spline:
        if (code == 72) {
            e.knots = true;
            e.knotCount = dxfInt(value);
        } else if (code == 73) {
            e.controls = true;
            e.controlCount = dxfInt(value);
        } else if (code == 74) {
            e.fits = true;
            e.fitCount = dxfInt(value);
        }
        break;
    case Kind::LwPolyline:
        e.vertices = e.vertices || code == 90;
        break;
    case Kind::Leader:
        if (code == 76) {
            e.leader = true;
            e.leaderCount = dxfInt(value);
        }
        break;
    case Kind::Hatch:
        e.loops = e.loops || code == 92 || code == 93;
        break;
    default:
        break;
    }
}

}

bool DxfPieces::readableAsGroups(const QByteArray& data)
{
    if (std::memchr(data.constData(), '\0', size_t(data.size())))
        return false;
    Reads reads(data, 0);
    Chunk code, value;
    while (reads.next(code)) {
        if (!reads.next(value) || !code.whole || !value.whole)
            return false;
    }
    return true;
}

namespace {

// Pieces of about the same size cut at the given code lines, the first with
// what comes before the entities as well; `none` where fewer than two come
// of it.
DxfPieces::Plan evenPieces(const DxfPieces::Plan& none, const std::vector<int>& cuts, int entitiesStart,
                           int entitiesEnd, int blocksStart, int blocksEnd, int pieces, int minBytes)
{
    const int cutBytes = entitiesEnd - entitiesStart + (blocksEnd > blocksStart ? blocksEnd - blocksStart : 0);
    const int count = std::min(pieces, minBytes > 0 ? cutBytes / minBytes : pieces);
    if (count < 2)
        return none;
    DxfPieces::Plan plan;
    plan.starts.push_back(0);
    plan.entitiesEnd = entitiesEnd;
    plan.countsLeft = none.countsLeft;
    size_t next = 0;
    for (int k = 1; k < count; ++k) {
        const long long target = (long long)entitiesEnd * k / count;
        while (next < cuts.size() && cuts[next] < target)
            ++next;
        if (next == cuts.size())
            break;
        if (cuts[next] > plan.starts.back())
            plan.starts.push_back(cuts[next]);
    }
    return plan.starts.size() < 2 ? none : plan;
}

}

DxfPieces::Plan DxfPieces::plan(const QByteArray& data, int pieces, int minBytes, const std::atomic<bool>* stop)
{
    Plan none;
    none.starts.push_back(0);
    if (pieces < 2 || data.isEmpty() || std::memchr(data.constData(), '\0', size_t(data.size())))
        return none;

    // Code lines where an entity of ENTITIES, or a BLOCK definition of
    // BLOCKS, begins; the bytes those sections hold.
    std::vector<int> cuts;
    int entitiesStart = -1;
    int entitiesEnd = -1;
    int blocksStart = -1;
    int blocksEnd = -1;
    bool sectionNamed = false;  // the last group was 0 SECTION
    bool inEntities = false;
    bool inBlocks = false;
    Held held;
    Entity entity;
    // The entity as the counts check takes it: named by the stripped value
    // of a group 0 only.
    Kind countsEntity = Kind::Other;
    bool countsLeft = true;
    long long pairs = 0;
    long long pairsNeeded = 0;  // the most pairs a count asks to follow it, and those before
    Reads reads(data, 0);
    Chunk code, value;
    while (reads.next(code)) {
        // A code line without a value line: dxflib's file reader would
        // take the value before it.
        if (!reads.next(value))
            return none;
        ++pairs;
        if (stop && (pairs & 4095) == 0 && stop->load(std::memory_order_relaxed))
            return Plan();
        // A line longer than one read is taken by dxflib as two lines.
        if (!code.whole || !value.whole)
            return none;
        // No NUL in the file (checked above).
        const long long groupCode = DxfLines::codeOf(data, code);
        const Text text = raw(data, value, false);
        if (groupCode == 999 && text.n >= 6 && std::memcmp(text.p, "dxflib", 6) == 0)
            return none;  // names the dxflib version that wrote it: MTEXT angles follow it
        if (groupCode == 2 && sectionNamed && equals(text, "ENTITIES") && entitiesStart < 0) {
            inEntities = true;
            sectionNamed = false;
            continue;
        }
        if (groupCode == 2 && sectionNamed && equals(text, "BLOCKS") && blocksStart < 0 && entitiesStart < 0) {
            inBlocks = true;
            sectionNamed = false;
            continue;
        }
        if (groupCode == 9) {
            // dxflib ends the entity on a variable's name too, and takes the
            // name for the kind of the groups that follow, as a group 0's.
            sectionNamed = false;
            if (!standsAlone(entity, held))
                return none;
            entity = Entity();
            entity.kind = kindOf(text);
            countsEntity = kindOf(stripped(data, value, false));
            continue;
        }
        if (groupCode != 0) {
            sectionNamed = false;
            const Text valueText = stripped(data, value, false);
            noteGroup(entity, groupCode, valueText);
            if (DxfCounts::countedCode(countsEntity, groupCode) >= 0) {
                const long long declared = dxfInt(valueText);
                countsLeft = countsLeft && declared <= DxfCounts::kMostPoints;
                pairsNeeded = std::max(pairsNeeded, pairs + declared);
            }
            continue;
        }
        if (!standsAlone(entity, held))
            return none;
        entity = Entity();
        entity.kind = kindOf(text);
        countsEntity = kindOf(stripped(data, value, false));
        sectionNamed = equals(text, "SECTION");
        if (inBlocks) {
            // Each BLOCK definition is read by a reader of its own piece as
            // by the reader of the whole file: no group of one reaches into
            // the next.
            if (equals(text, "ENDSEC")) {
                inBlocks = false;
                blocksEnd = code.start;
            } else if (equals(text, "BLOCK")) {
                if (blocksStart < 0)
                    blocksStart = code.start;
                else
                    cuts.push_back(code.start);
            }
            continue;
        }
        if (!inEntities)
            continue;
        if (equals(text, "ENDSEC")) {
            inEntities = false;
            entitiesEnd = code.start;
        } else if (entitiesStart < 0) {
            entitiesStart = code.start;
        } else if (entity.kind != Kind::Child) {
            cuts.push_back(code.start);
        }
    }
    // The whole file walked: what the counts check would find is known.
    none.countsLeft = countsLeft && pairsNeeded <= pairs;
    if (!standsAlone(entity, held) || entitiesStart < 0 || entitiesEnd < 0)
        return none;

    return evenPieces(none, cuts, entitiesStart, entitiesEnd, blocksStart, blocksEnd, pieces, minBytes);
}
