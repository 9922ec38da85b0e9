/*
 * Drives the throttle's three ways of making a request (share a running one, wait for calls to
 * settle, or both) against a scripted server whose coroutines stay suspended until a test answers
 * them. Each call is launched without waiting and its result lands in a shared outcome, so a test
 * can hold several calls open and answer them in any order. The debounce tests install a manual
 * clock before their first call, and a delay passes there just when the test advances it.
 */
#include "utils/api_throttle_utils.h"

#include "framework/clock.h"
#include "global/session_fixture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// How one call ended: once done is set, either value or error is filled. For the debounced calls T
// is itself an optional, so a value holding an empty optional means the call was superseded, which
// differs from a value that never arrived.
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

// Both parameters are taken by value so that the coroutine frame owns them while it is suspended;
// a reference could outlive the caller's variable.
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    try {
        out->value = co_await std::move(task);
    } catch (...) {
        out->error = std::current_exception();
    }
    // Set last and on both paths, so a test that sees done can read the value or the error.
    out->done = true;
}

/// Starts `task` without waiting; the outcome fills in when it ends.
template <typename T>
std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task)
{
    auto out = std::make_shared<Outcome<T>>();
    fw::fireAndForget(capture<T>(std::move(task), out), QStringLiteral("test"));
    return out;
}

/// A scripted server: every request waits until the test answers it.
struct FakeRequests {
    std::vector<SharedCompletion<int>> answers;
    std::vector<qint64> startedAtMs;

    ApiThrottleUtils::Request<int> request()
    {
        // The lambda only calls a static coroutine and passes the pointer as an argument. Were the
        // lambda a coroutine itself, its captures would live in the lambda object, which may be
        // gone when the frame resumes. The server object must outlive its requests.
        return [this]() -> QCoro::Task<int> { return respond(this); };
    }
    static QCoro::Task<int> respond(FakeRequests *self)
    {
        SharedCompletion<int> answer;
        // The stored copy shares its state with the local one, so completing answers[i] resumes
        // this frame. The frame awaits its own copy, which stays put when the vector grows. The
        // index is the order in which requests arrived.
        self->answers.push_back(answer);
        self->startedAtMs.push_back(fw::Clock::instance().nowMs());
        auto awaiter = answer.awaiter();
        const int value = co_await awaiter;
        co_return value;
    }
    int count() const { return int(answers.size()); }
};

QString errorText(std::exception_ptr error)
{
    return fw::describeException(error);
}

template <typename T>
bool settled(const std::shared_ptr<Outcome<T>> &a)
{
    // Gives up after 2000 ms, so callers assert on the result before they read a value that may
    // not be there.
    return testsupport::waitUntil([&] { return a->done; }, 2000);
}

} // namespace

TEST(ApiThrottleUtilsTest, DuplicatesWhileRunningShareOneRequestAndOneLogLine)
{
    FakeRequests server;
    LogCapture log;
    auto first = start(ApiThrottleUtils::deduplicateCall<int>(QStringLiteral("feeds"), server.request()));
    auto second = start(ApiThrottleUtils::deduplicateCall<int>(QStringLiteral("feeds"), server.request()));
    // Read without turning the event loop: the first call has to reach the server before start
    // returns. The assertion also guards the index into answers below.
    ASSERT_EQ(server.count(), 1);
    EXPECT_TRUE(ApiThrottleUtils::isPending<int>(QStringLiteral("feeds")));
    server.answers[0].complete(7);
    ASSERT_TRUE(settled(first) && settled(second));
    EXPECT_EQ(first->value, 7);
    EXPECT_EQ(second->value, 7);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("检测到重复请求，复用已有请求: feeds")), 1);
    EXPECT_FALSE(ApiThrottleUtils::isPending<int>(QStringLiteral("feeds")));

    // Once it has ended, the same key asks the server again.
    auto third = start(ApiThrottleUtils::deduplicateCall<int>(QStringLiteral("feeds"), server.request()));
    ASSERT_EQ(server.count(), 2);
    server.answers[1].complete(8);
    ASSERT_TRUE(settled(third));
    EXPECT_EQ(third->value, 8);
}

TEST(ApiThrottleUtilsTest, FailingRequestFailsEveryWaiterAndFreesTheKey)
{
    FakeRequests server;
    auto first = start(ApiThrottleUtils::deduplicateCall<int>(QStringLiteral("calendar"), server.request()));
    auto second = start(ApiThrottleUtils::deduplicateCall<int>(QStringLiteral("calendar"), server.request()));
    auto other = start(ApiThrottleUtils::deduplicateCall<int>(QStringLiteral("calendar_2"), server.request()));
    ASSERT_EQ(server.count(), 2) << "another key is another request";
    // The second call joined the first, so answers[0] belongs to calendar and answers[1] to
    // calendar_2.
    server.answers[0].fail(std::make_exception_ptr(std::runtime_error("网络错误")));
    ASSERT_TRUE(settled(first) && settled(second));
    EXPECT_EQ(errorText(first->error), QStringLiteral("网络错误"));
    EXPECT_EQ(errorText(second->error), QStringLiteral("网络错误"));
    EXPECT_FALSE(ApiThrottleUtils::isPending<int>(QStringLiteral("calendar")));
    EXPECT_FALSE(other->done);

    auto retry = start(ApiThrottleUtils::deduplicateCall<int>(QStringLiteral("calendar"), server.request()));
    EXPECT_EQ(server.count(), 3);
    // Answered against the order of arrival, the retry (index 2) before calendar_2 (index 1), to
    // show that each result goes to its own key.
    server.answers[2].complete(1);
    server.answers[1].complete(2);
    ASSERT_TRUE(settled(retry) && settled(other));
    EXPECT_EQ(retry->value, 1);
    EXPECT_EQ(other->value, 2);
}

