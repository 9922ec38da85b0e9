/*
 * Checks the catalogue list controller against a fake query endpoint: paging, filtering,
 * searching, failure toasts and answers that arrive out of order. A test sets the server's answer,
 * lets start() finish the first load, then calls the controller and compares its state with the
 * request bodies the server recorded. Those bodies are as important as the state, because they
 * show which page, category or keyword was asked for and whether a request was sent at all. Most
 * waits pump the manual clock until a loading flag falls.
 */
#include "book_resources_fixture.h"

#include "design/icons.h"
#include "modules/book_resources/book_resources_controller.h"
#include "modules/book_resources/widgets/book_resources_icons.h"
#include "support/clock_pump.h"
#include "widgets/scroll_controller.h"

namespace {

using testsupport::Request;
using testsupport::Response;

class BookResourcesControllerTest : public BookResourcesFixture {
protected:
    void SetUp() override
    {
        BookResourcesFixture::SetUp();
        quietUi();
        showBareWindow(QSize(420, 760));
    }

    /// Page n of `pages`, 20 entries named p<n>-…
    void servePaged(int pages)
    {
        // The answer repeats the page number it was asked for in the entry ids, so p2-0 can only
        // come from a request for page 2. A wrong or repeated page shows up in the list.
        server->onHandler("POST", BookResourcesApi::queryPath, [pages](const Request &r) {
            const Json body = Json::parse(r.body.toStdString());
            const int n = body["pageNum"].get<int>();
            return Response::json(pageBody(records(20, QStringLiteral("p%1-").arg(n)), pages, n));
        });
    }

    // onInit() sets off the first load without handing back a task, so the loading flag is what
    // tells that it is over.
    void start(BookResourcesController &c)
    {
        c.onInit();
        ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return !c.isLoading(); }));
    }

    QStringList ids(const BookResourcesController &c) const
    {
        QStringList out;
        for (const BookResourceResponse &e : c.resources())
            out << e.objectId;
        return out;
    }

    /// Failure toasts shown since the last call (they are taken off the window).
    int failToasts()
    {
        // The memory of the last toast is dropped as well, so the same failure text counts afresh
        // the next time it is shown.
        ToastUtils::forgetLastToast();
        return int(takeToastsFromWindow(false).count(BookResourcesController::refreshFailedText));
    }
};

TEST_F(BookResourcesControllerTest, PagesThroughTheCatalogueUntilTheLastPage)
{
    servePaged(3);
    BookResourcesController c;
    start(c);
    ASSERT_EQ(queryBodies().size(), 1);
    // The full text is compared, so an unset category or keyword must be left out and not sent as
    // an empty value.
    EXPECT_EQ(queryBodies()[0].dump(), R"({"status":"approved","pageNum":1,"pageSize":20})");
    EXPECT_EQ(c.resources.size(), 20);
    // currentPage is the page to ask for next, not the one last shown: after page 1 it reads 2.
    EXPECT_EQ(c.currentPage(), 2);
    EXPECT_TRUE(c.hasMore());

    runTask(c.loadMoreResources());
    EXPECT_EQ(queryBodies().last()["pageNum"], 2);
    EXPECT_EQ(c.currentPage(), 3);
    runTask(c.loadMoreResources());
    EXPECT_EQ(queryBodies().last()["pageNum"], 3);
    EXPECT_EQ(c.resources.size(), 60);
    EXPECT_FALSE(c.hasMore());
    // The last page does not move the number on, so it stays at 3 and hasMore is what stops
    // further loads.
    EXPECT_EQ(c.currentPage(), 3);
    EXPECT_EQ(ids(c).first(), QStringLiteral("p1-0"));
    EXPECT_EQ(ids(c).last(), QStringLiteral("p3-19"));

    runTask(c.loadMoreResources());
    EXPECT_EQ(queryBodies().size(), 3) << "nothing more to load";
    EXPECT_FALSE(c.isLoadingMore());
    c.onClose();
}

