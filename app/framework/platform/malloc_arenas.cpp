#include "framework/platform/malloc_arenas.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fw {

void shareOneMallocArena()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace fw
