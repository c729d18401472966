#include "machinesim.h"

#include <QCryptographicHash>
#include <QtEndian>

#include "link/linkids.h"
#include "tools/machine-sim/simbytes.h"
#include "tools/machine-sim/simconstants.h"

namespace {

using SimBytes::be16;
using SimBytes::be32;

// The machine's own flashing after the last firmware chunk: 0 to 100 % in
// this many simulated milliseconds.
constexpr int kFlashMs = 2000;
constexpr int kFlashStepMs = 50;

} // namespace

void MachineSim::sendEvent(quint8 code, const QByteArray& data)
{
    broadcast((QByteArray(1, char(SimConst::kClassEvent)) + char(code)) + data);
}

void MachineSim::pressStartButton(bool preview)
{
    sendEvent(preview ? LinkIds::EVENT_TRIGGER_PREVIEW : LinkIds::EVENT_TRIGGER_MARK, QByteArray());
}

void MachineSim::raiseFault(quint32 bits)
{
    m_state.errorBits = bits;
    sendEvent(LinkIds::PARAM_ERROR, be32(bits));
}

void MachineSim::onRunStateChanged(quint32 state)
{
    sendEvent(LinkIds::PARAM_STATUS, be32(state));
    if (state == SimConst::kRunIdle && !m_options.burnPath.isEmpty()) {
        QString why;
        if (!saveBurn(m_options.burnPath, 0, &why))
            qWarning("burn picture not written: %s", qPrintable(why));
    }
}

void MachineSim::onJobFinished(quint32 markTimeUs)
{
    if (m_grblMode) {
        // A G-code machine's head stays where the job's last record put it;
        // its status report tells so in millimetres from the field centre.
        const GalvoTracer& t = m_executor.tracer();
        const double mmPerUnit = m_grbl.fieldMm() / SimConst::kFieldUnits;
        m_grbl.setPosition((t.x() - SimConst::kFieldCentre) * mmPerUnit, (SimConst::kFieldCentre - t.y()) * mmPerUnit);
    }
    sendEvent(LinkIds::PARAM_MARK_TIME, be32(markTimeUs));
    emit jobFinished(markTimeUs);
}

// --- a document in file packets ------------------------------------------
// Packet: sequence (16 bits), length N (16 bits), N data bytes, then the MD5
// of sequence, length and data. The program acknowledges each packet with
// [1, sequence] (or [0] for a bad digest, and the packet goes again); the
// end packet has sequence 0xFFFF and no data.

bool MachineSim::sendDocument(const QByteArray& bytes)
{
    if (m_fileActive)
        return false;
    m_file = bytes;
    m_fileOffset = 0;
    m_fileSeq = 0;
    m_fileActive = true;
    m_fileEndSent = false;
    sendFilePacket();
    return true;
}

void MachineSim::sendFilePacket()
{
    QByteArray data;
    quint16 seq = m_fileSeq;
    if (m_fileEndSent || (m_fileOffset >= m_file.size() && m_fileSeq > 0)) {
        seq = SimConst::kFileEndSequence;
        m_fileEndSent = true;
    } else {
        data = m_file.mid(m_fileOffset, SimConst::kFilePacketBytes);
    }
    const QByteArray body = be16(seq) + be16(quint16(data.size())) + data;
    sendEvent(LinkIds::PARAM_FILE, body + QCryptographicHash::hash(body, QCryptographicHash::Md5));
}

void MachineSim::onFileAck(const QByteArray& data)
{
    if (!m_fileActive || data.isEmpty())
        return;
    if (uchar(data.at(0)) != LinkIds::kFileAckOk || data.size() < 3) {
        sendFilePacket(); // bad digest on the other side: the same packet again
        return;
    }
    const quint16 seq = qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(data.constData()) + 1);
    if (m_fileEndSent) {
        if (seq == SimConst::kFileEndSequence) {
            m_fileActive = false;
            emit documentSent(true);
        }
        return;
    }
    if (seq != m_fileSeq)
        return; // an old acknowledgement
    m_fileOffset += SimConst::kFilePacketBytes;
    ++m_fileSeq;
    sendFilePacket();
}

// --- firmware --------------------------------------------------------------

void MachineSim::onFirmwareChunk(const QByteArray& data)
{
    if (data.size() < 3)
        return;
    const quint16 index = qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(data.constData()));
    const QByteArray image = data.mid(2, data.size() - 3); // the closing 0xFF is not firmware
    if (index == 0) {
        m_firmware.clear();
        m_otaProgress = 0;
        m_otaTimer.stop();
    }
    if (m_firmware.size() == qsizetype(index) * SimConst::kFirmwareChunkBytes)
        m_firmware.append(image);
    // A short chunk is the last one: the machine flashes what it got.
    if (image.size() < SimConst::kFirmwareChunkBytes) {
        if (m_options.timeScale <= 0) {
            m_otaProgress = 100;
            return;
        }
        m_otaTimer.disconnect();
        m_otaTimer.setInterval(kFlashStepMs);
        connect(&m_otaTimer, &QTimer::timeout, this, [this] {
            m_otaProgress = qMin(100, m_otaProgress + qMax(1, int(100.0 * kFlashStepMs * m_options.timeScale / kFlashMs)));
            if (m_otaProgress >= 100)
                m_otaTimer.stop();
        });
        m_otaTimer.start();
    }
}

void MachineSim::setFirmwareProgress(int percent)
{
    m_otaTimer.stop();
    m_otaProgress = qBound(0, percent, 100);
}
