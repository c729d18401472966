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
} // namespace LaserType
