/*
 * Drives the registration screen against a local test server and a manual clock. A test opens the
 * page, fills the controller's inputs, runs its coroutines or clicks the widgets, and then
 * compares toasts, request bodies, the route and the signed-in state. Picking and uploading an
 * avatar go through static hooks on AvatarImageStep, which tests replace and TearDown clears.
 * Widget state is read after the event loop has been spun, because the widgets follow the
 * controller's values.
 */
#include "modules/login/account_fixture.h"
#include "support/images.h"

#include "modules/register/avatar_image_step.h"
#include "modules/register/views/register_avatar_picker.h"
#include "modules/register/views/register_fields.h"
#include "modules/register/views/register_form_content.h"
#include "modules/register/views/register_invitation_field.h"
#include "modules/register/views/register_submit_button.h"
#include "widgets/account/auth_submit_button.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>

namespace {

class RegisterTest : public AccountTest {
protected:
    // The picker and uploader are static and would otherwise carry over into the next test. They
    // are cleared before the base class takes down the rest.
    void TearDown() override
    {
        AvatarImageStep::setPicker({});
        AvatarImageStep::setUploader({});
        AccountTest::TearDown();
    }

    // Puts the page on top of a blank route, so the stack is the same for every test that calls
    // this. The arguments reach the controller as if another screen had opened the page.
    RegisterController &openRegister(QVariant arguments = {})
    {
        replaceAll(QStringLiteral("/blank"));
        push(Routes::registerPage, std::move(arguments));
        return find<RegisterController>();
    }

    // Writes a valid form whose values carry blanks at the edges, so tests can see which fields
    // are trimmed. It may be called repeatedly: the agreement is toggled just when it is off, so a
    // second call does not switch it off again.
    static void fill(RegisterController &c)
    {
        c.nicknameController.setText(QStringLiteral(" 小李 "));
        c.emailController.setText(QStringLiteral(" li@qq.com "));
        c.passwordController.setText(QStringLiteral(" pass12"));
        c.confirmPasswordController.setText(QStringLiteral(" pass12"));
        c.codeController.setText(QStringLiteral(" 012345 "));
        if (!c.isAgreed.value())
            c.toggleAgreement();
    }

    /// A file of `bytes` random bytes named like a picture (it decodes to nothing).
    QString junkPicture(qint64 bytes)
    {
        // The name is the same for each call, and opening for writing truncates, so a new junk
        // picture replaces the earlier one. The file is closed when the function returns, so
        // callers see all its bytes.
        const QString path = qEnvironmentVariable("ZORVIK_HOME") + QStringLiteral("/junk.png");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray data(bytes, '\0');
        for (char &ch : data)
            ch = char(QRandomGenerator::global()->bounded(256));
        file.write(data);
        return path;
    }

