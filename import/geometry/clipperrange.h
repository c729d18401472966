#pragma once

// Clipper works on integer coordinates and throws ("Coordinate outside
// allowed range") for one beyond about 4.6e18 in size. Its callers scale
// their coordinates to integers; a drawing that reaches that far is scaled
// less, on a coarser grid, down to the coarsest grid its caller accepts.

#include <polyclipping/clipper.hpp>

#include <cmath>

namespace ClipperRange {

// The largest coordinate handed to Clipper: inside its limit, so that what
// it computes from two of them (an offset, a rounded intersection) is too.
constexpr double kLimit = 4.0e18;
static_assert(kLimit < double(ClipperLib::hiRange), "inside Clipper's range");

// The scale for coordinates up to maxAbs in size: wanted where they fit at
// it, else the largest that fits; 0 where even minScale does not, or maxAbs
// is not finite.
inline double scaleFor(double maxAbs, double wanted, double minScale)
{
    if (!std::isfinite(maxAbs))
        return 0;
    if (maxAbs * wanted <= kLimit)
        return wanted;
    const double fits = kLimit / maxAbs;
    return fits >= minScale ? fits : 0;
}

} // namespace ClipperRange
