/*
 * Runs marking records one at a time against a model of the scanner head, pen, Z and extension
 * axis, and works out the time each takes. execute() is the way in: it stores and replays objects
 * and adds up the time, while executeOne() acts on a single record, or hands it to greyRecord()
 * inside a grey block. Dots, marks, jumps and pixels take their time from the old head position,
 * move the head through headTo(), and then store a burn at its place on the workpiece. Mode,
 * tracking and axis scale must be set before the records that depend on them.
 */
#include "galvotracer.h"

#include <cmath>

#include "tools/machine-sim/simconstants.h"

namespace {

// Form 2 of a record: a 32-bit value split into its upper and lower halves.
qint32 value32(quint16 high, quint16 low) { return qint32((quint32(high) << 16) | low); }

// Beyond this the burn keeps its picture and stops growing.
constexpr int kMaxBurns = 20 * 1000 * 1000;

} // namespace

GalvoTracer::GalvoTracer() = default;

// Pen values, head position, Z, axis pulses, elapsed time and burns carry over, so the layers of a
// job add up in one picture and one running time.
void GalvoTracer::beginJob()
{
    m_window = 0;
    m_axisOffset = 0;
    m_breakMarks = 0;
    m_inGrey = false;
    m_lastWasMark = false;
    m_inObject = false;
    m_objectRecords.clear();
    m_objects = 0;
}

void GalvoTracer::setTracking(qint32 scale, quint16 lower, quint16 upper)
{
    m_trackScale = scale;
    m_trackLower = lower;
    m_trackUpper = upper;
}

double GalvoTracer::windowOffset() const
{
    if (m_window == 0)
        return 0;
    if (m_mode != SimConst::kModeFlying && m_mode != SimConst::kModeMoving && m_mode != SimConst::kModeRotaryFlying)
        return double(m_window) * SimConst::kFieldUnits;
    if (m_trackScale <= 0)
        return 0; // nothing to follow the workpiece with
    // The workpiece is followed in whole pulses of the encoder or axis.
    const double unitsPerPulse = m_trackScale / 1000.0;
    // Rounding to whole pulses can shift a window a little: at scale 2000 a pulse is 2 units,
    // window 1 needs 32767.5 pulses, rounds to 32768 and lands at 65536 instead of 65535.
    const double pulses = std::round(double(m_window) * SimConst::kFieldUnits / unitsPerPulse);
    return pulses * unitsPerPulse;
}

// Both offsets are summed before the one rounding, so fractions do not build up from move to move.
qint32 GalvoTracer::absX(quint16 x) const { return qint32(x + std::llround(windowOffset() + m_axisOffset)); }

qint64 GalvoTracer::axisTravel(qint32 pulses)
{
    m_axisPulses += pulses;
    // The position keeps the sign but time uses the distance: -5000 pulses at 10000 per second
    // take 500000 microseconds. setAxisSpeed() never stores 0 or less, so the division holds.
    return qint64(std::abs(double(pulses)) / m_axisSpeed * 1e6);
}

void GalvoTracer::moveTo(qint32 x, qint32 y)
{
    m_x = x;
    m_y = y;
    m_wx = qint32(x + std::llround(workpieceOffset()));
}

// Call this after travel(), which measures from the position overwritten here.
void GalvoTracer::headTo(quint16 x, quint16 y)
{
    m_x = x;
    m_y = y;
    m_wx = absX(x);
}

void GalvoTracer::addBurn(const BurnSegment& s)
{
    if (m_burns.size() < kMaxBurns)
        m_burns.append(s);
}

// Distance is taken in field units, without the workpiece offset, because the galvo itself moves
// only within the field. 65535 units at 655350 per second take 100000 microseconds. A speed of 0
// or less costs no time instead of dividing by it.
qint64 GalvoTracer::travel(qint32 x, qint32 y, qint32 speed) const
{
    const double dx = double(x) - m_x;
    const double dy = double(y) - m_y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (speed <= 0)
        return 0;
    return qint64(d / speed * 1e6);
}

