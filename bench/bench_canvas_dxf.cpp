// The 5 MB DXF of the import benchmark on the canvas: from the start of the
// import to the first painted frame, steady repaints, repaints after a wheel
// step, and the peak memory of the whole process per MB of DXF. Then the
// process binds itself in turn to one core and to two (the core it is on and
// the next one it may use): the import to the first frame on each, with the
// CPU time of all its threads, and the read alone, the file read whole on
// one thread against the same file read in pieces on two cores, with where
// that CPU time goes, and where the CPU time of the import to the first
// frame goes on each: the read, the drawing made from it, the first paint.
// First of all, the whole process against a reference reader: ezdxf writes
// the same entity sequence as a well-formed R2000 file in mm, then, in
// turns, this program is started on it as the application starts (its
// libraries loaded, the canvas shown, the file imported to the first
// painted frame, the process gone) and Python's ezdxf.readfile reads it.
// Every verdict that a shared machine's load can move is decided on the
// median of its rounds, each ratio taken within its round (this program's
// run and the peer's, or one core's and two cores', one just after the
// other), so that a run and the next one agree.
// Usage: bench_canvas_dxf [megabytes] [repaints] [runs of each] [whole-process runs]
//        (default 5 MB, 3 repaints, 7 runs, 9 whole-process runs)
//        bench_canvas_dxf --whole-process FILE   (one import as the program starts, for the comparison)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/services/cpucores.h"
#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "app/services/processend.h"
#include "app/startup.h"
#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"
#include "import/dxf/dxfcfg.h"
#include "import/dxf/dxfreader.h"
#include "objects/cobjvector.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

#include "benchdocument.h"
#include "benchdxf.h"
#include "benchprocess.h"
#include "benchverdict.h"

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

