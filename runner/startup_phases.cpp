#include "startup_phases.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace StartupPhases {
namespace {

struct Mark {
    const char *phase;
    long long figure;
};

std::vector<Mark> &marks()
{
    static std::vector<Mark> all;
    return all;
}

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
        const size_t size = std::fread(text, 1, sizeof text - 1, stat);
        std::fclose(stat);
        text[size] = '\0';
        // The program name may hold spaces and parentheses: fields are counted after the last ')'.
        const char *field = std::strrchr(text, ')');
        const long hz = sysconf(_SC_CLK_TCK);
        if (!field || hz <= 0)
            return -1LL;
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
    return (long long)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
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
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return;
    note("kernel cpu", (long long)usage.ru_stime.tv_sec * 1000 + usage.ru_stime.tv_usec / 1000);
    note("page faults", usage.ru_minflt + usage.ru_majflt);
    if (getrusage(RUSAGE_THREAD, &usage) == 0)
        note("on this thread", usage.ru_minflt + usage.ru_majflt);
}

void mark(const char *phase)
{
    note(phase, msSinceProcessStart());
}

void note(const char *phase, long long figure)
{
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
