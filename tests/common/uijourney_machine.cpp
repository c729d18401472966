/*
 * Drives a simulator process through its standard input and output. start() launches it and reads
 * its announcements until the ports, and the pseudo-terminal if asked for, are known. After that
 * console() sends single lines, and status() also serves as a sync point: burn() relies on its
 * reply coming after the picture is written. The command log is read from a file in the temporary
 * folder, not through the console.
 */
#include "uijourney_machine.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include "common/testpaths.h"

JourneyMachine::~JourneyMachine()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks first and kills only after three seconds. Members are destroyed after this body, so the
    // folder outlasts the process.
    m_process.write("quit\n");
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

bool JourneyMachine::start(const QStringList& extraArgs)
{
    if (!m_dir.isValid())
        return false;
    // Port 0 lets the system pick free ports, so machines do not collide; the real numbers are
    // read from the output below.
    QStringList args{QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--discovery"),
                     QStringLiteral("127.0.0.1:0"), QStringLiteral("--burn"), burnPath(), QStringLiteral("--log"),
                     logPath(), QStringLiteral("--time-scale"), QStringLiteral("0")};
    // Its complaints go to a file of its own: a machine left over by a test
    // that died must not hold the test's output open.
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("stderr.txt")));
    m_process.start(QString::fromUtf8(BEAMDESK_SIM_EXE), args + extraArgs);
    if (!m_process.waitForStarted(5000))
        return false;
    // "machine NAME", "tcp HOST:PORT", "pty PATH", "discovery udp HOST:PORT"
    const QRegularExpression port(QStringLiteral(":(\\d+)$"));
    const bool pty = extraArgs.contains(QStringLiteral("--pty"));
    // The lines may come in any order. The name is not waited for, so it is kept only if its line
    // comes before the last one needed here.
    while (m_tcpPort == 0 || m_discoveryPort == 0 || (pty && m_ptyPath.isEmpty())) {
        // Five seconds for each line, not for the whole start.
        const QString line = readLine(5000);
        if (line.isNull())
            return false;
        const QRegularExpressionMatch m = port.match(line);
        if (line.startsWith(QLatin1String("machine ")))
            m_name = line.mid(8);
        else if (line.startsWith(QLatin1String("tcp ")) && m.hasMatch())
            m_tcpPort = quint16(m.captured(1).toUInt());
        else if (line.startsWith(QLatin1String("pty ")))
            m_ptyPath = line.mid(4).section(QLatin1Char(' '), 0, 0);
        else if (line.startsWith(QLatin1String("discovery ")) && m.hasMatch())
            m_discoveryPort = quint16(m.captured(1).toUInt());
    }
    return true;
}

QString JourneyMachine::readLine(int timeoutMs)
{
    // The deadline covers the whole wait, however many partial reads it takes; a null string means
    // time ran out or the process ended.
    QDeadlineTimer deadline(timeoutMs);
    while (!m_process.canReadLine()) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return QString();
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return QString::fromUtf8(m_process.readLine()).trimmed();
}

void JourneyMachine::console(const QString& line)
{
    m_process.write(line.toUtf8() + '\n');
    m_process.waitForBytesWritten(1000);
}

QString JourneyMachine::status()
{
    m_process.readAll(); // anything printed before belongs to earlier lines
    console(QStringLiteral("status"));
    // Passes over other output until the status line comes; a null line ends the wait, so the loop
    // cannot spin on a dead process.
    for (;;) {
        const QString line = readLine(3000);
        if (line.isNull() || line.startsWith(QLatin1String("run state ")))
            return line;
    }
}

QImage JourneyMachine::burn()
{
    const QString path = m_dir.filePath(QStringLiteral("now.png"));
    // With the old picture gone, a burn that writes nothing gives a null image instead of the
    // previous result.
    QFile::remove(path);
    console(QStringLiteral("burn ") + path);
    // The console writes the file before it reads the next line.
    status();
    return QImage(path);
}

QList<QJsonObject> JourneyMachine::commandLog() const
{
    QList<QJsonObject> entries;
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    while (!file.atEnd()) {
        // Lines that do not parse to a JSON object are skipped, such as a last line only half
        // written.
        const QJsonDocument doc = QJsonDocument::fromJson(file.readLine());
        if (doc.isObject())
            entries.append(doc.object());
    }
    return entries;
}

QList<QJsonObject> JourneyMachine::commands(const QString& cls, const QString& name) const
{
    QList<QJsonObject> found;
    for (const QJsonObject& entry : commandLog()) {
        if (entry.value(QLatin1String("class")).toString() == cls && entry.value(QLatin1String("name")).toString() == name)
            found.append(entry);
    }
    return found;
}
