/*
 * Checks the web page screen in its two shapes: a loading frame that gives way to the engine's
 * view, and a panel that shows the address when no view can be made or the address is refused.
 * Pages are opened through the navigator, with a loopback server supplying content and a fake
 * opener recording what goes to the browser. The factory's switch is static and a loaded engine
 * stays in the process, so each test that wants the engine enables the factory before it builds a
 * page. The loading overlay is also tested as a widget of its own.
 */
#include "design/design_tokens.h"
#include "framework/clock.h"
#include "modules/splash/pages_fixture.h"
#include "modules/webview/views/web_loading_overlay.h"
#include "modules/webview/web_view_page.h"
#include "support/doubles/fake_url_opener.h"
#include "support/fake_server.h"
#include "utils/page_animation_utils.h"
#include "widgets/unified_app_bar.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSignalSpy>

#include <dlfcn.h>

namespace {

using testsupport::FakeServer;
using testsupport::Response;

// Adds to the pages fixture a way to open the page as the app does and a search for visible text.
class WebViewPageTest : public PagesFixture {
protected:
    // The stack is first reset to "/blank", so a known route lies below the page. The result is
    // read back from the navigator instead of returning `page`, which proves that the navigation
    // took place. It is null when the current page is of another type, so callers assert on it
    // first.
    WebViewPage *open(const QString &url, const QString &title)
    {
        replaceAll(QStringLiteral("/blank"));
        auto *page = new WebViewPage(url, title);
        fw::fireAndForget(PageAnimationUtils::navigateWithSlide(page), QStringLiteral("test open"));
        testsupport::spinEvents(0);
        return qobject_cast<WebViewPage *>(nav().currentPage());
    }

    // Only an exact match counts. `isVisibleTo` asks whether the label would show if `root` were
    // shown, so labels hidden inside the root are passed over, whatever the state of the window.
    static bool showsText(QWidget *root, const QString &text)
    {
        for (QLabel *label : root->findChildren<QLabel *>())
            if (label->isVisibleTo(root) && label->text() == text)
                return true;
        return false;
    }

