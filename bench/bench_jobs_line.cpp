// A whole job over a serial line of 921600 baud (8N1: 92160 bytes per
// second): the records go through EditObjectView::streamMarkList to the
// simulated machine, which throttles both directions to the line's speed and
// runs on a thread of its own, as a machine runs beside the program. The
// marking page's progress poll runs every 100 ms, as it does while a job runs.
//
// Counted where the machine takes the bytes in: the bytes per second over
// the whole job (from the call until the machine holds the job's last byte),
// the line's busy share beside the target, records per second, and where the
// line stood idle: before the first block, after each kind of command while
// its answer was awaited, split into the machine's answer, our turn-round
// (answer in, next frame written) and the line's start on the next frame.
// Targets: the line busy at least 96% of the whole job, and the simulated
// line holding for every frame: none taken in before its bytes could have
// crossed, no answer crossing faster than the line carries.
//
// Arguments: [records (100000)] [--real-time]: the machine marks at the
// speed of the job instead of as fast as it can.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include "app/services/cpucores.h"
#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "app/startup.h"
#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "jobs/records/markdata.h"
#include "jobs/records/markopcodes.h"
#include "jobs/pens/penfiles.h"
#include "link/linkids.h"
#include "link/serialcontrol.h"
#include "tools/machine-sim/machinesim.h"

#include "benchprocess.h"
#include "benchverdict.h"

namespace {

constexpr int kBaud = 921600;
constexpr double kLineBytesPerSec = kBaud / 10.0; // 8N1: ten bits a byte
constexpr double kTarget = 0.96;

struct LineEvent
{
    qint64 ns;   // on the benchmark's clock
    qint64 upTo; // bytes through this event, counted from the machine's start
};

// What crossed the line, recorded on the machine's thread as it happened.
class LineRecord
{
public:
    void add(bool in, qint64 ns, int bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        qint64& total = in ? m_inTotal : m_outTotal;
        total += bytes;
        (in ? m_in : m_out).push_back({ns, total});
    }
    // Bytes that reached the machine, before its line held them back.
    void arrived(qint64 ns, int bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_arrivedTotal += bytes;
        m_arrived.push_back({ns, m_arrivedTotal});
    }
    std::vector<LineEvent> arrivals() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrived;
    }
    qint64 inTotal() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_inTotal;
    }
    std::vector<LineEvent> events(bool in) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return in ? m_in : m_out;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<LineEvent> m_in;
    std::vector<LineEvent> m_out;
    std::vector<LineEvent> m_arrived;
    qint64 m_arrivedTotal = 0;
    qint64 m_inTotal = 0;
    qint64 m_outTotal = 0;
};

// One frame the program wrote.
struct Written
{
    qint64 ns;
    QByteArray payload;
    qint64 wireBytes; // the framed size on the line
};

qint64 wireSize(const QByteArray& payload)
{
    // PKCS#7 always pads, by a whole block when the payload fills its last.
    return (payload.size() / 16 + 1) * 16 + 7;
}

bool isMarkBlock(const QByteArray& p)
{
    return p.size() >= 4 && uchar(p.at(0)) == LinkIds::CLASS_SET_PARAM && uchar(p.at(1)) == LinkIds::PARAM_MARK_DATA;
}

bool isEndBlock(const QByteArray& p)
{
    return isMarkBlock(p) && p.size() == 9 && p.mid(4) == QByteArray(5, char(0xFF));
}

bool isStart(const QByteArray& p)
{
    return p.size() >= 2 && uchar(p.at(0)) == LinkIds::CLASS_CONTROL && uchar(p.at(1)) == LinkIds::CONTROL_START_MARK;
}

QString frameName(const QByteArray& p)
{
    const int cls = uchar(p.at(0));
    const int id = p.size() > 1 ? uchar(p.at(1)) : -1;
    if (isMarkBlock(p)) {
        const int index = (uchar(p.at(2)) << 8) | uchar(p.at(3));
        return QStringLiteral("%1%2").arg(isEndBlock(p) ? QLatin1Char('E') : QLatin1Char('D')).arg(index);
    }
    if (cls == LinkIds::CLASS_GET_PARAM)
        return QStringLiteral("R%1").arg(id);
    if (cls == LinkIds::CLASS_CONTROL)
        return QStringLiteral("C%1").arg(id);
    return QStringLiteral("T%1").arg(id);
}

const char* const kBetweenBlocks = "between data blocks";

