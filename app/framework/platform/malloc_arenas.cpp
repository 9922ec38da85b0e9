#include "framework/platform/malloc_arenas.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fw {

#if defined(__GLIBC__)
namespace {
constexpr int kMmapThreshold = 1 << 20;
}
#endif

void limitMallocArenas()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
    // A fixed threshold: each block of a megabyte or more (a large answer's body, its parsed
    // copies) is mapped apart and handed back whole when freed. Left dynamic, glibc raises the
    // threshold past a freed block's size, so the next body of that size comes from the heap and
    // leaves a hole there once freed. A fixed one also fixes the trim threshold at its default.
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
#endif
}

void releaseFreedHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void releaseFreedHeapWhenIdle()
{
    static std::atomic_bool queued = false;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        releaseFreedHeap();
        return;
    }
    if (queued.exchange(true))
        return;
    QTimer::singleShot(0, app, [] {
        queued = false;
        releaseFreedHeap();
    });
}

} // namespace fw
