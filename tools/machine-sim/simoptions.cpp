/*
 * Turns command-line arguments into a filled SimOptions. parse() declares the options, lets
 * QCommandLineParser split the arguments, deals with help and stray words, and then has three
 * readers fill a working copy in turn: transports, machine, faults. A reader that fails returns
 * false with the reason in the message, and the first failure ends the work with the caller's
 * options untouched. The option names are plain strings, so those declared and those read must
 * match to the letter.
 */
#include "simoptions.h"

#include <QCommandLineParser>

#include "tools/machine-sim/simconstants.h"

namespace {

// Host and port are written only once both have parsed, so a refused text leaves the earlier
// address whole.
bool splitHostPort(const QString& text, QHostAddress& host, quint16& port, QString* message)
{
    // The last colon divides the text, which lets an IPv6 host keep its own: "::1:8000" gives
    // "::1" and 8000. A missing colon (-1) and an empty host (0) are both refused below.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) {
        *message = QStringLiteral("expected HOST:PORT, got \"%1\"").arg(text);
        return false;
    }
    QHostAddress h;
    const QString hostText = text.left(colon);
    // QHostAddress parses numeric addresses and looks no names up, so this one name is handled by
    // hand.
    if (hostText == QLatin1String("localhost"))
        h = QHostAddress::LocalHost;
    else if (!h.setAddress(hostText)) {
        *message = QStringLiteral("not an IP address: \"%1\"").arg(hostText);
        return false;
    }
    bool ok = false;
    const uint p = text.mid(colon + 1).toUInt(&ok);
    // The range is checked before the narrowing to 16 bits, where 65536 would turn into 0 and so
    // ask for an ephemeral port. toUInt has already refused an empty or negative text.
    if (!ok || p > 65535) {
        *message = QStringLiteral("not a port: \"%1\"").arg(text.mid(colon + 1));
        return false;
    }
    host = h;
    port = quint16(p);
    return true;
}

// An option that was not given counts as success and leaves the target as it was; this is how
// defaults survive. The target changes only when the text is a whole number that fits an int and
// is at least min.
bool intValue(const QCommandLineParser& p, const QString& name, int& into, QString* message, int min = 0)
{
    if (!p.isSet(name))
        return true;
    bool ok = false;
    const int v = p.value(name).toInt(&ok);
    if (!ok || v < min) {
        *message = QStringLiteral("--%1: not a number >= %2: \"%3\"").arg(name).arg(min).arg(p.value(name));
        return false;
    }
    into = v;
    return true;
}

// A number that may have a fraction; "what" names it in the message.
bool doubleValue(const QCommandLineParser& p, const QString& name, double& into, QString* message, const char* what)
{
    if (!p.isSet(name))
        return true;
    bool ok = false;
    // Written before the check, so a refused number stays in the target; parse() then drops the
    // working copy that holds it.
    into = p.value(name).toDouble(&ok);
    if (!ok || into < 0) {
        *message = QStringLiteral("--%1: not a %2 >= 0").arg(name, QLatin1String(what));
        return false;
    }
    return true;
}

// The machine's own options: transports, identity, files, time and axis.
void addMachineOptions(QCommandLineParser& p)
{
    // Entries with a third string take a value; the others are plain switches, read with isSet().
    // The parser is given no default values: the defaults named in these texts are only words, and
    // the real ones come from the SimOptions handed to parse(), so the two have to be changed
    // together.
    p.addOptions({
        {QStringLiteral("tcp"), QStringLiteral("TCP server address (default 127.0.0.1:8000; port 0: ephemeral, printed)."),
         QStringLiteral("HOST:PORT")},
        {QStringLiteral("no-tcp"), QStringLiteral("No TCP server.")},
        {QStringLiteral("pty"), QStringLiteral("Open a pseudo-terminal as the USB serial port (its path is printed).")},
        {QStringLiteral("pty-link"), QStringLiteral("Also make PATH a symbolic link to the pseudo-terminal."),
         QStringLiteral("PATH")},
        {QStringLiteral("discovery"), QStringLiteral("UDP discovery address (default 127.0.0.1:1234)."),
         QStringLiteral("HOST:PORT")},
        {QStringLiteral("no-discovery"), QStringLiteral("No UDP discovery responder.")},
        {QStringLiteral("discovery-delay"), QStringLiteral("Hold every discovery answer back MS milliseconds."),
         QStringLiteral("MS")},
        {QStringLiteral("name"), QStringLiteral("Machine name announced by discovery (default BeamDesk-Sim)."),
         QStringLiteral("NAME")},
        {QStringLiteral("address"), QStringLiteral("Address announced by discovery (default: the TCP host)."),
         QStringLiteral("ADDRESS")},
        {QStringLiteral("model"),
         QStringLiteral("Model name the hardware information reports, for example \"K5 mini\", \"K5 mini Pro\",\n"
                        "\"PX4 Pro\", \"K9\", \"Orca V2\" or \"Orca V2 Pro\" (default BeamDesk Sim)."),
         QStringLiteral("NAME")},
        {QStringLiteral("state"), QStringLiteral("Keep the machine's parameter blocks in FILE (JSON)."),
         QStringLiteral("FILE")},
        {QStringLiteral("log"), QStringLiteral("Append every command received, decoded, to FILE (JSON lines)."),
         QStringLiteral("FILE")},
        {QStringLiteral("burn"), QStringLiteral("Write what the laser burned to FILE (PNG) after every job."),
         QStringLiteral("FILE")},
        {QStringLiteral("camera"),
         QStringLiteral("Simulated camera over the workpiece: keep FILE (PNG) as its latest frame; the program\n"
                        "reads it when its setting CAMERA/simCameraFrame names the same file."),
         QStringLiteral("FILE")},
        {QStringLiteral("burn-size"), QStringLiteral("Pixels across the marking field in the burn picture (default 1000)."),
         QStringLiteral("PIXELS")},
        {QStringLiteral("time-scale"), QStringLiteral("Simulated seconds per real second (default 1; 0: as fast as possible)."),
         QStringLiteral("FACTOR")},
        {QStringLiteral("axis-pulses-per-mm"),
         QStringLiteral("Extension-axis pulses per mm of workpiece surface (default: from the motor block)."),
         QStringLiteral("K")},
        {QStringLiteral("grbl"), QStringLiteral("Behave as a G-code (GRBL) machine.")},
        {QStringLiteral("config"), QStringLiteral("Application folder whose config.ini holds the link's key settings."),
         QStringLiteral("DIR")},
    });
}

