/*
 * Assembles the simulated machine from a job executor, a G-code interpreter, the stored machine
 * state and the sessions that connect programs to it. The constructor wires the parts together;
 * start() then loads settings and opens the log, TCP server, pseudo-terminal and discovery as the
 * options ask, and any failure there undoes the rest through stop(). Every session passes through
 * addSession(), which routes its commands and text lines to this object. Burns from G-code land in
 * the executor's tracer, which is also where images are rendered from.
 */
#include "machinesim.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QtEndian>

#include "app/services/parammanage.h"
#include "tools/machine-sim/burnrenderer.h"
#include "tools/machine-sim/discoveryresponder.h"
#include "tools/machine-sim/ptydevice.h"
#include "tools/machine-sim/simconstants.h"
#include "tools/machine-sim/simsession.h"

namespace {
constexpr int kMaxLogEntries = 200000;
}

MachineSim::MachineSim(QObject* parent)
    : QObject(parent)
    , m_executor(this)
{
    // Log times count from here; start() does not reset the clock.
    m_clock.start();
    m_name = QString::fromLatin1(SimConst::kDefaultName);
    connect(&m_executor, &JobExecutor::runStateChanged, this, &MachineSim::onRunStateChanged);
    connect(&m_executor, &JobExecutor::jobFinished, this, &MachineSim::onJobFinished);
    m_laserTimer.setSingleShot(true);
    connect(&m_laserTimer, &QTimer::timeout, this, [this] { m_laserOn = false; });
    m_grbl.setBurnSink([this](const BurnSegment& s) { m_executor.tracer().addBurn(s); });
    // A preview reports 0, like no job at all. A paused job stays in the marking state, so the
    // pause has to be asked for separately to tell 2 from 1.
    m_grbl.setJobState([this] {
        if (m_executor.runState() != SimConst::kRunMarking)
            return 0;
        return m_executor.isPaused() ? 2 : 1;
    });
    m_executor.tracer().setWindowListener([this](qint32 window) {
        // The window index travels as four bytes, highest first: window 3 is sent as 00 00 00 03.
        QByteArray index(4, 0);
        qToBigEndian<quint32>(quint32(window), index.data());
        sendEvent(SimConst::kEventWindow, index);
    });
}

// Copies the values derived from m_state and m_options into the executor, the tracer and the
// G-code machine. They are not looked up again later, so this must run after a change to either
// source.
void MachineSim::applyBlocks()
{
    GalvoTracer& t = m_executor.tracer();
    m_executor.setZPulsesPerMm(m_state.motor2PulsePerMm());
    m_grbl.setFieldMm(m_state.lensSizeMm());
    t.setFieldMm(m_state.lensSizeMm());
    // A positive option overrides the motor 1 value from the machine state.
    t.setAxisPulsesPerMm(m_options.axisPulsesPerMm > 0 ? m_options.axisPulsesPerMm : m_state.motor1PulsePerMm());
    t.setAxisSpeed(m_state.motor1MaxSpeed());
}

// Zero or less drops the override and returns to the motor 1 value.
void MachineSim::setAxisPulsesPerMm(double k)
{
    m_options.axisPulsesPerMm = k;
    applyBlocks();
}

MachineSim::~MachineSim() { stop(); }

SimOptions MachineSim::testOptions()
{
    SimOptions o;
    o.tcpHost = QHostAddress::LocalHost;
    // Port 0 lets the system choose a free port, which tcpPort() reports after start(), so several
    // machines can run side by side.
    o.tcpPort = 0;
    o.discovery = false;
    o.pty = false;
    // Zero removes the time limit, so jobs run as fast as the executor can process them.
    o.timeScale = 0;
    return o;
}

