#include "discoveryresponder.h"

#include <QNetworkDatagram>
#include <QTimer>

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
        // Serving on every address: announce the one the request came in on.
        QString address = m_address;
        if (address.isEmpty() && !dg.destinationAddress().isNull())
            address = QHostAddress(dg.destinationAddress().toIPv4Address()).toString();
        const QByteArray reply = QStringLiteral("%1;%2;%3")
                                     .arg(QLatin1String(SimConst::kDiscoveryReplyTag), m_name, address)
                                     .toUtf8();
        const QHostAddress to = dg.senderAddress();
        const quint16 toPort = quint16(dg.senderPort());
        ++m_answered;
        if (m_delayMs <= 0) {
            m_socket.writeDatagram(reply, to, toPort);
            continue;
        }
        // Precise: a coarse timer may be off by a twentieth of the delay.
        QTimer::singleShot(m_delayMs, Qt::PreciseTimer, this,
                           [this, reply, to, toPort] { m_socket.writeDatagram(reply, to, toPort); });
    }
}