    fw::FakeUrlOpener browser; // receives what the app hands to the system browser, so no browser starts
};

// The engine, once loaded, stays: where an earlier test of this process loaded it (a shard runs
// every N-th test), the test runs alone in a fresh process of this program.
TEST_F(WebViewPageTest, TheLoadingFrameIsOnTheScreenBeforeTheEngineLoadsAndItsViewFollows)
{
    fw::WebViewFactory::setEnabled(true);
    // RTLD_NOLOAD only asks whether the library is already in the process. A plain `dlopen` would
    // load the engine and spoil what the test measures.
    if (::dlopen("libQt6WebEngineCore.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
        // The variable marks the child process. If the engine is loaded even there, the test fails
        // instead of starting another child without end.
        ASSERT_TRUE(qEnvironmentVariableIsEmpty("ZORVIK_WEBVIEW_FRESH_PROCESS"))
            << "the engine was loaded before this test in a fresh process";
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess alone;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORVIK_WEBVIEW_FRESH_PROCESS"), QStringLiteral("1"));
        alone.setProcessEnvironment(env);
        // Its report stays out of this one's, which the test runner reads line by line.
        alone.setProcessChannelMode(QProcess::MergedChannels);
        // The filter names this very test, so the child runs it alone and no other test can load
        // the engine before it.
        alone.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=%1.%2")
                    .arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name())) });
        ASSERT_TRUE(alone.waitForFinished(120000));
        // A crash and a failed check are told apart: the first shows in the exit status, the
        // second in a non-zero exit code.
        EXPECT_EQ(alone.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(alone.exitCode(), 0) << "the test failed in a fresh process:\n" << alone.readAll().toStdString();
        // The child has made all the checks below, and this process can no longer make them.
        return;
    }
    if (fw::WebViewFactory::isDetected())
        GTEST_SKIP() << "web engine unavailable: " << fw::WebViewFactory::unavailableReason().toStdString();
    FakeServer server;
    server.on("GET", QStringLiteral("/first.html"),
        Response::html(200, "<!doctype html><html><body><p>第一页</p></body></html>"));
    window->resize(800, 600);
    replaceAll(QStringLiteral("/blank"));
    // Built by hand and not through `open`, because the event filter has to be on the overlay
    // before the page is first shown.
    auto *built = new WebViewPage(server.url(QStringLiteral("/first.html")).toString(), QStringLiteral("网页"));
    ASSERT_NE(built->loadingOverlay(), nullptr) << "the loading frame is there from the start";
    EXPECT_EQ(built->webViewController(), nullptr);
    EXPECT_TRUE(built->isLoading());

    // What the overlay's first paint finds: neither the engine's libraries nor a view yet.
    struct FirstPaint : QObject {
        bool painted = false;
        bool engineLoaded = false;
        bool viewMade = false;
        WebViewPage *page = nullptr;
        // Only the first paint is recorded, since later ones may well find the engine loaded.
        // Returning false lets the overlay paint as usual.
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !painted) {
                painted = true;
                engineLoaded = ::dlopen("libQt6WebEngineCore.so.6", RTLD_LAZY | RTLD_NOLOAD) != nullptr;
                viewMade = page->webViewController() != nullptr;
            }
            return false;
        }
    } first;
    // Set before the filter is installed, because the filter reads through this pointer as soon as
    // a paint arrives.
    first.page = built;
    built->loadingOverlay()->installEventFilter(&first);
    // The spy has to listen before the navigation starts, or an early signal would be missed.
    QSignalSpy attached(built, &WebViewPage::webViewAttached);
    fw::fireAndForget(
        nav().to([built](const fw::RouteContext &) -> QWidget * { return built; }), QStringLiteral("test open"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.painted; }, 5000));
    // These two values were stored during the paint itself, so they hold even if loading has begun
    // since.
    EXPECT_FALSE(first.engineLoaded);
    EXPECT_FALSE(first.viewMade);
    EXPECT_TRUE(attached.isEmpty());

    // Loading the engine can take far longer than a first paint, hence the wider limit of 20
    // seconds against 5 above.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !attached.isEmpty(); }, 20000));
    ASSERT_NE(built->webViewController(), nullptr);
    EXPECT_TRUE(fw::WebViewFactory::isAvailable());
    // The view is attached before its content has arrived, so the end of loading needs a wait of
    // its own.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !built->isLoading(); }, 20000));
    EXPECT_FALSE(built->loadingOverlay()->isVisible());
    // One request shows that the step from frame to view did not load the address twice.
    EXPECT_EQ(server.requestCount("GET", QStringLiteral("/first.html")), 1);
}

