/*
 * Tests how a learning session's words and minutes reach the check-in service. Time comes from a
 * manual clock and the service is a local server with scripted answers, so a test advances the
 * clock, records words, then pauses, stops or closes the tracker and reads the request bodies. An
 * accepted report clears its share; a refused one is carried into a later report, through the
 * preferences if the tracker is gone. Those preferences are keyed by user id, so a signed-in
 * learner is needed for anything to be counted or sent. Waiting for an answer before moving the
 * clock matters, because call timeouts follow the same clock.
 */
#include "support/controller_harness.h"
#include "utils/sp_service.h"

#include "base/json.h"
#include "framework/container.h"
#include "global/services/app_lifecycle_service.h"
#include "modules/learning_run/services/learning_progress_tracker.h"
#include "support/http_answers.h"

#include <memory>

namespace {

const QString kUpdatePath = QStringLiteral("/api/check-in/learning-data/update");
// In milliseconds, the unit the manual clock is advanced by.
constexpr qint64 kMinute = 60 * 1000;

class LearningProgressTrackerTest : public ControllerHarness {
protected:
    void SetUp() override
    {
        ControllerHarness::SetUp();
        // The id is the prefix of the preference keys cleared below, so the two must agree.
        signIn({ .userId = QStringLiteral("u-7") });
        // Unsent reports are kept in the preferences, which outlive a test inside one process: the
        // store must have opened, and an earlier test's leftovers go.
        ASSERT_TRUE(testsupport::waitUntil([] { return SpService::ready() != nullptr; }));
        for (const QString &key :
            { LearningProgressTracker::unsentWordsKey, LearningProgressTracker::unsentMinutesKey })
            ASSERT_TRUE(runTask(SpService::ready()->remove(QStringLiteral("u-7") + key)));
        // Accepting is the default answer. Tests about refusals replace it with their own.
        server->on("POST", kUpdatePath, testsupport::Response::json(R"({"code":2000,"message":"ok"})"));
    }

    fw::ManualClock &manual() { return clock->clock; }

    /// The bodies the check-in service received so far.
    QList<Json> reports() const
    {
        QList<Json> out;
        for (const testsupport::Request &r : server->requests("POST", kUpdatePath))
            out.append(Json::parse(r.body.toStdString()));
        return out;
    }

    // Counts requests that arrived, not answers that were given; a test that needs the outcome
    // also waits for reportsInFlight to reach 0. A failed assertion in here leaves just this
    // helper, and the test body continues.
    void waitForReports(int n) { ASSERT_TRUE(server->waitForRequests(n)) << "expected " << n << " requests"; }
    /// Every report under way has answered and none follows from the answers.
    void settle() { ASSERT_TRUE(testsupport::waitForHttpIdle()); }

    void learn(LearningProgressTracker &tracker, int words)
    {
        for (int i = 0; i < words; ++i)
            tracker.recordLearnedWord();
    }
};

} // namespace

