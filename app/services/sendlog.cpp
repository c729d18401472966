/*
 * Listens on the loopback port and writes each line it is given to the newest TCP client. start()
 * opens the listener, newConnection() takes the clients on, and send() drops a line when nobody is
 * connected, so logging never waits for a reader.
 */
#include "sendlog.h"

#include <QHostAddress>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <memory>

namespace {

std::atomic<SendLog*> s_self{nullptr};
std::unique_ptr<SendLog> s_owner;
QBasicMutex s_instanceMutex;

} // namespace

SendLog* SendLog::Instance()
{
    SendLog* self = s_self.load(std::memory_order_acquire);
    if (self)
        return self;
    QMutexLocker locker(&s_instanceMutex);
    self = s_self.load(std::memory_order_relaxed);
    if (!self) {
        s_owner.reset(new SendLog);
        self = s_owner.get();
        s_self.store(self, std::memory_order_release);
    }
    return self;
}

SendLog::SendLog(QObject* parent)
    : QObject(parent)
    , m_pServer(new QTcpServer(this))
{
    connect(m_pServer, &QTcpServer::newConnection, this, &SendLog::newConnection);
}

SendLog::~SendLog()
{
    s_self.store(nullptr);
}

int SendLog::listenPort() const
{
    // The two differ when port 0 is configured, where the system picks a free one, or when the
    // port was changed while listening: setListenPort() takes effect at the next start().
    return m_pServer->isListening() ? int(m_pServer->serverPort()) : m_nListenPort;
}

bool SendLog::isListening() const
{
    return m_pServer->isListening();
}

bool SendLog::hasClient() const
{
    return !m_pClient.isNull();
}

void SendLog::newConnection()
{
    // Only the newest client receives lines; older ones are let go.
    while (m_pServer->hasPendingConnections()) {
        QTcpSocket* socket = m_pServer->nextPendingConnection();
        // The QPointer turns null by itself once the socket is deleted, so a stale client is not
        // touched here.
        if (m_pClient) {
            m_pClient->disconnectFromHost();
            m_pClient->deleteLater();
        }
        m_pClient = socket;
    }
}

void SendLog::setListenPort(int port)
{
    m_nListenPort = port;
}

void SendLog::start()
{
    if (!m_pServer->isListening())
        m_pServer->listen(QHostAddress::LocalHost, quint16(m_nListenPort));
}

void SendLog::stop()
{
    // Closing the server only ends listening; a client already connected has to be disconnected
    // separately.
    if (m_pClient) {
        m_pClient->disconnectFromHost();
        m_pClient = nullptr;
    }
    m_pServer->close();
}

void SendLog::send(const QString& content)
{
    if (m_pClient && m_pClient->isOpen() && m_pClient->state() == QAbstractSocket::ConnectedState)
        m_pClient->write(content.toUtf8());
}
