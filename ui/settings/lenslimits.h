#pragma once

#include "app/services/settingstable.h"

class QDoubleSpinBox;

// What the calibration block's signed 16-bit fields can carry, as ranges of
// the lens controls. Scales travel x 10000; offsets (mm) travel in field
// units, x scale x 65535 / lens size, so their range shrinks with a smaller
// field or a larger scale.
namespace LensLimits {

// The same ranges as the values read from "config.ini" are held to.
constexpr double kScaleMin = SettingsTable::kScaleMin;
constexpr double kScaleMax = SettingsTable::kScaleMax; // 32767 / 10000
constexpr int kLensSizeMin = int(SettingsTable::kLensSizeMinMm); // mm
constexpr int kLensSizeMax = int(SettingsTable::kLensSizeMaxMm); // mm

// The largest offset (mm, two decimals) of one axis that fits its field;
// symmetric, so a mirrored offset always fits too.
double offsetLimit(int lensSizeMm, double scale);
// The same for the current lens type's stored size and scale.
double offsetLimitX();
double offsetLimitY();
// Gives the box the range -limit .. limit; the box clamps its value.
void limitOffset(QDoubleSpinBox* box, double limit);

} // namespace LensLimits