qint64 GalvoTracer::execute(int opcode, quint16 high, quint16 low)
{
    qint64 t = 0;
    // Inside a grey block the opcode byte is a pixel's layer count, so a value equal to ObjectEnd
    // must not close the object there.
    if (opcode == SimOp::ObjectEnd && m_inObject && !m_inGrey) {
        t = executeOne(opcode, high, low);
        // The repeat count marks the whole object again.
        m_replaying = true;
        // The object already ran once as its records came in, so a repeat of 3 replays it twice.
        // The limit of 1000 passes keeps a huge count from stalling the simulator.
        for (int pass = 1; pass < m_pen.repeat && pass < 1000; ++pass) {
            // Unpacks opcode, high and low from bits 32, 16 and 0. An end record returns -1, which
            // must not shorten the total.
            for (quint64 r : qAsConst(m_objectRecords))
                t += qMax<qint64>(0, executeOne(int(r >> 32), quint16(r >> 16), quint16(r)));
        }
        m_replaying = false;
        m_objectRecords.clear();
    } else {
        // Tested before the record runs, so the ObjectBegin that opens an object is not stored
        // with it.
        if (m_inObject)
            m_objectRecords.append((quint64(quint8(opcode)) << 32) | (quint32(high) << 16) | low);
        t = executeOne(opcode, high, low);
    }
    if (t > 0)
        m_elapsedUs += t;
    return t;
}

qint64 GalvoTracer::greyRecord(int opcode, quint16 high, quint16 low)
{
    // Only this opcode with both halves at 0xFFFF ends the block; with other coordinates the same
    // byte is a pixel.
    if (opcode == SimOp::GreyEnd && high == 0xFFFF && low == 0xFFFF) {
        // The relief's layers went one Z step each: Z ends that much deeper.
        m_inGrey = false;
        // A step of -20 pulses over 50 layers moves Z by -1000. The product is made in 64 bits so
        // it cannot overflow.
        const qint64 dz = qint64(m_zStep) * qMax(0, m_layerCount);
        m_zPulses += dz;
        return m_zSpeed > 0 ? qint64(std::abs(double(dz)) / m_zSpeed * 1e6) : 0;
    }
    // A pixel: the opcode byte is its layer count.
    qint64 t = travel(high, low, m_pen.markSpeed);
    const int layers = opcode;
    headTo(high, low);
    if (layers > 0) {
        t += qint64(m_pen.dotTime) * layers;
        if (m_burning) {
            BurnSegment s;
            s.kind = BurnSegment::Pixel;
            s.x0 = s.x1 = m_wx;
            s.y0 = s.y1 = m_y;
            // Without a layer count, 255, the most a byte can hold, stands for full shade. With 12
            // layers, a pixel of 3 gets shade 250.
            const int count = m_layerCount > 0 ? m_layerCount : 255;
            s.shade = quint16(qBound(0, 1000 * layers / count, 1000));
            addBurn(s);
        }
    }
    return t;
}

qint64 GalvoTracer::dotAt(quint16 x, quint16 y)
{
    qint64 t = 0;
    // A dot on the spot where the head already stands needs no jump, so it costs only its dot
    // time.
    if (x != m_x || y != m_y)
        t = travel(x, y, m_pen.jumpSpeed) + m_pen.jumpDelay;
    headTo(x, y);
    t += m_pen.dotTime;
    if (m_burning && m_pen.power > 0) {
        BurnSegment s;
        s.kind = BurnSegment::Dot;
        s.x0 = s.x1 = m_wx;
        s.y0 = s.y1 = m_y;
        s.shade = quint16(qBound(0, m_pen.power, 1000));
        addBurn(s);
    }
    m_lastWasMark = false;
    return t;
}

qint64 GalvoTracer::markTo(quint16 x, quint16 y)
{
    const qint32 speed = m_burning ? m_pen.markSpeed : m_pen.previewSpeed;
    qint64 t = travel(x, y, speed);
    // The laser is switched on only at the start of a run of marks; marks that follow directly pay
    // no delay.
    if (!m_lastWasMark)
        t += qAbs(m_pen.laserOnDelay);
    // The start point must be saved before headTo() replaces it.
    const qint32 fromX = m_wx;
    const qint32 fromY = m_y;
    headTo(x, y);
    if (m_burning && m_pen.power > 0) {
        BurnSegment s;
        s.kind = BurnSegment::Line;
        s.x0 = fromX;
        s.y0 = fromY;
        s.x1 = m_wx;
        s.y1 = m_y;
        s.shade = quint16(qBound(0, m_pen.power, 1000));
        addBurn(s);
    }
    m_lastWasMark = true;
    return t;
}

qint64 GalvoTracer::jumpTo(quint16 x, quint16 y)
{
    qint64 t = travel(x, y, m_pen.jumpSpeed) + m_pen.jumpDelay;
    // Switching off costs time only if the laser was marking just before.
    if (m_lastWasMark)
        t += m_pen.laserOffDelay + m_pen.markEndDelay;
    headTo(x, y);
    m_lastWasMark = false;
    return t;
}