// What the waiting after a frame was for.
QString gapKind(const QByteArray& before)
{
    if (isEndBlock(before))
        return QStringLiteral("after the end block");
    if (isMarkBlock(before))
        return QLatin1String(kBetweenBlocks);
    if (isStart(before))
        return QStringLiteral("after the start command");
    if (!before.isEmpty() && uchar(before.at(0)) == LinkIds::CLASS_GET_PARAM)
        return QStringLiteral("after a progress/status read");
    return QStringLiteral("after another command");
}

MarkDataList jobRecords(int n)
{
    // Jumps and marks over the field, the last record the job's end.
    MarkDataList list;
    list.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (i == n - 1)
            list << MarkData(MarkOp::EndOfData, 0, 0);
        else
            list << MarkData(i % 2 ? MarkOp::MarkTo : MarkOp::JumpTo, (i * 37) % 65536, (i * 11) % 65536);
    }
    return list;
}

// The machine on a thread of its own, made there so that its timers are
// that thread's; deleted when the thread ends.
class MachineThread
{
public:
    ~MachineThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    MachineSim* start(const SimOptions& options, LineRecord& line, const QElapsedTimer& clock)
    {
        QObject anchor;
        anchor.moveToThread(&m_thread);
        m_thread.start();
        MachineSim* sim = nullptr;
        bool ok = false;
        QString why;
        QMetaObject::invokeMethod(
            &anchor,
            [&] {
                sim = new MachineSim;
                QObject::connect(&m_thread, &QThread::finished, sim, &QObject::deleteLater);
                QObject::connect(sim, &MachineSim::lineBytesIn, sim,
                                 [&line, &clock](int n) { line.add(true, clock.nsecsElapsed(), n); });
                QObject::connect(sim, &MachineSim::lineBytesOut, sim,
                                 [&line, &clock](int n) { line.add(false, clock.nsecsElapsed(), n); });
                QObject::connect(sim, &MachineSim::lineBytesArrived, sim,
                                 [&line, &clock](int n) { line.arrived(clock.nsecsElapsed(), n); });
                ok = sim->start(options, &why);
                anchor.moveToThread(QCoreApplication::instance()->thread());
            },
            Qt::BlockingQueuedConnection);
        if (!ok) {
            std::printf("simulated machine did not start: %s\n", qPrintable(why));
            return nullptr;
        }
        return sim;
    }

private:
    QThread m_thread;
};

// When byte number b (counted from the machine's start, 1 the first) crossed
// the line: an event hands in the bytes the line carried since the one
// before, the last of them at the event's time.
qint64 byteTime(const std::vector<LineEvent>& events, qint64 b)
{
    const auto it = std::lower_bound(events.begin(), events.end(), b,
                                     [](const LineEvent& e, qint64 v) { return e.upTo < v; });
    if (it == events.end())
        return -1;
    return it->ns - qint64((it->upTo - b) / kLineBytesPerSec * 1e9);
}

struct GapSum
{
    int count = 0;
    double totalMs = 0;
    double machineMs = 0;
    double takeInMs = 0;
    double oursMs = 0;
    double lineMs = 0;
    double maxMs = 0;
};

struct Gap
{
    double atMs;
    QString before;
    QString after;
    double ms;
    double machineMs;
    double oursMs;
    double lineMs;
    double takeInMs; // of machineMs: until it took the last byte in
};

struct JobFrames
{
    std::vector<Written> frames; // the job's, in order
    qint64 t0 = 0;               // the call of streamMarkList
    qint64 inAtStart = 0;        // bytes the machine had taken in before
    qint64 queuedNs = 0;         // streamMarkList returned
};

void printSeconds(const std::vector<LineEvent>& in, const JobFrames& job, qint64 endNs)
{
    std::map<int, qint64> perSecond;
    qint64 last = job.inAtStart;
    for (const LineEvent& e : in) {
        if (e.ns < job.t0 || e.ns > endNs)
            continue;
        perSecond[int((e.ns - job.t0) / 1000000000)] += e.upTo - last;
        last = e.upTo;
    }
    std::printf("bytes the machine took in, second by second (the line is %.0f bytes/s):\n", kLineBytesPerSec);
    for (const auto& s : perSecond) {
        const double span = qMin(1.0, (endNs - job.t0) / 1e9 - s.first);
        std::printf("  %3d s  %8lld bytes  %8.0f bytes/s  %5.1f%%%s\n", s.first, static_cast<long long>(s.second),
                    s.second / span, s.second / span / kLineBytesPerSec * 100.0, span < 1.0 ? "  (part)" : "");
    }
}

