#pragma once

// Long steps of the objects (reading a picture or a model, turning a model,
// drawing a large canvas picture) go through one runner: the editing facade
// puts its wait dialog's worker here, so that the window keeps answering.
// Without one (the engine's own tests and tools) a step runs on the calling
// thread. The runner returns when the step is done; what the step throws
// is thrown again on the calling thread.

#include <functional>

namespace LongStep {

using Runner = std::function<void(const std::function<void()>& step)>;

void setRunner(Runner runner);
void run(const std::function<void()>& step);

} // namespace LongStep
