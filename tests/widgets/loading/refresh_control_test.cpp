// Pull-to-refresh: pulls driven by real mouse drags and wheel steps on the list's viewport.
#include "widgets/widgets_c_fixture.h"

#include "framework/clock.h"
#include "framework/completion.h"
#include "framework/platform/haptics.h"
#include "widgets/loading_animation.h"
#include "widgets/unified_sliver_refresh_control.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

using Mode = UnifiedSliverRefreshControl::Mode;

/// What the page's refresh action saw, and the gate it waits on.
struct RefreshProbe {
    // Counted before the action waits, while `finished` is counted after, so a running refresh
    // shows as calls ahead of finished.
    int calls = 0;
    int finished = 0;
    // Read once the gate has opened, so a test can set it at any time before that.
    bool fail = false;
    // Holds the action open until a test completes it. Tests that need a second refresh to wait
    // assign a new gate first.
    fw::Completion<bool> gate;
};

QCoro::Task<> waitForGate(RefreshProbe *probe)
{
    // A QCoro task runs at once up to its first suspension, so the count is up as soon as the
    // action is called.
    ++probe->calls;
    auto waiting = fw::Completion<bool>::wait(probe->gate);
    co_await waiting;
    // Comes before the throw, so a failing refresh counts as finished too and tests can wait for
    // it in the same way.
    ++probe->finished;
    if (probe->fail)
        throw std::runtime_error("server down");
}

UnifiedSliverRefreshControl::RefreshAction actionFor(RefreshProbe *probe)
{
    // Captures the bare pointer, so the probe must outlive every refresh started through this
    // action.
    return [probe] { return waitForGate(probe); };
}

/// A scrolling list of 40 rows with the control at the top of its content.
class RefreshControlTest : public widgetsc::WidgetsCFixture {
protected:
    void SetUp() override
    {
        WidgetsCFixture::SetUp();
        // The haptics object is shared by the whole process; requests left by an earlier test
        // would break the exact comparisons below.
        fw::Haptics::instance().clearRequests();
        area = std::make_unique<QScrollArea>();
        area->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        // With no margins or spacing, the first row's top equals the control's height, which the
        // tests rely on.
        column->setSpacing(0);
        control = new UnifiedSliverRefreshControl(actionFor(&probe));
        column->addWidget(control);
        // 40 rows of 48 make 1920 pixels of content in a 480 high area, enough to scroll.
        for (int i = 0; i < 40; ++i) {
            auto *row = new QLabel(QStringLiteral("第 %1 行").arg(i + 1));
            row->setFixedHeight(48);
            column->addWidget(row);
            if (i == 0)
                firstRow = row;
        }
        area->setWidget(content);
        // Called once the control sits in the area's content. A control without such a place
        // becomes an overlay on the viewport, as the last test shows.
        control->attach(area.get());
        area->resize(360, 480);
        area->show();
        testsupport::spinEvents(0);
    }

    void TearDown() override
    {
        // Releases an action a test left waiting, while the probe and the widgets still exist; the
        // event turn then lets it run out before the area goes.
        probe.gate.complete(true);
        testsupport::spinEvents(0);
        area.reset();
        WidgetsCFixture::TearDown();
    }

    QWidget *viewport() const { return area->viewport(); }

    /// Presses at the top of the list, on whatever lies there (events the rows ignore reach the
    /// viewport as they would from a real pointer).
    void press()
    {
        const QPoint start(180, 40);
        target = viewport()->childAt(start);
        if (!target)
            target = viewport();
        globalStart = viewport()->mapToGlobal(start);
        // Later moves and the release go to this same widget, as they would under a real mouse
        // grab.
        QTest::mousePress(target, Qt::LeftButton, {}, at(0));
    }
    /// Screen-fixed positions: the rows move down under the pointer as the area opens.
    QPoint at(int dy) const { return target->mapFromGlobal(globalStart + QPoint(0, dy)); }
    void moveTo(int dy) { QTest::mouseMove(target, at(dy)); }
    void releaseAt(int dy) { QTest::mouseRelease(target, Qt::LeftButton, {}, at(dy)); }

    /// Presses, drags down by each of `offsets` in turn, and (optionally) lets go.
    void drag(std::initializer_list<int> offsets, bool letGo = true)
    {
        // Offsets count from the press point, not from one another: {30, 60} ends 60 below it. The
        // list must not be empty when `letGo` is set, since the release uses its last entry.
        press();
        for (int dy : offsets)
            moveTo(dy);
        if (letGo)
            releaseAt(*(offsets.end() - 1));
    }

    void wheelUp(int notches)
    {
        const QPoint at(180, 200);
        for (int i = 0; i < notches; ++i) {
            // An angle delta of 120 is one wheel notch, and a positive one scrolls up. sendEvent
            // delivers it before returning, so callers can check the result at once.
            QWheelEvent event(at, viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport(), &event);
        }
    }

