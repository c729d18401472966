#pragma once

#include <QByteArray>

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

}
