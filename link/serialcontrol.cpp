/*
 * Builds the link in its resting state: the ring is allocated, the serial port and TCP socket are
 * created without being opened, and their signals are wired to the slots that take in replies and
 * follow the connection. The send and findData timers start at once, while the reconnect and
 * connect-limit timers stay stopped until needed. The destructor cuts the transport signals before
 * the children are deleted.
 */
#include "serialcontrol.h"

#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>

SerialControl::SerialControl(QObject* parent)
    : QObject(parent)
    , m_sendCmdList(kRingSize)
{
    m_clock.start();
    m_skipSet = {PARAM_ERROR,    PARAM_ERROR_STOP, PARAM_XYZ,              PARAM_Z_MM,
                 PARAM_FUNC,     PARAM_EXT_DATA,   PARAM_DEV_MARK_PARAM_1, PARAM_DEV_MARK_PARAM_0};

    m_pSerialPort = new QSerialPort(this);
    connect(m_pSerialPort, &QSerialPort::readyRead, this, &SerialControl::dataRev);

    m_pSendTimer = new QTimer(this);
    m_pSendTimer->setInterval(kPumpMs);
    connect(m_pSendTimer, &QTimer::timeout, this, &SerialControl::sendCmdListData);
    m_pSendTimer->start();

    m_pConnectTimer = new QTimer(this);
    m_pConnectTimer->setInterval(kReconnectMs);
    connect(m_pConnectTimer, &QTimer::timeout, this, &SerialControl::connectTimer_timeout);

    m_pFindTimer = new QTimer(this);
    m_pFindTimer->setInterval(kPollMs);
    connect(m_pFindTimer, &QTimer::timeout, this, &SerialControl::findData);
    m_pFindTimer->start();

    m_nStatus = 0;
    m_pTcpSocket = new QTcpSocket(this);
    connect(m_pTcpSocket, &QTcpSocket::readyRead, this, &SerialControl::socket_Read_Data);
    connect(m_pTcpSocket, &QTcpSocket::connected, this, &SerialControl::socket_connected);
    connect(m_pTcpSocket, &QTcpSocket::disconnected, this, &SerialControl::socket_Disconnected);
    // A refused or unreachable address ends the attempt before its time limit.
    connect(m_pTcpSocket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // An established connection also reports an error when it drops, for instance when the
        // remote side closes it. m_bConnecting keeps that from counting as a failed attempt.
        if (m_bConnecting && m_pTcpSocket->state() != QAbstractSocket::ConnectedState)
            connectAttemptFailed();
    });
    m_pConnectWaitTimer = new QTimer(this);
    m_pConnectWaitTimer->setSingleShot(true);
    m_pConnectWaitTimer->setInterval(kConnectWaitMs);
    connect(m_pConnectWaitTimer, &QTimer::timeout, this, &SerialControl::connectAttemptFailed);

    connect(this, &SerialControl::sendDataSignal, this, &SerialControl::sendData, Qt::QueuedConnection);

    m_nCommniType = COMMNI_SERIAL;
    resetParam(false);
    addFindData(PARAM_STATUS);
}

// The socket and port are children, deleted by the QObject destructor after this class's own
// members are gone. A signal from them at that point would run a slot on a half-destroyed object.
SerialControl::~SerialControl()
{
    // Quiet shutdown: no status signals while the children go.
    m_pTcpSocket->disconnect(this);
    m_pSerialPort->disconnect(this);
}
