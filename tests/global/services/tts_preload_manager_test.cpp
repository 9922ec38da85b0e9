/*
 * Tests how speech preloads are ordered, limited, deduplicated and throttled, with a fake speech
 * service and a clock that moves only when told to. Tests hand texts to the manager, usually
 * through drive(), then pump the clock so that running preloads finish and waiting ones start.
 * They compare the manager's queue and counters with the list of requests the fake received. Long
 * fake durations hold tasks in place while the queue is inspected. Critical tasks are awaited to
 * their end, while lower priorities return once the task is queued, started or dropped.
 */
#include "fake_speech.h"
#include "pump.h"

#include "framework/container.h"
#include "global/services/tts/global_tts_request_throttle.h"
#include "global/services/tts_preload_manager.h"
#include "support/log_capture.h"
#include "utils/log_utils.h"

#include <gtest/gtest.h>

namespace {

const QString kRu = QStringLiteral("ru");

class TtsPreloadManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogUtils::resetFilters();
        // The test keeps its own handle to the fake, so it can change engine, duration or result
        // after the manager has been built.
        speech = std::make_shared<FakeSpeech>();
        manager = std::make_unique<TtsPreloadManager>(speech);
    }
    void TearDown() override
    {
        // The manager is destroyed first and leftover events are processed before the container is
        // emptied, because some tests register a throttle there that the manager uses.
        manager.reset();
        QCoreApplication::processEvents();
        fw::Container::instance().reset();
    }

    /// Runs a call until it returns; the clock moves only while it waits.
    void drive(QCoro::Task<> task, qint64 limitMs = 5000)
    {
        // A failed ASSERT leaves only this helper, so the test body carries on after a timeout.
        ASSERT_TRUE(pumpUntilDone(clockGuard.clock, start(std::move(task)), limitMs));
    }
    void preload(const QString &text, TtsPreloadPriority priority, std::optional<QString> voice = std::nullopt,
                 const QString &language = kRu)
    {
        drive(manager->preload(text, language, priority, voice));
    }
    QList<TtsPreloadPriority> queuedPriorities() const
    {
        QList<TtsPreloadPriority> priorities;
        for (const TtsPreloadTask &task : manager->queue())
            priorities.append(task.priority);
        return priorities;
    }
    QStringList queuedTexts() const
    {
        QStringList texts;
        for (const TtsPreloadTask &task : manager->queue())
            texts.append(task.text);
        return texts;
    }

    // Declared first, so the manual clock is in place before the fake and the manager are created
    // and outlives them both.
    fw::ScopedManualClock clockGuard;
    std::shared_ptr<FakeSpeech> speech;
    std::unique_ptr<TtsPreloadManager> manager;
};

TEST_F(TtsPreloadManagerTest, TaskIdsAndPriorityNames)
{
    // The id joins text, language and voice, with "default" standing in for a missing voice.
    // Priority is not part of it, so the same text at another priority counts as the same task.
    const TtsPreloadTask plain{QStringLiteral("мир"), kRu, std::nullopt, TtsPreloadPriority::high, {}};
    EXPECT_EQ(plain.id(), QStringLiteral("мир:ru:default"));
    const TtsPreloadTask voiced{QStringLiteral("мир"), kRu, QStringLiteral("ru-RU-SvetlanaNeural"),
                                TtsPreloadPriority::low, {}};
    EXPECT_EQ(voiced.id(), QStringLiteral("мир:ru:ru-RU-SvetlanaNeural"));
    EXPECT_FALSE(plain == voiced);
    EXPECT_EQ(ttsPreloadPriorityText(TtsPreloadPriority::normal), QStringLiteral("TtsPreloadPriority.normal"));
    EXPECT_EQ(toRequestPriority(TtsPreloadPriority::low), TtsRequestPriority::low);
}

