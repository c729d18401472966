/*
 * Keeps waiting commands in a fixed ring and feeds them to the machine one at a time. Commands
 * enter at the tail or the head through addCommand; the send timer runs sendCmdListData, which
 * writes the head, waits for it to be marked answered, then advances, resends or gives up through
 * linkLost. m_mutex guards the ring, its indices and the forgotten command. Methods ending in
 * Locked expect it held, and as it is not recursive it is released before anything that queues,
 * sends or emits.
 */
#include "serialcontrol.h"

#include <QDebug>
#include <QFile>
#include <QTimer>

#include <cmath>

#include "app/services/regularfile.h"
#include "link/bigendian.h"

namespace {

// Commands that make the machine safe; they survive an emptying of the
// queue on (re)connect so that a stop pressed while the link was down
// still reaches the machine.
bool isSafetyControl(uchar control)
{
    switch (control) {
    case LinkIds::CONTROL_STOP_MARK:
    case LinkIds::CONTROL_LASER_OFF:
    case LinkIds::CONTROL_STOP_PREVIEW:
    case LinkIds::CONTROL_MOTOR_TEST_STOP:
        return true;
    default:
        return false;
    }
}

} // namespace

bool SerialControl::isSafetyCommand(const QByteArray& command)
{
    if (command.size() < 2 || uchar(command.at(0)) != CLASS_CONTROL)
        return false;
    const uchar control = uchar(command.at(1));
    if (isSafetyControl(control))
        return true;
    // G-code laser off and program end.
    if (control == CONTROL_GRBL_CMD) {
        // The whole line has to match once outer white space is trimmed: "M5\r\n" counts as a
        // stop, "M5 S0" does not.
        const QByteArray line = command.mid(2).trimmed();
        return line == "M5" || line == "M2";
    }
    return false;
}

SerialControl::AddResult SerialControl::storeLocked(int index, const QByteArray& command)
{
    sendCmdInfo& slot = m_sendCmdList[size_t(index)];
    slot.type = command.isEmpty() ? 0 : int(qint8(command.at(0)));
    slot.cmd = command;
    slot.sendTime = -1;
    slot.answered = 0;
    slot.sendCount = 0;
    // Numbers follow the order of queueing, not the place in the ring: a command inserted at the
    // head has a higher number than those behind it. Emptying the queue does not reset the count.
    slot.seq = m_nQueuedCount++;
    return Added;
}

bool SerialControl::addCommand(const QByteArray& command, bool atHead)
{
    m_mutex.lock();
    if (m_nWaitCount >= kRingSize) {
        // Full: refuse rather than overwrite a waiting command (a lost data
        // block would corrupt the job).
        m_mutex.unlock();
        qWarning() << "link queue full, command refused";
        // Emitted after the unlock, so that a directly connected slot may call the queue methods
        // without deadlock.
        emit devErrorChanged(DevFault::Program, DevFault::QueueFull);
        return false;
    }
    // The head grows backwards. With the read index at 5 it becomes 4: the new command takes slot
    // 4, or, if slot 5 is awaiting its answer, that entry moves to slot 4 with its send time and
    // count and the new command takes slot 5. From index 0 it wraps to 99999.
    if (atHead) {
        const int head = m_nReadIndex;
        m_nReadIndex = m_nReadIndex == 0 ? kRingSize - 1 : m_nReadIndex - 1;
        if (m_nWaitCount > 0 && awaitingAnswerLocked(m_sendCmdList[size_t(head)], nowMs())) {
            // An answer names no command: the one on the wire stays the head
            // until it is answered, and the new command goes right behind it.
            m_sendCmdList[size_t(m_nReadIndex)] = m_sendCmdList[size_t(head)];
            storeLocked(head, command);
        } else {
            storeLocked(m_nReadIndex, command);
        }
    } else {
        storeLocked(m_nWriteIndex, command);
        m_nWriteIndex = (m_nWriteIndex + 1) % kRingSize;
    }
    ++m_nWaitCount;
    m_mutex.unlock();
    return true;
}

bool SerialControl::addSendCmdData(QByteArray command)
{
    return addCommand(command, false);
}

bool SerialControl::insertSendCmdData(QByteArray command)
{
    return addCommand(command, true);
}

bool SerialControl::setParamData(PARAM param, QByteArray data)
{
    QByteArray cmd;
    cmd.reserve(data.size() + 2);
    cmd.append(char(CLASS_SET_PARAM));
    cmd.append(char(param));
    cmd.append(data);
    return addSendCmdData(cmd);
}

