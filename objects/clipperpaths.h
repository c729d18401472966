#pragma once

#include <vector>

#include <QPointF>

// Double-precision polygon paths exchanged with the offsetting code. The
// offsets run on Clipper's integer paths: coordinates are scaled by
// 10^precision, offset, and scaled back.
using PathD = std::vector<QPointF>;
using PathsD = std::vector<PathD>;

namespace ClipperOps {

// Closed-polygon offset with round joins and miter limit 2. delta and the
// coordinates are in the same units; precision is in decimal places.
PathsD InflatePaths(const PathsD& paths, double delta, int precision);

// Drops vertices that lie within epsilon of their neighbours (closed paths).
PathsD SimplifyPaths(const PathsD& paths, double epsilon, int precision);

} // namespace ClipperOps