// The faults it starts with and the line's speed.
void addFaultOptions(QCommandLineParser& p)
{
    // The counts and times here go straight into the FaultInjector that is part of the options.
    p.addOptions({
        {QStringLiteral("drop-commands"), QStringLiteral("Ignore the next N commands."), QStringLiteral("N")},
        {QStringLiteral("drop-replies"), QStringLiteral("Lose the next N replies."), QStringLiteral("N")},
        {QStringLiteral("corrupt-replies"), QStringLiteral("Send the next N replies with a bad CRC."), QStringLiteral("N")},
        {QStringLiteral("split-replies"), QStringLiteral("Write the next N replies in two pieces."), QStringLiteral("N")},
        {QStringLiteral("delay"), QStringLiteral("Hold every reply back MS milliseconds."), QStringLiteral("MS")},
        {QStringLiteral("busy"), QStringLiteral("Answer the next N commands busy."), QStringLiteral("N")},
        {QStringLiteral("refuse"), QStringLiteral("Answer the next N commands with ack status 0."), QStringLiteral("N")},
        {QStringLiteral("refuse-block"),
         QStringLiteral("Answer the next mark-data block with index N \"send again\" (ack status 0) and drop it."),
         QStringLiteral("N")},
        {QStringLiteral("refuse-block-delay"), QStringLiteral("Hold that answer back MS milliseconds (default 0)."),
         QStringLiteral("MS")},
        {QStringLiteral("silent-after"), QStringLiteral("Stop answering after N more commands."), QStringLiteral("N")},
        {QStringLiteral("disconnect-after"), QStringLiteral("Drop the connection after N more commands."),
         QStringLiteral("N")},
        {QStringLiteral("count-short"),
         QStringLiteral("Report N records fewer done than were run (the job then never reads complete)."),
         QStringLiteral("N")},
        {QStringLiteral("laser-report-bytes"),
         QStringLiteral("Report only the first N data bytes of the laser block, as older firmware does."),
         QStringLiteral("N")},
        {QStringLiteral("throttle"), QStringLiteral("Limit both directions to a serial line's speed (see --baud).")},
        {QStringLiteral("baud"), QStringLiteral("Baud rate of --throttle (default 921600)."), QStringLiteral("RATE")},
    });
}

// The "no-" switches win over the addresses, but an address given beside one is still parsed:
// "--no-tcp --tcp 8000" fails for want of a colon.
bool readTransports(const QCommandLineParser& p, SimOptions& o, QString* message)
{
    // isSet() comes first because value() of an absent option is an empty string, which
    // splitHostPort() would refuse.
    if (p.isSet(QStringLiteral("tcp")) && !splitHostPort(p.value(QStringLiteral("tcp")), o.tcpHost, o.tcpPort, message))
        return false;
    o.tcp = !p.isSet(QStringLiteral("no-tcp"));
    // Asking for a link implies the pseudo-terminal it points to, so --pty-link works without
    // --pty.
    o.pty = p.isSet(QStringLiteral("pty")) || p.isSet(QStringLiteral("pty-link"));
    o.ptyLink = p.value(QStringLiteral("pty-link"));
    if (p.isSet(QStringLiteral("discovery"))
        && !splitHostPort(p.value(QStringLiteral("discovery")), o.discoveryHost, o.discoveryPort, message))
        return false;
    o.discovery = !p.isSet(QStringLiteral("no-discovery"));
    return intValue(p, QStringLiteral("discovery-delay"), o.discoveryDelayMs, message);
}

