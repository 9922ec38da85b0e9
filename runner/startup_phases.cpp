/*
 * Collects named figures about the process's start in one list, in the order they were first
 * recorded, and joins them into a line of text. The marks and the helpers for kernel work and
 * other threads all go through note, which drops everything unless the environment switch is set.
 * The list has no lock, so recording and summary belong on one thread. The plain clock and
 * processor readers work without the switch and return -1 on failure.
 */
#include "startup_phases.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace StartupPhases {
namespace {

struct Mark {
    // Only the pointer is kept, so the text must outlive the list.
    const char *phase;
    long long figure;
};

/// Off unless ZORVIK_STARTUP_TIMING is set: an ordinary start takes no marks and reads no /proc.
bool enabled()
{
    static const bool on = std::getenv("ZORVIK_STARTUP_TIMING") != nullptr;
    return on;
}

long long ms(const timeval &t)
{
    return (long long)t.tv_sec * 1000 + t.tv_usec / 1000;
}

std::vector<Mark> &marks()
{
    static std::vector<Mark> all;
    return all;
}

// This clock counts time spent suspended, as the start time in /proc does, so the two can be
// subtracted.
long long bootClockMs()
{
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1'000'000;
}

/// Field 22 of /proc/self/stat, in milliseconds of the boot clock; read once.
long long processStartMs()
{
    static const long long start = [] {
        char text[1024];
        FILE *stat = std::fopen("/proc/self/stat", "r");
        if (!stat)
            return -1LL;
        // One byte is held back for the terminator that strrchr needs.
        const size_t size = std::fread(text, 1, sizeof text - 1, stat);
        std::fclose(stat);
        text[size] = '\0';
        // The program name may hold spaces and parentheses: fields are counted after the last ')'.
        const char *field = std::strrchr(text, ')');
        const long hz = sysconf(_SC_CLK_TCK);
        if (!field || hz <= 0)
            return -1LL;
        // The first step lands on the space before field 3 and the twentieth on the one before
        // field 22. At 100 ticks a second, 12345 ticks become 123450 ms.
        for (int i = 2; i < 22 && field; ++i)
            field = std::strchr(field + 1, ' ');
        return field ? std::atoll(field + 1) * 1000 / hz : -1LL;
    }();
    return start;
}

} // namespace

long long msSinceProcessStart()
{
    const long long start = processStartMs();
    const long long now = bootClockMs();
    return start < 0 || now < 0 ? -1 : now - start;
}

long long cpuMs()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

long long threadCpuMs()
{
    timespec used{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used) != 0)
        return -1;
    return (long long)used.tv_sec * 1000 + used.tv_nsec / 1'000'000;
}

void noteKernelWork()
{
    rusage usage{};
    if (!enabled() || getrusage(RUSAGE_SELF, &usage) != 0)
        return;
    note("kernel cpu", ms(usage.ru_stime));
    note("page faults", usage.ru_minflt + usage.ru_majflt);
    // This call overwrites `usage`, so the process-wide figures are noted first.
    if (getrusage(RUSAGE_THREAD, &usage) == 0)
        note("on this thread", usage.ru_minflt + usage.ru_majflt);
}

void noteOtherThreads()
{
    if (!enabled())
        return;
    // Processor time of every thread but this one, from the scheduler's nanosecond counts: the
    // raster engine's pool threads fill large areas for the first frame.
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    long long totalNs = 0;
    int threads = 0;
    if (DIR *tasks = opendir("/proc/self/task")) {
        while (const dirent *entry = readdir(tasks)) {
            // Skips "." and ".." as well as the calling thread.
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == self)
                continue;
            const std::string path = std::string("/proc/self/task/") + entry->d_name + "/schedstat";
            // A thread that ended since the directory was read has no file to open and is not
            // counted.
            if (FILE *stat = std::fopen(path.c_str(), "r")) {
                long long ns = 0;
                if (std::fscanf(stat, "%lld", &ns) == 1) {
                    totalNs += ns;
                    ++threads;
                }
                std::fclose(stat);
            }
        }
        closedir(tasks);
    }
    note("other threads", threads);
    // Divided only after summing: three threads of 0.4 ms each give 1, not 0.
    note("their cpu", totalNs / 1'000'000);
}

void mark(const char *phase)
{
    if (enabled())
        note(phase, msSinceProcessStart());
}

void note(const char *phase, long long figure)
{
    if (!enabled())
        return;
    for (const Mark &m : marks())
        if (std::strcmp(m.phase, phase) == 0)
            return;
    marks().push_back({ phase, figure });
}

std::string summary()
{
    std::string text;
    for (const Mark &m : marks()) {
        if (!text.empty())
            text += ", ";
        text += m.phase;
        text += ' ';
        text += std::to_string(m.figure);
    }
    return text;
}

} // namespace StartupPhases
