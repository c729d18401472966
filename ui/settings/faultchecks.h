#pragma once

#include <QVariantMap>

// The machine's fault-check word (block 23) as the settings pages show it.
namespace FaultChecks {

enum Bit { Tilt = 1, Cover = 2, Flame = 4, Fan = 8, All = 15 };

// True when the machine has reported its word and every check is off.
inline bool allOff(const QVariantMap& faultBlock)
{
    return faultBlock.value(QStringLiteral("bReadFlag")).toBool()
           && (faultBlock.value(QStringLiteral("error")).toInt() & All) == 0;
}

} // namespace FaultChecks
