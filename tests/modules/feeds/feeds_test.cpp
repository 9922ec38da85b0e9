/*
 * Checks the feeds tab of the home screen: banners, announcements, entry tiles, the quote card and
 * the logo's tap effects. Tests that need the whole screen serve their replies first and then open
 * the app, because the page starts loading as soon as it opens. Others build a controller, a
 * carousel or a card directly and feed it by hand. Anything timed in those runs on a scoped manual
 * clock, while network results are awaited with waitUntil. Navigation is judged by the route
 * reached after a click, followed by a return to home.
 */
#include "modules/home/home_fixture.h"

#include "config/routes.h"
#include "design/app_icon.h"
#include "design/icons.h"
#include "framework/clock.h"
#include "global/services/speech_playback.h"
#include "modules/feeds/feeds_controller.h"
#include "modules/feeds/feeds_page.h"
#include "modules/feeds/views/bottom_announcement_list.h"
#include "modules/feeds/views/daily_inspiration_card.h"
#include "modules/feeds/views/discover_tile.h"
#include "modules/feeds/views/home_banner_section.h"
#include "modules/feeds/views/king_kong_area.h"
#include "modules/feeds/views/study_dashboard.h"
#include "modules/feeds/views/tools_section.h"
#include "modules/home/home_controller.h"
#include "modules/home/home_page.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"
#include "modules/webview/web_view_page.h"
#include "support/images.h"

#include <QAbstractButton>

using testsupport::Response;
using testsupport::spinEvents;
using testsupport::waitUntil;

namespace {

/// Records what the quote card asks the speech road to say.
class RecordingSpeech : public SpeechPlayback {
public:
    // Text and language of each speak() call, in call order. The other methods leave no trace here
    // and finish at once, so a caller that awaits them is never held up.
    QList<std::pair<QString, QString>> spoken;
    QCoro::Task<bool> speak(QString text, QString language, std::optional<double>) override
    {
        spoken.append({text, language});
        co_return true;
    }
    QCoro::Task<bool> waitForCompletion(qint64) override { co_return true; }
    QCoro::Task<> stop() override { co_return; }
    QCoro::Task<> pause() override { co_return; }
    QCoro::Task<> resume() override { co_return; }
    QCoro::Task<bool> preloadAudio(QString, QString, std::optional<QString>, std::optional<double>) override
    {
        co_return true;
    }
    double rate() const override { return 0; }
    QCoro::Task<bool> setRate(double) override { co_return true; }
    QCoro::Task<bool> setPlaybackSpeed(double) override { co_return true; }
    TtsState ttsState() const override { return TtsState::stopped; }
    std::optional<TtsEngineType> engineType() const override { return std::nullopt; }
    QCoro::Task<bool> isOfflineModelReady(QString) override { co_return false; }
};

// Opens the feeds tab inside the real home page and offers shortcuts to its controller, its tiles
// and its routes.
class FeedsTest : public HomeFixture {
protected:
    FeedsPage *openFeeds(QSize size = QSize(420, 760))
    {
        openApp(Routes::home, size);
        auto *home = currentPage<HomePage>();
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        // On failure a null pointer goes back, so callers check the result themselves.
        EXPECT_NE(home, nullptr);
        return home ? qobject_cast<FeedsPage *>(home->tabPage(0)) : nullptr;
    }

    // Null while no controller is registered, which is why the waits below test feeds() before
    // reading from it.
    FeedsController *feeds() const { return fw::Container::instance().tryFind<FeedsController>(); }

    void serveBanners(const QByteArray &body) { server->on("POST", QStringLiteral("/api/banners/active"), Response::json(body)); }

    template <typename T>
    T *find(QWidget *root) const
    {
        return root->findChild<T *>();
    }

    static DiscoverTile *tileTitled(QWidget *root, const QString &title)
    {
        // Gives the first tile with exactly this title, or null when there is none.
        for (DiscoverTile *tile : root->findChildren<DiscoverTile *>())
            if (tile->title() == title)
                return tile;
        return nullptr;
    }

