/*
 * Sends app config requests to a test HTTP server and checks when one goes out, what is kept in
 * the preferences and what reaches the signed-in user. The fixture registers a plain success
 * answer and puts a new service into the container; a test that needs another body registers it
 * for the same path before requesting. Requests run to their end through request(), or are held as
 * a pending task while something else happens. Forcing skips the 300 s spacing but not the
 * in-flight check.
 */
#include "global/http_fixture.h"

#include "framework/clock.h"
#include "global/auth_service.h"
#include "global/services/app_config_service.h"

namespace {

const QString kPath = QStringLiteral("/api/app/config");

// Splices userDto into the answer as raw text, so it has to be valid JSON itself. An empty
// argument leaves the key out altogether instead of sending it as null.
QByteArray configAnswer(const QByteArray &userDto = {})
{
    QByteArray data = R"({"needUpdate":0,"latestVersion":"2.1.0","updateInfo":null,"downloadUrl":null,"loadImageSource":1)";
    if (!userDto.isEmpty())
        data += R"(,"userDto":)" + userDto;
    data += "}";
    return R"({"success":true,"code":2000,"message":"ok","data":)" + data + "}";
}

class AppConfigServiceTest : public HttpSessionTest {
protected:
    void SetUp() override
    {
        HttpSessionTest::SetUp();
        server->on("POST", kPath, testsupport::Response::json(configAnswer()));
        // The container owns the service and this pointer only borrows it, so a test that puts in
        // another instance has to fetch the pointer again.
        service = &fw::Container::instance().put<AppConfigService>(std::make_unique<AppConfigService>());
    }

    void request(bool force = false) { runTask(service->requestAppConfig(force)); }
    int sent() const { return server->requestCount("POST", kPath); }

    Json storedConfig() { return Json::parse(sp().getString(QStringLiteral("appConfig")).toStdString()); }

    AppConfigService *service = nullptr;
};

} // namespace

TEST_F(AppConfigServiceTest, RequestsAreSpaced300SecondsApartUnlessForced)
{
    fw::ScopedManualClock clock;
    LogCapture log;
    request();
    ASSERT_EQ(sent(), 1);
    EXPECT_EQ(bodyOf(server->lastRequest()), Json::object());
    EXPECT_EQ(storedConfig()["latestVersion"], "2.1.0");
    EXPECT_FALSE(service->isRequesting());

    struct Step {
        qint64 advanceMs;
        bool force;
        int sentAfter;
        QString line;
    };
    // The advances add up. At 10 s the plain request is skipped, while the forced one at the same
    // moment is sent and restarts the window. 299,999 ms later the log shows 299 whole seconds and
    // nothing goes out; one more millisecond makes 300,000 and the third request is sent.
    const Step steps[] = {
        {10'000, false, 1, QStringLiteral("距离上次请求仅10秒，使用缓存数据")},
        {0, true, 2, {}},
        {299'999, false, 2, QStringLiteral("距离上次请求仅299秒，使用缓存数据")},
        {1, false, 3, {}},
    };
    for (const Step &s : steps) {
        log.clear();
        clock.clock.advance(s.advanceMs);
        request(s.force);
        EXPECT_EQ(sent(), s.sentAfter) << s.advanceMs;
        if (!s.line.isEmpty())
            EXPECT_EQ(log.messages(QStringLiteral("AppConfigService")), QStringList{s.line});
    }
}

TEST_F(AppConfigServiceTest, OnlyOneRequestIsInFlightEvenWhenForced)
{
    // The delay keeps the first request open while the second one is tried.
    server->on("POST", kPath, testsupport::Response::json(configAnswer()).withDelay(150));
    LogCapture log;
    QCoro::Task<> first = service->requestAppConfig();
    EXPECT_TRUE(service->isRequesting());
    request(true);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("已有请求在进行中，跳过重复请求")), 1);
    runTask(std::move(first));
    EXPECT_EQ(sent(), 1);
    EXPECT_FALSE(service->isRequesting());
}

