/*
 * Opens, closes and reopens the link over serial port or TCP socket, and brings queue and stored
 * values in line with it. m_nStatus is 0 without a link, 2 once the port or socket is open and 1
 * after devConnected. A lost link or failed open arms m_pConnectTimer, whose timeout tries again,
 * unless the user disconnected or automatic connection is off. On a new link the queue is emptied
 * before the first requests are queued, or they would be thrown away with the old ones.
 */
#include "serialcontrol.h"

#include <QDebug>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>

#include "app/services/linkkeys.h"

int SerialControl::tcpPort()
{
    return LinkCodec::intSetting(LinkKeys::kTcpPort);
}

// Starts the user's own connect. For a serial link the name is the port and the address is the
// baud rate in digits; for TCP the address is the host. An empty address just stores both and
// lifts the earlier disconnect.
void SerialControl::setCurDev(QString name, QString address)
{
    m_strDevName = name;
    m_strDevAddr = address;
    m_bUserDisconnect = false;
    if (address.isEmpty())
        return;
    if (m_nCommniType == COMMNI_SERIAL) {
        // Only the user's own connect is reported; the reconnection retries quietly.
        if (!initSerialDev(name, int(address.toUInt())))
            emit devErrorChanged(DevFault::Program, DevFault::SerialOpenFailed);
    } else if (m_nCommniType == COMMNI_TCP) {
        // The connect is asynchronous, so the status is normally still 0 on return and the retry
        // timer is armed alongside the attempt.
        connectDev(address, QString::number(tcpPort()));
        if (m_nStatus == 0)
            startReconnectIfAllowed();
    }
}

// Opens nothing; a later TCP retry takes its host from here, while a serial retry uses the last
// port name.
void SerialControl::setDevInfo(QString name, QString address)
{
    m_strDevName = name;
    m_strDevAddr = address;
}

void SerialControl::setCommniType(int type)
{
    // The old link is wound up while m_nCommniType still holds the old type, which decides whether
    // the socket is aborted.
    if (m_nStatus != 0) {
        if (m_nCommniType == COMMNI_AP)
            m_pTcpSocket->abort();
        resetParam(false);
        m_nStatus = 0;
        emit statusChanged(0);
    }
    m_nCommniType = type;
}

void SerialControl::setAutoConnect(bool on)
{
    m_bAutoConnect = on;
    if (on && m_nStatus != 1)
        m_pConnectTimer->start();
}

bool SerialControl::isReconnectActive() const
{
    return m_pConnectTimer->isActive();
}

bool SerialControl::transportOpen() const
{
    if (m_nCommniType == COMMNI_SERIAL)
        return m_pSerialPort->isOpen();
    return m_pTcpSocket->state() == QAbstractSocket::ConnectedState;
}

void SerialControl::startReconnectIfAllowed()
{
    if (!m_bUserDisconnect && m_bAutoConnect)
        m_pConnectTimer->start();
}