    void finishRefresh()
    {
        probe.gate.complete(true);
        // Waits for the control too, because it leaves its refreshing state after the action ends.
        // An earlier refresh already satisfies `finished > 0`, so tests with several refreshes
        // compare exact counts. A failed ASSERT here leaves this helper, not the calling test.
        ASSERT_TRUE(testsupport::waitUntil([&] { return probe.finished > 0 && !control->isRefreshing(); }));
    }

    // Declared before the area and so destroyed after it, which keeps the action's pointer valid.
    RefreshProbe probe;
    std::unique_ptr<QScrollArea> area;
    // Belongs to the area's content, as does `firstRow`; both dangle once the area is reset.
    UnifiedSliverRefreshControl *control = nullptr;
    QWidget *firstRow = nullptr;
    // Becomes null by itself if the pressed row is destroyed with the list.
    QPointer<QWidget> target;
    QPoint globalStart;
};

TEST_F(RefreshControlTest, APullBeyondTheTriggerRefreshesOnceAndHoldsTheIndicatorUntilDone)
{
    // 60 is short of the trigger distance of 100, so the area opens by the full pull and nothing
    // is called.
    drag({30, 60}, false);
    EXPECT_EQ(control->mode(), Mode::drag);
    EXPECT_EQ(probe.calls, 0);
    EXPECT_EQ(control->visibleExtent(), 60);
    EXPECT_TRUE(control->indicator()->isVisible());

    drag({120, 160, 220}, false);
    // The refresh starts as the pull passes the trigger, with the button still down. The further
    // moves to 160 and 220 add neither a call nor a second haptic.
    EXPECT_EQ(control->mode(), Mode::refresh);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(fw::Haptics::instance().requests(), QList<fw::Haptics::Kind>{fw::Haptics::Kind::lightImpact});

    releaseAt(220);
    const auto rowTop = [&] { return firstRow->mapTo(viewport(), QPoint(0, 0)).y(); };
    // Settled at the indicator extent, the list pushed down under it.
    EXPECT_EQ(control->visibleExtent(), UnifiedSliverRefreshControl::refreshIndicatorExtent);
    EXPECT_EQ(control->height(), 60);
    // The list's layout follows a few event-loop turns later.
    EXPECT_TRUE(testsupport::waitUntil([&] { return rowTop() == 60; })) << rowTop();
    EXPECT_TRUE(control->indicator()->isVisible());
    const QRect loader = control->indicator()->geometry();
    EXPECT_EQ(loader.size(), QSize(32, 32));
    // The loader spans y 14 to 45 in the box, and QRect's integer centre rounds 29.5 down to 29.
    EXPECT_EQ(loader.center().y(), 29); // centred in the 60 high box
    EXPECT_NEAR(loader.center().x(), control->width() / 2, 1);

    finishRefresh();
    // The pointer was let go before the action ended, so the control goes straight to inactive
    // instead of waiting in done.
    EXPECT_EQ(control->mode(), Mode::inactive);
    EXPECT_FALSE(control->indicator()->isVisible());
    EXPECT_EQ(control->height(), 0);
    EXPECT_TRUE(testsupport::waitUntil([&] { return rowTop() == 0; })) << rowTop();
    EXPECT_EQ(probe.calls, 1);
}

TEST_F(RefreshControlTest, PullsUpToTheTriggerDistanceOnlyFadeTheLoaderIn)
{
    // Opacity is the pull divided by 100. At exactly 100 the loader is fully opaque, yet no
    // refresh starts: the pull has to go beyond the trigger.
    struct Case {
        int pull;
        qreal opacity;
    };
    for (const Case &c : {Case{25, 0.25}, Case{50, 0.5}, Case{99, 0.99}, Case{100, 1.0}}) {
        SCOPED_TRACE(c.pull);
        drag({c.pull}, false);
        EXPECT_EQ(control->mode(), Mode::drag);
        EXPECT_NEAR(control->indicatorOpacity(), c.opacity, 0.011);
        // The graphics effect is what gets painted, so it is checked as well as the value the
        // control reports.
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(control->indicator()->graphicsEffect());
        ASSERT_TRUE(effect);
        EXPECT_NEAR(effect->opacity(), c.opacity, 0.011);
        // Letting go closes the area completely, so the next case starts from rest.
        releaseAt(c.pull);
        EXPECT_EQ(control->mode(), Mode::inactive);
        EXPECT_EQ(control->visibleExtent(), 0);
    }
    EXPECT_EQ(probe.calls, 0);
    EXPECT_TRUE(fw::Haptics::instance().requests().isEmpty());
}

