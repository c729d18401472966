#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/services/cpucores.h"
#include "app/services/spinwait.h"

namespace DxfRuns {

// Runs in flight at most, whatever the cores: each holds what it made
// until it is handed over.
constexpr int kMostRunsAhead = 8;

namespace Detail {

// The helpers, the cells the runs are made into and what the threads wait
// on, for one call of inRunOrder.
template<typename Out, typename Make>
class RunOrder
{
public:
    RunOrder(int runs, int helpers, const Make& make)
        : m_make(make), m_nRuns(runs), m_nHelpers(helpers), m_nAhead(std::min(2 * (helpers + 1), kMostRunsAhead)),
          m_cells(static_cast<size_t>(runs)), m_spent(static_cast<size_t>(helpers + 1)),
          m_sleepers(static_cast<size_t>(helpers + 1))
    {
    }
    RunOrder(const RunOrder&) = delete;
    RunOrder& operator=(const RunOrder&) = delete;

    template<typename Take>
    void run(const Take& take)
    {
        try {
            for (int i = 1; i <= m_nHelpers; ++i)
                m_threads.emplace_back([this, i] { helper(i); });
        } catch (const std::system_error&) {
            // Fewer helpers: those started share the runs; none, this thread.
        }
        try {
            for (int k = 0; k < m_nRuns; ++k)
                takeRun(k, take);
        } catch (...) {
            stop();
            throw;
        }
        stop();
    }

private:
    struct Slot
    {
        Out out;
        bool done = false;
        bool failed = false;
        int maker = 0;   // 0 this thread, 1... the helpers
    };
    // Each thread sleeps on its own condition and is woken only when there
    // is something for it: a helper when a run may begin or when what it
    // made comes back, this thread when the run it waits for is made. A
    // wake-up of every thread at every run costs the helpers more than the
    // runs (each is a system call, and on a virtual machine an interrupt
    // between cores). A thread that runs out of work first keeps its core
    // a little while (a sleeping core is slow to wake), watching `changes`,
    // which moves with everything the threads wait for, always under the lock.
    struct Sleeper
    {
        std::condition_variable wake;
        bool asleep = false;
        bool spinning = false;
    };

    void changed() { m_changes.fetch_add(1, std::memory_order_release); }

    // With the lock held, `me` having found nothing to do: waits, the
    // core kept a while, then asleep, until `changes` moves or wake() is
    // called. Whatever it waited for is to be looked at again.
    void idle(std::unique_lock<std::mutex>& hold, Sleeper& me)
    {
        const unsigned seen = m_changes.load(std::memory_order_relaxed);
        me.spinning = true;
        hold.unlock();
        SpinWait::until([&] { return m_changes.load(std::memory_order_acquire) != seen; });
        hold.lock();
        me.spinning = false;
        if (m_changes.load(std::memory_order_relaxed) != seen)
            return;
        me.asleep = true;
        while (me.asleep && m_changes.load(std::memory_order_relaxed) == seen)
            me.wake.wait(hold);
        me.asleep = false;
    }

    // With the lock held: wakes helper `who` if it sleeps (it has a run to
    // let go), else another sleeping helper, so that a run that may begin
    // finds a maker; none where a helper still watches for it.
    void wakeHelper(int who)
    {
        if (who < 1 || !m_sleepers[size_t(who)].asleep) {
            who = 0;
            for (int i = 1; i <= m_nHelpers; ++i) {
                if (m_sleepers[size_t(i)].spinning)
                    return;
                if (who == 0 && m_sleepers[size_t(i)].asleep)
                    who = i;
            }
        }
        if (who > 0) {
            m_sleepers[size_t(who)].asleep = false;
            m_sleepers[size_t(who)].wake.notify_one();
        }
    }

    // Begins the next run where the window allows one, makes it with the
    // lock let go and leaves it in its cell; false where none may begin.
    bool makeNext(std::unique_lock<std::mutex>& hold, int maker)
    {
        if (m_nNext >= m_nRuns || m_nNext >= m_nTaken + m_nAhead)
            return false;
        const int k = m_nNext++;
        hold.unlock();
        Out out;
        bool failed = false;
        try {
            m_make(k, out);
        } catch (...) {
            failed = true;
            out = Out();
        }
        hold.lock();
        Slot& cell = m_cells[size_t(k)];
        cell.out = std::move(out);
        cell.done = true;
        cell.failed = failed;
        cell.maker = maker;
        changed();
        if (k == m_nTaken && m_sleepers[0].asleep) {
            m_sleepers[0].asleep = false;
            m_sleepers[0].wake.notify_one();
        }
        return true;
    }

