/*
 * Checks a scripted loopback HTTP server from the outside, mostly through a real
 * QNetworkAccessManager and, where exact bytes matter, through a bare QTcpSocket. A typical test
 * scripts routes, sends a request, runs the event loop until the reply has finished, then compares
 * what the client received with what the server logged. The fixture owns one server and one
 * network manager, and gtest builds a new fixture per test, so routes, log and connections start
 * empty. Client and server live in the same thread, so a wait for an answer has to keep the event
 * loop turning. The last two tests create a server of their own because they destroy it midway.
 */
#include "support/fake_server.h"

#include "base/reply_finished.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>

#include <memory>
#include <stdexcept>

using testsupport::FakeServer;
using testsupport::HeaderList;
using testsupport::Request;
using testsupport::Response;

namespace {

// Plain copy of a finished reply, so tests can inspect the result after the reply object is gone.
// `status` stays 0 when the client never saw a status line.
struct Fetched {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    QUrl finalUrl;

    QByteArray header(const QByteArray &name) const
    {
        // The first match wins. An absent header and a header with an empty value both come back
        // empty; `hasHeader` tells them apart.
        for (const auto &h : headers) {
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        }
        return {};
    }
    bool hasHeader(const QByteArray &name) const
    {
        for (const auto &h : headers) {
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
};

// Starts the request and returns at once; the answer can arrive only when the event loop runs. The
// caller takes over the reply, which `awaitReply` later schedules for deletion.
QNetworkReply *send(QNetworkAccessManager &nam, const QNetworkRequest &req, const QByteArray &verb,
                    const QByteArray &body)
{
    // A GET goes out without `body`, even if one was passed. Other verbs take the custom path, so
    // DELETE needs no branch of its own.
    if (verb == "GET")
        return nam.get(req);
    return nam.sendCustomRequest(req, verb, body);
}

QCoro::Task<Fetched> awaitReply(QNetworkReply *reply)
{
    co_await replyFinished(reply);
    Fetched f;
    f.error = reply->error();
    // Without a status line the attribute is an invalid QVariant, which converts to 0. The fault
    // cases rely on that.
    f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    f.body = reply->readAll();
    f.headers = reply->rawHeaderPairs();
    // After followed redirects this is the address of the last hop, not the one first requested.
    f.finalUrl = reply->url();
    // Deferred, because this coroutine may have been resumed from inside a signal of the reply
    // itself, where deleting it directly would be invalid.
    reply->deleteLater();
    co_return f;
}

class FakeServerTest : public ::testing::Test {
protected:
    Fetched fetch(const QString &path, const QByteArray &verb = "GET", const QByteArray &body = {},
                  const HeaderList &headers = {})
    {
        // `setRawHeader` replaces an earlier value of the same name, so `headers` cannot send
        // duplicates this way. The duplicate-header test writes to a socket instead.
        QNetworkRequest req(server.url(path));
        for (const auto &h : headers)
            req.setRawHeader(h.first, h.second);
        return fetch(req, verb, body);
    }
    Fetched fetch(const QNetworkRequest &req, const QByteArray &verb = "GET", const QByteArray &body = {})
    {
        return runTask(awaitReply(send(nam, req, verb, body)), 5000);
    }

    // Declared before `nam`, so it is destroyed after it: the manager drops its connections while
    // the server still exists.
    FakeServer server;
    QNetworkAccessManager nam;
};

// Keeps order, spelling and duplicates, which a map or set would lose.
QList<QByteArray> headerNames(const HeaderList &headers)
{
    QList<QByteArray> names;
    for (const auto &h : headers)
        names.append(h.first);
    return names;
}

} // namespace

TEST_F(FakeServerTest, ScriptedGetAndPostRoundTripAndLogKeepsHeaderOrderAndCase)
{
    ASSERT_GT(server.port(), 0);
    EXPECT_EQ(server.baseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    EXPECT_EQ(server.url("/a?b=1").toString(), server.baseUrl() + "/a?b=1");

    server.on("GET", "/api/words", Response::json(R"({"b":2,"a":1})").withHeader("X-Trace", "t-1"));
    server.on("POST", "/api/notes", Response::json(201, R"({"id":7})"));

    const Fetched got = fetch("/api/words");
    EXPECT_EQ(got.error, QNetworkReply::NoError);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, R"({"b":2,"a":1})");
    EXPECT_EQ(got.header("Content-Type"), "application/json");
    EXPECT_EQ(got.header("X-Trace"), "t-1");

    // The non-ASCII text travels as UTF-8 bytes and is compared as bytes, so a text conversion
    // along the way that altered it would show.
    const QByteArray note = R"({"text":"你好"})";
    // Deliberately neither sorted nor uniform in case. A log that sorted the names would give
    // x-alpha, X-Mid, X-Zeta, and one that normalised them would lose the lower-case x-alpha.
    const HeaderList sent = {{"Content-Type", "application/json"}, {"X-Zeta", "1"}, {"x-alpha", "2"}, {"X-Mid", "3"}};
    const Fetched posted = fetch("/api/notes", "POST", note, sent);
    EXPECT_EQ(posted.status, 201);
    EXPECT_EQ(posted.body, R"({"id":7})");

    ASSERT_EQ(server.requestCount(), 2);
    EXPECT_EQ(server.requests().at(0).method, "GET");
    const Request post = server.lastRequest();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.path, "/api/notes");
    EXPECT_EQ(post.body, note);
    EXPECT_EQ(post.header("content-type"), "application/json");
    EXPECT_EQ(post.header("X-ZETA"), "1");
    EXPECT_FALSE(post.hasHeader("X-Absent"));

