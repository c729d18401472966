#pragma once

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace SpinWait {

// How long a thread that runs out of work keeps its core before it sleeps.
// A core that sleeps takes a while to wake, on a virtual machine a good
// deal more than the gaps between the runs of a file's import; a short
// wait here is far cheaper than that.
constexpr std::chrono::microseconds kSpin{100};

// Keeps the core busy until done() or `spin` has passed; done()'s answer.
// Read nothing in done() that another thread writes under a lock, only
// atomics.
template<typename Done>
inline bool until(const Done& done, std::chrono::microseconds spin = kSpin)
{
    const auto end = std::chrono::steady_clock::now() + spin;
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            if (done())
                return true;
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
        }
        if (std::chrono::steady_clock::now() >= end)
            return done();
    }
}

} // namespace SpinWait
