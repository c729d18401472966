#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QString>

// The older message capture: time-stamped lines into log_<yyyyMMdd_hhmm>.txt,
// a file per minute, and an optional text buffer. Present but not started
// by the program, so its buffer stays empty.
class LogManager : public QObject
{
    Q_OBJECT
public:
    static LogManager* getInstance();

    void initManager(bool keepText, bool toFile, const QString& folder = QString());
    void outputLog(QtMsgType type, const QMessageLogContext& context, const QString& message);
    void freeManager();

    QString getText() const;
    void clearText();

    static void outputLogMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);

signals:
    void newLog(int msgType, QString log);

private:
    explicit LogManager(QObject* parent = nullptr);

    bool m_bKeepText = false;
    bool m_bToFile = false;
    QString m_strFolder;
    QFile m_file;
    QElapsedTimer m_fileTimer;
    QMutex m_mutex;
    mutable QMutex m_textMutex;
    QString m_strText;
    QtMessageHandler m_previousHandler = nullptr;
};
