#pragma once

// The simulated machine the link and job benchmarks talk to over loopback
// TCP, and the parameter store (in a folder of the benchmark's own) that
// points the link at it.

#include <QString>
#include <QTemporaryDir>

#include <cstdio>

#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "tools/machine-sim/machinesim.h"

namespace BenchMachine {

// Starts sim and points pm, kept in dir, at its port; readParams reads the
// (empty) store first, as the program does at start-up. False, said on the
// output, when the machine does not start.
inline bool start(MachineSim& sim, ParamManage& pm, const QTemporaryDir& dir, const SimOptions& options,
                  bool readParams = false)
{
    pm.setParamPath(dir.path() + QLatin1Char('/'));
    if (readParams)
        pm.readParamFromFile();
    QString why;
    if (!sim.start(options, &why)) {
        std::printf("simulated machine did not start: %s\n", qPrintable(why));
        return false;
    }
    pm.setParam(QLatin1String(LinkKeys::kTcpPort), double(sim.tcpPort()));
    return true;
}

} // namespace BenchMachine
