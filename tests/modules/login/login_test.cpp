/*
 * Runs sign-in from the form to the saved session, against a loopback server whose answers the
 * tests set. The sign-in tests open a route, which registers the controller, fill its fields, run
 * the login task and then read the effects: toasts, requests received, the route stack and the
 * stored token. The layout and field tests instead click and type into the widgets and look for
 * the result in the same controller. Time comes from a manual clock, so the suggestion delays
 * depend on the test advancing it.
 */
#include "account_fixture.h"

#include "modules/login/email_login_page.h"
#include "modules/login/views/login_card.h"
#include "modules/webview/web_view_page.h"
#include "widgets/account/account_icon.h"
#include "widgets/account/auth_agreement_row.h"
#include "widgets/account/auth_submit_button.h"
#include "widgets/account/auth_top_bar.h"
#include "widgets/account/email_autocomplete_field.h"

#include <QLineEdit>

namespace {

class LoginTest : public AccountTest {
protected:
    // Navigation comes first because the route's binding registers the controller that find looks
    // up. The reference holds only as long as that route stays on the stack, so a test must not
    // use it once a sign-in has left the screen.
    LoginController &openLogin(const QString &location = Routes::login)
    {
        replaceAll(location);
        return find<LoginController>();
    }

    void fill(LoginController &c, const QString &email, const QString &password, bool agree = true)
    {
        c.emailController.setText(email);
        c.passwordController.setText(password);
        // toggleAgreement flips the state, so the present value is read first; otherwise asking
        // for true twice in a row would end with false.
        if (c.isAgreed.value() != agree)
            c.toggleAgreement();
    }
};

} // namespace

TEST_F(LoginTest, TheFormIsCheckedInOrderAndNothingIsSentOnAFailure)
{
    struct Case {
        const char *email;
        QString password;
        bool agreed;
        const char *toast;
    };
    // The checks run in the order address present, address valid, password present, password
    // length, agreement, and the first failure ends them. The second row breaks several rules at
    // once and still gets only the address warning. Five characters fail the length check and six
    // pass it.
    const Case cases[] = {
        {"   ", QStringLiteral("123456"), true, "警告: 请输入邮箱地址"},
        {"li@qq", QString(), false, "警告: 请输入有效的邮箱地址"},
        {"li+x@qq.com", QStringLiteral("123456"), true, "警告: 请输入有效的邮箱地址"},
        {"li@qq.com", QString(), false, "警告: 请输入密码"},
        {"li@qq.com", QStringLiteral("12345"), false, "警告: 密码至少需要6位字符"},
        {"li@qq.com", QStringLiteral("123456"), false, "提示: 请先同意用户协议和隐私政策"},
    };
    LoginController &c = openLogin();
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.toast);
        fill(c, QString::fromUtf8(tc.email), tc.password, tc.agreed);
        run(c.login());
        // Rows two and three expect the same text. takeToasts moves the clock 6000 ms on, past the
        // duplicate window, so the second one is shown too.
        EXPECT_EQ(takeToasts(), QStringList{QString::fromUtf8(tc.toast)});
        EXPECT_FALSE(c.isLoading.value());
    }
    EXPECT_EQ(server->requestCount(), 0);
    EXPECT_EQ(nav().currentRoute(), Routes::login);
}

