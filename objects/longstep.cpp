#include "longstep.h"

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
    if (const Runner& r = runner())
        r(step);
    else
        step();
}

} // namespace LongStep
