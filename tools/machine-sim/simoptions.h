#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include "tools/machine-sim/faultinjector.h"

// How the simulated machine is set up: its transports, identity, files and
// the faults it starts with. The program's command line fills it; tests set
// it directly.
struct SimOptions
{
    bool tcp = true;
    QHostAddress tcpHost = QHostAddress::LocalHost;
    quint16 tcpPort = 8000;        // 0: an ephemeral port
    bool pty = false;
    QString ptyLink;               // a symbolic link to the pseudo-terminal, when given
    bool discovery = true;
    QHostAddress discoveryHost = QHostAddress::LocalHost;
    quint16 discoveryPort = 1234;  // 0: an ephemeral port
    int discoveryDelayMs = 0;      // each discovery answer leaves this long after its request
    QString name;                  // empty: the default name
    QString address;               // address announced by discovery; empty: the TCP host
    QString model;                 // model name of the hardware information ("dev"); empty: the default
    QString statePath;             // persist the machine's blocks here
    QString logPath;               // JSON lines of every command received
    QString burnPath;              // PNG of what the laser burned, rewritten after every job
    int burnPixels = 1000;         // pixels across the marking field
    QString cameraFramePath;       // the simulated camera's frame file; empty: no camera
    double timeScale = 1.0;        // simulated seconds per real second; 0 as fast as it can
    double axisPulsesPerMm = 0;    // extension axis; 0: from the motor block
    bool grbl = false;             // answer G-code lines as a G-code machine
    QString configDir;             // application folder whose config.ini holds the link's key settings
    FaultInjector faults;

    // Parses the program's arguments (argv[0] first). On failure returns
    // false with the reason, or with the help text and *helpShown set.
    static bool parse(const QStringList& arguments, SimOptions& out, QString* message, bool* helpShown = nullptr);
};
