#include "startup_companion.h"

#include "startup_phases.h"

#include <chrono>
#include <dlfcn.h>
#include <system_error>

namespace {

using FcInitFunction = int (*)();

} // namespace

StartupCompanion::StartupCompanion()
{
    // Looked up here, not on the thread: dlsym waits for the lock the module's loading holds.
    // fontconfig is in the process already (Qt Gui needs it), so the runner gains no dependency.
    auto fcInit = reinterpret_cast<FcInitFunction>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!fcInit)
        return;
    try {
        m_thread = std::thread([this, fcInit] {
            const auto begin = std::chrono::steady_clock::now();
            fcInit(); // thread-safe; loads the configuration once per process
            m_fontConfigMs
                = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
                      .count();
        });
    } catch (const std::system_error &) {
        // No thread to be had: Qt loads the configuration itself, as it would without this class.
    }
}

StartupCompanion::~StartupCompanion()
{
    join();
}

void StartupCompanion::join()
{
    if (!m_thread.joinable())
        return;
    m_thread.join();
    StartupPhases::mark("fontconfig joined");
    StartupPhases::note("fontconfig beside", m_fontConfigMs);
}