TEST_F(BookResourcesControllerTest, NearEndSignalLoadsTheNextPageOnce)
{
    servePaged(3);
    BookResourcesController c;
    start(c);
    // 900 px remain below this position. The next two reports leave 200 and 150; the first of them
    // starts the load, and the second arrives while it is running.
    c.scrollController()->report(100, 1000);
    EXPECT_EQ(queryBodies().size(), 1) << "far from the end";
    c.scrollController()->report(800, 1000);
    c.scrollController()->report(850, 1000);
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return !c.isLoadingMore(); }));
    ASSERT_EQ(queryBodies().size(), 2) << "200 px before the end; no second load while one runs";
    EXPECT_EQ(queryBodies()[1]["pageNum"], 2);
    c.onClose();
}

TEST_F(BookResourcesControllerTest, EmptyPageEndsPagingAndNullDataIsAnEmptySuccess)
{
    // The success flag and the code both speak of an error, yet null data is taken as an empty
    // page and raises no toast.
    serveQuery(R"({"success":false,"code":5001,"message":"no","data":null})");
    BookResourcesController c;
    start(c);
    runTask(c.refreshResources());
    EXPECT_TRUE(c.resources.isEmpty());
    EXPECT_FALSE(c.hasMore());
    EXPECT_EQ(failToasts(), 0);

    // The envelope claims nine pages but holds no record. Trusting the count would let the list
    // ask for page after page without gaining an entry.
    serveQuery(pageBody(Json::array(), 9));
    runTask(c.refreshResources());
    EXPECT_FALSE(c.hasMore()) << "no records, whatever pages says";
    EXPECT_EQ(c.currentPage(), 1);
    c.onClose();
}

TEST_F(BookResourcesControllerTest, FailedLoadsToastOnlyForRefreshes)
{
    struct Bad {
        const char *why;
        Response answer;
    };
    // One of three records lacks a required key. The whole page is refused, so the two good ones
    // do not appear either.
    Json spoiled = records(3);
    spoiled[1].erase("uploaderName");
    const QList<Bad> bads = {
        { "a record without uploaderName", Response::json(pageBody(spoiled, 1)) },
        { "HTML instead of JSON", Response::html(200, "<html><body>502 Bad Gateway</body></html>") },
        { "server error", Response::json(500, R"({"success":false})") },
        { "wrong kinds", Response::json(R"({"success":true,"code":2000,"data":{"records":[],"pages":"2"}})") },
        { "a list for a body", Response::json("[1,2,3]") },
    };
    for (const Bad &bad : bads) {
        server->on("POST", BookResourcesApi::queryPath, bad.answer);
        // A new controller for each answer keeps the first load, which must stay silent, apart
        // from the refresh, which must speak.
        BookResourcesController c;
        start(c);
        EXPECT_EQ(failToasts(), 0) << bad.why << ": the first load only logs";
        EXPECT_TRUE(c.resources.isEmpty()) << bad.why;
        runTask(c.refreshResources());
        EXPECT_EQ(failToasts(), 1) << bad.why;
        EXPECT_TRUE(c.resources.isEmpty()) << bad.why;
        EXPECT_FALSE(c.isLoading()) << bad.why;

        // A failed next page changes nothing and shows nothing.
        server->on("POST", BookResourcesApi::queryPath, Response::json(pageBody(records(20), 3)));
        // A good page gives the state that the failing one must leave alone: 20 entries, next page
        // 2, more to come.
        runTask(c.refreshResources());
        ASSERT_EQ(c.currentPage(), 2) << bad.why;
        server->on("POST", BookResourcesApi::queryPath, bad.answer);
        // Empties the window, so that the count after the failed next page starts from zero.
        failToasts();
        runTask(c.loadMoreResources());
        EXPECT_EQ(c.currentPage(), 2) << bad.why;
        EXPECT_TRUE(c.hasMore()) << bad.why;
        EXPECT_EQ(c.resources.size(), 20) << bad.why;
        EXPECT_EQ(failToasts(), 0) << bad.why;
        c.onClose();
    }
}

