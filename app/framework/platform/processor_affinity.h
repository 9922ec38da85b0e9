#pragma once

#include <thread>

namespace fw {

/// Lets `thread` run on every processor this process may use but the one the calling thread runs on
/// now; nothing changes when that is the only one. A helper thread started beside the UI thread at
/// start-up can otherwise be queued on the UI thread's processor while others idle, and the UI thread
/// then waits behind it, or woken behind it, for a whole scheduler tick (4 ms seen, several times a
/// start). Returns whether the thread was moved.
bool keepOffThisProcessor(std::thread &thread);

} // namespace fw
