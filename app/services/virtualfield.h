#pragma once

// Virtual units: the galvo's 0..65535 range spans the whole marking field
// in each axis, whatever its size in mm.
namespace VirtualField {
inline constexpr int kSpan = 65535;
} // namespace VirtualField
