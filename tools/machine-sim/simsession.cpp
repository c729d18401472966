#include "simsession.h"

#include <QAbstractSocket>

#include <limits>

#include "link/linkids.h"
#include "tools/machine-sim/faultinjector.h"
#include "tools/machine-sim/linetimer.h"
#include "tools/machine-sim/simline.h"

namespace {

constexpr int kSplitGapMs = 15;
// Longest a throttled transfer goes without handing on what has crossed the
// line: a long frame arrives in pieces, as a receiver sees it fill.
constexpr qint64 kStepUs = 1000;

// When the pump next has something to hand on from a line carrying `bytes`
// waiting bytes: when they have all crossed, or a step after they started.
qint64 handOnDueUs(const SimLine& line, int bytes, qint64 nowUs)
{
    const qint64 start = line.crossedAtUs(0);
    return qMin(line.crossedAtUs(bytes), qMax(start, nowUs) + kStepUs);
}

} // namespace

SimSession::SimSession(QIODevice* device, LinkCodec::Variant variant, const QString& transport,
                       FaultInjector* faults, QObject* parent)
    : QObject(parent)
    , m_device(device)
    , m_variant(variant)
    , m_transport(transport)
    , m_faults(faults)
    , m_reassembler(LinkIds::kCmdStart)
    , m_pumpTimer(new LineTimer(this))
{
    m_clock.start();
    connect(m_pumpTimer, &LineTimer::timeout, this, &SimSession::pump);
    connect(device, &QIODevice::readyRead, this, &SimSession::onReadyRead);
    if (auto* socket = qobject_cast<QAbstractSocket*>(device)) {
        connect(socket, &QAbstractSocket::disconnected, this, [this] { emit closed(this); });
    }
}

SimSession::~SimSession() = default;

bool SimSession::isConnected() const
{
    if (!m_device)
        return false;
    if (auto* socket = qobject_cast<QAbstractSocket*>(m_device.data()))
        return socket->state() == QAbstractSocket::ConnectedState;
    return m_device->isOpen() && !m_dead;
}

void SimSession::hangUp()
{
    if (auto* socket = qobject_cast<QAbstractSocket*>(m_device.data())) {
        m_out.clear();
        m_outLine.clear();
        m_hungUp = true;
        socket->abort();
        return;
    }
    m_dead = true;
    m_out.clear();
    m_outLine.clear();
    m_inHeld.clear();
    m_inLine.clear();
}

void SimSession::onReadyRead()
{
    if (!m_device)
        return;
    const QByteArray bytes = m_device->readAll();
    if (m_dead || bytes.isEmpty())
        return;
    emit lineBytesArrived(bytes.size());
    // Bytes still on the line keep their place ahead of these.
    if (m_faults->throttleBaud > 0 || !m_inHeld.isEmpty()) {
        m_inLine.put(m_clock.nsecsElapsed() / 1000, bytes.size(), m_faults->throttleBaud);
        m_inHeld.append(bytes);
        schedule();
        return;
    }
    consume(bytes);
}

void SimSession::consume(const QByteArray& bytes)
{
    emit lineBytesIn(bytes.size());
    if (m_textLines) {
        m_textBuffer.append(bytes);
        while (!m_textBuffer.isEmpty() && uchar(m_textBuffer.at(0)) != LinkIds::kCmdStart) {
            const int nl = m_textBuffer.indexOf('\n');
            if (nl < 0)
                return;
            const QByteArray line = m_textBuffer.left(nl);
            m_textBuffer.remove(0, nl + 1);
            emit textLineReceived(this, line);
        }
        m_reassembler.append(m_textBuffer);
        m_textBuffer.clear();
    } else {
        m_reassembler.append(bytes);
    }
    QByteArray frame;
    while (!m_hungUp && m_reassembler.next(frame)) {
        // Commands always carry PKCS#7 padding; without it the frame was
        // enciphered with other keys and its bytes mean nothing.
        const QByteArray plain = LinkCodec::commandPayload(m_variant, m_deviceName, frame);
        const QByteArray payload = LinkCodec::stripPkcs7(plain);
        if (plain.isEmpty() || payload.size() == plain.size()) {
            ++m_undecipherable;
            continue;
        }
        emit commandReceived(this, payload, frame);
    }
}

