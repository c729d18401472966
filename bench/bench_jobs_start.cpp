// Starting a job against the simulated machine over loopback TCP: from
// startMark to the first mark-data block on the wire, and the longest time
// the GUI thread was away from its event loop from startMark until the whole
// job (outline and blocks) is on the wire, measured as the largest gap
// between the ticks of a 2 ms timer (startMark itself counts). Targets:
// under 100 ms to the first block, no gap over 50 ms.
// Two documents: 10,000 objects (0.5 mm squares on a 100 mm field), all
// marked; then the 5 MB DXF of the import benchmarks, held as read, beside
// one small text that alone is selected and marked (mark-selected mode):
// the drawing's paths are not to be made for that job; then the whole
// drawing marked (its time to the first block, the longest stall, the peak).
// Usage: bench_jobs_start [runs]   (default 5 per document; the first meets
// the document as it was made, the others repeat the job)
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
#include "app/startup.h"
#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "import/dxf/dxfcfg.h"
#include "jobs/pens/penfiles.h"
#include "link/linkids.h"
#include "link/serialcontrol.h"
#include "objects/cobjvector.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"
#include "tools/machine-sim/machinesim.h"

#include "benchdxf.h"
#include "benchmachine.h"
#include "benchprocess.h"
#include "benchverdict.h"

namespace {

constexpr qint64 kFirstBlockTargetMs = 100;
constexpr qint64 kStallTargetMs = 50;

// Runs jobs of the document as it stands; the verdict on the worst run of
// each target (a run that sent nothing leaves both unmeasured).
void runJobs(EditObjectView& view, SerialControl* link, int runs, const QString& what, BenchVerdict& verdict,
             int waitMs = 30000)
{
    bool measured = true;
    qint64 worstFirstBlockMs = 0;
    qint64 worstGapMs = 0;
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
        BenchProcess::waitFor([&] { return seen || refused; }, waitMs);
        // The whole job on the wire: the ring empty, then a little more.
        BenchProcess::waitFor(
            [&] { return refused || (seen && view.getJobRunner()->m_iSendDataCount > 0 && link->getCurWaitSendData() == 0); },
            waitMs);
        BenchProcess::waitFor([] { return false; }, 100);
        tick.stop();
        QObject::disconnect(frames);
        QObject::disconnect(errors);
        if (started != 0 || !seen) {
            std::printf("run %d: no data block (start %d, %s)\n", run + 1, started,
                        qPrintable(GlobalCfg::getInstance()->m_strErrReason));
            measured = false;
        } else {
            worstFirstBlockMs = std::max(worstFirstBlockMs, firstBlockMs);
            worstGapMs = std::max(worstGapMs, longestGap);
            std::printf("run %d: first block %4lld ms   longest GUI stall %4lld ms   %d blocks on the wire by %lld ms, "
                        "%d records\n",
                        run + 1, static_cast<long long>(firstBlockMs), static_cast<long long>(longestGap), markBlocks,
                        static_cast<long long>(lastFrameMs), view.getJobRunner()->m_iSendDataCount);
        }
        view.stopMark();
        BenchProcess::waitFor([&] { return link->getCurWaitSendData() == 0; }, 60000);
    }
    const QString first = what + QStringLiteral(": first block, worst run");
    const QString stall = what + QStringLiteral(": longest GUI stall, worst run");
    if (!measured) {
        verdict.unmeasured(qPrintable(first));
        verdict.unmeasured(qPrintable(stall));
        return;
    }
    verdict.below(qPrintable(first), double(worstFirstBlockMs), double(kFirstBlockTargetMs), "ms");
    // Whole milliseconds: below 50.5 is at most 50.
    verdict.below(qPrintable(stall), double(worstGapMs), kStallTargetMs + 0.5, "ms");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Startup::prepareProcess();   // as the application starts
    HugePages::endHeapAhead();   // and its start-up is over
    QApplication app(argc, argv);
    QTemporaryDir dir;
    app.setProperty(AppProperty::ClientParamPath, dir.path() + QLatin1Char('/'));
    ParamManage pm;
    MachineSim sim;
    BenchVerdict verdict;
    if (!BenchMachine::start(sim, pm, dir, MachineSim::testOptions(), true)) {
        verdict.unmeasured("jobs against the simulated machine");
        return verdict.exitCode();
    }
    GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);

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
        verdict.unmeasured("jobs against the simulated machine");
        return verdict.exitCode();
    }
    std::printf("10,000 objects, load average %s\n", BenchProcess::loadAverage().constData());

    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    runJobs(view, link, runs, QStringLiteral("10,000 objects"), verdict);

    // The large drawing beside a small text, the text alone selected, on
    // a 150 mm field (the drawing is about 100 mm wide).
    doc.clear();
    GlobalCfg::getInstance()->Init(150, 150, 1000, 1000);
    doc.setDevSize(150, 150);
    DxfCfg::getInstance()->m_fArcTolerance = 19.66f; // 0.03 mm on a 100 mm field
    DxfCfg::getInstance()->m_bHatchToPath = true;
    int entities = 0;
    qint64 bytes = 0;
    const QString path = dir.filePath(QStringLiteral("big.dxf"));
    CObjVector* drawing = doc.createObjVector();
    if (!BenchDxf::writeDrawing(path, 5, entities, bytes) || !drawing->LoadFile(path, 0)) {
        std::printf("import FAILED\n");
        verdict.unmeasured("DXF and one text");
        return verdict.exitCode();
    }
    QVariantMap outline{{ObjKey::FillMode, 1}, {ObjKey::FillType, 1}};
    drawing->setProperty(outline, true);
    doc.addObjItem(drawing);
    float cx = 0, cy = 0;
    doc.getSelectBuffer()->GetCenterPos(cx, cy);
    doc.getSelectBuffer()->Offset(-cx, -cy);
    view.createText(QStringLiteral("7"));
    doc.setSelMark(true);
    std::printf("%.1f MB DXF (%d entities%s) and one text, the text selected and marked alone; load average %s\n",
                bytes / (1024.0 * 1024.0), entities, drawing->outlineDeferred() ? ", held as read" : "",
                BenchProcess::loadAverage().constData());
    const qint64 made = CObjVector::deferredOutlinesMade();
    runJobs(view, link, runs, QStringLiteral("DXF and one text"), verdict);
    const qint64 drawingsMade = CObjVector::deferredOutlinesMade() - made;
    std::printf("paths of the drawing made for those jobs: %lld\n", static_cast<long long>(drawingsMade));
    // None at all: below one.
    verdict.below("DXF and one text: drawing's paths made", double(drawingsMade), 1, "paths");

    // The whole drawing marked: its paths made for the job, some 8.6 million
    // records on the wire. The peak is the process's over all the rows.
    doc.setSelMark(false);
    doc.getSelectBuffer()->Clear();
    std::printf("the whole drawing marked; load average %s\n", BenchProcess::loadAverage().constData());
    runJobs(view, link, 1, QStringLiteral("whole drawing"), verdict, 600000);
    std::printf("whole drawing: peak of the process %.0f MB\n", BenchProcess::statusKiB("VmHWM:") / 1024.0);
    std::printf("load average %s\n", BenchProcess::loadAverage().constData());
    link->disconnectDev();
    return verdict.exitCode();
}