// The view exists while the page is still loading, and during that time the overlay has to stay on
// top and repeat the reported percentage. It goes only when loading has finished.
TEST_F(WebViewPageTest, OverlayFollowsTheLoopbackPageAndGoesWhenItHasLoaded)
{
    fw::WebViewFactory::setEnabled(true);
    if (!fw::WebViewFactory::isAvailable())
        GTEST_SKIP() << "web engine unavailable: " << fw::WebViewFactory::unavailableReason().toStdString();
    FakeServer server;
    server.on("GET", QStringLiteral("/xy/yhxy.html"),
        Response::html(200,
            "<!doctype html><html><head><meta charset=\"utf-8\"></head>"
            "<body style=\"font-family:sans-serif;padding:24px\"><h2>用户服务协议</h2>"
            "<p>Zorvik 用户服务协议正文。</p></body></html>"));
    window->resize(800, 600);
    WebViewPage *page = open(server.url(QStringLiteral("/xy/yhxy.html")).toString(), QStringLiteral("用户服务协议"));
    ASSERT_NE(page, nullptr);
    // The view is made after the page opens, so its signals can only be connected once this wait
    // is over.
    ASSERT_TRUE(testsupport::waitUntil([page] { return page->webViewController() != nullptr; }, 20000));
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("用户服务协议"));
    EXPECT_EQ(page->browserAction()->toolTip(), QStringLiteral("在浏览器中打开"));
    WebLoadingOverlay *overlay = page->loadingOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(page->isLoading());
    EXPECT_TRUE(showsText(overlay, QStringLiteral("正在加载资源...")));

    // The overlay reads each step the view reports.
    QList<QPair<int, int>> seen;
    // Each entry pairs the reported percentage with what the overlay shows at that moment. The
    // pairs can only match if the overlay is updated before this slot runs. Qt calls slots in the
    // order of their connection, and this one joins after the view was made.
    QObject::connect(page->webViewController(), &fw::WebView::loadProgress, page, [&seen, overlay](int percent) {
        seen.append({ percent, overlay->progress() });
    });
    QSignalSpy finished(page->webViewController(), &fw::WebView::loadFinished);
    if (finished.isEmpty()) {
        render(QStringLiteral("web_loading_light")); // the overlay over the starting engine
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return !finished.isEmpty(); }, 20000));
    // Without at least one report the loop below would check nothing, and `last()` would have no
    // element to return.
    ASSERT_FALSE(seen.isEmpty());
    for (const auto &[reported, shown] : seen)
        EXPECT_EQ(shown, reported);
    EXPECT_EQ(seen.last().first, 100);
    EXPECT_FALSE(page->isLoading());
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(server.requestCount("GET", QStringLiteral("/xy/yhxy.html")), 1);

    testsupport::spinEvents(800); // the first frame follows the end of loading
    render(QStringLiteral("web_loaded_light"));
    // The look is switched on the loaded page, so the second picture shows the same page without a
    // new load.
    setDark(true);
    render(QStringLiteral("web_loaded_dark"));
}

// The failure shows only after the page has opened with its frame, so the page has to swap the
// frame for the address panel while it is on the screen.
TEST_F(WebViewPageTest, AModuleThatFailsToLoadAfterTheLoadingFrameTurnsItIntoTheAddressPanel)
{
    // The variable belongs to the whole process, so its value is kept and put back at the end.
    const QByteArray before = qgetenv("ZORVIK_WEBVIEW_MODULE");
    qputenv("ZORVIK_WEBVIEW_MODULE", "/etc/hostname"); // there, but no module
    fw::WebViewFactory::setEnabled(true);
    ASSERT_FALSE(fw::WebViewFactory::isDetected()) << "a file that is there is tried";
    window->resize(800, 600);
    WebViewPage *page = open(QStringLiteral("https://web.zorvik.example/xy/yhxy.html"), QStringLiteral("用户服务协议"));
    ASSERT_NE(page, nullptr);
    // The panel arrives some time after the page, so it is waited for here. In the test without an
    // engine it is there at once.
    ASSERT_TRUE(testsupport::waitUntil([page] { return page->fallbackPanel() != nullptr; }, 10000));
    EXPECT_EQ(page->loadingOverlay(), nullptr) << "no endless loading frame";
    EXPECT_EQ(page->webViewController(), nullptr);
    EXPECT_FALSE(page->isLoading());
    testsupport::spinEvents(0);
    EXPECT_TRUE(page->fallbackPanel()->isVisible());
    EXPECT_TRUE(showsText(page->fallbackPanel(), QStringLiteral("https://web.zorvik.example/xy/yhxy.html")));
    // The reason names the failed loading of the module, which tells this case apart from an
    // engine that is merely switched off.
    EXPECT_TRUE(fw::WebViewFactory::unavailableReason().contains(QStringLiteral("模块加载失败")));
    // `qgetenv` returns an empty array for an unset variable, so empty is restored by removing the
    // variable.
    if (before.isEmpty())
        qunsetenv("ZORVIK_WEBVIEW_MODULE");
    else
        qputenv("ZORVIK_WEBVIEW_MODULE", before);
    // The switch outlives the test, so it is turned off again for those that follow in this
    // process.
    fw::WebViewFactory::setEnabled(false);
}

