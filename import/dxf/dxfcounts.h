#pragma once

#include <QByteArray>

#include <climits>

#include "import/dxf/dxflines.h"

// dxflib sizes its vertex, knot, control point, fit point and leader vertex
// arrays from the count an entity declares before its points, and allocates
// them at once. A count that the rest of the file could never fill comes
// only from a damaged or hostile file; it becomes the number of points the
// entity really gives, so that such a count can't ask for gigabytes (or
// overflow). Counts a file could still fill are left as they stand.
namespace DxfCounts {

// Caps the declared counts in the raw file bytes. Returns true when some
// count was changed; data then holds the patched file. Lines are split as
// dxflib's file reader reads them (at most 1023 bytes a read; a read begun
// by a NUL, and a value read at the file's end, keep the line before).
bool capDeclaredCounts(QByteArray& data);

// The group code whose groups the count in group code counts in an entity
// of kind entity (40 knots, 10 control points or vertices, 11 fit points),
// or -1 where dxflib allocates nothing from that group.
int countedCode(DxfLines::Kind entity, long long code);

// capDeclaredCounts changes a count only where it is over kMostPoints or
// over the groups that follow it in the file: a walk of every line that
// finds no such count knows that it would change nothing.
constexpr long long kMostPoints = INT_MAX / 4;  // a vertex takes four doubles: 4 * count stays an int

}