qint64 GalvoTracer::axisMove(qint32 pulses)
{
    // The surface under the field moves by pulses / k mm.
    // The galvo stands still meanwhile: it now points at another spot.
    if (m_axisPulsesPerMm > 0) {
        // With 80 pulses per mm and a 100 mm field, 800 pulses are 10 mm, or 6553.5 units; the
        // fraction is kept here and rounded in absX().
        m_axisOffset += pulses / m_axisPulsesPerMm * SimConst::kFieldUnits / m_fieldMm;
        m_wx = absX(quint16(m_x));
    }
    return axisTravel(pulses);
}

void GalvoTracer::enterWindow(qint32 w)
{
    // m_wx is left alone, so the last point keeps its place in the old window until the head
    // moves.
    if (w != m_window) {
        m_window = w;
        if (m_burning && m_windowListener)
            m_windowListener(w);
    }
}

qint32* GalvoTracer::penValue(int opcode)
{
    switch (opcode) {
    case SimOp::Frequency: return &m_pen.frequency;
    case SimOp::Power: return &m_pen.power;
    case SimOp::MarkSpeed: return &m_pen.markSpeed;
    case SimOp::PulseWidth: return &m_pen.pulseWidth;
    case SimOp::JumpSpeed: return &m_pen.jumpSpeed;
    case SimOp::LaserOnDelay: return &m_pen.laserOnDelay;
    case SimOp::LaserOffDelay: return &m_pen.laserOffDelay;
    case SimOp::JumpDelay: return &m_pen.jumpDelay;
    case SimOp::PolygonDelay: return &m_pen.polygonDelay;
    case SimOp::MarkEndDelay: return &m_pen.markEndDelay;
    case SimOp::DotTime: return &m_pen.dotTime;
    case SimOp::PreviewFrequency: return &m_pen.previewFrequency;
    case SimOp::PreviewPower: return &m_pen.previewPower;
    case SimOp::PreviewSpeed: return &m_pen.previewSpeed;
    default: return nullptr;
    }
}

qint64 GalvoTracer::executeOne(int opcode, quint16 high, quint16 low)
{
    if (m_inGrey)
        return greyRecord(opcode, high, low);

    // High 9 and low 65526 join to 655350. Pen opcodes are settled first and take no time.
    const qint32 v = value32(high, low);
    if (qint32* pen = penValue(opcode)) {
        *pen = v;
        return 0;
    }
    switch (opcode) {
    case SimOp::Dot: return dotAt(high, low);
    case SimOp::MarkTo: return markTo(high, low);
    case SimOp::JumpTo:
    case SimOp::RasterTravel: return jumpTo(high, low);
    case SimOp::RepeatCount: m_pen.repeat = qMax(1, v); return 0;
    case SimOp::Corner: return m_pen.polygonDelay;
    case SimOp::ZSpeed: m_zSpeed = v; return 0;
    case SimOp::AxisMove: return axisMove(v);
    case SimOp::WindowIndex: enterWindow(high); return 0;
    // Taken and not kept: nothing the machine does here depends on them.
    case SimOp::TextRightEdge:
    case SimOp::AxisDelay:
    case SimOp::SegmentOverlap: return 0;
    case SimOp::SegmentLength: return axisTravel(v);
    case SimOp::SegmentBreak: ++m_breakMarks; return 0;
    case SimOp::AxisShift: return axisTravel(v);
    case SimOp::ObjectBegin:
        // During a replay execute() is walking through m_objectRecords, so the list must not be
        // cleared and the object must not be counted again.
        if (!m_replaying) {
            ++m_objects;
            m_inObject = true;
            m_objectRecords.clear();
        }
        return 0;
    case SimOp::ObjectEnd:
        m_inObject = false;
        return 0;
    case SimOp::GreyBegin: m_inGrey = true; return 0;
    case SimOp::ZStepPerLayer: m_zStep = v; return 0;
    case SimOp::LayerCount: m_layerCount = v; return 0;
    case SimOp::ZMove: {
        m_zPulses += v;
        return m_zSpeed > 0 ? qint64(qAbs(double(v)) / m_zSpeed * 1e6) : 0;
    }
    case SimOp::InnerBegin:
    case SimOp::InnerEnd: return 0;
    // The caller's sign to stop; execute() adds no time for it.
    case SimOp::End: return -1;
    default: return 0; // unused opcodes
    }
}
