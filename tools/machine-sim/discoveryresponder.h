#pragma once

#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

// The machine's UDP discovery answer: a datagram "KV-LASER-GET-INFO" gets
// "DEVINFO;<name>;<address>" back to its sender, address being where the
// machine's TCP server listens.
class DiscoveryResponder : public QObject
{
    Q_OBJECT
public:
    explicit DiscoveryResponder(QObject* parent = nullptr);

    bool listen(const QHostAddress& host, quint16 port, QString* error = nullptr);
    quint16 port() const { return m_socket.localPort(); }
    // An empty address announces the address each request was sent to.
    void setIdentity(const QString& name, const QString& address);
    // Each answer leaves this long after its request (a slow machine).
    void setReplyDelay(int ms) { m_delayMs = ms; }
    int requestsAnswered() const { return m_answered; }

private:
    void onReadyRead();

    QUdpSocket m_socket;
    QString m_name;
    QString m_address;
    int m_answered = 0;
    int m_delayMs = 0;
};