    /// A large noisy picture: several MB as PNG, far less as a 720-wide JPEG.
    QString bigPicture()
    {
        const QString path = qEnvironmentVariable("ZORVIK_HOME") + QStringLiteral("/big.png");
        QImage image(1600, 1200, QImage::Format_RGB32);
        auto *rng = QRandomGenerator::global();
        // Random noise in all three channels defeats PNG's lossless packing, which keeps the file
        // large. The coordinates add a slow gradient, and the remainder by 256 keeps each channel
        // in range: at x = 1599 the red base is 399, which wraps to 143.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x / 4 + int(rng->bounded(40))) % 256, (y / 5 + int(rng->bounded(40))) % 256, int(rng->bounded(256))));
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    static void pickNext(const QString &path)
    {
        // The coroutine reads path from the lambda object, not from a copy in its own frame, so
        // that object must outlive a pick in progress.
        AvatarImageStep::setPicker([path]() -> QCoro::Task<std::optional<QString>> { co_return path; });
    }
};

// Records the files given to fakeUpload. It is global because the uploader is a plain function,
// and TearDown does not empty it, so a test must clear it before counting.
QStringList g_uploaded;

QCoro::Task<std::optional<QString>> fakeUpload(QString file, QString)
{
    g_uploaded << file;
    co_return QStringLiteral("https://cdn.example/avatar.jpg");
}

} // namespace

TEST_F(RegisterTest, TheFormIsCheckedInOrderAndNothingIsSentOnAFailure)
{
    struct Case {
        const char *field; ///< what the case changes from a valid form
        QString value;
        const char *toast;
    };
    // Some cases break two rules and so pin the order. With the password "12345" the confirmation
    // " pass12" differs as well, yet the length is reported first. The confirmation "pass12" fails
    // because passwords are compared with their blanks.
    const Case cases[] = {
        {"nickname", QStringLiteral("  "), "警告: 请输入昵称"},
        {"nickname", QStringLiteral("李"), "警告: 昵称至少需要2个字符"},
        {"email", QStringLiteral(""), "警告: 请输入邮箱地址"},
        {"email", QStringLiteral("li@qq.c"), "警告: 请输入有效的邮箱地址"},
        {"password", QStringLiteral(""), "警告: 请输入密码"},
        {"password", QStringLiteral("12345"), "警告: 密码至少需要6位字符"},
        {"confirmation", QStringLiteral(""), "警告: 请确认密码"},
        {"confirmation", QStringLiteral("pass12"), "警告: 两次输入的密码不一致"}, // without the leading blank
        {"code", QStringLiteral("   "), "警告: 请输入验证码"},
        {"agreement", {}, "提示: 请先同意用户协议和隐私政策"},
    };
    RegisterController &c = openRegister();
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.toast);
        // Restores the valid form before each case, so the change made by the previous case cannot
        // cause the next toast.
        fill(c);
        const std::string field = tc.field;
        if (field == "nickname")
            c.nicknameController.setText(tc.value);
        else if (field == "email")
            c.emailController.setText(tc.value);
        else if (field == "password")
            c.passwordController.setText(tc.value);
        else if (field == "confirmation")
            c.confirmPasswordController.setText(tc.value);
        else if (field == "code")
            c.codeController.setText(tc.value);
        else
            c.toggleAgreement();
        run(c.registerUser());
        EXPECT_EQ(takeToasts(), QStringList{QString::fromUtf8(tc.toast)});
    }
    // The count covers the whole loop, so a single request from any of the cases would fail here.
    EXPECT_EQ(server->requestCount(), 0);
}

TEST_F(RegisterTest, TheCodeButtonCountsDownOnTheClock)
{
    server->on("POST", QStringLiteral("/api/auth/sendCode"), testsupport::Response::json(envelope(2000, {}, true)));
    RegisterController &c = openRegister();
    auto *field = currentPage<RegisterPage>()->form()->verificationField();
    c.emailController.setText(QStringLiteral(" li@qq.com "));
    // This goes through the real button, which hands back no task to run, so the test waits for
    // the sending flag to drop instead.
    QTest::mouseClick(field->codeButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.isSendingCode.value(); }));
    testsupport::spinEvents(0);
    EXPECT_EQ(bodyOf(server->lastRequest()).dump(), R"({"email":"li@qq.com"})");
    EXPECT_EQ(takeToasts(false), QStringList{QStringLiteral("成功: 验证码已发送，请检查邮箱")});
    EXPECT_EQ(field->codeButton()->text(), QStringLiteral("05:00"));
    EXPECT_FALSE(field->codeButton()->isEnabled());

    clock->clock.advance(1000);
    testsupport::spinEvents(0);
    EXPECT_EQ(field->codeButton()->text(), QStringLiteral("04:59"));
    // A second request during the countdown is refused without a request.
    run(c.sendCode());
    EXPECT_EQ(takeToasts(false), QStringList{QStringLiteral("警告: 请等待倒计时结束后再发送验证码")});
    EXPECT_EQ(server->requestCount(), 1);

    // One second has already passed, so 299 more bring the countdown of 300 to 0. The timer itself
    // still runs at that point and stops on the following tick.
    clock->clock.advance(299 * 1000);
    testsupport::spinEvents(0);
    EXPECT_EQ(c.countdown.value(), 0);
    EXPECT_EQ(field->codeButton()->text(), QStringLiteral("发送验证码"));
    EXPECT_TRUE(field->codeButton()->isEnabled());
    clock->clock.advance(1000);
    EXPECT_FALSE(c.isCountdownRunning()) << "the tick after 0 stops the timer";

    // 2007 counts as sent; any other answer shows its text and starts nothing.
    struct Case {
        testsupport::Response response;
        const char *toast;
        int countdown;
    };
    // The last answer is valid JSON but not an object, and it gets the network text instead of the
    // general failure text.
    const Case cases[] = {
        {testsupport::Response::json(envelope(2007, QStringLiteral("已发送"))), "成功: 验证码已发送，请检查邮箱", 300},
        {testsupport::Response::json(envelope(4001, QStringLiteral("邮箱已注册"))), "错误: 邮箱已注册", 0},
        {testsupport::Response::json(envelope(4001)), "错误: 验证码发送失败，请稍后再试", 0},
        {testsupport::Response::json("[]"), "错误: 验证码发送失败，请检查网络后重试", 0},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.toast);
        server->on("POST", QStringLiteral("/api/auth/sendCode"), tc.response);
        run(c.sendCode());
        EXPECT_EQ(takeToasts(false), QStringList{QString::fromUtf8(tc.toast)});
        EXPECT_EQ(c.countdown.value(), tc.countdown);
        // A countdown of 300 needs 300 ticks to reach 0 and one more to stop. Advancing 302
        // seconds covers both, so the next case is not refused for a running countdown.
        clock->clock.advance(302 * 1000);
        EXPECT_EQ(c.countdown.value(), 0);
        takeToasts();
    }
}