// Identity, files, time and axis.
bool readMachine(const QCommandLineParser& p, SimOptions& o, QString* message)
{
    // These three keep what the caller had set when the option is absent. The paths below are
    // assigned in any case, so an absent option empties them.
    if (p.isSet(QStringLiteral("name")))
        o.name = p.value(QStringLiteral("name"));
    if (p.isSet(QStringLiteral("address")))
        o.address = p.value(QStringLiteral("address"));
    if (p.isSet(QStringLiteral("model")))
        o.model = p.value(QStringLiteral("model"));
    o.statePath = p.value(QStringLiteral("state"));
    o.logPath = p.value(QStringLiteral("log"));
    o.burnPath = p.value(QStringLiteral("burn"));
    o.cameraFramePath = p.value(QStringLiteral("camera"));
    // The burn picture needs at least 16 pixels, so "--burn-size 10" is refused. Zero passes for
    // the other two and has a meaning of its own: as fast as possible, and pulses taken from the
    // motor block.
    if (!intValue(p, QStringLiteral("burn-size"), o.burnPixels, message, 16)
        || !doubleValue(p, QStringLiteral("time-scale"), o.timeScale, message, "factor")
        || !doubleValue(p, QStringLiteral("axis-pulses-per-mm"), o.axisPulsesPerMm, message, "number"))
        return false;
    o.grbl = p.isSet(QStringLiteral("grbl"));
    o.configDir = p.value(QStringLiteral("config"));
    return true;
}

bool readFaults(const QCommandLineParser& p, FaultInjector& f, QString* message)
{
    // The chain stops at the first bad value, so the message names that option and the ones after
    // it are not read.
    if (!intValue(p, QStringLiteral("drop-commands"), f.dropCommands, message)
        || !intValue(p, QStringLiteral("drop-replies"), f.dropReplies, message)
        || !intValue(p, QStringLiteral("corrupt-replies"), f.corruptReplies, message)
        || !intValue(p, QStringLiteral("split-replies"), f.splitReplies, message)
        || !intValue(p, QStringLiteral("delay"), f.delayMs, message)
        || !intValue(p, QStringLiteral("busy"), f.busyReplies, message)
        || !intValue(p, QStringLiteral("refuse"), f.refuseReplies, message)
        || !intValue(p, QStringLiteral("refuse-block"), f.refuseBlock, message)
        || !intValue(p, QStringLiteral("refuse-block-delay"), f.refuseBlockDelayMs, message)
        || !intValue(p, QStringLiteral("silent-after"), f.silentAfter, message)
        || !intValue(p, QStringLiteral("disconnect-after"), f.disconnectAfter, message)
        || !intValue(p, QStringLiteral("count-short"), f.countShort, message)
        || !intValue(p, QStringLiteral("laser-report-bytes"), f.laserReportBytes, message))
        return false;
    // Either option turns throttling on. --throttle alone gives 921600; "--baud 115200" alone
    // gives 115200, or about 87 us a byte on the line; with neither, the rate stays as it was.
    if (p.isSet(QStringLiteral("throttle")) || p.isSet(QStringLiteral("baud"))) {
        // The default has to be in place before --baud is read, because intValue() leaves it alone
        // when no rate was given.
        f.throttleBaud = SimConst::kDefaultBaud;
        if (!intValue(p, QStringLiteral("baud"), f.throttleBaud, message, 300))
            return false;
    }
    return true;
}

} // namespace

// The message pointer must be valid, as every failure writes through it. helpShown may be null; it
// is set only for help and never cleared, so a caller that tests it has to start it at false.
bool SimOptions::parse(const QStringList& arguments, SimOptions& out, QString* message, bool* helpShown)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Simulated laser marking machine: answers the program's link over TCP or a pseudo-terminal,\n"
        "runs its jobs and previews, and answers UDP discovery. Loopback only unless told otherwise.\n"
        "While it runs, lines on standard input ask for machine-side events; type \"help\"."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("This help."));
    p.addOption(help);
    addMachineOptions(p);
    addFaultOptions(p);
    // Unlike process(), parse() neither prints nor exits the program, which leaves both to the
    // caller.
    if (!p.parse(arguments)) {
        *message = p.errorText();
        return false;
    }
    // Help counts as a failure with the help text as its message; helpShown tells it from an
    // error. It is looked at after parsing, so an unknown option beside --help gives the error
    // instead.
    if (p.isSet(help)) {
        *message = p.helpText();
        if (helpShown)
            *helpShown = true;
        return false;
    }
    // No option takes a bare word, so one left over, such as the 5 in "--pty 5", is reported
    // rather than ignored.
    if (!p.positionalArguments().isEmpty()) {
        *message = QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().first());
        return false;
    }
    // Starting from the caller's options lets values set beforehand act as defaults.
    SimOptions o = out;
    if (!readTransports(p, o, message) || !readMachine(p, o, message) || !readFaults(p, o.faults, message))
        return false;
    // Reached only when all three readers succeeded, so the caller gets the whole set or no
    // change.
    out = o;
    return true;
}
