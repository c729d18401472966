#include "app/services/processend.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {
std::atomic<bool> s_ending{false};
std::mutex s_lock;
// Never destroyed: the exit's own destructors would free what it holds.
std::vector<std::shared_ptr<void>>* s_held = nullptr;
} // namespace

void ProcessEnd::begin()
{
    s_ending = true;
}

bool ProcessEnd::ending()
{
    return s_ending;
}

void ProcessEnd::keep(std::shared_ptr<void> p)
{
    if (!p || !s_ending)
        return;
    const std::lock_guard<std::mutex> hold(s_lock);
    if (!s_held)
        s_held = new std::vector<std::shared_ptr<void>>;
    s_held->push_back(std::move(p));
}
