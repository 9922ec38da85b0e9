/*
 * Checks the route table first as plain data, then by opening each entry in a running app, and
 * covers the locations the table does not hold. Those end on the not-found page, which either
 * shows its own view with ways back or, for a deep link, hands the link to a handler and shows a
 * redirecting view. The deep-link tests install a recording handler through DeepLinkHook that
 * reports to a record in the running test. Navigation finishes in the event loop, so the tests
 * wait for a page name before they look at the page.
 */
#include "routes_fixture.h"

#include "app_pages.h"
#include "config/routes.h"
#include "support/log_capture.h"
#include "widgets/not_found_page.h"
#include "widgets/pill_button.h"

#include <QImage>
#include <QLabel>
#include <QSet>
#include <QStackedWidget>
#include <QTest>

using testsupport::spinEvents;
using testsupport::waitUntil;

namespace {

/// A location that opens `name`: path parameters get a sample value.
QString sampleLocation(QString name)
{
    // The pattern takes a colon and the letters after it, so "/pronunciation/rule/:id" becomes
    // "/pronunciation/rule/42", and a name without a parameter comes back unchanged.
    static const QRegularExpression parameter(QStringLiteral(":[A-Za-z]+"));
    return name.replace(parameter, QStringLiteral("42"));
}

} // namespace

class RouteTableTest : public RoutesFixture {};

TEST_F(RouteTableTest, HoldsTheSixtyTwoNamedRoutesOnce)
{
    const auto &pages = AppPages::pages();
    // A route added to or removed from the table changes this number and the one for the set
    // below. The size is asserted first, so first() and last() are never called on an empty list.
    ASSERT_EQ(pages.size(), 62);
    QSet<QString> names;
    for (const fw::RoutePage &page : pages) {
        EXPECT_TRUE(page.name.startsWith(QLatin1Char('/'))) << page.name.toStdString();
        EXPECT_TRUE(bool(page.page)) << page.name.toStdString();
        names.insert(page.name);
    }
    // A repeated name would be folded by the set and leave it smaller than the list.
    EXPECT_EQ(names.size(), 62);
    EXPECT_EQ(pages.first().name, Routes::splash);
    EXPECT_EQ(pages.last().name, Routes::pastActivityRecords);
    // The not-found page is reached by failing to match, so it has no entry of its own.
    EXPECT_FALSE(names.contains(Routes::notFound));
}

TEST_F(RouteTableTest, EveryRouteOpensAndCloses)
{
    auth->isLoggedIn.set(true); // so the guarded route opens its own page
    startApp();
    replaceAll(Routes::completeInfo);
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::completeInfo; }));
    app->window()->show();

    // Each round pushes one page over the same base page and must end on that base again, so a
    // page that does not leave disturbs the rounds after it.
    for (const fw::RoutePage &page : AppPages::pages()) {
        const QString name = page.name;
        SCOPED_TRACE(name.toStdString());
        push(sampleLocation(name));
        if (name == Routes::epubReaderView) {
            // The reader needs its book: opened without one it says so and leaves by itself.
            ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::completeInfo; }, 3000));
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return nav().currentName() == name; }, 3000));
        QWidget *current = nav().currentPage();
        ASSERT_NE(current, nullptr);
        // The navigator's idea of the current page and the widget the window really shows are kept
        // apart, so both are compared.
        EXPECT_EQ(app->window()->routeHost()->currentWidget(), current);
        spinEvents(20); // first frame, controllers' onReady
        EXPECT_EQ(nav().currentName(), name) << "the page navigated away on its own";
        // The pointer turns null when the widget is destroyed. That may happen after the pop, in
        // the event loop, hence the wait on it; `current` must not be used once back() has run.
        QPointer<QWidget> guard(current);
        ASSERT_TRUE(nav().back());
        ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::completeInfo; }));
        ASSERT_TRUE(waitUntil([&] { return guard.isNull(); })) << "the popped page stays alive";
    }
    // No round may leave a page behind on the stack.
    EXPECT_EQ(nav().stackNames(), QStringList{Routes::completeInfo});
}

TEST_F(RouteTableTest, StartsAtTheSplashInTheZorvikWindow)
{
    startApp();
    EXPECT_EQ(app->window()->windowTitle(), QStringLiteral("Zorvik"));
    // value(0) gives an empty string for an empty stack, so a missing splash fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(nav().stackNames().value(0), Routes::splash);
    app->start(); // a second start changes nothing
    EXPECT_EQ(nav().stackNames().value(0), Routes::splash);
}

