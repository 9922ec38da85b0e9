/*
 * Drives the password retrieval screen against a local test server and a manual clock. The flow
 * has two steps: a request for a mail code, which reveals the reset form and starts a countdown of
 * 120 seconds, and then the change of password, which returns to the sign-in page. The tests
 * compare toasts, request bodies and widget states for both steps, including refused answers, a
 * dead server address and repeated taps.
 */
#include "modules/login/account_fixture.h"

#include "widgets/account/auth_submit_button.h"

#include <QLineEdit>

namespace {

class ForgotPasswordTest : public AccountTest {
protected:
    // The sign-in route is placed underneath so that closing the screen after a successful reset
    // has a page to return to, which the reset test waits for.
    ForgotPasswordController &openRetrieve()
    {
        replaceAll(Routes::login);
        push(Routes::retrievePw);
        return find<ForgotPasswordController>();
    }

    // Brings the controller to the state in which the reset form is in use. The ASSERT leaves just
    // this helper when it fails, so the calling test still runs on.
    void sendFirstCode(ForgotPasswordController &c)
    {
        server->on("POST", QStringLiteral("/api/auth/sendCode"), testsupport::Response::json(envelope(2000, {}, true)));
        c.emailController.setText(QStringLiteral(" li@qq.com "));
        run(c.sendCode());
        ASSERT_EQ(takeToasts(false), QStringList{QStringLiteral("成功: 验证码已发送到您的邮箱，请查收")});
    }
};

} // namespace

TEST_F(ForgotPasswordTest, SendingACodeRevealsTheResetFormAndCountsDown)
{
    ForgotPasswordController &c = openRetrieve();
    auto *page = currentPage<ForgotPasswordPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->resetSection()->isVisible());
    render(QStringLiteral("retrieve_password_start"));
    sendFirstCode(c);
    testsupport::spinEvents(0);
    EXPECT_EQ(bodyOf(server->lastRequest()).dump(), R"({"email":"li@qq.com"})");
    EXPECT_TRUE(page->resetSection()->isVisible());
    EXPECT_EQ(page->sendButton()->text(), QStringLiteral("02:00"));
    EXPECT_FALSE(page->sendButton()->isEnabled());
    EXPECT_EQ(page->countdownNote()->text(), QStringLiteral("120秒后可重新发送"));
    render(QStringLiteral("retrieve_password_code_sent"));

    clock->clock.advance(1000);
    testsupport::spinEvents(0);
    EXPECT_EQ(page->sendButton()->text(), QStringLiteral("01:59"));
    EXPECT_EQ(page->countdownNote()->text(), QStringLiteral("119秒后可重新发送"));
    // One second was already advanced, so 119 more complete the 120 and the button becomes usable
    // again.
    clock->clock.advance(119 * 1000);
    testsupport::spinEvents(0);
    EXPECT_EQ(page->sendButton()->text(), QStringLiteral("发送验证码"));
    EXPECT_TRUE(page->sendButton()->isEnabled());
    EXPECT_FALSE(page->countdownNote()->isVisible());
    EXPECT_TRUE(page->resetSection()->isVisible()) << "the reset form stays once a code was sent";

    // The code input admits digits only.
    page->codeInput()->setFocus();
    QTest::keyClicks(page->codeInput(), QStringLiteral("12a3-4"));
    EXPECT_EQ(c.codeController.text(), QStringLiteral("1234"));
}

TEST_F(ForgotPasswordTest, CodeRequestFailuresShowTheirTexts)
{
    struct Case {
        testsupport::Response response;
        const char *toast;
    };
    // The codes 2006 and 5000 have fixed texts that replace the server's message. For 2007 and
    // 4100 the server's message is shown if there is one, with a fallback otherwise. Here 2007 is
    // a failure, while the registration screen treats it as sent. The last body has a list as its
    // code and gets the network text.
    const Case cases[] = {
        {testsupport::Response::json(envelope(2006, QStringLiteral("x"))), "错误: 邮箱格式错误"},
        {testsupport::Response::json(envelope(2007)), "错误: 验证码已发送，请稍后再试"},
        {testsupport::Response::json(envelope(2007, QStringLiteral("一分钟内只能发送一次"))), "错误: 一分钟内只能发送一次"},
        {testsupport::Response::json(envelope(5000, QStringLiteral("boom"))), "错误: 服务器内部错误"},
        {testsupport::Response::json(envelope(4100, QStringLiteral("账号不存在"))), "错误: 账号不存在"},
        {testsupport::Response::json(envelope(4100)), "错误: 发送失败，请稍后重试"},
        {testsupport::Response::json(R"({"code":[]})"), "错误: 网络或者服务器连接失败，请检查网络设置或稍后重试"},
    };
    ForgotPasswordController &c = openRetrieve();
    c.emailController.setText(QStringLiteral("li@qq.com"));
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.toast);
        server->on("POST", QStringLiteral("/api/auth/sendCode"), tc.response);
        run(c.sendCode());
        EXPECT_EQ(takeToasts(), QStringList{QString::fromUtf8(tc.toast)});
        EXPECT_FALSE(c.isCodeSent.value());
        // No countdown may start on a failure; the next case relies on that to be able to send
        // again.
        EXPECT_EQ(c.countdown.value(), 0);
        EXPECT_FALSE(c.isLoading.value());
    }
    Api::baseUrl = deadBaseUrl();
    run(c.sendCode());
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("错误: 网络或者服务器连接失败，请检查网络设置或稍后重试")});
    // A bad address is reported by both buttons with the sign-in's texts.
    c.emailController.setText(QStringLiteral("li@qq"));
    run(c.sendCode());
    run(c.submitModifyPassword());
    EXPECT_EQ(takeToasts(), (QStringList{QStringLiteral("警告: 请输入有效的邮箱地址")}))
        << "the second identical toast falls in the duplicate window";
}