    /// Clicks `button`, then returns the route it led to and goes back home.
    QString routeAfterClick(QAbstractButton *button)
    {
        button->click();
        spinEvents(0);
        const QString route = nav().currentRoute();
        // A click that only switches tabs leaves the route at home, and then there is nothing to
        // go back from.
        if (route != Routes::home) {
            nav().back();
            spinEvents(0);
        }
        return route;
    }
};

TEST_F(FeedsTest, BannersLoadIntoTheCarousel)
{
    server->on("GET", QStringLiteral("/img/a.png"), Response::png(testsupport::pngBytes(Qt::red, QSize(320, 180))));
    // The first banner has a full address on the fake server and the second a bare path, so both
    // forms of picture address are covered.
    serveBanners(QByteArray(R"({"code":2000,"data":[{"id":"a","title":"春季","imageUrl":")") +
                 server->baseUrl().toUtf8() +
                 R"(/img/a.png","linkUrl":"/radio"},{"id":"b","imageUrl":"/img/missing.png","linkUrl":""}]})");
    FeedsPage *page = openFeeds();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([page] { return page->bannerSection()->shown() == HomeBannerSection::Shown::banners; }));
    BannerWidget *carousel = page->bannerSection()->bannerWidget();
    EXPECT_EQ(carousel->bannerCount(), 2);
    // Pages are numbered far beyond the number of banners, and the remainder picks the banner:
    // with two banners, page 9999 shows 9999 % 2 = 1. Starting at a high page leaves room to swipe
    // back from the first one shown.
    EXPECT_EQ(carousel->currentPage(), BannerWidget::initialPage);
    EXPECT_EQ(carousel->realIndex(carousel->currentPage()), 0);
    EXPECT_EQ(carousel->realIndex(9999), 1); // one page back from the first shown
    EXPECT_TRUE(carousel->isAutoAdvancing());
    EXPECT_TRUE(waitUntil([carousel] { return carousel->imageState(0) == BannerWidget::ImageState::loaded; }));
    // A picture the server does not have shows the placeholder.
    EXPECT_TRUE(waitUntil([carousel] { return carousel->imageState(1) == BannerWidget::ImageState::failed; }))
        << int(carousel->imageState(1));
    // Opening the page must ask for the banners once, not once for each widget that shows them.
    EXPECT_EQ(server->requestCount("POST", QStringLiteral("/api/banners/active")), 1);
    screenshot(QStringLiteral("feeds_banners"));
}

TEST_F(FeedsTest, AFailedBannerPictureShowsTheImageNotSupportedSymbol)
{
    openFeeds();
    fw::ObservableList<BannerModel> banners;
    BannerModel missing;
    missing.imageUrl = server->baseUrl() + QStringLiteral("/img/missing.png");
    banners.set({ missing });
    // The carousel keeps following the list it is given, so the list is declared first and
    // outlives it.
    BannerWidget carousel(banners);
    carousel.resize(400, 200);
    carousel.show();
    ASSERT_TRUE(waitUntil([&] { return carousel.imageState(0) == BannerWidget::ImageState::failed; }));
    // One fixed pixel format, so that the colours read below can be compared as plain numbers.
    const QImage shown = carousel.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The symbol's pixels: those near the centre that differ from the block around them.
    const QPoint centre = QRect(QPoint(0, 0), carousel.size()).center();
    // A sample of the plain background. The 48 px box reaches 24 px left of the centre, or 32 px
    // with the largest shift tried below, so a point 40 px away is clear of the symbol.
    const QRgb block = shown.pixel(centre - QPoint(40, 0));
    // Each candidate drawn alone into a 48 px box, laid over the shot where it fits best.
    const auto overlap = [&](IconName icon) {
        QImage mask(48, 48, QImage::Format_ARGB32);
        mask.fill(Qt::transparent);
        QPainter painter(&mask);
        AppIcon::paint(painter, icon, QRectF(0, 0, 48, 48), Qt::black);
        painter.end();
        double best = 0;
        // Tries 17 × 17 shifts, up to 8 px each way, so a symbol that is not exactly centred still
        // finds its best fit.
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx) {
                const QPoint origin = centre - QPoint(24, 24) + QPoint(dx, dy);
                int both = 0, either = 0;
                for (int y = 0; y < 48; ++y)
                    for (int x = 0; x < 48; ++x) {
                        // Faint pixels on the smoothed edge of the mask are left out, whereas in
                        // the shot the slightest difference from the background counts. That is
                        // one reason why the score is not expected to reach 1.
                        const bool inMask = qAlpha(mask.pixel(x, y)) > 128;
                        const bool inShot = shown.pixel(origin + QPoint(x, y)) != block;
                        both += inMask && inShot;
                        either += inMask || inShot;
                    }
                // The check for zero avoids a division when neither image has a pixel in the box.
                best = std::max(best, either ? double(both) / either : 0.0);
            }
        return best;
    };
    const double expected = overlap(Icons::image_not_supported);
    EXPECT_GT(expected, 0.8);
    // A good score alone could come from a similar outline, so the right symbol must also beat the
    // broken-image one by a clear margin.
    EXPECT_GT(expected, overlap(Icons::broken_image) + 0.2);
}

