/*
 * Checks changing the account's e-mail: the address rule, sending a code with its countdown, the
 * order of the form checks, the texts for server refusals, and what an accepted change stores.
 * Tests open the page on the shared profile fixture, fill the controller's text objects and run
 * its tasks, then read toasts, requests and the stored user. One test also uses a controller that
 * has no page, so that the input fields cannot filter the values under test. Refusals must leave
 * the stored user and the form alone; an accepted change must reach both the stored user and the
 * profile page underneath.
 */
#include "profile_fixture.h"

#include "modules/mine/profile/change_email_controller.h"
#include "modules/mine/profile/profile_edit_controller.h"
#include "widgets/account/auth_submit_button.h"

#include <QLineEdit>

namespace {

const QString kSendCode = QStringLiteral("/api/auth/sendCode");
const QString kChange = QStringLiteral("/api/auth/changeEmail");

class ChangeEmailTest : public ProfileAreaTest {
protected:
    ChangeEmailPage *openPage()
    {
        push(Routes::changeEmail);
        return currentPage<ChangeEmailPage>();
    }
    static ChangeEmailController &controller() { return find<ChangeEmailController>(); }
    // Writes to the controller's text objects, not to the line edits. The new password is optional
    // and empty by default, and a form without it can still be submitted.
    static void fill(ChangeEmailController &c, const QString &email, const QString &code, const QString &password,
                     const QString &newPassword = {})
    {
        c.newEmailController.setText(email);
        c.codeController.setText(code);
        c.passwordController.setText(password);
        c.newPasswordController.setText(newPassword);
    }
};

} // namespace

// The address has to satisfy two rules, and the narrower sign-in rule decides several cases: a "+"
// tag or a six-letter last label is turned down, so nobody can switch to an address they could not
// sign in with. Capital letters are accepted.
TEST(ChangeEmailRules, AnAddressMustAlsoPassTheSignInRule)
{
    const std::pair<const char *, bool> cases[] = {
        {"new@qq.com", true},      {"a.b-c_d@mail.example.cn", true}, {"NEW@QQ.COM", true},
        {"a+tag@qq.com", false},   // the sign-in rule has no "+"
        {"a%b@qq.com", false},     {"li@mail.museum", false}, // a last label of 6 letters cannot sign in
        {"li@qq", false},          {"li@@qq.com", false},     {"名@qq.com", false}, {"", false},
    };
    for (const auto &[address, valid] : cases)
        EXPECT_EQ(ChangeEmailController::_isValidEmail(QString::fromUtf8(address)), valid) << address;
}

// Starts with addresses refused on the client, goes on to a refusal by the server and ends with an
// accepted request and the full countdown.
TEST_F(ChangeEmailTest, ACodeGoesToTheNewAddressAndStartsTheCountdown)
{
    signIn({.userId = QStringLiteral("u-1"), .email = QStringLiteral("Li@QQ.com")});
    ChangeEmailPage *page = openPage();
    ASSERT_TRUE(page);
    ChangeEmailController &c = controller();
    const std::pair<const char *, const char *> refusals[] = {
        {"  ", "警告: 请输入新邮箱地址"},
        {"li@mail.museum", "警告: 请输入有效的邮箱地址"},
        {" li@qq.COM ", "警告: 新邮箱不能与当前邮箱相同"},
    };
    for (const auto &[address, toast] : refusals) {
        c.newEmailController.setText(QString::fromUtf8(address));
        run(c.sendVerificationCode());
        EXPECT_EQ(takeToasts(), QStringList{QString::fromUtf8(toast)}) << address;
    }
    // None of the three refusals may have reached the server.
    EXPECT_EQ(server->requestCount(), 0);

    server->on("POST", kSendCode, testsupport::Response::json(envelope(4000, QStringLiteral("发送太频繁"))));
    c.newEmailController.setText(QStringLiteral(" new@qq.com "));
    run(c.sendVerificationCode());
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("错误: 发送太频繁")});
    EXPECT_EQ(c.countdown.value(), 0) << "no countdown after a refusal";

    server->on("POST", kSendCode, testsupport::Response::json(envelope(2000)));
    run(c.sendVerificationCode());
    // The address was typed with a space on either side, and the request carries it trimmed.
    EXPECT_EQ(bodyOf(server->lastRequest())["email"], "new@qq.com");
    EXPECT_EQ(takeToasts(false), QStringList{QStringLiteral("成功: 验证码已发送到新邮箱")});
    EXPECT_EQ(c.countdown.value(), 60);
    // The button catches up with the countdown during event processing, so events are spun before
    // its state and text are read.
    testsupport::spinEvents(0);
    EXPECT_FALSE(page->codeButton()->isEnabled());
    EXPECT_EQ(page->codeButton()->text(), QStringLiteral("60s"));
    clock->clock.advance(1000);
    EXPECT_EQ(c.countdown.value(), 59);
    // One second has already passed, so 59 more make up the 60 of the countdown: 60, then 59, then
    // 0, when the button is enabled again with its usual text.
    clock->clock.advance(59'000);
    testsupport::spinEvents(0);
    EXPECT_EQ(c.countdown.value(), 0);
    EXPECT_TRUE(page->codeButton()->isEnabled());
    EXPECT_EQ(page->codeButton()->text(), QStringLiteral("获取验证码"));
}