TEST_F(RouteTableTest, UnknownLocationOpensTheNotFoundPage)
{
    startApp();
    replaceAll(QStringLiteral("/no-such-page?x=1"));
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::notFound; }));
    // The page name changes to the not-found one, but the route keeps the requested location with
    // its query.
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/no-such-page?x=1"));
    auto *page = qobject_cast<NotFoundPage *>(nav().currentPage());
    ASSERT_NE(page, nullptr);
    spinEvents(10);
    EXPECT_TRUE(page->showsNotFoundView());
    EXPECT_FALSE(page->isHandlingDeepLink());

    // Nothing beneath: "返回上一页" makes the home page the only page.
    auto *back = page->findChild<PillButton *>(QStringLiteral("backButton"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), QStringLiteral("返回上一页"));
    back->click();
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::home; }));
    EXPECT_EQ(nav().stackNames(), QStringList{Routes::home});
}

// The error icon and the home button's icon come from the icon font and follow the theme.
TEST_F(RouteTableTest, NotFoundPageIconsFollowTheTheme)
{
    startApp();
    replaceAll(QStringLiteral("/no-such-page"));
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::notFound; }));
    auto *page = qobject_cast<NotFoundPage *>(nav().currentPage());
    ASSERT_NE(page, nullptr);
    auto *icon = page->findChild<QLabel *>(QStringLiteral("notFoundIcon"));
    ASSERT_NE(icon, nullptr);
    QList<QRgb> inks;
    for (const bool dark : {false, true}) {
        // The theme is switched on the open page, so the icon has to be redrawn in place; the
        // short spin gives it time.
        setDark(dark);
        spinEvents(10);
        const QImage image = icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << dark;
        int opaque = 0;
        QRgb ink = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Pixels with an alpha above 100 count as drawn, which leaves out the faint edge.
                // Forcing the alpha to full lets the colour be compared with an opaque one even if
                // the last such pixel is partly transparent.
                if (qAlpha(image.pixel(x, y)) > 100) {
                    ++opaque;
                    ink = image.pixel(x, y) | 0xFF000000u;
                }
            }
        }
        // A disc with an exclamation mark: most of an 80 px square, with a hole.
        EXPECT_GT(opaque, 80 * 80 / 3) << dark;
        // The bounds are 2133 and 4800 of 6400 pixels. A full disc 80 px wide would cover about
        // 5027, so the upper bound also fails a disc without its hole, and a blank icon fails the
        // lower one.
        EXPECT_LT(opaque, 80 * 80 * 3 / 4) << dark;
        inks << ink;
        if (!dark) { // the light page's own greys
            EXPECT_EQ(ink, 0xFFBDBDBDu);
            const auto colourOf = [page](const QString &text) {
                for (QLabel *label : page->findChildren<QLabel *>())
                    if (label->text() == text)
                        return label->palette().color(QPalette::WindowText).rgba();
                // Zero matches neither expected grey, so a label that is not found fails the check
                // as a wrong colour would.
                return QRgb(0);
            };
            EXPECT_EQ(colourOf(QStringLiteral("页面未找到")), 0xFF424242u);
            EXPECT_EQ(colourOf(QStringLiteral("抱歉，您访问的页面不存在")), 0xFF757575u);
        }
        screenshot(QStringLiteral("routes"), dark ? QStringLiteral("not_found_dark") : QStringLiteral("not_found_light"),
                   app->window());
    }
    EXPECT_NE(inks.value(0), inks.value(1)) << "the icon keeps its light colour in dark mode";
}

TEST_F(RouteTableTest, NotFoundBackReturnsToThePageBeneath)
{
    startApp();
    replaceAll(Routes::home);
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::home; }));
    push(QStringLiteral("/missing"));
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::notFound; }));
    // With home beneath, going back uncovers it; with nothing beneath, the back button in the test
    // of the unknown location has to open home instead.
    NotFoundPage::goBack();
    ASSERT_TRUE(waitUntil([] { return nav().stackNames() == QStringList{Routes::home}; }));

    push(QStringLiteral("/missing"));
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::notFound; }));
    auto *home = nav().currentPage()->findChild<PillButton *>(QStringLiteral("homeButton"));
    ASSERT_NE(home, nullptr);
    home->click();
    // The home button must end with a single home on the stack, not a second one above the first.
    ASSERT_TRUE(waitUntil([] { return nav().stackNames() == QStringList{Routes::home}; }));
}

