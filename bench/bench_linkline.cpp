// Line use while streaming over a serial line of 921600 baud (8N1: 92160
// bytes per second), the simulated machine throttling both directions.
// Target: at least 95% of the line rate.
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
    QTemporaryDir dir;
    ParamManage pm;
    const int baud = 921600;
    SimOptions o = MachineSim::testOptions();
    o.faults.throttleBaud = baud;
    MachineSim sim;
    if (!BenchMachine::start(sim, pm, dir, o))
        return 2;
    SerialControl link;
    link.setCommniType(SerialControl::COMMNI_TCP);
    link.setCurDev(sim.name(), QStringLiteral("127.0.0.1"));
    if (!BenchProcess::waitFor([&] { return link.getStatus() == 1 && link.getCurWaitSendData() == 0; }, 10000)) {
        std::printf("no connection\n");
        return 2;
    }

    qint64 wireBytes = 0;
    QObject::connect(&link, &SerialControl::frameWritten, [&](const QByteArray& payload) {
        // Frame = cipher (payload rounded up past PKCS#7) + 7.
        wireBytes += (payload.size() / 16 + 1) * 16 + 7;
    });
    const int blocks = 100; // about 5.5 s of line time
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < blocks; ++i) {
        QByteArray block(2 + 5000, char(2));
        block[0] = char(i >> 8);
        block[1] = char(i);
        link.setParamData(SerialControl::PARAM_MARK_DATA, block);
    }
    if (!BenchProcess::waitFor([&] { return link.getCurWaitSendData() == 0; }, 60000)) {
        std::printf("stalled with %d blocks waiting\n", link.getCurWaitSendData());
        return 2;
    }
    const double s = t.nsecsElapsed() / 1e9;
    const double lineRate = baud / 10.0;
    const double use = wireBytes / s / lineRate;
    std::printf("%d blocks, %lld bytes in %.2f s: %.1f%% of %d baud; resends %d\n", blocks,
                static_cast<long long>(wireBytes), s, use * 100.0, baud, sim.resentFrames());
    BenchVerdict verdict;
    verdict.atLeast("serial line use at 921600 baud", use * 100.0, 95, "%");
    return verdict.exitCode();
}
