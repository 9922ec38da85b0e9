/*
 * Pins down the retry rule of the HTTP client and the log line it writes for a response. Most
 * tests replace real time with a manual clock, so waits and measured durations are exact and pass
 * only when the test advances the clock. The log is the main witness: tests wait for a retry line
 * to know which step the call has reached, then compare it with the number of requests the server
 * saw. Cases that share a fixture clear the captured lines first, so an earlier case cannot
 * satisfy a later check.
 */
#include "http_fixture.h"

#include "base/api/model_factories.h"

namespace {

// A QCoro task starts running when called, so a test can hold it unfinished while it moves the
// clock. The path is taken by value to live in the coroutine's frame across the wait; client and
// out are bare pointers, and out must outlive the task.
QCoro::Task<> fetchInto(HttpUtils *client, QString path, std::optional<HttpResponse<Json>> *out)
{
    *out = co_await client->get<Json>(path);
}

} // namespace

TEST_F(HttpTest, ThreeServerErrorsMeanThreeRequestsTwoThenFourSecondsApart)
{
    // Must exist before the call starts, so that the retry waits are measured on this clock.
    fw::ScopedManualClock manual;
    server->onSequence("GET", "/api/flaky",
        { Response::json(500, R"({"n":1})"), Response::json(500, R"({"n":2})"), Response::json(500, R"({"n":3})") });
    std::optional<HttpResponse<Json>> result;
    auto running = fetchInto(&http(), QStringLiteral("/api/flaky"), &result);

    // Picks the lines holding the word for "retry", which occurs in the lines announcing a wait as
    // well as in the one that gives up.
    auto retryLines = [this] {
        QStringList out;
        for (const QString &m : log->messages("HttpUtils")) {
            if (m.contains(QStringLiteral("重试")))
                out << m;
        }
        return out;
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return retryLines().size() == 1; }));
    EXPECT_EQ(server->requestCount(), 1);
    EXPECT_EQ(retryLines()[0],
        QStringLiteral("第 1 次重试，延迟 2 秒: /api/flaky，状态码: 500，错误: Internal Server Error"));

    // Stops one millisecond short of the 2 second wait. Spinning the event loop then gives a retry
    // that came too early the chance to reach the server and be counted.
    manual.clock.advance(1999);
    testsupport::spinEvents(50);
    EXPECT_EQ(server->requestCount(), 1);
    manual.clock.advance(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return retryLines().size() == 2; }));
    EXPECT_EQ(server->requestCount(), 2);
    EXPECT_EQ(retryLines()[1],
        QStringLiteral("第 2 次重试，延迟 4 秒: /api/flaky，状态码: 500，错误: Internal Server Error"));

    // The same boundary for the second wait: 3999 ms must send nothing, and one more makes 4000
    // and brings the third request.
    manual.clock.advance(3999);
    testsupport::spinEvents(50);
    EXPECT_EQ(server->requestCount(), 2);
    manual.clock.advance(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(server->requestCount(), 3);
    EXPECT_EQ(retryLines().last(), QStringLiteral("达到最大重试次数 2，停止重试: /api/flaky"));
    EXPECT_EQ(result->statusCode, 500);
    // The caller receives the body of the last answer, n = 3, and not that of the first failure.
    ASSERT_TRUE(result->data);
    EXPECT_EQ((*result->data)["n"], 3);
}