bool MachineSim::start(const SimOptions& options, QString* error)
{
    // Starting again first closes the previous links. m_state is not reset, so without a state
    // file it keeps what it held.
    stop();
    m_options = options;
    m_faults = options.faults;
    m_name = options.name.isEmpty() ? QString::fromLatin1(SimConst::kDefaultName) : options.name;
    // Callers build the whole message before this runs, because stop() deletes the server and
    // devices whose error text they quote.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        stop();
        return false;
    };

    // The link's key settings live in the program's config.ini; reading the
    // same file keeps both ends on the same keys.
    if (!options.configDir.isEmpty() && !ParamManage::getParamManage()) {
        // An instance that already exists is used as it is; one created here is released in
        // stop().
        m_params = std::make_unique<ParamManage>();
        QString dir = QDir(options.configDir).absolutePath();
        if (!dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
        m_params->setParamPath(dir);
        m_params->readParamFromFile();
    }

    // A missing state file is no error; one that exists but cannot be loaded stops the start.
    if (!options.statePath.isEmpty() && QFileInfo::exists(options.statePath)) {
        QString why;
        if (!m_state.load(options.statePath, &why))
            return fail(QStringLiteral("state file %1: %2").arg(options.statePath, why));
    }
    // Applied after loading, so the option wins over the model in the file. The hardware type
    // below works the other way round: a value already set is kept.
    if (!options.model.isEmpty())
        m_state.model = options.model;
    // A G-code machine says so in the fourth field of its hardware information.
    if (options.grbl && m_state.hwType.isEmpty())
        m_state.hwType = QStringLiteral("GRBL");
    m_executor.setTimeScale(options.timeScale);
    // Needs both the loaded state and m_options, so it cannot move further up.
    applyBlocks();
    // No session exists yet; the stored flag reaches each one in addSession().
    setGrblMode(options.grbl);

    if (!options.logPath.isEmpty()) {
        m_logFile.setFileName(options.logPath);
        if (!m_logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return fail(QStringLiteral("log file %1: %2").arg(options.logPath, m_logFile.errorString()));
    }

    if (options.tcp) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &MachineSim::onNewTcpConnection);
        if (!m_server->listen(options.tcpHost, options.tcpPort))
            return fail(QStringLiteral("TCP %1:%2: %3")
                            .arg(options.tcpHost.toString())
                            .arg(options.tcpPort)
                            .arg(m_server->errorString()));
    }
    if (options.pty) {
        m_pty = new PtyDevice(this);
        QString why;
        if (!m_pty->openPty(&why))
            return fail(QStringLiteral("pseudo-terminal: %1").arg(why));
        if (!options.ptyLink.isEmpty() && !m_pty->makeLink(options.ptyLink, &why))
            return fail(why);
        m_ptySession = new SimSession(m_pty, LinkCodec::SerialVariant, QStringLiteral("pty"), &m_faults, this);
        addSession(m_ptySession);
    }
    if (options.discovery) {
        m_discovery = new DiscoveryResponder(this);
        QString address = options.address;
        // Without a set address, the one TCP listens on is announced. A wildcard address names no
        // particular interface, so in that case the address stays empty.
        if (address.isEmpty() && options.tcpHost != QHostAddress::Any && options.tcpHost != QHostAddress::AnyIPv4)
            address = options.tcpHost.toString();
        m_discovery->setIdentity(m_name, address);
        m_discovery->setReplyDelay(options.discoveryDelayMs);
        QString why;
        if (!m_discovery->listen(options.discoveryHost, options.discoveryPort, &why))
            return fail(QStringLiteral("UDP discovery %1:%2: %3")
                            .arg(options.discoveryHost.toString())
                            .arg(options.discoveryPort)
                            .arg(why));
    }
    return true;
}

// Closes the links, the log file and the settings, but leaves the executor, the machine state and
// the entries in memory alone. Deleting null pointers has no effect, so it may run before anything
// was started.
void MachineSim::stop()
{
    // Nothing a closing connection reports may reach this object any more:
    // stop() also runs from the destructor.
    for (const QPointer<SimSession>& s : qAsConst(m_sessions)) {
        if (s) {
            // Cut before hangUp(), since a closed signal would make onSessionClosed() alter
            // m_sessions during this loop.
            QObject::disconnect(s, nullptr, this, nullptr);
            s->hangUp();
            s->deleteLater();
        }
    }
    m_sessions.clear();
    m_lastFrames.clear();
    m_ptySession = nullptr;
    delete m_server;
    m_server = nullptr;
    delete m_pty;
    m_pty = nullptr;
    delete m_discovery;
    m_discovery = nullptr;
    if (m_logFile.isOpen())
        m_logFile.close();
    m_params.reset();
}

quint16 MachineSim::tcpPort() const { return m_server ? m_server->serverPort() : 0; }

QString MachineSim::ptyPath() const { return m_pty ? m_pty->slavePath() : QString(); }

quint16 MachineSim::discoveryPort() const { return m_discovery ? m_discovery->port() : 0; }

int MachineSim::discoveryRequestsAnswered() const { return m_discovery ? m_discovery->requestsAnswered() : 0; }

// Counts connected TCP sessions only; the pseudo-terminal session is left out.
int MachineSim::clientCount() const
{
    int n = 0;
    for (const QPointer<SimSession>& s : m_sessions) {
        if (s && s->transport() == QLatin1String("tcp") && s->isConnected())
            ++n;
    }
    return n;
}

void MachineSim::onNewTcpConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Turns off the batching of small packets, so that short replies leave at once.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto* session = new SimSession(socket, LinkCodec::NetworkVariant, QStringLiteral("tcp"), &m_faults, this);
        // The server owns its sockets by default and would delete this one with itself. Under the
        // session, the socket lives exactly as long as the session that uses it.
        socket->setParent(session);
        addSession(session);
        emit clientConnected();
    }
}