TEST_F(TtsPreloadManagerTest, HighRunsBeforeOlderNormalAndNormalsRunOldestFirst)
{
    // Long preloads keep both chains occupied; otherwise the later tasks would start at once and
    // there would be no queue to inspect.
    speech->preloadMs = 1000;
    preload(QStringLiteral("busy1"), TtsPreloadPriority::normal);
    preload(QStringLiteral("busy2"), TtsPreloadPriority::normal);
    ASSERT_EQ(manager->runningCount(), 2);
    preload(QStringLiteral("normalA"), TtsPreloadPriority::normal);
    // One millisecond separates the creation times, which makes "oldest first" well defined for
    // the two normal tasks.
    clockGuard.clock.advance(1);
    preload(QStringLiteral("normalB"), TtsPreloadPriority::normal);
    clockGuard.clock.advance(1);
    preload(QStringLiteral("highC"), TtsPreloadPriority::high);
    EXPECT_EQ(queuedTexts(), (QStringList{QStringLiteral("highC"), QStringLiteral("normalA"), QStringLiteral("normalB")}));
    EXPECT_EQ(manager->queueLength.value(), 3);
    EXPECT_TRUE(manager->isPreloading.value());

    // Five one-second preloads on two chains take three rounds, so 5000 ms is enough to drain the
    // queue.
    pump(clockGuard.clock, 5000);
    EXPECT_EQ(speech->preloadedTexts(), (QStringList{QStringLiteral("busy1"), QStringLiteral("busy2"), QStringLiteral("highC"),
                                                     QStringLiteral("normalA"), QStringLiteral("normalB")}));
    EXPECT_EQ(manager->completedCount.value(), 5);
    EXPECT_EQ(manager->queueLength.value(), 0);
    EXPECT_FALSE(manager->isPreloading.value());
    EXPECT_EQ(manager->runningCount(), 0);
}

TEST_F(TtsPreloadManagerTest, SameIdIsDroppedWhileWaitingRunningOrDone)
{
    speech->preloadMs = 1000;
    LogCapture log(QStringLiteral("TtsPreloadManager"));
    // The tasks a and b take the two chains, which leaves c waiting, so the repeats below meet one
    // running and one waiting task.
    preload(QStringLiteral("a"), TtsPreloadPriority::normal);
    preload(QStringLiteral("b"), TtsPreloadPriority::normal);
    preload(QStringLiteral("c"), TtsPreloadPriority::normal);
    preload(QStringLiteral("a"), TtsPreloadPriority::high); // running
    preload(QStringLiteral("c"), TtsPreloadPriority::normal); // waiting
    EXPECT_EQ(log.countStartingWith(QStringLiteral("任务已在队列中: c:ru:default")), 1);
    // Another voice gives another id, so this c is queued next to the first one.
    preload(QStringLiteral("c"), TtsPreloadPriority::normal, QStringLiteral("ru-RU-SvetlanaNeural"));
    EXPECT_EQ(queuedTexts(), (QStringList{QStringLiteral("c"), QStringLiteral("c")}));
    pump(clockGuard.clock, 5000);
    // The four requests are a, b, c and c with a voice; neither repeat got through.
    EXPECT_EQ(speech->preloads.size(), 4);
    EXPECT_TRUE(manager->isCompleted(QStringLiteral("a:ru:default")));

    // Even critical priority does not repeat a text that is already recorded as completed.
    preload(QStringLiteral("a"), TtsPreloadPriority::critical); // done
    EXPECT_EQ(speech->preloads.size(), 4);

    // A failed preload leaves no record, so the text is tried again.
    speech->preloadResult = false;
    // Critical calls are awaited, so the first attempt is over before the second begins. Both
    // reach the fake, taking the count from 4 to 6.
    preload(QStringLiteral("d"), TtsPreloadPriority::critical);
    preload(QStringLiteral("d"), TtsPreloadPriority::critical);
    EXPECT_EQ(speech->preloads.size(), 6);
}

