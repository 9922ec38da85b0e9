/*
 * Drives the about page in a test window with mouse clicks and a hand-moved clock. A series of
 * logo taps leads to the code dialog, which is looked up as the top content of the window's modal
 * layer, and the right code leads on to the developer page. The tap count and last tap time live
 * in the controller, so the tests reset or read them there. The remaining tests cover the web
 * pages opened from the controller, the failing update check and the colours after a theme change.
 */
#include "design/design_tokens.h"
#include "modules/dev/dev_page_with_binding.h"
#include "modules/mine/profile/profile_fixture.h"

#include "modules/settings/about/about_controller.h"
#include "modules/settings/about/developer_access_dialog.h"
#include "modules/webview/web_view_page.h"
#include "widgets/settings/profile_card.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

namespace {

class AboutTest : public ProfileAreaTest {
protected:
    void TearDown() override
    {
        // The variable belongs to the whole process, so a code set by one test would still hold in
        // the next, where the default code is expected.
        qunsetenv("ZORVIK_DEVELOPER_ACCESS_CODE");
        ProfileAreaTest::TearDown();
    }
    AboutPage *openAbout()
    {
        push(Routes::about);
        return currentPage<AboutPage>();
    }
    DeveloperAccessDialog *dialog() const
    {
        // The cast gives null when something other than this dialog lies on top, so a null result
        // does not prove that the layer is empty.
        return qobject_cast<DeveloperAccessDialog *>(window->modalLayer()->topContent());
    }
    /// Taps the logo `count` times, `gapMs` apart (the first tap without a wait).
    void tap(AboutPage *page, int count, qint64 gapMs)
    {
        for (int i = 0; i < count; ++i) {
            // Waits lie only between taps: 15 taps at 3000 ms advance the clock 14 times, 42000 ms
            // in all. A pause before a series is left to the caller.
            if (i > 0)
                clock->clock.advance(gapMs);
            QTest::mouseClick(page->logo(), Qt::LeftButton);
        }
        testsupport::spinEvents(0);
    }
};

} // namespace

TEST_F(AboutTest, FifteenQuickTapsOpenTheDeveloperEntry)
{
    AboutPage *page = openAbout();
    ASSERT_TRUE(page);
    AboutController &c = find<AboutController>();
    struct Case {
        const char *name;
        int taps;
        qint64 gapMs;
        bool opens;
    };
    // The limit applies to each gap, not to the whole series, and 3000 ms itself is still allowed.
    const Case cases[] = {
        { "15 taps 3000 ms apart", 15, 3000, true },
        { "15 taps 3001 ms apart", 15, 3001, false },
        { "14 quick taps", 14, 100, false },
    };
    for (const Case &k : cases) {
        // Without this reset the cases would run into each other: a count of 1 left by the 3001 ms
        // case plus 14 quick taps makes fifteen and would open the dialog.
        c.logoTapCount = 0;
        c.lastLogoTapTime.reset();
        tap(page, k.taps, k.gapMs);
        EXPECT_EQ(dialog() != nullptr, k.opens) << k.name;
        window->modalLayer()->dismissAll();
        testsupport::spinEvents(0);
    }
    // Fourteen quick taps, a pause of 4 s, then one tap: the count starts again at that tap.
    c.logoTapCount = 0;
    c.lastLogoTapTime.reset();
    tap(page, 14, 200);
    // 4000 ms is over the 3000 ms limit, so the next tap counts as 1 although it is the fifteenth
    // in total.
    clock->clock.advance(4000);
    tap(page, 1, 0);
    EXPECT_EQ(c.logoTapCount, 1);
    EXPECT_FALSE(dialog());
    // These follow the single tap with no wait before them, so 1 + 14 reaches fifteen.
    tap(page, 14, 10);
    ASSERT_TRUE(dialog()) << "the restarted series of fifteen opens it";
    // Opening the dialog clears the count but keeps the time of the last tap.
    EXPECT_EQ(c.logoTapCount, 0);
    EXPECT_TRUE(c.lastLogoTapTime.has_value());
    render(QStringLiteral("about_developer_dialog"));
}