void MachineSim::addSession(SimSession* session)
{
    // Name and line mode are set here because a session created after setGrblMode() would
    // otherwise miss the current mode.
    session->setDeviceName(m_name);
    session->setTextLines(m_grblMode);
    connect(session, &SimSession::commandReceived, this, &MachineSim::onCommand);
    connect(session, &SimSession::textLineReceived, this, &MachineSim::onTextLine);
    connect(session, &SimSession::closed, this, &MachineSim::onSessionClosed);
    connect(session, &SimSession::lineBytesIn, this, &MachineSim::lineBytesIn);
    connect(session, &SimSession::lineBytesOut, this, &MachineSim::lineBytesOut);
    connect(session, &SimSession::lineBytesArrived, this, &MachineSim::lineBytesArrived);
    m_sessions.append(session);
}

void MachineSim::onSessionClosed(SimSession* session)
{
    m_sessions.removeAll(session);
    m_lastFrames.remove(session);
    // The session is still emitting its closed signal, so its deletion has to wait for the event
    // loop.
    session->deleteLater();
    emit clientDisconnected();
}

void MachineSim::disconnectClients()
{
    // Works on a copy, because hanging up can lead to onSessionClosed(), which removes entries
    // from m_sessions.
    const auto sessions = m_sessions;
    for (const QPointer<SimSession>& s : sessions) {
        if (s)
            s->hangUp();
    }
}

// Affects the pseudo-terminal session only, and does nothing when there is none.
void MachineSim::setLineDead(bool dead)
{
    if (m_ptySession)
        m_ptySession->setLineDead(dead);
}

void MachineSim::broadcast(const QByteArray& payload)
{
    for (const QPointer<SimSession>& s : qAsConst(m_sessions)) {
        if (s && s->isConnected())
            s->sendPayload(payload);
    }
}

void MachineSim::logEntry(QJsonObject entry)
{
    // Numbering continues when old entries are dropped, so a sequence number is not an index into
    // m_log.
    entry["seq"] = m_logSeq++;
    entry["t_ms"] = double(m_clock.elapsed());
    // A machine left running keeps the newest entries; the file keeps all.
    if (m_log.size() >= kMaxLogEntries)
        m_log.removeFirst();
    m_log.append(entry);
    if (m_logFile.isOpen()) {
        // One compact JSON object per line, flushed at once so that another process can follow the
        // file while the machine runs.
        m_logFile.write(QJsonDocument(entry).toJson(QJsonDocument::Compact));
        m_logFile.write("\n");
        m_logFile.flush();
    }
    emit commandLogged(entry);
}

// Searches the entries still in memory, oldest first, with an exact, case-sensitive match.
QList<QJsonObject> MachineSim::commandsNamed(const QString& name) const
{
    QList<QJsonObject> out;
    for (const QJsonObject& e : m_log) {
        if (e.value(QLatin1String("name")).toString() == name)
            out.append(e);
    }
    return out;
}

// Sums over the sessions still listed, so the total drops when a session closes and takes its
// counts with it.
int MachineSim::badFrames() const
{
    int n = 0;
    for (const QPointer<SimSession>& s : m_sessions) {
        if (s)
            n += s->badFrames() + s->undecipherable();
    }
    return n;
}

void MachineSim::setGrblMode(bool on)
{
    m_grblMode = on;
    for (const QPointer<SimSession>& s : qAsConst(m_sessions)) {
        if (s)
            s->setTextLines(on);
    }
}

void MachineSim::setTimeScale(double scale)
{
    // Kept in the options too, so that they agree with the executor; the next start() replaces
    // both.
    m_options.timeScale = scale;
    m_executor.setTimeScale(scale);
}

bool MachineSim::saveState(QString* error)
{
    // Without a state path there is nothing to write, and that counts as success.
    if (m_options.statePath.isEmpty())
        return true;
    return m_state.save(m_options.statePath, error);
}

QImage MachineSim::burnImage(int fieldPixels) const
{
    // A size of 0 or less falls back to the pixel count in the options.
    return BurnRenderer::render(m_executor.tracer().burns(), fieldPixels > 0 ? fieldPixels : m_options.burnPixels);
}

bool MachineSim::saveBurn(const QString& path, int fieldPixels, QString* error) const
{
    return BurnRenderer::save(m_executor.tracer().burns(), fieldPixels > 0 ? fieldPixels : m_options.burnPixels,
                              path, error);
}

// Removes burns of both kinds, since G-code moves and marking jobs share the tracer's list.
void MachineSim::clearBurn() { m_executor.tracer().clearBurns(); }