TEST_F(TtsPreloadManagerTest, LowTasksAreRefusedWhenTwentyWait)
{
    // With one-minute preloads nothing finishes during the test: of 22 tasks, 2 run and 20 wait.
    speech->preloadMs = 60'000;
    for (int i = 0; i < 22; ++i)
        preload(QStringLiteral("t%1").arg(i), TtsPreloadPriority::normal);
    ASSERT_EQ(manager->queue().size(), 20);
    LogCapture log(QStringLiteral("TtsPreloadManager"));
    preload(QStringLiteral("low"), TtsPreloadPriority::low);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("[队列限制] 队列已满 (20/20)，跳过低优先级任务")), 1);
    EXPECT_EQ(manager->queue().size(), 20);
    // The limit turns away low tasks only when compared with normal ones, which still enter and
    // take the queue past 20.
    preload(QStringLiteral("normal"), TtsPreloadPriority::normal);
    EXPECT_EQ(manager->queue().size(), 21);
}

TEST_F(TtsPreloadManagerTest, EnginesThatNeedNoPreload)
{
    // With the system engine nothing is preloaded or queued, not even at critical priority.
    speech->engine = TtsEngineType::system;
    preload(QStringLiteral("a"), TtsPreloadPriority::normal);
    preload(QStringLiteral("b"), TtsPreloadPriority::critical);
    EXPECT_TRUE(speech->preloads.isEmpty());
    EXPECT_TRUE(manager->queue().isEmpty());

    speech->engine = TtsEngineType::sherpaOnnx;
    // For sherpaOnnx it depends on the language: "ru" has a ready model and is skipped, while "zh"
    // has none and is still preloaded.
    speech->readyModels = {kRu};
    preload(QStringLiteral("мир"), TtsPreloadPriority::critical);
    EXPECT_TRUE(speech->preloads.isEmpty());
    preload(QStringLiteral("世界"), TtsPreloadPriority::critical, std::nullopt, QStringLiteral("zh"));
    EXPECT_EQ(speech->preloadedTexts(), QStringList{QStringLiteral("世界")});
}

