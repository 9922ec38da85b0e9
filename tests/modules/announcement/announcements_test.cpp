/*
 * Drives the announcement list and detail pages inside a running app against a scripted server,
 * and checks both what the widgets show and which requests went out. List tests fill a map of page
 * answers before opening the route; the server handler looks up the page number from the request
 * body in that map. Detail tests set one answer for the detail path and watch the unread set in
 * AnnouncementService, which has to be seeded before the page loads. Controller state is awaited
 * first, and events are spun afterwards, so widget checks see the rebuilt page.
 */
#include "modules/home/home_fixture.h"

#include "config/routes.h"
#include "global/services/announcement_service.h"
#include "modules/announcement/announcement_controller.h"
#include "modules/announcement/announcement_page.h"
#include "modules/announcement/detail/announcement_detail_page.h"
#include "modules/announcement/detail/markdown_view.h"
#include "modules/announcement/views/announcement_card.h"
#include "modules/annual_report/annual_report_web_view_page.h"
#include "modules/webview/web_view_page.h"
#include "support/doubles/fake_url_opener.h"
#include "support/images.h"

#include <QAbstractButton>

using testsupport::Request;
using testsupport::Response;
using testsupport::spinEvents;
using testsupport::waitUntil;

namespace {

const QString kPage = QStringLiteral("/api/announcements/page");
const QString kDetail = QStringLiteral("/api/announcements/modelId");

// Builds one page answer with ids first to first + count - 1. The total is 25 whatever the count,
// so pageOf(1, 10) looks like the first of several pages, while pageOf(0, 0) has no records but
// still claims 25.
QByteArray pageOf(int first, int count)
{
    Json records = Json::array();
    for (int i = first; i < first + count; ++i) {
        Json r = Json::object();
        // Goes out as a JSON number, though the controller hands ids on as strings: record 1 is
        // expected back as "1".
        r["modelId"] = i;
        r["title"] = "公告 " + std::to_string(i);
        r["content"] = "**内容** " + std::to_string(i);
        r["createdAt"] = "2025-03-07T09:00:00Z";
        records.push_back(r);
    }
    Json page = Json::object();
    page["records"] = records;
    page["total"] = 25;
    return QByteArray::fromStdString(page.dump());
}

class AnnouncementsTest : public HomeFixture {
protected:
    /// Answers page n with the records the test set for it (empty when none).
    void servePages()
    {
        // The map is read when a request arrives, not when the handler is set. A test can
        // therefore replace a page between two loads without registering the handler again.
        server->onHandler("POST", kPage, [this](const Request &request) {
            const Json body = Json::parse(request.body.toStdString());
            // A body without "current" reads as page 0, which no test fills, so it gets the empty
            // page.
            const int current = body.value("current", 0);
            return pages.contains(current) ? pages.value(current) : Response::json(pageOf(0, 0));
        });
    }

    // Null while no controller is registered, so callers assert on it before use.
    AnnouncementController *list() const { return fw::Container::instance().tryFind<AnnouncementController>(); }