TEST_F(FeedsTest, UnusableBannerAnswersKeepTheGreetingCard)
{
    // In order: a server error, a body that is not JSON, an object where a list is expected, and a
    // list whose banner has a number as its id.
    const Response answers[] = {
        Response::json(500, R"({"code":500})"),
        Response::text("<html>gateway</html>"),
        Response::json(R"({"code":2000,"data":{"id":"a"}})"),
        Response::json(R"({"code":2000,"data":[{"id":7}]})"), // a malformed banner fails the decoding
    };
    for (const Response &answer : answers) {
        server->on("POST", QStringLiteral("/api/banners/active"), answer);
        // A new controller for each answer, so an empty list is the result of this load and not
        // left over from the one before.
        FeedsController controller;
        runTask(controller.loadBanners());
        EXPECT_TRUE(controller.banners.isEmpty());
        // The loading flag must drop after a failure too; if it stayed up, the wait for the page
        // below would never end.
        EXPECT_FALSE(controller.isLoadingBanners.value());
    }
    // The last answer registered, the malformed banner, is still being served when the page opens.
    FeedsPage *page = openFeeds();
    ASSERT_NE(page, nullptr);
    // The greeting might also be showing while the banners are still on their way, so the check
    // waits until the load has ended.
    ASSERT_TRUE(waitUntil([this] { return feeds() && !feeds()->isLoadingBanners.value() && feeds()->announcementsLoaded; }));
    EXPECT_EQ(page->bannerSection()->shown(), HomeBannerSection::Shown::greeting);
}

TEST_F(FeedsTest, BannerTapsOpenRoutesAndWebPagesOnly)
{
    openFeeds();
    fw::ObservableList<BannerModel> banners;
    auto banner = [](std::optional<QString> link, std::optional<QString> title) {
        BannerModel b;
        b.linkUrl = std::move(link);
        b.title = std::move(title);
        return b;
    };
    // handleTap() below takes positions in this list: 0 a route, 1 and 2 web pages with and
    // without a title, 3 an empty link, 4 a script address, 5 and 6 developer pages.
    banners.set({banner(QStringLiteral("/radio"), {}), banner(QStringLiteral("  https://news.test/a  "), QStringLiteral("春季活动")),
                 banner(QStringLiteral("https://news.test/b"), {}), banner(QString(), {}),
                 banner(QStringLiteral("javascript:alert(1)"), {}), banner(QStringLiteral("/dev"), {}),
                 banner(QStringLiteral("/dev/log?filePath=/etc/passwd"), {})});
    BannerWidget carousel(banners);

    // The hidden developer pages are never opened from server content.
    for (int hidden : {5, 6}) {
        carousel.handleTap(hidden);
        spinEvents(0);
        EXPECT_EQ(nav().currentRoute(), Routes::home) << hidden;
    }

    carousel.handleTap(0);
    spinEvents(0);
    EXPECT_EQ(nav().currentRoute(), Routes::radio);
    nav().back();
    spinEvents(0);

    carousel.handleTap(1);
    spinEvents(0);
    // Reaching the web page, and not only leaving home, shows that the link was taken as a web
    // address in spite of the blanks around it.
    auto *web = currentPage<WebViewPage>();
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->url, QStringLiteral("https://news.test/a")); // trimmed before it is opened
    EXPECT_EQ(web->title, QStringLiteral("春季活动"));
    nav().back();
    spinEvents(0);

    carousel.handleTap(2);
    spinEvents(0);
    ASSERT_NE(currentPage<WebViewPage>(), nullptr);
    // A banner without a title gets this general one.
    EXPECT_EQ(currentPage<WebViewPage>()->title, QStringLiteral("查看详情"));
    nav().back();
    spinEvents(0);

    carousel.handleTap(3); // no link: nothing
    spinEvents(0);
    EXPECT_EQ(nav().currentRoute(), Routes::home);

    carousel.handleTap(4); // not a web address: a route name, which the table does not know
    spinEvents(0);
    // The script text ends up on the page for unknown routes. The second check makes sure that it
    // was not handed to a web view.
    EXPECT_EQ(nav().currentName(), Routes::notFound);
    EXPECT_EQ(currentPage<WebViewPage>(), nullptr);
}

