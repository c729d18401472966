#pragma once

#include <QList>

#include "jobs/records/markdata.h"

// Walks a record list and adds travel times and delays the way the machine
// spends them; the result is in microseconds.
class MarkTimeEstimate
{
public:
    struct Timing
    {
        int markSpeed = 1000;    // mm/s
        int jumpSpeed = 4000;    // mm/s
        int laserOnDelay = 100;  // µs
        int laserOffDelay = 100; // µs
        int markEndDelay = 100;  // µs
        int markPoint = 100;     // µs, dwell of a dot
        int jumpDelay = 200;     // µs
    };

    // The default pen file of the current laser kind (the G-code file on a
    // G-code device); mode 1 takes the preview speed as marking speed.
    static Timing timingFromSettings(int mode);
    // -1 when a speed is 0 after conversion (no estimate possible).
    static qint64 calculate(const MarkDataList& data, int lensSize, const Timing& timing);
};