TEST_F(LoginTest, SignInStoresTheSessionGoesHomeAndSurvivesARestart)
{
    server->on("POST", QStringLiteral("/api/auth/login"), testsupport::Response::json(signedInAnswer(QStringLiteral("tok-abcdefgh-12345678"))));
    LoginController &c = openLogin();
    // Spaces around the address are dropped; five characters and a trailing blank make six.
    fill(c, QStringLiteral("  li@qq.com "), QStringLiteral("pass1 "));
    LogCapture log;
    run(c.login());

    ASSERT_EQ(server->requestCount(QByteArray("POST"), QStringLiteral("/api/auth/login")), 1);
    EXPECT_EQ(bodyOf(server->lastRequest()).dump(), R"({"loginType":"email","email":"li@qq.com","password":"pass1 "})");
    EXPECT_TRUE(AuthService::to().isLoggedInValue());
    EXPECT_EQ(UserManager::instance().getSessionToken(), QStringLiteral("tok-abcdefgh-12345678"));
    EXPECT_EQ(UserManager::instance().userInfo.value().nickname, QStringLiteral("小李"));
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentRoute() == Routes::home; }));
    // Home replaces the sign-in screen instead of lying above it, so going back cannot reopen the
    // form.
    EXPECT_EQ(nav().stackNames(), QStringList{Routes::home});
    EXPECT_TRUE(takeToasts().isEmpty());
    // The exchange was logged, without the password or the whole token.
    EXPECT_TRUE(log.anyContains(QStringLiteral("/api/auth/login")));
    EXPECT_FALSE(log.anyContains(QStringLiteral("pass1 ")));
    EXPECT_FALSE(log.anyContains(QStringLiteral("tok-abcdefgh-12345678")));

    restartApp();
    EXPECT_TRUE(AuthService::to().isLoggedInValue());
    EXPECT_EQ(UserManager::instance().getSessionToken(), QStringLiteral("tok-abcdefgh-12345678"));
    EXPECT_EQ(UserManager::instance().userInfo.value().userId, QStringLiteral("u-1"));
}

TEST_F(LoginTest, ThenOpensItsRouteAboveHome)
{
    server->on("POST", QStringLiteral("/api/auth/login"), testsupport::Response::json(signedInAnswer(QStringLiteral("tok-1"))));
    LoginController &c = openLogin(Routes::loginThen(Routes::translate));
    fill(c, QStringLiteral("li@qq.com"), QStringLiteral("123456"));
    run(c.login());
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentRoute() == Routes::translate; }));
    EXPECT_EQ(nav().stackNames(), (QStringList{Routes::home, Routes::translate}));
}

TEST_F(LoginTest, ThenOpensOnlyThePagesAGuardSendsASignedOutLearnerFrom)
{
    struct Case {
        const char *then;
        QStringList stack;
    };
    // The target is judged by its exact route name with the query set aside: "/translate?text=a b"
    // passes, while "/translatex" and "/translate/../dev" do not, though both begin with an
    // accepted name. The fixture registers /dev, /dev/log and /settings as stubs, so their absence
    // from the stack comes from the refusal, not from an unknown route.
    const Case cases[] = {
        { "/translate?text=a b", { Routes::home, Routes::translate } },
        { "/vocabulary/store", { Routes::home, Routes::vocabularyStore } },
        // A link from a banner or a message may name any page: these never follow the sign-in.
        { "/dev", { Routes::home } },
        { "/dev/log?filePath=/etc/passwd", { Routes::home } },
        { "/settings", { Routes::home } },
        { "/translate/../dev", { Routes::home } },
        { "/translatex", { Routes::home } },
        { "https://example.org/", { Routes::home } },
    };
    server->on("POST", QStringLiteral("/api/auth/login"),
        testsupport::Response::json(signedInAnswer(QStringLiteral("tok-1"))));
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.then);
        // Taken anew in each turn, because the previous sign-in replaced the route that owned the
        // former controller.
        LoginController &c = openLogin(Routes::loginThen(QString::fromUtf8(tc.then)));
        fill(c, QStringLiteral("li@qq.com"), QStringLiteral("123456"));
        LogCapture log;
        run(c.login());
        ASSERT_TRUE(testsupport::waitUntil([&] { return nav().stackNames() == tc.stack; }));
        // The wait ends as soon as the stack matches, which for the refused targets may be before
        // a late push. Running the queued calls and comparing again catches a page opened after
        // home.
        ASSERT_TRUE(testsupport::runQueuedCalls());
        EXPECT_EQ(nav().stackNames(), tc.stack);
        EXPECT_EQ(log.anyContains(QStringLiteral("忽略登录后跳转")), tc.stack.size() == 1);
    }
}