// Splits the time the line stood idle by what it waited for; returns the gaps.
std::vector<Gap> findGaps(const std::vector<LineEvent>& in, const std::vector<LineEvent>& out, const JobFrames& job,
                          std::vector<qint64>& lastByteNs)
{
    std::vector<Gap> gaps;
    qint64 offset = job.inAtStart;
    qint64 prevEnd = job.t0;
    qint64 prevTaken = job.t0;
    lastByteNs.clear();
    for (size_t k = 0; k < job.frames.size(); ++k) {
        const Written& w = job.frames[k];
        // The first byte's start on the line; from there the line carries
        // the frame without a break (the machine holds the whole frame), so
        // it ends S bytes' time later. The machine takes the last byte in
        // when its thread wakes for it, which counts as the machine's answer
        // time.
        const qint64 first = byteTime(in, offset + 1) - qint64(1e9 / kLineBytesPerSec);
        const qint64 last = first + qint64(w.wireBytes / kLineBytesPerSec * 1e9);
        const qint64 taken = byteTime(in, offset + w.wireBytes);
        offset += w.wireBytes;
        lastByteNs.push_back(last);
        Gap g{(prevEnd - job.t0) / 1e6, k == 0 ? QStringLiteral("(call)") : frameName(job.frames[k - 1].payload),
              frameName(w.payload), (first - prevEnd) / 1e6, 0, 0, 0, 0};
        if (k == 0) {
            g.oursMs = (w.ns - job.t0) / 1e6;
        } else {
            // The answer to the frame before: the machine's first reply
            // bytes after that frame's last byte.
            qint64 answer = -1;
            for (const LineEvent& e : out) {
                if (e.ns >= prevEnd) {
                    answer = e.ns;
                    break;
                }
            }
            answer = answer < 0 ? w.ns : qMin(answer, w.ns);
            g.machineMs = (answer - prevEnd) / 1e6;
            g.takeInMs = qBound(0.0, (prevTaken - prevEnd) / 1e6, g.machineMs);
            g.oursMs = (w.ns - answer) / 1e6;
        }
        g.lineMs = (first - w.ns) / 1e6;
        gaps.push_back(g);
        prevEnd = last;
        prevTaken = taken;
    }
    return gaps;
}

GapSum sumOf(const std::vector<Gap>& gaps, const std::function<bool(size_t)>& which)
{
    GapSum s;
    for (size_t k = 0; k < gaps.size(); ++k) {
        if (!which(k))
            continue;
        ++s.count;
        s.totalMs += gaps[k].ms;
        s.machineMs += gaps[k].machineMs;
        s.takeInMs += gaps[k].takeInMs;
        s.oursMs += gaps[k].oursMs;
        s.lineMs += gaps[k].lineMs;
        s.maxMs = qMax(s.maxMs, gaps[k].ms);
    }
    return s;
}

void printSum(const char* name, const GapSum& s, double windowMs)
{
    std::printf("  %-30s %5d %8.1f %6.2f%% %7.2f %7.2f %8.1f %8.1f %8.1f\n", name, s.count, s.totalMs,
                s.totalMs / windowMs * 100.0, s.count ? s.totalMs / s.count : 0.0, s.maxMs, s.machineMs, s.oursMs,
                s.lineMs);
}

// The idle time by what the line waited for, and a timeline of the gaps.
GapSum printGaps(const std::vector<Gap>& gaps, const JobFrames& job, double windowMs)
{
    const auto kindOf = [&](size_t k) {
        // From the call of streamMarkList to its first block on the line.
        return k == 0 ? QStringLiteral("before the first block") : gapKind(job.frames[k - 1].payload);
    };
    std::map<QString, bool> kinds;
    for (size_t k = 0; k < gaps.size(); ++k)
        kinds[kindOf(k)] = true;
    std::printf("where the line stood idle (machine: from a frame's last byte until its answer had crossed the line; "
                "ours: from then to our next frame written; line: from then to its first byte taken in):\n");
    std::printf("  %-30s %5s %8s %7s %7s %7s %8s %8s %8s\n", "", "count", "idle ms", "share", "mean", "max",
                "machine", "ours", "line");
    for (const auto& kind : kinds)
        printSum(qPrintable(kind.first), sumOf(gaps, [&](size_t k) { return kindOf(k) == kind.first; }), windowMs);
    const GapSum all = sumOf(gaps, [](size_t) { return true; });
    printSum("all", all, windowMs);

    // Every wait that is not between two data blocks, and the five longest
    // of those that are.
    std::vector<size_t> between;
    for (size_t k = 1; k < gaps.size(); ++k) {
        if (kindOf(k) == QLatin1String(kBetweenBlocks))
            between.push_back(k);
    }
    std::sort(between.begin(), between.end(), [&](size_t a, size_t b) { return gaps[a].ms > gaps[b].ms; });
    std::vector<bool> shown(gaps.size(), true);
    for (size_t i = 0; i < between.size(); ++i)
        shown[between[i]] = i < 5;
    std::printf("timeline of the gaps (all but the shorter waits between data blocks), ms from the call:\n");
    for (size_t k = 0; k < gaps.size(); ++k) {
        const Gap& g = gaps[k];
        if (shown[k])
            std::printf("  %8.1f  %-6s -> %-6s  %6.2f ms idle  (machine %5.2f, ours %5.2f, line %5.2f)\n", g.atMs,
                        qPrintable(g.before), qPrintable(g.after), g.ms, g.machineMs, g.oursMs, g.lineMs);
    }
    return all;
}

