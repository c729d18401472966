#pragma once

#include <QFile>
#include <QFlags>
#include <QObject>
#include <QString>

// Captures every Qt message into a text file below the application folder,
// one line per message, the kind as the first word ("Debug ", "Infox ",
// "Warnx ", "Error ", "Fatal "). Files are named <exe>_log_<opening time>.txt
// and rotate by size (default 50 MiB), by line count or by day.
class SaveLog : public QObject
{
    Q_OBJECT
public:
    enum MsgTypeBit {
        MsgDebug = 1,
        MsgInfo = 2,
        MsgWarning = 4,
        MsgError = 8,
        MsgFatal = 16,
        MsgAll = 31
    };
    Q_DECLARE_FLAGS(MsgType, MsgTypeBit)

    static SaveLog* Instance();
    ~SaveLog() override;

    MsgType getMsgType() const;
    bool getUseContext() const;
    QString currentFileName() const;

public slots:
    void start();
    void stop();
    void clear();
    void save(const QString& content);
    void setMaxRow(int maxRow);
    void setMaxSize(int maxSize);     // MiB
    void setListenPort(int port);
    void setToNet(bool toNet);
    void setUseContext(bool useContext);
    void setPath(const QString& path);
    void setName(const QString& name);
    void setMsgType(SaveLog::MsgType type);

signals:
    void send(QString content);

private:
    explicit SaveLog(QObject* parent = nullptr);
    QString dueFileName();
    void openFile(const QString& name);

    bool m_bStarted = false;
    int m_nMaxRow = 0;
    int m_nRowCount = 0;
    int m_nMaxSize = 50;
    bool m_bToNet = false;
    bool m_bUseContext = false;
    QFile* m_pFile = nullptr;
    QString m_strPath;
    QString m_strName;
    QString m_strFileName;
    MsgType m_msgType = MsgAll;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SaveLog::MsgType)

// The process-wide message handler that SaveLog::start installs.
void Log(QtMsgType type, const QMessageLogContext& context, const QString& message);