TEST_F(LoginTest, RefusalsAndBrokenAnswersShowTheirTextsAndSignNobodyIn)
{
    struct Case {
        const char *name;
        testsupport::Response response;
        const char *toast;
    };
    // Only the refusal with its own message shows that message. The other answers, among them a
    // string "2000" where a number belongs and an accepted answer with an empty token, fall back
    // to one general text.
    const Case cases[] = {
        {"refusal with message", testsupport::Response::json(envelope(3001, QStringLiteral("密码错误"))), "错误: 密码错误"},
        {"refusal without message", testsupport::Response::json(envelope(3001)), "错误: 邮箱或密码错误，请重试"},
        {"accepted without data", testsupport::Response::json(R"({"success":true,"code":2000})"), "错误: 邮箱或密码错误，请重试"},
        {"accepted with an empty token",
         testsupport::Response::json(R"({"code":2000,"data":{"userId":"u-1","sessionToken":""}})"), "错误: 邮箱或密码错误，请重试"},
        {"body of the wrong shape", testsupport::Response::json(R"([1,2,3])"), "错误: 邮箱或密码错误，请重试"},
        {"code of the wrong type", testsupport::Response::json(R"({"code":"2000","data":{}})"), "错误: 邮箱或密码错误，请重试"},
        {"server error page", testsupport::Response::html(500, "<h1>oops</h1>"), "错误: 邮箱或密码错误，请重试"},
    };
    LoginController &c = openLogin();
    // Filled once, before the loop: the later rows submit the same fields again, so they depend on
    // a failure leaving the text and the agreement in place.
    fill(c, QStringLiteral("li@qq.com"), QStringLiteral("123456"));
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        server->on("POST", QStringLiteral("/api/auth/login"), tc.response);
        run(c.login());
        EXPECT_EQ(takeToasts(), QStringList{QString::fromUtf8(tc.toast)});
        EXPECT_FALSE(AuthService::to().isLoggedInValue());
        EXPECT_TRUE(UserManager::instance().getSessionToken().isEmpty());
        EXPECT_FALSE(c.isLoading.value());
        EXPECT_EQ(c.emailController.text(), QStringLiteral("li@qq.com")) << "inputs keep their text";
        EXPECT_TRUE(c.isAgreed.value());
    }
    EXPECT_EQ(nav().currentRoute(), Routes::login);
}

TEST_F(LoginTest, WithoutNetworkTheNetworkIsBlamedNotThePassword)
{
    // Takes the place of the fake server's address, so it must be set before login runs. The
    // 10000-character password gets past the form checks, since the toast that follows comes from
    // the connection.
    Api::baseUrl = deadBaseUrl();
    LoginController &c = openLogin();
    fill(c, QStringLiteral("li@qq.com"), QString(10000, QLatin1Char('p')));
    run(c.login());
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("错误: 网络或者服务器连接失败，请检查网络设置或稍后重试")});
    EXPECT_FALSE(AuthService::to().isLoggedInValue());
}

TEST_F(LoginTest, ALongPasswordIsSentWholeAndTapsWhileLoadingAreIgnored)
{
    // The delay keeps the first call open while the second is made; without it the first might
    // finish too soon and the second would no longer meet the loading flag.
    server->on("POST", QStringLiteral("/api/auth/login"),
               testsupport::Response::json(signedInAnswer(QStringLiteral("tok-2"))).withDelay(150));
    LoginController &c = openLogin();
    const QString longPassword(10000, QLatin1Char('x'));
    fill(c, QStringLiteral("li@qq.com"), longPassword);
    // The task starts at the call and runs to its first suspension, so the loading flag is already
    // set when control returns. Keeping the task and finishing it later makes the two calls
    // overlap.
    QCoro::Task<> first = c.login();
    EXPECT_TRUE(c.isLoading.value());
    run(c.login()); // a second tap while the first runs
    run(std::move(first));
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentRoute() == Routes::home; }));
    ASSERT_EQ(server->requestCount(), 1);
    EXPECT_EQ(bodyOf(server->lastRequest())["password"].get<std::string>().size(), 10000u);
}

