/*
 * Sends requests through the HTTP client to fake servers and checks what reached them: which
 * common headers go out, in what order, with what values, and to which hosts. A test first sets
 * the process-wide inputs (user, package info, device facts, clock, UTC offset, base URL), then
 * registers a route, makes the call, and reads the request the server recorded. The inputs must be
 * in place before the call, because the headers are built from their state at that time. Further
 * tests cover redirects and query encoding; the one on the own-server decision runs without a
 * fixture and puts back the globals it changes.
 */
#include "http_fixture.h"

#include "config/server_config.h"

#include <QCryptographicHash>
#include <QLocale>

namespace {

// Serves as both the filter and the expected result for commonNamesInOrder. The lookup is
// case-sensitive, so the spelling counts too: a header sent as "apkmodeisrelease" would be
// filtered out and the comparison would fail.
const QStringList kCommonOrder = {"session-token", "app-id",        "uuid",         "userid",
                                  "latitude",      "longitude",     "language",     "platform-system",
                                  "device-name",   "device-model",  "platform-system-version",
                                  "package-name",  "version-name",  "build-number", "apkModeIsRelease",
                                  "installer-store", "request-timestamp", "build-signature-hash", "timezone"};

// Keeps the sequence of request.headers and skips names outside kCommonOrder, so headers added by
// the transport do not disturb the comparison. A common header sent twice shows up twice, and a
// missing one shortens the list; either makes the result differ from kCommonOrder.
QStringList commonNamesInOrder(const Request &request)
{
    QStringList names;
    for (const auto &[name, value] : request.headers) {
        const QString n = QString::fromLatin1(name);
        if (kCommonOrder.contains(n))
            names << n;
    }
    return names;
}

QString header(const Request &request, const char *name)
{
    return QString::fromUtf8(request.header(name));
}

// Changes the default locale for one scope. The destructor puts the old one back even when a
// failed ASSERT returns early from the test.
class ScopedLocale {
public:
    // A default-constructed QLocale is a copy of the current default. The member is initialised
    // before the body runs, so it holds the old locale; saving after setDefault would keep the new
    // one.
    explicit ScopedLocale(const QLocale &locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

} // namespace

TEST_F(HttpTest, CommonHeadersGoInOrderWithTheirValues)
{
    // Holds the time still, so that request-timestamp and the text hashed for build-signature-hash
    // are known in advance.
    fw::ScopedManualClock manual(1'717'171'717'171);
    ScopedLocale chinese(QLocale(QLocale::Chinese, QLocale::China));
    // Three headers come from these facts: device-name from the first, device-model from the
    // second, and platform-system-version from the second with the third in parentheses.
    DeviceInfoUtils::instance().setFactsReader([] {
        return DeviceInfoUtils::PlatformFacts{"my box", "Debian GNU/Linux 12 (bookworm)", "6.1.0-18-amd64"};
    });
    AppPackageInfo::setCurrent({"com.quillbyte.zorvik", "2.3.1", "77", "flathub", "SIG"});
    // A constant offset makes the timezone header independent of the machine the test runs on.
    http().setUtcOffsetProvider([](const QDateTime &) { return 8 * 3600; });
    UserManager::instance().setSessionToken(QStringLiteral("token-0123456789abcdef"));
    UserManager::instance().userInfo.set(UserInfoBean{.userId = QStringLiteral("u1")});
    server->on("GET", "/api/ping", Response::json("{}"));

    const HttpResponse<Json> response = getJson("/api/ping");

    ASSERT_EQ(response.statusCode, 200);
    const Request request = server->lastRequest();
    EXPECT_EQ(commonNamesInOrder(request), kCommonOrder);
    EXPECT_EQ(header(request, "session-token"), "token-0123456789abcdef");
    EXPECT_EQ(header(request, "app-id"), "1");
    EXPECT_EQ(header(request, "uuid"), UserManager::instance().getUuid());
    // 36 is the length of a UUID written without braces: 32 hex digits and 4 hyphens.
    EXPECT_EQ(header(request, "uuid").size(), 36);
    EXPECT_EQ(header(request, "userid"), "u1");
    // This test sets no position, and the two headers are still sent, as "0.0", rather than left
    // out.
    EXPECT_EQ(header(request, "latitude"), "0.0");
    EXPECT_EQ(header(request, "longitude"), "0.0");
    EXPECT_EQ(header(request, "language"), "zh");
    EXPECT_EQ(header(request, "platform-system"), "linux");
    // Device texts are percent-encoded for the header: a space becomes %20 and a slash %2F, while
    // the parentheses stay as they are.
    EXPECT_EQ(header(request, "device-name"), "my%20box");
    EXPECT_EQ(header(request, "device-model"), "Debian%20GNU%2FLinux%2012%20(bookworm)");
    EXPECT_EQ(header(request, "platform-system-version"), "Debian%20GNU%2FLinux%2012%20(bookworm)%20(6.1.0-18-amd64)");
    EXPECT_EQ(header(request, "package-name"), "com.quillbyte.zorvik");
    EXPECT_EQ(header(request, "version-name"), "2.3.1");
    EXPECT_EQ(header(request, "build-number"), "77");
    EXPECT_EQ(header(request, "apkModeIsRelease"), "true");
    EXPECT_EQ(header(request, "installer-store"), "flathub");
    EXPECT_EQ(header(request, "request-timestamp"), "1717171717171");
    // The hash covers the signature followed directly by the timestamp, with no separator, in
    // lower-case hex. The timestamp has to be the very value sent as request-timestamp, or the two
    // headers would not match each other.
    const QByteArray expectedHash =
        QCryptographicHash::hash("SIG1717171717171", QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(request.header("build-signature-hash"), expectedHash);
    EXPECT_EQ(header(request, "timezone"), "+08:00");
}

// Unknown values are handled in two ways: userid and build-signature-hash are left out altogether,
// while installer-store is still sent with the text "unknown".
TEST_F(HttpTest, OptionalHeadersFollowWhatIsKnown)
{
    struct Case {
        const char *name;
        std::optional<QString> userId;
        QString installerStore;
        QString signature;
        bool expectUserid;
        QString expectStore;
        bool expectHash;
    };
    // A missing user id and an empty one must give the same result, no userid header, hence a row
    // for each.
    const Case cases[] = {
        {"no user", std::nullopt, "flathub", "SIG", false, "flathub", true},
        {"empty user id", QString(""), "flathub", "SIG", false, "flathub", true},
        {"no signature", QString("u7"), "flathub", "", true, "flathub", false},
        {"no installer store", QString("u7"), "", "SIG", true, "unknown", true},
    };
    server->on("GET", "/api/ping", Response::json("{}"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // User and package info are replaced before each call on the same client, so a header
        // value remembered from an earlier row would make a later one fail.
        UserManager::instance().userInfo.set(UserInfoBean{.userId = c.userId});
        AppPackageInfo::setCurrent({"p", "1.0.0", "1", c.installerStore, c.signature});
        getJson("/api/ping");
        const Request request = server->lastRequest();
        EXPECT_EQ(request.hasHeader("userid"), c.expectUserid);
        EXPECT_EQ(header(request, "installer-store"), c.expectStore);
        EXPECT_EQ(request.hasHeader("build-signature-hash"), c.expectHash);
    }
}

TEST_F(HttpTest, TimezoneIsSignedHoursAndMinutesOfTheOffset)
{
    struct Case {
        int offsetSeconds;
        const char *expected;
    };
    // The sign belongs to the whole offset, not to the hour. For -30 * 60 the hour part is 0, so a
    // sign taken from the hour would be lost; the expected text is "-00:30". An offset of zero
    // gets a plus. The rows with 45 and 30 minutes make sure that the minutes are not dropped.
    const Case cases[] = {{8 * 3600, "+08:00"},          {5 * 3600 + 45 * 60, "+05:45"},
                          {-(3 * 3600 + 30 * 60), "-03:30"}, {0, "+00:00"},
                          {-30 * 60, "-00:30"},          {14 * 3600, "+14:00"}};
    server->on("GET", "/api/ping", Response::json("{}"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        // The provider refers to the table row instead of copying it; the row outlives the call
        // made just below.
        http().setUtcOffsetProvider([&c](const QDateTime &) { return c.offsetSeconds; });
        getJson("/api/ping");
        EXPECT_EQ(header(server->lastRequest(), "timezone"), c.expected);
    }
}

// The marker may be set by an option or written by the caller as a header, and in neither case may
// it reach the server.
TEST_F(HttpTest, LogOnlyMarkerNeverLeavesTheProcess)
{
    server->on("GET", "/api/a", Response::json("{}"));
    GetArgs<Json> marked;
    marked.options = RequestOptions{ .baseUrl = std::nullopt, .onlyWriteLogging = true };
    getJson("/api/a", marked);
    GetArgs<Json> callerHeader;
    // The marker is removed even with the value "false" and in another letter case. The
    // neighbouring x-extra has to arrive, which shows that the caller's other headers are kept.
    callerHeader.headers = {{"X-Http-Utils-Only-Write-Logging", "false"}, {"x-extra", "1"}};
    getJson("/api/a", callerHeader);
    const Json body = Json::object({{"k", 1}});
    PostArgs<Json> post;
    post.options = RequestOptions{ .baseUrl = std::nullopt, .onlyWriteLogging = true };
    post.retryCount = 2;
    server->on("POST", "/api/b", Response::json("{}"));
    runTask(http().post<Json>("/api/b", body, post));

    // Two GETs and one POST. The POST allows retries but succeeds at once, so it adds a single
    // request.
    ASSERT_EQ(server->requestCount(), 3);
    for (const Request &r : server->requests())
        EXPECT_FALSE(r.hasHeader("x-http-utils-only-write-logging")) << r.path.toStdString();
    EXPECT_EQ(server->requests()[1].header("x-extra"), "1");
    EXPECT_EQ(http().pendingRequestCount(), 0);
}

// The session token goes to the application server and the configured morphology server, and is
// withheld from other hosts, whether the host comes from the baseUrl option or from a full
// address.
TEST_F(HttpTest, SessionTokenGoesOnlyToOwnServers)
{
    FakeServer morph;
    FakeServer foreign;
    // Makes the second server one of the application's own; the morphology row relies on this
    // setting.
    setEnv("ZORVIK_MORPH_BASE_URL", morph.baseUrl());
    UserManager::instance().setSessionToken(QStringLiteral("secret-session-token-1234"));
    // The same path exists on the three servers, so a call sent to the wrong one is still answered
    // and only the request counts reveal it.
    for (FakeServer *s : {server.get(), &morph, &foreign})
        s->on("GET", "/x", Response::json("{}"));

    struct Case {
        const char *name;
        std::optional<QString> baseUrl;
        FakeServer *expectedServer;
        bool expectToken;
    };
    const Case cases[] = {
        {"no base", std::nullopt, server.get(), true},
        {"empty base", QString(""), server.get(), true},
        {"base equal to the application server", server->baseUrl(), server.get(), true},
        {"configured morphology server", morph.baseUrl(), &morph, true},
        {"foreign host", foreign.baseUrl(), &foreign, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The application server answers several rows, so its count keeps growing; the check is
        // for one more request than before.
        const int before = c.expectedServer->requestCount();
        GetArgs<Json> args;
        if (c.baseUrl)
            args.options = RequestOptions{.baseUrl = c.baseUrl};
        getJson("/x", args);
        ASSERT_EQ(c.expectedServer->requestCount(), before + 1);
        EXPECT_EQ(c.expectedServer->lastRequest().hasHeader("session-token"), c.expectToken);
        if (c.expectToken) {
            EXPECT_EQ(c.expectedServer->lastRequest().header("session-token"), "secret-session-token-1234");
        }
    }
    // A full address of a foreign host, given as the url itself.
    getJson(foreign.baseUrl() + "/x");
    EXPECT_FALSE(foreign.lastRequest().hasHeader("session-token"));
}

TEST_F(HttpTest, APlainCallCarriesOnlyItsOwnHeaders)
{
    FakeServer directory;
    // A token is set so that its absence from the plain call means something; the last call of the
    // test shows that it would otherwise be sent.
    UserManager::instance().setSessionToken(QStringLiteral("secret-session-token-1234"));
    directory.on("GET", "/stations", Response::json("[]"));
    GetArgs<Json> args;
    args.headers = {{QStringLiteral("user-agent"), QStringLiteral("Zorvik")}};
    args.options = RequestOptions{.baseUrl = directory.baseUrl(), .withoutCommonHeaders = true};
    getJson("/stations", args);
    ASSERT_EQ(directory.requestCount(), 1);
    const Request &r = directory.lastRequest();
    EXPECT_EQ(r.header("user-agent"), "Zorvik");
    for (const char *name : {"session-token", "app-id", "uuid", "userid", "platform-system", "device-model",
                             "version-name", "request-timestamp", "timezone"})
        EXPECT_FALSE(r.hasHeader(name)) << name;

    // The same call without the flag still carries them to the application server.
    server->on("GET", "/stations", Response::json("[]"));
    getJson("/stations");
    EXPECT_TRUE(server->lastRequest().hasHeader("session-token"));
    EXPECT_TRUE(server->lastRequest().hasHeader("timezone"));
}

// Following a redirect to another server withholds the session token but not the rest of the
// common headers: uuid still arrives there.
TEST_F(HttpTest, RedirectToForeignPortDropsTheSessionToken)
{
    FakeServer foreign;
    UserManager::instance().setSessionToken(QStringLiteral("secret-session-token-1234"));
    server->on("GET", "/api/moved", Response::redirect(302, (foreign.baseUrl() + "/landing").toUtf8()));
    foreign.on("GET", "/landing", Response::json(R"({"ok":true})"));

    const HttpResponse<Json> response = getJson("/api/moved");

    EXPECT_EQ(response.statusCode, 200);
    ASSERT_TRUE(response.data);
    EXPECT_EQ((*response.data)["ok"], true);
    EXPECT_TRUE(server->lastRequest().hasHeader("session-token"));
    ASSERT_EQ(foreign.requestCount(), 1);
    EXPECT_FALSE(foreign.lastRequest().hasHeader("session-token"));
    EXPECT_TRUE(foreign.lastRequest().hasHeader("uuid"));
}

TEST_F(HttpTest, RedirectsStopAfterFiveHops)
{
    server->on("GET", "/loop", Response::redirect(302, "/loop"));
    const HttpResponse<Json> response = getJson("/loop");
    // The first request plus five followed redirects make six. The sixth 302 is not followed; the
    // call ends as a failure with no status code and the reason in statusMessage.
    EXPECT_EQ(server->requestCount(), 6);
    EXPECT_FALSE(response.statusCode);
    EXPECT_TRUE(response.statusMessage.startsWith("Can not connect to server. Reason: HttpException"))
        << response.statusMessage.toStdString();
    EXPECT_EQ(http().pendingRequestCount(), 0);
}

// After a 303 the client follows with a GET and drops the body. The total of two requests, with
// two retries allowed, shows that the redirect is not treated as a failure to be retried.
TEST_F(HttpTest, RedirectOfAPostWith303BecomesAGetWithoutBody)
{
    server->on("POST", "/api/form", Response::redirect(303, "/api/done"));
    server->on("GET", "/api/done", Response::json(R"({"done":1})"));
    PostArgs<Json> args;
    args.retryCount = 2;
    const Json body = Json::object({{"a", 1}});
    const HttpResponse<Json> response = runTask(http().post<Json>("/api/form", body, args));
    EXPECT_EQ(response.statusCode, 200);
    ASSERT_EQ(server->requestCount(), 2);
    EXPECT_EQ(server->requests()[1].method, "GET");
    EXPECT_TRUE(server->requests()[1].body.isEmpty());
}

TEST(ServerConfigTest, OwnServerIsDecidedOnSchemeHostAndPort)
{
    const QString saved = Api::baseUrl;
    // The speech servers at their built-in addresses (the test main points them at a closed port).
    const QByteArray savedTts = qgetenv("ZORVIK_TTS_V2_BASE_URL");
    qunsetenv("ZORVIK_TTS_V2_BASE_URL");
    Api::baseUrl = QStringLiteral("http://127.0.0.1:1234");
    struct Case {
        const char *url;
        bool own;
    };
    const Case cases[] = {
        {"http://127.0.0.1:1234/api/x", true},
        {"http://127.0.0.1:12345/api/x", false}, // same text prefix, other port
        {"https://127.0.0.1:1234/api/x", false},
        {"https://api.zorvik.app/api/x", true},
        {"HTTPS://API.ZORVIK.APP:443/x", true},
        {"https://api.zorvik.app.evil.example/x", false},
        {"https://api.zorvik.app:8443/x", false},
        {"http://api.zorvik.app/x", false},
        {"https://tts2.zorvik.app/tts/generate-stream", true},
        {"https://radio.example.org/stream", false},
        {"not a url", false},
    };
    // EXPECT rather than ASSERT, so a failing row does not return early and skip the restoring
    // lines after the loop.
    for (const Case &c : cases)
        EXPECT_EQ(ServerConfig::isOwnServer(QUrl(QString::fromLatin1(c.url))), c.own) << c.url;
    Api::baseUrl = saved;
    qputenv("ZORVIK_TTS_V2_BASE_URL", savedTts);
}

TEST_F(HttpTest, QueryValuesAreEncodedSoPlusAndAmpersandSurvive)
{
    server->on("GET", "/api/search", Response::json("{}"));
    GetArgs<Json> args;
    args.query = {{"q", "a+b&c=d é"}, {"tz", "+08:00"}};
    getJson("/api/search", args);
    const Request request = server->lastRequest();
    // The raw text is checked as well as the decoded value: an unescaped "&" would split the
    // parameter, and an unescaped "+" can be read as a space. The "é" goes out as its two UTF-8
    // bytes, %C3%A9.
    EXPECT_TRUE(request.rawQuery.contains("a%2Bb%26c%3Dd%20%C3%A9")) << request.rawQuery.toStdString();
    EXPECT_EQ(request.queryValue("q"), "a+b&c=d é");
    EXPECT_EQ(request.queryValue("tz"), "+08:00");
}
