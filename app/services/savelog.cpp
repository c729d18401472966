/*
 * Takes Qt's messages from whatever thread raised them, filters and prefixes them by kind, and
 * appends them to a rotating text file or passes them on for the TCP client. start() installs
 * Log(), which hands each kept line to save(); save() asks dueFileName() which file the line
 * belongs in, and openFile() switches only when that name changes. The lock held in Log() keeps
 * messages of different threads apart. Folder and name defaults are taken when the instance is
 * first asked for, so the application's path property has to be set before that.
 */
#include "savelog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QTextStream>

#include <atomic>
#include <cstdio>
#include <memory>

#include "app/services/appproperties.h"
#include "app/services/sendlog.h"

namespace {

// 64-bit, so that a large limit in MiB does not overflow int: 4096 MiB is 4294967296 bytes.
constexpr qint64 kMiB = 1024 * 1024;

std::atomic<SaveLog*> s_self{nullptr};
// Owns the instance so that it is deleted at process exit.
std::unique_ptr<SaveLog> s_owner;
QBasicMutex s_instanceMutex;
QBasicMutex s_handlerMutex;
QtMessageHandler s_previousHandler = nullptr;

// Set while this thread is inside Log: a message that Qt raises while the
// handler writes (a failed file write, say) must not wait on the handler's
// own lock.
thread_local bool t_inHandler = false;

// An empty result tells Log() to drop the message. With kept = MsgWarning | MsgError, a debug
// message gives an empty string and the warning "disk full" gives "Warnx disk full".
QString formatByKind(QtMsgType type, const QString& message, SaveLog::MsgType kept)
{
    switch (type) {
    case QtDebugMsg:
        return kept.testFlag(SaveLog::MsgDebug) ? QStringLiteral("Debug %1").arg(message) : QString();
    case QtWarningMsg:
        return kept.testFlag(SaveLog::MsgWarning) ? QStringLiteral("Warnx %1").arg(message) : QString();
    case QtCriticalMsg:
        return kept.testFlag(SaveLog::MsgError) ? QStringLiteral("Error %1").arg(message) : QString();
    case QtFatalMsg:
        return kept.testFlag(SaveLog::MsgFatal) ? QStringLiteral("Fatal %1").arg(message) : QString();
    case QtInfoMsg:
        return kept.testFlag(SaveLog::MsgInfo) ? QStringLiteral("Infox %1").arg(message) : QString();
    }
    return QString();
}

} // namespace

void Log(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (t_inHandler) {
        const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
        std::fprintf(stderr, "%s\n", text.constData());
        std::fflush(stderr);
        return;
    }
    // Set before the lock is taken: creating the instance, making the folder or opening the file
    // can raise a Qt message on this same thread, and the mutex is not recursive.
    t_inHandler = true;
    {
        QMutexLocker locker(&s_handlerMutex);
        SaveLog* log = SaveLog::Instance();
        QString text = formatByKind(type, message, log->getMsgType());
        if (!text.isEmpty()) {
            // Qt leaves the line at 0 when the message carries no context, as in release builds by
            // default.
            if (log->getUseContext() && context.line > 0) {
                // The three-argument arg() fills %2 to %4 in one pass, so a "%3" inside the
                // message itself is not taken for a place marker.
                text = QStringLiteral("行号: %1  文件: %2  函数: %3\n%4")
                           .arg(context.line)
                           .arg(QString::fromUtf8(context.file), QString::fromUtf8(context.function), text);
            }
            log->save(text);
        }
    }
    t_inHandler = false;
}

SaveLog* SaveLog::Instance()
{
    SaveLog* self = s_self.load(std::memory_order_acquire);
    if (self)
        return self;
    QMutexLocker locker(&s_instanceMutex);
    // Looked at again under the lock: another thread may have created the instance while this one
    // waited.
    self = s_self.load(std::memory_order_relaxed);
    if (!self) {
        s_owner.reset(new SaveLog);
        self = s_owner.get();
        s_self.store(self, std::memory_order_release);
    }
    return self;
}

SaveLog::SaveLog(QObject* parent)
    : QObject(parent)
    , m_pFile(new QFile(this))
{
    m_strPath = QCoreApplication::instance()
                    ? QCoreApplication::instance()->property(AppProperty::ClientParamPath).toString() + QStringLiteral("log/")
                    : QStringLiteral("log/");
    const QString exe = QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                                     : QString();
    m_strName = exe.section(QLatin1Char('.'), 0, 0);
    // A message logged on a thread other than SendLog's is queued to that thread, so the socket is
    // used only where it lives.
    connect(this, &SaveLog::send, SendLog::Instance(), &SendLog::send);
}