TEST_F(FeedsTest, AnnouncementPanelShowsFourAndOpensTheEncodedId)
{
    Json records = Json::array();
    // Seven records are more than the panel shows, and the first id holds "/" and "?", which would
    // change the meaning of a route if they were put into it as they are.
    for (int i = 0; i < 7; ++i) {
        Json r = Json::object();
        r["modelId"] = i == 0 ? std::string("a/b?c") : std::to_string(i);
        r["title"] = "公告 " + std::to_string(i);
        r["content"] = "## 标题\n- 内容";
        records.push_back(r);
    }
    Json page = Json::object();
    page["records"] = records;
    // This reply is the bare page object, without the `code` and `data` wrapper that the banner
    // replies have.
    server->on("POST", QStringLiteral("/api/announcements/page"), Response::json(QByteArray::fromStdString(page.dump())));
    server->on("POST", QStringLiteral("/api/announcements/modelId"), Response::json(R"({"modelId":"a/b?c","title":"T"})"));

    FeedsPage *feedsPage = openFeeds();
    ASSERT_NE(feedsPage, nullptr);
    ASSERT_TRUE(waitUntil([this] { return feeds() && feeds()->announcementsLoaded; }));
    // The server here ignores the size asked for and sends seven. The controller keeps them all;
    // holding the display to four is left to the panel.
    EXPECT_EQ(feeds()->announcements.size(), 7);
    // The summary is the content without its heading and list marks, with the line break turned
    // into a space.
    EXPECT_EQ(feeds()->announcements.value().at(0).summary, QStringLiteral("标题 内容"));
    const Json sent = Json::parse(server->requests("POST", QStringLiteral("/api/announcements/page")).at(0).body.toStdString());
    EXPECT_EQ(sent["size"], 4);
    EXPECT_EQ(sent["current"], 1);
    EXPECT_EQ(sent["status"], "published");

    auto *panel = find<BottomAnnouncementList>(feedsPage);
    ASSERT_NE(panel, nullptr);
    spinEvents(0);
    ASSERT_EQ(panel->rows().size(), 4);
    panel->rows().at(0)->click();
    spinEvents(0);
    // "/" becomes %2F and "?" becomes %3F, so the id stays a single path segment and does not
    // start a query.
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/announcementDetail/a%2Fb%3Fc"));
    ASSERT_TRUE(server->waitForRequests(3));
    // The route has already changed, but the detail page's request arrives later, so it is awaited
    // before its body is read.
    ASSERT_TRUE(waitUntil([this] { return server->requestCount("POST", QStringLiteral("/api/announcements/modelId")) == 1; }));
    const Json asked = Json::parse(server->requests("POST", QStringLiteral("/api/announcements/modelId")).at(0).body.toStdString());
    EXPECT_EQ(asked["modelId"], "a/b?c"); // the id arrives whole, not as a path

    // A second load in the same run asks nothing.
    runTask(feeds()->loadAnnouncements());
    // The count is still the one from opening the page, so the second call returned without a
    // request.
    EXPECT_EQ(server->requestCount("POST", QStringLiteral("/api/announcements/page")), 1);
}

