/*
 * Counts the cores in the affinity mask, or else asks Qt.
 */
#include "app/services/cpucores.h"

#include <QThread>

#include <algorithm>

#ifdef __linux__
#include <sched.h>
#endif

namespace CpuCores {

int usable()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    // Also reached when the kernel's mask is larger than cpu_set_t, which fails the call.
    return std::max(1, QThread::idealThreadCount());
}

}
