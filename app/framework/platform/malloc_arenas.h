#pragma once

namespace fw {

/// Caps glibc's heap at two arenas: the main one and one more, shared by the threads as glibc hands
/// them out (a new thread takes whichever is free). Left alone, glibc gives each thread that
/// allocates an arena of its own (up to eight per core), and an arena keeps the pages it once held:
/// at the home, the font database's pool thread and the network's threads kept some 0.7 MB in
/// arenas of their own. With the main arena alone, the thread loading fontconfig's configuration
/// and the UI thread building the application object took turns at its lock, some 4 ms of the
/// first window's 40. Small blocks still come from each thread's own cache, without a lock. Also
/// fixes the threshold above which blocks are mapped apart at a megabyte, so each large answer's
/// body is handed back whole when freed, not left as a hole in the heap. Call before the first
/// thread starts; a no-op where malloc is not glibc's.
void limitMallocArenas();
/// Hands the heap's free pages back to the system. With the arenas shared, what a large job freed
/// (a book's HTML, its cutting threads' caches) stays resident between the blocks still in use
/// until the heap is trimmed. Costs a walk of the free lists: call it once a large job is over.
void releaseFreedHeap();
/// Releases the freed heap once the UI thread's loop has run what is already queued (a page that
/// just went is gone then, with its pictures): for work whose end frees much at once, when nothing
/// waits for the walk. Requests made before it runs are one. Without an application object it
/// releases at once.
void releaseFreedHeapWhenIdle();

} // namespace fw