void SimSession::sendPayload(const QByteArray& payload, int extraDelayMs)
{
    if (m_dead || m_hungUp || !m_device)
        return;
    QByteArray frame = LinkCodec::buildReplyFrame(m_variant, m_deviceName, payload);
    if (FaultInjector::take(m_faults->dropReplies))
        return;
    if (FaultInjector::take(m_faults->corruptReplies))
        frame[3] = char(frame.at(3) ^ 0x5A);
    const qint64 delay = qMax(0, m_faults->delayMs) + qMax(0, extraDelayMs);
    if (FaultInjector::take(m_faults->splitReplies) && frame.size() > 1) {
        const int half = frame.size() / 2;
        enqueue(frame.left(half), delay);
        enqueue(frame.mid(half), delay + kSplitGapMs);
        return;
    }
    enqueue(frame, delay);
}

void SimSession::sendRaw(const QByteArray& bytes)
{
    if (m_dead || m_hungUp || !m_device)
        return;
    enqueue(bytes, qMax(0, m_faults->delayMs));
}

void SimSession::enqueue(const QByteArray& bytes, qint64 delayMs)
{
    if (delayMs == 0 && m_faults->throttleBaud <= 0 && m_out.isEmpty()) {
        writeOut(bytes);
        return;
    }
    // In microseconds: whole milliseconds at both ends could send up to
    // 1 ms before the delay is over. The line carries chunks in order, so a
    // later one never overtakes an earlier one.
    const qint64 nowUs = m_clock.nsecsElapsed() / 1000;
    m_outLine.put(nowUs + delayMs * 1000, bytes.size(), m_faults->throttleBaud);
    m_out.append(bytes);
    schedule();
}

void SimSession::writeOut(const QByteArray& bytes)
{
    m_device->write(bytes);
    // A socket would send only from the next pass of this thread's event
    // loop; bytes that have crossed the line are with the program now.
    if (auto* socket = qobject_cast<QAbstractSocket*>(m_device.data()))
        socket->flush();
    emit lineBytesOut(bytes.size());
}

void SimSession::pump()
{
    if (!m_device) {
        m_pumpTimer->stop();
        return;
    }
    // A wake that comes late (the machine busy with a job) hands on what
    // the line carried meanwhile, and nothing that it could not have.
    const qint64 nowUs = m_clock.nsecsElapsed() / 1000;
    int out = m_outLine.crossed(nowUs);
    while (out > 0 && !m_out.isEmpty()) {
        QByteArray& chunk = m_out.first();
        const int n = qMin(out, int(chunk.size()));
        writeOut(chunk.left(n));
        m_outLine.take(n);
        out -= n;
        if (n == chunk.size())
            m_out.removeFirst();
        else
            chunk.remove(0, n);
    }

    const int in = m_inLine.crossed(nowUs);
    if (in > 0) {
        const QByteArray part = m_inHeld.left(in);
        m_inHeld.remove(0, in);
        m_inLine.take(in);
        consume(part);
    }
    schedule();
}

void SimSession::schedule()
{
    if (!m_device || (m_out.isEmpty() && m_inHeld.isEmpty())) {
        m_pumpTimer->stop();
        return;
    }
    const qint64 nowUs = m_clock.nsecsElapsed() / 1000;
    qint64 dueUs = std::numeric_limits<qint64>::max();
    // A reply leaves when it is due and the line towards the program is
    // free, and is handed on as its bytes cross.
    if (!m_out.isEmpty())
        dueUs = handOnDueUs(m_outLine, int(m_out.first().size()), nowUs);
    // The machine takes a frame in when its last byte is in, not at a step
    // of its own.
    if (!m_inHeld.isEmpty())
        dueUs = qMin(dueUs, handOnDueUs(m_inLine, int(m_inHeld.size()), nowUs));
    m_pumpTimer->startIn(dueUs - nowUs);
}
