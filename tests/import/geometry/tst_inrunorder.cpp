// Runs made on helpers are handed over in their order, each once, a failed
// one made again when it is due, and each let go on the thread that made it,
// soon (not all at the end: a large file's runs would all be held at once);
// on one core and on several, with runs of very different lengths; all of
// them on this thread while an OnThisThread is in scope.
#include <QtTest>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "import/geometry/inrunorder.h"

class TestInRunOrder : public QObject
{
    Q_OBJECT
private slots:
    void handedOverInOrder_data();
    void handedOverInOrder();
};

namespace {
// What a run made: its number, the thread that made it, and a note of the
// thread it was let go on.
struct Made
{
    int run = -1;
    std::thread::id maker;
    std::shared_ptr<std::vector<std::thread::id>> freedOn;
    std::shared_ptr<std::mutex> lock;
    // Runs made and not yet let go, and the most at any one time.
    static std::atomic<int> alive;
    static std::atomic<int> mostAlive;
    Made() = default;
    Made(Made&&) = default;
    Made& operator=(Made&& o)
    {
        release();
        run = o.run;
        maker = o.maker;
        freedOn = std::move(o.freedOn);
        lock = std::move(o.lock);
        o.run = -1;
        return *this;
    }
    ~Made() { release(); }
    void made()
    {
        const int now = ++alive;
        for (int most = mostAlive; now > most && !mostAlive.compare_exchange_weak(most, now);) {
        }
    }
    void release()
    {
        if (run >= 0 && freedOn) {
            --alive;
            const std::lock_guard<std::mutex> hold(*lock);
            freedOn->push_back(std::this_thread::get_id());
            if (std::this_thread::get_id() != maker)
                freedOn->push_back(std::thread::id());   // a wrong thread marks itself
        }
        run = -1;
    }
};

std::atomic<int> Made::alive{0};
std::atomic<int> Made::mostAlive{0};

bool bindTo(int cores, cpu_set_t& before)
{
    if (sched_getaffinity(0, sizeof before, &before) != 0)
        return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    int n = 0;
    for (int c = 0; c < CPU_SETSIZE && n < cores; ++c) {
        if (CPU_ISSET(c, &before)) {
            CPU_SET(c, &set);
            ++n;
        }
    }
    return n == cores && sched_setaffinity(0, sizeof set, &set) == 0;
}
} // namespace

void TestInRunOrder::handedOverInOrder_data()
{
    QTest::addColumn<int>("cores");
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("failEvery");   // 0: none fails
    QTest::addColumn<bool>("onThisThread");
    QTest::newRow("one core") << 1 << 50 << 0 << false;
    QTest::newRow("two cores") << 2 << 300 << 0 << false;
    QTest::newRow("four cores") << 4 << 600 << 0 << false;
    // Two cores, as CI has: one helper, whose failures are made again here.
    QTest::newRow("two cores, some fail on helpers") << 2 << 300 << 7 << false;
    QTest::newRow("four cores, some fail on helpers") << 4 << 300 << 7 << false;
    QTest::newRow("one run") << 2 << 1 << 0 << false;
    QTest::newRow("four cores, on this thread alone") << 4 << 300 << 0 << true;
}

void TestInRunOrder::handedOverInOrder()
{
    QFETCH(int, cores);
    QFETCH(int, runs);
    QFETCH(int, failEvery);
    QFETCH(bool, onThisThread);
    cpu_set_t before;
    if (!bindTo(cores, before))
        QSKIP("not that many cores here");
    const std::thread::id here = std::this_thread::get_id();
    auto freedOn = std::make_shared<std::vector<std::thread::id>>();
    auto lock = std::make_shared<std::mutex>();
    std::vector<std::atomic<int>> made(static_cast<size_t>(runs));
    std::vector<int> order;
    Made::alive = 0;
    Made::mostAlive = 0;
    std::unique_ptr<DxfRuns::OnThisThread> alone;
    if (onThisThread)
        alone = std::make_unique<DxfRuns::OnThisThread>();
    DxfRuns::inRunOrder<Made>(
        runs,
        [&](int k, Made& out) {
            // A failure is the helper's: the run made again here succeeds.
            if (failEvery > 0 && k % failEvery == 3 && std::this_thread::get_id() != here)
                throw std::runtime_error("no memory");
            ++made[size_t(k)];
            // Some runs take far longer than others.
            if (k % 13 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            out.run = k;
            out.maker = std::this_thread::get_id();
            out.freedOn = freedOn;
            out.lock = lock;
            out.made();
        },
        [&](const Made& out) {
            order.push_back(out.run);
            if (onThisThread)
                QCOMPARE(out.maker, here);
        });
    alone.reset();
    QVERIFY(!DxfRuns::OnThisThread::active());
    sched_setaffinity(0, sizeof before, &before);

    QCOMPARE(int(order.size()), runs);
    for (int k = 0; k < runs; ++k) {
        QCOMPARE(order[size_t(k)], k);
        QCOMPARE(made[size_t(k)].load(), 1);
    }
    // Every run let go, each on its maker's thread.
    QCOMPARE(int(freedOn->size()), runs);
    QVERIFY(std::find(freedOn->begin(), freedOn->end(), std::thread::id()) == freedOn->end());
    // At most those in flight, the one handed over and those on their way
    // back to a maker still busy with its next: a few windows' worth
    // whatever the number of runs, not the runs all held until the end.
    QVERIFY2(Made::mostAlive <= 8 * DxfRuns::kMostRunsAhead, qPrintable(QString::number(Made::mostAlive)));
}

QTEST_APPLESS_MAIN(TestInRunOrder)
#include "tst_inrunorder.moc"
