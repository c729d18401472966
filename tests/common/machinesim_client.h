#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpSocket>

#include "link/linkcodec.h"
#include "link/linkreassembler.h"

// The program's side of the link, reduced to what tests of the simulated
// machine need: frames commands with the link's codec, sends them over
// loopback TCP and collects the machine's replies and events in order.
class SimTestClient
{
public:
    explicit SimTestClient(const QString& deviceName = QString());

    bool connectTo(quint16 port, int timeoutMs = 2000);
    void disconnectFrom();
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    void send(const QByteArray& payload);
    void sendRaw(const QByteArray& bytes);
    // Sends and waits for the next reply that is not an event; a null array
    // when none comes in time.
    QByteArray request(const QByteArray& payload, int timeoutMs = 2000);
    // Waits until an event of that code has arrived (or was there already)
    // and takes it.
    QByteArray waitEvent(int code, int timeoutMs = 2000);
    // Pumps the event loop for a while, collecting what arrives.
    void pump(int ms);

    QList<QByteArray> replies;  // deciphered payloads, padding kept, events excluded
    QList<QByteArray> events;
    int framesIn = 0;

    static QByteArray setParam(int param, const QByteArray& data);
    static QByteArray getParam(int param);
    static QByteArray control(int control, const QByteArray& data = QByteArray());
    static QByteArray u16(quint16 v);
    static QByteArray u32(quint32 v);

private:
    void readAvailable();

    QTcpSocket m_socket;
    QString m_name;
    LinkReassembler m_reassembler;
};