TEST_F(BookResourcesControllerTest, QueryThatNeverAnswersEndsTheRefreshWithTheToast)
{
    // The short timeout stands in for a long wait. The base fixture restores the default at
    // teardown.
    HttpUtils::instance().setTimeoutMs(200);
    server->on("POST", BookResourcesApi::queryPath, Response::neverAnswer());
    BookResourcesController c;
    start(c);
    // The first load has timed out too; whatever it showed is discarded before the refresh is
    // judged.
    failToasts();
    fw::fireAndForget(c.refreshResources(), QStringLiteral("test"));
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return !c.isLoading(); }));
    EXPECT_EQ(failToasts(), 1);
    EXPECT_TRUE(c.resources.isEmpty());
    c.onClose();
}

TEST_F(BookResourcesControllerTest, CategoriesMapBothWaysAndChipsStayUntilCleared)
{
    // The order and the spelling are chosen for the checks below: a capital letter in "Grammar",
    // an empty category, and "vocabulary" placed last although its label has a fixed early place.
    Json mixed = Json::array({ entryJson("g1", "Grammar"), entryJson("p1", "poetry"), entryJson("d1", "dictionary"),
        entryJson("e1", ""), entryJson("v1", "vocabulary") });
    server->onHandler("POST", BookResourcesApi::queryPath, [mixed](const Request &r) {
        const Json body = Json::parse(r.body.toStdString());
        // Without a category the server returns the mixed list; with one it compares regardless of
        // case, so a request for "grammar" finds the entry stored as "Grammar".
        if (!body.contains("category"))
            return Response::json(pageBody(mixed, 1));
        Json only = Json::array();
        for (const Json &e : mixed)
            if (QString::fromStdString(e["category"].get<std::string>()).toLower()
                == QString::fromStdString(body["category"].get<std::string>()).toLower())
                only.push_back(e);
        return Response::json(pageBody(only, 1));
    });
    BookResourcesController c;
    start(c);
    // Traced: 语法 and 词汇 hold the first two places even though vocabulary came last. Then poetry
    // and dictionary follow in the order met, the first without a translation and the second as
    // 词典.
    EXPECT_EQ(c.categories(), QStringList({ "语法", "词汇", "poetry", "词典" }))
        << "fixed labels first, then others as first met; an empty category adds none";

    runTask(c.filterByCategory(QStringLiteral("语法")));
    // The chip's label is turned back into the server's own word before it is sent.
    EXPECT_EQ(queryBodies().last()["category"], "grammar");
    EXPECT_EQ(c.resources.size(), 1);
    EXPECT_EQ(c.categories(), QStringList({ "语法", "词汇", "poetry", "词典" })) << "earlier labels stay";

    runTask(c.filterByCategory(QStringLiteral("poetry")));
    // A category without a known label is its own label, so it has to travel unchanged in both
    // directions.
    EXPECT_EQ(queryBodies().last()["category"], "poetry");
    EXPECT_EQ(c.resources.size(), 1);

    // The new answer holds a single, different category. Chips left over from earlier answers
    // would therefore be visible after the filter is cleared.
    server->on(
        "POST", BookResourcesApi::queryPath, Response::json(pageBody(Json::array({ entryJson("x", "reading") }), 1)));
    runTask(c.clearFilter());
    EXPECT_FALSE(queryBodies().last().contains("category"));
    EXPECT_EQ(c.selectedCategory(), QString());
    EXPECT_EQ(c.categories(), QStringList({ "阅读" })) << "the clear button rebuilds the chips from the new answer";
    EXPECT_EQ(c.seenCategories(), QStringList({ "阅读" }));
    c.onClose();
}