TEST_F(AboutTest, OnlyTheRightCodeOpensTheLogPageAndTheCodeIsNeverLogged)
{
    qputenv("ZORVIK_DEVELOPER_ACCESS_CODE", "246810");
    LogCapture logs;
    AboutPage *page = openAbout();
    ASSERT_TRUE(page);
    tap(page, 15, 500);
    ASSERT_TRUE(dialog());
    QLineEdit *field = dialog()->field();
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->maxLength(), 6);
    // With the variable set, the default code is refused too. The others are one digit short and
    // one with a letter in the last place; all fit the six-character limit, so the field cuts none
    // of them.
    const char *wrong[] = { "739458", "24681", "24681x" };
    for (const char *code : wrong) {
        field->setText(QString::fromLatin1(code));
        QTest::mouseClick(dialog()->findChild<QAbstractButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
        testsupport::spinEvents(0);
        EXPECT_EQ(takeToasts(), QStringList{ QStringLiteral("错误: 密码错误，请重试") }) << code;
        ASSERT_TRUE(dialog()) << "the dialog stays after " << code;
    }
    field->setText(QStringLiteral("246810"));
    // The wrong codes went through the button; the right one goes through the Return key, so both
    // ways to confirm are covered.
    QTest::keyClick(field, Qt::Key_Return);
    testsupport::spinEvents(0);
    EXPECT_FALSE(dialog());
    EXPECT_EQ(takeToasts(false), QStringList{ QStringLiteral("成功: 密码正确，正在进入日志页面...") });
    // The page change comes 500 ms after the right code: at 499 ms the route is unchanged, and one
    // more millisecond switches it.
    clock->clock.advance(499);
    testsupport::spinEvents(0);
    EXPECT_EQ(nav().currentRoute(), Routes::about);
    clock->clock.advance(1);
    testsupport::spinEvents(0);
    EXPECT_EQ(nav().currentRoute(), Routes::dev);
    auto *devPage = qobject_cast<DevPageWithBinding *>(nav().currentPage());
    ASSERT_NE(devPage, nullptr) << "the developer page comes with its own controller";
    EXPECT_NE(devPage->page(), nullptr);
    EXPECT_FALSE(logs.anyContains(QStringLiteral("246810")));
    // This shorter text is the start of the right code and part of two wrong ones, so partial
    // codes and failed tries are caught as well. The count below shows that the capture did
    // receive lines.
    EXPECT_FALSE(logs.anyContains(QStringLiteral("24681")));
    EXPECT_GT(logs.countStartingWith(QStringLiteral("Logo点击次数: ")), 0);
}

TEST_F(AboutTest, TheDefaultCodeAndTheOutsidePages)
{
    AboutPage *page = openAbout();
    ASSERT_TRUE(page);
    window->resize(1280, 720);
    render(QStringLiteral("about"));
    AboutController &c = find<AboutController>();
    EXPECT_TRUE(c.verifyPassword(QStringLiteral("739458"))) << "the default code";
    takeToasts();
    // Customer service and business cooperation share one address and differ only in the title, so
    // both values are checked for each page.
    const std::tuple<void (AboutController::*)(), const char *, QString> pages[] = {
        { &AboutController::openCustomerService, "联系客服", c.customerServiceUrl },
        { &AboutController::openBusinessCooperation, "商业合作", c.customerServiceUrl },
        { &AboutController::openUserAgreement, "用户服务协议", c.userAgreementUrl },
        { &AboutController::openBeianInfo, "备案信息", c.beianUrl },
    };
    for (const auto &[open, title, url] : pages) {
        (c.*open)();
        testsupport::spinEvents(10);
        auto *web = currentPage<WebViewPage>();
        ASSERT_TRUE(web) << title;
        EXPECT_EQ(web->title, QString::fromUtf8(title));
        EXPECT_EQ(web->url, url);
        nav().back();
        testsupport::spinEvents(10);
    }
    EXPECT_TRUE(c.userAgreementUrl.endsWith(QStringLiteral("/xy/yhxy.html")));
    run(c.checkUpdate());
    EXPECT_EQ(takeToasts(),
        (QStringList{ QStringLiteral("提示: 正在检查更新..."), QStringLiteral("错误: 检查更新失败，请稍后重试") }))
        << "no update service here: the check fails outward";
}

namespace {

TEST_F(AboutTest, TextAndLetterFollowAThemeChangeWhileOpen)
{
    setDark(false);
    AboutPage *page = openAbout();
    ASSERT_NE(page, nullptr);
    // Returns an invalid colour when no label has exactly this text, so a changed text fails the
    // comparison instead of crashing.
    auto colourOf = [page](const QString &text) {
        for (QLabel *label : page->findChildren<QLabel *>())
            if (label->text() == text)
                return label->palette().color(QPalette::WindowText);
        return QColor();
    };
    auto *letter = page->findChild<ProfileCard *>();
    ASSERT_NE(letter, nullptr);
    const QColor lightFill = letter->panelStyle().fill.color();

    setDark(true);
    testsupport::spinEvents(0);
    EXPECT_EQ(colourOf(QStringLiteral("Zorvik")), DesignTokens::mainText(true));
    EXPECT_EQ(colourOf(QStringLiteral("用心做好每一款俄语学习工具")), DesignTokens::secondaryText(true));
    EXPECT_NE(letter->panelStyle().fill.color(), lightFill);
    // rgb() leaves out the alpha part, so a translucent fill still matches as long as its red,
    // green and blue agree.
    EXPECT_EQ(letter->panelStyle().fill.color().rgb(), DesignTokens::cardColor(true).rgb());

    setDark(false);
    testsupport::spinEvents(0);
    EXPECT_EQ(colourOf(QStringLiteral("Zorvik")), DesignTokens::mainText(false));
}

} // namespace
