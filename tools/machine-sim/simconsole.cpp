/*
 * Reads command lines from standard input and applies them to the simulated machine: key presses,
 * injected faults, documents, timing and burn pictures. The notifier wakes onStdin(), which cuts
 * the incoming bytes into lines and hands them to execute(). A false result from there means quit
 * and is passed on as quitRequested(). Answers go to the caller's text stream, which has to
 * outlive the console.
 */
#include "simconsole.h"

#include <QFile>

#include <unistd.h>

#include "tools/machine-sim/machinesim.h"

namespace {

// Kept by hand next to the chain in execute(): a new command shows up in the help only when a line
// is added here too.
const char* kHelp =
    "key mark | key preview     press the machine's start button (event 14 / 15)\n"
    "fault BITS                 report faults (1 tilt, 2 cover, 4 flame, 8 fan; event 22)\n"
    "file PATH                  send a document (compressed as the program expects) in file packets\n"
    "ota PERCENT                set the firmware update progress\n"
    "drop-commands N | drop-replies N | corrupt-replies N | split-replies N\n"
    "busy N | refuse N | delay MS | silent-after N | disconnect-after N | throttle BAUD (0 off)\n"
    "count-short N              report N records fewer done than were run\n"
    "laser-report-bytes N       report only N data bytes of the laser block (-1: all)\n"
    "silent off                 answer again\n"
    "disconnect                 drop every connection now\n"
    "dead on | dead off         the serial line goes dead / comes back\n"
    "grbl on | grbl off         answer G-code lines as a G-code machine\n"
    "time-scale FACTOR          simulated seconds per real second (0: as fast as possible)\n"
    "burn PATH [PIXELS]         write what the laser burned (PNG)\n"
    "clear-burn                 a fresh workpiece\n"
    "status                     run state, progress, position, axis, last mark time\n"
    "quit\n";

} // namespace

SimConsole::SimConsole(MachineSim* sim, QTextStream& out, QObject* parent)
    : QObject(parent)
    , m_sim(sim)
    , m_out(out)
{
}

// Lines are picked up only while the Qt event loop runs, as the notifier works through it.
void SimConsole::listenOnStdin()
{
    m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SimConsole::onStdin);
}

void SimConsole::onStdin()
{
    char buf[1024];
    // One read per wake-up: standard input may be blocking, so a second read could hang the
    // simulator. If more bytes are waiting, the notifier fires again.
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    // At the end of input the descriptor keeps reporting itself readable, so a notifier left
    // enabled would fire without pause.
    if (n <= 0) {
        // End of input (run in the background): keep serving.
        m_notifier->setEnabled(false);
        return;
    }
    // A read can end in the middle of a line. "key ma" waits here until "rk" and the newline
    // arrive, and several lines in one read are run in turn.
    m_pending.append(buf, int(n));
    int nl;
    while ((nl = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(nl)).trimmed();
        m_pending.remove(0, nl + 1);
        // Lines still pending after a quit are not run.
        if (!execute(line)) {
            emit quitRequested();
            return;
        }
    }
}

