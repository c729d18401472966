#pragma once

#include <cstddef>

// Memory asked for as 2 MiB huge pages where the kernel gives them: a large
// buffer is then first touched in a few page faults instead of one per
// 4 KiB, which on a virtual machine costs more than the work done on it.
namespace HugePages {

constexpr std::size_t kPageBytes = std::size_t(2) << 20;

// At least bytes, aligned to a huge page; nullptr when out of memory.
// Give it back with std::free.
void* allocate(std::size_t bytes);

// The heap's next pages made resident on a helper thread while this one
// works. The kernel clears a page when it is first touched (a whole 2 MiB
// at a time where the kernel backs it with huge pages; slow on a virtual machine, whose host
// backs fresh memory only then); a start-up that builds a large document
// and draws it touches some 500 MB, and would do all that clearing itself.
// For forMs from the call, once the heap has grown by aheadBytes (a small
// start is left as it is), the heap is grown aheadBytes past every request
// and the helper populates each growth as it appears (the kernel's
// MADV_POPULATE_WRITE: the pages are made present, their contents left as
// they are, so it is safe beside the allocator using them). Then the heap
// grows as before and the helper ends. Call it once, first thing in main.
// Returns false where the system cannot do this (no glibc heap or a kernel
// without the call): nothing is changed then.
bool prefaultHeapAhead(std::size_t aheadBytes, int forMs);

// Ends the above before its time (the start-up is over): the heap grows by
// what is asked of it again, malloc maps large blocks apart and trims a freed
// top at glibc's starting thresholds again, and the helper stops. Safe to call more than
// once, and where the above was never started.
void endHeapAhead();

}