// The first painted frame's target for the cores the process may use (see
// docs/performance.md): the file is read in pieces and the drawing made on
// helpers from two cores on; one core does all of it in turn.
double firstFrameTargetMs(int cores)
{
    return cores <= 1 ? 1500 : 1000;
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
int oneCoreAndTwo(const QString& path, int runs, BenchVerdict& verdict)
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
        verdict.unmeasured("first frame, 2 cores (median)");
        return 0;
    }
    QList<qint64> firstOne, firstTwo, readOne, readTwo;
    std::vector<double> cpuOne, cpuTwo;
    std::vector<double> plan, first, others, replay, last, wait;
    StepSamples stepsOne, stepsTwo;
    int pieces = 1;
    for (int i = 0; i < runs; ++i) {
        // Which goes first turns from round to round: what the machine
        // does between the two runs of a round weighs on both alike.
        for (const bool second : {false, true}) {
            const bool two = second != (i % 2 == 1);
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
    const qint64 twoMed = median(firstTwo);
    // Each ratio is taken in its round, one core's run beside two cores'
    // run just after it, and decided on the median of the rounds: a load
    // that comes and goes moves both runs of a round alike.
    std::vector<double> speedUps, cpuRatios, readRatios;
    for (int i = 0; i < runs; ++i) {
        const size_t k = size_t(i);
        speedUps.push_back(double(firstOne.at(i)) / std::max<qint64>(1, firstTwo.at(i)));
        cpuRatios.push_back(cpuTwo[k] / std::max(1.0, cpuOne[k]));
        readRatios.push_back(stepsTwo.read[k] / std::max(1.0, stepsOne.read[k]));
    }
    const double speedUp = medianOf(speedUps);
    const double cpuRatio = medianOf(cpuRatios);
    const double readRatio = medianOf(readRatios);
    auto range = [](const std::vector<double>& v) {
        return QStringLiteral("%1-%2").arg(*std::min_element(v.begin(), v.end()), 0, 'f', 2)
            .arg(*std::max_element(v.begin(), v.end()), 0, 'f', 2).toLatin1();
    };
    std::printf("one core (%d) and two (%d, %d), in turn, %d runs each; load average %s\n", here, here, other, runs,
                BenchProcess::loadAverage().constData());
    std::printf("  import to the first frame, 1 core         %s, all threads' cpu median %5.0f ms\n",
                spread(firstOne).constData(), medianOf(cpuOne));
    std::printf("  import to the first frame, 2 cores        %s, all threads' cpu median %5.0f ms\n",
                spread(firstTwo).constData(), medianOf(cpuTwo));
    std::printf("  first frame, 1 core over 2 cores          median of the rounds %.2f (%s)\n", speedUp,
                range(speedUps).constData());
    std::printf("  all threads' cpu, 2 cores over 1 core     median of the rounds %.2f (%s)\n", cpuRatio,
                range(cpuRatios).constData());
    std::printf("  the read alone, 1 core: read whole        %s, cpu median %5.0f ms\n", spread(readOne).constData(),
                medianOf(stepsOne.read));
    std::printf("  the read alone, 2 cores: in %d pieces      %s, all threads' cpu median %5.0f ms\n", pieces,
                spread(readTwo).constData(), medianOf(stepsTwo.read));
    std::printf("  its cpu over the read whole on one thread median of the rounds %.2f (%s)\n", readRatio,
                range(readRatios).constData());
    std::printf("    of which (medians, ms of cpu): finding the cuts %.0f, the first piece here %.0f, the other"
                " pieces on helpers %.0f, their reports made here %.0f, what follows the entities %.0f;"
                " waited for the helpers %.0f ms\n",
                medianOf(plan), medianOf(first), medianOf(others), medianOf(replay), medianOf(last), medianOf(wait));
    std::printf("    the rest of the read (the file read in, its codec, the declared counts checked): %.0f ms\n",
                medianOf(stepsTwo.read) - medianOf(plan) - medianOf(first) - medianOf(others) - medianOf(replay)
                    - medianOf(last));
    printSteps(stepsOne, stepsTwo);
    verdict.below("first frame, 2 cores (median)", double(twoMed), 1000, "ms");
    // No slower on two cores than on one.
    verdict.atLeast("first frame, 1 core over 2 cores (median)", speedUp, 1.0, "x");
    verdict.below("all threads' cpu, 2 cores over 1 core (median)", cpuRatio, 1.2, "x");
    verdict.below("read in pieces' cpu over the read whole (median)", readRatio, 1.2, "x");
    return 0;
}

// The benchmark drawing's entity sequence written by ezdxf itself: a
// well-formed R2000 DXF in mm (handles, subclass markers, header, tables)
// that ezdxf.readfile reads strictly. Arguments: entities, output file.
constexpr const char* kEzdxfDrawing = R"(import sys, ezdxf
N, out = int(sys.argv[1]), sys.argv[2]
doc = ezdxf.new("R2000")
doc.units = 4
blk = doc.blocks.new("MARK")
for i in range(6):
    blk.add_line((i * 0.5, 0), (i * 0.5 + 0.4, 0.4))
blk.add_circle((1, 1), 0.6)
msp = doc.modelspace()
for n in range(N):
    x, y = float((n * 37) % 90), float((n * 53) % 90)
    k = n % 8
    if k in (0, 1):
        msp.add_line((x, y), (x + 3, y + 1))
    elif k == 2:
        msp.add_arc((x, y), 1 + n % 5, float(n % 360), float((n * 7) % 360))
    elif k == 3:
        msp.add_circle((x, y), 0.5 + n % 3)
    elif k == 4:
        msp.add_lwpolyline([(x, y, 0, 0, 0.4), (x + 4, y, 0, 0, 0), (x + 4, y + 3, 0, 0, -0.3), (x, y + 3, 0, 0, 0)],
                           format="xyseb", close=True)
    elif k == 5:
        msp.add_blockref("MARK", (x, y), dxfattribs={"rotation": float(n % 360)})
    elif k == 6:
        if n % 64 == 6:
            msp.add_open_spline([(x + j * 2, y + (j % 2) * 3, 0) for j in range(4)], degree=3,
                                knots=[0, 0, 0, 0, 1, 1, 1, 1])
        else:
            msp.add_ellipse((x, y), major_axis=(3, 1), ratio=0.5, start_param=0, end_param=6.2831853)
    else:
        if n % 256 == 7:
            msp.add_text("Serial 0042", dxfattribs={"height": 2.0, "insert": (x, y)})
        else:
            msp.add_point((x, y))
doc.saveas(out)
)";
// ezdxf as Debian installs it (python3-ezdxf), whatever python3 is first
// on the PATH.
constexpr const char* kPython = "/usr/bin/python3";
// 43000 entities make about 5 MB.
constexpr int kEzdxfEntities = 43000;

double monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// One process from its start to its end: wall-clock ms and the CPU time of
// all its threads; ms < 0 when it failed.
struct ProcessRun
{
    double ms = -1;
    double cpuMs = 0;
    QByteArray out;   // what it printed
};

ProcessRun runProcess(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2];
    ProcessRun r;
    if (pipe(pipeFds) != 0)
        return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The child reports its steps against the moment it was started.
    const double start = monotonicMs();
    qputenv("BEAMDESK_BENCH_STARTED_MS", QByteArray::number(start, 'f', 3));
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return r;
    }
    char buf[4096];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;)
        r.out.append(buf, int(n));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return r;
    r.ms = monotonicMs() - start;
    r.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
              + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return r;
}

// Milliseconds since the parent started this process (its steps); -1
// when not started by it.
double sinceStarted()
{
    bool ok = false;
    const double started = qEnvironmentVariable("BEAMDESK_BENCH_STARTED_MS").toDouble(&ok);
    return ok ? monotonicMs() - started : -1;
}

// One import as the program starts and is used: main's first steps, the
// canvas shown, the file imported to the first painted frame. Prints when
// each step ended, ms since the process was started.
int wholeProcessImport(int argc, char* argv[], const QString& path)
{
    // main is entered once: the application no longer starts itself again
    // for the heap (the step stays in the line, 0 ms long).
    const double entered = sinceStarted();
    const double heap = entered;
    QApplication app(argc, argv);
    const double application = sinceStarted();
    DxfCfg::getInstance()->m_fArcTolerance = 19.66f;
    DxfCfg::getInstance()->m_bHatchToPath = true;
    Document doc;
    BenchDocument::setUp(doc);
    MyGraphicsView* view = BenchDocument::showCanvas(doc);
    QImage img(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view->viewport()->render(&img);
    const double canvas = sinceStarted();
    Steps steps;
    if (!importDrawing(doc, path, &steps))
        return 1;
    const double imported = sinceStarted();
    view->viewport()->render(&img);
    const double painted = sinceStarted();
    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %ld\n", entered, heap, application, canvas, imported, painted,
                statusKiB("VmHWM:"));
    std::fflush(stdout);
    // The program's end as Startup::run makes it: the windows and the engine
    // go once all is written.
    ProcessEnd::begin();
    return 0;
}