// Client checks run first on a controller without a page, then server refusals run on the page's
// own controller. Nothing may be sent in the first part, and nothing may be stored or closed in
// the second.
TEST_F(ChangeEmailTest, TheFormIsCheckedInOrderAndRefusalsKeepTheRecord)
{
    const UserInfoBean user{.userId = QStringLiteral("u-1"), .email = QStringLiteral("li@qq.com"), .nickname = QStringLiteral("小李")};
    signIn(user);
    ASSERT_TRUE(openPage());
    // A controller without a page: its texts are not filtered by the fields.
    ChangeEmailController unbound;
    // No page starts this controller, so its onInit is called by hand.
    unbound.onInit();
    struct Case {
        QString email, code, password, newPassword;
        QString toast;
    };
    // The rows follow the order of the checks: address, code, current password, new password. The
    // fields before the bad one are valid, so the toast shows which check stopped the form. The
    // last two rows sit just outside the 6 to 20 limit, with 5 and 21 characters.
    const Case checks[] = {
        {{}, QStringLiteral("1"), QStringLiteral("pw"), {}, QStringLiteral("警告: 请输入新邮箱地址")},
        {QStringLiteral("a+b@qq.com"), QStringLiteral("1"), QStringLiteral("pw"), {}, QStringLiteral("警告: 请输入有效的邮箱地址")},
        {QStringLiteral("n@qq.com"), QStringLiteral(" "), QStringLiteral("pw"), {}, QStringLiteral("警告: 请输入验证码")},
        {QStringLiteral("n@qq.com"), QStringLiteral("12a4"), QStringLiteral("pw"), {}, QStringLiteral("警告: 验证码格式不正确")},
        {QStringLiteral("n@qq.com"), QStringLiteral("1234"), QStringLiteral("  "), {}, QStringLiteral("警告: 请输入当前密码以验证身份")},
        {QStringLiteral("n@qq.com"), QStringLiteral("1234"), QStringLiteral("pw"), QStringLiteral("12345"), QStringLiteral("警告: 新密码长度必须为6-20位")},
        {QStringLiteral("n@qq.com"), QStringLiteral("1234"), QStringLiteral("pw"), QString(21, QLatin1Char('x')), QStringLiteral("警告: 新密码长度必须为6-20位")},
    };
    for (const Case &k : checks) {
        fill(unbound, k.email, k.code, k.password, k.newPassword);
        run(unbound.submitChangeEmail());
        EXPECT_EQ(takeToasts(), QStringList{k.toast}) << k.toast.toStdString();
    }
    EXPECT_EQ(server->requestCount(), 0);

    // Codes 2006, 6003 and 2003 have their own texts, while 6004 comes with a message and that
    // message is shown. Code 5000 and an HTTP 502 both end in the general failure text.
    const std::pair<testsupport::Response, const char *> refusals[] = {
        {testsupport::Response::json(envelope(2006)), "错误: 参数错误"},
        {testsupport::Response::json(envelope(6003)), "错误: 验证码无效"},
        {testsupport::Response::json(envelope(6004, QStringLiteral("验证码过期了"))), "错误: 验证码过期了"},
        {testsupport::Response::json(envelope(2003)), "错误: 密码错误或未授权"},
        {testsupport::Response::json(envelope(5000)), "错误: 修改失败，请稍后重试"},
        {testsupport::Response::json(502, "{}"), "错误: 修改失败，请稍后重试"},
    };
    ChangeEmailController &c = controller();
    fill(c, QStringLiteral("n@qq.com"), QStringLiteral("1234"), QStringLiteral("pw"));
    for (const auto &[answer, toast] : refusals) {
        server->on("POST", kChange, answer);
        run(c.submitChangeEmail());
        EXPECT_EQ(takeToasts(), QStringList{QString::fromUtf8(toast)}) << toast;
        EXPECT_EQ(storedUser().email, QStringLiteral("li@qq.com"));
        EXPECT_EQ(nav().currentRoute(), Routes::changeEmail);
        EXPECT_EQ(c.newEmailController.text(), QStringLiteral("n@qq.com")) << "the form keeps its contents";
    }
}

