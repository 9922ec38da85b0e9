#pragma once

namespace fw {

/// Has every thread allocate from the process's one heap, glibc's main arena. glibc gives each
/// thread that allocates an arena of its own (up to eight per core), and an arena keeps the pages it
/// once held: at the home, the font database's pool thread and the network's threads kept some
/// 0.7 MB in arenas of their own. Small blocks still come from each thread's own cache, without the
/// heap's lock. Call before the first thread starts; a no-op where malloc is not glibc's.
void shareOneMallocArena();
/// Hands the heap's free pages back to the system. With one arena, what a large job freed
/// (a book's HTML, its cutting threads' caches) stays resident between the blocks still in use
/// until the heap is trimmed. Costs a walk of the free lists: call it once a large job is over.
void releaseFreedHeap();

} // namespace fw