TEST_F(AppConfigServiceTest, RenewedTokenAndUserFieldsReachTheSignedInSessionButNeverThePreferences)
{
    AuthService &auth = fw::Container::instance().put<AuthService>(std::make_unique<AuthService>());
    auth.login(QStringLiteral("old-token-0123456789ab"));
    runTask(UserManager::instance().saveLoginUserInfo(UserInfoBean{.userId = QStringLiteral("u1"),
                                                                   .nickname = QStringLiteral("旧名")}));
    // The answer carries no userId, so finding u1 afterwards shows that the renewed fields are
    // merged into the stored user rather than replacing it.
    server->on("POST", kPath,
               testsupport::Response::json(configAnswer(R"({"sessionToken":"renewed-token-9876543210","nickname":"新名"})")));
    LogCapture log;
    request();
    testsupport::spinEvents(0);

    EXPECT_EQ(UserManager::instance().getSessionToken(), QStringLiteral("renewed-token-9876543210"));
    EXPECT_EQ(UserManager::instance().getNickname(), QStringLiteral("新名"));
    EXPECT_EQ(UserManager::instance().getUserid(), QStringLiteral("u1"));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("已更新用户信息并保存到本地存储")), 1);
    EXPECT_EQ(server->lastRequest().header("session-token"), QByteArray("old-token-0123456789ab"));
    for (const QString &key : {QStringLiteral("appConfig"), QStringLiteral("userInfo")})
        EXPECT_FALSE(sp().getString(key).contains(QStringLiteral("renewed-token"))) << key.toStdString();
    EXPECT_TRUE(storedConfig()["userDto"]["sessionToken"].is_null());
    EXPECT_EQ(storedConfig()["userDto"]["nickname"], "新名");
}

TEST_F(AppConfigServiceTest, AnswerForASessionThatEndedMeanwhileSignsNobodyBackIn)
{
    AuthService &auth = fw::Container::instance().put<AuthService>(std::make_unique<AuthService>());
    auth.login(QStringLiteral("old-token-0123456789ab"));
    server->on("POST", kPath,
               testsupport::Response::json(configAnswer(R"({"sessionToken":"renewed-token-9876543210","userId":"u1"})"))
                   .withDelay(150));
    LogCapture log;
    QCoro::Task<> pending = service->requestAppConfig();
    // Sign-out has to fall between the request reaching the server and the answer 150 ms later;
    // without this wait it could come before the request was sent.
    ASSERT_TRUE(server->waitForRequests(1));
    runTask(auth.signOut());
    runTask(std::move(pending));
    testsupport::spinEvents(0);

    EXPECT_EQ(UserManager::instance().getSessionToken(), QString());
    EXPECT_EQ(UserManager::instance().userInfo.value(), UserInfoBean{});
    EXPECT_FALSE(sp().containsKey(QStringLiteral("userInfo")));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("登录状态已变化，忽略返回的用户信息")), 1);
}

TEST_F(AppConfigServiceTest, FailedRequestsStoreNothingAndStillOpenASpacingWindow)
{
    struct Case {
        const char *name;
        testsupport::Response answer;
        bool dead;
        QString line;
    };
    // In the dead case the answer is registered but not reached. The last case has a success code,
    // yet its gender given as text keeps the whole config from being stored.
    const QList<Case> cases = {
        {"refused code", testsupport::Response::json(R"({"success":false,"code":5000,"message":"busy"})"), false,
         QStringLiteral("appConfig请求失败: code=5000")},
        {"no answer", testsupport::Response::json("{}"), true, QStringLiteral("appConfig请求失败: code=null")},
        {"not an envelope", testsupport::Response::json(500, "[1,2]"), false, QStringLiteral("请求AppConfig异常: ")},
        {"user with gender as text",
         testsupport::Response::json(configAnswer(R"({"userId":"u1","gender":"1"})")), false, {}},
    };
    for (const Case &c : cases) {
        // A new instance for each case, as the spacing window opened by the case before would
        // otherwise hold this request back.
        fw::Container::instance().put<AppConfigService>(std::make_unique<AppConfigService>());
        service = &AppConfigService::to();
        server->on("POST", kPath, c.answer);
        // Set in every case because the base URL is shared state and the dead address would carry
        // over into the next one.
        Api::baseUrl = c.dead ? deadBaseUrl() : server->baseUrl();
        LogCapture log;
        request();
        EXPECT_FALSE(sp().containsKey(QStringLiteral("appConfig"))) << c.name;
        EXPECT_FALSE(service->isRequesting()) << c.name;
        EXPECT_TRUE(service->lastRequestTime().has_value()) << c.name;
        if (!c.line.isEmpty())
            EXPECT_EQ(log.countStartingWith(c.line), 1) << c.name;
        EXPECT_EQ(UserManager::instance().userInfo.value(), UserInfoBean{}) << c.name;

        // Compared with the count just before, since the server's count grows over the cases and
        // the dead one adds nothing to it.
        const int before = sent();
        request();
        EXPECT_EQ(sent(), before) << c.name << ": a failed request still starts the 300 s window";
    }
}