bool SerialControl::setParamData(PARAM param, int value)
{
    return setParamData(param, BigEndian::be32(quint32(value)));
}

bool SerialControl::getParamData(uchar param)
{
    const QByteArray cmd = LinkCodec::bytes({CLASS_GET_PARAM, param});
    {
        QMutexLocker lock(&m_mutex);
        // With at least five commands waiting, the slots just behind the write index hold live
        // commands, not leftovers. A match there means the same read is already due, so it counts
        // as queued.
        if (m_nWaitCount >= 5) {
            for (int back = 1; back <= 5; ++back) {
                const int idx = m_nWriteIndex - back;
                if (idx < 1)
                    break;
                const sendCmdInfo& slot = m_sendCmdList[size_t(idx)];
                if (slot.cmd == cmd)
                    return true;
            }
        }
    }
    return addSendCmdData(cmd);
}

bool SerialControl::setControlCmd(CONTROL control)
{
    return addSendCmdData(LinkCodec::bytes({CLASS_CONTROL, control}));
}

bool SerialControl::setControlCmd(CONTROL control, QByteArray data)
{
    return addSendCmdData(LinkCodec::bytes({CLASS_CONTROL, control}) + data);
}

bool SerialControl::insertControlCmd(CONTROL control)
{
    return insertSendCmdData(LinkCodec::bytes({CLASS_CONTROL, control}));
}

bool SerialControl::sendGrblCmd(QString line)
{
    return setControlCmd(CONTROL_GRBL_CMD, line.toLatin1());
}

int SerialControl::ota(QString path)
{
    QFile file(path);
    if (!RegularFile::check(path).regular() || !file.open(QIODevice::ReadOnly))
        return 0;
    return ota(file.readAll());
}

// Each block is a two-byte index, high byte first, then the data and a closing 0xFF; block 300
// starts with 0x01 0x2C. Returns the index of the last block queued, so one block gives 0, as do
// empty data and a refusal of the first block. A refusal further on leaves the earlier blocks
// queued.
int SerialControl::ota(QByteArray data)
{
    const int n = data.size();
    int last = 0;
    for (int i = 0; i < std::ceil(double(n) / kBlockDataBytes); ++i) {
        QByteArray chunk;
        chunk.reserve(kBlockDataBytes + 3);
        chunk.append(char((i >> 8) & 0xFF));
        chunk.append(char(i & 0xFF));
        chunk.append(data.mid(i * kBlockDataBytes, kBlockDataBytes));
        chunk.append(char(0xFF));
        if (!setParamData(PARAM_OTA_DATA, chunk))
            break;
        last = i;
    }
    return last;
}

// Only the indices and count are reset; old slot contents stay until overwritten. The forgotten
// command goes too, so a caller that still needs it has to save it first, as clearSendBuffer does.
void SerialControl::emptyQueueLocked()
{
    m_nWriteIndex = 0;
    m_nReadIndex = 0;
    m_nWaitCount = 0;
    m_nForgottenUntil = -1;
    m_forgottenCmd.clear();
}

// Walks from the head, so the kept commands retain their order. Answered ones are done and repeats
// are dropped: three waiting copies of one stop come back as one.
QList<QByteArray> SerialControl::takeSafetyCommandsLocked()
{
    QList<QByteArray> kept;
    for (int i = 0; i < m_nWaitCount; ++i) {
        const sendCmdInfo& slot = m_sendCmdList[size_t((m_nReadIndex + i) % kRingSize)];
        if (slot.answered)
            continue;
        if (isSafetyCommand(slot.cmd) && !kept.contains(slot.cmd))
            kept << slot.cmd;
    }
    return kept;
}

void SerialControl::requeue(const QList<QByteArray>& commands)
{
    for (const QByteArray& cmd : commands)
        addSendCmdData(cmd);
}

// The stop commands are copied out before the ring is emptied, and requeued after the unlock
// because addCommand takes the same mutex. They come back as unsent, with a full set of sends.
void SerialControl::emptyQueueKeepingSafety()
{
    m_mutex.lock();
    const QList<QByteArray> kept = takeSafetyCommandsLocked();
    emptyQueueLocked();
    m_mutex.unlock();
    requeue(kept);
}

void SerialControl::clearSendBuffer()
{
    QMutexLocker lock(&m_mutex);
    // An earlier forgotten command may still be owed its answer when the queue is cleared again.
    // Its deadline is carried over unless the present head is itself awaiting one.
    qint64 until = m_nForgottenUntil;
    QByteArray cmd = m_forgottenCmd;
    if (m_nWaitCount > 0) {
        const sendCmdInfo& head = m_sendCmdList[size_t(m_nReadIndex)];
        if (awaitingAnswerLocked(head, nowMs())) {
            until = head.sendTime + answerWaitMs(head.cmd);
            cmd = head.cmd;
        }
    }
    emptyQueueLocked();
    m_nForgottenUntil = until;
    m_forgottenCmd = cmd;
}