    // The client adds its own headers around ours; ours keep their order and spelling.
    QList<QByteArray> ours;
    for (const QByteArray &name : headerNames(post.headers)) {
        if (name.startsWith("X-") || name.startsWith("x-"))
            ours.append(name);
    }
    EXPECT_EQ(ours, (QList<QByteArray>{"X-Zeta", "x-alpha", "X-Mid"}));
}

TEST_F(FakeServerTest, RawClientRequestsAreLoggedVerbatimAndPipelinedAnswersComeInOrder)
{
    server.on("POST", "/up", Response::text("first"));
    server.on("GET", "/two", Response::text("second!").withDelay(30));
    server.on("GET", "/three", Response::text("third"));

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(client.waitForConnected(2000));
    // One write carries three requests, so the parser must find each boundary itself. The chunks
    // are 5 bytes "hello" and 6 bytes " world", with the extension after ';' ignored, and the 0
    // chunk ends the body as "hello world". The spaces around "b" are there to be trimmed.
    client.write("POST /up?x=1&y=%20 HTTP/1.1\r\nHost: h\r\nZ-Last: a\r\nA-first:  b \r\nz-last: c\r\n"
                 "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\n\r\n"
                 "GET /two HTTP/1.1\r\nHost: h\r\n\r\n"
                 "GET /three HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nabc");
    QByteArray received;
    // Answers may arrive in pieces, so each poll appends to `received` and searches the whole
    // text. The third answer should come last, so its text marks the end.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        received += client.readAll();
        return received.contains("third");
    }, 3000)) << received.constData();

    // The delayed middle answer must not let the third overtake it.
    const qsizetype first = received.indexOf("first"), second = received.indexOf("second!"),
                    third = received.indexOf("third");
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // Three complete status lines on a single socket: each request got its own answer and the
    // connection stayed open between them.
    EXPECT_EQ(received.count("HTTP/1.1 200 OK\r\n"), 3);

    ASSERT_EQ(server.requestCount(), 3);
    const Request up = server.requests().at(0);
    const HeaderList expected = {
        {"Host", "h"}, {"Z-Last", "a"}, {"A-first", "b"}, {"z-last", "c"}, {"Transfer-Encoding", "chunked"}};
    EXPECT_EQ(up.headers, expected);
    EXPECT_EQ(up.header("Z-LAST"), "a"); // first of the duplicates
    EXPECT_EQ(up.body, "hello world");
    // The target and raw query keep "%20" as sent; only `queryValue` decodes it to a space.
    EXPECT_EQ(up.target, "/up?x=1&y=%20");
    EXPECT_EQ(up.rawQuery, "x=1&y=%20");
    EXPECT_EQ(up.queryValue("y"), " ");
    EXPECT_EQ(up.version, "HTTP/1.1");
    EXPECT_EQ(server.requests().at(1).path, "/two");
    EXPECT_EQ(server.requests().at(2).body, "abc");
    EXPECT_EQ(server.openConnectionCount(), 1);
}

