/*
 * Carries out the commands a client sends to the simulated machine and answers them. Framed
 * payloads enter at onCommand, which spots resends, applies armed faults and then dispatches on
 * the class byte. The set and get handlers return their result for onCommand to send, while
 * handleControl acknowledges by itself before it acts. Plain text lines come in through onTextLine
 * and share the G-code interpreter with the framed G-code command. Handlers work on m_state and
 * m_executor, and add what happened to the log entry they are given.
 */
#include "machinesim.h"

#include <cmath>

#include "link/linkids.h"
#include "tools/machine-sim/commanddecoder.h"
#include "tools/machine-sim/simbytes.h"
#include "tools/machine-sim/simconstants.h"
#include "tools/machine-sim/simsession.h"

namespace {

using SimBytes::be32;
using SimBytes::s32;
using SimBytes::u16;

// A byte-identical frame within this time is the program's resend of a
// command whose answer it did not get.
constexpr qint64 kResendWindowMs = 3000;
// A reboot drops the link shortly after acknowledging.
constexpr int kRebootHangUpMs = 50;
constexpr int kHwInfoBytes = 50;
// Limit for the whole joined Wi-Fi report, whereas the next constant is the width of one field in
// a Wi-Fi write.
constexpr int kWifiTextBytes = 150;
constexpr int kWifiFieldBytes = 50;

QString zeroEnded(const QByteArray& b)
{
    // A field filled to its full width has no zero, so the whole array is then the text.
    const int z = b.indexOf('\0');
    return QString::fromUtf8(z >= 0 ? b.left(z) : b);
}

// A shorter write (the six-byte laser block, the 35-byte motor block)
// changes only the fields it carries.
void overlay(QByteArray& block, const QByteArray& data)
{
    // A write at least as long as the block replaces it entirely, so an empty block takes whatever
    // arrives. Six bytes written to a ten-byte block change bytes 0 to 5 and keep 6 to 9.
    if (data.size() >= block.size())
        block = data;
    else
        block.replace(0, data.size(), data);
}

QByteArray text(const QString& s, int maxBytes)
{
    // The limit counts UTF-8 bytes, not characters. The closing zero is added only if there is
    // room: 49 bytes with a limit of 50 become 50, while a text of exactly 50 bytes goes out
    // without one.
    QByteArray b = s.toUtf8().left(maxBytes);
    if (b.size() < maxBytes)
        b.append('\0');
    return b;
}

QString blockResultText(JobExecutor::BlockResult r)
{
    switch (r) {
    case JobExecutor::BlockResult::Accepted: return QStringLiteral("accepted");
    case JobExecutor::BlockResult::Duplicate: return QStringLiteral("duplicate");
    case JobExecutor::BlockResult::Gap: return QStringLiteral("gap");
    case JobExecutor::BlockResult::Malformed: return QStringLiteral("malformed");
    }
    return QString();
}

} // namespace