    void helper(int me)
    {
        std::vector<Out>& mine = m_spent[size_t(me)];
        Sleeper& self = m_sleepers[size_t(me)];
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            if (!mine.empty()) {
                std::vector<Out> done;
                done.swap(mine);
                hold.unlock();
                done.clear();
                hold.lock();
            } else if (!makeNext(hold, me)) {
                if (m_bClosing)
                    return;
                idle(hold, self);
            }
        }
    }

    // With the lock held: the run last handed over back to its maker, to be
    // let go there; the maker.
    int giveBack()
    {
        if (m_nHandedBy > 0)
            m_spent[size_t(m_nHandedBy)].push_back(std::move(m_handed));
        m_handed = Out();
        const int maker = m_nHandedBy;
        m_nHandedBy = 0;
        return maker;
    }

    // Run k handed to take once it is made, made here meanwhile where a run
    // may begin; made here again where its making failed.
    template<typename Take>
    void takeRun(int k, const Take& take)
    {
        bool failed = false;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            const int maker = giveBack();
            while (!m_cells[size_t(k)].done) {
                if (!makeNext(hold, 0))
                    idle(hold, m_sleepers[0]);
            }
            m_handed = std::move(m_cells[size_t(k)].out);
            m_nHandedBy = m_cells[size_t(k)].maker;
            failed = m_cells[size_t(k)].failed;
            m_nTaken = k + 1;
            changed();
            // One more run may begin; the maker of the one given back
            // frees it first.
            wakeHelper(maker);
        }
        if (failed) {
            m_handed = Out();
            m_nHandedBy = 0;
            m_make(k, m_handed);
        }
        take(m_handed);
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            giveBack();
            m_nNext = m_nRuns;
            m_bClosing = true;
            changed();
            for (int i = 1; i <= m_nHelpers; ++i)
                m_sleepers[size_t(i)].wake.notify_one();
        }
        for (std::thread& t : m_threads)
            t.join();
    }

    const Make& m_make;
    const int m_nRuns;
    const int m_nHelpers;
    const int m_nAhead;
    std::vector<Slot> m_cells;
    // A run handed over goes back to the thread that made it, to be let go
    // there: memory freed on another thread than the one that took it
    // would have the two wait for each other's heap at every free.
    std::vector<std::vector<Out>> m_spent;
    std::vector<Sleeper> m_sleepers;   // [0] is this thread
    std::vector<std::thread> m_threads;
    std::mutex m_lock;
    int m_nNext = 0;
    int m_nTaken = 0;
    bool m_bClosing = false;
    std::atomic<unsigned> m_changes{0};
    // The run last handed over, until it can go back to its maker.
    Out m_handed;
    int m_nHandedBy = 0;
};

} // namespace Detail

// While one is in scope, inRunOrder on this thread makes every run here:
// for work a few runs long, where starting the helpers (a thread each, a
// system call and a stack) costs more than the runs.
class OnThisThread
{
public:
    OnThisThread() : m_bWas(held()) { held() = true; }
    ~OnThisThread() { held() = m_bWas; }
    OnThisThread(const OnThisThread&) = delete;
    OnThisThread& operator=(const OnThisThread&) = delete;
    static bool active() { return held(); }

private:
    static bool& held()
    {
        thread_local bool inScope = false;
        return inScope;
    }
    const bool m_bWas;
};

// What the runs [0, runs) make, made by make(run, out) on helper threads
// and on this one (each into its own list, a few runs ahead at most) and
// handed to take in the order of the runs on this thread. While the run
// due next is still being made by a helper, this thread makes the next one
// nobody has begun instead of waiting: on a core that other programs share,
// a helper that is not running leaves this thread the work, not a wait.
// Made here alone where no helper can be started or an OnThisThread is in
// scope; a run whose making failed is made here again when it is due (its
// failure is then this thread's).
template<typename Out, typename Make, typename Take>
inline void inRunOrder(int runs, const Make& make, const Take& take)
{
    const int helpers = std::max(0, std::min(CpuCores::usable(), 4) - 1);
    if (helpers == 0 || runs < 2 || OnThisThread::active()) {
        for (int k = 0; k < runs; ++k) {
            Out out;
            make(k, out);
            take(out);
        }
        return;
    }
    Detail::RunOrder<Out, Make> order(runs, helpers, make);
    order.run(take);
}

} // namespace DxfRuns