TEST_F(LoginTest, NarrowAndWideLayoutsShareTheControllerAndFollowTheWidth)
{
    LoginController &c = openLogin();
    auto *page = currentPage<LoginPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isWideLayout());
    const QString narrow = render(QStringLiteral("login_narrow"));

    window->resize(1000, 760);
    testsupport::spinEvents(0);
    EXPECT_TRUE(page->isWideLayout());
    LoginCard *card = page->wideCard();
    QTest::keyClicks(card->emailField()->input(), QStringLiteral("wang@163.com"));
    QTest::keyClicks(card->passwordInput(), QStringLiteral("abc123"));
    EXPECT_EQ(c.emailController.text(), QStringLiteral("wang@163.com"));
    EXPECT_EQ(card->passwordInput()->echoMode(), QLineEdit::Password);
    QTest::mouseClick(card->eyeButton(), Qt::LeftButton);
    testsupport::spinEvents(0);
    EXPECT_EQ(card->passwordInput()->echoMode(), QLineEdit::Normal);
    card->passwordInput()->setFocus();
    const QString wide = render(QStringLiteral("login_wide"));

    // Back to narrow: the title section and the e-mail button; the e-mail page shows the same text.
    window->resize(420, 820);
    testsupport::spinEvents(0);
    EXPECT_FALSE(page->isWideLayout());
    QTest::mouseClick(page->emailButton(), Qt::LeftButton);
    testsupport::spinEvents(0);
    auto *emailPage = qobject_cast<EmailLoginPage *>(nav().currentPage());
    ASSERT_NE(emailPage, nullptr);
    // This is another card on another page; it shows the typed text because both cards work on the
    // same controller.
    EXPECT_EQ(emailPage->card()->emailField()->input()->text(), QStringLiteral("wang@163.com"));
    EXPECT_EQ(emailPage->card()->passwordInput()->text(), QStringLiteral("abc123"));
    const QString emailShot = render(QStringLiteral("email_login_narrow"));
    EXPECT_FALSE(QImage(narrow).isNull());
    EXPECT_FALSE(QImage(wide).isNull());
    EXPECT_FALSE(QImage(emailShot).isNull());

    // Its back button returns to "/login" with the same controller.
    QTest::mouseClick(emailPage->topBar()->backButton(), Qt::LeftButton);
    testsupport::spinEvents(0);
    EXPECT_EQ(nav().currentRoute(), Routes::login);
    EXPECT_EQ(&find<LoginController>(), &c);
}

TEST_F(LoginTest, TheEmailPageMakesItsControllerWhenNoneIsRegistered)
{
    // "/blank" brings no account binding, so the page opened here has to register the controller
    // itself rather than find one left by a route.
    replaceAll(QStringLiteral("/blank"));
    ASSERT_FALSE(fw::Container::instance().isRegistered<LoginController>());
    LoginPage::openEmailLogin();
    testsupport::spinEvents(0);
    auto *emailPage = qobject_cast<EmailLoginPage *>(nav().currentPage());
    ASSERT_NE(emailPage, nullptr);
    EXPECT_TRUE(fw::Container::instance().isRegistered<LoginController>());
}

