#pragma once

#include <QtGlobal>

// What goes wrong on purpose. Counters ("the next N") are used up as the
// faults happen; a negative threshold is off. One injector serves every
// connection of the machine.
class FaultInjector
{
public:
    // Commands the machine never sees (the program resends them).
    int dropCommands = 0;
    // Replies lost on the way back, replies with a flipped byte (bad CRC),
    // replies written in two pieces.
    int dropReplies = 0;
    int corruptReplies = 0;
    int splitReplies = 0;
    // Commands answered with a busy reply, or with ack status 0, instead of
    // being carried out.
    int busyReplies = 0;
    int refuseReplies = 0;
    // The next mark-data block with this index is answered "send again"
    // (ack status 0) and not taken, its answer held back refuseBlockDelayMs;
    // negative is off.
    int refuseBlock = -1;
    int refuseBlockDelayMs = 0;
    // Every reply waits this long before it leaves.
    int delayMs = 0;
    // After this many more commands the machine stops answering, or drops
    // the connection at the next one; negative is off.
    int silentAfter = -1;
    int disconnectAfter = -1;
    // The job's record count the machine reports (PARAM_MARK_PROGRESS)
    // falls this many records short of the records it ran (never below 0),
    // as a machine that lost count would.
    int countShort = 0;
    // Laser reports (PARAM_LASER) carry only their first this many data
    // bytes, as older firmware sends them; negative is the whole block.
    int laserReportBytes = -1;
    // Bytes per second of a serial line at this baud rate (8N1, ten bits per
    // byte) in both directions; 0 is unthrottled.
    int throttleBaud = 0;

    static bool take(int& counter)
    {
        if (counter <= 0)
            return false;
        --counter;
        return true;
    }
    bool silent() const { return silentAfter == 0; }
    void clear() { *this = FaultInjector(); }
};
