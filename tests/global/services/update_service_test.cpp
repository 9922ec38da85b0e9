/*
 * Runs UpdateService against a local fake HTTP server and checks two things: the optional model
 * that fetchConfig returns and the lines logged under the "UpdateService" tag. The fixture leads
 * the service to the server through the ZORVIK_WEB_BASE_URL environment variable. Table tests feed
 * canned answers for /gx.json through one helper, while the others run the two update checks on
 * top of the same fetch. The timeout test moves a manual clock instead of waiting.
 */
#include "base/http_utils.h"
#include "global/services/update_service.h"
#include "links_fixture.h"
#include "support/fake_server.h"

#include <optional>

using testsupport::FakeServer;
using testsupport::Response;
using testsupport::runTask;

namespace {

class UpdateServiceTest : public LinksFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last; TearDown undoes the steps in
        // reverse.
        LinksFixture::SetUp();
        server = std::make_unique<FakeServer>();
        // The address is asked of the running server, so the server has to exist before the
        // variable is set.
        qputenv("ZORVIK_WEB_BASE_URL", server->baseUrl().toUtf8());
        // No retry waits: a failed answer is final here.
        HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; });
    }
    void TearDown() override
    {
        // HttpUtils is one shared instance, so the probe from SetUp would otherwise stay in force
        // for tests that run later in the same process.
        HttpUtils::instance().setConnectivityProbe({});
        qunsetenv("ZORVIK_WEB_BASE_URL");
        server.reset();
        LinksFixture::TearDown();
    }

    // Builds a new UpdateService for each call, so nothing a service might remember passes from
    // one table row to the next. Calling it again replaces the answer for the same path, which the
    // loops below rely on.
    std::optional<UpdateConfigModel> fetch(const Response &response)
    {
        server->on("GET", QStringLiteral("/gx.json"), response);
        UpdateService service;
        return runTask(service.fetchConfig());
    }

    // Held by pointer so that a test can shut the server down early; the reset in TearDown then
    // does nothing.
    std::unique_ptr<FakeServer> server;
};

// Leaves the other fields at their defaults, so comparing with it also checks that keys missing
// from a document change nothing.
UpdateConfigModel model(QString version, bool force = false)
{
    UpdateConfigModel m;
    m.version = std::move(version);
    m.isForceUpdate = force;
    return m;
}

TEST_F(UpdateServiceTest, DocumentsAreReadStrictly)
{
    // Sets all seven fields, so the "all keys" row takes each of them through toJson and back; the
    // Chinese text covers non-ASCII content.
    UpdateConfigModel full;
    full.version = QStringLiteral("2.3.0");
    full.updateContent = QStringLiteral("修复问题");
    full.isForceUpdate = true;
    full.showAndroidUpdatePrompt = true;
    full.needIosUpdatePrompt = true;
    full.androidUpdateUrl = QStringLiteral("https://a.example/app.apk");
    full.iosUpdateUrl = QStringLiteral("https://i.example/app");

    struct Row {
        const char *name;
        Response response;
        std::optional<UpdateConfigModel> expected;
        const char *logged; ///< start of a log line the fetch must write
    };
    // Missing and unknown keys are accepted, but one value of the wrong type, null included,
    // rejects the whole document: {"isForceUpdate":"true"} gives nullopt, not a model with the
    // flag off. An empty body and an HTTP error status have log lines of their own; the 500 row
    // carries well-formed JSON to show that the status decides before the content does.
    const Row rows[] = {
        {"version only", Response::json(R"({"version":"2.1.0"})"), model(QStringLiteral("2.1.0")), "配置获取成功"},
        {"all keys", Response::json(full.toJson().dump().c_str()), full, "配置获取成功"},
        {"unknown keys ignored", Response::json(R"({"version":"1","extra":[1,2]})"), model(QStringLiteral("1")),
         "配置获取成功"},
        {"empty object", Response::json("{}"), UpdateConfigModel{}, "配置获取成功"},
        {"flag as text", Response::json(R"({"isForceUpdate":"true"})"), std::nullopt, "获取更新配置异常: "},
        {"version as number", Response::json(R"({"version":2})"), std::nullopt, "获取更新配置异常: "},
        {"null value", Response::json(R"({"version":null})"), std::nullopt, "获取更新配置异常: "},
        {"url as object", Response::json(R"({"iosUpdateUrl":{}})"), std::nullopt, "获取更新配置异常: "},
        {"array document", Response::json("[1,2]"), std::nullopt, "获取更新配置异常: "},
        {"string document", Response::json(R"("2.0")"), std::nullopt, "获取更新配置异常: "},
        {"not json", Response::text("<html>oops</html>"), std::nullopt, "获取更新配置异常: "},
        {"truncated json", Response::json(R"({"version":"2)"), std::nullopt, "获取更新配置异常: "},
        {"empty body", Response::text(""), std::nullopt, "响应数据为空"},
        {"server error", Response::json(500, R"({"version":"9"})"), std::nullopt, "获取更新配置失败: HTTP 500"},
        {"not found", Response::text(404, "missing"), std::nullopt, "获取更新配置失败: HTTP 404"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new capture for each row keeps the count below to this one fetch.
        LogCapture log(QStringLiteral("UpdateService"));
        const std::optional<UpdateConfigModel> got = fetch(row.response);
        EXPECT_EQ(got, row.expected);
        // Exactly one: the line must be there and must not be repeated. A mismatch prints
        // everything that was captured.
        EXPECT_EQ(log.countStartingWith(QString::fromUtf8(row.logged)), 1) << log.messages().join('\n').toStdString();
    }
    // Compares the whole target, so a query string added to the request would fail here.
    EXPECT_EQ(server->lastRequest().target, QByteArray("/gx.json"));
    EXPECT_EQ(server->lastRequest().method, QByteArray("GET"));
}

TEST_F(UpdateServiceTest, ToJsonWritesTheSevenKeysInOrder)
{
    // The keys are read in the order the JSON object iterates them. An object type that sorts its
    // keys would give androidUpdateUrl first and fail.
    const Json j = UpdateConfigModel{}.toJson();
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "updateContent", "isForceUpdate", "showAndroidUpdatePrompt",
                                              "needIosUpdatePrompt", "androidUpdateUrl", "iosUpdateUrl"}));
    UpdateConfigModel m = model(QStringLiteral("3.0"), true);
    m.iosUpdateUrl = QStringLiteral("x");
    EXPECT_EQ(UpdateConfigModel::fromJson(m.toJson()), m);
}

