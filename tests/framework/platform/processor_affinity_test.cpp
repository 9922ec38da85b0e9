#include "framework/platform/processor_affinity.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

namespace {

std::vector<int> processorsOf(pthread_t thread)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> out;
    if (pthread_getaffinity_np(thread, sizeof set, &set) != 0)
        return out;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            out.push_back(cpu);
    }
    return out;
}

/// Runs `body` on a thread of its own limited to `processors` (restoring nothing: the thread ends).
template <typename Body> void onProcessors(const std::vector<int> &processors, Body body)
{
    std::thread([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu : processors)
            CPU_SET(cpu, &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        body();
    }).join();
}

struct Case {
    const char *name;
    int processors; ///< how many the starting thread may use
    bool moved;
};

// A helper started beside the UI thread keeps to the processors the starter may use, less the
// starter's own; with a single one it stays where it could run.
TEST(ProcessorAffinityTest, AThreadLeavesItsStartersProcessorWhenThereAreOthers)
{
    const std::vector<int> mine = processorsOf(pthread_self());
    for (const Case &c : { Case{ "one processor", 1, false }, Case{ "two processors", 2, true } }) {
        SCOPED_TRACE(c.name);
        if (int(mine.size()) < c.processors)
            GTEST_SKIP() << "needs " << c.processors << " processors";
        const std::vector<int> allowed(mine.begin(), mine.begin() + c.processors);
        onProcessors(allowed, [&] {
            std::promise<void> go;
            std::thread helper([ready = go.get_future()]() mutable { ready.wait(); });
            const bool moved = fw::keepOffThisProcessor(helper);
            const std::vector<int> now = processorsOf(helper.native_handle());
            go.set_value();
            helper.join();
            EXPECT_EQ(moved, c.moved);
            if (c.moved) {
                ASSERT_EQ(now.size(), allowed.size() - 1);
                for (int cpu : now)
                    EXPECT_NE(std::find(allowed.begin(), allowed.end(), cpu), allowed.end()) << cpu;
            } else {
                EXPECT_EQ(now, allowed);
            }
        });
    }
}

TEST(ProcessorAffinityTest, AThreadNotRunningIsLeftAlone)
{
    std::thread none;
    EXPECT_FALSE(fw::keepOffThisProcessor(none));
}

} // namespace