TEST_F(HttpTest, RetryStopsAtOnceWhenItCannotHelp)
{
    struct Case {
        const char *name;
        int status;
        bool probeFindsNetwork;
        int retryCount;
        QString expectedLine; // empty: no line of the retry rule at all
    };
    // The first two cases stop because of the status and log nothing. The third stops because the
    // probe finds no network, the fourth because its count already equals the maximum of 2.
    const Case cases[] = {
        { "unauthorised", 401, true, 0, {} },
        { "forbidden", 403, true, 0, {} },
        { "no network", 500, false, 0, QStringLiteral("网络不可用，停止重试: /api/s") },
        { "started at the limit", 500, true, 2, QStringLiteral("达到最大重试次数 2，停止重试: /api/s") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Requests and lines of the previous case are dropped, so the count of 1 below belongs to
        // this case alone.
        server->clearRequests();
        log->lines.clear();
        LogUtils::resetFilters();
        server->on("GET", "/api/s", Response::json(c.status, R"({"code":1})"));
        // Written as two calls because each lambda has its own type, which a conditional
        // expression could not join.
        if (c.probeFindsNetwork)
            http().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return true; });
        else
            http().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; });
        GetArgs<Json> args;
        args.retryCount = c.retryCount;
        const HttpResponse<Json> response = runTask(http().get<Json>(QStringLiteral("/api/s"), args), 5000);
        EXPECT_EQ(response.statusCode, c.status);
        EXPECT_EQ(server->requestCount(), 1);
        const QStringList retryRule = log->messages("HttpUtils").filter(QStringLiteral("重试"));
        if (c.expectedLine.isEmpty())
            EXPECT_TRUE(retryRule.isEmpty()) << retryRule.join('\n').toStdString();
        else
            EXPECT_EQ(retryRule, QStringList{ c.expectedLine });
    }
}

// The app's end releases the client while a call may still be in its retry rule: the rule's
// waits end into a client that is gone, and the call ends with the answer it has.
TEST_F(HttpTest, AClientReleasedInTheRetryRuleSendsNothingMore)
{
    struct Case {
        const char *name;
        bool probeWaits; // release while the probe looks for the network, else while waiting to retry
    };
    const Case cases[] = { { "during the probe", true }, { "during the wait", false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fw::ScopedManualClock manual;
        // Set up in each round, because the round before ended by releasing the client.
        useFakeServer();
        log->lines.clear();
        LogUtils::resetFilters();
        server->on("GET", "/api/flaky", Response::json(500, R"({"n":1})"));
        // Being static, the flag can be used by the probe without a capture. A capture would live
        // in the lambda object, not in the coroutine's frame, and could be gone when the probe
        // resumes after the release. It is reset by hand because a static is initialised only
        // once.
        static bool probing;
        probing = false;
        if (c.probeWaits) {
            http().setConnectivityProbe([]() -> QCoro::Task<bool> {
                probing = true;
                co_await fw::Clock::instance().sleep(100);
                co_return true;
            });
        }
        std::optional<HttpResponse<Json>> result;
        auto running = fetchInto(&http(), QStringLiteral("/api/flaky"), &result);
        const auto retryLines = [this] { return log->messages("HttpUtils").filter(QStringLiteral("重试")); };
        // The release must come only after the call has reached the chosen wait; earlier it would
        // test a different moment.
        ASSERT_TRUE(testsupport::waitUntil([&] { return c.probeWaits ? probing : retryLines().size() == 1; }));

        HttpUtils::releaseInstance();
        // Ten steps make 10 seconds, more than the 100 ms probe and the 2 and 4 second waits
        // together, so any further request would have been due. Spinning after each step lets a
        // resumed coroutine begin its next wait before the clock moves again.
        for (int step = 0; step < 10; ++step) {
            manual.clock.advance(1000);
            testsupport::spinEvents(20);
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result->statusCode, 500);
        EXPECT_EQ(server->requestCount(), 1);
        // During the probe no retry has been announced yet, so no line may appear. During the wait
        // the one line logged before the release must stay the only one.
        EXPECT_EQ(retryLines().size(), c.probeWaits ? 0 : 1) << retryLines().join('\n').toStdString();
        // The second case sets no probe itself, so one that answers at once is installed for it.
        http().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return true; });
    }
}

