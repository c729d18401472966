/*
 * Takes over Qt's message handler and passes each message on to a log file, a text buffer, the
 * newLog signal and the handler that was installed before. initManager must run first: it sets
 * which outputs are on, the folder and the timer, and installs the static entry point that leads
 * to the single instance. The file and the text buffer each have a mutex of their own, since
 * messages come from whichever thread logs.
 */
#include "logmanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTextStream>
#include <QThread>

namespace {

constexpr qint64 kFileMinuteMs = 60000;

// See Log in savelog.cpp: a message raised while this thread writes a line
// must not wait on the manager's own lock.
thread_local bool t_inOutput = false;

QString kindLabel(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("[Debug]");
    case QtWarningMsg:
        return QStringLiteral("[Warning]");
    case QtCriticalMsg:
        return QStringLiteral("[Critical]");
    case QtFatalMsg:
        return QStringLiteral("[Fatal]");
    case QtInfoMsg:
        return QStringLiteral("[Info]");
    }
    return QStringLiteral("[Unknown]");
}

} // namespace

LogManager* LogManager::getInstance()
{
    static LogManager instance;
    return &instance;
}

LogManager::LogManager(QObject* parent)
    : QObject(parent)
{
}

void LogManager::initManager(bool keepText, bool toFile, const QString& folder)
{
    m_bKeepText = keepText;
    m_bToFile = toFile;
    if (toFile) {
        m_strFolder = folder.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/log") : folder;
        QDir().mkpath(m_strFolder);
        m_fileTimer.start();
    }
    m_previousHandler = qInstallMessageHandler(outputLogMessage);
}

void LogManager::outputLogMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    getInstance()->outputLog(type, context, message);
}

void LogManager::outputLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A message raised by a slot of newLog or by the file work below, on this same thread, comes
    // back in here. It goes straight to the earlier handler, as locking m_mutex a second time
    // would deadlock.
    if (t_inOutput) {
        if (m_previousHandler)
            m_previousHandler(type, context, message);
        return;
    }
    t_inOutput = true;
    if (m_bToFile) {
        QMutexLocker locker(&m_mutex);
        const QString line = QStringLiteral("%1 %2 %3 [0x%4]")
                                 .arg(kindLabel(type),
                                      QDateTime::currentDateTime().toString(QStringLiteral("[yyyy-MM-dd hh:mm:ss]")),
                                      message)
                                 .arg(quintptr(QThread::currentThreadId()), 0, 16);
        // The minute runs from the timer's last start, not from the clock. Started at 10:05:40, a
        // line at 10:06:20 still goes to the file named 1005; one at 10:06:45 closes it and opens
        // 1006.
        if (m_fileTimer.elapsed() >= kFileMinuteMs) {
            m_file.close();
            m_fileTimer.restart();
        }
        if (!m_file.isOpen()) {
            m_file.setFileName(m_strFolder + QStringLiteral("/log_%1.txt").arg(
                                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmm"))));
            // Append keeps earlier lines when a name is used again within its minute. After a
            // failed open this line skips the file, and the next one tries again.
            if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
                emit newLog(1, QStringLiteral("Open log file error:") + m_file.errorString() + m_file.fileName());
        }
        if (m_file.isOpen()) {
            QTextStream stream(&m_file);
            stream.setCodec("UTF-8");
            stream << line << '\n';
            stream.flush();
        }
    }
    if (m_bKeepText) {
        QMutexLocker locker(&m_textMutex);
        m_strText += message;
        if (!message.endsWith(QLatin1Char('\n')))
            m_strText += QLatin1Char('\n');
    }
    // Both locks are released by now, so a slot run directly from here can call getText or
    // clearText.
    emit newLog(int(type), message);
    if (m_previousHandler)
        m_previousHandler(type, context, message);
    t_inOutput = false;
}

void LogManager::freeManager()
{
    if (m_bToFile) {
        QMutexLocker locker(&m_mutex);
        m_file.close();
    }
    // A null handler brings back Qt's default one.
    qInstallMessageHandler(nullptr);
    m_previousHandler = nullptr;
}

QString LogManager::getText() const
{
    QMutexLocker locker(&m_textMutex);
    return m_strText;
}

void LogManager::clearText()
{
    QMutexLocker locker(&m_textMutex);
    m_strText.clear();
}
