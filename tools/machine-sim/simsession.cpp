#include "simsession.h"

#include <QAbstractSocket>

#include <cmath>
#include <limits>

#include "link/linkids.h"
#include "tools/machine-sim/faultinjector.h"
#include "tools/machine-sim/linetimer.h"

namespace {

constexpr int kSplitGapMs = 15;
// Longest a throttled transfer goes without handing on what has crossed the
// line: a long frame arrives in pieces, as a receiver sees it fill.
constexpr qint64 kStepUs = 1000;
// What rounding leaves of a byte the line has carried in full.
constexpr double kCreditSlack = 1e-6;

// When bytes more than credit have crossed a line carrying them since
// sinceUs (8N1: ten bits a byte), no later than a step from now.
qint64 lineDueUs(qint64 sinceUs, double credit, int bytes, int baud, qint64 nowUs)
{
    const double usPerByte = 1e7 / baud;
    const qint64 due = sinceUs + qint64(std::ceil((bytes - credit) * usPerByte));
    return qMin(due, qMax(sinceUs, nowUs) + kStepUs);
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
        m_hungUp = true;
        socket->abort();
        return;
    }
    m_dead = true;
    m_out.clear();
    m_inHeld.clear();
}

void SimSession::onReadyRead()
{
    if (!m_device)
        return;
    const QByteArray bytes = m_device->readAll();
    if (m_dead || bytes.isEmpty())
        return;
    if (m_faults->throttleBaud > 0) {
        if (m_inHeld.isEmpty()) {
            // The line stood idle: these bytes start crossing it now, with
            // nothing saved up from the quiet time.
            m_inCredit = 0;
            m_inSinceUs = m_clock.nsecsElapsed() / 1000;
        }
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
    // 1 ms before the delay is over.
    const qint64 nowUs = m_clock.nsecsElapsed() / 1000;
    // Later chunks never overtake earlier ones.
    qint64 notBefore = nowUs + delayMs * 1000;
    if (!m_out.isEmpty()) {
        notBefore = qMax(notBefore, m_out.last().notBeforeUs);
    } else {
        // As for the bytes coming in: an idle line saves nothing up.
        m_outCredit = 0;
        m_outSinceUs = notBefore;
    }
    m_out.append({notBefore, bytes});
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
    const qint64 nowUs = m_clock.nsecsElapsed() / 1000;
    const int baud = m_faults->throttleBaud;
    const bool throttled = baud > 0;
    if (throttled) {
        // 8N1: ten bits on the line per byte. Each direction gains only
        // while it has bytes to carry, and then in full: a wake that comes
        // late (the machine busy with a job) takes in what the line carried
        // meanwhile, as a receiver's buffer would.
        const double bytesPerUs = baud / 10.0 / 1e6;
        const auto gain = [&](double& credit, qint64& sinceUs) {
            if (nowUs > sinceUs) {
                credit += (nowUs - sinceUs) * bytesPerUs;
                sinceUs = nowUs;
            }
        };
        if (!m_out.isEmpty() && m_out.first().notBeforeUs <= nowUs) {
            // A held-back reply starts on the line when it is due.
            m_outSinceUs = qMax(m_outSinceUs, m_out.first().notBeforeUs);
            gain(m_outCredit, m_outSinceUs);
        }
        if (!m_inHeld.isEmpty())
            gain(m_inCredit, m_inSinceUs);
    }

    while (!m_out.isEmpty() && m_out.first().notBeforeUs <= nowUs) {
        Chunk& c = m_out.first();
        if (!throttled) {
            writeOut(c.bytes);
            m_out.removeFirst();
            continue;
        }
        const int n = qMin(int(m_outCredit + kCreditSlack), c.bytes.size());
        if (n <= 0)
            break;
        writeOut(c.bytes.left(n));
        c.bytes.remove(0, n);
        m_outCredit -= n;
        if (!c.bytes.isEmpty())
            break;
        m_out.removeFirst();
    }

    if (!m_inHeld.isEmpty()) {
        const int n = throttled ? qMin(int(m_inCredit + kCreditSlack), m_inHeld.size()) : m_inHeld.size();
        if (n > 0) {
            const QByteArray part = m_inHeld.left(n);
            m_inHeld.remove(0, n);
            m_inCredit -= n;
            consume(part);
        }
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
    const int baud = m_faults->throttleBaud;
    qint64 dueUs = std::numeric_limits<qint64>::max();
    if (!m_out.isEmpty()) {
        // A reply leaves as soon as it is due and the line towards the
        // program is free, and is handed on when its bytes have crossed.
        const Chunk& c = m_out.first();
        if (baud <= 0 || c.notBeforeUs > nowUs)
            dueUs = c.notBeforeUs;
        else
            dueUs = lineDueUs(qMax(m_outSinceUs, c.notBeforeUs), m_outCredit, c.bytes.size(), baud, nowUs);
    }
    if (!m_inHeld.isEmpty()) {
        // The machine takes a frame in when its last byte is in, not at a
        // step of its own.
        dueUs = qMin(dueUs, baud > 0 ? lineDueUs(m_inSinceUs, m_inCredit, m_inHeld.size(), baud, nowUs) : nowUs);
    }
    m_pumpTimer->startIn(dueUs - nowUs);
}
