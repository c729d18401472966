#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

#include "link/connecttype.h"
#include "link/devfault.h"
#include "link/linkcodec.h"
#include "link/linkids.h"
#include "link/linkreassembler.h"

class QSerialPort;
class QTcpSocket;
class QTimer;

// The machine link: one command at a time over USB serial or TCP, framed and
// enciphered (LinkCodec), with a ring of waiting commands, resends, the
// reply parser and the parameter cache. All of it runs on the GUI thread;
// commands may also be queued from a worker thread (the ring has a mutex).
class SerialControl : public QObject, public LinkIds
{
    Q_OBJECT
public:
    static constexpr int kRingSize = 100000;
    static constexpr int kPumpMs = 20;
    static constexpr int kReconnectMs = 2000;
    static constexpr int kPollMs = 3000;
    static constexpr int kConnectWaitMs = 1000;
    static constexpr int kShortWaitMs = 1000; // wait for an answer, commands up to 5000 bytes
    static constexpr int kLongWaitMs = 2000;  // commands longer than 5000 bytes
    static constexpr int kMaxSends = 3;
    static constexpr int kRefusedBackMs = 5000;
    static constexpr int kRttListSize = 10;
    static constexpr int kDefaultRttMs = 400;
    static constexpr int kSerialBaud = 921600;

    // Transport types.
    enum { COMMNI_AP = ConnectType::AccessPoint, COMMNI_SERIAL = ConnectType::UsbSerial, COMMNI_TCP = ConnectType::Network };

    struct sendCmdInfo
    {
        int type = 0;           // first byte read as signed 8-bit
        QByteArray cmd;         // unframed payload
        qint64 sendTime = -1;   // monotonic ms of the last send; -1 before the first
        int answered = 0;       // ack status or 1 for a matching report; non-zero = answered
        uchar sendCount = 0;
        quint64 seq = 0;        // queuedCount() when it was queued
    };

    explicit SerialControl(QObject* parent = nullptr);
    ~SerialControl() override;

    // --- frame ---------------------------------------------------------------
    QByteArray getEncyData(int variant, QByteArray payload);
    QByteArray getDecData(int variant, QByteArray cipherText);
    static ushort crc16(const uchar* data, ushort len);
    static uchar crc7Update(uchar crc, uchar* data, uint len);

    // --- queue ---------------------------------------------------------------
    // Both return false when the ring is full: the command is refused and
    // devErrorChanged(Program, QueueFull) is emitted; a waiting command is never overwritten.
    bool addSendCmdData(QByteArray command);
    bool insertSendCmdData(QByteArray command);
    bool setParamData(PARAM param, QByteArray data);
    bool setParamData(PARAM param, int value);
    bool getParamData(uchar param);
    bool setControlCmd(CONTROL control);
    bool setControlCmd(CONTROL control, QByteArray data);
    bool insertControlCmd(CONTROL control);
    bool sendGrblCmd(QString line);
    int ota(QString path);
    int ota(QByteArray data);
    // Empties the queue. A command still waiting for its answer is kept in
    // mind until that answer comes (or its wait is over), so the answer is
    // not taken for the next command's.
    void clearSendBuffer();
    // Commands queued since the link was made. A count taken before queueing
    // names what is queued after it, for withdrawQueued.
    quint64 queuedCount();
    // Takes the waiting commands queued at or after `since` that `which`
    // picks out of the queue; the others keep their order. The head once
    // written stays: its answer is owed to it. Returns how many went.
    int withdrawQueued(quint64 since, const std::function<bool(const QByteArray&)>& which);
    int getCurWaitSendData();
    int getSendPos();
    // True once an acknowledged block transfer has set the send position
    // since the last clearStatusData (index 0 is a real position too).
    bool hasSendPos();
    int getMaxCommniTime();
    bool isMagicSkipCmd(sendCmdInfo& slot);
    void addCommniTimeToList(int ms);
    QList<int> commniTimeList() const;
    int readIndex();
    int writeIndex();
    // A copy of one slot, for inspection.
    sendCmdInfo slotAt(int index);

    // --- transport -----------------------------------------------------------
    void setCurDev(QString name, QString address);
    void setDevInfo(QString name, QString address);
    void setCommniType(int type);
    int getCommniType() const { return m_nCommniType; }
    void setAutoConnect(bool on);
    // Starts a TCP connection and returns at once; false only for an empty
    // host. The attempt gives up after kConnectWaitMs (connectingChanged).
    bool connectDev(QString host, QString port);
    bool isConnecting() const { return m_bConnecting; }
    bool initSerialDev(QString portName, int baud);
    void disconnectDev();
    int getStatus() const { return m_nStatus; }
    QString getCurDevName() const { return m_strDevName; }
    void resetParam(bool requestInfo);
    void clearStatusData();
    void sendTestData();
    bool isReconnectActive() const;
    // TCP port of the machine ("LINK/iTcpPort", default 8000).
    static int tcpPort();