TEST_F(FakeServerTest, MalformedRequestGets400AndTheConnectionCloses)
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(client.waitForConnected(2000));
    client.write("this is not http\r\n\r\n");
    QByteArray received;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        received += client.readAll();
        return client.state() == QAbstractSocket::UnconnectedState;
    }, 3000));
    EXPECT_TRUE(received.startsWith("HTTP/1.1 400 ")) << received.constData();
    // Only complete, parsed requests enter the log, so the 400 leaves no trace there.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(FakeServerTest, SequenceHandsOutAnswersInTurnThenRepeatsTheLastOnOneConnection)
{
    server.onSequence("GET", "/poll",
                      {Response::json(503, R"({"busy":true})"), Response::json(R"({"n":1})"),
                       Response::json(R"({"n":2})")});
    QList<int> statuses;
    QList<QByteArray> bodies;
    // Five fetches against three answers: 503, then n=1, then n=2, which repeats for the fourth
    // and fifth.
    for (int i = 0; i < 5; ++i) {
        const Fetched f = fetch("/poll");
        statuses << f.status;
        bodies << f.body;
    }
    EXPECT_EQ(statuses, (QList<int>{503, 200, 200, 200, 200}));
    EXPECT_EQ(bodies, (QList<QByteArray>{R"({"busy":true})", R"({"n":1})", R"({"n":2})", R"({"n":2})", R"({"n":2})"}));
    EXPECT_EQ(server.requestCount("GET", "/poll"), 5);
    // Keep-alive works: the client reused its connection for every request.
    EXPECT_EQ(server.openConnectionCount(), 1);

    // A new script for the same route starts over.
    server.onSequence("GET", "/poll", {Response::text("a"), Response::text("b")});
    EXPECT_EQ(fetch("/poll").body, "a");
    EXPECT_EQ(fetch("/poll").body, "b");
}

TEST_F(FakeServerTest, UnscriptedRouteOrMethodGets404AndIsStillLogged)
{
    server.on("GET", "/only-get", Response::text("ok"));
    const Fetched missing = fetch("/nowhere");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.error, QNetworkReply::ContentNotFoundError);
    EXPECT_TRUE(missing.body.contains("/nowhere")) << missing.body.constData();

    // The path is scripted, but only for GET; the method is part of the match.
    EXPECT_EQ(fetch("/only-get", "DELETE").status, 404);
    EXPECT_EQ(server.requestCount(), 2);
    EXPECT_EQ(server.requestCount("DELETE", "/only-get"), 1);

    server.clearRoutes();
    // Emptying the log restarts the count, so the next fetch makes it 1 rather than 3.
    server.clearRequests();
    EXPECT_EQ(fetch("/only-get").status, 404);
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(FakeServerTest, HandlersAnswerFromTheRequestAndAThrowingHandlerGives500)
{
    server.onHandler("POST", "/echo", [](const Request &r) {
        return Response::text(r.body + '|' + r.header("x-tag") + '|' + r.queryValue("k").toUtf8());
    });
    // The explicit return type is required: a lambda that only throws would deduce void, which
    // does not convert to `Handler`.
    server.onHandler("GET", "/boom", [](const Request &) -> Response { throw std::runtime_error("broken"); });

    const Fetched echo = fetch("/echo?k=v", "POST", "payload", {{"X-Tag", "t"}});
    // Traced through the handler: body "payload", header "X-Tag" found as "x-tag", query item k=v,
    // joined with '|'.
    EXPECT_EQ(echo.body, "payload|t|v");
    EXPECT_EQ(fetch("/boom").status, 500);
}

TEST_F(FakeServerTest, ExactRouteBeatsPrefixAndLongerPrefixBeatsShorter)
{
    // The shorter prefix is registered first, so "/files/a/b" would get "prefix" if registration
    // order decided. "/files/special/more" shows that an exact route does not act as a prefix, and
    // "/filesX" that the slash before '*' counts.
    server.on("GET", "/files/*", Response::text("prefix"));
    server.on("GET", "/files/a/*", Response::text("longer"));
    server.on("GET", "/files/special", Response::text("exact"));
    const struct {
        const char *path;
        int status;
        QByteArray body;
    } cases[] = {
        {"/files/x.mp3", 200, "prefix"},
        {"/files/special", 200, "exact"},
        {"/files/special/more", 200, "prefix"},
        {"/files/a/b", 200, "longer"},
        {"/filesX", 404, {}},
    };
    for (const auto &c : cases) {
        const Fetched f = fetch(QString::fromLatin1(c.path));
        EXPECT_EQ(f.status, c.status) << c.path;
        if (c.status == 200)
            EXPECT_EQ(f.body, c.body) << c.path;
    }
}