TEST_F(RegisterTest, WithoutNetworkBothRequestsBlameTheNetwork)
{
    Api::baseUrl = deadBaseUrl();
    RegisterController &c = openRegister();
    c.emailController.setText(QStringLiteral("li@qq.com"));
    run(c.sendCode());
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("错误: 网络或者服务器连接失败，请检查网络设置或稍后重试")});
    // A failed request must not start the countdown, or the user would have to wait before trying
    // again.
    EXPECT_EQ(c.countdown.value(), 0);
    EXPECT_TRUE(c.canSendCode());
    // The registration itself blames the network too, not the form.
    fill(c);
    run(c.registerUser());
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("错误: 网络或者服务器连接失败，请检查网络设置或稍后重试")});
    EXPECT_FALSE(AuthService::to().isLoggedInValue());
}

TEST_F(RegisterTest, AnInvitedRegistrationSignsInAndSurvivesARestart)
{
    server->on("POST", QStringLiteral("/api/auth/sendCode"), testsupport::Response::json(envelope(2000, {}, true)));
    server->on("POST", QStringLiteral("/api/auth/register"), testsupport::Response::json(signedInAnswer(QStringLiteral("tok-new"), QStringLiteral("u-9"))));
    // The blanks check two things: the input shows the invite code as it was passed, while the
    // request body carries both values trimmed. A missing challenge id reads as an empty string
    // and adds no key to the body.
    QVariantMap arguments{{QStringLiteral("inviteCode"), QStringLiteral(" INV7 ")},
                          {QStringLiteral("inviteMakeUpDate"), QStringLiteral(" 2024-05-01 ")}};
    RegisterController &c = openRegister(arguments);
    EXPECT_TRUE(c.isInvitationCodeVisible.value());
    EXPECT_TRUE(currentPage<RegisterPage>()->form()->invitationField()->isExpanded());
    EXPECT_EQ(currentPage<RegisterPage>()->form()->invitationField()->input()->text(), QStringLiteral(" INV7 "));
    EXPECT_EQ(c.inviteMakeUpChallengeId.value(), QString());
    // "收起" collapses the input and keeps its text, which is still sent.
    c.toggleInvitationCodeVisibility();
    testsupport::spinEvents(0);
    EXPECT_FALSE(currentPage<RegisterPage>()->form()->invitationField()->isExpanded());

    fill(c);
    run(c.sendCode());
    takeToasts();
    run(c.registerUser());
    const Json body = bodyOf(server->requests("POST", QStringLiteral("/api/auth/register")).value(0));
    // The dump pins the order of keys as well as the values. Nickname, email and code are trimmed,
    // but the password keeps its leading blank. The code stays text, so its leading zero survives.
    // No avatar was picked, so there is no such key.
    EXPECT_EQ(body.dump(), R"({"nickname":"小李","email":"li@qq.com","password":" pass12","registerType":"email",)"
                           R"("userIdentifier":null,"gender":0,"inviteCode":"INV7","inviteMakeUpDate":"2024-05-01","code":"012345"})");
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("成功: 欢迎加入Zorvik！")});
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentRoute() == Routes::home; }));
    EXPECT_TRUE(AuthService::to().isLoggedInValue());

    // From here on the state is read through the singletons again, so these checks show that the
    // login was stored and not just held in memory. The controller reference from before the
    // restart is no longer used.
    restartApp();
    EXPECT_TRUE(AuthService::to().isLoggedInValue());
    EXPECT_EQ(UserManager::instance().getSessionToken(), QStringLiteral("tok-new"));
    EXPECT_EQ(UserManager::instance().userInfo.value().userId, QStringLiteral("u-9"));
}