// The whole process against ezdxf.readfile on the same file, in turns.
void againstEzdxf(const QString& dir, int runs, BenchVerdict& verdict)
{
    const int cores = CpuCores::usable();
    // 2 cores and fewer against 4 and more.
    const double target = cores >= 4 ? 0.10 : 0.14;
    char what[96];
    std::snprintf(what, sizeof what, "whole process over ezdxf.readfile, %d cores", cores);
    const std::string file = (dir + QStringLiteral("/ez.dxf")).toStdString();
    if (runProcess({kPython, "-c", kEzdxfDrawing, std::to_string(kEzdxfEntities), file}).ms < 0) {
        std::printf("no ezdxf (Debian's python3-ezdxf) to write the reference file\n");
        verdict.unmeasured(what);
        return;
    }
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    std::vector<double> ours, theirs, ratios, importRatios, oursCpu, theirsCpu;
    std::vector<double> steps[7];
    for (int i = 0; i < runs; ++i) {
        // This program and the peer in turn, which first turning each round.
        ProcessRun a, b;
        const auto ourRun = [&] { a = runProcess({self, "--whole-process", file}); };
        const auto theirRun = [&] {
            b = runProcess({kPython, "-c", "import ezdxf,sys; ezdxf.readfile(sys.argv[1])", file});
        };
        if (i % 2 == 0) {
            ourRun();
            theirRun();
        } else {
            theirRun();
            ourRun();
        }
        if (a.ms < 0 || b.ms < 0) {
            std::printf("whole process: a run failed (ours %s, ezdxf %s)\n", a.ms < 0 ? "failed" : "ok",
                        b.ms < 0 ? "failed" : "ok");
            verdict.unmeasured(what);
            return;
        }
        ours.push_back(a.ms);
        theirs.push_back(b.ms);
        ratios.push_back(a.ms / b.ms);
        oursCpu.push_back(a.cpuMs);
        theirsCpu.push_back(b.cpuMs);
        const QList<QByteArray> marks = a.out.trimmed().split(' ');
        for (int k = 0; k < 7 && k < marks.size(); ++k)
            steps[k].push_back(marks.at(k).toDouble());
        // The process to its drawing imported (canvas shown, no frame yet).
        if (marks.size() > 4)
            importRatios.push_back(marks.at(4).toDouble() / b.ms);
    }
    std::printf("whole process, %s (%.1f MB, %d entities, R2000 in mm written by ezdxf), %d cores, %d runs in turns;"
                " load average %s\n",
                file.c_str(), QFileInfo(QString::fromStdString(file)).size() / 1048576.0, kEzdxfEntities, cores, runs,
                BenchProcess::loadAverage().constData());
    std::printf("  this program, start to exit   median %6.0f ms (%.0f-%.0f), cpu %5.0f ms, peak %.0f KiB\n",
                medianOf(ours), *std::min_element(ours.begin(), ours.end()),
                *std::max_element(ours.begin(), ours.end()), medianOf(oursCpu), medianOf(steps[6]));
    std::printf("  ezdxf.readfile, start to exit median %6.0f ms (%.0f-%.0f), cpu %5.0f ms\n", medianOf(theirs),
                *std::min_element(theirs.begin(), theirs.end()), *std::max_element(theirs.begin(), theirs.end()),
                medianOf(theirsCpu));
    const double m[6] = {medianOf(steps[0]), medianOf(steps[1]), medianOf(steps[2]),
                         medianOf(steps[3]), medianOf(steps[4]), medianOf(steps[5])};
    std::printf("  where this program's time goes (medians, ms): started to main %.0f, to main again (the heap's"
                " start over, none now) %.0f, the application %.0f, the empty canvas shown %.0f, the file imported %.0f,"
                " its first frame %.0f, the process gone %.0f\n",
                m[0], m[1] - m[0], m[2] - m[1], m[3] - m[2], m[4] - m[3], m[5] - m[4], medianOf(ours) - m[5]);
    std::printf("  ratios, in turn: ");
    for (const double r : ratios)
        std::printf(" %.3f", r);
    std::printf("\n  the process to its drawing imported over ezdxf.readfile, median of the rounds %.3f, in turn:",
                medianOf(importRatios));
    for (const double r : importRatios)
        std::printf(" %.3f", r);
    std::printf("\n");
    verdict.below(what, medianOf(ratios), target, "x");
    // On fewer than four cores the import itself is held to a tenth of
    // the peer's read, the canvas shown before it counted, its frame not.
    if (cores < 4) {
        char imported[96];
        std::snprintf(imported, sizeof imported, "process to its drawing imported over ezdxf.readfile, %d cores", cores);
        verdict.below(imported, medianOf(importRatios), 0.10, "x");
    }
}

} // namespace

