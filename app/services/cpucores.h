#pragma once

// The cores this process may run on (its CPU affinity, as taskset or a
// container sets it), at least 1. Helper threads beyond that only take
// turns; QThread::idealThreadCount counts the machine's cores instead.
namespace CpuCores {

int usable();

}