TEST(ApiThrottleUtilsTest, RapidDebouncedCallsRunOnlyTheLastOneAfterItsDelay)
{
    fw::ScopedManualClock clock;
    const qint64 t0 = clock.clock.nowMs();
    FakeRequests server;
    std::vector<std::shared_ptr<Outcome<std::optional<int>>>> calls;
    for (int i = 0; i < 3; ++i) {
        calls.push_back(start(ApiThrottleUtils::debounceCall<int>(QStringLiteral("mode"), server.request(), 300)));
        // The calls come at 0, 100 and 200 ms, each within the 300 ms delay of the one before. The
        // last is not followed by a step, so its delay is still whole.
        clock.clock.advance(i < 2 ? 100 : 0);
    }
    // The superseded callers stop waiting, with no value.
    ASSERT_TRUE(settled(calls[0]) && settled(calls[1]));
    EXPECT_FALSE(calls[0]->value->has_value());
    EXPECT_FALSE(calls[1]->value->has_value());

    clock.clock.advance(299);
    EXPECT_EQ(server.count(), 0);
    clock.clock.advance(1);
    ASSERT_EQ(server.count(), 1);
    // The last call came at 200 ms and waited 300, hence 500; counting from the first call would
    // give 300.
    EXPECT_EQ(server.startedAtMs[0] - t0, 500);
    server.answers[0].complete(42);
    ASSERT_TRUE(settled(calls[2]));
    EXPECT_EQ(*calls[2]->value, std::optional<int>(42));
    EXPECT_FALSE(ApiThrottleUtils::hasDebounceTimer<int>(QStringLiteral("mode")));
}

TEST(ApiThrottleUtilsTest, DebouncedFailureReachesItsCaller)
{
    fw::ScopedManualClock clock;
    FakeRequests server;
    auto call = start(ApiThrottleUtils::debounceCall<int>(QStringLiteral("fail"), server.request(), 50));
    clock.clock.advance(50);
    ASSERT_EQ(server.count(), 1);
    server.answers[0].fail(std::make_exception_ptr(std::runtime_error("boom")));
    ASSERT_TRUE(settled(call));
    EXPECT_EQ(errorText(call->error), QStringLiteral("boom"));
    EXPECT_FALSE(ApiThrottleUtils::hasDebounceTimer<int>(QStringLiteral("fail")));
}

TEST(ApiThrottleUtilsTest, EndOfARunningDebouncedRequestKeepsTheNewerCallsTimer)
{
    fw::ScopedManualClock clock;
    FakeRequests server;
    auto a = start(ApiThrottleUtils::debounceCall<int>(QStringLiteral("books"), server.request(), 100));
    clock.clock.advance(100);
    ASSERT_EQ(server.count(), 1); // a runs
    auto b = start(ApiThrottleUtils::debounceCall<int>(QStringLiteral("books"), server.request(), 100));
    clock.clock.advance(10);
    server.answers[0].complete(1);
    ASSERT_TRUE(settled(a));
    EXPECT_EQ(*a->value, std::optional<int>(1)) << "a running request is not superseded";
    // At 110 ms a has ended while b, called at 100, is due at 200. The key's timer is b's by now,
    // so the end of a must not clear it, or c could not supersede b.
    EXPECT_TRUE(ApiThrottleUtils::hasDebounceTimer<int>(QStringLiteral("books")));

    // c still supersedes b, so only a and c ever reach the server.
    auto c = start(ApiThrottleUtils::debounceCall<int>(QStringLiteral("books"), server.request(), 100));
    ASSERT_TRUE(settled(b));
    EXPECT_FALSE(b->value->has_value());
    clock.clock.advance(100);
    // c was called at 110 ms and is due at 210. The clock has also passed b's 200, so a count of 2
    // shows that b never ran.
    ASSERT_EQ(server.count(), 2);
    server.answers[1].complete(3);
    ASSERT_TRUE(settled(c));
    EXPECT_EQ(*c->value, std::optional<int>(3));
}

TEST(ApiThrottleUtilsTest, DebouncedDuplicatesShareTheRunningRequest)
{
    fw::ScopedManualClock clock;
    FakeRequests server;
    auto a = start(ApiThrottleUtils::debounceAndDeduplicate<int>(QStringLiteral("page_1"), server.request(), 500));
    clock.clock.advance(500);
    ASSERT_EQ(server.count(), 1);
    // Called again while the first one's request runs: debounced, then joins the running request.
    auto b = start(ApiThrottleUtils::debounceAndDeduplicate<int>(QStringLiteral("page_1"), server.request(), 500));
    clock.clock.advance(500);
    // b was called at 500 ms and its delay ended at 1000, with a's request still unanswered, so it
    // joins that one.
    EXPECT_EQ(server.count(), 1);
    server.answers[0].complete(9);
    ASSERT_TRUE(settled(a) && settled(b));
    EXPECT_EQ(*a->value, std::optional<int>(9));
    EXPECT_EQ(*b->value, std::optional<int>(9));
}