// True means that an attempt has begun, not that the link is up. A port text that is no number, or
// is above 65535, becomes port 0.
bool SerialControl::connectDev(QString host, QString port)
{
    if (host.isEmpty())
        return false;
    // Never waits here: an address that does not answer would hold the GUI
    // thread for the whole time limit. socket_connected or
    // connectAttemptFailed ends the attempt.
    m_pTcpSocket->abort();
    setConnecting(true);
    m_pConnectWaitTimer->start();
    m_pTcpSocket->connectToHost(host, port.toUShort(), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    return true;
}

void SerialControl::connectAttemptFailed()
{
    m_pConnectWaitTimer->stop();
    // The socket may have connected just before the time limit ran out; that link is kept.
    if (m_pTcpSocket->state() == QAbstractSocket::ConnectedState)
        return;
    // Logged before the abort, so the text still belongs to the failed attempt.
    qDebug() << "Connection failed!" << m_pTcpSocket->errorString();
    m_pTcpSocket->abort();
    // Clearing the flag lets connectTimer_timeout start another attempt.
    setConnecting(false);
}

void SerialControl::setConnecting(bool connecting)
{
    if (m_bConnecting == connecting)
        return;
    m_bConnecting = connecting;
    emit connectingChanged(connecting);
}

void SerialControl::connectDev(QString devAddr)
{
    Q_UNUSED(devAddr)
}

bool SerialControl::initSerialDev(QString portName, int baud)
{
    if (m_pSerialPort->isOpen())
        m_pSerialPort->close();
    // Remembered before the open, so that a port that fails now can still be retried by
    // connectTimer_timeout.
    m_strLastPortName = portName;
    m_pSerialPort->setPortName(portName);
    m_pSerialPort->setBaudRate(baud, QSerialPort::AllDirections);
    m_pSerialPort->setDataBits(QSerialPort::Data8);
    m_pSerialPort->setParity(QSerialPort::NoParity);
    m_pSerialPort->setStopBits(QSerialPort::OneStop);
    m_pSerialPort->setFlowControl(QSerialPort::NoFlowControl);
    if (m_pSerialPort->open(QIODevice::ReadWrite)) {
        // Half a frame from the earlier link would otherwise be joined to the first bytes of this
        // one.
        m_reassembler.clear();
        emptyQueueKeepingSafety();
        m_pConnectTimer->stop();
        qDebug() << "bool SerialControl::initSerialDev(QString, qint32)" << "suc:" << portName;
        m_nStatus = 2;
        getParamData(PARAM_HW_INFO);
        getParamData(PARAM_HW_INFO);
        return true;
    }
    // The failure is passed on by the return value alone; setCurDev turns it into an error for the
    // user, a retry does not.
    m_nStatus = 0;
    startReconnectIfAllowed();
    return false;
}

void SerialControl::disconnectDev()
{
    // Set before the socket is aborted: should that lead to devDisconnected,
    // startReconnectIfAllowed already sees the user's wish.
    m_bUserDisconnect = true;
    // A pending reconnection must not undo the user's disconnect, whatever the transport.
    m_pConnectTimer->stop();
    if (m_nCommniType == COMMNI_AP || m_nCommniType == COMMNI_TCP) {
        m_pConnectWaitTimer->stop();
        m_pTcpSocket->abort();
        setConnecting(false);
    } else if (m_nCommniType == COMMNI_SERIAL) {
        if (m_pSerialPort->isOpen())
            m_pSerialPort->close();
    }
    resetParam(false);
    m_nStatus = 0;
    emit statusChanged(0);
}

void SerialControl::socket_connected()
{
    qDebug() << "void SerialControl::socket_connected()";
    m_pConnectWaitTimer->stop();
    setConnecting(false);
    // A block is several TCP segments; its last, short one must not wait
    // (Nagle) until the machine has acknowledged the others, which a
    // delayed acknowledgement holds back for up to some 200 ms.
    m_pTcpSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Round-trip times of the earlier link say nothing about this one.
    m_commniTimeList.clear();
    m_reassembler.clear();
    m_nStatus = 2;
    // Must come before sendTestData and resetParam, which queue new commands; sendTestData also
    // gives up when too many are waiting.
    emptyQueueKeepingSafety();
    sendTestData();
    resetParam(true);
    m_pConnectTimer->stop();
}

void SerialControl::socket_Disconnected()
{
    qDebug() << "void SerialControl::socket_Disconnected()";
    devDisconnected();
}

void SerialControl::devConnected()
{
    m_nStatus = 1;
    {
        // A new connection owes no answers of the old one.
        QMutexLocker lock(&m_mutex);
        emptyQueueLocked();
    }
    sendTestData();
    resetParam(true);
    emit statusChanged(1);
    m_pConnectTimer->stop();
}

void SerialControl::devDisconnected()
{
    // False, because with the link gone there is nobody to ask for the hardware information.
    resetParam(false);
    m_nStatus = 0;
    emit statusChanged(0);
    // Comes after the signal, so a receiver that calls disconnectDev in response still prevents
    // the reconnection.
    startReconnectIfAllowed();
}

void SerialControl::blueDevDisConnected()
{
    devDisconnected();
}

void SerialControl::blueDevConnected() {}

void SerialControl::connectBluetooth() {}

void SerialControl::connectTimer_timeout()
{
    m_pConnectTimer->stop();
    // Status 2 passes this test: an open link on which devConnected has not yet run does not count
    // as connected here.
    if (m_nStatus == 1 || m_bUserDisconnect)
        return;
    if (m_nCommniType == COMMNI_SERIAL) {
        initSerialDev(m_strLastPortName, kSerialBaud);
    } else if (m_nCommniType == COMMNI_TCP) {
        // An attempt still running is left to finish.
        if (!m_bConnecting)
            connectDev(m_strDevAddr, QString::number(tcpPort()));
    } else {
        // The other types make no attempt here; the timer is just kept running.
        m_pConnectTimer->start();
        return;
    }
    // Unless the user gave up meanwhile.
    if (m_nStatus != 1 && !m_bUserDisconnect && m_bAutoConnect)
        m_pConnectTimer->start();
}

void SerialControl::findData()
{
    // Keeps polling from piling up: with two commands waiting this round is skipped, with one the
    // whole list is queued.
    if (m_nStatus == 0 || getCurWaitSendData() > 1)
        return;
    // The loop runs over a copy, so a change to m_findList meanwhile does not disturb it.
    const QList<int> list = m_findList;
    for (int param : list)
        getParamData(uchar(param));
}

void SerialControl::sendTestData()
{
    // With five waiting the four blocks still go in, making nine; with six nothing is added.
    if (getCurWaitSendData() > 5)
        return;
    QByteArray block(2 + kBlockDataBytes, char(0xFF));
    block[0] = 0; // block index 0
    block[1] = 0;
    for (int i = 0; i < 4; ++i)
        setParamData(PARAM_MARK_DATA, block);
}

// Makes values of the earlier connection count as unread. Pass true just when a link is up, as it
// then queues two requests for the hardware information.
void SerialControl::resetParam(bool requestInfo)
{
    for (auto it = m_mapReadFlag.begin(); it != m_mapReadFlag.end(); ++it)
        it.value() = false;
    // Laser, motor, fault, fault-stop, position, Z and function values are
    // forgotten (they read 0), not only flagged; the hardware and Wi-Fi
    // texts stay.
    for (int p : {int(PARAM_LASER), int(PARAM_MOTOR), int(PARAM_ERROR), int(PARAM_ERROR_STOP), int(PARAM_XYZ),
                  int(PARAM_Z_MM), int(PARAM_FUNC)})
        m_mapDecoded.remove(p);
    // Flag and bytes go together, so an old answer cannot pass for a fresh one.
    for (int p : {int(PARAM_EXT_DATA), int(PARAM_DEV_MARK_PARAM_1), int(PARAM_DEV_MARK_PARAM_0)}) {
        m_mapReceived[p] = false;
        m_mapRawParam[p] = QByteArray();
    }
    if (requestInfo) {
        getParamData(PARAM_HW_INFO);
        getParamData(PARAM_HW_INFO);
    }
}

void SerialControl::clearStatusData()
{
    // Four zero bytes, the same width handleEvent keeps for the marking time, so readers find a
    // full value of 0 rather than an empty one.
    const QByteArray zero(4, '\0');
    m_mapRawParam[PARAM_MARK_PROGRESS] = zero;
    m_mapRawParam[PARAM_MARK_TIME] = zero;
    m_mapRawParam[PARAM_OTA_PROGRESS] = zero;
    m_nSendPos = 0;
    // Position 0 now means that no block has been confirmed yet, until handleAck sets the flag
    // again.
    m_bSendPosSet = false;
}