// The job's frames: from the call on, through the end block and a start
// command that follows it.
bool takeJobFrames(const std::vector<Written>& all, size_t from, JobFrames& job)
{
    bool started = false;
    for (size_t i = from; i < all.size(); ++i) {
        const QByteArray& p = all[i].payload;
        job.frames.push_back(all[i]);
        started = started || isStart(p);
        if (isEndBlock(p)) {
            if (started)
                return true;
            for (size_t j = i + 1; j < all.size(); ++j) {
                job.frames.push_back(all[j]);
                if (isStart(all[j].payload))
                    return true;
            }
            return false;
        }
    }
    return false;
}

QByteArray cpuModel()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("model name"))
                return line.mid(line.indexOf(':') + 1).trimmed();
        }
    }
    return "?";
}

bool connectTo(EditObjectView& view, ParamManage& pm, MachineSim* sim)
{
    pm.setParam(QLatin1String(LinkKeys::kTcpPort), double(sim->tcpPort()));
    SerialControl* link = view.getSerialControl();
    link->setCommniType(SerialControl::COMMNI_TCP);
    view.setCurDev(sim->name(), QStringLiteral("127.0.0.1"));
    return BenchProcess::waitFor([&] { return link->getStatus() == 1 && link->getCurWaitSendData() == 0; }, 10000);
}

// Runs the event loop (as the program's own loop runs, sleeping between
// events) until done() holds or ms have passed.
bool runUntil(const std::function<bool()>& done, int ms)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    check.start(10);
    loop.exec();
    return done();
}

// Frames the machine took in, and so could answer, before their bytes could
// have crossed the line. A frame starts to cross when its first byte has
// reached the machine or the frame before has crossed, whichever is later
// (both taken from the arrivals, stamped before the machine's line holds the
// bytes), and has crossed its size's time later; the event that hands in its
// last byte must not come sooner. Prints, by frame size, the shortest time
// from the start so found to that event.
int framesTakenInEarly(const std::vector<LineEvent>& in, const std::vector<LineEvent>& arrived, const JobFrames& job)
{
    const auto eventWith = [](const std::vector<LineEvent>& events, qint64 byte) {
        return std::lower_bound(events.begin(), events.end(), byte,
                                [](const LineEvent& e, qint64 v) { return e.upTo < v; });
    };
    int early = 0;
    std::map<qint64, double> shortestMs; // by the frame's size on the line
    qint64 offset = job.inAtStart;
    double crossedNs = 0; // when the frame before had crossed
    for (const Written& w : job.frames) {
        const auto first = eventWith(arrived, offset + 1);
        offset += w.wireBytes;
        const auto taken = eventWith(in, offset);
        if (first == arrived.end() || taken == in.end())
            break;
        const double startNs = qMax(double(first->ns), crossedNs);
        crossedNs = startNs + w.wireBytes / kLineBytesPerSec * 1e9;
        // 2 us for the machine's clock, which counts whole microseconds.
        if (taken->ns + 2000 < crossedNs)
            ++early;
        const double ms = (taken->ns - startNs) / 1e6;
        const auto s = shortestMs.find(w.wireBytes);
        if (s == shortestMs.end() || ms < s->second)
            shortestMs[w.wireBytes] = ms;
    }
    std::printf("shortest time from a frame's start on the line to its last byte taken in, by its size:\n");
    for (const auto& f : shortestMs)
        std::printf("  %6lld bytes  %8.3f ms  (the line %.3f ms)\n", static_cast<long long>(f.first), f.second,
                    f.first / kLineBytesPerSec * 1000.0);
    return early;
}

