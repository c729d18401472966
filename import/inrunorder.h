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

// What the runs [0, runs) make, made by make(run, out) on helper threads
// and on this one (each into its own list, a few runs ahead at most) and
// handed to take in the order of the runs on this thread. While the run
// due next is still being made by a helper, this thread makes the next one
// nobody has begun instead of waiting: on a core that other programs share,
// a helper that is not running leaves this thread the work, not a wait.
// Made here alone where no helper can be started; a run whose making failed
// is made here again when it is due (its failure is then this thread's).
template<typename Out, typename Make, typename Take>
inline void inRunOrder(int runs, const Make& make, const Take& take)
{
    const int helpers = std::max(0, std::min(CpuCores::usable(), 4) - 1);
    if (helpers == 0 || runs < 2) {
        for (int k = 0; k < runs; ++k) {
            Out out;
            make(k, out);
            take(out);
        }
        return;
    }
    struct Slot
    {
        Out out;
        bool done = false;
        bool failed = false;
        int maker = 0;   // 0 this thread, 1... the helpers
    };
    std::vector<Slot> cells(static_cast<size_t>(runs));
    // A run handed over goes back to the thread that made it, to be let go
    // there: memory freed on another thread than the one that took it
    // would have the two wait for each other's heap at every free.
    std::vector<std::vector<Out>> spent(static_cast<size_t>(helpers + 1));
    std::mutex lock;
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
    std::vector<Sleeper> sleepers(static_cast<size_t>(helpers + 1));   // [0] is this thread
    int next = 0;
    int taken = 0;
    bool closing = false;
    std::atomic<unsigned> changes{0};
    auto changed = [&] { changes.fetch_add(1, std::memory_order_release); };
    // With the lock held, `me` having found nothing to do: waits, the
    // core kept a while, then asleep, until `changes` moves or wake() is
    // called. Whatever it waited for is to be looked at again.
    auto idle = [&](std::unique_lock<std::mutex>& hold, Sleeper& me) {
        const unsigned seen = changes.load(std::memory_order_relaxed);
        me.spinning = true;
        hold.unlock();
        SpinWait::until([&] { return changes.load(std::memory_order_acquire) != seen; });
        hold.lock();
        me.spinning = false;
        if (changes.load(std::memory_order_relaxed) != seen)
            return;
        me.asleep = true;
        while (me.asleep && changes.load(std::memory_order_relaxed) == seen)
            me.wake.wait(hold);
        me.asleep = false;
    };
    const int ahead = std::min(2 * (helpers + 1), kMostRunsAhead);
    // With the lock held: wakes helper `who` if it sleeps (it has a run to
    // let go), else another sleeping helper, so that a run that may begin
    // finds a maker; none where a helper still watches for it.
    auto wakeHelper = [&](int who) {
        if (who < 1 || !sleepers[size_t(who)].asleep) {
            who = 0;
            for (int i = 1; i <= helpers; ++i) {
                if (sleepers[size_t(i)].spinning)
                    return;
                if (who == 0 && sleepers[size_t(i)].asleep)
                    who = i;
            }
        }
        if (who > 0) {
            sleepers[size_t(who)].asleep = false;
            sleepers[size_t(who)].wake.notify_one();
        }
    };
    // Begins the next run where the window allows one, makes it with the
    // lock let go and leaves it in its cell; false where none may begin.
    auto makeNext = [&](std::unique_lock<std::mutex>& hold, int maker) {
        if (next >= runs || next >= taken + ahead)
            return false;
        const int k = next++;
        hold.unlock();
        Out out;
        bool failed = false;
        try {
            make(k, out);
        } catch (...) {
            failed = true;
            out = Out();
        }
        hold.lock();
        Slot& cell = cells[size_t(k)];
        cell.out = std::move(out);
        cell.done = true;
        cell.failed = failed;
        cell.maker = maker;
        changed();
        if (k == taken && sleepers[0].asleep) {
            sleepers[0].asleep = false;
            sleepers[0].wake.notify_one();
        }
        return true;
    };
    auto helper = [&](int me) {
        std::vector<Out>& mine = spent[size_t(me)];
        Sleeper& self = sleepers[size_t(me)];
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            if (!mine.empty()) {
                std::vector<Out> done;
                done.swap(mine);
                hold.unlock();
                done.clear();
                hold.lock();
            } else if (!makeNext(hold, me)) {
                if (closing)
                    return;
                idle(hold, self);
            }
        }
    };
    std::vector<std::thread> threads;
    try {
        for (int i = 1; i <= helpers; ++i)
            threads.emplace_back(helper, i);
    } catch (const std::system_error&) {
        // Fewer helpers: those started share the runs; none, this thread.
    }
    // The run last handed over, until it can go back to its maker.
    Out handed;
    int handedBy = 0;
    auto giveBack = [&] {
        if (handedBy > 0)
            spent[size_t(handedBy)].push_back(std::move(handed));
        handed = Out();
        const int maker = handedBy;
        handedBy = 0;
        return maker;
    };
    auto stop = [&] {
        {
            std::lock_guard<std::mutex> hold(lock);
            giveBack();
            next = runs;
            closing = true;
            changed();
            for (int i = 1; i <= helpers; ++i)
                sleepers[size_t(i)].wake.notify_one();
        }
        for (std::thread& t : threads)
            t.join();
    };
    try {
        for (int k = 0; k < runs; ++k) {
            bool failed = false;
            {
                std::unique_lock<std::mutex> hold(lock);
                const int maker = giveBack();
                while (!cells[size_t(k)].done) {
                    if (!makeNext(hold, 0))
                        idle(hold, sleepers[0]);
                }
                handed = std::move(cells[size_t(k)].out);
                handedBy = cells[size_t(k)].maker;
                failed = cells[size_t(k)].failed;
                taken = k + 1;
                changed();
                // One more run may begin; the maker of the one given back
                // frees it first.
                wakeHelper(maker);
            }
            if (failed) {
                handed = Out();
                handedBy = 0;
                make(k, handed);
            }
            take(handed);
        }
    } catch (...) {
        stop();
        throw;
    }
    stop();
}

} // namespace DxfRuns
