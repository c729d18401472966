/*
 * Takes the bytes that arrive on the serial port or the TCP socket and turns them into answers,
 * stored values and signals. Both readers feed one reassembler; each whole frame is checked,
 * decoded and passed to a handler chosen by its first payload byte. Acknowledgements, busy replies
 * and reports act on the head of the send queue under m_mutex, while events update raw values,
 * emit signals or build up a file sent in packets.
 */
#include "serialcontrol.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr int kFileHeader = 6;   // class, code, sequence(2), length(2)
constexpr int kMd5Len = 16;
constexpr quint16 kFileEnd = 0xFFFF;

// Tells which parameters carry a two-byte block position right after class and parameter.
// handleAck reads progress from those bytes, so a parameter without such a position must not be
// listed here.
bool isPositionTransfer(uchar param)
{
    switch (param) {
    case LinkIds::PARAM_MARK_DATA:
    case LinkIds::PARAM_PREVIEW_DATA:
    case LinkIds::PARAM_OTA_DATA:
    case LinkIds::PARAM_BLOCK_32:
    case LinkIds::PARAM_FILE:
    case LinkIds::PARAM_BLOCK_37:
    case LinkIds::PARAM_BLOCK_38:
        return true;
    default:
        return false;
    }
}

} // namespace

void SerialControl::dataRev()
{
    m_reassembler.append(m_pSerialPort->readAll());
    bufferDataAnalysis();
}

void SerialControl::socket_Read_Data()
{
    m_reassembler.append(m_pTcpSocket->readAll());
    bufferDataAnalysis();
}

void SerialControl::bufferDataAnalysis()
{
    // One read may complete several frames or none, so the loop runs until the reassembler has no
    // whole frame left; a partial one waits for the next read.
    QByteArray frame;
    while (m_reassembler.next(frame))
        dataAnalysis(frame);
}

void SerialControl::dataAnalysis(QByteArray frame)
{
    if (frame.size() < 20)
        return;
    const int n = frame.size();
    // The last two bytes hold the CRC, high byte first, taken over everything before them.
    const quint16 want = quint16((uchar(frame.at(n - 2)) << 8) | uchar(frame.at(n - 1)));
    if (LinkCodec::crc16(reinterpret_cast<const uchar*>(frame.constData()), quint16(n - 2)) != want)
        return; // only this frame is lost; the reassembler keeps what follows
    // Three leading bytes and the two CRC bytes are cut off before decoding: a 20-byte frame hands
    // 15 bytes to getDecData. The size test after it matters because the handlers read the second
    // payload byte unchecked.
    const QByteArray payload = getDecData(m_nCommniType == COMMNI_SERIAL ? 0 : 1, frame.mid(3, n - 5));
    if (payload.size() < 2)
        return;
    switch (uchar(payload.at(0))) {
    case REPLY_ACK:
        handleAck(payload);
        break;
    case REPLY_BUSY:
        handleBusy();
        break;
    case REPLY_REPORT:
        handleReport(payload);
        break;
    case REPLY_EVENT:
        handleEvent(payload);
        break;
    default:
        break;
    }
}

void SerialControl::handleAck(const QByteArray& payload)
{
    const int status = uchar(payload.at(1));
    {
        QMutexLocker lock(&m_mutex);
        // A late answer to a dropped command is used up first; otherwise it would be credited to
        // the command now at the head.
        if (takeForgottenAnswerLocked()) {
            // The answer of a command the queue no longer holds.
        } else if (m_nWaitCount > 0) {
            sendCmdInfo& head = m_sendCmdList[size_t(m_nReadIndex)];
            // A head that has not been sent yet cannot have been answered, so the acknowledgement
            // leaves it alone.
            if (head.sendCount > 0) {
                head.answered = status;
                if (status == 0)
                    head.sendTime -= kRefusedBackMs; // resent at once, as one more send
                // Round trips and positions only from accepted commands, so a
                // refusal neither inflates the time estimate nor advances progress.
                if (status != 0 && head.cmd.size() > kBlockDataBytes)
                    addCommniTimeToList(int(nowMs() - head.sendTime));
                if (status != 0 && head.type == CLASS_SET_PARAM && head.cmd.size() >= 4
                    && isPositionTransfer(uchar(head.cmd.at(1)))) {
                    // High byte first: command bytes 0x01 0x2C give position 300. The flag tells a
                    // real position 0 from no position yet.
                    m_nSendPos = (uchar(head.cmd.at(2)) << 8) | uchar(head.cmd.at(3));
                    m_bSendPosSet = true;
                }
            }
        }
    }
    // Runs after the lock's scope has ended, and also when the answer matched nothing in the
    // queue.
    pumpNow();
}

void SerialControl::handleBusy()
{
    QMutexLocker lock(&m_mutex);
    if (takeForgottenAnswerLocked())
        return;
    if (m_nWaitCount > 0) {
        // The machine is alive but occupied, so the count of sends falls back to 1, not 0: the
        // command still counts as sent and can still take its answer.
        sendCmdInfo& head = m_sendCmdList[size_t(m_nReadIndex)];
        if (head.sendCount > 0)
            head.sendCount = 1;
    }
}

