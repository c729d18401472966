/*
 * Plays the controlling program towards the simulated machine over loopback TCP. Outgoing payloads
 * are framed by the codec; incoming bytes pass through the reassembler in readAvailable, which
 * sorts the payloads into replies and events. That handler depends on the event loop, so the
 * waiting methods keep calling processEvents until something arrives or time runs out.
 */
#include "machinesim_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QtEndian>

#include "link/linkids.h"
#include "tools/machine-sim/simconstants.h"

SimTestClient::SimTestClient(const QString& deviceName)
    : m_name(deviceName.isEmpty() ? QString::fromLatin1(SimConst::kDefaultName) : deviceName)
    , m_reassembler(LinkIds::kReplyStart)
{
    QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { readAvailable(); });
}

bool SimTestClient::connectTo(quint16 port, int timeoutMs)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    QElapsedTimer t;
    t.start();
    while (m_socket.state() != QAbstractSocket::ConnectedState && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Let the server side take the connection.
    pump(20);
    return isConnected();
}

void SimTestClient::disconnectFrom()
{
    m_socket.abort();
}

void SimTestClient::send(const QByteArray& payload)
{
    m_socket.write(LinkCodec::buildCommandFrame(LinkCodec::NetworkVariant, m_name, payload));
    m_socket.flush();
}

void SimTestClient::sendRaw(const QByteArray& bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

QByteArray SimTestClient::request(const QByteArray& payload, int timeoutMs)
{
    // Counting before the send keeps replies already collected from passing as the answer. Replies
    // are matched by order alone, so no earlier command may still be waiting for one.
    const int before = replies.size();
    send(payload);
    QElapsedTimer t;
    t.start();
    while (replies.size() == before && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return replies.size() > before ? replies.at(before) : QByteArray();
}

QByteArray SimTestClient::waitEvent(int code, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // The list is searched before the clock is checked, so an event already collected is returned
    // even with a timeout of 0. Events with other codes stay listed for later calls.
    for (;;) {
        for (int i = 0; i < events.size(); ++i) {
            // Byte 0 is the event marker and byte 1 the code; the cast keeps codes from 128 up
            // from turning negative.
            if (events.at(i).size() >= 2 && uchar(events.at(i).at(1)) == code)
                return events.takeAt(i);
        }
        if (t.elapsed() >= timeoutMs)
            return QByteArray();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void SimTestClient::pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void SimTestClient::readAvailable()
{
    m_reassembler.append(m_socket.readAll());
    QByteArray frame;
    // TCP keeps no frame boundaries, so one read may complete several frames or none.
    while (m_reassembler.next(frame)) {
        ++framesIn;
        const QByteArray payload = LinkCodec::replyPayload(LinkCodec::NetworkVariant, m_name, frame);
        // An empty payload counts as a reply, so it too ends a waiting request, which then returns
        // an empty array.
        if (!payload.isEmpty() && uchar(payload.at(0)) == LinkIds::REPLY_EVENT)
            events.append(payload);
        else
            replies.append(payload);
    }
}

QByteArray SimTestClient::setParam(int param, const QByteArray& data)
{
    return (QByteArray(1, char(LinkIds::CLASS_SET_PARAM)) + char(param)) + data;
}

QByteArray SimTestClient::getParam(int param) { return (QByteArray(1, char(LinkIds::CLASS_GET_PARAM)) + char(param)); }

QByteArray SimTestClient::control(int control, const QByteArray& data)
{
    return (QByteArray(1, char(LinkIds::CLASS_CONTROL)) + char(control)) + data;
}

QByteArray SimTestClient::u16(quint16 v)
{
    // Most significant byte first: 0x1234 becomes the bytes 12 34.
    QByteArray b(2, 0);
    qToBigEndian<quint16>(v, b.data());
    return b;
}

QByteArray SimTestClient::u32(quint32 v)
{
    QByteArray b(4, 0);
    qToBigEndian<quint32>(v, b.data());
    return b;
}