// The order of the fault checks decides which one wins when several are armed. Each fault that
// fires logs the command and returns, so the command has no effect on the machine and does not
// advance the countdowns at the end.
void MachineSim::onCommand(SimSession* session, const QByteArray& payload, const QByteArray& frame)
{
    // The last frame is kept per session, so the same bytes arriving on another connection are not
    // a resend. A new session starts with an empty frame.
    LastFrame& last = m_lastFrames[session];
    const qint64 now = m_clock.elapsed();
    // Only the directly preceding frame counts: A, B, A within the window holds no resend. The
    // time is refreshed on every frame, so a series of repeats stays a resend as long as each gap
    // is below 3000 ms.
    const bool resend = last.frame == frame && now - last.atMs < kResendWindowMs;
    last.frame = frame;
    last.atMs = now;
    // Counted before the faults are looked at, so a repeat that a fault swallows still shows up in
    // resentFrames().
    if (resend)
        ++m_resends;

    QJsonObject entry = CommandDecoder::decode(payload);
    entry["transport"] = session->transport();
    if (resend)
        entry["resend"] = true;

    if (m_faults.silent()) {
        entry["fault"] = QStringLiteral("silent");
        logEntry(entry);
        return;
    }
    if (m_faults.disconnectAfter == 0) {
        // Back to -1, which means disarmed; left at 0, the next command after a reconnect would be
        // cut off too.
        m_faults.disconnectAfter = -1;
        entry["fault"] = QStringLiteral("disconnect");
        logEntry(entry);
        session->hangUp();
        return;
    }
    if (FaultInjector::take(m_faults.dropCommands)) {
        entry["fault"] = QStringLiteral("dropped");
        logEntry(entry);
        return;
    }
    if (FaultInjector::take(m_faults.busyReplies)) {
        entry["fault"] = QStringLiteral("busy");
        logEntry(entry);
        session->sendPayload(QByteArray(1, char(SimConst::kClassBusy)));
        return;
    }
    // The four bytes are class, id and the 16-bit block index. Only mark blocks match, not preview
    // blocks.
    if (m_faults.refuseBlock >= 0 && payload.size() >= 4 && uchar(payload.at(0)) == LinkIds::CLASS_SET_PARAM
        && uchar(payload.at(1)) == LinkIds::PARAM_MARK_DATA && u16(payload, 2) == m_faults.refuseBlock) {
        // Disarmed before answering, so this fault does not refuse the same block when it is sent
        // again.
        m_faults.refuseBlock = -1;
        entry["fault"] = QStringLiteral("refused block");
        logEntry(entry);
        session->sendPayload(QByteArray(1, char(SimConst::kClassAck)) + char(SimConst::kAckRefuse),
                             m_faults.refuseBlockDelayMs);
        return;
    }
    if (FaultInjector::take(m_faults.refuseReplies)) {
        entry["fault"] = QStringLiteral("refused");
        logEntry(entry);
        session->sendPayload((QByteArray(1, char(SimConst::kClassAck)) + char(SimConst::kAckRefuse)));
        return;
    }

    // A payload without both class and id gets no answer and is only logged.
    if (payload.size() >= 2) {
        const int cls = uchar(payload.at(0));
        const int id = uchar(payload.at(1));
        const QByteArray data = payload.mid(2);
        switch (cls) {
        case LinkIds::CLASS_SET_PARAM: {
            // The write is carried out before its acknowledgement, since the status depends on it.
            // For a file acknowledgement this means the next file packet is broadcast ahead of the
            // answer.
            const quint8 status = handleSet(id, data, entry);
            session->sendPayload((QByteArray(1, char(SimConst::kClassAck)) + char(status)));
            break;
        }
        case LinkIds::CLASS_GET_PARAM:
            session->sendPayload((QByteArray(1, char(SimConst::kClassReport)) + char(id)) + handleGet(id));
            break;
        case LinkIds::CLASS_CONTROL:
            // No answer is sent here because handleControl sends its own; a second one would leave
            // the client with an acknowledgement too many.
            handleControl(session, id, data, resend, entry);
            break;
        default:
            entry["ignored"] = true; // not a command this machine knows
            break;
        }
    }
    // Logged last so that the entry holds what the handlers added, such as the block result or the
    // G-code answer.
    logEntry(entry);

    if (m_faults.silentAfter > 0)
        --m_faults.silentAfter;
    // With disconnectAfter at 2, two commands are handled (2 to 1, 1 to 0) and the third finds 0
    // and hangs up.
    if (m_faults.disconnectAfter > 0)
        --m_faults.disconnectAfter;
}