TEST_F(FakeServerTest, DelayedAnswerArrivesLateButTheRequestIsLoggedAtOnce)
{
    server.on("GET", "/slow", Response::json("{}").withDelay(200));
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = nam.get(QNetworkRequest(server.url("/slow")));
    ASSERT_TRUE(server.waitForRequests(1, 1000));
    // The request is logged already but its answer is still about 200 ms away, so logging cannot
    // have waited for the answer.
    EXPECT_FALSE(reply->isFinished());
    const Fetched f = runTask(awaitReply(reply), 3000);
    // Allows 10 ms of slack, since a coarse Qt timer may fire up to 5% early: 200 ms can become
    // 190.
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_EQ(f.error, QNetworkReply::NoError);
    EXPECT_EQ(f.body, "{}");
}

TEST_F(FakeServerTest, FaultyAndRawAnswersReachTheClientAsScripted)
{
    const QByteArray big(4000, 'a');
    // `status` is what the client saw, independent of `expectError`: a body cut in half still has
    // its 200, while a connection closed without a byte leaves 0. The 502 counts as an error for
    // Qt although its body arrives whole.
    const struct {
        const char *name;
        Response response;
        bool expectError;
        int status;
        QByteArray body;
    } cases[] = {
        {"half body then close", Response::dropMidBody(big), true, 200, {}},
        {"close without answer", Response::closeWithoutAnswer(), true, 0, {}},
        {"garbage bytes", Response::raw("garbage, not http\r\n\r\n"), true, 0, {}},
        {"hand-written answer", Response::raw("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"), false, 200, "hello"},
        {"html error page", Response::html(502, "<html><body>网关错误</body></html>"), true, 502,
         "<html><body>网关错误</body></html>"},
    };
    for (const auto &c : cases) {
        // Each round replaces the route of the previous one, so all cases share one path.
        server.on("GET", "/case", c.response);
        const int before = server.requestCount();
        const Fetched f = fetch("/case");
        // At least one: the client resends a GET once when the connection closes before any answer.
        EXPECT_GE(server.requestCount() - before, 1) << c.name;
        EXPECT_EQ(f.error != QNetworkReply::NoError, c.expectError) << c.name << " error " << int(f.error);
        EXPECT_EQ(f.status, c.status) << c.name;
        // Half of the 4000 bytes are sent, but how many the client hands over after the error is
        // left open; only a full body would be wrong.
        if (c.response.kind == Response::Kind::DropMidBody)
            EXPECT_LT(f.body.size(), big.size()) << c.name;
        else
            EXPECT_EQ(f.body, c.body) << c.name;
    }
    // The server survives every fault and keeps answering.
    server.on("GET", "/after", Response::text("fine"));
    EXPECT_EQ(fetch("/after").body, "fine");
}

TEST_F(FakeServerTest, RedirectIsFollowedByDefaultAndVisibleWithManualPolicy)
{
    server.on("GET", "/old", Response::redirect(302, "/new"));
    server.on("GET", "/new", Response::text("arrived"));

    const Fetched followed = fetch("/old");
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "arrived");
    EXPECT_EQ(followed.finalUrl.path(), "/new");

    QNetworkRequest manual(server.url("/old"));
    // Without this the manager follows the 302 itself and the test could never see the status or
    // the Location header.
    manual.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const Fetched stopped = fetch(manual);
    EXPECT_EQ(stopped.status, 302);
    EXPECT_EQ(stopped.header("Location"), "/new");

    // The client may send a request again when a kept-alive connection closes under it (a busy
    // machine); each hop must still reach the server, in order.
    QList<QString> paths;
    // Collapses runs of the same path: a log of /old, /new, /new, /old becomes /old, /new, /old.
    for (const Request &r : server.requests()) {
        if (paths.isEmpty() || paths.last() != r.path)
            paths << r.path;
    }
    EXPECT_EQ(paths, (QList<QString>{"/old", "/new", "/old"}));
}