TEST_F(FeedsTest, EveryEntryOpensItsRouteOrTab)
{
    FeedsPage *page = openFeeds();
    ASSERT_NE(page, nullptr);
    auto *home = fw::Container::instance().tryFind<HomeController>();
    ASSERT_NE(home, nullptr);

    // One tile and where it leads: either `route` is set, or it is empty and `tab` says which tab
    // must be current afterwards. For entries with a route, `tab` is not looked at.
    struct Entry {
        const char *title;
        QString route; ///< empty: a tab switch instead
        int tab;
    };
    // The test starts signed out, so the translator and the wordbook store lead to the login page,
    // which carries the wanted route along in `then`, percent-encoded: "/translate" becomes
    // %2Ftranslate.
    const Entry entries[] = {
        {"入门", Routes::questMap, 0},          {"词典", {}, 3},
        {"字母", Routes::alphabet, 0},          {"翻译", Routes::login + QStringLiteral("?then=%2Ftranslate"), 0},
        {"拼读", Routes::pronunciation, 0},      {"语法宝典", Routes::grammar, 0},
        {"听力训练", Routes::listeningTraining, 0}, {"俄语阅读", {}, 1},
        {"俄语电台", Routes::radio, 0},          {"阅读电子书", Routes::epubReader, 0},
        {"单词游戏", Routes::wordGames, 0},       {"词书商店", Routes::loginThen(Routes::vocabularyStore), 0},
    };
    for (const Entry &e : entries) {
        // Starts each entry from the first tab, so a tab chosen by an earlier entry cannot make a
        // later one pass.
        home->setCurrentTabIndex(0);
        DiscoverTile *tile = tileTitled(page, QString::fromUtf8(e.title));
        ASSERT_NE(tile, nullptr) << e.title;
        const QString route = routeAfterClick(tile);
        if (e.route.isEmpty()) {
            EXPECT_EQ(route, Routes::home) << e.title;
            EXPECT_EQ(home->currentTabIndex.value(), e.tab) << e.title;
        } else {
            EXPECT_EQ(route, e.route) << e.title;
        }
    }
    // The tools push the route of their entry map.
    const auto &maps = ToolsSection::entries();
    // Checked before the loop, because with an empty list the loop would pass without testing
    // anything.
    ASSERT_EQ(maps.size(), 8);
    for (const QVariantMap &map : maps) {
        DiscoverTile *cell = tileTitled(page, map.value(QStringLiteral("title")).toString());
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(routeAfterClick(cell), map.value(QStringLiteral("route")).toString());
    }
    // Signed in, the store opens directly.
    auth->isLoggedIn.set(true);
    EXPECT_EQ(routeAfterClick(tileTitled(page, QStringLiteral("词书商店"))), Routes::vocabularyStore);
}

TEST_F(FeedsTest, ModeTileSwitchesTabThenMode)
{
    FeedsPage *page = openFeeds();
    ASSERT_NE(page, nullptr);
    auto *vocabulary = fw::Container::instance().tryFind<VocabularyController>();
    ASSERT_NE(vocabulary, nullptr);
    auto *home = fw::Container::instance().tryFind<HomeController>();
    tileTitled(page, QStringLiteral("句子闪卡"))->click();
    EXPECT_EQ(home->currentTabIndex.value(), 2);
    // The tab changes at once but the mode only after a delay, so the old mode must still be in
    // place right after the click.
    EXPECT_EQ(vocabulary->currentMode.value(), LearningMode::traditional); // not yet: 100 ms later
    EXPECT_TRUE(waitUntil([vocabulary] { return vocabulary->currentMode.value() == LearningMode::sentenceFlashcard; }));

    // Without the wordbooks controller the tab still switches and the failure is only logged.
    fw::Container::instance().remove<VocabularyController>({}, true);
    // Capturing starts before the switch, so the delayed failure message cannot be missed. The
    // controller has just been removed, so `vocabulary` must not be used from here on.
    LogCapture log(QStringLiteral("StudyDashboard"));
    home->setCurrentTabIndex(0);
    StudyDashboard::_switchMode(LearningMode::progressive);
    EXPECT_EQ(home->currentTabIndex.value(), 2);
    // Waits for the message, since the failure happens in the delayed part; the tab has already
    // switched by then.
    EXPECT_TRUE(waitUntil([&log] { return log.countStartingWith(QStringLiteral("选择学习模式失败: ")) == 1; }));
    EXPECT_TRUE(toastMessages().isEmpty());
}

TEST_F(FeedsTest, QuoteCardSpeaksTheRerororText)
{
    // Shared with the card, so the test can still read what was recorded after handing it over.
    auto speech = std::make_shared<RecordingSpeech>();
    DailyInspirationCard card(DailyQuote{QStringLiteral("托尔斯泰"), QStringLiteral("Сильные люди всегда просты."),
                                         QStringLiteral("强者总是简单朴实的。")},
                              speech);
    card.resize(400, 220);
    // The point is relative to the card and lies well inside its 400 × 220 area.
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(200, 100));
    spinEvents(0);
    ASSERT_EQ(speech->spoken.size(), 1);
    EXPECT_EQ(speech->spoken.at(0).first, QStringLiteral("Сильные люди всегда просты."));
    EXPECT_EQ(speech->spoken.at(0).second, QStringLiteral("ru-RU"));
    // The quotation marks belong to the label alone; the text spoken above is without them.
    EXPECT_EQ(card.textLabel()->text(), QStringLiteral("“Сильные люди всегда просты.”"));
}