// How a case leaves the switch matters: break goes on to save the machine state, while return
// skips the save. Job blocks, firmware chunks, tracking values and file acknowledgements return
// directly, as do refused writes, which leave the state as it was.
quint8 MachineSim::handleSet(int id, const QByteArray& data, QJsonObject& entry)
{
    switch (id) {
    case LinkIds::PARAM_MARK_DATA:
    case LinkIds::PARAM_PREVIEW_DATA: {
        if (data.size() < 2)
            return SimConst::kAckRefuse;
        const quint16 index = u16(data, 0);
        const JobExecutor::BlockResult r = id == LinkIds::PARAM_MARK_DATA
                                               ? m_executor.addMarkBlock(index, data.mid(2))
                                               : m_executor.addPreviewBlock(index, data.mid(2));
        entry["block"] = blockResultText(r);
        // Duplicates and gaps are acknowledged as accepted; only the log entry tells them apart
        // from a block that was taken.
        return r == JobExecutor::BlockResult::Malformed ? SimConst::kAckRefuse : SimConst::kAckAccept;
    }
    case LinkIds::PARAM_CALI:
        overlay(m_state.cali, data);
        break;
    case LinkIds::PARAM_LENS:
        overlay(m_state.lens, data);
        // The tracer and the other users of these values hold their own settings, so a new lens
        // block has to be passed on as well as stored.
        applyBlocks();
        break;
    case LinkIds::PARAM_LASER:
        overlay(m_state.laser, data);
        break;
    case LinkIds::PARAM_MOTOR:
        overlay(m_state.motor, data);
        applyBlocks();
        break;
    case LinkIds::PARAM_HW_INFO:
        m_state.writeHwInfo(data);
        break;
    case LinkIds::PARAM_OTA_DATA:
        onFirmwareChunk(data);
        return SimConst::kAckAccept;
    case LinkIds::PARAM_MOVE_TRACK:
        // Scale (thousandths of a virtual unit per pulse), lower and upper
        // bound of the galvo range; the machine follows the next job with it.
        if (data.size() < 8)
            return SimConst::kAckRefuse;
        m_executor.tracer().setTracking(s32(data, 0), u16(data, 4), u16(data, 6));
        return SimConst::kAckAccept;
    case LinkIds::PARAM_MUL_CALI:
        m_state.mulCali = data;
        break;
    case LinkIds::PARAM_WIFI_AP:
        // Name and password sit in fixed 50-byte fields, name first, each ended by a zero if
        // shorter.
        m_state.wifiSsid = zeroEnded(data.left(kWifiFieldBytes));
        m_state.wifiPassword = zeroEnded(data.mid(kWifiFieldBytes, kWifiFieldBytes));
        // Joining succeeds at once: the network just written is also reported as the connected
        // one.
        m_state.wifiConnected = m_state.wifiSsid;
        break;
    case LinkIds::PARAM_ERROR:
        m_state.errorBits = quint32(s32(data, 0));
        break;
    case LinkIds::PARAM_ERROR_STOP:
        m_state.errorStop = quint32(s32(data, 0));
        break;
    case LinkIds::PARAM_DEV_INFO:
        // The model name is what the hardware information reports as "dev".
        m_state.devInfoName = zeroEnded(data);
        m_state.model = m_state.devInfoName;
        break;
    case LinkIds::PARAM_DEV_ID:
        m_state.devId = QString::fromLatin1(data);
        m_state.hwId = m_state.devId;
        break;
    case LinkIds::PARAM_FILE_ACK:
        onFileAck(data);
        return SimConst::kAckAccept;
    case LinkIds::PARAM_EXT_DATA: {
        // One record: "magi", type, 0, length (low byte first), 4 reserved, payload.
        if (data.size() < 12 || !data.startsWith("magi"))
            return SimConst::kAckRefuse;
        // Length bytes 05 01 give 5 + 256 = 261, so the record needs 12 + 261 = 273 bytes. A
        // shorter write is refused; bytes beyond that are cut off.
        const int len = uchar(data.at(6)) | (uchar(data.at(7)) << 8);
        if (data.size() < 12 + len)
            return SimConst::kAckRefuse;
        // Stored under its type byte with the 12-byte header included.
        m_state.extRecords.insert(uchar(data.at(4)), data.left(12 + len));
        break;
    }
    case LinkIds::PARAM_DEV_MARK_PARAM_0:
    case LinkIds::PARAM_DEV_MARK_PARAM_1:
        if (data.size() < 36)
            return SimConst::kAckRefuse;
        m_state.devMarkParam[id == LinkIds::PARAM_DEV_MARK_PARAM_0 ? 0 : 1] = data.left(36);
        break;
    default:
        // An unknown parameter is acknowledged but changes and saves nothing.
        return SimConst::kAckAccept;
    }
    stateChanged();
    return SimConst::kAckAccept;
}

void MachineSim::stateChanged()
{
    QString why;
    // A failed save only warns; the client still gets its acceptance, and the new values stay in
    // memory.
    if (!saveState(&why))
        qWarning("machine state not saved: %s", qPrintable(why));
}

