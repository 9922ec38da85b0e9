/*
 * Exercises both controller base classes through thin probes, with typed tests running the same
 * release checks on each. A test fills the subscription, timer and worker lists, calls onClose,
 * and reads back the order of the callbacks, the emptied lists and the captured log. Other tests
 * follow the loading and error state, timers around closing, and the lifecycle lines of
 * controllers held by a container. The fixture gives each test one manual clock and one log
 * capture, while real Qt timers still need the event loop to be spun.
 */
#include "base/base_controller.h"
#include "base/optimized_base_controller.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "utils/log_utils.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <stdexcept>
#include <type_traits>

class ProbeController : public BaseController {
    Q_OBJECT
public:
    // The hook is static, so it affects every controller built after this call; passing an empty
    // function removes it.
    static void setHttpClientHook(std::function<void()> hook) { ensureHttpClient = std::move(hook); }
};

class ProbeOptimizedController : public OptimizedBaseController {
    Q_OBJECT
};

namespace {

// Log lines are observed through LogUtils, whose per-tag throttle (250 ms) and duplicate filter
// run on fw::Clock: each step that must log advances the manual clock past the throttle.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Held in an optional so that TearDown can end the capture before it resets the filters,
        // while the manual clock is still in place.
        log.emplace();
    }
    void TearDown() override
    {
        log.reset();
        LogUtils::resetFilters();
    }
    void nextStep() { manualClock.clock.advance(300); }

    /// The lines seen so far as "tag|message".
    QStringList logs() const
    {
        QStringList out;
        for (const LogCapture::Line &l : log->lines)
            out << l.tag + "|" + l.message;
        return out;
    }

    fw::ScopedManualClock manualClock;
    std::optional<LogCapture> log;
};

// Release failures are logged under the name of the base class, unlike the onClose line, which
// carries the class name of the probe.
template <typename C>
QString releaseTag()
{
    return std::is_base_of_v<BaseController, C> ? QStringLiteral("BaseController")
                                                : QStringLiteral("OptimizedBaseController");
}

// The timer goes straight into the list, not through addTimer, and its 60 s interval keeps it
// active without firing during a test. The controller is also its QObject parent.
template <typename C>
QTimer *addRunningTimer(C &controller)
{
    auto *timer = new QTimer(&controller);
    timer->start(60'000);
    controller.timers.emplace_back(timer);
    return timer;
}

template <typename C>
void expectListsEmpty(const C &controller)
{
    EXPECT_TRUE(controller.subscriptions.empty());
    EXPECT_TRUE(controller.timers.empty());
    EXPECT_TRUE(controller.workers.empty());
}

template <typename C>
class ReleaseTest : public ControllerTest {};

using ControllerTypes = ::testing::Types<ProbeController, ProbeOptimizedController>;
TYPED_TEST_SUITE(ReleaseTest, ControllerTypes);

} // namespace

TYPED_TEST(ReleaseTest, ReleasesSubscriptionsThenTimersThenWorkers)
{
    TypeParam controller;
    QTimer *timer = addRunningTimer(controller);
    QPointer<QTimer> timerGuard(timer);
    QStringList order;
    auto note = [&](const QString &what) { order << what + (timerGuard && timerGuard->isActive() ? " timer-on" : " timer-off"); };
    controller.subscriptions.emplace_back([&] { note("sub1"); });
    controller.subscriptions.emplace_back([&] { note("sub2"); });
    controller.workers.emplace_back([&] { note("worker"); });

    controller.onClose();

    EXPECT_EQ(order, (QStringList{"sub1 timer-on", "sub2 timer-on", "worker timer-off"}));
    expectListsEmpty(controller);
    EXPECT_TRUE(controller.closed());
    // The controller is still alive here, so the timer's deletion comes from the release itself
    // and not from its parent's destructor; it may need a few turns of the event loop.
    EXPECT_TRUE(testsupport::waitUntil([&] { return timerGuard.isNull(); }, 1000));
    EXPECT_EQ(this->logs().last(), QString::fromLatin1(controller.metaObject()->className()) + " onClose:|Controller disposed");
}

TYPED_TEST(ReleaseTest, OneFailingReleaseIsLoggedAndTheRestStillGoes)
{
    struct Case {
        bool failSubscription;
        QString logged;
    };
    // Each case makes the first callback of one list throw and leaves three to run: sub2, worker1,
    // worker2 in the first case, sub1, sub2, worker2 in the second.
    const Case cases[] = {
        {true, "取消订阅失败: boom"},
        {false, "取消Worker失败: boom"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logged.toStdString());
        this->log->clear();
        TypeParam controller;
        QStringList released;
        controller.subscriptions.emplace_back([&] {
            if (c.failSubscription)
                throw std::runtime_error("boom");
            released << "sub1";
        });
        controller.subscriptions.emplace_back([&] { released << "sub2"; });
        QTimer *timer = addRunningTimer(controller);
        controller.workers.emplace_back([&] {
            if (!c.failSubscription)
                throw std::runtime_error("boom");
            released << "worker1";
        });
        controller.workers.emplace_back([&] { released << "worker2"; });

        controller.onClose();

        EXPECT_TRUE(this->logs().contains(releaseTag<TypeParam>() + "|" + c.logged)) << this->logs().join('\n').toStdString();
        // The raw pointer is read before events run again, so this relies on onClose stopping the
        // timer at once and deleting it later.
        EXPECT_FALSE(timer->isActive());
        EXPECT_TRUE(released.contains("sub2"));
        EXPECT_TRUE(released.contains("worker2"));
        EXPECT_EQ(released.size(), 3);
        expectListsEmpty(controller);
    }
}

