#pragma once

#include <QVector>

#include "tools/machine-sim/burnsegment.h"

// Follows the scanner head through marking records the way the machine
// executes them: jumps, marks and dots in virtual units, pen parameters, Z
// and extension-axis moves. It keeps the simulated time each record takes
// and, when burning (not a red-light preview), what the laser burned.
class GalvoTracer
{
public:
    // Pen state as the records set it; speeds in virtual units per second,
    // delays and dot time in microseconds, frequency in Hz, power in tenths
    // of a percent.
    struct Pen
    {
        qint32 frequency = 20000;
        qint32 power = 500;
        qint32 markSpeed = 655350;   // 1000 mm/s on a 100 mm field
        qint32 pulseWidth = 0;
        qint32 jumpSpeed = 2621400;  // 4000 mm/s on a 100 mm field
        qint32 laserOnDelay = 100;
        qint32 laserOffDelay = 100;
        qint32 jumpDelay = 200;
        qint32 polygonDelay = 100;
        qint32 markEndDelay = 100;
        qint32 dotTime = 100;
        qint32 repeat = 1;
        qint32 previewFrequency = 0;
        qint32 previewPower = 0;
        qint32 previewSpeed = 655350;
    };

    GalvoTracer();

    // Burning off traces the red light: time passes, nothing is burned.
    void setBurning(bool on) { m_burning = on; }
    bool burning() const { return m_burning; }

    // Forgets the window, grey-block and object state of a previous job.
    void beginJob();

    // Executes one record and returns the microseconds it took. Returns -1
    // for the end-of-data record (opcode 255 outside a grey block).
    qint64 execute(int opcode, quint16 high, quint16 low);

    qint64 elapsedUs() const { return m_elapsedUs; }
    void resetElapsed() { m_elapsedUs = 0; }

    qint32 x() const { return m_x; }
    qint32 y() const { return m_y; }
    void moveTo(qint32 x, qint32 y);
    qint64 zPulses() const { return m_zPulses; }
    void moveZ(qint64 pulses) { m_zPulses += pulses; }
    void setZ(qint64 pulses) { m_zPulses = pulses; }
    qint64 axisPulses() const { return m_axisPulses; }
    void setAxisPulses(qint64 pulses) { m_axisPulses = pulses; }
    int objectCount() const { return m_objects; }
    const Pen& pen() const { return m_pen; }

    const QVector<BurnSegment>& burns() const { return m_burns; }
    void addBurn(const BurnSegment& s);
    void clearBurns() { m_burns.clear(); }

private:
    qint64 executeOne(int opcode, quint16 high, quint16 low);
    qint64 travel(qint32 x, qint32 y, qint32 speed) const;
    qint32 absX(quint16 x) const { return m_window * 65535 + x; }

    Pen m_pen;
    bool m_burning = true;
    qint32 m_x = 32768;
    qint32 m_y = 32768;
    qint32 m_window = 0;
    qint64 m_zPulses = 0;
    qint64 m_axisPulses = 0;
    qint32 m_zSpeed = 0;
    qint32 m_layerCount = 0;
    bool m_inGrey = false;
    bool m_lastWasMark = false;
    int m_objects = 0;
    qint64 m_elapsedUs = 0;
    // Records of the current object, replayed for a repeat count above 1.
    bool m_inObject = false;
    bool m_replaying = false;
    QVector<quint64> m_objectRecords;
    QVector<BurnSegment> m_burns;
};