    // --- replies and cache ---------------------------------------------------
    void bufferDataAnalysis();
    void dataAnalysis(QByteArray frame);
    QByteArray readParamData(uchar param);
    void clearParamData(uchar param);
    // Marks a block unread, so that the next report of it tells a fresh value.
    void clearReadFlag(uchar param);
    QVariantMap readParamDataMap(uchar param);
    bool isParamReceived(uchar param);
    // Reports of this block stored since the link was made; a caller that
    // needs a fresh answer compares the count before and after its request.
    int reportCount(uchar param) const { return m_mapReportCount.value(param, 0); }
    void addFindData(uchar param);
    void clearFindData(uchar param);
    QList<int> findDataList() const { return m_findList; }
    static int dataToInt(QByteArray bytes);
    static short u16_to_s16(ushort value);

signals:
    void sendDataSignal(QByteArray payload);
    void statusChanged(char status);
    void devErrorChanged(int type, int error); // DevFault kind and code
    void triSignal(int type);
    void receiveParamFile(QByteArray data);
    void sendMarkData();
    // A TCP connection attempt began (true) or ended, opened or given up (false).
    void connectingChanged(bool connecting);
    // Every frame written to the transport, for diagnostics and tests.
    void frameWritten(QByteArray payload);

public slots:
    void sendData(QByteArray payload);
    void sendCmdListData();
    void connectDev(QString devAddr);
    void socket_connected();
    void socket_Disconnected();
    void connectTimer_timeout();
    void findData();
    void dataRev();
    void socket_Read_Data();
    void devConnected();
    void devDisconnected();
    void blueDevConnected();
    void blueDevDisConnected();
    void connectBluetooth();

private:
    enum AddResult { Added, Full };
    AddResult storeLocked(int index, const QByteArray& command);
    bool addCommand(const QByteArray& command, bool atHead);
    void emptyQueueLocked();
    QList<QByteArray> takeSafetyCommandsLocked();
    static bool isSafetyCommand(const QByteArray& command);
    void requeue(const QList<QByteArray>& commands);
    void emptyQueueKeepingSafety();
    void advanceHeadLocked();
    static int answerWaitMs(const QByteArray& command);
    bool awaitingAnswerLocked(const sendCmdInfo& slot, qint64 now) const;
    bool takeForgottenAnswerLocked();
    void pumpNow();
    qint64 nowMs() const { return m_clock.elapsed(); }
    void linkLost();
    bool transportOpen() const;
    void startReconnectIfAllowed();
    void setConnecting(bool connecting);
    void connectAttemptFailed();

    void handleAck(const QByteArray& payload);
    void handleBusy();
    void handleReport(const QByteArray& payload);
    void handleEvent(const QByteArray& payload);
    void handleFilePacket(const QByteArray& payload);
    void storeReport(uchar param, const QByteArray& data);

    // queue
    std::vector<sendCmdInfo> m_sendCmdList;
    int m_nWriteIndex = 0;
    int m_nReadIndex = 0;
    int m_nWaitCount = 0;
    quint64 m_nQueuedCount = 0;
    QMutex m_mutex;
    QSet<int> m_skipSet;
    QList<int> m_commniTimeList;
    int m_nSendPos = 0;
    // A command dropped by clearSendBuffer while on the wire: its answer is
    // awaited (nothing else is written) until this time (monotonic ms);
    // -1 when none.
    qint64 m_nForgottenUntil = -1;
    QByteArray m_forgottenCmd;
    bool m_bSendPosSet = false;
    QElapsedTimer m_clock;
    QTimer* m_pSendTimer = nullptr;

    // transport
    QSerialPort* m_pSerialPort = nullptr;
    QTcpSocket* m_pTcpSocket = nullptr;
    QTimer* m_pConnectTimer = nullptr;
    QTimer* m_pConnectWaitTimer = nullptr; // single shot: a TCP attempt's time limit
    bool m_bConnecting = false;
    QTimer* m_pFindTimer = nullptr;
    int m_nCommniType = COMMNI_SERIAL;
    int m_nStatus = 0;
    QString m_strDevName;
    QString m_strDevAddr;
    QString m_strLastPortName;
    bool m_bAutoConnect = true;
    bool m_bUserDisconnect = false;

    // replies
    LinkReassembler m_reassembler{LinkIds::kReplyStart};
    QMap<int, QByteArray> m_mapRawParam;
    QMap<int, bool> m_mapReceived;
    QMap<int, QByteArray> m_mapDecoded; // data of the decoded blocks as reported
    QMap<int, bool> m_mapReadFlag;
    QMap<int, int> m_mapReportCount;
    QList<int> m_findList;
    QByteArray m_fileBuffer;
    int m_nLastFileSeq = -1;
};