    // Keyed by page number, counted from 1. Inserting under an existing key replaces the earlier
    // answer.
    QMap<int, Response> pages;
};

// Follows one controller through a full page, an empty page and a short page, since each moves
// hasMore and currentPage differently.
TEST_F(AnnouncementsTest, PagesOfTenLoadMoreAndRefresh)
{
    pages.insert(1, Response::json(pageOf(1, 10)));
    servePages();
    openApp(Routes::announcement);
    auto *page = currentPage<AnnouncementPage>();
    ASSERT_NE(page, nullptr);
    AnnouncementController *controller = page->controller();
    ASSERT_NE(controller, nullptr);
    // Waiting for the flag as well as the ten records makes sure the first load has ended before
    // anything below asks for more.
    ASSERT_TRUE(waitUntil([controller] { return controller->announcements.size() == 10 && !controller->isLoadingData(); }));
    EXPECT_TRUE(controller->hasMore.value());
    // This is the page to ask for next, not the one shown. The full first page moves it to 2, the
    // empty second page leaves it at 2, and the short refresh further down ends at 1.
    EXPECT_EQ(controller->currentPage.value(), 2);
    EXPECT_EQ(controller->announcements.value().at(0).modelId, QStringLiteral("1"));
    // The record's content is "**内容** 1"; the summary drops the emphasis marks.
    EXPECT_EQ(controller->announcements.value().at(0).summary, QStringLiteral("内容 1"));
    // The controller is ready before the widgets are, so the rebuild needs a turn of the event
    // loop before the page is inspected.
    spinEvents(10);
    EXPECT_EQ(page->body(), AnnouncementPage::Body::list);
    auto *more = page->itemsHolder()->findChild<QAbstractButton *>(QStringLiteral("loadMoreRow"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(page->itemsHolder()->findChildren<AnnouncementCard *>().size(), 10);
    EXPECT_EQ(page->itemsHolder()->findChildren<AnnouncementCard *>().at(0)->timeText(), QStringLiteral("2025-03-07 09:00"));
    // Unread announcements are marked; the cards follow the unread set.
    auto &service = fw::Container::instance().find<AnnouncementService>();
    // Ids start at 1 here, so id "2" belongs to the card at index 1.
    service.unreadIds.set({QStringLiteral("2")});
    spinEvents(10);
    // Cards and the load-more row are looked up again after the unread set changes, so nothing
    // below relies on pointers taken before a possible rebuild.
    const QList<AnnouncementCard *> cards = page->itemsHolder()->findChildren<AnnouncementCard *>();
    ASSERT_EQ(cards.size(), 10);
    EXPECT_FALSE(cards.at(0)->isUnread());
    EXPECT_TRUE(cards.at(1)->isUnread());
    screenshot(QStringLiteral("announcements_list"));
    more = page->itemsHolder()->findChild<QAbstractButton *>(QStringLiteral("loadMoreRow"));
    ASSERT_NE(more, nullptr);

    // Page 2 comes back empty: no more pages, and the page number stays.
    more->click();
    more->click(); // a quick second tap collapses into the same request
    // Page 2 was never put in the map, so the handler falls back to an answer without records.
    ASSERT_TRUE(waitUntil([controller] { return !controller->hasMore.value(); }));
    EXPECT_EQ(controller->currentPage.value(), 2);
    EXPECT_EQ(controller->announcements.size(), 10);
    // One request for the opening load and one for both clicks together.
    EXPECT_EQ(server->requestCount("POST", kPage), 2);
    spinEvents(10);
    EXPECT_EQ(page->itemsHolder()->findChild<QAbstractButton *>(QStringLiteral("loadMoreRow")), nullptr);

    // A refresh starts again at page 1.
    pages.insert(1, Response::json(pageOf(100, 3)));
    // Page 1 now holds ids 100 to 102. The list must be replaced, not extended: 3 records, not 13.
    runTask(controller->refreshAnnouncements());
    EXPECT_EQ(controller->announcements.size(), 3);
    EXPECT_EQ(controller->announcements.value().at(0).modelId, QStringLiteral("100"));
    // Three records are fewer than the ten asked for, and that ends the paging even though the
    // answer still claims a total of 25.
    EXPECT_FALSE(controller->hasMore.value());
    EXPECT_EQ(controller->currentPage.value(), 1);
    // Read straight after the refresh, so the last request is the page query that the refresh
    // sent.
    const Json last = Json::parse(server->lastRequest().body.toStdString());
    EXPECT_EQ(last["current"], 1);
    EXPECT_EQ(last["size"], 10);
    EXPECT_EQ(last["status"], "published");
}

TEST_F(AnnouncementsTest, BrokenAnswersShowTheEmptyStateAndRefreshSaysSo)
{
    pages.insert(1, Response::text("<html>not json</html>"));
    servePages();
    openApp(Routes::announcement);
    auto *page = currentPage<AnnouncementPage>();
    ASSERT_NE(page, nullptr);
    AnnouncementController *controller = page->controller();
    // The loading flag may still be down before the load has begun, so the request is awaited
    // first; waiting on the flag alone could pass too early.
    ASSERT_TRUE(waitUntil([this] { return server->requestCount("POST", kPage) == 1; }));
    ASSERT_TRUE(waitUntil([controller] { return !controller->isLoadingData(); }));
    spinEvents(10);
    EXPECT_EQ(page->body(), AnnouncementPage::Body::empty);
    // A failed load says nothing about where the list ends, so hasMore must not drop as it does
    // after an empty page.
    EXPECT_TRUE(controller->hasMore.value());
    EXPECT_TRUE(toastMessages().isEmpty()); // a normal load fails quietly

    pages.insert(1, Response::json(pageOf(1, 2)));
    runTask(controller->refreshAnnouncements());
    EXPECT_EQ(controller->announcements.size(), 2);
    // Two records are in the list at this point. The refresh clears them before its request fails,
    // which is why the list ends up empty and not with the old records.
    pages.insert(1, Response::json(500, R"({"error":true})"));
    runTask(controller->refreshAnnouncements());
    EXPECT_TRUE(controller->announcements.isEmpty()); // emptied by the refresh
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("加载公告失败，请稍后重试")));
    spinEvents(10);
    EXPECT_EQ(page->body(), AnnouncementPage::Body::empty);
}

// Follows the report card from the server's two answers to the opened report. Title, stored key
// and config path are checked against the controller's own year, not the 2025 in the answer.
TEST_F(AnnouncementsTest, AnnualReportCardAndViewedMark)
{
    pages.insert(1, Response::json(pageOf(1, 2)));
    servePages();
    // The wildcard stands for the year, which the controller chooses, so the test keeps working
    // when that year changes.
    server->on("POST", QStringLiteral("/api/annual-report/available/*"), Response::json(R"({"code":2000,"data":true})"));
    server->on("GET", QStringLiteral("/api/annual-report/config/*"),
              Response::json(R"({"code":2000,"data":{"year":2025,"enabled":true,"reportUrl":"https://report.test/r","displayLocation":"both"}})"));
    // Has to come before the page opens, because the config request is expected to carry this
    // user's id in its header.
    signIn(QStringLiteral("u1"));
    openApp(Routes::announcement);
    AnnouncementController *controller = list();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(waitUntil([controller] { return controller->showAnnualReport.value(); }));
    EXPECT_EQ(controller->annualReportUrl.value(), QStringLiteral("https://report.test/r"));
    const int year = controller->getAnnualReportYear();
    // The viewed mark is stored per year and is already there once the card is due to show, before
    // any click on it.
    EXPECT_TRUE(sp->getBool(QStringLiteral("annual_report_viewed_") + QString::number(year)));
    const Request config = server->requests("GET", QStringLiteral("/api/annual-report/config/") + QString::number(year)).value(0);
    EXPECT_EQ(config.header("userid"), QByteArray("u1"));
    // The controller's flag turns true before the card need exist, so the widget is awaited
    // separately.
    ASSERT_TRUE(waitUntil([] {
        auto *page = currentPage<AnnouncementPage>();
        return page && page->itemsHolder()->findChild<AnnualReportCard *>();
    }));
    auto *card = currentPage<AnnouncementPage>()->itemsHolder()->findChild<AnnualReportCard *>();
    EXPECT_EQ(card->title(), QString::number(year) + QStringLiteral("年度报告"));
    // A refresh within 2 s keeps the opening check's result without asking again.
    runTask(controller->refreshAnnouncements());
    EXPECT_EQ(server->requestCount("GET", QStringLiteral("/api/annual-report/config/") + QString::number(year)), 1);
    card = currentPage<AnnouncementPage>()->itemsHolder()->findChild<AnnualReportCard *>();
    ASSERT_NE(card, nullptr);
    // Must exist before the click, so that the address the report page hands to the browser is
    // recorded in its list.
    fw::FakeUrlOpener browser;
    card->click();
    spinEvents(0);
    auto *report = currentPage<AnnualReportWebViewPage>();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->reportUrl, QStringLiteral("https://report.test/r"));
    EXPECT_EQ(report->year, year);
    // Web views are off here: the report goes to the browser and the page can be left.
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://report.test/r"))});
    EXPECT_FALSE(report->isLoading());
}

// With no records the page would otherwise show its empty state; a report on its own must be
// enough to bring up the list.
TEST_F(AnnouncementsTest, TheAnnualReportCardShowsWithoutAnnouncementsToo)
{
    servePages(); // every page empty
    server->on("POST", QStringLiteral("/api/annual-report/available/*"), Response::json(R"({"code":2000,"data":true})"));
    server->on("GET", QStringLiteral("/api/annual-report/config/*"),
        Response::json(R"({"code":2000,"data":{"year":2025,"enabled":true,"reportUrl":"https://report.test/r","displayLocation":"both"}})"));
    signIn(QStringLiteral("u1"));
    openApp(Routes::announcement);
    AnnouncementController *controller = list();
    ASSERT_NE(controller, nullptr);
    // Two separate results are awaited, the report check and the page load, so the order in which
    // they finish doesn't matter.
    ASSERT_TRUE(waitUntil([controller] { return controller->showAnnualReport.value() && !controller->isLoadingData(); }));
    EXPECT_TRUE(controller->announcements.isEmpty());
    ASSERT_TRUE(waitUntil([] {
        auto *page = currentPage<AnnouncementPage>();
        if (!page)
            return false;
        // Finding the card is not enough: it could exist inside a list that stays hidden behind
        // the empty state, so its visibility counts too.
        auto *card = page->itemsHolder()->findChild<AnnualReportCard *>();
        return card && card->isVisible();
    }));
}

class AnnouncementDetailTest : public HomeFixture {
protected:
    // Opens the app directly on the detail route and waits for the load to end. It uses EXPECT
    // because gtest's fatal assertions can't be used in a function that returns a value; a wrong
    // page is recorded as a failure and comes back null, so callers must assert on the result.
    AnnouncementDetailPage *openDetail(const QString &id, QSize size = QSize(420, 760))
    {
        openApp(Routes::announcementDetailWithId(id), size);
        auto *page = currentPage<AnnouncementDetailPage>();
        EXPECT_NE(page, nullptr);
        if (page) {
            EXPECT_TRUE(waitUntil([page] { return !page->isLoading(); }));
        }
        spinEvents(10);
        return page;
    }

    // Seeds ids 7 and 8 as unread. The values are set after markAsRead has finished, so whatever
    // that call leaves in them is overwritten. The count is a separate value and has to match the
    // set by hand.
    AnnouncementService &unread()
    {
        auto &service = fw::Container::instance().find<AnnouncementService>();
        runTask(service.markAsRead(QStringLiteral("none")));
        service.unreadIds.set({QStringLiteral("7"), QStringLiteral("8")});
        service.unreadCount.set(2);
        return service;
    }
};

TEST_F(AnnouncementDetailTest, LoadsRendersAndMarksRead)
{
    server->on("POST", kDetail,
              Response::json(R"({"modelId":7,"title":"版本更新","content":"# 新功能\n\n支持 [官网](https://zorvik.test/a) 与 `code`","createdAt":"2020-03-07T09:00:00Z"})"));
    // Home comes first and the detail page is pushed later, so the unread seeds are in place
    // before the load starts. Opening the detail route directly would let the load run ahead of
    // them.
    openApp(Routes::home);
    AnnouncementService &service = unread();
    push(Routes::announcementDetailWithId(QStringLiteral("7")));
    auto *page = currentPage<AnnouncementDetailPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([page] { return !page->isLoading(); }));
    EXPECT_EQ(page->shownTitle(), QStringLiteral("版本更新"));
    // Month and day carry no leading zeros here, unlike the list card, which shows "2025-03-07
    // 09:00" for its stamp.
    EXPECT_EQ(page->_formatTime(page->createdAt()), QStringLiteral("2020-3-7"));
    ASSERT_NE(page->markdownView(), nullptr);
    EXPECT_TRUE(page->markdownView()->toPlainText().startsWith(QStringLiteral("新功能")));
    // Marking as read may finish after the loading flag drops, so it is awaited and not checked at
    // once.
    EXPECT_TRUE(waitUntil([&service] { return !service.isUnread(QStringLiteral("7")); }));
    // Two were seeded and only id 7 was read.
    EXPECT_EQ(service.unreadCount.value(), 1);
    const Json asked = Json::parse(server->lastRequest().body.toStdString());
    EXPECT_EQ(asked["modelId"], "7");
    screenshot(QStringLiteral("announcement_detail"));
}

TEST_F(AnnouncementDetailTest, FailuresShowTheEmptyAnnouncementAndStayUnread)
{
    // Makes a well-formed record with 1,126,400 bytes of content, so only its size can be the
    // reason for refusing it.
    QByteArray huge = R"({"modelId":8,"title":"大","content":")";
    huge += QByteArray(1100 * 1024, 'x');
    huge += R"("})";
    // An error status, a body that isn't JSON, a title of the wrong type and an oversized body
    // must all end in the same empty announcement.
    const Response answers[] = {
        Response::json(404, R"({"message":"not found"})"),
        Response::text("<html>oops</html>"),
        Response::json(R"({"modelId":8,"title":5})"),
        Response::json(huge),
    };
    openApp(Routes::home);
    AnnouncementService &service = unread();
    for (const Response &answer : answers) {
        server->on("POST", kDetail, answer);
        push(Routes::announcementDetailWithId(QStringLiteral("8")));
        auto *page = currentPage<AnnouncementDetailPage>();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitUntil([page] { return !page->isLoading(); }));
        EXPECT_EQ(page->shownTitle(), QStringLiteral("公告"));
        EXPECT_TRUE(page->content().isEmpty());
        ASSERT_NE(page->markdownView(), nullptr);
        EXPECT_EQ(page->markdownView()->toPlainText(), QStringLiteral("暂无内容"));
        // Id 8 must survive every round, which is why one seeding before the loop is enough.
        EXPECT_TRUE(service.isUnread(QStringLiteral("8")));
        // Returns to home, so that the next push builds a new page with its own load and no state
        // is carried over.
        nav().back();
        spinEvents(0);
    }
}

TEST_F(AnnouncementDetailTest, HostileMarkdownLoadsOnlyWebImagesAndOpensOnlyWebLinks)
{
    // The picture is 2400 pixels wide, far wider than the 420 pixel window the page opens in.
    server->on("GET", QStringLiteral("/img/ok.png"), Response::png(testsupport::pngBytes(Qt::blue, QSize(2400, 300))));
    const QString okImage = server->baseUrl() + QStringLiteral("/img/ok.png");
    Json record = Json::object();
    record["modelId"] = "9";
    record["title"] = "T";
    // Mixes one absolute web image with a local file and a relative path, then adds three links,
    // of which only the last has a web scheme.
    record["content"] = toStdString(QStringLiteral("<script>alert(1)</script>\n\n![a](") + okImage +
                                    QStringLiteral(")\n\n![b](file:///etc/passwd)\n\n![c](/img/relative.png)\n\n") +
                                    QStringLiteral("[f](file:///etc/passwd) [j](javascript:alert(1)) [w](https://zorvik.test/w)"));
    server->on("POST", kDetail, Response::json(QByteArray::fromStdString(record.dump())));
    AnnouncementDetailPage *page = openDetail(QStringLiteral("9"));
    ASSERT_NE(page, nullptr);
    MarkdownView *view = page->markdownView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("<script>alert(1)</script>"))); // shown as text
    ASSERT_TRUE(waitUntil([view, okImage] { return view->hasImage(okImage); }));
    // Comparing the whole set proves that neither of the other two images was asked for.
    EXPECT_EQ(view->requestedImages(), QSet<QString>{okImage});
    EXPECT_TRUE(view->refusedImages().contains(QStringLiteral("file:///etc/passwd")));
    EXPECT_TRUE(view->refusedImages().contains(QStringLiteral("/img/relative.png")));
    // Checks from the server's side too that the relative path was not resolved against some base
    // address and fetched.
    EXPECT_EQ(server->requestCount("GET", QStringLiteral("/img/relative.png")), 0);

    struct LinkCase {
        const char *target;
        bool opens;
    };
    const LinkCase links[] = {{"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"https://zorvik.test/w", true}};
    for (const LinkCase &link : links) {
        // Sends the view's own link signal, so the test needs no mouse position within the
        // laid-out text.
        Q_EMIT view->anchorClicked(QUrl(QString::fromUtf8(link.target)));
        spinEvents(0);
        auto *web = currentPage<WebViewPage>();
        // One comparison covers both directions: a refused link must leave no web page on top, and
        // an accepted one must.
        EXPECT_EQ(web != nullptr, link.opens) << link.target;
        if (web) {
            EXPECT_EQ(web->url, QString::fromUtf8(link.target));
            EXPECT_EQ(web->title, QStringLiteral("链接详情"));
            // Leaves the web page again; otherwise a refused link in a later case would find it
            // still on top and look as if it had opened.
            nav().back();
            spinEvents(0);
        }
    }
}

TEST_F(AnnouncementDetailTest, WideAndNarrowLayouts)
{
    server->on("POST", kDetail, Response::json(R"({"modelId":3,"title":"T","content":"text"})"));
    AnnouncementDetailPage *page = openDetail(QStringLiteral("3"), QSize(1280, 720));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isWideLayout());
    // The same page must switch layout when its window changes, without being opened again.
    app->window()->resize(700, 900);
    spinEvents(20);
    EXPECT_FALSE(page->isWideLayout());
    // Wide layout needs both enough width and a landscape shape: 800 by 600 passes, 800 by 900 is
    // taller than wide, and 700 by 400 is landscape but too narrow.
    EXPECT_TRUE(AnnouncementDetailPage::usesWideLayout(800, 600));
    EXPECT_FALSE(AnnouncementDetailPage::usesWideLayout(800, 900));
    EXPECT_FALSE(AnnouncementDetailPage::usesWideLayout(700, 400));
    EXPECT_TRUE(AnnouncementPage::usesGrid(1000, 600, false));
    EXPECT_FALSE(AnnouncementPage::usesGrid(800, 900, false));
    // The same 800 by 900 size that gave no grid above gives one when the last argument is true.
    EXPECT_TRUE(AnnouncementPage::usesGrid(800, 900, true));
}

} // namespace
