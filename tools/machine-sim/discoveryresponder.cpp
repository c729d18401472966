#include "discoveryresponder.h"

#include <QNetworkDatagram>

#include "tools/machine-sim/simconstants.h"

DiscoveryResponder::DiscoveryResponder(QObject* parent)
    : QObject(parent)
    , m_socket(this)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &DiscoveryResponder::onReadyRead);
}

bool DiscoveryResponder::listen(const QHostAddress& host, quint16 port, QString* error)
{
    // Shared: the program binds the discovery port itself when both run on
    // one host.
    if (!m_socket.bind(host, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        if (error)
            *error = m_socket.errorString();
        return false;
    }
    return true;
}

void DiscoveryResponder::setIdentity(const QString& name, const QString& address)
{
    m_name = name;
    m_address = address;
}

void DiscoveryResponder::onReadyRead()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram dg = m_socket.receiveDatagram();
        QByteArray data = dg.data();
        const int zero = data.indexOf('\0');
        if (zero >= 0)
            data.truncate(zero);
        if (data != SimConst::kDiscoveryRequest)
            continue;
        const QByteArray reply = QStringLiteral("%1;%2;%3")
                                     .arg(QLatin1String(SimConst::kDiscoveryReplyTag), m_name, m_address)
                                     .toUtf8();
        m_socket.writeDatagram(reply, dg.senderAddress(), quint16(dg.senderPort()));
        ++m_answered;
    }
}