TYPED_TEST(ReleaseTest, CancelThatChangesItsOwnListDuringReleaseIsSafe)
{
    TypeParam controller;
    QStringList released;
    // Clears the list it is itself stored in, then adds to it. sub2 must still run after that, so
    // the release can't walk the live list; late entries are picked up before the next kind is
    // released, which puts "late sub" ahead of "worker".
    controller.subscriptions.emplace_back([&] {
        controller.subscriptions.clear();
        controller.subscriptions.emplace_back([&] { released << "late sub"; });
        released << "sub1";
    });
    controller.subscriptions.emplace_back([&] { released << "sub2"; });
    controller.workers.emplace_back([&] {
        controller.workers.emplace_back([&] { released << "late worker"; });
        released << "worker";
    });

    controller.onClose();

    EXPECT_EQ(released, (QStringList{"sub1", "sub2", "late sub", "worker", "late worker"}));
    expectListsEmpty(controller);
}

TEST_F(ControllerTest, ShowAndHideLoading)
{
    struct Step {
        enum { show, hide } op;
        std::optional<QString> text;
        bool loading;
        QString loadingText;
    };
    const Step steps[] = {
        {Step::show, QStringLiteral("加载中..."), true, QStringLiteral("加载中...")},
        {Step::show, std::nullopt, true, QStringLiteral("加载中...")}, // no text given: the old one stays
        {Step::hide, std::nullopt, false, QString()},
        {Step::show, QStringLiteral("保存中"), true, QStringLiteral("保存中")},
        {Step::show, QString(), true, QString()}, // an empty text given on purpose replaces it
        {Step::hide, std::nullopt, false, QString()},
    };
    // One controller goes through all steps, so each starts from the state the one before left:
    // the second keeps the text of the first, and the fourth starts from the text cleared by
    // hiding.
    ProbeController controller;
    int i = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(i++);
        if (s.op == Step::show)
            controller.showLoading(s.text);
        else
            controller.hideLoading();
        EXPECT_EQ(controller.isLoading(), s.loading);
        EXPECT_EQ(controller.loadingText(), s.loadingText);
    }
}

TEST_F(ControllerTest, OptimizedShowLoadingClearsTheErrorFlagButKeepsItsMessage)
{
    ProbeOptimizedController controller;
    controller.hasError.set(true);
    controller.errorMessage.set(QStringLiteral("网络错误"));

    controller.showLoading(QStringLiteral("重试中"));
    EXPECT_TRUE(controller.isLoading());
    EXPECT_EQ(controller.loadingText(), QStringLiteral("重试中"));
    EXPECT_FALSE(controller.hasError());
    EXPECT_EQ(controller.errorMessage(), QStringLiteral("网络错误"));

    controller.hideLoading();
    EXPECT_FALSE(controller.isLoading());
    EXPECT_EQ(controller.loadingText(), QString());

    // showLoading has cleared the flag but left the message, so the flag is raised again to see
    // clearError empty both.
    controller.hasError.set(true);
    controller.clearError();
    EXPECT_FALSE(controller.hasError());
    EXPECT_EQ(controller.errorMessage(), QString());
}

TEST_F(ControllerTest, TimersNeverFireAfterClose)
{
    ProbeController controller;
    int ticks = 0;
    bool pendingFired = false;
    bool lateFired = false;
    controller.addTimer(2, true, [&] { ++ticks; });
    controller.addTimer(30, false, [&] { pendingFired = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return ticks >= 2; }, 2000));

    controller.onClose();
    const int ticksAtClose = ticks;
    controller.addTimer(1, false, [&] { lateFired = true; });
    // 60 ms is enough for the 30 ms timer, the 1 ms one and many 2 ms periods to fire if closing
    // had left them running.
    testsupport::spinEvents(60);

    EXPECT_EQ(ticks, ticksAtClose);
    EXPECT_FALSE(pendingFired);
    EXPECT_FALSE(lateFired);
}

TEST_F(ControllerTest, LifecycleLinesCarryTheSubclassName)
{
    fw::Container container;
    ProbeController &controller = container.put(std::make_unique<ProbeController>());
    EXPECT_TRUE(controller.initialized());
    nextStep();
    testsupport::spinEvents(5);
    nextStep();
    container.remove<ProbeController>();

    nextStep();
    container.put(std::make_unique<ProbeOptimizedController>());
    testsupport::spinEvents(5);
    nextStep();
    container.remove<ProbeOptimizedController>();

    // Only the controllers' own lines: the container may log through LogUtils too.
    EXPECT_EQ(logs().filter(QStringLiteral(" on")), (QStringList{
                        "ProbeController onInit:|Controller initialized",
                        "ProbeController onReady:|Controller is ready",
                        "ProbeController onClose:|Controller disposed",
                        "ProbeOptimizedController onClose:|Controller disposed",
                    }));
}

TEST_F(ControllerTest, CreatingABaseControllerRunsTheHttpClientHook)
{
    int calls = 0;
    ProbeController::setHttpClientHook([&] { ++calls; });
    {
        ProbeController first;
        ProbeController second;
    }
    // The hook refers to a local counter and would outlast it, so it is removed before the test
    // ends.
    ProbeController::setHttpClientHook({});
    EXPECT_EQ(calls, 2);
}

#include "base_controller_test.moc"
