#pragma once

#include <QByteArray>

#include <atomic>
#include <vector>

// Where a large DXF file's model space can be cut, so that separate dxflib
// readers, one a piece, report what one reader of the whole file reports.
// dxflib holds some of an entity's arrays over to the next entity of its
// kind (the knots, control points and fit points of a SPLINE, the vertices
// of a LEADER, the loops of a HATCH), used again where the next one does
// not declare its own; a file that relies on that is read whole.
namespace DxfPieces {

struct Plan
{
    // starts[0] is 0; each further start is the offset of a group code 0
    // line that begins an entity of the ENTITIES section or a BLOCK
    // definition of the BLOCKS section. Piece k runs to starts[k + 1], the
    // last one to entitiesEnd, the code line of ENTITIES' ENDSEC.
    std::vector<int> starts;
    int entitiesEnd = 0;
    // The walk went through the whole file and found no count that
    // DxfCounts::capDeclaredCounts would look at twice: it would change
    // nothing. False where the walk stopped early.
    bool countsLeft = false;

    int pieces() const { return int(starts.size()); }
};

// Whether the file's lines can be handed to dxflib pair by pair as its file
// reader takes them: no NUL, every line shorter than one read, a value line
// for every code line. A plan of two pieces or more implies it.
bool readableAsGroups(const QByteArray& data);

// At most pieces pieces of at least minBytes of entities and blocks each;
// fewer than two starts where the file can't be cut. Called off (no plan)
// once stop is set.
Plan plan(const QByteArray& data, int pieces, int minBytes, const std::atomic<bool>* stop = nullptr);

}