TEST_F(HttpTest, ResponseLineHasThePartsInOrderWithSecretsMasked)
{
    fw::ScopedManualClock manual;
    UserManager::instance().setSessionToken(QStringLiteral("tok-abcdefghijklmnop1234"));
    // Advancing the clock inside the handler makes the request last exactly 1234 ms, which the
    // line shows as 1.23 seconds.
    server->onHandler("GET", "/api/items", [&manual](const Request &) {
        manual.clock.advance(1234);
        return Response::json(R"({"code":2000,"data":{"sessionToken":"tok-abcdefghijklmnop1234"}})")
            .withHeader("x-server-version", "9.1");
    });
    GetArgs<Json> args;
    args.query = { { "page", "2" } };
    getJson("/api/items", args);

    const LogCapture::Line *line = responseLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->secTag, "NetResponse");
    EXPECT_EQ(line->level, LogLevel::debug);
    const QString prefix = QStringLiteral("响应拦截 接口url: ") + server->baseUrl()
        + QStringLiteral("/api/items?page=2,statusCode:200 ， 请求参数:query: {page: 2} , 请求头信息 {");
    EXPECT_TRUE(line->message.startsWith(prefix)) << line->message.toStdString();
    // The check ends at the uuid label, leaving its value open. The masked token keeps its first
    // four and last four characters.
    EXPECT_TRUE(line->message.contains(QStringLiteral("session-token: tok-***1234, app-id: 1, uuid: ")));
    EXPECT_TRUE(line->message.contains(
        QStringLiteral("} ,x-server-version: 9.1 , 接口耗时：接口耗时: 1.23秒 (1234ms) ,响应json数据: \n")))
        << line->message.toStdString();
    EXPECT_TRUE(line->message.endsWith(QStringLiteral(R"({"code":2000,"data":{"sessionToken":"tok-***1234"}})")))
        << line->message.toStdString();
    EXPECT_FALSE(line->message.contains(QStringLiteral("tok-abcdefghijklmnop1234")));
}

TEST_F(HttpTest, PostBodyIsLoggedAsOneTextWithCredentialsMasked)
{
    server->on("POST", "/api/login",
        Response::json(R"({"success":true,"code":2000,"data":{"sessionToken":"tok-abcdefghijklmnop1234"}})"));
    // The key "code" occurs on both sides: the text sent in this request must be masked, while the
    // number 2000 in the answer must stay readable.
    const Json body = Json::object({ { "phone", "13800000000" }, { "password", "hunter2" },
        { "newPassword", "hunter3" }, { "code", "493817" }, { "sessionToken", "tok-abcdefghijklmnop1234" } });
    PostArgs<Json> args;
    // Starts at the maximum, so even a failed answer would bring no second request.
    args.retryCount = 2;
    runTask(http().post<Json>(QStringLiteral("/api/login"), body, args));

    ASSERT_EQ(server->requestCount(), 1);
    EXPECT_EQ(server->lastRequest().header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(Json::parse(server->lastRequest().body.toStdString()), body); // the server gets the real body
    const LogCapture::Line *line = responseLine();
    ASSERT_NE(line, nullptr);
    // The phone number is personal data: masked like the token.
    EXPECT_TRUE(line->message.contains(QStringLiteral(R"(请求参数:["{\"phone\":\"***\",)")))
        << line->message.toStdString();
    for (const char *secret : { "13800000000", "hunter2", "hunter3", "493817", "tok-abcdefghijklmnop1234" })
        EXPECT_FALSE(line->message.contains(QString::fromLatin1(secret))) << secret;
    // The envelope's result code is no secret.
    EXPECT_TRUE(line->message.contains(QStringLiteral(R"("code":2000)")));
}

TEST_F(HttpTest, SlowAnswersAreLoggedAtErrorLevel)
{
    fw::ScopedManualClock manual;
    struct Case {
        qint64 elapsedMs;
        LogLevel level;
        const char *duration;
    };
    // The limit itself still counts as normal: 5000 ms logs at debug and 5001 ms at error,
    // although both round to 5.00 seconds.
    const Case cases[] = { { 5000, LogLevel::debug, "接口耗时: 5.00秒 (5000ms)" },
        { 5001, LogLevel::error, "接口耗时: 5.00秒 (5001ms)" } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.elapsedMs);
        log->lines.clear();
        LogUtils::resetFilters();
        // The handler refers to locals of this test, so it may only run while they exist.
        server->onHandler("GET", "/api/slow", [&manual, &c](const Request &) {
            manual.clock.advance(c.elapsedMs);
            return Response::json("{}");
        });
        getJson("/api/slow");
        const LogCapture::Line *line = responseLine();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->level, c.level);
        EXPECT_TRUE(line->message.contains(QString::fromUtf8(c.duration))) << line->message.toStdString();
    }
}
