#pragma once

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The simulated machine as its own program (tools/machine-sim) on loopback:
// ephemeral TCP and discovery ports, a burn picture and a command log in a
// folder of its own, its console on standard input.
class JourneyMachine
{
public:
    JourneyMachine() = default;
    ~JourneyMachine();

    // Starts it with these options added; true once it announced its ports.
    bool start(const QStringList& extraArgs = {});
    quint16 tcpPort() const { return m_tcpPort; }
    quint16 discoveryPort() const { return m_discoveryPort; }
    QString name() const { return m_name; }
    // Its pseudo-terminal, the machine's USB serial port, when started with "--pty".
    QString ptyPath() const { return m_ptyPath; }

    // One console line ("disconnect", "status", "burn PATH", ...).
    void console(const QString& line);
    // The answer of "status" as the console prints it; empty when none comes.
    QString status();

    // What it burned so far, pixels across the field as started (--burn-size).
    QImage burn();
    // The commands it received, decoded, oldest first (one JSON object each).
    QList<QJsonObject> commandLog() const;
    // Those of one class ("set", "get", "control") and name ("PARAM_LENS").
    QList<QJsonObject> commands(const QString& cls, const QString& name) const;

    QString burnPath() const { return m_dir.filePath(QStringLiteral("burn.png")); }
    QString logPath() const { return m_dir.filePath(QStringLiteral("commands.jsonl")); }

private:
    QString readLine(int timeoutMs);

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_name;
    QString m_ptyPath;
    quint16 m_tcpPort = 0;
    quint16 m_discoveryPort = 0;
};