TEST_F(TtsPreloadManagerTest, LearningWordsImmediateThenGroupsUpToFifteen)
{
    QList<QMap<QString, QString>> items;
    for (int i = 0; i < 20; ++i)
        items.append({{QStringLiteral("text"), QStringLiteral("w%1").arg(i)}});
    speech->preloadMs = 1000;
    LogCapture log(QStringLiteral("TtsPreloadManager"));
    // Started without waiting, because the next check looks at the state halfway through the call.
    const Started run = start(manager->preloadLearningWords(items, 3));
    // The first item is awaited before anything else is handed over.
    pump(clockGuard.clock, 500);
    // At 500 ms the one-second preload of w0 is only half done, so no other word may have been
    // requested yet.
    EXPECT_EQ(speech->preloadedTexts(), QStringList{QStringLiteral("w0")});
    ASSERT_TRUE(pumpUntilDone(clockGuard.clock, run, 60'000));
    pump(clockGuard.clock, 20'000);
    // Only w0 to w14 of the 20 words are requested, in item order. The call can return while tasks
    // are still waiting, hence the extra pumping above.
    QStringList expected;
    for (int i = 0; i < 15; ++i)
        expected.append(QStringLiteral("w%1").arg(i));
    EXPECT_EQ(speech->preloadedTexts(), expected);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("[预加载限制] 单词预加载限制为 15 个（总计: 20 个）")), 1);
}

TEST_F(TtsPreloadManagerTest, LearningWordsAllImmediate)
{
    QList<QMap<QString, QString>> items;
    for (int i = 0; i < 4; ++i)
        items.append({{QStringLiteral("text"), QStringLiteral("w%1").arg(i)}, {QStringLiteral("language"), QStringLiteral("zh")}});
    speech->preloadMs = 1000;
    LogCapture log(QStringLiteral("TtsPreloadManager"));
    // The immediate count equals the number of items, so no words remain for the later groups.
    const Started run = start(manager->preloadLearningWords(items, 4));
    ASSERT_TRUE(pumpUntilDone(clockGuard.clock, run, 10'000));
    // w0 ran alone, w1 and w2 took the two chains, w3 waits at high.
    EXPECT_EQ(queuedPriorities(), QList<TtsPreloadPriority>{TtsPreloadPriority::high});
    pump(clockGuard.clock, 5000);
    EXPECT_EQ(speech->preloads.size(), 4);
    EXPECT_EQ(speech->preloads.first().language, QStringLiteral("zh"));
    // Four words stay below the limit of 15, so nothing is cut and no limit message appears.
    EXPECT_EQ(log.countStartingWith(QStringLiteral("[预加载限制]")), 0);
}

TEST_F(TtsPreloadManagerTest, BatchAndArticlePriorities)
{
    // Nothing finishes at this duration, so every accepted task can still be counted as waiting or
    // running.
    speech->preloadMs = 60'000;
    QStringList texts;
    for (int i = 0; i < 25; ++i)
        texts.append(QStringLiteral("t%1").arg(i));
    {
        LogCapture log(QStringLiteral("TtsPreloadManager"));
        drive(manager->preloadBatch(texts));
        EXPECT_EQ(log.countStartingWith(QStringLiteral("[批量限制] 批量预加载限制为 20 个（原始: 25 个）")), 1);
        EXPECT_EQ(log.countStartingWith(QStringLiteral("批量预加载 20 个任务")), 1);
    }
    // The 25 texts are cut to 20. Adding both numbers covers the tasks that have already left the
    // queue for a chain.
    EXPECT_EQ(manager->queue().size() + manager->runningCount(), 20);
    for (const TtsPreloadTask &task : manager->queue())
        EXPECT_EQ(task.priority, TtsPreloadPriority::high);

    // Clearing also resets the running count, although the fake's one-minute preloads have not
    // ended. That frees both chains for the article below.
    manager->clearAllTasks();
    EXPECT_EQ(manager->queueLength.value(), 0);
    EXPECT_EQ(manager->runningCount(), 0);
    drive(manager->preloadArticle({QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3"), QStringLiteral("p4"),
                                   QStringLiteral("p5")},
                                  QStringLiteral("title")));
    // The title and p1 are already running, so only p2 to p5 wait: p2 and p3 at normal, p4 and p5
    // at low.
    EXPECT_EQ(queuedTexts(), (QStringList{QStringLiteral("p2"), QStringLiteral("p3"), QStringLiteral("p4"), QStringLiteral("p5")}));
    EXPECT_EQ(queuedPriorities(), (QList<TtsPreloadPriority>{TtsPreloadPriority::normal, TtsPreloadPriority::normal,
                                                            TtsPreloadPriority::low, TtsPreloadPriority::low}));
    // Title and first paragraph went to the two chains at high.
    EXPECT_EQ(speech->preloadedTexts().mid(speech->preloads.size() - 2),
              (QStringList{QStringLiteral("title"), QStringLiteral("p1")}));
}

TEST_F(TtsPreloadManagerTest, CloudVoiceHoldsAThrottleTokenThroughThePause)
{
    // The fixture does not call onInit(), so this test registers the throttle first and then calls
    // it.
    auto &throttle = fw::Container::instance().put(std::make_unique<GlobalTtsRequestThrottle>());
    manager->onInit();
    speech->engine = TtsEngineType::qwenTts;
    const Started run = start(manager->preload(QStringLiteral("a"), kRu, TtsPreloadPriority::high));
    // The token is taken as soon as the call starts, before the clock has moved.
    EXPECT_EQ(throttle.activeTokens.value(), 1);
    pump(clockGuard.clock, 150);
    // Still held at 150 ms and returned by 250 ms: the token covers the pause after the request,
    // which keeps the next cloud request from following too closely.
    EXPECT_EQ(throttle.activeTokens.value(), 1);
    pump(clockGuard.clock, 100);
    EXPECT_EQ(throttle.activeTokens.value(), 0);
    EXPECT_EQ(throttle.totalRequests(), 1);
    EXPECT_TRUE(manager->isCompleted(QStringLiteral("a:ru:default")));
    EXPECT_TRUE(*run.done);
}

TEST_F(TtsPreloadManagerTest, RefusedTokenSkipsTheTaskWithoutTrace)
{
    auto &throttle = fw::Container::instance().put(std::make_unique<GlobalTtsRequestThrottle>());
    manager->onInit();
    speech->engine = TtsEngineType::qwenTts;
    // Uses up the allowance of the window. Each token is given back at once, so the later refusal
    // comes from the number of requests and not from tokens still held.
    for (int i = 0; i < GlobalTtsRequestThrottle::maxRequestsPerWindow; ++i) {
        // The throttle is passed as a parameter because parameters are copied into the coroutine
        // frame. A capture would live in the temporary lambda, which is gone by the time a
        // suspended coroutine resumes.
        const Started grant = start([](GlobalTtsRequestThrottle *t) -> QCoro::Task<> {
            const bool granted = co_await t->requestToken(TtsRequestPriority::normal);
            if (granted)
                t->releaseToken();
        }(&throttle));
        ASSERT_TRUE(pumpUntilDone(clockGuard.clock, grant, 2000));
        clockGuard.clock.advance(350);
    }
    LogCapture log(QStringLiteral("TtsPreloadManager"));
    // The text has 22 characters, so the log must show the first 20 followed by "...".
    const QString text = QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二");
    preload(text, TtsPreloadPriority::high);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("[限流跳过] 高优先级任务被跳过: ") + text.left(20) + QStringLiteral("...")), 1);
    // The extra second shows that a refused task is neither retried later nor left occupying a
    // chain.
    pump(clockGuard.clock, 1000);
    EXPECT_TRUE(speech->preloads.isEmpty());
    EXPECT_EQ(manager->runningCount(), 0);

    // Once the window has passed, the same text is accepted. A leftover waiting, running or
    // completed record would have dropped it as a duplicate.
    clockGuard.clock.advance(GlobalTtsRequestThrottle::windowMs);
    preload(text, TtsPreloadPriority::high);
    pump(clockGuard.clock, 1000);
    EXPECT_EQ(speech->preloads.size(), 1);
}

TEST_F(TtsPreloadManagerTest, CleanUpKeepsTheNewestHundred)
{
    manager->onInit();
    // Critical calls are awaited one by one, so the records are completed in the order t0 to t100,
    // one more than the cleanup keeps.
    for (int i = 0; i < 101; ++i)
        preload(QStringLiteral("t%1").arg(i), TtsPreloadPriority::critical);
    ASSERT_EQ(manager->completedSize(), 101);
    LogCapture log(QStringLiteral("TtsPreloadManager"));
    pump(clockGuard.clock, TtsPreloadManager::cleanupIntervalMs, 1000);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("清理 1 个已完成的任务记录")), 1);
    EXPECT_EQ(manager->completedSize(), 100);
    // The observable counter is a running total and stays at 101, while the set of remembered ids
    // shrinks to 100.
    EXPECT_EQ(manager->completedCount.value(), 101);
    EXPECT_FALSE(manager->isCompleted(QStringLiteral("t0:ru:default")));
    EXPECT_TRUE(manager->isCompleted(QStringLiteral("t1:ru:default")));
    // With its record removed, t0 is no longer a duplicate and is requested again: 101 + 1 = 102.
    preload(QStringLiteral("t0"), TtsPreloadPriority::critical);
    EXPECT_EQ(speech->preloads.size(), 102);
}

TEST_F(TtsPreloadManagerTest, ClearingRunningTasksLetsMoreChainsRun)
{
    speech->preloadMs = 1000;
    LogCapture log(QStringLiteral("TtsPreloadManager"));
    preload(QStringLiteral("a"), TtsPreloadPriority::normal);
    preload(QStringLiteral("b"), TtsPreloadPriority::normal);
    // This forgets a and b but does not stop them. Their places count as free, so c starts at once
    // and three preloads overlap.
    manager->clearPreloadingTasks();
    EXPECT_EQ(log.countStartingWith(QStringLiteral("清空正在进行的预加载任务: 2 个任务")), 1);
    preload(QStringLiteral("c"), TtsPreloadPriority::normal);
    EXPECT_EQ(speech->preloads.size(), 3);
    manager->setMaxConcurrentPreloads();
    // Called without an argument, the setter raises the limit to 3.
    EXPECT_EQ(manager->maxConcurrent(), 3);
    pump(clockGuard.clock, 3000);
    // The two forgotten preloads still count as completed when they end, which gives 3 together
    // with c.
    EXPECT_EQ(manager->completedCount.value(), 3);
}

} // namespace
