#pragma once

#include <thread>

/// Start-up work that needs neither the application module nor the application object, done on
/// a short-lived thread while the main thread loads the module. Today that is fontconfig's
/// configuration and font cache, which Qt would otherwise load on the main thread when it first
/// lists the fonts (a fifth of the instructions before the first frame). Nothing here may load a
/// library: the module's loading holds the dynamic linker's lock.
class StartupCompanion {
public:
    /// Starts the thread; call before loading the module.
    StartupCompanion();
    /// Joins the thread (on every way out of the runner's start).
    ~StartupCompanion();
    StartupCompanion(const StartupCompanion &) = delete;
    StartupCompanion &operator=(const StartupCompanion &) = delete;

    /// Waits for the work; later calls return at once. Call before the engine prepares the
    /// process: that step sets environment variables, which fontconfig reads, and were Qt's own
    /// call first, fontconfig would load everything twice.
    void join();

private:
    std::thread m_thread;
    long long m_fontConfigMs = -1; // written by the thread, read after the join
};
