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

// The C library's own large blocks (a large drawing's paths, images) the
// same way. It takes that only from the environment it starts with, so
// this sets it and starts the program again; call it first thing in main.
// Returns when it is already so, when the system has no huge pages, or when
// the start fails (the program then goes on as it is).
void useForHeap(char** argv);

}