quint64 SerialControl::queuedCount()
{
    QMutexLocker lock(&m_mutex);
    return m_nQueuedCount;
}

// The predicate runs with the mutex held, so it must not call back into the queue. Kept commands
// are packed towards the head: with A, B and C waiting and B withdrawn, C moves into B's slot, the
// write index follows it and 1 is returned.
int SerialControl::withdrawQueued(quint64 since, const std::function<bool(const QByteArray&)>& which)
{
    QMutexLocker lock(&m_mutex);
    int kept = 0;
    for (int i = 0; i < m_nWaitCount; ++i) {
        sendCmdInfo& slot = m_sendCmdList[size_t((m_nReadIndex + i) % kRingSize)];
        const bool written = i == 0 && slot.sendCount > 0;
        if (!written && slot.seq >= since && which(slot.cmd))
            continue;
        // Skipped while nothing has been withdrawn yet, since the slot would be moved onto itself.
        if (kept != i)
            m_sendCmdList[size_t((m_nReadIndex + kept) % kRingSize)] = std::move(slot);
        ++kept;
    }
    const int gone = m_nWaitCount - kept;
    // The slots left behind hold nothing: a caller watching a slot finds its
    // command gone, not a stale copy.
    for (int i = kept; i < m_nWaitCount; ++i)
        m_sendCmdList[size_t((m_nReadIndex + i) % kRingSize)] = sendCmdInfo();
    m_nWaitCount = kept;
    m_nWriteIndex = (m_nReadIndex + kept) % kRingSize;
    return gone;
}

void SerialControl::advanceHeadLocked()
{
    m_nReadIndex = (m_nReadIndex + 1) % kRingSize;
    --m_nWaitCount;
}

// The size includes the class and parameter bytes, so a command carrying a full data block is over
// the limit and gets the long wait.
int SerialControl::answerWaitMs(const QByteArray& command)
{
    return command.size() > kBlockDataBytes ? kLongWaitMs : kShortWaitMs;
}

// The bound is inclusive, like the check in sendCmdListData, so both agree on the exact
// millisecond at which a wait ends.
bool SerialControl::awaitingAnswerLocked(const sendCmdInfo& slot, qint64 now) const
{
    // A refused command has its send time moved back and is resent at once;
    // past its wait a command is resent or given up anyway.
    return slot.sendCount > 0 && !slot.answered && now <= slot.sendTime + answerWaitMs(slot.cmd);
}

// True at most once per forgotten command: the first call clears it and lets the queue move again.
bool SerialControl::takeForgottenAnswerLocked()
{
    if (m_nForgottenUntil < 0)
        return false;
    m_nForgottenUntil = -1;
    m_forgottenCmd.clear();
    return true;
}

// Restarting the timer puts the next tick a full interval after this extra run.
void SerialControl::pumpNow()
{
    sendCmdListData();
    m_pSendTimer->start();
}

int SerialControl::getCurWaitSendData()
{
    QMutexLocker lock(&m_mutex);
    return m_nWaitCount;
}

int SerialControl::getSendPos()
{
    return m_nSendPos;
}

bool SerialControl::hasSendPos()
{
    return m_bSendPosSet;
}

int SerialControl::readIndex()
{
    QMutexLocker lock(&m_mutex);
    return m_nReadIndex;
}

int SerialControl::writeIndex()
{
    QMutexLocker lock(&m_mutex);
    return m_nWriteIndex;
}

// The double modulo folds any index into the ring, negative ones included: -1 reads slot 99999.
SerialControl::sendCmdInfo SerialControl::slotAt(int index)
{
    QMutexLocker lock(&m_mutex);
    return m_sendCmdList[size_t(((index % kRingSize) + kRingSize) % kRingSize)];
}

// Gives the mean of the recent times, not the largest, rounded down: 100, 200 and 301 give 200.
// The default serves until a time has been recorded.
int SerialControl::getMaxCommniTime()
{
    if (m_commniTimeList.isEmpty())
        return kDefaultRttMs;
    qint64 sum = 0;
    for (int ms : qAsConst(m_commniTimeList))
        sum += ms;
    return int(sum / m_commniTimeList.size());
}