// The factory is not enabled here, and the panel has to be there as soon as the page is open, with
// no loading frame in between.
TEST_F(WebViewPageTest, WithoutTheEngineThePageShowsTheAddressAndTheBrowserAction)
{
    const QString url = QStringLiteral("https://web.zorvik.example/xy/ysxy.html");
    WebViewPage *page = open(url, QStringLiteral("隐私保护政策"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->webViewController(), nullptr);
    EXPECT_EQ(page->loadingOverlay(), nullptr);
    EXPECT_FALSE(page->isLoading());
    EXPECT_FALSE(showsText(page, QStringLiteral("正在加载资源..."))) << "nothing would ever load";
    ASSERT_NE(page->fallbackPanel(), nullptr);
    EXPECT_TRUE(showsText(page->fallbackPanel(), url));
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("隐私保护政策"));

    render(QStringLiteral("web_no_engine_light"));
    setDark(true);
    // The panel is asked for again after the switch, so the check also holds if the page has built
    // a new one.
    EXPECT_TRUE(showsText(page->fallbackPanel(), url)) << "the dark look keeps the address";
    render(QStringLiteral("web_no_engine_dark"));

    auto *button = page->fallbackPanel()->findChild<QAbstractButton *>(QStringLiteral("fallbackOpenButton"));
    ASSERT_NE(button, nullptr);
    button->click();
    // Comparing the whole list shows that one click hands over the address once and unchanged.
    EXPECT_EQ(browser.opened, QList<QUrl>{ QUrl(url) });
    EXPECT_EQ(toastMessages(), QStringList{ QStringLiteral("已在浏览器中打开") });

    // Back leaves the page.
    ASSERT_TRUE(nav().back());
    testsupport::spinEvents(0);
    // "/blank" is the route that `open` placed below the page.
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/blank"));
}

// A click can end in three ways. An http or https address goes to the browser. A well-formed
// address with another scheme is refused, with a log line of its own. An address that cannot be
// parsed, or an empty one, gives a general toast while the details go to the log.
TEST_F(WebViewPageTest, OpenInBrowserHandsOnlyWebAddressesToTheBrowser)
{
    struct Case {
        const char *url;
        bool opened;
        const char *toast;
        bool logged;
        bool reasonLogged = false; // the parser's own words go to the log, never to the toast
    };
    const Case cases[] = {
        { "https://web.zorvik.example/xy/yhxy.html", true, "已在浏览器中打开", false },
        { "http://127.0.0.1:8080/a?b=c", true, "已在浏览器中打开", false },
        { "javascript:alert(1)", false, "无法打开链接，请使用外部浏览器打开", true },
        { "file:///etc/passwd", false, "无法打开链接，请使用外部浏览器打开", true },
        { "mailto:someone@example.com", false, "无法打开链接，请使用外部浏览器打开", true },
        { "http://exa mple.com/", false, "打开链接失败: 链接地址无效", false, true },
        { "", false, "打开链接失败: 链接地址无效", false, true },
    };
    qint64 start = 1'700'000'000'000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        start += 60'000; // apart from the previous case's toast
        // The clock is fixed for one case only and each case gets a later time, so the toasts of
        // two cases never share a moment.
        fw::ScopedManualClock manual(start);
        browser.opened.clear();
        LogCapture log(QStringLiteral("WebViewPage"));
        WebViewPage *page = open(QString::fromUtf8(c.url), QStringLiteral("链接详情"));
        ASSERT_NE(page, nullptr);
        // Opening the page can write log lines of its own, for example for the file address. They
        // are dropped so that only those caused by the click are counted.
        log.lines.clear();
        page->browserAction()->click();
        testsupport::spinEvents(0);

        EXPECT_EQ(browser.opened.size(), c.opened ? 1 : 0);
        const QStringList toasts = toastMessages();
        ASSERT_EQ(toasts.size(), 1) << toasts.join('|').toStdString();
        EXPECT_EQ(toasts.first(), QString::fromUtf8(c.toast));
        EXPECT_EQ(log.countContaining(QStringLiteral("已拒绝在浏览器中打开非 http(s) 地址: ")), c.logged ? 1 : 0);
        EXPECT_EQ(log.countContaining(QStringLiteral("打开链接失败: ")), c.reasonLogged ? 1 : 0);
        // Qt describes parse errors in English, so a Latin letter in the toast would mean that
        // such a text had reached the user.
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        EXPECT_FALSE(toasts.first().contains(latin))
            << "the toast is the app's Chinese: " << toasts.first().toStdString();
        EXPECT_EQ(nav().currentPage(), page) << "the page stays open";
        // Toasts left on the layer would be counted again in the next case, which expects exactly
        // one.
        for (QWidget *toast : window->toastLayer()->toasts())
            delete toast;
    }
}