TEST_F(LoginTest, TheAgreementBoxTogglesOnlyOnTheBoxAndTheLinksOpenTheirPages)
{
    LoginController &c = openLogin();
    AuthAgreementRow *row = currentPage<LoginPage>()->narrowAgreementRow();
    // The row is one widget that decides by position, so each click aims at a point: the plain
    // text, the box, then the link. The box is ticked before the link is clicked, so the last
    // check also shows that the link does not untick it.
    QTest::mouseClick(row, Qt::LeftButton, {}, row->plainTextPoint().toPoint());
    EXPECT_FALSE(c.isAgreed.value()) << "the sentence itself does nothing";
    QTest::mouseClick(row, Qt::LeftButton, {}, row->boxRect().center().toPoint());
    EXPECT_TRUE(c.isAgreed.value());
    QTest::mouseClick(row, Qt::LeftButton, {}, row->userAgreementRect().center().toPoint());
    testsupport::spinEvents(0);
    auto *web = qobject_cast<WebViewPage *>(nav().currentPage());
    ASSERT_NE(web, nullptr);
    EXPECT_TRUE(c.isAgreed.value());
}

TEST_F(LoginTest, TheEmailFieldOffersAddressesWhileFocused)
{
    openLogin();
    window->resize(1000, 760);
    testsupport::spinEvents(0);
    EmailAutocompleteField *field = currentPage<LoginPage>()->wideCard()->emailField();
    field->input()->setFocus();
    testsupport::spinEvents(0);
    ASSERT_TRUE(field->input()->hasFocus());
    QTest::keyClicks(field->input(), QStringLiteral("   "));
    EXPECT_EQ(field->overlay(), nullptr) << "blanks only count as empty";
    field->input()->clear();
    QTest::keyClicks(field->input(), QStringLiteral("l"));
    ASSERT_NE(field->overlay(), nullptr);
    // The popup shows eight of the 31 matches, while suggestions() keeps the full list.
    EXPECT_EQ(field->shownSuggestions().size(), 8);
    EXPECT_EQ(field->shownSuggestions().first(), QStringLiteral("l@qq.com"));
    EXPECT_EQ(field->suggestions().size(), 31);
    render(QStringLiteral("login_wide_suggestions"));

    QTest::keyClicks(field->input(), QStringLiteral("i@GM"));
    EXPECT_EQ(field->shownSuggestions(), QStringList{QStringLiteral("li@gmail.com")});
    // Choosing writes the address to the controller, puts the cursor at its end, closes the list
    // and gives up focus, which is why the next part has to focus the field again.
    field->chooseSuggestion(0);
    testsupport::spinEvents(0);
    EXPECT_EQ(find<LoginController>().emailController.text(), QStringLiteral("li@gmail.com"));
    EXPECT_EQ(field->input()->cursorPosition(), int(QStringLiteral("li@gmail.com").size()));
    EXPECT_EQ(field->overlay(), nullptr);
    EXPECT_FALSE(field->input()->hasFocus());

    // Leaving the field hides the list at once and drops it 200 ms later; coming back meanwhile
    // shows it again.
    field->input()->setFocus();
    field->input()->clear();
    QTest::keyClicks(field->input(), QStringLiteral("wang"));
    ASSERT_NE(field->overlay(), nullptr);
    currentPage<LoginPage>()->wideCard()->passwordInput()->setFocus();
    testsupport::spinEvents(0);
    // Leaving starts a 200 ms countdown, and coming back at 100 has to cancel it: the clock then
    // runs to 300, past the first deadline, and the list is still there.
    clock->clock.advance(100);
    field->input()->setFocus();
    testsupport::spinEvents(0);
    clock->clock.advance(200);
    ASSERT_NE(field->overlay(), nullptr);
    EXPECT_TRUE(field->overlay()->isVisible());
    currentPage<LoginPage>()->wideCard()->passwordInput()->setFocus();
    testsupport::spinEvents(0);
    // Checks both sides of the limit: at 199 ms the list is hidden but still exists, and one more
    // millisecond removes it.
    clock->clock.advance(199);
    ASSERT_NE(field->overlay(), nullptr);
    EXPECT_FALSE(field->overlay()->isVisible()) << "nothing lies over the password field";
    clock->clock.advance(1);
    EXPECT_EQ(field->overlay(), nullptr);
}