int main(int argc, char* argv[])
{
    Startup::prepareProcess();   // as the application starts
    HugePages::endHeapAhead();   // and its start-up is over
    if (argc > 2 && qstrcmp(argv[1], "--whole-process") == 0)
        return wholeProcessImport(argc, argv, QString::fromLocal8Bit(argv[2]));

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const int repaints = argc > 2 ? qMax(1, atoi(argv[2])) : 3;
    const int runsEach = argc > 3 ? qMax(0, atoi(argv[3])) : 7;
    const int wholeRuns = argc > 4 ? qMax(0, atoi(argv[4])) : 9;
    BenchVerdict verdict;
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
    std::printf("%-40s %6lld ms (cpu %5.0f ms, all threads %5.0f ms)\n", "import to the first painted frame",
                (long long)firstMs, firstCpu, firstAll);

    // The slowest of each kind of repaint, against its target.
    qint64 slowestSteady = 0, slowestZoom = 0;
    auto repaint = [&](const char* what, bool steady) {
        t.restart();
        const double c = threadCpuMs();
        const double all = processCpuMs();
        vp->render(&img);
        const qint64 ms = t.elapsed();
        qint64& slowest = steady ? slowestSteady : slowestZoom;
        slowest = std::max(slowest, ms);
        std::printf("%-40s %6lld ms (cpu %5.0f ms, all threads %5.0f ms)\n", what, (long long)ms,
                    threadCpuMs() - c, processCpuMs() - all);
    };
    // With the drawing selected (as after the import) and without.
    for (int i = 0; i < repaints; ++i)
        repaint("steady repaint, selected", true);
    doc.getSelectBuffer()->Clear();
    doc.getScene()->clearSelection();
    for (int i = 0; i < repaints; ++i)
        repaint("steady repaint", true);
    for (const double step : {1.1, 1.1, 1 / 1.1, 1 / 1.1, 1 / 1.1}) {
        view->scale(step, step);
        repaint(step > 1 ? "repaint after a zoom step in" : "repaint after a zoom step out", false);
        repaint("steady repaint", true);
    }
    // Zoomed in on a corner of the drawing.
    view->scale(8, 8);
    view->centerOn(QPointF(100, 100));
    repaint("repaint zoomed in 8x", false);
    repaint("steady repaint", true);
    view->scale(1 / 8.0, 1 / 8.0);
    repaint("repaint zoomed back out", false);
    // Until nothing is pending (at most a second).
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
    repaint("steady repaint", true);
    // Zoomed in after the drawing was shown for a while, as a user looks
    // before turning the wheel: the canvas may use the time.
    view->scale(1.1, 1.1);
    repaint("repaint after a zoom step in", false);
    BenchProcess::waitFor([] { return false; }, 1000);
    view->scale(2, 2);
    repaint("repaint zoomed in 2x, 1 s after the last", false);

    const long hwm = statusKiB("VmHWM:");
    std::printf("memory VmRSS %ld KiB, peak VmHWM %ld KiB: %.1f MB per MB of DXF (%d cores)\n", statusKiB("VmRSS:"),
                hwm, hwm / 1024.0 / dxfMb, CpuCores::usable());
    std::printf("  of which before the import %ld KiB (%.1f MB per MB), since %.1f MB per MB\n", before,
                before / 1024.0 / dxfMb, (hwm - before) / 1024.0 / dxfMb);
    const int cores = CpuCores::usable();
    // The first frame decided on the median of rounds, the first import's
    // and more on fresh canvases (after the peak above: each holds the
    // drawing again while the first one is still shown).
    QList<qint64> firstRounds{firstMs};
    for (int i = 1; i < std::max(1, runsEach); ++i) {
        const qint64 ms = importToFirstFrame(path);
        if (ms < 0) {
            std::printf("import FAILED\n");
            return 1;
        }
        firstRounds.append(ms);
    }
    std::printf("%-40s %s over %d rounds\n", "import to the first painted frame", spread(firstRounds).constData(),
                firstRounds.size());
    char firstWhat[64];
    std::snprintf(firstWhat, sizeof firstWhat, "import to the first painted frame, %d core%s", cores,
                  cores == 1 ? "" : "s");
    verdict.below(firstWhat, double(median(firstRounds)), firstFrameTargetMs(cores), "ms");
    verdict.below("steady repaint, slowest", double(slowestSteady), 30, "ms");
    verdict.below("repaint after a zoom step, slowest", double(slowestZoom), 100, "ms");
    verdict.below("peak memory per MB of DXF", hwm / 1024.0 / dxfMb, 22, "MB/MB");
    std::fflush(stdout);
    if (wholeRuns > 0)
        againstEzdxf(dir.path(), wholeRuns, verdict);
    if (runsEach > 0 && oneCoreAndTwo(path, runsEach, verdict) != 0)
        verdict.unmeasured("first frame, 1 core and 2 in turn");
    return verdict.exitCode();
}