// The factory is enabled, so a missing engine switch cannot explain the missing view. The log line
// confirms that the address itself was refused.
TEST_F(WebViewPageTest, AnAddressThatIsNotAWebPageIsNeverLoaded)
{
    fw::WebViewFactory::setEnabled(true);
    LogCapture log(QStringLiteral("WebViewPage"));
    WebViewPage *page = open(QStringLiteral("file:///etc/passwd"), QStringLiteral("链接详情"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->webViewController(), nullptr) << "no view is made for it";
    EXPECT_EQ(page->loadingOverlay(), nullptr);
    EXPECT_EQ(log.countContaining(QStringLiteral("已拒绝打开非 http(s) 地址: file:///etc/passwd")), 1);
    ASSERT_NE(page->fallbackPanel(), nullptr);
    // The panel offers no button here, since the browser action refuses the same address.
    EXPECT_EQ(page->fallbackPanel()->findChild<QAbstractButton *>(QStringLiteral("fallbackOpenButton")), nullptr);
}

// The bar is 200 pixels wide, so each percent fills 2 pixels: 45 gives 90. Values outside 0 to 100
// are clamped before they are shown, so 150 reads "100%" and -5 reads "0%".
TEST(WebLoadingOverlayTest, TheBarAndTheFigureFollowTheProgress)
{
    WebLoadingOverlay overlay;
    overlay.resize(400, 400);
    overlay.show();
    testsupport::spinEvents(0);
    EXPECT_EQ(overlay.barRect().size(), QSize(200, 4));
    const struct {
        int set;
        int shown;
        int filled;
    } cases[] = { { 0, 0, 0 }, { 45, 45, 90 }, { 100, 100, 200 }, { 150, 100, 200 }, { -5, 0, 0 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.set);
        overlay.setProgress(c.set);
        EXPECT_EQ(overlay.progress(), c.shown);
        EXPECT_EQ(overlay.percentText(), QStringLiteral("%1%").arg(c.shown));
        EXPECT_EQ(overlay.filledWidth(), c.filled);
    }
    // 45 % paints the primary end of the gradient at the left and leaves the right of the bar unfilled.
    overlay.setProgress(45);
    // The bar's rectangle is in widget coordinates and is used directly as pixel positions, which
    // matches at a device pixel ratio of 1.
    const QImage shot = overlay.grab().toImage();
    const QRect bar = overlay.barRect();
    // Both samples lie two pixels inside the bar's ends. With 90 of 200 pixels filled, the left
    // one falls on the gradient and the right one on the bare track.
    const QColor left = shot.pixelColor(bar.left() + 2, bar.center().y());
    const QColor right = shot.pixelColor(bar.right() - 2, bar.center().y());
    const QColor primary = DesignTokens::primary();
    // The three channel differences are added up and may reach 59, because the sample already lies
    // a little way into the gradient.
    EXPECT_LT(
        qAbs(left.red() - primary.red()) + qAbs(left.green() - primary.green()) + qAbs(left.blue() - primary.blue()),
        60);
    EXPECT_GT(right.lightness(), left.lightness() + 40) << "the unfilled track is paler";
}

} // namespace
