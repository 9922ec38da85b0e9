#pragma once

#include <QtGlobal>

namespace testsupport {

/// What the thread that made it allocates through `operator new` while it lives (std containers,
/// nlohmann values, Qt's hashes and lists; not QString or QByteArray data, which come from malloc):
/// how many blocks, and the largest. Work that is handed to a worker does not count, so a test can
/// tell that work on a large answer left the UI thread without timing it. Any test program that
/// uses it replaces the global `operator new` with a counting one (still malloc underneath).
class ThreadAllocations {
public:
    ThreadAllocations();
    ~ThreadAllocations();
    ThreadAllocations(const ThreadAllocations &) = delete;
    ThreadAllocations &operator=(const ThreadAllocations &) = delete;

    /// Ends the count (also at destruction).
    void stop();
    qint64 blocks() const;
    qint64 largestBytes() const;

private:
    bool m_running = true;
};

} // namespace testsupport
