#include "http_fixture.h"

#include "base/api/model_factories.h"
#include "base/http_utils_internal.h"
#include "utils/network_exceptions.h"
#include "utils/network_utils.h"

#include <QTcpServer>

namespace {

enum class Outcome {
    throwsDecodeError, ///< a plain factory rejects the body; the call throws that error
    emptyEnvelope,     ///< the factory's "no body" envelope
    noStatus,          ///< a transport failure: no status code, the reason in the status text
};

} // namespace

TEST_F(HttpTest, BadAnswersGiveTheCallerAClearFailure)
{
    struct Case {
        const char *name;
        Response response;
        Outcome outcome;
        const char *reasonKind = "";
    };
    const Case cases[] = {
        {"malformed JSON", Response::json("{\"code\": 20"), Outcome::throwsDecodeError},
        {"HTML error page", Response::html(502, "<html><body>Bad Gateway</body></html>"), Outcome::throwsDecodeError},
        {"code of the wrong type", Response::json(R"({"code":"2000"})"), Outcome::throwsDecodeError},
        {"a list instead of an envelope", Response::json("[1,2]"), Outcome::throwsDecodeError},
        {"empty body", Response::json(""), Outcome::emptyEnvelope},
        {"connection dropped mid-body", Response::dropMidBody(R"({"code":2000,"data":true,"pad":"0123456789"})"),
         Outcome::noStatus, "SocketException"},
        {"no answer in time", Response::neverAnswer(), Outcome::noStatus, "TimeoutException"},
    };
    http().setTimeoutMs(300);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log->lines.clear();
        LogUtils::resetFilters();
        server->on("GET", "/api/flag", c.response);
        GetArgs<ApiResponse<bool>> args;
        args.decoder = &BoolModelFactory::fromJson;
        args.retryCount = 2;
        auto call = http().get<ApiResponse<bool>>(QStringLiteral("/api/flag"), args);
        switch (c.outcome) {
        case Outcome::throwsDecodeError:
            EXPECT_THROW(runTask(std::move(call), 5000), JsonDecodeError);
            break;
        case Outcome::emptyEnvelope: {
            const HttpResponse<ApiResponse<bool>> r = runTask(std::move(call), 5000);
            EXPECT_EQ(r.statusCode, 200);
            ASSERT_TRUE(r.data);
            EXPECT_EQ(r.data->success, false);
            EXPECT_EQ(r.data->message, QStringLiteral("响应数据为空"));
            EXPECT_EQ(r.data->code, -1);
            EXPECT_FALSE(r.data->data);
            break;
        }
        case Outcome::noStatus: {
            const HttpResponse<ApiResponse<bool>> r = runTask(std::move(call), 5000);
            EXPECT_FALSE(r.statusCode);
            EXPECT_FALSE(r.data);
            EXPECT_TRUE(r.statusMessage.startsWith(QStringLiteral("Can not connect to server. Reason: ")
                                                   + QString::fromLatin1(c.reasonKind)))
                << r.statusMessage.toStdString();
            EXPECT_EQ(responseLine(), nullptr);
            EXPECT_FALSE(log->messages("HttpUtils").filter(QStringLiteral("请求失败 接口url: ")).isEmpty());
            break;
        }
        }
        EXPECT_EQ(http().pendingRequestCount(), 0);
    }
}

TEST_F(HttpTest, RefusedConnectionReadsAsAConnectionFailure)
{
    // Listening on port 0 lets the system choose a free port. Closing the server then leaves a
    // port where nothing listens, so the connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    GetArgs<Json> args;
    args.options = RequestOptions{.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port)};
    const HttpResponse<Json> r = getJson("/api/x", args);
    EXPECT_FALSE(r.statusCode);
    EXPECT_EQ(NetworkUtils::getNetworkErrorMessage(r.statusMessage),
              QStringLiteral("网络或者服务器连接失败，请检查网络设置或稍后重试"))
        << r.statusMessage.toStdString();
}

TEST_F(HttpTest, TransportFailureIsRetriedLikeAServerError)
{
    fw::ScopedManualClock manual;
    server->onSequence("GET", "/api/r", {Response::dropMidBody(R"({"code":2000,"pad":"0123456789"})"),
                                        Response::json(R"({"ok":1})")});
    std::optional<HttpResponse<Json>> result;
    auto running = [](HttpUtils *h, std::optional<HttpResponse<Json>> *out) -> QCoro::Task<> {
        *out = co_await h->get<Json>(QStringLiteral("/api/r"));
    }(&http(), &result);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !log->messages("HttpUtils").filter("第 1 次重试").isEmpty(); }));
    EXPECT_TRUE(log->messages("HttpUtils").filter("第 1 次重试").first().contains("状态码: null，错误: Can not connect"));
    manual.clock.advance(2000);
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->statusCode, 200);
    EXPECT_EQ(server->requestCount(), 2);
}

TEST_F(HttpTest, HeadTimeLimitIsThirtySecondsOnTheClock)
{
    fw::ScopedManualClock manual;
    server->on("GET", "/api/silent", Response::neverAnswer());
    std::optional<HttpResponse<Json>> result;
    GetArgs<Json> args;
    args.retryCount = 2;
    auto running = [](HttpUtils *h, GetArgs<Json> a, std::optional<HttpResponse<Json>> *out) -> QCoro::Task<> {
        *out = co_await h->get<Json>(QStringLiteral("/api/silent"), a);
    }(&http(), args, &result);
    ASSERT_TRUE(server->waitForRequests(1));
    manual.clock.advance(29'999);
    testsupport::spinEvents(50);
    EXPECT_FALSE(result);
    manual.clock.advance(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->statusCode);
    EXPECT_TRUE(result->statusMessage.contains("TimeoutException")) << result->statusMessage.toStdString();
}

namespace {

/// A finished answer as Qt hands it over, headers and status as given.
class FinishedReply : public QNetworkReply {
public:
    FinishedReply(int status, const QList<std::pair<QByteArray, QByteArray>> &headers)
    {
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        for (const auto &[name, value] : headers)
            setRawHeader(name, value);
        setFinished(true);
    }
    void abort() override { }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

} // namespace

// Qt can finish a reply without an error though the server closed before the announced length
// (seen on a busy machine): the cut-off text must not be decoded as the answer.
TEST(HttpShortAnswer, AnAnswerEndingBeforeItsAnnouncedLengthIsABrokenConnection)
{
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    struct Case {
        const char *name;
        int status;
        Headers headers;
        qint64 received;
        bool broken;
    };
    const Case cases[] = {
        { "cut off", 200, { { "Content-Length", "40" } }, 15, true },
        { "whole", 200, { { "Content-Length", "40" } }, 40, false },
        { "nothing of it", 502, { { "Content-Length", "12" } }, 0, true },
        { "no length announced", 200, {}, 15, false },
        { "identity encoding", 200, { { "Content-Length", "40" }, { "Content-Encoding", "identity" } }, 15, true },
        { "decompressed by Qt", 200, { { "Content-Length", "40" }, { "Content-Encoding", "gzip" } }, 900, false },
        { "no content", 204, { { "Content-Length", "40" } }, 0, false },
        { "not modified", 304, { { "Content-Length", "40" } }, 0, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FinishedReply reply(c.status, c.headers);
        const std::optional<SocketException> broken = httpinternal::shortAnswer(reply, c.received);
        EXPECT_EQ(broken.has_value(), c.broken);
        if (broken)
            EXPECT_TRUE(broken->text().startsWith(QStringLiteral("SocketException: Connection closed by the server")))
                << broken->text().toStdString();
    }
}