// Returns the bare value; onCommand puts the report class and the id in front.
QByteArray MachineSim::handleGet(int id)
{
    const GalvoTracer& t = m_executor.tracer();
    switch (id) {
    case LinkIds::PARAM_CALI: return m_state.cali;
    case LinkIds::PARAM_LENS: return m_state.lens;
    case LinkIds::PARAM_STATUS: return be32(m_executor.runState());
    case LinkIds::PARAM_MARK_TIME: return be32(m_executor.markTimeUs());
    case LinkIds::PARAM_MARK_PROGRESS:
        // Widened to 64 bits so that the subtraction cannot wrap below zero: progress 100 with
        // countShort 3 reports 97, progress 2 reports 0.
        return be32(quint32(qMax<qint64>(0, qint64(m_executor.progress()) - m_faults.countShort)));
    case LinkIds::PARAM_LASER:
        // A negative laserReportBytes means the full block; otherwise the report is cut to that
        // many bytes.
        return m_faults.laserReportBytes >= 0 ? m_state.laser.left(m_faults.laserReportBytes) : m_state.laser;
    case LinkIds::PARAM_MOTOR_PULSE: return be32(quint32(t.axisPulses()));
    case LinkIds::PARAM_MOTOR: return m_state.motor;
    case LinkIds::PARAM_HW_INFO: return text(m_state.hwInfoText(), kHwInfoBytes);
    case LinkIds::PARAM_OTA_PROGRESS: return be32(quint32(m_otaProgress));
    case LinkIds::PARAM_WIFI_AP: {
        const QString ip = !m_options.address.isEmpty() ? m_options.address : m_options.tcpHost.toString();
        return text(QStringList{m_state.wifiSsid, m_state.wifiPassword, m_state.wifiConnected, ip}.join(QLatin1Char(';')),
                    kWifiTextBytes);
    }
    case LinkIds::PARAM_ERROR: return be32(m_state.errorBits);
    case LinkIds::PARAM_ERROR_STOP: return be32(m_state.errorStop);
    case LinkIds::PARAM_XYZ: {
        // Thousandths of a millimetre, field centre at 0, Y up.
        const double size = m_state.lensSizeMm() > 0 ? m_state.lensSizeMm() : 100.0;
        const double ppm = m_state.motor2PulsePerMm();
        // A galvo standing a quarter of the field right of the centre on a 100 mm lens gives
        // 25000, that is 25 mm.
        const qint32 x = qint32(std::lround((t.x() - SimConst::kFieldCentre) * size * 1000.0 / SimConst::kFieldUnits));
        // The operands are swapped against the X line because galvo Y grows downwards while the
        // reported Y grows upwards.
        const qint32 y = qint32(std::lround((SimConst::kFieldCentre - t.y()) * size * 1000.0 / SimConst::kFieldUnits));
        // At 800 pulses per millimetre, 400 pulses report 500. Without a known ratio Z reads 0,
        // which avoids a division by zero.
        const qint32 z = ppm > 0 ? qint32(std::lround(t.zPulses() * 1000.0 / ppm)) : 0;
        return be32(quint32(x)) + be32(quint32(y)) + be32(quint32(z));
    }
    case LinkIds::PARAM_Z_MM: return be32(quint32(qint32(t.zPulses())));
    case LinkIds::PARAM_FUNC: return be32(m_state.funcFlags);
    case LinkIds::PARAM_DEV_INFO: return m_state.devInfoName.toUtf8();
    case LinkIds::PARAM_DEV_ID: return m_state.devId.toLatin1();
    case LinkIds::PARAM_EXT_DATA: return m_state.extDataReport();
    case LinkIds::PARAM_DEV_MARK_PARAM_0: return m_state.devMarkParamReport(0);
    case LinkIds::PARAM_DEV_MARK_PARAM_1: return m_state.devMarkParamReport(1);
    default: return QByteArray(4, 0);
    }
}

void MachineSim::startMarkCommand(const QByteArray& data, bool resend, QJsonObject& entry)
{
    if (resend) {
        entry["ignored"] = true; // the same start again: its answer was lost
        return;
    }
    const quint8 mode = data.isEmpty() ? 0 : quint8(data.at(0));
    qint32 step = 0;
    int layers = 1;
    // The long form is mode (1 byte), step (4) and layer count (2). Anything shorter runs one
    // layer with no step.
    if (data.size() >= 7) {
        step = s32(data, 1);
        layers = u16(data, 5);
    }
    // Ends a manual laser-on period first, so its timer cannot run out in the middle of the job.
    m_laserTimer.stop();
    m_laserOn = false;
    m_executor.startMark(mode, step, layers);
}

void MachineSim::laserOnCommand(const QByteArray& data)
{
    GalvoTracer& t = m_executor.tracer();
    const quint32 ms = quint32(s32(data, 4));
    m_laserOn = true;
    const quint16 power = u16(data, 2);
    if (power > 0) {
        // The beam fires where the galvo stands.
        BurnSegment s;
        s.kind = BurnSegment::Dot;
        // workX() is the place on the workpiece, which axis moves carry under the field, so the
        // dot lands among the job's other burns. Equal start and end make it a point.
        s.x0 = s.x1 = t.workX();
        s.y0 = s.y1 = t.y();
        s.shade = quint16(qMin<int>(power, 1000));
        t.addBurn(s);
    }
    // FF FF FF FF: on until switched off.
    if (ms != 0xFFFFFFFFu && data.size() >= 8) {
        const double scale = m_options.timeScale;
        // The duration is in simulated time: 5000 ms at scale 10 is 500 ms of real time, capped at
        // one hour. A scale of 0 or less fires on the next pass of the event loop.
        m_laserTimer.start(scale > 0 ? int(qMin<double>(ms / scale, 3600000.0)) : 0);
    } else {
        m_laserTimer.stop();
    }
}

