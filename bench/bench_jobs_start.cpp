// Starting a job on the 10,000-object document (0.5 mm squares on a 100 mm
// field) against the simulated machine over loopback TCP: from startMark to
// the first mark-data block on the wire, and the longest time the GUI thread
// was away from its event loop from startMark until the whole job (outline
// and blocks) is on the wire, measured as the largest gap between the ticks
// of a 2 ms timer (startMark itself counts). Targets: under 100 ms to the
// first block, no gap over 50 ms.
// Usage: bench_jobs_start [runs]   (default 5; the first meets the document
// as it was made, the others repeat the job)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "app/services/appproperties.h"
#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "app/services/parammanage.h"
#include "document/document.h"
#include "document/editobjectview.h"
#include "jobs/markdatapool.h"
#include "jobs/penfiles.h"
#include "link/linkids.h"
#include "link/linkkeys.h"
#include "link/serialcontrol.h"
#include "objects/cobjvector.h"
#include "objects/selectbuffer.h"
#include "tools/machine-sim/machinesim.h"

#include "benchmachine.h"
#include "benchprocess.h"

namespace {

constexpr qint64 kFirstBlockTargetMs = 100;
constexpr qint64 kStallTargetMs = 50;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    HugePages::useForHeap(argv); // as the application starts
    QApplication app(argc, argv);
    QTemporaryDir dir;
    app.setProperty(AppProperty::ClientParamPath, dir.path() + QLatin1Char('/'));
    ParamManage pm;
    MachineSim sim;
    if (!BenchMachine::start(sim, pm, dir, MachineSim::testOptions(), true))
        return 2;
    GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);
    // As the program does at start-up (long before a user starts a job).
    MarkDataPool::instance().reserveInBackground();

    Document doc;
    doc.setRealSize(1000, 1000, 10000, 10000);
    doc.setDevSize(100, 100);
    doc.setVirSize(65535, 65535);
    EditObjectView view(&doc, &pm);
    for (int i = 0; i < Document::PEN_COUNT; ++i)
        doc.setPenParam(i, PenFiles::defaults());
    for (int i = 0; i < 10000; ++i) {
        CObjVector* obj = doc.createObjVector();
        obj->AppendRectangle(0.5f, 0.5f, -45.0f + (i % 100) * 0.9f, -45.0f + (i / 100) * 0.9f);
        doc.addObjItem(obj);
    }
    doc.getSelectBuffer()->Clear();
    SerialControl* link = view.getSerialControl();
    link->setCommniType(SerialControl::COMMNI_TCP);
    view.setCurDev(sim.name(), QStringLiteral("127.0.0.1"));
    if (!BenchProcess::waitFor([&] { return link->getStatus() == 1 && link->getCurWaitSendData() == 0; }, 5000)) {
        std::printf("not connected\n");
        return 2;
    }
    std::printf("10,000 objects, load average %s\n", BenchProcess::loadAverage().constData());

    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        bool seen = false;
        bool refused = false;
        qint64 firstBlockMs = -1;
        qint64 lastFrameMs = -1;
        int markBlocks = 0;
        QElapsedTimer clock;
        const auto frames = QObject::connect(link, &SerialControl::frameWritten, [&](QByteArray p) {
            lastFrameMs = clock.elapsed();
            if (p.size() > 7 && uchar(p.at(0)) == LinkIds::CLASS_SET_PARAM && uchar(p.at(1)) == LinkIds::PARAM_MARK_DATA) {
                ++markBlocks;
                if (!seen) {
                    seen = true;
                    firstBlockMs = clock.elapsed();
                }
            }
        });
        const auto errors = QObject::connect(&view, &EditObjectView::devErrorChanged, [&](int, int) { refused = true; });
        QElapsedTimer gap;
        qint64 longestGap = 0;
        QTimer tick;
        tick.setInterval(2);
        QObject::connect(&tick, &QTimer::timeout, [&] { longestGap = std::max(longestGap, gap.restart()); });
        tick.start();
        gap.start();
        clock.start();
        const int started = view.startMark(0);
        longestGap = std::max(longestGap, gap.elapsed());
        BenchProcess::waitFor([&] { return seen || refused; }, 30000);
        // The whole job on the wire: the ring empty, then a little more.
        BenchProcess::waitFor(
            [&] { return refused || (seen && view.getJobRunner()->m_iSendDataCount > 0 && link->getCurWaitSendData() == 0); },
            30000);
        BenchProcess::waitFor([] { return false; }, 100);
        tick.stop();
        QObject::disconnect(frames);
        QObject::disconnect(errors);
        if (started != 0 || !seen) {
            std::printf("run %d: no data block (start %d, %s)\n", run + 1, started,
                        qPrintable(GlobalCfg::getInstance()->m_strErrReason));
            ++failures;
        } else {
            const bool fast = firstBlockMs < kFirstBlockTargetMs;
            const bool smooth = longestGap <= kStallTargetMs;
            failures += fast && smooth ? 0 : 1;
            std::printf("run %d: first block %4lld ms (target < %lld: %s)   longest GUI stall %4lld ms (target <= %lld: "
                        "%s)   %d blocks on the wire by %lld ms, %d records\n",
                        run + 1, static_cast<long long>(firstBlockMs), static_cast<long long>(kFirstBlockTargetMs),
                        fast ? "ok" : "SLOW", static_cast<long long>(longestGap),
                        static_cast<long long>(kStallTargetMs), smooth ? "ok" : "SLOW", markBlocks,
                        static_cast<long long>(lastFrameMs), view.getJobRunner()->m_iSendDataCount);
        }
        view.stopMark();
        BenchProcess::waitFor([&] { return link->getCurWaitSendData() == 0; }, 60000);
    }
    std::printf("load average %s\n", BenchProcess::loadAverage().constData());
    link->disconnectDev();
    return failures == 0 ? 0 : 1;
}