namespace {

// What the handler saw and whether it should fail; each test keeps its own on the stack.
struct DeepLinkCalls {
    QStringList links;
    bool fail = false;
};

// Lets the free function below reach the running test's record. It must be set before a link can
// arrive, and each test clears it at the end because the record dies with the test.
DeepLinkCalls *calls = nullptr;

QCoro::Task<> recordLink(QString link)
{
    // The link is noted before the throw, so failed calls are counted too. The exception stays in
    // the task and surfaces where the task is awaited.
    calls->links << link;
    if (calls->fail)
        throw std::runtime_error("no route for link");
    co_return;
}

} // namespace

TEST_F(RouteTableTest, DeepLinkRouteIsHandedToTheDeepLinkService)
{
    DeepLinkCalls record;
    calls = &record;
    // The handler is a factory that returns the function to call. It is installed before the app
    // starts, so it is there for the first navigation.
    DeepLinkHook::setHandler([] { return std::function<QCoro::Task<>(QString)>(&recordLink); });
    LogCapture log;
    startApp();

    const QString link = QStringLiteral("zorvik://dictionary?q=слово");
    replaceAll(link);
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::notFound; }));
    auto *page = qobject_cast<NotFoundPage *>(nav().currentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return record.links.size() == 2; }));
    // Both roads: the routing callback and the not-found page's fall-back.
    EXPECT_EQ(record.links, (QStringList{link, link}));
    EXPECT_TRUE(log.tagAndMessageContain(QStringLiteral("App: 检测到深度链接路由: ") + link));
    EXPECT_TRUE(log.tagAndMessageContain(QStringLiteral("NotFoundPage: 备用方案：在404页面检测到深度链接: ") + link));
    // A link that was handled leaves the redirecting view up; only a failure brings the not-found
    // view back.
    EXPECT_TRUE(page->isHandlingDeepLink());
    EXPECT_FALSE(page->showsNotFoundView());
    calls = nullptr;
}

TEST_F(RouteTableTest, FailingDeepLinkBringsTheNotFoundViewBack)
{
    DeepLinkCalls record;
    record.fail = true;
    calls = &record;
    DeepLinkHook::setHandler([] { return std::function<QCoro::Task<>(QString)>(&recordLink); });
    LogCapture log;
    startApp();

    // A second scheme that is also taken for a deep link: the handler receives it twice, like the
    // first.
    replaceAll(QStringLiteral("reroror://register?code=7"));
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::notFound; }));
    auto *page = qobject_cast<NotFoundPage *>(nav().currentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return record.links.size() == 2; }));
    // The calls are recorded before they fail, so the page needs a little more time to take in the
    // failure and change its view.
    spinEvents(10);
    EXPECT_TRUE(page->showsNotFoundView());
    EXPECT_FALSE(page->isHandlingDeepLink());
    // Each of the two callers catches the exception itself and logs it under its own tag.
    EXPECT_TRUE(log.tagAndMessageContain(QStringLiteral("App: 处理深度链接失败: no route for link")));
    EXPECT_TRUE(log.tagAndMessageContain(QStringLiteral("NotFoundPage: 处理深度链接失败: no route for link")));
    calls = nullptr;
}

TEST_F(RouteTableTest, DeepLinkPrefixIsCaseSensitiveAndOptional)
{
    DeepLinkCalls record;
    calls = &record;
    DeepLinkHook::setHandler([] { return std::function<QCoro::Task<>(QString)>(&recordLink); });
    startApp();
    // The capital letter makes this an ordinary unknown location: the handler is not called and
    // the not-found view shows at once.
    replaceAll(QStringLiteral("Zorvik://dictionary"));
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::notFound; }));
    spinEvents(20);
    EXPECT_TRUE(record.links.isEmpty());
    EXPECT_TRUE(qobject_cast<NotFoundPage *>(nav().currentPage())->showsNotFoundView());

    // Without a deep-link service the redirecting view stays.
    DeepLinkHook::setHandler({});
    replaceAll(QStringLiteral("zorvik://dictionary"));
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::notFound; }));
    spinEvents(20);
    auto *page = qobject_cast<NotFoundPage *>(nav().currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->showsNotFoundView());
    // Still empty after both halves, so the removed handler was not called for the second link
    // either.
    EXPECT_TRUE(record.links.isEmpty());
    calls = nullptr;
}

TEST_F(RouteTableTest, CompleteInfoIsAPlainPageWithItsText)
{
    startApp();
    replaceAll(Routes::completeInfo);
    ASSERT_TRUE(waitUntil([] { return nav().currentName() == Routes::completeInfo; }));
    QStringList texts;
    for (QLabel *label : nav().currentPage()->findChildren<QLabel *>())
        texts << label->text();
    // Comparing the whole list also proves that the page holds exactly one label.
    EXPECT_EQ(texts, QStringList{QStringLiteral("用户信息完善页面 - 待实现")});
}
