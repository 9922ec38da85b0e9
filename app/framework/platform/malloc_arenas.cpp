#include "framework/platform/malloc_arenas.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fw {

void limitMallocArenas()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
#endif
}

void releaseFreedHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace fw