void MachineSim::grblCommand(SimSession* session, const QByteArray& data, bool resend, QJsonObject& entry)
{
    if (!m_grblMode) {
        entry["ignored"] = true; // a galvo machine has no G-code interpreter
        return;
    }
    // The line has already run once, and running it again could repeat a relative move.
    if (resend) {
        entry["ignored"] = true;
        return;
    }
    QString line = QString::fromLatin1(data);
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    const QStringList answer = m_grbl.execute(line);
    entry["answer"] = answer.join(QLatin1Char('\n'));
    // All answer lines travel in one event, separated by line feeds, after the acknowledgement
    // that handleControl has already sent.
    session->sendPayload((QByteArray(1, char(SimConst::kClassEvent)) + char(SimConst::kEventGrblReply))
                         + answer.join(QLatin1Char('\n')).toLatin1());
}

// Because the acknowledgement goes first, it cannot report failure; a command that is not carried
// out shows only as "ignored" in the log.
void MachineSim::handleControl(SimSession* session, int id, const QByteArray& data, bool resend, QJsonObject& entry)
{
    // Every control command is acknowledged first, whatever it then does.
    session->sendPayload(QByteArray(1, char(SimConst::kClassAck)) + char(SimConst::kAckAccept));
    GalvoTracer& t = m_executor.tracer();
    switch (id) {
    case LinkIds::CONTROL_START_MARK: startMarkCommand(data, resend, entry); return;
    case LinkIds::CONTROL_STOP_MARK:
        m_executor.stopMark();
        m_laserOn = false;
        return;
    case LinkIds::CONTROL_LASER_ON: laserOnCommand(data); return;
    case LinkIds::CONTROL_LASER_OFF:
        m_laserTimer.stop();
        m_laserOn = false;
        return;
    case LinkIds::CONTROL_START_PREVIEW: m_executor.startPreview(data.isEmpty() ? 0 : quint8(data.at(0))); return;
    case LinkIds::CONTROL_STOP_PREVIEW: m_executor.stopPreview(); return;
    case LinkIds::CONTROL_PAUSE_MARK: m_executor.pauseMark(); return;
    case LinkIds::CONTROL_RESUME_MARK: m_executor.resumeMark(); return;
    case LinkIds::CONTROL_MOTOR_TEST_START: m_motorTest = true; return;
    case LinkIds::CONTROL_MOTOR_TEST_STOP: m_motorTest = false; return;
    // A relative move: the signed distance at offset 4 is added to the present axis position.
    case LinkIds::CONTROL_MOTOR_TEST_RUN: t.setAxisPulses(t.axisPulses() + s32(data, 4)); return;
    case LinkIds::CONTROL_REBOOT:
        ++m_reboots;
        m_executor.stopMark();
        m_laserOn = false;
        m_motorTest = false;
        // The delay lets the acknowledgement reach the client before the connections drop.
        QTimer::singleShot(kRebootHangUpMs, this, &MachineSim::disconnectClients);
        return;
    case LinkIds::CONTROL_MOTOR1_ZERO: t.setAxisPulses(0); return;
    case LinkIds::CONTROL_GRBL_CMD: grblCommand(session, data, resend, entry); return;
    case LinkIds::CONTROL_Z_ZERO: t.setZ(0); return;
    case LinkIds::CONTROL_Z_MOVE: t.moveZ(s32(data, 4)); return;
    case LinkIds::CONTROL_MOVE_XY:
        // Signed input is clamped to the 16-bit galvo range, so -5 becomes 0 and 70000 becomes
        // 65535.
        t.moveTo(qBound(0, s32(data, 0), 65535), qBound(0, s32(data, 4), 65535));
        return;
    default:
        entry["ignored"] = true;
        return;
    }
}

void MachineSim::onTextLine(SimSession* session, const QByteArray& line)
{
    QJsonObject entry;
    entry["class"] = QStringLiteral("text");
    entry["transport"] = session->transport();
    QString text = QString::fromLatin1(line);
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    entry["line"] = text;
    // Of the faults, only silence applies to text lines, and they do not advance the countdowns in
    // onCommand. Outside GRBL mode a line is logged and gets no answer.
    if (!m_grblMode || m_faults.silent()) {
        entry["ignored"] = true;
        logEntry(entry);
        return;
    }
    const QStringList answer = m_grbl.execute(text);
    entry["answer"] = answer.join(QLatin1Char('\n'));
    logEntry(entry);
    session->sendRaw(answer.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
}
