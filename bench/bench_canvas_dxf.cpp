// The 5 MB DXF of the import benchmark on the canvas: from the start of the
// import to the first painted frame, steady repaints, repaints after a wheel
// step, and the peak memory of the whole process per MB of DXF. Then the
// process binds itself in turn to one core and to two (the core it is on and
// the next one it may use): the import to the first frame on each, with the
// CPU time of all its threads, and the read alone, the file read whole on
// one thread against the same file read in pieces on two cores, with where
// that CPU time goes, and where the CPU time of the import to the first
// frame goes on each: the read, the drawing made from it, the first paint.
// Usage: bench_canvas_dxf [megabytes] [repaints] [runs of each]   (default 5 MB, 3 repaints, 7 runs)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sched.h>

#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "document/document.h"
#include "document/mygraphicsscene.h"
#include "document/mygraphicsview.h"
#include "import/dxfcfg.h"
#include "import/dxfreader.h"
#include "objects/cobjvector.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

#include "benchdocument.h"
#include "benchdxf.h"
#include "benchprocess.h"

using BenchProcess::processCpuMs;
using BenchProcess::statusKiB;
using BenchProcess::threadCpuMs;

namespace {

// The CPU time of one step of the import: on this thread and on all.
struct Step
{
    double here = 0;
    double all = 0;
};

// The steps from the start of the import to its first frame.
struct Steps
{
    Step load;    // the file read and made into the drawing (LoadFile)
    Step place;   // the outline set, the item added to the scene, centred
    Step paint;   // the first frame
};

class StepClock
{
public:
    StepClock() : m_here(threadCpuMs()), m_all(processCpuMs()) {}
    // The CPU time since the last lap (or since made).
    Step lap()
    {
        const double here = threadCpuMs(), all = processCpuMs();
        const Step s{here - m_here, all - m_all};
        m_here = here;
        m_all = all;
        return s;
    }

private:
    double m_here, m_all;
};

// What the facade's vector import runs (importVectorTask, then
// importVectorFile): the drawing as an outline, centred on the field.
bool importDrawing(Document& doc, const QString& path, Steps* steps = nullptr)
{
    StepClock clock;
    CObjVector* obj = doc.createObjVector();
    if (!obj->LoadFile(path, 0))
        return false;
    const Step load = clock.lap();
    QVariantMap outline;
    outline[ObjKey::FillMode] = 1;
    outline[ObjKey::FillType] = 1;
    obj->setProperty(outline, true);
    doc.addObjItem(obj);
    SelectBuffer* sb = doc.getSelectBuffer();
    float cx = 0, cy = 0;
    sb->GetCenterPos(cx, cy);
    sb->Offset(-cx, -cy);
    if (steps) {
        steps->load = load;
        steps->place = clock.lap();
    }
    return true;
}

// Import to the first painted frame on a fresh canvas, ms; -1 on failure.
// cpuMs: the CPU time of all threads meanwhile; steps: where it went.
qint64 importToFirstFrame(const QString& path, double* cpuMs = nullptr, Steps* steps = nullptr)
{
    Document doc;
    BenchDocument::setUp(doc);
    MyGraphicsView* view = BenchDocument::showCanvas(doc);
    QImage img(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view->viewport()->render(&img);
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    const double cpu = processCpuMs();
    Steps s;
    if (!importDrawing(doc, path, &s))
        return -1;
    StepClock clock;
    view->viewport()->render(&img);
    s.paint = clock.lap();
    if (cpuMs)
        *cpuMs = processCpuMs() - cpu;
    if (steps)
        *steps = s;
    return t.elapsed();
}

qint64 median(QList<qint64> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.at(ms.size() / 2);
}

QByteArray spread(QList<qint64> ms)
{
    std::sort(ms.begin(), ms.end());
    return QStringLiteral("min/median/max %1/%2/%3 ms").arg(ms.first()).arg(ms.at(ms.size() / 2)).arg(ms.last())
        .toLatin1();
}

// The reader alone: ms, the CPU time of all threads, and what a read in
// pieces took where it was one.
struct Read
{
    qint64 ms = 0;
    double cpuMs = 0;
    double hereMs = 0;   // of it, on this thread
    DxfReader::PieceCosts costs;
};

Read readAlone(const QString& path)
{
    Read r;
    QElapsedTimer t;
    t.start();
    const double cpu = processCpuMs();
    const double here = threadCpuMs();
    {
        DxfReader reader(path, true, 655.35, 655.35, 655.35);
        r.costs = reader.pieceCosts();
    }
    r.ms = t.elapsed();
    r.cpuMs = processCpuMs() - cpu;
    r.hereMs = threadCpuMs() - here;
    return r;
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The steps of each run, for their medians.
struct StepSamples
{
    std::vector<double> read, readHere, drawnHere, drawnAll, placeHere, placeAll, paintHere, paintAll;
    void add(const Steps& s, double readCpu, double readCpuHere)
    {
        read.push_back(readCpu);
        readHere.push_back(readCpuHere);
        drawnHere.push_back(s.load.here);
        drawnAll.push_back(s.load.all);
        placeHere.push_back(s.place.here);
        placeAll.push_back(s.place.all);
        paintHere.push_back(s.paint.here);
        paintAll.push_back(s.paint.all);
    }
};

// Where the CPU time of the import to the first frame goes on one core and
// on two. The read is the read alone (the same file, read just after); the
// drawing made is what loading the file took beyond it.
void printSteps(const StepSamples& one, const StepSamples& two)
{
    std::printf("  where the import's cpu goes (medians, ms: this thread / all threads), 1 core | 2 cores | "
                "2 cores' all threads minus 1 core's\n");
    auto row = [](const char* what, double h1, double a1, double h2, double a2) {
        std::printf("    %-38s %5.0f / %5.0f | %5.0f / %5.0f | %+5.0f\n", what, h1, a1, h2, a2, a2 - a1);
    };
    const double r1 = medianOf(one.read), h1 = medianOf(one.readHere);
    const double r2 = medianOf(two.read), h2 = medianOf(two.readHere);
    row("the read (alone)", h1, r1, h2, r2);
    row("the drawing made from what was read", medianOf(one.drawnHere) - h1, medianOf(one.drawnAll) - r1,
        medianOf(two.drawnHere) - h2, medianOf(two.drawnAll) - r2);
    row("the file loaded (the two above)", medianOf(one.drawnHere), medianOf(one.drawnAll),
        medianOf(two.drawnHere), medianOf(two.drawnAll));
    row("placed on the canvas", medianOf(one.placeHere), medianOf(one.placeAll), medianOf(two.placeHere),
        medianOf(two.placeAll));
    row("the first frame painted", medianOf(one.paintHere), medianOf(one.paintAll), medianOf(two.paintHere),
        medianOf(two.paintAll));
}

bool bindTo(const std::vector<int>& cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int c : cores)
        CPU_SET(c, &set);
    return sched_setaffinity(0, sizeof(set), &set) == 0;
}

// One core and two, in turn, runs times each: the import to the first frame
// and the read alone. Threads started from here on inherit the binding, and
// the program counts the cores it may use when it reads and draws.
int oneCoreAndTwo(const QString& path, int runs)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return 1;
    const int here = sched_getcpu();
    int other = -1;
    for (int c = 1; c < CPU_SETSIZE && other < 0; ++c) {
        const int candidate = (here + c) % CPU_SETSIZE;
        if (CPU_ISSET(candidate, &allowed))
            other = candidate;
    }
    if (other < 0) {
        std::printf("one core only: no two-core figures\n");
        return 0;
    }
    QList<qint64> firstOne, firstTwo, readOne, readTwo;
    std::vector<double> cpuOne, cpuTwo;
    std::vector<double> plan, first, others, replay, last, wait;
    StepSamples stepsOne, stepsTwo;
    int pieces = 1;
    for (int i = 0; i < runs; ++i) {
        for (const bool two : {false, true}) {
            if (!bindTo(two ? std::vector<int>{here, other} : std::vector<int>{here})) {
                std::printf("cannot bind to cores %d and %d\n", here, other);
                return 1;
            }
            double cpu = 0;
            Steps steps;
            const qint64 ms = importToFirstFrame(path, &cpu, &steps);
            const Read r = readAlone(path);
            (two ? stepsTwo : stepsOne).add(steps, r.cpuMs, r.hereMs);
            (two ? firstTwo : firstOne).append(ms);
            (two ? cpuTwo : cpuOne).push_back(cpu);
            (two ? readTwo : readOne).append(r.ms);
            if (two) {
                pieces = r.costs.pieces;
                plan.push_back(r.costs.planMs);
                first.push_back(r.costs.firstMs);
                others.push_back(r.costs.othersMs);
                replay.push_back(r.costs.replayMs);
                last.push_back(r.costs.lastMs);
                wait.push_back(r.costs.waitMs);
            }
        }
    }
    bindTo({here, other});
    const qint64 oneMed = median(firstOne), twoMed = median(firstTwo);
    const double cpuRatio = medianOf(cpuTwo) / std::max(1.0, medianOf(cpuOne));
    const double readRatio = medianOf(stepsTwo.read) / std::max(1.0, medianOf(stepsOne.read));
    std::printf("one core (%d) and two (%d, %d), in turn, %d runs each; load average %s\n", here, here, other, runs,
                BenchProcess::loadAverage().constData());
    std::printf("  import to the first frame, 1 core         %s, all threads' cpu median %5.0f ms\n",
                spread(firstOne).constData(), medianOf(cpuOne));
    std::printf("  import to the first frame, 2 cores        %s, all threads' cpu median %5.0f ms   "
                "target < 1000 and no slower than 1 core  %s\n",
                spread(firstTwo).constData(), medianOf(cpuTwo),
                twoMed < 1000 && twoMed <= oneMed ? "ok" : "MISSED");
    std::printf("  all threads' cpu, 2 cores over 1 core     %.2f   target <= 1.2  %s\n", cpuRatio,
                cpuRatio <= 1.2 ? "ok" : "MISSED");
    std::printf("  the read alone, 1 core: read whole        %s, cpu median %5.0f ms\n", spread(readOne).constData(),
                medianOf(stepsOne.read));
    std::printf("  the read alone, 2 cores: in %d pieces      %s, all threads' cpu median %5.0f ms\n", pieces,
                spread(readTwo).constData(), medianOf(stepsTwo.read));
    std::printf("  its cpu over the read whole on one thread %.2f   target <= 1.2  %s\n", readRatio,
                readRatio <= 1.2 ? "ok" : "MISSED");
    std::printf("    of which (medians, ms of cpu): finding the cuts %.0f, the first piece here %.0f, the other"
                " pieces on helpers %.0f, their reports made here %.0f, what follows the entities %.0f;"
                " waited for the helpers %.0f ms\n",
                medianOf(plan), medianOf(first), medianOf(others), medianOf(replay), medianOf(last), medianOf(wait));
    std::printf("    the rest of the read (the file read in, its codec, the declared counts checked): %.0f ms\n",
                medianOf(stepsTwo.read) - medianOf(plan) - medianOf(first) - medianOf(others) - medianOf(replay)
                    - medianOf(last));
    printSteps(stepsOne, stepsTwo);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    HugePages::useForHeap(argv); // as the application starts
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const int repaints = argc > 2 ? qMax(1, atoi(argv[2])) : 3;
    const int runsEach = argc > 3 ? qMax(0, atoi(argv[3])) : 7;
    DxfCfg::getInstance()->m_fArcTolerance = 19.66f; // 0.03 mm on a 100 mm field
    DxfCfg::getInstance()->m_bHatchToPath = true;

    int entities = 0;
    qint64 bytes = 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.dxf"));
    if (!BenchDxf::writeDrawing(path, megabytes, entities, bytes))
        return 2;
    const double dxfMb = bytes / (1024.0 * 1024.0);

    Document doc;
    BenchDocument::setUp(doc);
    MyGraphicsView* view = BenchDocument::showCanvas(doc);
    QWidget* vp = view->viewport();
    QImage img(vp->size(), QImage::Format_ARGB32_Premultiplied);
    vp->render(&img); // the empty canvas, as the window shows it before the import
    QCoreApplication::processEvents();

    std::printf("dxf %.1f MB, %d entities; load average %s\n", dxfMb, entities,
                BenchProcess::loadAverage().constData());

    // The process before the drawing (libraries, fonts, the empty canvas):
    // what the figure per MB of DXF holds besides the drawing.
    const long before = statusKiB("VmRSS:");

    // The import, then the first frame of the canvas.
    QElapsedTimer t;
    t.start();
    double cpu = threadCpuMs();
    // All threads too: the helpers make most of the drawing, some of it
    // while the file is still read.
    const double allCpu = processCpuMs();
    if (!importDrawing(doc, path)) {
        std::printf("import FAILED\n");
        return 1;
    }
    const qint64 importMs = t.elapsed();
    const double importCpu = threadCpuMs() - cpu;
    const double importAll = processCpuMs() - allCpu;
    vp->render(&img);
    const qint64 firstMs = t.elapsed();
    const double firstCpu = threadCpuMs() - cpu;
    const double firstAll = processCpuMs() - allCpu;
    std::printf("%-40s %6lld ms (cpu %5.0f ms, all threads %5.0f ms)\n", "import", (long long)importMs, importCpu,
                importAll);
    std::printf("%-40s %6lld ms (cpu %5.0f ms, all threads %5.0f ms)   target < 1000\n",
                "import to the first painted frame", (long long)firstMs, firstCpu, firstAll);

    auto repaint = [&](const char* what, const char* target) {
        t.restart();
        const double c = threadCpuMs();
        const double all = processCpuMs();
        vp->render(&img);
        std::printf("%-40s %6lld ms (cpu %5.0f ms, all threads %5.0f ms)   %s\n", what, (long long)t.elapsed(),
                    threadCpuMs() - c, processCpuMs() - all, target);
    };
    // With the drawing selected (as after the import) and without.
    for (int i = 0; i < repaints; ++i)
        repaint("steady repaint, selected", "target < 30");
    doc.getSelectBuffer()->Clear();
    doc.getScene()->clearSelection();
    for (int i = 0; i < repaints; ++i)
        repaint("steady repaint", "target < 30");
    for (const double step : {1.1, 1.1, 1 / 1.1, 1 / 1.1, 1 / 1.1}) {
        view->scale(step, step);
        repaint(step > 1 ? "repaint after a zoom step in" : "repaint after a zoom step out", "target < 100");
        repaint("steady repaint", "target < 30");
    }
    // Zoomed in on a corner of the drawing.
    view->scale(8, 8);
    view->centerOn(QPointF(100, 100));
    repaint("repaint zoomed in 8x", "target < 100");
    repaint("steady repaint", "target < 30");
    view->scale(1 / 8.0, 1 / 8.0);
    repaint("repaint zoomed back out", "target < 100");
    // Until nothing is pending (at most a second).
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
    repaint("steady repaint", "target < 30");
    // Zoomed in after the drawing was shown for a while, as a user looks
    // before turning the wheel: the canvas may use the time.
    view->scale(1.1, 1.1);
    repaint("repaint after a zoom step in", "target < 100");
    BenchProcess::waitFor([] { return false; }, 1000);
    view->scale(2, 2);
    repaint("repaint zoomed in 2x, 1 s after the last", "target < 100");

    const long hwm = statusKiB("VmHWM:");
    std::printf("memory VmRSS %ld KiB, peak VmHWM %ld KiB: %.1f MB per MB of DXF   target < 25\n",
                statusKiB("VmRSS:"), hwm, hwm / 1024.0 / dxfMb);
    std::printf("  of which before the import %ld KiB (%.1f MB per MB), since %.1f MB per MB\n", before,
                before / 1024.0 / dxfMb, (hwm - before) / 1024.0 / dxfMb);
    if (runsEach == 0)
        return 0;
    return oneCoreAndTwo(path, runsEach);
}
