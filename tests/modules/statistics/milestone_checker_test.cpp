/*
 * Follows a milestone check from its two hooks to the dialogs on screen. The checker asks a source
 * for statistics, hands them to a detector, waits out a delay and passes the milestones found to a
 * queue, which shows them one after another through its presenter. The tests install hooks that
 * count and record their calls, then move a manual clock across the delay. Hooks, queue and
 * presenter outlive a test, so the fixture resets them at tear-down.
 */
#include "support/app_harness.h"

#include "modules/statistics/milestones/milestone_checker.h"
#include "modules/statistics/milestones/milestone_dialog_queue.h"
#include "modules/statistics/milestones/milestone_unlock_dialog.h"
#include "support/clock_pump.h"

#include <QPushButton>

#include <stdexcept>

namespace {

// Titles are Chinese and need decoding as UTF-8. Type and threshold are fixed because nothing is
// computed from them here: the test detector returns the milestones it was given.
LearningMilestone milestoneNamed(const char *id, const char *title)
{
    LearningMilestone m;
    m.id = QString::fromLatin1(id);
    m.type = MilestoneType::totalWords;
    m.threshold = 100;
    m.title = QString::fromUtf8(title);
    return m;
}

/// The checker's two hooks are process-wide: every test installs its own and removes them.
class MilestoneCheckerTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        // The data root and the manual clock are in place before the services start, so that these
        // do not begin on real data or real time.
        useFreshDataRoot();
        useManualClock();
        startServices();
        quietUi();
        showBareWindow(QSize(420, 760));
        MilestoneDialogQueue::instance().clear();
        atTearDown([] {
            MilestoneChecker::setStatisticsSource({});
            MilestoneChecker::setDetector({});
            // Emptied before the open dialog is closed, so that closing it finds no waiting
            // milestone to show next.
            MilestoneDialogQueue::instance().clear();
            MilestoneDialogQueue::instance().setPresenter({});
            if (MilestoneUnlockDialog *open = MilestoneUnlockDialog::current())
                open->closeButton()->click();
            testsupport::spinEvents(50);
        });
    }

    /// A source answering `statistics` (or throwing) that counts its calls.
    void installSource(std::optional<QVariantMap> statistics, bool throws = false)
    {
        // A coroutine lambda reads its captures through the closure object, so the stored source
        // has to stay alive while its task runs.
        MilestoneChecker::setStatisticsSource([this, statistics, throws]() -> QCoro::Task<std::optional<QVariantMap>> {
            // Counted before the throw, so a failing call counts as well.
            ++sourceCalls;
            if (throws)
                throw std::runtime_error("statistics unavailable");
            co_return statistics;
        });
    }
    void installDetector(QList<LearningMilestone> reached)
    {
        MilestoneChecker::setDetector([this, reached](const QVariantMap &statistics) {
            // Keeps each map it is handed, so a test can compare it with what the source gave. The
            // answer does not depend on the map.
            seen.append(statistics);
            return reached;
        });
    }
    /// How many milestones the queue took: the one on screen and those still waiting.
    static int queued()
    {
        // The milestone on screen is no longer pending and is added here: one shown and one
        // waiting make 2.
        return MilestoneDialogQueue::instance().pendingCount() + (MilestoneUnlockDialog::current() ? 1 : 0);
    }

    int sourceCalls = 0;
    QList<QVariantMap> seen;
};

// A single hook is as good as none: with only one installed, not even that one is called.
TEST_F(MilestoneCheckerTest, NothingHappensUntilBothHooksAreInstalled)
{
    const QList<LearningMilestone> one{ milestoneNamed("w100", "百词达人") };
    struct Case {
        const char *name;
        bool source;
        bool detector;
    };
    for (const Case &c :
        { Case{ "neither", false, false }, Case{ "source only", true, false }, Case{ "detector only", false, true } }) {
        SCOPED_TRACE(c.name);
        MilestoneChecker::setStatisticsSource({});
        MilestoneChecker::setDetector({});
        sourceCalls = 0;
        seen.clear();
        if (c.source)
            installSource(QVariantMap{ { QStringLiteral("totalWords"), 120 } });
        if (c.detector)
            installDetector(one);
        runTask(MilestoneChecker::checkAndShowMilestones());
        // Twice the delay goes by, so that a milestone which was merely postponed would show up.
        clock->clock.advance(MilestoneChecker::showDelayMs * 2);
        testsupport::spinEvents(20);
        EXPECT_EQ(sourceCalls, 0);
        EXPECT_TRUE(seen.isEmpty());
        EXPECT_EQ(queued(), 0);
    }
}

