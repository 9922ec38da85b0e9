/*
 * Tests a process-wide gate that holds work back until a first frame has been shown. expect closes
 * the gate, after runs its function at once or queues it, and shown opens the gate and runs the
 * queue in order. The state is static, so a test has to leave the gate open for the next one.
 */
#include "framework/first_frame.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace {

class FirstFrameTest : public ::testing::Test {
protected:
    // Nothing may stay pending for the next test of the shard.
    void TearDown() override
    {
        fw::FirstFrame::shown();
        fw::setErrorSink({});
    }
};

TEST_F(FirstFrameTest, WithoutAnAnnouncedFrameWorkRunsAtOnce)
{
    QObject context;
    bool ran = false;
    // No event loop is involved: ran is already set when the call returns.
    fw::FirstFrame::after(&context, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(fw::FirstFrame::pending());
}

TEST_F(FirstFrameTest, AnnouncedFrameHoldsWorkUntilShownThenRunsItOnceInOrder)
{
    QObject context;
    QStringList ran;
    fw::FirstFrame::expect();
    EXPECT_TRUE(fw::FirstFrame::pending());
    fw::FirstFrame::after(&context, [&] { ran << QStringLiteral("a"); });
    fw::FirstFrame::after(&context, [&] {
        ran << QStringLiteral("b");
        // Handed over while the waiting work runs: the frame is shown, so at once.
        fw::FirstFrame::after(&context, [&] { ran << QStringLiteral("c"); });
    });
    EXPECT_TRUE(ran.isEmpty());
    fw::FirstFrame::shown();
    EXPECT_EQ(ran, QStringList({ "a", "b", "c" }));
    fw::FirstFrame::shown();
    EXPECT_EQ(ran.size(), 3) << "a second report runs nothing again";
    fw::FirstFrame::after(&context, [&] { ran << QStringLiteral("d"); });
    EXPECT_EQ(ran.last(), "d");
}

TEST_F(FirstFrameTest, WorkOfADeletedContextIsDroppedAndAThrowingStepIsReported)
{
    QStringList ran;
    QStringList reported;
    fw::setErrorSink([&](const QString &where, const QString &what) { reported << where + ": " + what; });
    auto gone = std::make_unique<QObject>();
    QObject alive;
    fw::FirstFrame::expect();
    fw::FirstFrame::after(gone.get(), [&] { ran << QStringLiteral("gone"); });
    // The exception goes to the sink under the FirstFrame name, and the queue carries on with the
    // next function.
    fw::FirstFrame::after(&alive, [] { throw std::runtime_error("voice data missing"); });
    fw::FirstFrame::after(&alive, [&] { ran << QStringLiteral("alive"); });
    // Deleted between queuing and showing, so its function must not run when the queue does.
    gone.reset();
    fw::FirstFrame::shown();
    EXPECT_EQ(ran, QStringList({ "alive" }));
    EXPECT_EQ(reported, QStringList({ "FirstFrame: voice data missing" }));
}

} // namespace