TEST_F(UpdateServiceTest, ForcedUpdateStillShowsNothingOnTheDesktop)
{
    // A high version together with the force flag is the strongest case for a prompt, yet the
    // platform decision must still be false.
    server->on("GET", QStringLiteral("/gx.json"), Response::json(R"({"version":"9.9.9","isForceUpdate":true})"));
    UpdateService service;
    LogCapture log(QStringLiteral("UpdateService"));
    runTask(service.checkAndHandleUpdate());
    EXPECT_TRUE(log.messages().contains(QStringLiteral("服务器版本: 9.9.9")));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("是否强制更新: true")));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("当前平台需要更新: false")));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("当前平台无需更新提示")));
    const bool needed = runTask(service.silentCheckUpdate());
    EXPECT_FALSE(needed);
    // Two checks on the same service make two requests, so the configuration is not kept between
    // them.
    EXPECT_EQ(server->requestCount("GET", QStringLiteral("/gx.json")), 2);
}

TEST_F(UpdateServiceTest, UnusableConfigurationEndsBothChecksQuietly)
{
    // A wrongly typed flag makes the fetch return nothing, so both checks have to cope with an
    // empty optional.
    server->on("GET", QStringLiteral("/gx.json"), Response::json(R"({"isForceUpdate":"yes"})"));
    UpdateService service;
    LogCapture log(QStringLiteral("UpdateService"));
    runTask(service.checkAndHandleUpdate());
    EXPECT_EQ(log.countStartingWith(QStringLiteral("无法获取更新配置")), 1);
    // No version line shows that the check stopped before it used any configuration.
    EXPECT_EQ(log.countStartingWith(QStringLiteral("服务器版本: ")), 0);
    // Without this the count at the end would include the line from the first check.
    log.clear();
    const bool needed = runTask(service.silentCheckUpdate());
    EXPECT_FALSE(needed);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("无法获取更新配置")), 1);
}

TEST_F(UpdateServiceTest, SilentHostIsGivenUpAfterTenSeconds)
{
    server->on("GET", QStringLiteral("/gx.json"), Response::neverAnswer());
    UpdateService service;
    LogCapture log(QStringLiteral("UpdateService"));
    // The task is started but not run to its end here, since the server never answers and only the
    // clock can finish it. QCoro tasks start at once and run up to their first suspension.
    auto task = service.checkAndHandleUpdate();
    // The request must be under way before the clock moves, or the time limit might not be running
    // yet.
    ASSERT_TRUE(server->waitForRequests(1));
    // 9999 ms and then 1 ms more pin the limit to exactly 10000 ms. The event turn in between
    // gives a limit that fired too early the chance to show up in the log.
    clock->clock.advance(9999);
    testsupport::spinEvents(0);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("无法获取更新配置")), 0);
    clock->clock.advance(1);
    runTask(std::move(task));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("获取更新配置异常: 请求超时")), 1);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("无法获取更新配置")), 1);
}

TEST_F(UpdateServiceTest, UnreachableHostGivesNoConfiguration)
{
    // The address is kept before the server goes away. Its port is then closed, so the connection
    // fails at once and does not run into the time limit.
    const QString closed = server->baseUrl();
    server.reset();
    qputenv("ZORVIK_WEB_BASE_URL", closed.toUtf8());
    UpdateService service;
    LogCapture log(QStringLiteral("UpdateService"));
    const std::optional<UpdateConfigModel> got = runTask(service.fetchConfig());
    EXPECT_FALSE(got.has_value());
    EXPECT_EQ(log.countStartingWith(QStringLiteral("获取更新配置异常: Can not connect to server")), 1);
}

TEST_F(UpdateServiceTest, LargeDocumentsReadAsSmallOnes)
{
    struct Row {
        const char *name;
        const char *document; ///< "<pad>" stands for the padding
        std::optional<UpdateConfigModel> expected;
    };
    const Row rows[] = {
        { "read", R"({"version":"2.1.0","padding":"<pad>"})", model(QStringLiteral("2.1.0")) },
        // What the reading throws beside the UI comes back to the fetch.
        { "refused", R"({"padding":"<pad>","isForceUpdate":"true"})", std::nullopt },
    };
    // The second size is derived from the constant, so it stays above the worker threshold even if
    // that value changes.
    const std::size_t sizes[] = { 1000, std::size_t(HttpUtils::parseOnWorkerBytes) + 1000 };
    for (const Row &row : rows) {
        for (const std::size_t size : sizes) {
            SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(size) + " bytes of padding");
            QByteArray document(row.document);
            // The padding needs no JSON escaping, so the document stays valid and grows by the
            // chosen size less the five bytes of the placeholder.
            document.replace("<pad>", QByteArray(qsizetype(size), 'x'));
            // The time limit hands the answer over a turn later, so where it was read cannot be
            // told from here; the outcome must be the same at both sizes.
            EXPECT_EQ(fetch(Response::json(document)), row.expected);
        }
    }
}

} // namespace