TEST_F(MilestoneCheckerTest, NewMilestonesAreQueuedAfterTheDelayWithTheFetchedStatistics)
{
    const QVariantMap statistics{ { QStringLiteral("totalWords"), 120 }, { QStringLiteral("continuousDays"), 7 } };
    installSource(statistics);
    installDetector({ milestoneNamed("w100", "百词达人"), milestoneNamed("d7", "七日坚持") });
    // Kept and not waited for, because the check stops at a delay that only the manual clock can
    // end. Running it to its end here would leave nobody to advance the clock.
    QCoro::Task<> check = MilestoneChecker::checkAndShowMilestones();
    testsupport::spinEvents(20);
    EXPECT_EQ(sourceCalls, 1);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first(), statistics);
    // Nothing shows before the delay has passed.
    clock->clock.advance(MilestoneChecker::showDelayMs - 1);
    testsupport::spinEvents(20);
    EXPECT_EQ(queued(), 0);
    clock->clock.advance(1);
    runTask(std::move(check));
    ASSERT_TRUE(testsupport::waitUntil([] { return MilestoneUnlockDialog::current() != nullptr; }));
    // Milestones appear in the detector's order; the second still waits behind the first.
    EXPECT_EQ(MilestoneUnlockDialog::current()->milestone().title, QStringLiteral("百词达人"));
    EXPECT_EQ(queued(), 2);
}

TEST_F(MilestoneCheckerTest, NoStatisticsNothingNewOrAFailingSourceShowNothing)
{
    struct Case {
        const char *name;
        std::optional<QVariantMap> statistics;
        bool throws;
        QList<LearningMilestone> reached;
        // Expected calls: the detector runs only when the source has delivered statistics, so it
        // is 0 for an empty answer and for a throw.
        int detectorCalls;
    };
    const QVariantMap some{ { QStringLiteral("totalWords"), 40 } };
    const Case cases[] = {
        { "no statistics", std::nullopt, false, { milestoneNamed("w100", "百词达人") }, 0 },
        { "nothing new", some, false, {}, 1 },
        { "source throws", some, true, { milestoneNamed("w100", "百词达人") }, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sourceCalls = 0;
        seen.clear();
        installSource(c.statistics, c.throws);
        installDetector(c.reached);
        // A failure is logged inside the check, never passed to the caller.
        EXPECT_NO_THROW(runTask(MilestoneChecker::checkAndShowMilestones()));
        clock->clock.advance(MilestoneChecker::showDelayMs * 2);
        testsupport::spinEvents(20);
        EXPECT_EQ(sourceCalls, 1);
        EXPECT_EQ(int(seen.size()), c.detectorCalls);
        EXPECT_EQ(queued(), 0);
    }
}

/// What the queue's presenter was asked to show, and what it throws for the milestone "bad".
struct PresenterLog {
    QStringList shown;
};

// Does not derive from std::exception, so a handler for that type alone would let it through.
struct NotAStdException {
    int code;
};

// Everything comes in by value or pointer, so the coroutine holds its own copies; `log` must
// outlive it.
QCoro::Task<> presentOrThrow(PresenterLog *log, int kind, LearningMilestone milestone)
{
    // Noted before any throw, so a failed dialog also appears in the log.
    log->shown << milestone.id;
    if (milestone.id == QStringLiteral("bad")) {
        if (kind == 0)
            throw std::runtime_error("dialog failed");
        if (kind == 1)
            throw 42;
        throw NotAStdException{ 7 };
    }
    co_return;
}

TEST_F(MilestoneCheckerTest, AFailingDialogOfAnyKindLetsTheNextOnesShow)
{
    const char *const kinds[] = { "std::exception", "int", "a plain struct" };
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kinds[kind]);
        PresenterLog log;
        MilestoneDialogQueue &queue = MilestoneDialogQueue::instance();
        queue.clear();
        // The lambda only forwards to a free coroutine, which therefore does not depend on the
        // lambda's captures.
        queue.setPresenter([&log, kind](LearningMilestone m) { return presentOrThrow(&log, kind, std::move(m)); });
        queue.addMilestones({ milestoneNamed("bad", "坏"), milestoneNamed("next", "下一个") });
        testsupport::spinEvents(10);
        // The failure does not skip the pause: "next" waits until the gap has passed.
        EXPECT_EQ(log.shown, QStringList{ QStringLiteral("bad") });
        clock->clock.advance(MilestoneDialogQueue::gapMs);
        ASSERT_TRUE(testsupport::waitUntil([&] { return log.shown.size() == 2; }));
        EXPECT_EQ(log.shown.last(), QStringLiteral("next"));
        EXPECT_TRUE(testsupport::waitUntil([&] { return !queue.isProcessing(); }));
        // A later unlock is shown at once: the queue is not left busy.
        queue.addMilestones({ milestoneNamed("later", "之后") });
        testsupport::spinEvents(10);
        EXPECT_EQ(log.shown.last(), QStringLiteral("later"));
    }
}

} // namespace
