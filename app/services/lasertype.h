#pragma once

#include <QString>

// "LASER/iLaserType": the laser source of the machine.
namespace LaserType {
enum Type : int {
    CO2 = 0,
    Fiber = 1,
    UV = 2,
    FiberMopa = 3,
    YAG = 4,
    BlueDiode = 5,
};

// The prefix of the per-laser job-parameter keys ("CO2_MARK_PARAM/..."):
// fiber and fiber MOPA share theirs; YAG and unknown kinds have none.
inline QString keyPrefix(int type)
{
    switch (type) {
    case CO2: return QStringLiteral("CO2_");
    case Fiber:
    case FiberMopa: return QStringLiteral("FIBER_");
    case UV: return QStringLiteral("UV_");
    case BlueDiode: return QStringLiteral("BLUE_");
    default: return QString();
    }
}

// The prefix of the per-laser galvo offsets: every kind its own, YAG and
// unknown kinds included, so no kind overwrites another's offsets.
inline QString offsetPrefix(int type)
{
    if (type == YAG)
        return QStringLiteral("YAG_");
    const QString known = keyPrefix(type);
    return known.isEmpty() ? QStringLiteral("LASER%1_").arg(type) : known;
}
} // namespace LaserType