void SerialControl::handleReport(const QByteArray& payload)
{
    const uchar param = uchar(payload.at(1));
    // The value is kept whether or not a command asked for it; the matching below only decides if
    // a waiting command is answered.
    storeReport(param, payload.mid(2));
    const auto asks = [param](const QByteArray& cmd) {
        return cmd.size() >= 2 && uchar(cmd.at(0)) == CLASS_GET_PARAM && uchar(cmd.at(1)) == param;
    };
    bool answered = false;
    {
        QMutexLocker lock(&m_mutex);
        // While a forgotten answer is still due, the head is not looked at, even if this report
        // would fit it.
        if (m_nForgottenUntil >= 0) {
            answered = asks(m_forgottenCmd) && takeForgottenAnswerLocked();
        } else if (m_nWaitCount > 0) {
            sendCmdInfo& head = m_sendCmdList[size_t(m_nReadIndex)];
            // Only the report the head asked for answers it: a late or stray
            // report must not let a data block pass as delivered.
            if (head.sendCount > 0 && asks(head.cmd)) {
                head.answered = 1;
                answered = true;
            }
        }
    }
    // An answered request frees the link as an acknowledgement does; the
    // next command need not wait for the pump tick.
    if (answered)
        pumpNow();
}

void SerialControl::handleEvent(const QByteArray& payload)
{
    const uchar code = uchar(payload.at(1));
    switch (code) {
    case PARAM_STATUS:
    case PARAM_MARK_TIME:
    case PARAM_UNNAMED_25:
        // Up to four bytes after the code are kept; a shorter event stores what it has.
        m_mapRawParam[code] = payload.mid(2, 4);
        break;
    case EVENT_TRIGGER_MARK:
    case EVENT_TRIGGER_PREVIEW:
        emit triSignal(code);
        break;
    case PARAM_ERROR: {
        storeReport(code, payload.mid(2));
        const QByteArray raw = m_mapRawParam.value(code);
        // The fault is the fourth raw byte read as signed, so 0xFF becomes -1. With fewer than
        // four bytes it is 0, and the signal is emitted all the same.
        const int fault = raw.size() >= 4 ? int(qint8(raw.at(3))) : 0;
        emit devErrorChanged(DevFault::Machine, fault);
        break;
    }
    case PARAM_FILE:
        handleFilePacket(payload);
        break;
    default:
        break;
    }
}

// Checks one file packet, acknowledges it, then fits it into the file by its sequence number: 0
// starts a file, 0xFFFF ends it, and others must follow the last one directly. m_nLastFileSeq is
// -1 while no file is under way.
void SerialControl::handleFilePacket(const QByteArray& payload)
{
    if (payload.size() < kFileHeader)
        return;
    const auto* p = reinterpret_cast<const uchar*>(payload.constData());
    const int seq = (p[2] << 8) | p[3];
    const int len = (p[4] << 8) | p[5];
    qDebug() << "recevie PARAM_FILE" << seq << len << payload.size();
    // The digest follows the data; a length that reaches past the payload
    // is a damaged packet, not a read beyond it.
    if (kFileHeader + len + kMd5Len > payload.size()) {
        qWarning() << "recevie PARAM_FILE length beyond the packet" << len << payload.size();
        setParamData(PARAM_FILE_ACK, QByteArray(1, '\0'));
        return;
    }
    // The digest covers sequence, length and data, but not class and code. With 100 data bytes it
    // hashes 104 bytes and finds the digest at offset 106.
    const QByteArray digest = QCryptographicHash::hash(payload.mid(2, 4 + len), QCryptographicHash::Md5);
    if (digest != payload.mid(kFileHeader + len, kMd5Len)) {
        qDebug() << "md5 error" << payload.mid(6, 2).toHex() << payload.mid(4 + len, 2).toHex();
        setParamData(PARAM_FILE_ACK, QByteArray(1, '\0'));
        return;
    }
    // Sent before the sequence is judged, so a repeated packet is confirmed too, though its data
    // is not appended again.
    setParamData(PARAM_FILE_ACK, LinkCodec::bytes({kFileAckOk, p[2], p[3]}));
    const QByteArray data = payload.mid(kFileHeader, len);
    if (seq == 0) {
        m_fileBuffer = data;
        m_nLastFileSeq = 0;
    } else if (seq == kFileEnd) {
        if (m_nLastFileSeq != -1) {
            qDebug() << "recevie PARAM_FILE complete" << m_fileBuffer.size();
            // The buffer and sequence are reset before the signal, so a receiver finds the state
            // ready for the next file, and a repeated end packet emits nothing.
            const QByteArray file = m_fileBuffer;
            m_fileBuffer.clear();
            m_nLastFileSeq = -1;
            emit receiveParamFile(file);
        }
    } else if (m_nLastFileSeq != -1 && seq == m_nLastFileSeq + 1) {
        m_fileBuffer.append(data);
        m_nLastFileSeq = seq;
    } else {
        qWarning() << "recevie PARAM_FILE duplicate/error data" << seq << m_nLastFileSeq;
    }
}
