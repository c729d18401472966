#include "serialcontrol.h"

#include <QSerialPort>
#include <QTcpSocket>

#include "app/services/linkkeys.h"

QByteArray SerialControl::getEncyData(int variant, QByteArray payload)
{
    return LinkCodec::encipher(LinkCodec::ToMachine, variant == 0 ? LinkCodec::SerialVariant : LinkCodec::NetworkVariant,
                               m_strDevName, payload);
}

QByteArray SerialControl::getDecData(int variant, QByteArray cipherText)
{
    return LinkCodec::decipher(LinkCodec::FromMachine,
                               variant == 0 ? LinkCodec::SerialVariant : LinkCodec::NetworkVariant, m_strDevName,
                               cipherText);
}

ushort SerialControl::crc16(const uchar* data, ushort len)
{
    return LinkCodec::crc16(data, len);
}

uchar SerialControl::crc7Update(uchar crc, uchar* data, uint len)
{
    return LinkCodec::crc7Update(crc, data, len);
}

void SerialControl::sendData(QByteArray payload)
{
    if (m_nCommniType == COMMNI_SERIAL && !m_pSerialPort->isOpen())
        return;
    if (m_nCommniType == COMMNI_AP && m_pTcpSocket->state() == QAbstractSocket::UnconnectedState) {
        // The connection this starts empties the queue (socket_connected) and
        // this frame's command with it, so the frame is not written: its
        // answer would be taken for another command's.
        connectDev(LinkCodec::textSetting(LinkKeys::kApAddress), QString::number(tcpPort()));
        return;
    }
    // A socket still looking up or connecting keeps what is written and sends
    // it once connected, after the connect has emptied the queue; a closing
    // one may never send it. Only a connected socket is written to.
    if ((m_nCommniType == COMMNI_TCP || m_nCommniType == COMMNI_AP)
        && m_pTcpSocket->state() != QAbstractSocket::ConnectedState)
        return;
    const LinkCodec::Variant variant =
        m_nCommniType == COMMNI_SERIAL ? LinkCodec::SerialVariant : LinkCodec::NetworkVariant;
    const QByteArray frame = LinkCodec::buildCommandFrame(variant, m_strDevName, payload);

    // Handed to the system at once rather than from the next pass of the
    // event loop: the line stands idle until the frame's first byte.
    qint64 written = -1;
    switch (m_nCommniType) {
    case COMMNI_SERIAL:
        written = m_pSerialPort->write(frame);
        m_pSerialPort->flush();
        break;
    case COMMNI_TCP:
    case COMMNI_AP:
        written = m_pTcpSocket->write(frame);
        m_pTcpSocket->flush();
        break;
    default:
        return;
    }
    // A failed or partial write is a lost frame, not a sent one; the queue's
    // resend covers it as it covers any lost frame.
    if (written != frame.size())
        return;
    emit frameWritten(payload);
}
