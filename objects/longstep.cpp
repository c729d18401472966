#include "longstep.h"

#include <exception>

namespace LongStep {
namespace {

Runner& runner()
{
    static Runner installed;
    return installed;
}

} // namespace

void setRunner(Runner r)
{
    runner() = std::move(r);
}

void run(const std::function<void()>& step)
{
    const Runner& r = runner();
    if (!r) {
        step();
        return;
    }
    // An exception of the step ends a worker thread with the program: it is
    // carried over and thrown here, as if the step had run on this thread.
    std::exception_ptr thrown;
    r([&] {
        try {
            step();
        } catch (...) {
            thrown = std::current_exception();
        }
    });
    if (thrown)
        std::rethrow_exception(thrown);
}

} // namespace LongStep