// Answers that crossed the line faster than it carries: what the machine
// handed on after taking a frame in, up to the program's next frame, cannot
// have crossed sooner than its size's time after that frame was taken in
// (nothing of it was on its way before: what had crossed by then was handed
// on by then). Prints the shortest answer time of each answer size.
int answersFasterThanTheLine(const std::vector<LineEvent>& in, const std::vector<LineEvent>& out,
                             const JobFrames& job)
{
    int fast = 0;
    std::map<qint64, double> shortestMs; // by the answer's bytes
    qint64 offset = job.inAtStart;
    for (size_t k = 0; k < job.frames.size(); ++k) {
        offset += job.frames[k].wireBytes;
        const auto taken = std::lower_bound(in.begin(), in.end(), offset,
                                            [](const LineEvent& e, qint64 v) { return e.upTo < v; });
        if (taken == in.end())
            break;
        const qint64 until = k + 1 < job.frames.size() ? job.frames[k + 1].ns : std::numeric_limits<qint64>::max();
        qint64 before = 0; // bytes handed on when the frame was taken in
        const LineEvent* last = nullptr;
        for (const LineEvent& e : out) {
            if (e.ns <= taken->ns)
                before = e.upTo;
            else if (e.ns <= until)
                last = &e;
            else
                break;
        }
        if (!last)
            continue;
        const qint64 bytes = last->upTo - before;
        const double ms = (last->ns - taken->ns) / 1e6;
        // 20 us for the two stamps, taken on the machine's thread just after it acted.
        if (ms + 0.020 < bytes / kLineBytesPerSec * 1000.0)
            ++fast;
        const auto s = shortestMs.find(bytes);
        if (s == shortestMs.end() || ms < s->second)
            shortestMs[bytes] = ms;
    }
    std::printf("shortest time from a frame taken in to its answer handed on, by the answer's bytes:\n");
    for (const auto& f : shortestMs)
        std::printf("  %6lld bytes  %8.3f ms  (the line %.3f ms)\n", static_cast<long long>(f.first), f.second,
                    f.first / kLineBytesPerSec * 1000.0);
    return fast;
}