// True only for reads of the listed blocks. Such a read is dropped after one unanswered send and
// does not count towards losing the link.
bool SerialControl::isMagicSkipCmd(sendCmdInfo& slot)
{
    return slot.type == CLASS_GET_PARAM && slot.cmd.size() >= 2 && m_skipSet.contains(uchar(slot.cmd.at(1)));
}

void SerialControl::addCommniTimeToList(int ms)
{
    m_commniTimeList.append(ms);
    while (m_commniTimeList.size() > kRttListSize)
        m_commniTimeList.removeFirst();
}

QList<int> SerialControl::commniTimeList() const
{
    return m_commniTimeList;
}

// One pass writes at most one command. A short command that stays unanswered goes out at 0 ms,
// just after 1000 ms and just after 2000 ms, and is given up just after 3000 ms.
void SerialControl::sendCmdListData()
{
    m_mutex.lock();
    if (m_nForgottenUntil >= 0) {
        // The machine still owes the answer to a command taken out of the
        // queue; whatever it sends next is that answer.
        if (nowMs() <= m_nForgottenUntil) {
            m_mutex.unlock();
            return;
        }
        takeForgottenAnswerLocked();
    }
    if (m_nWaitCount == 0) {
        m_mutex.unlock();
        return;
    }
    if (m_sendCmdList[size_t(m_nReadIndex)].answered) {
        if (m_nStatus != 1 && transportOpen()) {
            // First answer since the transport opened (an answer taken in
            // before a disconnect does not bring the link back up).
            m_nStatus = 1;
            const QList<QByteArray> kept = takeSafetyCommandsLocked();
            emptyQueueLocked();
            m_mutex.unlock();
            resetParam(true);
            requeue(kept);
            emit statusChanged(1);
            m_mutex.lock();
        }
        advanceHeadLocked();
        if (m_nWaitCount <= 0) {
            m_nWaitCount = 0;
            m_mutex.unlock();
            return;
        }
    }

    sendCmdInfo* head = &m_sendCmdList[size_t(m_nReadIndex)];
    const qint64 now = nowMs();
    // The send is counted before sendData runs, and sendData may return without writing when the
    // transport is closed. Such sends use up the limit too, so a dead transport still ends in
    // linkLost.
    if (head->sendCount == 0) {
        head->sendTime = now;
        head->sendCount = 1;
        // Copied under the lock, because the slot may be moved or reused once the mutex is
        // released.
        const QByteArray cmd = head->cmd;
        m_mutex.unlock();
        sendData(cmd);
        return;
    }

    if (now <= head->sendTime + answerWaitMs(head->cmd)) {
        m_mutex.unlock();
        return;
    }

    if (isMagicSkipCmd(*head)) {
        advanceHeadLocked();
        if (m_nWaitCount <= 0) {
            m_nWaitCount = 0;
            m_mutex.unlock();
            return;
        }
        // The next command may not have been sent yet; its count of 0 is below the limit, so the
        // resend branch below gives it its first send.
        head = &m_sendCmdList[size_t(m_nReadIndex)];
    }

    if (head->sendCount < kMaxSends) {
        ++head->sendCount;
        head->sendTime = now;
        const QByteArray cmd = head->cmd;
        m_mutex.unlock();
        sendData(cmd);
        return;
    }

    // A file block given up makes the rest of the transfer useless, so the whole queue goes and
    // the failure is reported without calling linkLost.
    if (head->type == CLASS_SET_PARAM && head->cmd.size() >= 2 && uchar(head->cmd.at(1)) == PARAM_FILE) {
        emptyQueueLocked();
        m_mutex.unlock();
        emit devErrorChanged(DevFault::Program, DevFault::FileTransferGivenUp);
        return;
    }

    const int cls = head->type;
    const int id = head->cmd.size() >= 2 ? uchar(head->cmd.at(1)) : 0xFFFFFF;
    // A zero count makes the command look unsent, so if it is still queued it gets a new round of
    // sends, and withdrawQueued may take it.
    head->sendCount = 0;
    m_mutex.unlock();
    qDebug() << "not conn timeout" << cls << id;
    linkLost();
}

void SerialControl::linkLost()
{
    // Only a link that was up announces its loss, so repeated timeouts while down emit nothing
    // more. The status is set before the signal, so receivers already read 0.
    if (m_nStatus == 1) {
        resetParam(false);
        m_nStatus = 0;
        emit statusChanged(0);
    }
    if ((m_nCommniType == COMMNI_SERIAL || m_nCommniType == COMMNI_TCP) && !m_pConnectTimer->isActive())
        startReconnectIfAllowed();
}
