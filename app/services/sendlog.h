#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;

// Forwards log lines to one TCP client. Off unless SaveLog::setToNet(true);
// it listens on loopback only, so log text never leaves the machine.
class SendLog : public QObject
{
    Q_OBJECT
public:
    static SendLog* Instance();
    ~SendLog() override;

    int listenPort() const;      // the bound port while listening, else the configured one
    bool isListening() const;
    bool hasClient() const;

public slots:
    void newConnection();
    void setListenPort(int port);
    void start();
    void stop();
    void send(const QString& content);

private:
    explicit SendLog(QObject* parent = nullptr);

    int m_nListenPort = 6000;
    QPointer<QTcpSocket> m_pClient;
    QTcpServer* m_pServer = nullptr;
};