TEST_F(RegisterTest, RefusalsShowTheirTextsAndKeepTheForm)
{
    struct Case {
        const char *name;
        testsupport::Response response;
        const char *toast;
    };
    // A code of 2000 is not enough: without a token the answer counts as a failure and nobody is
    // signed in. The last body is a bare JSON string, not an object.
    const Case cases[] = {
        {"refusal with message", testsupport::Response::json(envelope(6003, QStringLiteral("验证码错误"))), "错误: 验证码错误"},
        {"refusal without message", testsupport::Response::json(envelope(4000)), "错误: 注册失败，请重试"},
        {"accepted without a token", testsupport::Response::json(R"({"code":2000,"data":{"userId":"u-2"}})"), "错误: 注册失败，请重试"},
        {"wrong shape", testsupport::Response::json(R"("ok")"), "错误: 注册失败，请重试"},
    };
    RegisterController &c = openRegister();
    fill(c);
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        server->on("POST", QStringLiteral("/api/auth/register"), tc.response);
        run(c.registerUser());
        EXPECT_EQ(takeToasts(), QStringList{QString::fromUtf8(tc.toast)});
        EXPECT_FALSE(AuthService::to().isLoggedInValue());
        // The text is unchanged down to its blanks, which is also why one fill before the loop
        // serves all the cases.
        EXPECT_EQ(c.nicknameController.text(), QStringLiteral(" 小李 "));
        EXPECT_FALSE(c.isLoading.value());
    }
    EXPECT_EQ(nav().currentRoute(), Routes::registerPage);
}

TEST_F(RegisterTest, TheAvatarIsUploadedWhenItCanBeAndNeverStopsARegistration)
{
    // The refusal is deliberate. It keeps the page open with its form, so one controller can
    // register again and again with different pictures.
    server->on("POST", QStringLiteral("/api/auth/register"), testsupport::Response::json(envelope(4000, QStringLiteral("稍后再试"))));
    g_uploaded.clear();
    AvatarImageStep::setUploader(&fakeUpload);
    RegisterController &c = openRegister();
    fill(c);

    // A big picture is compressed and the smaller copy uploaded.
    const QString big = bigPicture();
    pickNext(big);
    run(c.pickAvatarFromGallery());
    EXPECT_EQ(c.selectedAvatarPath.value(), big);
    EXPECT_TRUE(currentPage<RegisterPage>()->form()->avatarPicker()->clearButton()->isVisible());
    // Starts before the first registration and lives to the end of the test, so the later log
    // checks search everything logged since this point.
    LogCapture log;
    run(c.registerUser());
    // The checks below take the first entry, so the test must stop here if nothing was uploaded.
    ASSERT_EQ(g_uploaded.size(), 1);
    EXPECT_NE(g_uploaded.first(), big);
    EXPECT_LT(QFileInfo(g_uploaded.first()).size(), QFileInfo(big).size());
    EXPECT_EQ(QImage(g_uploaded.first()).width(), AvatarImageStep::maxWidth);
    EXPECT_EQ(bodyOf(server->lastRequest())["avatar"], "https://cdn.example/avatar.jpg");
    EXPECT_EQ(log.countStartingWith(QStringLiteral("avatar compressed: ")), 1);
    takeToasts();

    // A 2 MB file that does not compress: registration goes on without avatar and says nothing about it.
    g_uploaded.clear();
    // Random bytes do not decode as a picture, so no smaller copy can be made and the file is too
    // large to send as it is. The failure goes to the log, and the one toast comes from the
    // server's refusal.
    pickNext(junkPicture(2 * AvatarImageStep::megabyte));
    run(c.pickAvatarFromGallery());
    run(c.registerUser());
    EXPECT_TRUE(g_uploaded.isEmpty());
    EXPECT_FALSE(bodyOf(server->lastRequest()).contains("avatar"));
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("错误: 稍后再试")});
    EXPECT_TRUE(log.anyContains(QStringLiteral("头像上传失败: 文件太大了")));

    // A small file goes as it is; after "清除" nothing is uploaded.
    pickNext(junkPicture(1000));
    run(c.pickAvatarFromGallery());
    run(c.registerUser());
    EXPECT_EQ(g_uploaded.size(), 1);
    takeToasts();
    c.clearAvatar();
    testsupport::spinEvents(0);
    EXPECT_FALSE(currentPage<RegisterPage>()->form()->avatarPicker()->clearButton()->isVisible());
    run(c.registerUser());
    // Still 1, counted from the small file above, so the registration after clearing added no
    // upload.
    EXPECT_EQ(g_uploaded.size(), 1);
    EXPECT_FALSE(bodyOf(server->lastRequest()).contains("avatar"));

    // The default upload goes to the file service; a refused upload still creates the account.
    AvatarImageStep::setUploader({});
    // The inner block closes the file before it is picked, so the upload reads complete contents.
    const QString small = qEnvironmentVariable("ZORVIK_HOME") + QStringLiteral("/small.png");
    {
        QFile file(small);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(testsupport::pngBytes(Qt::red));
    }
    pickNext(small);
    run(c.pickAvatarFromGallery());
    server->on("POST", QStringLiteral("/api/file/upload"), testsupport::Response::text(500, "nope"));
    run(c.registerUser());
    EXPECT_FALSE(bodyOf(server->lastRequest()).contains("avatar"));
    EXPECT_TRUE(log.anyContains(QStringLiteral("头像上传失败: 头像上传失败：未获取到有效的 URL")));
    server->on("POST", QStringLiteral("/api/file/upload"),
               testsupport::Response::json(R"({"success":true,"code":2000,"data":"https://cdn.example/u_avatar.png"})"));
    run(c.registerUser());
    // Two requests, one refused and one accepted: the picture stays selected after a failed upload
    // and is sent again with the next registration.
    EXPECT_EQ(server->requests("POST", QStringLiteral("/api/file/upload")).size(), 2);
    EXPECT_EQ(bodyOf(server->lastRequest())["avatar"], "https://cdn.example/u_avatar.png");
    // A cancelled chooser changes nothing.
    AvatarImageStep::setPicker([]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
    const QString before = c.selectedAvatarPath.value();
    run(c.pickAvatarFromGallery());
    EXPECT_EQ(c.selectedAvatarPath.value(), before);
}

TEST_F(RegisterTest, TapsWhileRegisteringAreIgnored)
{
    server->on("POST", QStringLiteral("/api/auth/register"),
               testsupport::Response::json(signedInAnswer(QStringLiteral("tok-3"))).withDelay(150));
    RegisterController &c = openRegister();
    fill(c);
    // The task starts at once and runs until it first has to wait, so the loading flag is already
    // set on the next line. The delayed answer keeps it waiting while the click and the second
    // call arrive.
    QCoro::Task<> first = c.registerUser();
    EXPECT_TRUE(c.isLoading.value());
    QTest::mouseClick(currentPage<RegisterPage>()->submitButton(), Qt::LeftButton);
    run(c.registerUser());
    run(std::move(first));
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentRoute() == Routes::home; }));
    EXPECT_EQ(server->requestCount(QByteArray("POST"), QStringLiteral("/api/auth/register")), 1);
}

