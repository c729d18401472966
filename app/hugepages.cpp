/*
 * Allocates memory in whole aligned pages and asks the kernel for huge ones.
 */
#include "app/hugepages.h"

#include <cstdlib>

#include <sys/mman.h>

void* HugePages::allocate(std::size_t bytes)
{
    const std::size_t rounded = (bytes + kPageBytes - 1) / kPageBytes * kPageBytes;
    // Zero bytes round to 0, so one full page is requested instead.
    void* p = std::aligned_alloc(kPageBytes, rounded ? rounded : kPageBytes);
#ifdef MADV_HUGEPAGE
    if (p)
        madvise(p, rounded ? rounded : kPageBytes, MADV_HUGEPAGE);
#endif
    return p;
}
