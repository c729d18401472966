#pragma once

#include <QVector>

#include <functional>

#include "tools/machine-sim/burnsegment.h"

// Follows the scanner head through marking records the way the machine
// executes them: jumps, marks and dots in virtual units, pen parameters, Z
// and extension-axis moves, moving-axis windows and segments. It keeps the
// simulated time each record takes and, when burning (not a red-light
// preview), what the laser burned.
//
// Where a burn lands: the burn canvas is the workpiece, in virtual units of
// the field (65535 across, y down), its origin where the field stood when
// the job began. A galvo point (x, y) lands on the workpiece at
// (x + offset, y), and the offset is what the axis moves of the job have
// carried the workpiece so far:
// - a window record (25) of index w: in the moving-workpiece modes 3, 4 and
//   6 the machine follows the workpiece with the tracking block's scale
//   (thousandths of a virtual unit per pulse) and marks window w once the
//   workpiece has travelled w field widths, to the nearest whole pulse;
//   without a tracking block (or with a scale of 0 or less) it cannot follow
//   and every window lands on the same field. The machine keeps the last
//   tracking block it was sent (the program sends one before every such
//   job). In the other modes w is exactly w x 65535.
//   A window is a place on the workpiece, not a move of the head: a mark
//   from a point of window 0 to one of window 1 burns straight between the
//   two places.
// - an extension-axis move (23) of p pulses turns the workpiece's surface
//   by p / k mm under the standing galvo, k the axis's pulses per
//   millimetre, so the head and the points after it land p / k mm
//   (x 65535 / field mm) further along.
// The segment records of the moving and rotary jobs move the axis (28: the
// segment's travel, 33: a signed move; 27, 31, 32 are its delay, overlap
// and break values) and take their travel time, but where a point lands is
// its window's place: the tracking keeps the workpiece under the field.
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

    // Forgets the window, axis offset, grey-block and object state of a
    // previous job (or layer).
    void beginJob();

    // Mark mode of the job: 3, 4 and 6 follow the workpiece by tracking.
    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    // The tracking block: scale in thousandths of a virtual unit per pulse,
    // the galvo range the tracking may use.
    void setTracking(qint32 scale, quint16 lower, quint16 upper);
    // Field width in millimetres and the extension axis's pulses per
    // millimetre of workpiece surface; axis speed in pulses per second.
    void setFieldMm(double mm) { m_fieldMm = mm > 0 ? mm : 100.0; }
    void setAxisPulsesPerMm(double k) { m_axisPulsesPerMm = k; }
    double axisPulsesPerMm() const { return m_axisPulsesPerMm; }
    void setAxisSpeed(double pulsesPerSecond) { m_axisSpeed = pulsesPerSecond > 0 ? pulsesPerSecond : 10000.0; }
    // Called with the new index whenever a burning job enters another window.
    void setWindowListener(std::function<void(qint32)> listener) { m_windowListener = std::move(listener); }

    // Executes one record and returns the microseconds it took. Returns -1
    // for the end-of-data record (opcode 255 outside a grey block).
    qint64 execute(int opcode, quint16 high, quint16 low);

    qint64 elapsedUs() const { return m_elapsedUs; }

    // Galvo position in virtual units of the field; x on the workpiece.
    qint32 x() const { return m_x; }
    qint32 y() const { return m_y; }
    qint32 workX() const { return m_wx; }
    void moveTo(qint32 x, qint32 y);
    qint64 zPulses() const { return m_zPulses; }
    void moveZ(qint64 pulses) { m_zPulses += pulses; }
    void setZ(qint64 pulses) { m_zPulses = pulses; }
    qint64 axisPulses() const { return m_axisPulses; }
    void setAxisPulses(qint64 pulses) { m_axisPulses = pulses; }
    int objectCount() const { return m_objects; }
    qint32 window() const { return m_window; }
    // Virtual units the workpiece has been carried so far (see above).
    double workpieceOffset() const { return windowOffset() + m_axisOffset; }
    // Breaks of the moving-axis records, counted by their pairs of 32.
    int segmentBreaks() const { return m_breakMarks / 2; }
    const Pen& pen() const { return m_pen; }

    const QVector<BurnSegment>& burns() const { return m_burns; }
    void addBurn(const BurnSegment& s);
    void clearBurns() { m_burns.clear(); }

private:
    qint64 executeOne(int opcode, quint16 high, quint16 low);
    // A record inside a grey (relief) block: a pixel, or the block's end.
    qint64 greyRecord(int opcode, quint16 high, quint16 low);
    qint64 dotAt(quint16 x, quint16 y);
    qint64 markTo(quint16 x, quint16 y);
    qint64 jumpTo(quint16 x, quint16 y);
    qint64 axisMove(qint32 pulses);
    void enterWindow(qint32 w);
    // The pen field an opcode sets, or null when it sets none.
    qint32* penValue(int opcode);
    qint64 travel(qint32 x, qint32 y, qint32 speed) const;
    double windowOffset() const;
    qint32 absX(quint16 x) const;
    qint64 axisTravel(qint32 pulses);
    void headTo(quint16 x, quint16 y);

    Pen m_pen;
    bool m_burning = true;
    qint32 m_x = 32768;
    qint32 m_y = 32768;
    qint32 m_wx = 32768;
    qint32 m_window = 0;
    int m_mode = 0;
    qint32 m_trackScale = 0;
    quint16 m_trackLower = 0;
    quint16 m_trackUpper = 65535;
    double m_fieldMm = 100.0;
    double m_axisPulsesPerMm = 0;
    double m_axisSpeed = 10000.0;
    double m_axisOffset = 0;   // virtual units from extension-axis moves
    int m_breakMarks = 0;
    std::function<void(qint32)> m_windowListener;
    qint64 m_zPulses = 0;
    qint64 m_axisPulses = 0;
    qint32 m_zSpeed = 0;
    qint32 m_layerCount = 0;
    qint32 m_zStep = 0;        // pulses per layer of a grey (relief) block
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
