#include "support/ui_gap_meter.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>

#include <ctime>

namespace {

// Work on the UI thread and a wait inside a call both hold its loop up and count in full; the
// kernel's run delay is read, so a loaded machine is told apart from a blocked thread.
TEST(UiGapMeterTest, CountsWorkAndWaitsOnTheThreadInFull)
{
    ASSERT_GE(testsupport::UiGapMeter::runDelayNs(), 0) << "the kernel gives no run delay here";
    struct Block {
        const char *what;
        void (*hold)();
    };
    const Block blocks[] = {
        // 60 ms of this thread's own processor time, however long a loaded machine makes it take.
        { "busy",
            [] {
                const auto cpuMs = [] {
                    timespec t{};
                    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
                    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
                };
                const qint64 until = cpuMs() + 60;
                while (cpuMs() < until) { }
            } },
        { "waiting in a call", [] { QThread::msleep(60); } },
    };
    for (const Block &block : blocks) {
        SCOPED_TRACE(block.what);
        testsupport::UiGapMeter gaps;
        gaps.start();
        // Measured until the block has run, however late a loaded machine lets its timer fire.
        bool held = false;
        QTimer::singleShot(20, [&] {
            block.hold();
            held = true;
        });
        ASSERT_TRUE(testsupport::waitUntil([&] { return held; }, 10000));
        testsupport::spinEvents(10);
        gaps.stop();
        EXPECT_GE(gaps.longestMs(), 55);
    }
    testsupport::UiGapMeter idle;
    idle.start();
    testsupport::waitUntil([] { return false; }, 100);
    idle.stop();
    EXPECT_LT(idle.longestMs(), 40) << "a free loop turns every few ms";
}

} // namespace