TEST_F(RegisterTest, ScreensNarrowAndWideKeepTheForm)
{
    RegisterController &c = openRegister();
    // The same page object must survive both resizes, since this pointer is used to the end. The
    // form is fetched anew for each check.
    auto *page = currentPage<RegisterPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isWideLayout());
    EXPECT_FALSE(page->form()->avatarPicker()->showsPicture());
    EXPECT_FALSE(page->form()->avatarPicker()->clearButton()->isVisible());
    render(QStringLiteral("register_narrow"));
    c.toggleInvitationCodeVisibility();
    testsupport::spinEvents(0);
    for (QScrollArea *area : page->findChildren<QScrollArea *>())
        if (area->isVisible())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    render(QStringLiteral("register_narrow_bottom"));
    c.toggleInvitationCodeVisibility();
    // Typed through the widget and not the controller, so the later checks show that a change of
    // layout keeps what the user entered.
    page->form()->nicknameField()->input()->insert(QStringLiteral("小李"));
    pickNext(bigPicture());
    run(c.pickAvatarFromGallery());
    // The third toggle: the field was opened for the bottom picture, closed again, and is now
    // open, as the check after widening expects.
    c.toggleInvitationCodeVisibility();
    window->resize(1100, 900);
    testsupport::spinEvents(0);
    EXPECT_TRUE(page->isWideLayout());
    EXPECT_EQ(page->form()->nicknameField()->input()->text(), QStringLiteral("小李"));
    EXPECT_TRUE(page->form()->avatarPicker()->showsPicture());
    EXPECT_TRUE(page->form()->avatarPicker()->clearButton()->isVisible());
    EXPECT_TRUE(page->form()->invitationField()->isExpanded());
    render(QStringLiteral("register_wide"));
    window->resize(420, 820);
    testsupport::spinEvents(0);
    EXPECT_FALSE(page->isWideLayout());
    EXPECT_EQ(page->form()->nicknameField()->input()->text(), QStringLiteral("小李"));
    EXPECT_TRUE(page->form()->avatarPicker()->showsPicture());
}