TEST_F(LearningProgressTrackerTest, StopReportsWholeMinutesAndWordsOnlyWhenThereAreAny)
{
    struct Case {
        const char *what;
        qint64 ms;
        int words;
        std::optional<Json> body; // none: nothing is sent
    };
    // Minutes are cut, not rounded: 7 min 40 s reports 7, and 30 s reports no minutes at all. A
    // zero share is left out of the body, and when both are zero no request is made.
    const Case cases[] = {
        { "7 min 40 s, 12 words", 7 * kMinute + 40'000, 12,
            Json{ { "learnedWordsDelta", 12 }, { "learningMinutesDelta", 7 } } },
        { "50 s, nothing learned", 50'000, 0, std::nullopt },
        { "30 s, 3 words", 30'000, 3, Json{ { "learnedWordsDelta", 3 } } },
        { "2 min, no word", 2 * kMinute, 0, Json{ { "learningMinutesDelta", 2 } } },
    };
    for (const Case &c : cases) {
        // The server outlives the loop's trackers. Without this, requests from the row before
        // would satisfy the wait and spoil the count.
        server->clearRequests();
        LearningProgressTracker tracker;
        tracker.startTracking();
        ASSERT_TRUE(tracker.isTracking()) << c.what;
        manual().advance(c.ms);
        learn(tracker, c.words);
        tracker.stopTracking();
        if (c.body) {
            waitForReports(1);
            EXPECT_EQ(reports().first(), *c.body) << c.what;
        }
        // For a row that expects nothing there is no request to wait for, so the count is read
        // once the traffic has come to rest.
        settle();
        EXPECT_EQ(reports().size(), c.body ? 1 : 0) << c.what;
        EXPECT_FALSE(tracker.isTracking());
    }
}

TEST_F(LearningProgressTrackerTest, BackgroundTimeIsNotCountedAndEachPauseReportsItsShare)
{
    // The state changes go through the registered lifecycle service here, which shows that the
    // tracker in the container is told of them; other tests call the tracker directly.
    auto &lifecycle = fw::Container::instance().put<AppLifecycleService>(std::make_unique<AppLifecycleService>());
    auto &tracker = fw::Container::instance().put<LearningProgressTracker>(std::make_unique<LearningProgressTracker>());
    tracker.startTracking();
    // Copied out, so that the second start can be compared with the value from before it.
    const QDateTime started = *tracker.startTime();
    tracker.startTracking();
    EXPECT_EQ(*tracker.startTime(), started) << "a second start keeps the first clock";

    manual().advance(10 * kMinute);
    learn(tracker, 5);
    lifecycle.didChangeAppLifecycleState(AppLifecycleState::paused);
    waitForReports(1);
    EXPECT_EQ(reports().at(0), (Json{ { "learnedWordsDelta", 5 }, { "learningMinutesDelta", 10 } }));
    // The words leave the session count as soon as they are reported, so the next pause or stop
    // sends just what came after.
    EXPECT_EQ(tracker.sessionWordCount(), 0);
    // The answer first: an hour on the manual clock would time out a call still waiting.
    ASSERT_TRUE(testsupport::waitUntil([&] { return tracker.reportsInFlight() == 0; }));
    EXPECT_EQ(tracker.unconfirmedWords(), 0);

    // Spent between paused and resumed. Were it counted, the second report would say 64 minutes
    // instead of 4.
    manual().advance(60 * kMinute);
    lifecycle.didChangeAppLifecycleState(AppLifecycleState::resumed);
    manual().advance(4 * kMinute);
    learn(tracker, 2);
    // Nobody calls stopTracking here: removing the tracker from the container closes it, and that
    // must send the last share.
    fw::Container::instance().remove<LearningProgressTracker>();
    waitForReports(2);
    EXPECT_EQ(reports().at(1), (Json{ { "learnedWordsDelta", 2 }, { "learningMinutesDelta", 4 } }))
        << "the hour away is not learning time";
    settle();
    EXPECT_EQ(reports().size(), 2) << "the close's second stop sends nothing";
}

TEST_F(LearningProgressTrackerTest, RefusedReportsAreKeptForTheNextOne)
{
    struct Case {
        const char *what;
        testsupport::Response refusal;
    };
    // Acceptance needs both a successful HTTP status and the number 2000 as code. The second row
    // has the right code under status 500, the third has it as a string, and both count as
    // refusals.
    const Case cases[] = {
        { "another code", testsupport::Response::json(R"({"code":5001,"message":"busy"})") },
        { "a server error", testsupport::Response::json(500, R"({"code":2000})") },
        { "code 2000 as text", testsupport::Response::json(R"({"code":"2000"})") },
    };
    for (const Case &c : cases) {
        server->clearRequests();
        // The first report gets the refusal and the second is accepted, so one row covers both the
        // keeping and the later clearing.
        server->onSequence(
            "POST", kUpdatePath, { c.refusal, testsupport::Response::json(R"({"code":2000,"message":"ok"})") });
        LearningProgressTracker tracker;
        tracker.startTracking();
        manual().advance(3 * kMinute);
        learn(tracker, 4);
        tracker.didChangeAppLifecycleState(AppLifecycleState::paused);
        waitForReports(1);
        // The unconfirmed counts are settled by the answer, so they are read after it has been
        // handled.
        ASSERT_TRUE(testsupport::waitUntil([&] { return tracker.reportsInFlight() == 0; })) << c.what;
        EXPECT_EQ(tracker.unconfirmedWords(), 4) << c.what;
        EXPECT_EQ(tracker.unconfirmedMinutes(), 3) << c.what;

        tracker.didChangeAppLifecycleState(AppLifecycleState::resumed);
        manual().advance(kMinute);
        learn(tracker, 1);
        tracker.stopTracking();
        waitForReports(2);
        // The refused share is added to the new one: 4 + 1 words and 3 + 1 minutes go out in a
        // single report.
        EXPECT_EQ(reports().at(1), (Json{ { "learnedWordsDelta", 5 }, { "learningMinutesDelta", 4 } })) << c.what;
        ASSERT_TRUE(testsupport::waitUntil([&] { return tracker.reportsInFlight() == 0; }));
        EXPECT_EQ(tracker.unconfirmedWords(), 0) << c.what;
    }
}

TEST_F(LearningProgressTrackerTest, AReportRefusedAsThePageClosesGoesWithTheNextStart)
{
    const struct Case {
        const char *what;
        // Chooses which comes first, the refusal or the end of the tracker. The share must reach
        // the preferences either way.
        bool answeredBeforeClose;
    } cases[] = { { "refused, then the page closed", true }, { "the page closed before the answer", false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        server->clearRequests();
        server->onSequence("POST", kUpdatePath,
            { testsupport::Response::json(R"({"code":5001,"message":"busy"})")
                    .withDelay(c.answeredBeforeClose ? 0 : 100),
                testsupport::Response::json(R"({"code":2000,"message":"ok"})") });
        {
            // Held in this inner scope so that it is destroyed before the stored share is checked.
            auto tracker = std::make_unique<LearningProgressTracker>();
            tracker->startTracking();
            manual().advance(2 * kMinute);
            learn(*tracker, 5);
            tracker->onClose();
            waitForReports(1);
            if (c.answeredBeforeClose)
                ASSERT_TRUE(testsupport::waitUntil([&] { return tracker->reportsInFlight() == 0; }));
        }
        // The refusal of a report whose page is gone arrives now.
        ASSERT_TRUE(testsupport::waitUntil([] { return LearningProgressTracker::unsentWords() == 5; }));
        // Read without waiting, once the words have shown up: 2 minutes were on the clock when the
        // page closed.
        EXPECT_EQ(LearningProgressTracker::unsentMinutes(), 2);

        LearningProgressTracker next;
        // No word is learned and the clock does not move, so the report that follows can carry
        // only the stored 5 words and 2 minutes.
        next.startTracking();
        waitForReports(2);
        EXPECT_EQ(reports().at(1), (Json{ { "learnedWordsDelta", 5 }, { "learningMinutesDelta", 2 } }));
        ASSERT_TRUE(testsupport::waitUntil([&] { return next.reportsInFlight() == 0; }));
        EXPECT_EQ(LearningProgressTracker::unsentWords(), 0) << "sent and confirmed";
        // The stored share was confirmed and the new session is empty. A third request would mean
        // it had been reported twice.
        next.stopTracking();
        settle();
        EXPECT_EQ(reports().size(), 2) << "nothing more to report";
    }
}

TEST_F(LearningProgressTrackerTest, CountersNeverGoBelowZeroAndSentencesCountAsWords)
{
    LearningProgressTracker tracker;
    tracker.recordLearnedWord();
    EXPECT_EQ(tracker.sessionWordCount(), 0) << "nothing counts before the start";
    tracker.startTracking();
    // Undoing with both counters at zero must leave them there, and a negative count would show in
    // the check below.
    tracker.undoLearnedWord();
    tracker.undoLearnedSentence();
    EXPECT_EQ(tracker.sessionWordCount(), 0);
    // A sentence raises both counters, so one sentence and one word make 2 words and 1 sentence.
    tracker.recordLearnedSentence();
    tracker.recordLearnedWord();
    EXPECT_EQ(tracker.sessionSentenceCount(), 1);
    EXPECT_EQ(tracker.sessionWordCount(), 2);
    // The first undo takes the sentence and its word back. The second finds no sentence, so it
    // must not touch the word learned on its own.
    tracker.undoLearnedSentence();
    tracker.undoLearnedSentence();
    EXPECT_EQ(tracker.sessionSentenceCount(), 0);
    EXPECT_EQ(tracker.sessionWordCount(), 1) << "the refused undo leaves the word";
}

TEST_F(LearningProgressTrackerTest, ASignedOutRunReportsNothing)
{
    // Signed out before the start, since the start is where tracking is refused.
    signOut();
    LearningProgressTracker tracker;
    tracker.startTracking();
    EXPECT_FALSE(tracker.isTracking());
    // Words, time, a pause and a stop are all tried, because each of them would lead to a report
    // in a running session.
    learn(tracker, 3);
    manual().advance(5 * kMinute);
    tracker.didChangeAppLifecycleState(AppLifecycleState::paused);
    tracker.stopTracking();
    settle();
    EXPECT_TRUE(reports().isEmpty());
}

TEST_F(LearningProgressTrackerTest, AReportRefusedAfterAnotherLearnerSignedInIsKeptForTheOneWhoSentIt)
{
    const QString other = QStringLiteral("u-8");
    // SetUp clears the preferences of u-7 only, so anything left under the second id has to go
    // here. The id is captured by value because this runs after the test's locals are gone.
    atTearDown([other] {
        if (SpService *prefs = SpService::ready()) {
            for (const QString &key :
                { LearningProgressTracker::unsentWordsKey, LearningProgressTracker::unsentMinutesKey })
                fw::fireAndForget(prefs->remove(other + key), QStringLiteral("test"));
        }
    });
    // Created before the request is made, so that it can tell whether the refusal has been
    // answered yet.
    testsupport::HttpAnswers answers;
    // The delay leaves room to switch learners while the report is still waiting for its answer.
    server->on("POST", kUpdatePath, testsupport::Response::json(R"({"code":5001,"message":"busy"})").withDelay(300));
    {
        LearningProgressTracker tracker;
        tracker.startTracking();
        manual().advance(3 * kMinute);
        learn(tracker, 4);
        tracker.onClose();
        waitForReports(1);
    }
    signIn({ .userId = other });
    // Guards the scenario: if the refusal were already in, the test would pass without covering a
    // change of learner in between.
    ASSERT_EQ(answers.count(kUpdatePath), 0) << "the refusal came before the learner changed";
    ASSERT_TRUE(answers.waitFor(kUpdatePath, 1));
    ASSERT_TRUE(testsupport::waitForHttpIdle());
    SpService &prefs = *SpService::ready();
    // The new learner must not inherit the share. Had it been filed under whoever is signed in
    // when the refusal arrives, the 4 words and 3 minutes would be here.
    EXPECT_EQ(prefs.getInt(other + LearningProgressTracker::unsentWordsKey), 0);
    EXPECT_EQ(prefs.getInt(other + LearningProgressTracker::unsentMinutesKey), 0);
    // Polled, as the stored value may appear a little after the traffic has ended.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return prefs.getInt(QStringLiteral("u-7") + LearningProgressTracker::unsentWordsKey) == 4; }));
    EXPECT_EQ(prefs.getInt(QStringLiteral("u-7") + LearningProgressTracker::unsentMinutesKey), 3);
}
