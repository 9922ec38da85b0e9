/*
 * Drives the dialect map page, which hands its content to the system browser and then leaves by
 * itself. A fake opener records the addresses and decides whether opening works, and a manual
 * clock controls the delay before the page goes back. Opening and going back are queued work, so
 * the tests first move the clock and then spin the event loop before they look at the navigator.
 * On failure the page is expected to stay, show a toast with the address and let its button try
 * again. The last test checks the address filter of the real opener without a window.
 */
#include "config/routes.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/navigator.h"
#include "modules/dialect_map/dialect_map_binding.h"
#include "modules/dialect_map/dialect_map_controller.h"
#include "modules/dialect_map/dialect_map_page.h"
#include "support/app_harness.h"
#include "support/doubles/fake_url_opener.h"
#include "support/log_capture.h"
#include "widgets/pill_button.h"
#include "widgets/unified_app_bar.h"

#include <QLabel>

namespace {

// SetUp publishes this through the environment, so an address equal to it in the fake browser
// shows that the page read the configured value and not a built-in one.
const QString kDialectWebApp = QStringLiteral("https://web.zorvik.example/app");

class DialectMapTest : public testsupport::AppHarness {
protected:
    // The address and the manual clock are in place before the window exists, so the page sees
    // both from its first moment. The stub page under the map gives the delayed back somewhere to
    // land.
    void SetUp() override
    {
        useFreshDataRoot();
        startServices();
        quietUi();
        setVariable("ZORVIK_WEB_APP_URL", kDialectWebApp.toUtf8());
        manual = &useManualClock();
        fw::RoutePage map;
        map.name = Routes::dialectMap;
        map.page = [](const fw::RouteContext &) -> QWidget * { return new DialectMapPage; };
        // The real binding creates the controller when the route opens; the first test relies on
        // this when it checks controller().
        map.bindings = { &DialectMapBinding::dependencies };
        showWindow({ stubRoute(QStringLiteral("/discover"), QStringLiteral("Discover")), map });
        push(QStringLiteral("/discover"));
        testsupport::spinEvents(0);
    }

    DialectMapPage *openMap()
    {
        push(Routes::dialectMap);
        auto *page = currentPage<DialectMapPage>();
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // Callers therefore check the pointer again before using it.
        EXPECT_NE(page, nullptr);
        return page;
    }

    fw::FakeUrlOpener browser;
    fw::ManualClock *manual = nullptr;
};

TEST_F(DialectMapTest, OpensTheWebVersionOnceAfterTheFirstFrameAndGoesBackHalfASecondLater)
{
    // Navigates without spinning the event loop afterwards, so the state before the first frame
    // can still be observed.
    fw::fireAndForget(nav().toNamed(Routes::dialectMap), QStringLiteral("test open"));
    auto *page = currentPage<DialectMapPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(browser.opened.isEmpty()) << "nothing opens before the page is drawn";
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("俄语方言地图"));
    EXPECT_NE(page->controller(), nullptr) << "the binding made it";

    // One turn of the event loop runs the work queued for after the first frame, which opens the
    // browser.
    testsupport::spinEvents(0);
    EXPECT_EQ(browser.opened, QList<QUrl>{ QUrl(kDialectWebApp) });
    EXPECT_EQ(nav().currentPage(), page);

    // Checks both sides of the limit: one millisecond short of the delay the page must still be on
    // top, and the single millisecond added below must take it away.
    manual->advance(DialectMapPage::backDelayMs - 1);
    testsupport::spinEvents(0);
    EXPECT_EQ(nav().currentPage(), page) << "still waiting";
    manual->advance(1);
    testsupport::spinEvents(0);
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/discover"));
    EXPECT_EQ(browser.opened.size(), 1);
    EXPECT_TRUE(toastMessages().isEmpty());
}

TEST_F(DialectMapTest, TheDelayedBackNeverTakesAPageTheUserDidNotOpen)
{
    // Taken before the map opens, so the comparison at the end covers the whole stack and would
    // notice a missing page even if the top one were right.
    const QStringList below = nav().stackNames();
    DialectMapPage *page = openMap();
    ASSERT_NE(page, nullptr);
    testsupport::spinEvents(0);
    page->openButton()->click(); // a second open within the wait schedules no second back
    // The page's own automatic open plus the click.
    ASSERT_EQ(browser.opened.size(), 2);

    // The user leaves first: the wait ends on the page below, which stays.
    ASSERT_TRUE(nav().back());
    testsupport::spinEvents(0);
    // Twice the delay is enough to bring out a leftover back from either open, whether the second
    // one kept the first wait or started a new one.
    manual->advance(DialectMapPage::backDelayMs * 2);
    testsupport::spinEvents(0);
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/discover"));
    EXPECT_EQ(nav().stackNames(), below) << "the pages below are all still there";
}

