#pragma once

#include <QVariantMap>

#include <optional>

// The configuration a job builder reads, taken once before the build so that
// the builder itself asks no settings store or process-wide state.
struct JobSettings
{
    // Marks shorter than this are dropped, virtual units.
    float minMarkDistance = 20.0f;
    // The field width the extension axis measures its moves in, virtual units
    // of the screen field.
    int screenVirWidth = 1000;
    // The grey level that means the deepest relief layer.
    int grayMax = 255;
    // The 100 % of a pen speed given in per cent, mm/s; none without a
    // settings store (the speed is then taken as it stands).
    std::optional<double> maxMarkSpeed;
    // The default pen of the current laser kind, as its pen file reads: a
    // key missing from a pen's map takes its value here. Empty without a
    // settings store (a missing key then has no value).
    QVariantMap defaultPen;
    // Where the Z axis stands and where the last 3D job left its target, mm.
    // A 3D build moves them on; the builder hands back the new values.
    double motorCurZAxis = 0.0;
    double motor3DDstZ = 0.0;
};
