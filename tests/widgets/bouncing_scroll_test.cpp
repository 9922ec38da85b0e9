// The bouncing list: a wheel step past either end pulls the content with growing resistance and
// the spring brings it back on the animation clock; steps inside the list scroll it as before.
#include "widgets/bouncing_scroll.h"

#include "support/frozen_animation_clock.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <memory>

namespace {

using testsupport::SteppedAnimationClock;

class BouncingScrollTest : public ::testing::Test {
protected:
    void SetUp() override { animations = std::make_unique<SteppedAnimationClock>(); }
    void TearDown() override
    {
        area.reset();
        animations.reset();
    }

    /// A 300 × 400 list whose content is `contentHeight` high, shown.
    void makeList(int contentHeight)
    {
        auto *content = new QWidget;
        content->setMinimumHeight(contentHeight);
        area.reset(makeBouncingScrollArea(content));
        area->resize(300, 400);
        area->show();
        testsupport::spinEvents(0);
        bounce = BouncingScroll::of(area.get());
        ASSERT_NE(bounce, nullptr);
    }
    QScrollBar *bar() const { return area->verticalScrollBar(); }
    /// Where the content stands against the bar, in pixels (the pull the eye sees).
    int shownPull() const { return area->widget()->y() + bar()->value(); }

    /// One wheel event on the viewport: notches of 120 (positive turns away from the user), or
    /// touchpad pixels; returns whether something took it.
    bool wheel(int angleY, int pixelY = 0, Qt::ScrollPhase phase = Qt::NoScrollPhase,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *viewport = area->viewport();
        const QPointF at(150, 200);
        QWheelEvent event(
            at, viewport->mapToGlobal(at), QPoint(0, pixelY), QPoint(0, angleY), Qt::NoButton, modifiers, phase, false);
        event.setAccepted(false);
        QApplication::sendEvent(viewport, &event);
        return event.isAccepted();
    }

    std::unique_ptr<SteppedAnimationClock> animations;
    std::unique_ptr<QScrollArea> area;
    BouncingScroll *bounce = nullptr;
};

TEST_F(BouncingScrollTest, AStepPastEitherEndPullsAndSpringsBackWithoutSwingingPast)
{
    struct Case {
        const char *name;
        int contentHeight;
        bool fromBottom;
        int notch; ///< +120 towards the top, -120 towards the bottom
    };
    // A list that fits scrolls too: both its ends bounce.
    for (const Case &c :
        { Case{ "tall list at its top", 2000, false, 120 }, Case{ "tall list at its bottom", 2000, true, -120 },
            Case{ "short list upwards", 200, false, 120 }, Case{ "short list downwards", 200, false, -120 } }) {
        SCOPED_TRACE(c.name);
        makeList(c.contentHeight);
        if (c.fromBottom)
            bar()->setValue(bar()->maximum());
        const int value = bar()->value();
        const int sign = c.notch > 0 ? 1 : -1;

        ASSERT_TRUE(wheel(c.notch));
        EXPECT_EQ(bar()->value(), value); // the bar stays at its end
        const qreal pulled = bounce->overscroll();
        // A notch is the wheel's lines of the bar's single step, taken at about half their length.
        const qreal step = qreal(QApplication::wheelScrollLines()) * bar()->singleStep();
        EXPECT_GT(pulled * sign, step * 0.4);
        EXPECT_LT(pulled * sign, step * BouncingScroll::baseFriction + 0.01);
        EXPECT_EQ(shownPull(), qRound(pulled));
        EXPECT_TRUE(bounce->isSpringingBack());

        qreal last = pulled;
        for (int ms = 50; ms < BouncingScroll::springBackMs; ms += 50) {
            animations->step(50);
            const qreal now = bounce->overscroll();
            EXPECT_LE(now * sign, last * sign) << ms; // only ever back towards the end
            EXPECT_GE(now * sign, 0) << ms; // never past it
            last = now;
        }
        EXPECT_LT(std::abs(last), std::abs(pulled) * 0.1);
        animations->step(100);
        EXPECT_EQ(bounce->overscroll(), 0);
        EXPECT_FALSE(bounce->isSpringingBack());
        EXPECT_EQ(shownPull(), 0);
        EXPECT_EQ(bar()->value(), value);
    }
}

TEST_F(BouncingScrollTest, StepsInsideTheListScrollTheBarAndZoomStepsAreLeftAlone)
{
    makeList(2000);
    bar()->setValue(500);
    wheel(-120);
    EXPECT_EQ(bounce->overscroll(), 0);
    EXPECT_EQ(bar()->value(), 500 + QApplication::wheelScrollLines() * bar()->singleStep());
    EXPECT_EQ(shownPull(), 0);
    bar()->setValue(0);
    wheel(120, 0, Qt::NoScrollPhase, Qt::ControlModifier);
    EXPECT_EQ(bounce->overscroll(), 0);
    EXPECT_EQ(shownPull(), 0);
}

TEST_F(BouncingScrollTest, AHeldPullStiffensStaysWhileHeldAndSpringsBackOnRelease)
{
    makeList(2000);
    const int viewport = area->viewport()->height();
    ASSERT_TRUE(wheel(0, 40, Qt::ScrollBegin));
    qreal last = bounce->overscroll();
    qreal lastGain = last;
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(wheel(0, 40, Qt::ScrollUpdate));
        const qreal gain = bounce->overscroll() - last;
        EXPECT_GT(gain, 0) << i;
        EXPECT_LE(gain, lastGain + 1e-9) << i; // each step takes less than the one before
        lastGain = gain;
        last = bounce->overscroll();
    }
    // 6000 px of fingers: a long pull, still short of the viewport's height.
    EXPECT_LT(last, viewport);
    EXPECT_GT(last, viewport * 0.5);
    EXPECT_FALSE(bounce->isSpringingBack());
    animations->step(2000);
    EXPECT_EQ(bounce->overscroll(), last); // held: no spring while the fingers are down
    EXPECT_EQ(shownPull(), qRound(last));