TEST_F(RefreshControlTest, NoSecondRefreshWhileOneRunsNorTwoFromOnePull)
{
    // Lets go with the gate still closed, so the refresh keeps running through the pulls and wheel
    // steps that follow.
    drag({150});
    ASSERT_EQ(probe.calls, 1);
    drag({50, 150, 250});
    wheelUp(5);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_TRUE(control->isRefreshing());

    // Done while the pointer still holds the list open: this pull cannot start another.
    drag({150}, false);
    probe.gate.complete(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return probe.finished == 1; }));
    testsupport::spinEvents(0);
    // The control stays in done until the release, which is what stops the move to 200 from
    // refreshing again.
    EXPECT_EQ(control->mode(), Mode::done);
    EXPECT_FALSE(control->indicator()->isVisible());
    moveTo(200);
    EXPECT_EQ(probe.calls, 1);
    releaseAt(200);
    EXPECT_EQ(control->mode(), Mode::inactive);

    // A fresh pull after that refreshes again.
    probe.gate = fw::Completion<bool>();
    drag({150});
    EXPECT_EQ(probe.calls, 2);
}

TEST_F(RefreshControlTest, AListScrolledAwayFromItsTopScrollsInsteadOfPulling)
{
    // Away from the top, dragging down and wheeling up must not open the control.
    area->verticalScrollBar()->setValue(200);
    drag({150});
    wheelUp(1);
    EXPECT_EQ(probe.calls, 0);
    EXPECT_EQ(control->mode(), Mode::inactive);
    // The wheel went to the list.
    EXPECT_LT(area->verticalScrollBar()->value(), 200);
}

TEST_F(RefreshControlTest, WheelStepsAtTheTopPullAndAPauseLetsGo)
{
    // The release after a pause is timed by this clock, so the test moves it on instead of
    // sleeping.
    fw::ScopedManualClock manual;
    // Each notch pulls 40, so two stay below the trigger.
    wheelUp(2); // 80
    EXPECT_EQ(control->mode(), Mode::drag);
    EXPECT_EQ(control->pulledDistance(), 80);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    // A wheel has no release event; this long without a step stands in for one.
    manual.clock.advance(UnifiedSliverRefreshControl::wheelReleaseMs);
    EXPECT_EQ(control->mode(), Mode::inactive);
    EXPECT_EQ(probe.calls, 0);

    // The pause reset the pull, so these three notches count from 0 and reach 120.
    wheelUp(3); // 120: passes the trigger
    EXPECT_EQ(probe.calls, 1);
    EXPECT_TRUE(control->isRefreshing());
    manual.clock.advance(UnifiedSliverRefreshControl::wheelReleaseMs);
    EXPECT_EQ(control->visibleExtent(), 60);
    // Opacity follows the extent being held, not the earlier pull: 60 of 100 gives 0.6.
    EXPECT_NEAR(control->indicatorOpacity(), 0.6, 1e-9);

    probe.gate.complete(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return probe.finished == 1; }));
    testsupport::spinEvents(0);
    EXPECT_EQ(control->mode(), Mode::inactive);
    EXPECT_FALSE(control->indicator()->isVisible());
}

TEST_F(RefreshControlTest, AFailedRefreshStillEndsAndTheNextPullWorks)
{
    probe.fail = true;
    drag({150});
    finishRefresh();
    EXPECT_EQ(control->mode(), Mode::inactive);
    // Cleared before the next pull, whose action would otherwise throw as well once its gate
    // opens.
    probe.fail = false;
    probe.gate = fw::Completion<bool>();
    drag({150});
    EXPECT_EQ(probe.calls, 2);
}

TEST_F(RefreshControlTest, ClosingTheListWhileARefreshRunsIsSafe)
{
    drag({150});
    ASSERT_EQ(probe.calls, 1);
    // Destroys the control while its action is suspended. The gate opens afterwards, so the action
    // finishes with no control left, and the final event turn gives late continuations a chance to
    // run.
    area.reset();
    probe.gate.complete(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return probe.finished == 1; }));
    testsupport::spinEvents(0);
}

TEST_F(RefreshControlTest, WithoutAPlaceInTheContentItLiesOverTheViewportTop)
{
    // Declared before the list, so it is still there when the list and its overlay are destroyed.
    RefreshProbe listProbe;
    QListWidget list;
    for (int i = 0; i < 30; ++i)
        list.addItem(QStringLiteral("单词 %1").arg(i));
    list.resize(300, 400);
    auto *overlay = new UnifiedSliverRefreshControl(actionFor(&listProbe));
    // The control was never put in a layout, so attaching makes it a child of the viewport, which
    // then deletes it along with the list.
    overlay->attach(&list);
    list.show();
    testsupport::spinEvents(0);
    EXPECT_EQ(overlay->parentWidget(), list.viewport());
    EXPECT_FALSE(overlay->isVisible());

    const QPoint start(150, 30);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, start);
    // A single move of 150 passes the trigger, so the call is counted before the release.
    QTest::mouseMove(list.viewport(), start + QPoint(0, 150));
    EXPECT_EQ(listProbe.calls, 1);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, start + QPoint(0, 150));
    EXPECT_TRUE(overlay->isVisible());
    // The overlay covers the full viewport width at the held height of 60.
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, list.viewport()->width(), 60));
    listProbe.gate.complete(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return listProbe.finished == 1; }));
    testsupport::spinEvents(0);
    EXPECT_FALSE(overlay->isVisible());
}

} // namespace
