#include "framework/clock.h"
#include "framework/platform/stream_flow_watch.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A player that enters its playing state is not yet heard: only a moving position is audio.
// Each case feeds position reports a second apart after the start.
TEST(StreamFlowWatchTest, FlowsOnlyWhenThePositionMoves)
{
    struct Case {
        const char *what;
        std::vector<qint64> positions;
        bool flows;
    };
    const Case cases[] = {
        { "no reports (a dead host, a redirect loop)", {}, false },
        { "one report: where it stands", { 0 }, false },
        { "standing still (HTML, garbage, endless metadata)", { 0, 0, 0, 0 }, false },
        { "going back", { 500, 200, 100 }, false },
        { "moving", { 0, 0, 250 }, true },
        { "moving from a late start", { 4000, 4100 }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fw::ScopedManualClock clock;
        fw::StreamFlowWatch watch;
        QSignalSpy started(&watch, &fw::StreamFlowWatch::flowStarted);
        QSignalSpy stalled(&watch, &fw::StreamFlowWatch::stalled);
        watch.started();
        for (qint64 ms : c.positions) {
            clock.clock.advance(1000);
            watch.position(ms);
        }
        EXPECT_EQ(watch.flowing(), c.flows);
        EXPECT_EQ(started.count(), c.flows ? 1 : 0);
        clock.clock.advance(3 * fw::StreamFlowWatch::stallMs);
        EXPECT_EQ(stalled.count(), c.flows ? 1 : 0) << "only a stream that flowed can stall";
        EXPECT_FALSE(watch.flowing());
    }
}

// A flowing stream stalls after its position stands still for the stall time, not before; a
// stop (pause, switch) ends the watch without a stall; a new start watches afresh.
TEST(StreamFlowWatchTest, StallsAfterStandingStillAndNotAfterAStop)
{
    fw::ScopedManualClock clock;
    fw::StreamFlowWatch watch;
    QSignalSpy stalled(&watch, &fw::StreamFlowWatch::stalled);
    watch.started();
    watch.position(0);
    clock.clock.advance(500);
    watch.position(500);
    ASSERT_TRUE(watch.flowing());
    clock.clock.advance(fw::StreamFlowWatch::stallMs - 1000);
    watch.position(500);
    EXPECT_EQ(stalled.count(), 0);
    EXPECT_TRUE(watch.flowing());
    clock.clock.advance(2000);
    EXPECT_EQ(stalled.count(), 1);
    EXPECT_FALSE(watch.flowing());

    watch.started();
    watch.position(0);
    watch.position(100);
    ASSERT_TRUE(watch.flowing());
    watch.stopped();
    clock.clock.advance(3 * fw::StreamFlowWatch::stallMs);
    EXPECT_EQ(stalled.count(), 1) << "a stopped watch never stalls";
    watch.position(900);
    EXPECT_FALSE(watch.flowing()) << "reports after a stop are not taken";
}

} // namespace