TEST_F(ForgotPasswordTest, TheResetIsCheckedGuardedAndClosesTheScreen)
{
    ForgotPasswordController &c = openRetrieve();
    sendFirstCode(c);
    // Validation order: the code before the password.
    c.codeController.setText(QStringLiteral("  "));
    // The password is too short as well, so the toast shows which of the two checks runs first.
    c.newPasswordController.setText(QStringLiteral("1"));
    run(c.submitModifyPassword());
    EXPECT_EQ(takeToasts(false), QStringList{QStringLiteral("警告: 请输入邮箱验证码")});
    c.codeController.setText(QStringLiteral("0123"));
    c.newPasswordController.setText(QStringLiteral("12345"));
    run(c.submitModifyPassword());
    EXPECT_EQ(takeToasts(false), QStringList{QStringLiteral("警告: 新密码至少6位")});
    EXPECT_EQ(server->requestCount(QByteArray("POST"), QStringLiteral("/api/auth/modifyPassword")), 0);

    struct Case {
        testsupport::Response response;
        const char *toast;
    };
    // The fifth answer has the code 2000 but success set to false, and it is still a refusal that
    // shows the server's own message.
    const Case cases[] = {
        { testsupport::Response::json(envelope(6003, QStringLiteral("x"))), "错误: 验证码无效，请检查后重试" },
        { testsupport::Response::json(envelope(6004)), "错误: 验证码已过期，请重新获取" },
        { testsupport::Response::json(envelope(2006)), "错误: 参数错误，请检查后重试" },
        { testsupport::Response::json(envelope(5000)), "错误: 服务器内部错误" },
        { testsupport::Response::json(envelope(2000, QStringLiteral("未完成"), false)), "错误: 未完成" },
        // Without the server's message the learner reads the app's reason, never the status line.
        { testsupport::Response::json(envelope(2000)).withStatus(200), "错误: 请求失败，请稍后重试" },
    };
    // The blanks belong to the password and must reach the server unchanged, unlike those around
    // the email.
    c.newPasswordController.setText(QStringLiteral(" new pass "));
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.toast);
        server->on("POST", QStringLiteral("/api/auth/modifyPassword"), tc.response);
        run(c.submitModifyPassword());
        EXPECT_EQ(takeToasts(false), QStringList{QString::fromUtf8(tc.toast)});
        // Within 3 s of the start of the last request another one is refused without a request.
        const int before = server->requestCount();
        run(c.submitModifyPassword());
        EXPECT_EQ(takeToasts(false), QStringList{QStringLiteral("警告: 操作过于频繁，请稍后再试")});
        EXPECT_EQ(server->requestCount(), before);
        // Six seconds lie beyond the guard of 3, so the request of the next case goes out.
        clock->clock.setNowMs(clock->clock.nowMs() + 6000);
        EXPECT_EQ(nav().currentRoute(), Routes::retrievePw);
        EXPECT_EQ(c.codeController.text(), QStringLiteral("0123"));
    }
    // The code is sent as a number, so the typed "0123" becomes 123 and loses its leading zero.
    // Registration sends its code as text.
    EXPECT_EQ(bodyOf(server->lastRequest()).dump(), R"({"email":"li@qq.com","password":" new pass ","code":123})");

    // No network: the client's status text.
    Api::baseUrl = deadBaseUrl();
    run(c.submitModifyPassword());
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("错误: 网络或者服务器连接失败，请检查网络设置或稍后重试")})
        << "the transport's own words never reach the learner";

    Api::baseUrl = server->baseUrl();
    server->on("POST", QStringLiteral("/api/auth/modifyPassword"), testsupport::Response::json(envelope(2000, {}, true)));
    LogCapture log;
    run(c.submitModifyPassword());
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("成功: 验证码验证成功，密码已修改")});
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentRoute() == Routes::login; }));
    EXPECT_FALSE(AuthService::to().isLoggedInValue()) << "retrieval signs nobody in";
    // Finding the path proves that the capture saw this request, which gives meaning to the two
    // checks that the password and the code are absent.
    EXPECT_TRUE(log.anyContains(QStringLiteral("/api/auth/modifyPassword")));
    EXPECT_FALSE(log.anyContains(QStringLiteral(" new pass ")));
    EXPECT_FALSE(log.anyContains(QStringLiteral("\"code\":123")));
}

TEST_F(ForgotPasswordTest, ATapWhileARequestRunsDoesNothing)
{
    server->on("POST", QStringLiteral("/api/auth/sendCode"), testsupport::Response::json(envelope(2000, {}, true)).withDelay(150));
    ForgotPasswordController &c = openRetrieve();
    c.emailController.setText(QStringLiteral("li@qq.com"));
    QCoro::Task<> first = c.sendCode();
    EXPECT_TRUE(c.isLoading.value());
    run(c.sendCode());
    // The code and password inputs are empty here, yet no warning appears: the running request is
    // checked before the form, and the tap is dropped silently.
    run(c.submitModifyPassword());
    EXPECT_TRUE(takeToasts(false).isEmpty());
    run(std::move(first));
    EXPECT_EQ(server->requestCount(), 1);
}