// Prints the figures of the job; returns the line's busy share.
double report(const LineRecord& line, const JobFrames& job, int records, bool realTime)
{
    const std::vector<LineEvent> in = line.events(true);
    const std::vector<LineEvent> out = line.events(false);
    std::vector<qint64> lastByteNs;
    const std::vector<Gap> gaps = findGaps(in, out, job, lastByteNs);
    const qint64 endNs = lastByteNs.back();
    qint64 bytes = 0;
    for (const Written& w : job.frames)
        bytes += w.wireBytes;
    const double windowMs = (endNs - job.t0) / 1e6;
    const double busyMs = bytes / kLineBytesPerSec * 1000.0;
    const double share = busyMs / windowMs;

    std::printf("%d records in %zu frames, %lld bytes on the line, %s machine, %d baud (%.0f bytes/s)\n", records,
                job.frames.size(), static_cast<long long>(bytes), realTime ? "real-time" : "as-fast-as-it-can", kBaud,
                kLineBytesPerSec);
    std::printf("streamMarkList queued the job in %.1f ms\n", (job.queuedNs - job.t0) / 1e6);
    printSeconds(in, job, endNs);
    const GapSum idle = printGaps(gaps, job, windowMs);
    std::printf("whole job: %.1f ms, %.0f bytes/s, %.0f records/s; line busy %.1f%%  [target >= %.0f%%] %s\n",
                windowMs, bytes / (windowMs / 1000.0), records / (windowMs / 1000.0), share * 100.0, kTarget * 100.0,
                share >= kTarget ? "ok" : "LOW");
    // What one command at a time costs whatever we do: every frame waits
    // for the machine's answer, which itself crosses the line (an
    // acknowledgement is 21 bytes).
    const int answers = int(job.frames.size()) - 1;
    const double answerLineMs = answers * 21 / kLineBytesPerSec * 1000.0;
    std::printf("the machine's answers: %.1f ms (%.2f%%): until it took a frame's last byte in %.1f ms, "
                "from then until the answer had crossed the line %.1f ms, of that the answers' own bytes at least %.1f ms\n",
                idle.machineMs, idle.machineMs / windowMs * 100.0, idle.takeInMs, idle.machineMs - idle.takeInMs,
                answerLineMs);
    std::printf("ours %.1f ms (%.2f%%), the line's start %.1f ms (%.2f%%)\n", idle.oursMs,
                idle.oursMs / windowMs * 100.0, idle.lineMs, idle.lineMs / windowMs * 100.0);
    std::printf("with only the machine's answers to wait for, the line would be busy %.1f%%\n",
                busyMs / (busyMs + idle.machineMs) * 100.0);
    std::printf("machine: %s, %d cores for this process; load average %s\n", cpuModel().constData(),
                CpuCores::usable(), BenchProcess::loadAverage().constData());
    return share;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Startup::prepareProcess();   // as the application starts
    HugePages::endHeapAhead();   // and its start-up is over
    QApplication app(argc, argv);
    int records = 100000;
    bool realTime = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--real-time")
            realTime = true;
        else if (a.toInt() > 0)
            records = a.toInt();
    }
    QTemporaryDir dir;
    ParamManage pm;
    pm.setParamPath(dir.path() + QLatin1Char('/'));
    pm.readParamFromFile();
    GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);

    QElapsedTimer clock;
    clock.start();
    LineRecord line;
    SimOptions options = MachineSim::testOptions();
    options.faults.throttleBaud = kBaud;
    if (realTime)
        options.timeScale = 1;
    MachineThread machine;
    MachineSim* sim = machine.start(options, line, clock);
    if (!sim)
        return 2;

    Document doc;
    doc.setRealSize(1000, 1000, 10000, 10000);
    doc.setDevSize(100, 100);
    doc.setVirSize(65535, 65535);
    EditObjectView view(&doc, &pm);
    for (int i = 0; i < Document::PEN_COUNT; ++i)
        doc.setPenParam(i, PenFiles::defaults());
    if (!connectTo(view, pm, sim)) {
        std::printf("no connection\n");
        return 2;
    }
    SerialControl* link = view.getSerialControl();
    std::vector<Written> written;
    QObject::connect(link, &SerialControl::frameWritten, [&](const QByteArray& p) {
        written.push_back({clock.nsecsElapsed(), p, wireSize(p)});
    });
    // The marking page's progress poll.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] { view.getMarkProgress(); });

    const MarkDataList list = jobRecords(records);
    JobFrames job;
    const size_t from = written.size();
    job.inAtStart = line.inTotal();
    poll.start(100);
    job.t0 = clock.nsecsElapsed();
    if (!view.streamMarkList(list)) {
        std::printf("the job was refused\n");
        return 2;
    }
    job.queuedNs = clock.nsecsElapsed();
    const auto through = [&] {
        JobFrames j;
        if (!takeJobFrames(written, from, j))
            return false;
        qint64 bytes = 0;
        for (const Written& w : j.frames)
            bytes += w.wireBytes;
        return line.inTotal() - job.inAtStart >= bytes;
    };
    if (!runUntil(through, 120000)) {
        std::printf("stalled: %d commands waiting\n", link->getCurWaitSendData());
        return 2;
    }
    poll.stop();
    runUntil([&] { return link->getCurWaitSendData() == 0; }, 10000);
    takeJobFrames(written, from, job);

    const double share = report(line, job, records, realTime);
    const int early = framesTakenInEarly(line.events(true), line.arrivals(), job);
    const int fast = answersFasterThanTheLine(line.events(true), line.events(false), job);
    // The same records in the same order on the wire, byte for byte.
    QByteArray expected;
    for (const MarkData& r : list)
        EditObjectView::appendRecord(expected, r, false);
    QByteArray held;
    QMetaObject::invokeMethod(sim, [&] { held = sim->executor().jobData(); }, Qt::BlockingQueuedConnection);
    const bool same = held == expected;
    std::printf("the machine holds the %d records byte for byte: %s\n", records, same ? "yes" : "NO");
    view.stopMark();
    runUntil([&] { return link->getCurWaitSendData() == 0; }, 10000);
    link->disconnectDev();
    BenchVerdict verdict;
    verdict.atLeast("line busy over the whole job", share * 100.0, kTarget * 100.0, "%");
    // The simulated line holds for every frame: none is taken in, and so
    // none answered, before its bytes could have crossed.
    verdict.below("frames taken in before they could cross the line", early, 1, "");
    verdict.below("answers faster than the line", fast, 1, "");
    if (!same)
        verdict.unmeasured("the job's records on the machine byte for byte");
    return verdict.exitCode();
}