// Returns false for quit and exit only. Empty and rejected lines return true, so a typing mistake
// does not end the simulator.
bool SimConsole::execute(const QString& line)
{
    const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.isEmpty())
        return true;
    const QString cmd = w.first();
    const QString arg = w.value(1);
    bool ok = true;
    // Base 0 follows the C prefixes: "0x10" is 16 and "010" is 8. A missing or non-numeric
    // argument clears ok, which matters only to the commands that test it.
    const int n = arg.toInt(&ok, 0);
    FaultInjector& f = m_sim->faults();
    // Placed after the name test in a condition, this is evaluated, and complains, only for the
    // command that was typed.
    auto need = [&](bool cond) {
        if (!cond)
            m_out << "? " << line << " (type help)\n";
        return cond;
    };

    if (cmd == QLatin1String("help")) {
        m_out << kHelp;
    } else if (cmd == QLatin1String("quit") || cmd == QLatin1String("exit")) {
        return false;
    } else if (cmd == QLatin1String("key") && need(arg == QLatin1String("mark") || arg == QLatin1String("preview"))) {
        m_sim->pressStartButton(arg == QLatin1String("preview"));
    } else if (cmd == QLatin1String("fault") && need(ok)) {
        // Bits add up: "fault 5" raises tilt (1) and flame (4) together.
        m_sim->raiseFault(quint32(n));
    } else if (cmd == QLatin1String("file") && need(!arg.isEmpty())) {
        // The path is the rest of the line, not the second word, so that it may contain spaces.
        // qCompress() puts the uncompressed length in four bytes ahead of the zlib data.
        QFile file(line.mid(line.indexOf(QLatin1Char(' ')) + 1).trimmed());
        if (!file.open(QIODevice::ReadOnly))
            m_out << "cannot read " << file.fileName() << ": " << file.errorString() << "\n";
        else if (!m_sim->sendDocument(qCompress(file.readAll())))
            m_out << "a document is still on its way\n";
    } else if (cmd == QLatin1String("ota") && need(ok)) {
        m_sim->setFirmwareProgress(n);
    } else if (cmd == QLatin1String("drop-commands") && need(ok)) {
        f.dropCommands = n;
    } else if (cmd == QLatin1String("drop-replies") && need(ok)) {
        f.dropReplies = n;
    } else if (cmd == QLatin1String("corrupt-replies") && need(ok)) {
        f.corruptReplies = n;
    } else if (cmd == QLatin1String("split-replies") && need(ok)) {
        f.splitReplies = n;
    } else if (cmd == QLatin1String("busy") && need(ok)) {
        f.busyReplies = n;
    } else if (cmd == QLatin1String("refuse") && need(ok)) {
        f.refuseReplies = n;
    } else if (cmd == QLatin1String("delay") && need(ok)) {
        f.delayMs = n;
    } else if (cmd == QLatin1String("silent") && need(arg == QLatin1String("off"))) {
        // -1 switches the countdown off, whereas "silent-after 0" stores a real count of 0.
        f.silentAfter = -1;
    } else if (cmd == QLatin1String("silent-after") && need(ok)) {
        f.silentAfter = n;
    } else if (cmd == QLatin1String("disconnect-after") && need(ok)) {
        f.disconnectAfter = n;
    } else if (cmd == QLatin1String("count-short") && need(ok && n >= 0)) {
        f.countShort = n;
    } else if (cmd == QLatin1String("laser-report-bytes") && need(ok)) {
        f.laserReportBytes = n;
    } else if (cmd == QLatin1String("throttle") && need(ok)) {
        f.throttleBaud = n;
    } else if (cmd == QLatin1String("disconnect")) {
        m_sim->disconnectClients();
    } else if (cmd == QLatin1String("dead") && need(arg == QLatin1String("on") || arg == QLatin1String("off"))) {
        m_sim->setLineDead(arg == QLatin1String("on"));
    } else if (cmd == QLatin1String("grbl") && need(arg == QLatin1String("on") || arg == QLatin1String("off"))) {
        m_sim->setGrblMode(arg == QLatin1String("on"));
    } else if (cmd == QLatin1String("time-scale")) {
        // Parsed afresh, overwriting ok, because the integer parse above rejects a factor such as
        // 0.5. The range test therefore sits inside the branch.
        const double scale = arg.toDouble(&ok);
        if (need(ok && scale >= 0))
            m_sim->setTimeScale(scale);
    } else if (cmd == QLatin1String("burn") && need(!arg.isEmpty())) {
        // The pixel count is optional; a missing or non-numeric one is passed on as 0.
        QString why;
        if (!m_sim->saveBurn(arg, w.value(2).toInt(), &why))
            m_out << why << "\n";
    } else if (cmd == QLatin1String("clear-burn")) {
        m_sim->clearBurn();
    } else if (cmd == QLatin1String("status")) {
        const JobExecutor& e = m_sim->executor();
        m_out << "run state " << e.runState() << (e.isPaused() ? " (paused)" : "") << ", records " << e.progress()
              << "/" << e.recordsReceived() << ", last mark time " << e.markTimeUs() << " us, galvo "
              << e.tracer().x() << "," << e.tracer().y() << ", Z " << e.tracer().zPulses() << " pulses, axis "
              << e.tracer().axisPulses() << " pulses, window " << e.tracer().window() << ", laser "
              << (m_sim->laserOn() ? "on" : "off") << ", clients " << m_sim->clientCount() << "\n";
    } else if (m_extra && m_extra(line, m_out)) {
    } else if (need(false)) {
    }
    // The extra commands are asked last, so a name handled above cannot be overridden by the hook,
    // whose branch is empty because the call itself does the work. The flush lets a program
    // driving the simulator through a pipe read each answer before it sends the next line.
    m_out.flush();
    return true;
}