// Goes the whole way through the pages: from the profile form by a click to the e-mail page,
// submit, and back to a profile that shows the new address.
TEST_F(ChangeEmailTest, AnAcceptedChangeStoresTheAddressAndTheProfileReloads)
{
    signIn({.userId = QStringLiteral("u-1"), .email = QStringLiteral("li@qq.com"), .nickname = QStringLiteral("小李"),
            .wxOpenid = QStringLiteral("wx-1")});
    push(Routes::profileEdit);
    auto *profilePage = currentPage<ProfileEditPage>();
    ASSERT_TRUE(profilePage);
    ASSERT_TRUE(testsupport::waitUntil([profilePage] { return profilePage->currentBody() == profilePage->form(); }));
    EXPECT_EQ(profilePage->form()->findChild<QLabel *>(QStringLiteral("emailBadge"))->text(), QStringLiteral("修改"));
    QTest::mouseClick(profilePage->form()->findChild<QAbstractButton *>(QStringLiteral("emailField")), Qt::LeftButton);
    testsupport::spinEvents(0);
    auto *page = currentPage<ChangeEmailPage>();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->currentPasswordInput()) << "a WeChat-bound account is not asked for its password";
    EXPECT_EQ(page->tipLabel()->text(), QStringLiteral("修改邮箱后可使用邮箱登录。建议设置密码以便后续登录。验证码将发送至新邮箱。"));
    window->resize(1280, 720);
    render(QStringLiteral("change_email"));

    server->on("POST", kChange, testsupport::Response::json(envelope(2000)));
    // The address has outer spaces and the password is empty, which this account may leave out
    // because it has a wxOpenid.
    fill(controller(), QStringLiteral(" new@qq.com "), QStringLiteral("012345"), QString());
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentRoute() == Routes::profileEdit; }));
    // The whole body is compared as text, so an extra key would fail the test. The code goes out
    // as a number, which is why "012345" arrives as 12345, and no password key is sent.
    EXPECT_EQ(bodyOf(server->lastRequest()).dump(), R"({"newEmail":"new@qq.com","code":12345})");
    EXPECT_EQ(storedUser().email, QStringLiteral("new@qq.com"));
    EXPECT_EQ(storedUser().nickname, QStringLiteral("小李")) << "only the e-mail changes";
    ASSERT_TRUE(testsupport::waitUntil([profilePage] {
        // The form is fetched anew on every poll and may be null for a while as the profile
        // reloads.
        auto *text = profilePage->form() ? profilePage->form()->findChild<QLabel *>(QStringLiteral("emailText")) : nullptr;
        return text && text->text() == QStringLiteral("new@qq.com");
    }));
    EXPECT_EQ(find<ProfileEditController>().originalProfile.value()->email, QStringLiteral("new@qq.com"));
    EXPECT_TRUE(takeToasts().contains(QStringLiteral("成功: 邮箱修改成功")));
    // Dropping the instance discards the user held in memory, so the address read next has to come
    // from storage.
    UserManager::resetInstance();
    EXPECT_EQ(UserManager::instance().userInfo.value().email, QStringLiteral("new@qq.com")) << "the stored record has it";
}
