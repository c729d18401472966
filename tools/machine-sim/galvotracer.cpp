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
    if (m_mode != 3 && m_mode != 4 && m_mode != 6)
        return double(m_window) * SimConst::kFieldUnits;
    if (m_trackScale <= 0)
        return 0; // nothing to follow the workpiece with
    // The workpiece is followed in whole pulses of the encoder or axis.
    const double unitsPerPulse = m_trackScale / 1000.0;
    const double pulses = std::round(double(m_window) * SimConst::kFieldUnits / unitsPerPulse);
    return pulses * unitsPerPulse;
}

qint32 GalvoTracer::absX(quint16 x) const { return qint32(x + std::llround(windowOffset() + m_axisOffset)); }

qint64 GalvoTracer::axisTravel(qint32 pulses)
{
    m_axisPulses += pulses;
    return qint64(std::abs(double(pulses)) / m_axisSpeed * 1e6);
}

void GalvoTracer::moveTo(qint32 x, qint32 y)
{
    m_x = x;
    m_y = y;
    m_wx = qint32(x + std::llround(workpieceOffset()));
}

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
    if (opcode == SimOp::ObjectEnd && m_inObject && !m_inGrey) {
        t = executeOne(opcode, high, low);
        // The repeat count marks the whole object again.
        m_replaying = true;
        for (int pass = 1; pass < m_pen.repeat && pass < 1000; ++pass) {
            for (quint64 r : qAsConst(m_objectRecords))
                t += qMax<qint64>(0, executeOne(int(r >> 32), quint16(r >> 16), quint16(r)));
        }
        m_replaying = false;
        m_objectRecords.clear();
    } else {
        if (m_inObject)
            m_objectRecords.append((quint64(quint8(opcode)) << 32) | (quint32(high) << 16) | low);
        t = executeOne(opcode, high, low);
    }
    if (t > 0)
        m_elapsedUs += t;
    return t;
}

qint64 GalvoTracer::executeOne(int opcode, quint16 high, quint16 low)
{
    if (m_inGrey) {
        if (opcode == SimOp::GreyEnd && high == 0xFFFF && low == 0xFFFF) {
            m_inGrey = false;
            return 0;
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
                const int count = m_layerCount > 0 ? m_layerCount : 255;
                s.shade = quint16(qBound(0, 1000 * layers / count, 1000));
                addBurn(s);
            }
        }
        return t;
    }

    const qint32 v = value32(high, low);
    switch (opcode) {
    case SimOp::Dot: {
        qint64 t = 0;
        if (high != m_x || low != m_y)
            t = travel(high, low, m_pen.jumpSpeed) + m_pen.jumpDelay;
        headTo(high, low);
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
    case SimOp::MarkTo: {
        const qint32 speed = m_burning ? m_pen.markSpeed : m_pen.previewSpeed;
        qint64 t = travel(high, low, speed);
        if (!m_lastWasMark)
            t += qAbs(m_pen.laserOnDelay);
        const qint32 fromX = m_wx;
        const qint32 fromY = m_y;
        headTo(high, low);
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
    case SimOp::JumpTo:
    case SimOp::RasterTravel: {
        qint64 t = travel(high, low, m_pen.jumpSpeed) + m_pen.jumpDelay;
        if (m_lastWasMark)
            t += m_pen.laserOffDelay + m_pen.markEndDelay;
        headTo(high, low);
        m_lastWasMark = false;
        return t;
    }
    case SimOp::Frequency: m_pen.frequency = v; return 0;
    case SimOp::Power: m_pen.power = v; return 0;
    case SimOp::MarkSpeed: m_pen.markSpeed = v; return 0;
    case SimOp::PulseWidth: m_pen.pulseWidth = v; return 0;
    case SimOp::JumpSpeed: m_pen.jumpSpeed = v; return 0;
    case SimOp::LaserOnDelay: m_pen.laserOnDelay = v; return 0;
    case SimOp::LaserOffDelay: m_pen.laserOffDelay = v; return 0;
    case SimOp::JumpDelay: m_pen.jumpDelay = v; return 0;
    case SimOp::PolygonDelay: m_pen.polygonDelay = v; return 0;
    case SimOp::MarkEndDelay: m_pen.markEndDelay = v; return 0;
    case SimOp::DotTime: m_pen.dotTime = v; return 0;
    case SimOp::RepeatCount: m_pen.repeat = qMax(1, v); return 0;
    case SimOp::Corner: return m_pen.polygonDelay;
    case SimOp::PreviewFrequency: m_pen.previewFrequency = v; return 0;
    case SimOp::PreviewPower: m_pen.previewPower = v; return 0;
    case SimOp::PreviewSpeed: m_pen.previewSpeed = v; return 0;
    case SimOp::ZSpeed: m_zSpeed = v; return 0;
    case SimOp::AxisMove: {
        // The surface under the field moves by v / k mm.
        // The galvo stands still meanwhile: it now points at another spot.
        if (m_axisPulsesPerMm > 0) {
            m_axisOffset += v / m_axisPulsesPerMm * SimConst::kFieldUnits / m_fieldMm;
            m_wx = absX(quint16(m_x));
        }
        return axisTravel(v);
    }
    case SimOp::WindowIndex: {
        const qint32 w = high;
        if (w != m_window) {
            m_window = w;
            if (m_burning && m_windowListener)
                m_windowListener(w);
        }
        return 0;
    }
    case SimOp::TextRightEdge: m_textRightEdge = v; return 0;
    case SimOp::AxisDelay: m_axisDelay = v; return 0;
    case SimOp::SegmentLength:
        m_segmentLength = v;
        return axisTravel(v);
    case SimOp::SegmentOverlap: m_segmentOverlap = v; return 0;
    case SimOp::SegmentBreak: ++m_breakMarks; return 0;
    case SimOp::AxisShift: return axisTravel(v);
    case SimOp::ObjectBegin:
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
    case SimOp::ZStepPerLayer: return 0;
    case SimOp::LayerCount: m_layerCount = v; return 0;
    case SimOp::ZMove: {
        m_zPulses += v;
        return m_zSpeed > 0 ? qint64(qAbs(double(v)) / m_zSpeed * 1e6) : 0;
    }
    case SimOp::InnerBegin:
    case SimOp::InnerEnd: return 0;
    case SimOp::End: return -1;
    default: return 0; // unused opcodes
    }
}