TEST_F(FeedsTest, LogoTapsPickTheirEffect)
{
    openFeeds();
    // Stands in for the real clock until the end of the test and is set up before the controllers,
    // so their tap timing follows advance().
    fw::ScopedManualClock clock;
    FeedsController controller;
    controller.handleLogoTap();
    // With no further tap within 300 ms, the tap counts as a single one.
    clock.clock.advance(300);
    EXPECT_EQ(controller.triggeredEffects(), QStringList{QStringLiteral("heartRain")});

    // Taps at 0, 200 and 400 ms. The second comes soon enough that the single-tap effect does not
    // appear in the list, and the third adds the fireworks to the effect of the second.
    FeedsController twice;
    twice.handleLogoTap();
    clock.clock.advance(200);
    twice.handleLogoTap();
    clock.clock.advance(200);
    twice.handleLogoTap(); // third quick tap: fireworks
    clock.clock.advance(1000);
    EXPECT_EQ(twice.triggeredEffects(), (QStringList{QStringLiteral("snowRain"), QStringLiteral("fireworks")}));

    FeedsController five;
    // Taps 1500 ms apart are too slow to form a double tap, so each gives its own heart rain. The
    // running count still reaches five, and the extra effect comes once on top of them.
    for (int i = 0; i < 5; ++i) {
        five.handleLogoTap();
        clock.clock.advance(1500);
    }
    EXPECT_EQ(five.triggeredEffects().count(QStringLiteral("easterEgg")), 1);
    EXPECT_EQ(five.triggeredEffects().count(QStringLiteral("heartRain")), 5);
}

} // namespace

TEST_F(FeedsTest, CarouselTurnsEveryFiveSecondsAndCopesWithOneBannerAndAShrinkingList)
{
    // In place before the carousel is built, so that its turning follows this clock and five
    // seconds need not be waited out.
    fw::ScopedManualClock time;
    fw::ObservableList<BannerModel> banners;
    auto named = [](const QString &id) {
        BannerModel b;
        b.id = id;
        return b;
    };
    banners.set({named(QStringLiteral("a")), named(QStringLiteral("b")), named(QStringLiteral("c"))});
    BannerWidget carousel(banners);
    carousel.resize(640, 360);
    carousel.show();
    spinEvents(0);
    // Three banners are on show, so the carousel turns by itself from the start; the later check
    // for a stop relies on this.
    ASSERT_TRUE(carousel.isAutoAdvancing());
    time.clock.advance(BannerWidget::advanceIntervalMs);
    spinEvents(0);
    // One interval turns exactly one page.
    EXPECT_EQ(carousel.currentPage(), BannerWidget::initialPage + 1);
    EXPECT_EQ(carousel.realIndex(carousel.currentPage()), (BannerWidget::initialPage + 1) % 3);

    // The list shrinks to one: the page shown is still a real banner and the turning stops.
    banners.set({named(QStringLiteral("only"))});
    spinEvents(0);
    EXPECT_EQ(carousel.bannerCount(), 1);
    // The page number stays high, but with a single banner any page has remainder 0, so it still
    // points at an existing entry.
    EXPECT_EQ(carousel.realIndex(carousel.currentPage()), 0);
    // The stop is allowed to take until the next turn is due, so one interval goes by before it is
    // checked.
    time.clock.advance(BannerWidget::advanceIntervalMs);
    spinEvents(0);
    EXPECT_FALSE(carousel.isAutoAdvancing());
    // Read only after the turning has stopped, so this is the page that has to hold through the
    // three further intervals.
    const int page = carousel.currentPage();
    time.clock.advance(3 * BannerWidget::advanceIntervalMs);
    spinEvents(0);
    EXPECT_EQ(carousel.currentPage(), page);
    // Still swipeable by hand.
    carousel.animateToPage(page + 1);
    spinEvents(0);
    EXPECT_EQ(carousel.currentPage(), page + 1);
    EXPECT_EQ(carousel.realIndex(carousel.currentPage()), 0);
}
