#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

#include <memory>

#include "tools/machine-sim/faultinjector.h"
#include "tools/machine-sim/grblmachine.h"
#include "tools/machine-sim/jobexecutor.h"
#include "tools/machine-sim/simoptions.h"
#include "tools/machine-sim/simstate.h"

class DiscoveryResponder;
class ParamManage;
class PtyDevice;
class SimSession;

// The simulated laser machine: it answers the program's framed, enciphered
// link over TCP and a pseudo-terminal, keeps its parameter blocks, runs jobs
// and previews, answers G-code lines in GRBL mode, sends machine-side events
// on request and misbehaves on purpose when told to. Everything runs on the
// thread that owns the object, driven by its event loop.
//
// What it burned is drawn on the workpiece: axis moves carry the workpiece
// under the field, so a flying, moving or rotary job's windows (followed
// with the tracking block of the job) and an extension-axis job's turns
// land side by side, as the document has them. GalvoTracer's header says
// exactly how each record moves the burn. While a burning job enters
// another window the machine sends event 25 with the window index.
//
// Tests: start(MachineSim::testOptions()) gives a machine on an ephemeral
// loopback TCP port (tcpPort()) whose time runs as fast as it can.
class MachineSim : public QObject
{
    Q_OBJECT
public:
    explicit MachineSim(QObject* parent = nullptr);
    ~MachineSim() override;

    // TCP on 127.0.0.1 with an ephemeral port, no discovery, no pty, time as
    // fast as it can run.
    static SimOptions testOptions();

    bool start(const SimOptions& options, QString* error = nullptr);
    void stop();
    const SimOptions& options() const { return m_options; }

    quint16 tcpPort() const;
    QString ptyPath() const;
    quint16 discoveryPort() const;
    // Discovery requests answered since start (every one is answered).
    int discoveryRequestsAnswered() const;
    QString name() const { return m_name; }
    int clientCount() const;

    // --- faults ---
    FaultInjector& faults() { return m_faults; }
    // Drops every TCP connection now; the pseudo-terminal's line goes dead
    // until setLineDead(false).
    void disconnectClients();
    void setLineDead(bool dead);

    // --- machine-side events ---
    void pressStartButton(bool preview);        // event 14 (mark) or 15 (preview)
    void raiseFault(quint32 bits);              // sets the fault bits and sends event 22
    void sendEvent(quint8 code, const QByteArray& data);
    // Sends a document in file packets; false while another one is on its way.
    bool sendDocument(const QByteArray& bytes);
    bool documentInFlight() const { return m_fileActive; }
    void setFirmwareProgress(int percent);

    // --- state ---
    SimState& state() { return m_state; }
    const SimState& state() const { return m_state; }
    bool saveState(QString* error = nullptr);
    JobExecutor& executor() { return m_executor; }
    const JobExecutor& executor() const { return m_executor; }
    GrblMachine& grbl() { return m_grbl; }
    void setGrblMode(bool on);
    bool grblMode() const { return m_grblMode; }
    void setTimeScale(double scale);
    // Pulses of the extension axis per millimetre of workpiece surface;
    // 0 takes them from the motor block (see SimState::motor1PulsePerMm).
    void setAxisPulsesPerMm(double k);
    quint32 runState() const { return m_executor.runState(); }

    bool laserOn() const { return m_laserOn; }
    int rebootCount() const { return m_reboots; }
    QByteArray firmwareImage() const { return m_firmware; }

    // --- what the program sent ---
    // The newest 200000 commands, decoded; the log file keeps every one.
    QList<QJsonObject> commandLog() const { return m_log; }
    QList<QJsonObject> commandsNamed(const QString& name) const;
    void clearCommandLog() { m_log.clear(); }
    int resentFrames() const { return m_resends; }
    int badFrames() const;

    // --- what the laser burned ---
    QImage burnImage(int fieldPixels = 0) const;
    bool saveBurn(const QString& path, int fieldPixels = 0, QString* error = nullptr) const;
    void clearBurn();

signals:
    void commandLogged(const QJsonObject& entry);
    void clientConnected();
    void clientDisconnected();
    void documentSent(bool ok);
    void jobFinished(quint32 markTimeUs);
    // Bytes taken in from the line and written towards the program, on any
    // connection, as they go (a benchmark's view of how busy the line is).
    void lineBytesIn(int bytes);
    void lineBytesOut(int bytes);
    // Bytes as they reach the machine, before the line holds them back.
    void lineBytesArrived(int bytes);

private:
    struct LastFrame
    {
        QByteArray frame;
        qint64 atMs = 0;
    };

    // machinesim.cpp: transports and sessions.
    void onNewTcpConnection();
    void addSession(SimSession* session);
    void onSessionClosed(SimSession* session);
    void broadcast(const QByteArray& payload);
    void logEntry(QJsonObject entry);

    // machinesim_commands.cpp: what each command does.
    void onCommand(SimSession* session, const QByteArray& payload, const QByteArray& frame);
    void onTextLine(SimSession* session, const QByteArray& line);
    quint8 handleSet(int id, const QByteArray& data, QJsonObject& entry);
    QByteArray handleGet(int id);
    void handleControl(SimSession* session, int id, const QByteArray& data, bool resend, QJsonObject& entry);
    void startMarkCommand(const QByteArray& data, bool resend, QJsonObject& entry);
    void laserOnCommand(const QByteArray& data);
    void grblCommand(SimSession* session, const QByteArray& data, bool resend, QJsonObject& entry);
    void stateChanged();
    // Hands the lens and motor blocks' values to the parts that need them.
    void applyBlocks();

    // machinesim_events.cpp: events, file packets, firmware.
    void sendFilePacket();
    void onFileAck(const QByteArray& data);
    void onFirmwareChunk(const QByteArray& data);
    void onRunStateChanged(quint32 state);
    void onJobFinished(quint32 markTimeUs);

    SimOptions m_options;
    QString m_name;
    FaultInjector m_faults;
    SimState m_state;
    JobExecutor m_executor;
    GrblMachine m_grbl;
    bool m_grblMode = false;

    QTcpServer* m_server = nullptr;
    PtyDevice* m_pty = nullptr;
    SimSession* m_ptySession = nullptr;
    DiscoveryResponder* m_discovery = nullptr;
    std::unique_ptr<ParamManage> m_params;
    QList<QPointer<SimSession>> m_sessions;
    QHash<SimSession*, LastFrame> m_lastFrames;

    QElapsedTimer m_clock;
    QList<QJsonObject> m_log;
    int m_logSeq = 0;
    QFile m_logFile;
    int m_resends = 0;

    bool m_laserOn = false;
    QTimer m_laserTimer;
    bool m_motorTest = false;
    int m_reboots = 0;

    QByteArray m_firmware;
    int m_otaProgress = 0;
    QTimer m_otaTimer;

    QByteArray m_file;
    int m_fileOffset = 0;
    quint16 m_fileSeq = 0;
    bool m_fileActive = false;
    bool m_fileEndSent = false;
};