TEST_F(BookResourcesControllerTest, SearchInputIgnoresOneCodeUnitAndSendsTextAsTyped)
{
    servePaged(1);
    BookResourcesController c;
    start(c);
    const int first = int(queryBodies().size());
    c.onSearchChanged(QStringLiteral("a"));
    // Length is counted in UTF-16 units, as QString does: this letter is one unit, though two
    // bytes in UTF-8.
    c.onSearchChanged(QStringLiteral("Я"));
    testsupport::spinEvents(5);
    EXPECT_EQ(int(queryBodies().size()), first) << "one code unit starts nothing";
    c.onSearchChanged(QStringLiteral(" падеж "));
    // The flag alone is not enough, since it may still be down before the search has started. The
    // grown number of requests shows that the search really went out.
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return !c.isLoading() && queryBodies().size() > first; }));
    // The blanks around the word are kept; nothing trims the text on its way to the server.
    EXPECT_EQ(queryBodies().last()["keyword"], " падеж ");
    c.onSearchChanged(QString::fromUtf8("😀"));
    ASSERT_TRUE(
        testsupport::pumpUntil(clock->clock, [&] { return !c.isLoading() && queryBodies().size() > first + 1; }));
    EXPECT_EQ(queryBodies().last()["keyword"], "😀") << "two code units";
    // Empty text is treated differently from a single unit: it starts a query, one without the
    // keyword key, and so brings back the full list.
    c.onSearchChanged(QString());
    ASSERT_TRUE(
        testsupport::pumpUntil(clock->clock, [&] { return !c.isLoading() && queryBodies().size() > first + 2; }));
    EXPECT_FALSE(queryBodies().last().contains("keyword"));
    c.onClose();
}

TEST_F(BookResourcesControllerTest, AnAnswerFromBeforeTheNewestRefreshIsDropped)
{
    server->onHandler("POST", BookResourcesApi::queryPath, [](const Request &r) {
        const Json body = Json::parse(r.body.toStdString());
        const std::string keyword = body.value("keyword", std::string());
        const int n = body["pageNum"].get<int>();
        // Two requests are slowed down, the search for "old" and the second page of the unsearched
        // list. Both are sent first below and answered after the newer request.
        if (keyword == "old" || (keyword.empty() && n == 2))
            return Response::json(pageBody(records(20, QStringLiteral("old%1-").arg(n)), 3, n)).withDelay(300);
        return Response::json(pageBody(records(20, QStringLiteral("new%1-").arg(n)), 3, n));
    });
    BookResourcesController c;
    start(c);
    ASSERT_TRUE(c.hasMore());

    // A next page asked for before a refresh.
    QCoro::Task<> more = c.loadMoreResources();
    runTask(c.searchResources(QStringLiteral("newer")));
    // The late page is awaited to its end before the checks, so it had its chance to add entries.
    // With it the list would hold 40 instead of 20.
    runTask(std::move(more));
    EXPECT_EQ(c.resources.size(), 20);
    EXPECT_EQ(c.resources()[0].objectId, QStringLiteral("new1-0"));
    // The number belongs to the newer search, which has loaded its page 1. Had the dropped page
    // counted as well, it would read 3.
    EXPECT_EQ(c.currentPage(), 2);
    EXPECT_FALSE(c.isLoadingMore());

    // An older search answering after a newer one.
    QCoro::Task<> old = c.searchResources(QStringLiteral("old"));
    runTask(c.searchResources(QStringLiteral("newest")));
    runTask(std::move(old));
    EXPECT_EQ(c.searchKeyword(), QStringLiteral("newest"));
    EXPECT_EQ(c.resources.size(), 20);
    EXPECT_EQ(c.resources()[0].objectId, QStringLiteral("new1-0"));
    // The overtaken search must not leave the flag raised when it ends.
    EXPECT_FALSE(c.isLoading());
    c.onClose();
}

// The icon lookup is static and needs neither server nor window, so this is a plain TEST without
// the fixture.
TEST(BookResourcesCategoryIcons, LabelsGetTheirIcons)
{
    EXPECT_EQ(BookResourcesController::getCategoryIcon(QStringLiteral("全部")), BookResourcesIcons::apps);
    EXPECT_EQ(BookResourcesController::getCategoryIcon(QStringLiteral("语法")), Icons::school);
    EXPECT_EQ(BookResourcesController::getCategoryIcon(QStringLiteral("其它")), Icons::more_horiz);
    EXPECT_EQ(BookResourcesController::getCategoryIcon(QStringLiteral("词典")), Icons::book);
    // An unknown label gets a general icon, so a category invented on the server still has
    // something to show.
    EXPECT_EQ(BookResourcesController::getCategoryIcon(QStringLiteral("poetry")), Icons::library_books);
}

} // namespace
