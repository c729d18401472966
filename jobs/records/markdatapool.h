#pragma once

#include <cstddef>

// Fixed-size slots for MarkData nodes. Slots are carved from large blocks and
// recycled through a free list; when the last slot is given back, the blocks
// beyond the first 15 (30 MiB) are released, so the memory of a large job
// returns once its lists are gone. Thread-safe:
// the 3D builder fills lists on a worker thread that the GUI thread frees.
class MarkDataPool
{
public:
    static MarkDataPool& instance();

    void* allocate();
    void release(void* p);

    // Makes and touches the blocks a job may keep, on a thread of its own,
    // so that the first job after start-up finds its memory ready (a fresh
    // page costs more than building a record). Once per process; returns at
    // once.
    void reserveInBackground();

    // Slots in use and bytes held in blocks, for tests and benchmarks.
    std::size_t liveCount() const;
    std::size_t reservedBytes() const;

private:
    MarkDataPool() = default;
    struct State;
    State* state();
};
