/*
 * Checks what a sign-out code inside a JSON answer does to the session and to the page stack. The
 * fixture starts from a signed-in user on "/home"; each test registers an answer, fetches it
 * through call() and then looks at the navigator, AuthService and UserManager together. Whether
 * the code takes effect depends on the type the answer is decoded into as well as on its value.
 * Navigation may finish after the call has returned, so expected changes are polled and expected
 * silence is checked after spinning the event loop.
 */
#include "http_fixture.h"

#include "base/api/model_factories.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/auth_service.h"

#include <QSignalSpy>
#include <QWidget>

namespace {

// The widget is created without a parent and not kept here, so whoever calls the factory has to
// take it over.
fw::RoutePage plainPage(const QString &name)
{
    fw::RoutePage page;
    page.name = name;
    page.page = [](const fw::RouteContext &) { return new QWidget(); };
    page.transition = fw::Transition::None;
    return page;
}

/// Signed in on "/home", with AuthService registered and the navigator knowing "/login".
class SignOutCodeTest : public HttpTest {
protected:
    void SetUp() override
    {
        HttpTest::SetUp();
        fw::Navigator &nav = fw::Navigator::instance();
        nav.setAnimationsEnabled(false);
        nav.setRoutes({plainPage("/home"), plainPage("/login")});
        fw::fireAndForget(nav.offAllNamed("/home"), "test");
        // The navigation was started without being awaited, so its result is polled. If this
        // fails, GoogleTest skips the test body but still runs TearDown.
        ASSERT_TRUE(testsupport::waitUntil([&] { return nav.stackNames() == QStringList{"/home"}; }));
        {
            // The guard's block ends right after the registration, so the login below runs outside
            // it.
            fw::Container::ScopedNoRoute processWide;
            fw::Container::instance().put<AuthService>(std::make_unique<AuthService>());
        }
        AuthService::to().login(QStringLiteral("secret-session-token-1234"));
        UserManager::instance().userInfo.set(UserInfoBean{.userId = QStringLiteral("u1")});
    }
    void TearDown() override
    {
        // Undone in reverse order: the service goes before the base fixture it was set up on.
        fw::Container::instance().remove<AuthService>({}, true);
        HttpTest::TearDown();
    }

    template <class T>
    HttpResponse<T> call(HttpDecoder<T> decoder)
    {
        GetArgs<T> args;
        args.decoder = std::move(decoder);
        // The count starts at the retry limit of 2, so a failed answer is not asked for again.
        args.retryCount = 2;
        return runTask(http().get<T>(QStringLiteral("/api/user/info"), args));
    }
};

} // namespace

TEST_F(SignOutCodeTest, EnvelopeSignOutCodesLeaveOnlyLogin)
{
    for (int code : {2001, 2002, 2004}) {
        SCOPED_TRACE(code);
        // From the second round on the stack is at "/login", left there by the previous code, and
        // has to return to "/home" first.
        if (fw::Navigator::instance().stackNames() != QStringList{"/home"}) {
            fw::fireAndForget(fw::Navigator::instance().offAllNamed("/home"), "test");
            ASSERT_TRUE(testsupport::waitUntil([] { return fw::Navigator::instance().stackNames() == QStringList{"/home"}; }));
        }
        // The previous round also cleared the token, so each code needs a fresh session to end.
        AuthService::to().login(QStringLiteral("secret-session-token-1234"));
        server.on("GET", "/api/user/info",
                  Response::json(QStringLiteral(R"({"success":false,"code":%1,"message":"登录已过期"})").arg(code).toUtf8()));

        const HttpResponse<ApiResponse<UserInfoBean>> response = call<ApiResponse<UserInfoBean>>(&UserModelFactory::fromJson);

        ASSERT_TRUE(response.data);
        EXPECT_EQ(response.data->code, code); // the caller still gets the answer
        EXPECT_TRUE(testsupport::waitUntil([] { return fw::Navigator::instance().stackNames() == QStringList{"/login"}; }));
        EXPECT_FALSE(AuthService::to().isLoggedInValue());
        EXPECT_TRUE(UserManager::instance().getSessionToken().isEmpty());
    }
}

TEST_F(SignOutCodeTest, OtherCodesAndNonEnvelopeAnswersChangeNothing)
{
    struct Case {
        const char *name;
        QByteArray body;
        bool asEnvelope;
    };
    // 2003 lies between codes that do sign out, which rules out a range check. The last case
    // carries a real sign-out code, but is decoded as plain JSON and so must have no effect.
    const Case cases[] = {
        {"success code", R"({"success":true,"code":2000})", true},
        {"neighbouring code", R"({"success":false,"code":2003})", true},
        {"sign-out code in a plain JSON answer", R"({"code":2004})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/api/user/info", Response::json(c.body));
        if (c.asEnvelope)
            call<ApiResponse<Json>>(&HintModelFactory::fromJson);
        else
            call<Json>({});
        // Gives an unwanted navigation time to run before its absence is checked.
        testsupport::spinEvents(20);
        EXPECT_EQ(fw::Navigator::instance().stackNames(), QStringList{"/home"});
        EXPECT_TRUE(AuthService::to().isLoggedInValue());
        EXPECT_EQ(UserManager::instance().getSessionToken(), "secret-session-token-1234");
    }
}

TEST_F(SignOutCodeTest, AnotherSignOutCodeOnLoginDoesNotNavigateAgain)
{
    server.on("GET", "/api/user/info", Response::json(R"({"code":2004})"));
    call<ApiResponse<Json>>(&HintModelFactory::fromJson);
    ASSERT_TRUE(testsupport::waitUntil([] { return fw::Navigator::instance().stackNames() == QStringList{"/login"}; }));

    AuthService::to().login(QStringLiteral("second-session-token-5678"));
    // Created after the first sign-out has reached "/login", so it counts only route changes
    // caused by the second.
    QSignalSpy routes(&fw::Navigator::instance(), &fw::Navigator::routeChanged);
    call<ApiResponse<Json>>(&HintModelFactory::fromJson);
    testsupport::spinEvents(50);
    EXPECT_EQ(routes.count(), 0);
    EXPECT_EQ(fw::Navigator::instance().stackNames(), QStringList{"/login"});
    EXPECT_FALSE(AuthService::to().isLoggedInValue()); // still signed out again
}