TEST_F(DialectMapTest, WithoutABrowserThePageStaysAndEachTapTriesAgain)
{
    // `canOpen` and `openAnswer` are what the fake browser replies, and a non-empty `failure`
    // makes opening throw with that text. `toast` is the message before the address, and `logged`
    // says whether an error line is expected: a plain refusal is not logged, an exception is.
    struct Case {
        const char *name;
        bool canOpen;
        bool openAnswer;
        const char *failure;
        const char *toast;
        bool logged;
    };
    const Case cases[] = {
        { "no handler", false, true, "", "无法打开网页，请手动访问: ", 0 },
        { "refused", true, false, "", "无法打开网页，请手动访问: ", 0 },
        { "throws", true, true, "portal gone", "打开网页失败，请手动访问: ", 1 },
    };
    // Keeps a timeline of its own beside the clock. Each case moves it on by 120 s in two steps,
    // and the clock is then set to it, whatever was added by advance() in between. That addition
    // must stay below 60 s, or setNowMs would turn the clock back.
    qint64 at = manual->nowMs();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        browser.canOpenAnswer = c.canOpen;
        browser.openAnswer = c.openAnswer;
        browser.openFailure = QString::fromUtf8(c.failure);
        // Emptied for every case so that the counts below start from zero: one address asked on
        // opening, two after the button.
        browser.asked.clear();
        LogCapture log(DialectMapPage::tag);
        DialectMapPage *page = openMap();
        ASSERT_NE(page, nullptr);
        testsupport::spinEvents(0);
        const QString expected = QString::fromUtf8(c.toast) + kDialectWebApp;
        // Taking the toasts also removes them, so the second check sees just the one caused by the
        // button.
        EXPECT_EQ(takeToastsFromWindow(false), QStringList{ expected });
        EXPECT_EQ(browser.asked, QList<QUrl>{ QUrl(kDialectWebApp) });

        // Four times the delay passes without a back, which shows that a failed open schedules
        // none.
        manual->advance(DialectMapPage::backDelayMs * 4);
        testsupport::spinEvents(0);
        EXPECT_EQ(nav().currentPage(), page) << "the page stays with its button";
        at += 60'000; // apart from the previous toast, which would otherwise be folded
        manual->setNowMs(at);
        page->openButton()->click();
        testsupport::spinEvents(0);
        EXPECT_EQ(browser.asked.size(), 2);
        const QStringList again = takeToastsFromWindow(false);
        EXPECT_EQ(again, QStringList{ expected }) << again.join(QLatin1Char('|')).toStdString();
        // The log folds the repeat of one line; the first attempt's line is what matters.
        EXPECT_EQ(log.countContaining(QStringLiteral("打开网页版本失败: portal gone")) > 0, c.logged);
        // Leaves the map so that the next case opens a new page with its own first attempt.
        ASSERT_TRUE(nav().back());
        testsupport::spinEvents(0);
        at += 60'000;
        manual->setNowMs(at);
    }
}

TEST_F(DialectMapTest, ThePageLooksRightBeforeTheBrowserTakesOver)
{
    // A failed open keeps the page on top, so it cannot go back while its texts are read and both
    // pictures are taken.
    browser.canOpenAnswer = false;
    DialectMapPage *page = openMap();
    ASSERT_NE(page, nullptr);
    testsupport::spinEvents(0);
    QStringList texts;
    for (QLabel *label : page->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("正在打开网页版本...")));
    EXPECT_TRUE(
        texts.contains(QStringLiteral("桌面端将自动在浏览器中打开网页版本。\n如果未自动打开，请点击下方按钮。")));
    EXPECT_EQ(page->openButton()->text(), QStringLiteral("打开网页版本"));
    // Clears away the failure toast, which would otherwise appear in the pictures.
    takeToastsFromWindow(false);
    screenshot(QStringLiteral("dialect_map"), QStringLiteral("dialect_map_light"));
    setDark(true);
    screenshot(QStringLiteral("dialect_map"), QStringLiteral("dialect_map_dark"));
}

TEST(UrlOpenerTest, OnlyWebAddressesWithAHostGoToTheBrowser)
{
    // The upper-case scheme passes because QUrl turns schemes into lower case when parsing. The
    // row with three slashes has a web scheme but an empty host, so the scheme alone is not
    // enough.
    const std::pair<const char *, bool> cases[] = {
        { "https://app.zorvik.app/", true },
        { "HTTP://example.com/a?b=c", true },
        { "http://127.0.0.1:8080/", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "mailto:a@b.c", false },
        { "https:///no-host", false },
        { "", false },
        { "zorvik://open", false },
    };
    for (const auto &[text, web] : cases)
        EXPECT_EQ(fw::UrlOpener::isWebAddress(QUrl(QString::fromUtf8(text))), web) << text;
    // The real opener is used on purpose: open() has to apply the same filter by itself and answer
    // false.
    fw::UrlOpener desktop;
    EXPECT_FALSE(desktop.open(QUrl(QStringLiteral("file:///etc/passwd")))) << "never handed to the system";
}

} // namespace
