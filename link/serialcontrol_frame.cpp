#include "serialcontrol.h"

#include <QSerialPort>
#include <QTcpSocket>

#include "link/linkkeys.h"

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
    const LinkCodec::Variant variant =
        m_nCommniType == COMMNI_SERIAL ? LinkCodec::SerialVariant : LinkCodec::NetworkVariant;
    const QByteArray frame = LinkCodec::buildCommandFrame(variant, m_strDevName, payload);

    switch (m_nCommniType) {
    case COMMNI_SERIAL:
        m_pSerialPort->write(frame);
        break;
    case COMMNI_TCP:
        if (m_pTcpSocket->state() == QAbstractSocket::UnconnectedState)
            return;
        m_pTcpSocket->write(frame);
        break;
    case COMMNI_AP:
        if (m_pTcpSocket->state() == QAbstractSocket::UnconnectedState) {
            const QString ap = LinkCodec::textSetting(LinkKeys::kApAddress);
            if (!connectDev(ap, QString::number(tcpPort())))
                return;
        }
        m_pTcpSocket->write(frame);
        break;
    default:
        return;
    }
    emit frameWritten(payload);
}
