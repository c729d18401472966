/*
 * Runs the machine simulator as a console program: it parses the options, starts the machine,
 * attaches the camera model when a frame path is given, prints where the machine can be reached,
 * and then serves console commands inside the Qt event loop. The exit code is 0 for help, 2 for
 * bad arguments, 1 when the machine cannot start, and otherwise what the event loop returns.
 */
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <memory>

#include "tools/machine-sim/machinesim.h"
#include "tools/machine-sim/simcamera.h"
#include "tools/machine-sim/simconsole.h"

namespace {
void quitOnSignal(int) { QCoreApplication::quit(); }
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("beamdesk-machine-sim"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    SimOptions options;
    QString message;
    bool help = false;
    if (!SimOptions::parse(app.arguments(), options, &message, &help)) {
        (help ? out : err) << message << "\n";
        return help ? 0 : 2;
    }

    MachineSim sim;
    QString why;
    if (!sim.start(options, &why)) {
        err << "beamdesk-machine-sim: " << why << "\n";
        return 1;
    }
    // The camera model takes a moment to set up: before the ports are
    // announced, and only when asked for.
    std::unique_ptr<SimCamera> camera;
    if (!options.cameraFramePath.isEmpty()) {
        camera = std::make_unique<SimCamera>(&sim);
        camera->setFramePath(options.cameraFramePath);
        camera->refresh();
    }
    out << "machine " << sim.name() << (sim.grblMode() ? " (G-code)" : "") << "\n";
    if (options.tcp)
        out << "tcp " << options.tcpHost.toString() << ":" << sim.tcpPort() << "\n";
    if (options.pty)
        out << "pty " << sim.ptyPath() << (options.ptyLink.isEmpty() ? QString() : " -> " + options.ptyLink) << "\n";
    if (options.discovery)
        out << "discovery udp " << options.discoveryHost.toString() << ":" << sim.discoveryPort() << "\n";
    if (camera)
        out << "camera " << options.cameraFramePath << "\n";
    // The stream buffers and exec() blocks, so without this a script reading through a pipe would
    // not see the ports until some console command flushed them.
    out.flush();

    SimConsole console(&sim, out);
    if (camera) {
        // The lambda holds a bare pointer. That works because camera is declared before console
        // and is therefore destroyed after it.
        SimCamera* c = camera.get();
        console.setExtraCommands([c](const QString& line, QTextStream& o) { return c->execute(line, o); });
    }
    console.listenOnStdin();
    QObject::connect(&console, &SimConsole::quitRequested, &app, &QCoreApplication::quit);
    std::signal(SIGINT, quitOnSignal);
    std::signal(SIGTERM, quitOnSignal);

    const int rc = app.exec();
    sim.saveState();
    return rc;
}