SaveLog::~SaveLog()
{
    if (m_bStarted)
        stop();
    s_self.store(nullptr);
}

SaveLog::MsgType SaveLog::getMsgType() const
{
    return m_msgType;
}

bool SaveLog::getUseContext() const
{
    return m_bUseContext;
}

QString SaveLog::currentFileName() const
{
    return m_strFileName;
}

void SaveLog::start()
{
    // A second install would return Log itself as the previous handler, and stop() would then put
    // Log back instead of removing it.
    if (m_bStarted)
        return;
    m_bStarted = true;
    s_previousHandler = qInstallMessageHandler(Log);
}

void SaveLog::stop()
{
    if (!m_bStarted)
        return;
    m_bStarted = false;
    m_nRowCount = 0;
    m_strFileName.clear();
    m_pFile->close();
    // In the program the previous handler is Qt's default one.
    qInstallMessageHandler(s_previousHandler);
    s_previousHandler = nullptr;
}

void SaveLog::clear()
{
    m_nRowCount = 0;
    m_strFileName.clear();
    m_pFile->close();
}

// Not a plain query: in line-count mode each call counts one line, so save() calls it once per
// line. A line limit takes precedence over a size limit; with both at 0 there is one file per day.
QString SaveLog::dueFileName()
{
    // The folder already ends with "/"; cleanPath drops the doubled one.
    const QString pattern = QStringLiteral("%1/%2_log_%3.txt");
    const QDateTime now = QDateTime::currentDateTime();
    const bool noFile = m_strFileName.isEmpty();
    bool rotate = false;
    if (m_nMaxRow > 0) {
        ++m_nRowCount;
        // With a limit of 3, the first line opens a file and resets the count to 0, the next two
        // bring it to 2, and the fourth line reaches 3 and opens the next file: three lines each.
        rotate = m_nRowCount >= m_nMaxRow || noFile;
    } else if (m_nMaxSize > 0) {
        // Checked before the line is written: a file ends with the first
        // line that takes it past the limit.
        rotate = noFile || QFileInfo(m_strFileName).size() > qint64(m_nMaxSize) * kMiB;
    } else {
        return QDir::cleanPath(pattern.arg(m_strPath, m_strName, now.toString(QStringLiteral("yyyy-MM-dd"))));
    }
    if (!rotate)
        return m_strFileName;
    m_nRowCount = 0;
    return QDir::cleanPath(pattern.arg(m_strPath, m_strName, now.toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"))));
}

void SaveLog::openFile(const QString& name)
{
    // Two rotations within one second give the same name: keep writing.
    if (name == m_strFileName)
        return;
    m_strFileName = name;
    // QFile must be closed before its name is changed. Append keeps what a file of the same name
    // already holds, such as today's file after a restart.
    m_pFile->close();
    m_pFile->setFileName(name);
    m_pFile->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void SaveLog::save(const QString& content)
{
    if (m_bToNet) {
        emit send(content);
        return;
    }
    QDir dir(m_strPath);
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    openFile(dueFileName());
    // A file that could not be opened loses the line; no retry until a new
    // name comes due.
    if (!m_pFile->isOpen())
        return;
    QTextStream stream(m_pFile);
    stream.setCodec("UTF-8");
    stream << content << '\n';
    // Flushed per line, so that the next size check sees it and a fatal message is written before
    // Qt aborts the program.
    stream.flush();
}

void SaveLog::setMaxRow(int maxRow)
{
    if (maxRow < 0)
        return;
    m_nMaxRow = maxRow;
    clear();
}

void SaveLog::setMaxSize(int maxSize)
{
    if (maxSize < 0)
        return;
    m_nMaxSize = maxSize;
    clear();
}

void SaveLog::setListenPort(int port)
{
    SendLog::Instance()->setListenPort(port);
}

void SaveLog::setToNet(bool toNet)
{
    m_bToNet = toNet;
    if (toNet)
        SendLog::Instance()->start();
    else
        SendLog::Instance()->stop();
}

void SaveLog::setUseContext(bool useContext)
{
    m_bUseContext = useContext;
}

void SaveLog::setPath(const QString& path)
{
    m_strPath = path;
}

void SaveLog::setName(const QString& name)
{
    m_strName = name;
}

void SaveLog::setMsgType(SaveLog::MsgType type)
{
    m_msgType = type;
}
