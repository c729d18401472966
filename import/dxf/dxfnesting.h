#pragma once

#include <QByteArray>

#include <cstddef>

// Whether a DXF file's blocks are surely nested deeper than the import
// takes, told from its bytes before any of it is parsed: a chain of a
// million blocks costs a full read otherwise, only to be refused.
namespace DxfNesting {

// A block may lie at most kMaxDepth inserts below the model space; at most
// kMaxPlacements block instances are placed in all.
constexpr size_t kMaxDepth = 128;
constexpr long long kMaxPlacements = 1000000;

// True only where the expansion of the drawing, insert by insert in the
// file's order as the import makes it, reaches an insert kMaxDepth blocks
// below the model space before it finds a block that inserts itself or goes
// over kMaxPlacements; and only where every insert and block on the way is
// read alike by the import (no layer off or frozen in the file, inserts in
// model space, one cell each, scales and offsets that stay finite however
// deep they compose). False where anything is in doubt: the import decides.
bool surelyTooDeep(const QByteArray& bytes);

}