    wheel(0, 0, Qt::ScrollEnd);
    EXPECT_TRUE(bounce->isSpringingBack());
    animations->step(BouncingScroll::springBackMs + 50);
    EXPECT_EQ(bounce->overscroll(), 0);
    EXPECT_EQ(shownPull(), 0);
}

TEST_F(BouncingScrollTest, AStepBackEasesThePullBeforeTheBarMoves)
{
    makeList(2000);
    ASSERT_TRUE(wheel(0, 60, Qt::ScrollUpdate));
    const qreal pulled = bounce->overscroll();
    ASSERT_GT(pulled, 20);
    ASSERT_TRUE(wheel(0, -10, Qt::ScrollUpdate));
    EXPECT_NEAR(bounce->overscroll(), pulled - 10, 1e-9); // eased one for one, no resistance
    EXPECT_EQ(bar()->value(), 0);
    ASSERT_TRUE(wheel(0, -100, Qt::ScrollUpdate));
    EXPECT_EQ(bounce->overscroll(), 0);
    // What the pull did not need scrolls the list.
    EXPECT_EQ(bar()->value(), qRound(100 - (pulled - 10)));
    EXPECT_EQ(shownPull(), 0);
}

TEST(BouncingScrollPhysics, FrictionAndSpring)
{
    EXPECT_DOUBLE_EQ(BouncingScroll::friction(0, 400), BouncingScroll::baseFriction);
    EXPECT_DOUBLE_EQ(BouncingScroll::friction(200, 400), BouncingScroll::baseFriction / 4);
    EXPECT_DOUBLE_EQ(BouncingScroll::friction(-200, 400), BouncingScroll::baseFriction / 4);
    EXPECT_DOUBLE_EQ(BouncingScroll::friction(400, 400), 0);
    EXPECT_DOUBLE_EQ(BouncingScroll::friction(900, 400), 0);
    EXPECT_DOUBLE_EQ(BouncingScroll::springOffset(120, 0), 120);
    EXPECT_DOUBLE_EQ(BouncingScroll::springOffset(-120, -5), -120);
    for (qreal from : { 300.0, -300.0 }) {
        qreal last = from;
        for (int ms = 10; ms <= BouncingScroll::springBackMs; ms += 10) {
            const qreal now = BouncingScroll::springOffset(from, ms);
            EXPECT_LT(std::abs(now), std::abs(last)) << ms;
            EXPECT_GT(now * from, 0) << ms; // overdamped: never crosses the end
            last = now;
        }
        // Half way through the spring has done most of its work; at its end it is at rest.
        EXPECT_LT(std::abs(BouncingScroll::springOffset(from, BouncingScroll::springBackMs / 2)), 300 * 0.1);
        EXPECT_LT(std::abs(last), 0.5 * 300 / 120);
    }
}

} // namespace