TEST_F(FakeServerTest, BodyWithoutContentLengthIsReceivedWhole)
{
    // The numbers 0 to 29999 with commas make 168890 bytes, too long for one TCP segment. As the
    // text never repeats a number, a lost or swapped piece changes it.
    QByteArray body;
    for (int i = 0; i < 30000; ++i)
        body += QByteArray::number(i) + ',';
    server.on("GET", "/stream", Response::noContentLength(body).withHeader("Content-Type", "text/csv"));

    const Fetched f = fetch("/stream");
    EXPECT_EQ(f.error, QNetworkReply::NoError);
    EXPECT_FALSE(f.hasHeader("Content-Length"));
    EXPECT_EQ(f.header("Content-Type"), "text/csv");
    EXPECT_EQ(f.body.size(), body.size());
    // Compared as a plain bool, so a mismatch does not print both large bodies; the size check
    // above gives the useful figure.
    EXPECT_TRUE(f.body == body);

    // The close ended that connection only; the next request gets a fresh one.
    EXPECT_EQ(fetch("/stream").body.size(), body.size());
}

TEST_F(FakeServerTest, QueryIsLoggedButNotPartOfTheRoute)
{
    server.on("GET", "/search", Response::json("[]"));
    QUrl url = server.url("/search");
    QUrlQuery q;
    q.addQueryItem("q", QStringLiteral("词 典"));
    q.addQueryItem("page", "2");
    url.setQuery(q);

    EXPECT_EQ(fetch(QNetworkRequest(url)).body, "[]");
    ASSERT_EQ(server.requestCount("GET", "/search"), 1);
    const Request r = server.lastRequest();
    EXPECT_EQ(r.path, "/search");
    EXPECT_EQ(r.queryValue("q"), QStringLiteral("词 典"));
    EXPECT_EQ(r.queryValue("page"), "2");
    // Only the end is compared, because how the client encodes the first item is its own choice;
    // `queryValue` above checks the decoded text.
    EXPECT_TRUE(r.rawQuery.endsWith("&page=2")) << qPrintable(r.rawQuery);
    EXPECT_TRUE(r.target.startsWith("/search?q="));
}

TEST_F(FakeServerTest, SilentServerTimesTheClientOutAndIsDestroyedCleanlyAfterwards)
{
    // Separate from the fixture's server so it can be destroyed inside the test while `nam` lives
    // on.
    auto silent = std::make_unique<FakeServer>();
    silent->on("GET", "/hang", Response::neverAnswer());
    silent->on("GET", "/late", Response::text("too late").withDelay(600));

    for (const char *path : {"/hang", "/late"}) {
        QNetworkRequest req(silent->url(QString::fromLatin1(path)));
        req.setTransferTimeout(300);
        QElapsedTimer clock;
        clock.start();
        const Fetched f = runTask(awaitReply(nam.get(req)), 3000);
        // Either error code is accepted as the sign of a transfer timeout.
        EXPECT_TRUE(f.error == QNetworkReply::OperationCanceledError || f.error == QNetworkReply::TimeoutError)
            << path << " error " << int(f.error);
        EXPECT_GE(clock.elapsed(), 280) << path;
        // The bound sits below the 600 ms delay of "/late", so passing means the 300 ms timeout
        // ended the request and not the answer.
        EXPECT_LT(clock.elapsed(), 590) << path;
        // The client hung up; the server notices and drops the connection.
        EXPECT_TRUE(testsupport::waitUntil([&] { return silent->openConnectionCount() == 0; }, 1000)) << path;
    }
    // Outlive the late answer's timer: it must not write into the closed socket.
    testsupport::spinEvents(350);
    // About 300 + 350 = 650 ms have passed since "/late" was sent, beyond its 600 ms delay. The
    // count of 2 also shows that neither timed-out request was sent again.
    EXPECT_EQ(silent->requestCount(), 2);
    silent.reset();
    testsupport::spinEvents(20);
}

TEST_F(FakeServerTest, ServerDestroyedWithAnAnswerPendingFailsTheClientWithoutCrashing)
{
    auto doomed = std::make_unique<FakeServer>();
    doomed->on("GET", "/late", Response::text("never sent").withDelay(250));
    QNetworkReply *reply = nam.get(QNetworkRequest(doomed->url("/late")));
    // Makes sure the request has been read and its answer is pending; destroying the server sooner
    // would test a mere failure to connect.
    ASSERT_TRUE(doomed->waitForRequests(1, 1000));
    doomed.reset();
    const Fetched f = runTask(awaitReply(reply), 2000);
    // The exact code is left open, since the client may see the closed connection directly or fail
    // on a new attempt.
    EXPECT_NE(f.error, QNetworkReply::NoError);
    EXPECT_TRUE(f.body.isEmpty());
    testsupport::spinEvents(300); // past the dead timer's due time
}
