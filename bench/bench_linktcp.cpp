// Data blocks per second over loopback TCP against the simulated machine:
// one 5004-byte mark-data block at a time, each sent when the last is
// acknowledged. Target: at least 200 blocks per second.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

#include "app/services/hugepages.h"
#include "app/startup.h"
#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "link/serialcontrol.h"
#include "tools/machine-sim/machinesim.h"

#include "benchmachine.h"
#include "benchprocess.h"
#include "benchverdict.h"

int main(int argc, char** argv)
{
    Startup::prepareProcess();   // as the application starts
    HugePages::endHeapAhead();   // and its start-up is over
    QCoreApplication app(argc, argv);
    const char* target = "data blocks over loopback TCP";
    BenchVerdict verdict;
    QTemporaryDir dir;
    ParamManage pm;
    MachineSim sim;
    if (!BenchMachine::start(sim, pm, dir, MachineSim::testOptions())) {
        verdict.unmeasured(target);
        return verdict.exitCode();
    }
    SerialControl link;
    link.setCommniType(SerialControl::COMMNI_TCP);
    link.setCurDev(sim.name(), QStringLiteral("127.0.0.1"));
    if (!BenchProcess::waitFor([&] { return link.getStatus() == 1 && link.getCurWaitSendData() == 0; }, 5000)) {
        std::printf("no connection\n");
        verdict.unmeasured(target);
        return verdict.exitCode();
    }

    const int blocks = 2000;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < blocks; ++i) {
        QByteArray block(2 + 5000, '\0');
        block[0] = char(i >> 8);
        block[1] = char(i);
        for (int j = 2; j < block.size(); j += 5)
            block[j] = 2; // jump records
        link.setParamData(SerialControl::PARAM_MARK_DATA, block);
    }
    if (!BenchProcess::waitFor([&] { return link.getCurWaitSendData() == 0; }, 60000)) {
        std::printf("stalled with %d blocks waiting\n", link.getCurWaitSendData());
        verdict.unmeasured(target);
        return verdict.exitCode();
    }
    const double s = t.nsecsElapsed() / 1e9;
    const double rate = blocks / s;
    std::printf("%d blocks in %.2f s: %.0f blocks/s; average round trip %d ms\n", blocks, s, rate,
                link.getMaxCommniTime());
    verdict.atLeast(target, rate, 200, "/s");
    return verdict.exitCode();
}
