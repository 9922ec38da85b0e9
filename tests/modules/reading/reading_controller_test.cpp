/*
 * Runs the list controller against a loopback HTTP server and compares the articles it shows with
 * the page requests the server recorded. A test first sets the answer for the page route, then
 * runs a controller call to its end, or starts it and holds the task so that a second call can
 * overlap it. Time limits are crossed by moving the manual clock, while overlaps come from delayed
 * answers and waits on the request count. The request log grows through a test, so counts are
 * cumulative unless the test clears it.
 */
#include "reading_fixture.h"

#include "modules/reading/reading_controller.h"
#include "support/toasts.h"

namespace {

using testsupport::Response;
using testsupport::spinEvents;
using testsupport::waitUntil;

// Gives the tests two views to compare: the ids on display, in display order, and the page numbers
// that were asked for.
class ReadingControllerTest : public ReadingFixture {
protected:
    QStringList ids(const ReadingController &c) const
    {
        QStringList out;
        for (const Article &a : c.articles())
            out << a.id;
        return out;
    }
    QList<int> requestedPages() const
    {
        QList<int> out;
        // The number comes from the body of a recorded request, so a load answered from the cache
        // adds nothing here.
        for (const Json &body : pageRequests())
            out << body["current"].get<int>();
        return out;
    }
    // Controllers take the address of this member. They are locals of the test bodies, so they are
    // gone before the fixture destroys it.
    ArticleService service;
};

TEST_F(ReadingControllerTest, CategoryPagesAreCachedForFiveMinutes)
{
    servePage(3, 3);
    ReadingController c(&service);
    runTask(c.changeCategory(ArticleCategory::culture));
    EXPECT_EQ(c.articles.size(), 3);
    EXPECT_TRUE(c.isCached(QStringLiteral("1|culture|all|")));
    // The key starts with the page number and the category name, which gives each page of a
    // category its own entry.
    EXPECT_EQ(
        ReadingController::_buildCacheKey(ArticleCategory::culture, 1, QString()), QStringLiteral("1|culture|all|"));
    ASSERT_EQ(pageRequests().size(), 1);
    EXPECT_EQ(pageRequests()[0]["category"], "culture");

    // At 299 s the entry still answers, and 2 s later, at 301 s, it must not. The hit in between
    // may not renew the entry's age, or the later load would find it only 2 s old.
    clock->clock.advance(299'000);
    runTask(c.changeCategory(ArticleCategory::culture));
    EXPECT_EQ(pageRequests().size(), 1) << "within 300 s the cache answers";
    EXPECT_EQ(c.articles.size(), 3);

    clock->clock.advance(2'000);
    runTask(c.changeCategory(ArticleCategory::culture));
    EXPECT_EQ(pageRequests().size(), 2) << "a stale entry is fetched again";
    runTask(c.refreshArticles());
    EXPECT_EQ(pageRequests().size(), 3) << "a refresh never reads the cache";
    EXPECT_FALSE(c.isLoading());
}

TEST_F(ReadingControllerTest, RandomStartPicksAPageWithinTheTotalAndFallsBackToOne)
{
    // 95 articles at 30 a page make four pages, the last holding 5, hence the range 1 to 4 checked
    // below.
    servePage(30, 95);
    ReadingController c(&service);
    runTask(c.loadArticles());
    EXPECT_EQ(requestedPages(), QList<int>{ 1 }) << "the first unfiltered load has no total yet";
    EXPECT_EQ(c.totalArticles(), 95);
    EXPECT_EQ(c.articles.size(), 30);
    EXPECT_TRUE(c.hasMore());

    // The total is known now, so a refresh can draw its page. Many rounds are needed because a
    // single draw may be page 1 by chance, and the fixture's seed keeps the draws repeatable.
    for (int i = 0; i < 12; ++i)
        runTask(c.refreshArticles());
    const QList<int> pages = requestedPages();
    for (int page : pages)
        EXPECT_TRUE(page >= 1 && page <= 4) << page;
    EXPECT_GT(QSet<int>(pages.begin(), pages.end()).size(), 1) << "a refresh shows other articles";

    // An empty random page falls back to page 1.
    server->onHandler("POST", QStringLiteral("/api/articles/page"), [](const testsupport::Request &r) {
        // Only page 1 has articles, but the total stays 95, so the draw still covers four pages. A
        // draw of 3, for example, gets an empty answer and must be followed by a request for page
        // 1.
        const Json body = Json::parse(r.body.toStdString());
        return Response::json(body["current"].get<int>() == 1 ? pageBody(30, 95) : pageBody(0, 95));
    });
    for (int i = 0; i < 8; ++i) {
        // Clearing the log makes the last entry below belong to this refresh and not to an earlier
        // round.
        server->clearRequests();
        runTask(c.refreshArticles());
        EXPECT_EQ(c.currentPage(), 1);
        EXPECT_EQ(c.articles.size(), 30);
        EXPECT_EQ(requestedPages().last(), 1);
    }
}

TEST_F(ReadingControllerTest, SeededShuffleIsRepeatable)
{
    // A total of 30 means a single page, so the two runs can differ only in the order of the same
    // articles.
    servePage(30, 30);
    QStringList first;
    for (int run = 0; run < 2; ++run) {
        // Seeding again rewinds the random sequence that the first run has advanced, and the new
        // controller makes each run a first load.
        EffectRandom::setTestSeed(11);
        ReadingController c(&service);
        runTask(c.loadArticles());
        if (run == 0)
            first = ids(c);
        else
            EXPECT_EQ(ids(c), first);
    }
    QStringList sorted = first;
    sorted.sort();
    EXPECT_NE(first, sorted) << "the unfiltered first page is shuffled";
}

TEST_F(ReadingControllerTest, HasMoreFollowsThePageSize)
{
    struct Case {
        int count;
        bool hasMore;
    };
    // The total equals the count in both cases, so the result rests on the page length alone: 30
    // articles fill a page and promise more even when the total is 30, while 29 do not.
    for (const Case &k : { Case{ 29, false }, Case{ 30, true } }) {
        servePage(k.count, k.count);
        ReadingController c(&service);
        runTask(c.changeCategory(ArticleCategory::story));
        EXPECT_EQ(c.hasMore(), k.hasMore) << k.count;
    }
    servePage(30, 60);
    ReadingController c(&service);
    runTask(c.changeCategory(ArticleCategory::life));
    // Page 1 was full, so the controller expects more. The answer is swapped to make page 2 come
    // back empty.
    servePage(0, 60);
    runTask(c.loadMoreArticles());
    EXPECT_FALSE(c.hasMore()) << "an empty next page ends the list";
    EXPECT_EQ(c.articles.size(), 30);
    const int before = pageRequests().size();
    runTask(c.loadMoreArticles());
    EXPECT_EQ(pageRequests().size(), before) << "no load-more after the end";
}

TEST_F(ReadingControllerTest, AnOfflineListIsAnErrorNeverCachedSoTheNextLoadFetches)
{
    readingProbeOnline() = false;
    ReadingController c(&service);
    // The probe answers offline before anything is sent, which is why the server must have seen no
    // request at all.
    runTask(c.changeCategory(ArticleCategory::culture));
    EXPECT_TRUE(c.articles.isEmpty()) << "the failure is no article";
    EXPECT_EQ(c.loadError(), ArticleService::offlineText);
    EXPECT_FALSE(c.hasMore());
    EXPECT_FALSE(c.isCached(QStringLiteral("1|culture|all|")));
    EXPECT_EQ(server->requestCount(), 0);

    readingProbeOnline() = true;
    servePage(5, 5);
    // The same category is chosen again. Had the failed load left an entry under its key, this
    // call would be answered from it and no request would go out.
    runTask(c.changeCategory(ArticleCategory::culture));
    EXPECT_EQ(pageRequests().size(), 1);
    EXPECT_EQ(c.articles.size(), 5);
    EXPECT_NE(c.articles()[0].title, ArticleService::offlineTitle);
    EXPECT_TRUE(c.loadError().isEmpty());

    // A next page that cannot come leaves the list as it was, with no stand-in appended.
    readingProbeOnline() = false;
    // Five articles are a short page, so hasMore is false and would stop the call. It is forced on
    // to let the load-more reach the offline failure.
    c.hasMore.set(true);
    runTask(c.loadMoreArticles());
    EXPECT_EQ(c.articles.size(), 5);
    EXPECT_EQ(c.currentPage(), 1);
}

TEST_F(ReadingControllerTest, SearchSkipsTheSameQueryAndReloadsPageOne)
{
    server->on("POST", QStringLiteral("/api/articles/search"), Response::json(pageBody(2, 2, QStringLiteral("q"))));
    ReadingController c(&service);
    runTask(c.searchArticles(QStringLiteral("мир")));
    EXPECT_EQ(ids(c), (QStringList{ QStringLiteral("q0"), QStringLiteral("q1") }));
    // The text is trimmed before it is compared, so this equals the running query and the request
    // count stays at 1.
    runTask(c.searchArticles(QStringLiteral("  мир ")));
    EXPECT_EQ(server->requestCount("POST", QStringLiteral("/api/articles/search")), 1);
    EXPECT_EQ(c.searchQuery(), QStringLiteral("мир"));
    // Clearing goes back to the page route. Four articles here against two search hits show that
    // the list was replaced and not extended.
    servePage(4, 4);
    runTask(c.clearSearch());
    EXPECT_EQ(c.searchQuery(), QString());
    EXPECT_EQ(c.articles.size(), 4);
}

TEST_F(ReadingControllerTest, ChoiceMadeDuringALoadIsLoadedWhenItEnds)
{
    server->on("POST", QStringLiteral("/api/articles/page"),
        Response::json(pageBody(3, 3, QStringLiteral("c"))).withDelay(150));
    ReadingController c(&service);
    auto first = c.changeCategory(ArticleCategory::culture);
    // The second choice must fall inside the 150 ms delay, so the first request has to be at the
    // server before it is made.
    ASSERT_TRUE(waitUntil([&] { return server->requestCount() == 1; }));
    runTask(c.changeCategory(ArticleCategory::story)); // skipped while the first runs
    EXPECT_TRUE(c.isLoading());
    // This one task covers both loads: when the culture page is in, it goes on to the story page
    // chosen meanwhile, and only then ends.
    runTask(std::move(first));
    EXPECT_FALSE(c.isLoading());
    ASSERT_EQ(pageRequests().size(), 2);
    EXPECT_EQ(pageRequests()[1]["category"], "story");
    EXPECT_EQ(c.selectedCategory(), ArticleCategory::story);
    EXPECT_TRUE(c.isCached(QStringLiteral("1|culture|all|"))) << "the older page is kept for its own key";
    EXPECT_TRUE(c.isCached(QStringLiteral("1|story|all|")));
}

TEST_F(ReadingControllerTest, LoadMoreBegunBeforeAFirstPageIsDropped)
{
    servePage(30, 30);
    ReadingController c(&service);
    runTask(c.changeCategory(ArticleCategory::culture));
    server->on("POST", QStringLiteral("/api/articles/page"),
        Response::json(pageBody(30, 60, QStringLiteral("m"))).withDelay(200));
    auto more = c.loadMoreArticles();
    // The load-more has to reach the server before the route is replaced, or it would get the
    // quick seven-article answer meant for the refresh.
    ASSERT_TRUE(waitUntil([&] { return pageRequests().size() == 2; }));
    server->on("POST", QStringLiteral("/api/articles/page"), Response::json(pageBody(7, 7, QStringLiteral("f"))));
    runTask(c.refreshArticles());
    EXPECT_EQ(c.articles.size(), 7);
    runTask(std::move(more));
    EXPECT_EQ(c.articles.size(), 7) << "the late page must not be appended to the new list";
    EXPECT_EQ(c.articles()[0].id, QStringLiteral("f0"));
    EXPECT_FALSE(c.isLoadingMore());
}

TEST_F(ReadingControllerTest, ADroppedLoadMoreLeavesThePageNumberSoTheNextAsksForThatPage)
{
    servePage(30, 90);
    ReadingController c(&service);
    runTask(c.changeCategory(ArticleCategory::culture));
    ASSERT_EQ(c.currentPage(), 1);
    // A first page that comes at once after a load-more sent meanwhile; that one's answer comes late.
    server->onSequence("POST", QStringLiteral("/api/articles/page"),
        { Response::json(pageBody(30, 90, QStringLiteral("f"))).withDelay(100),
            Response::json(pageBody(30, 90, QStringLiteral("late"))).withDelay(300),
            Response::json(pageBody(30, 90, QStringLiteral("p"))) });
    auto first = c.refreshArticles();
    ASSERT_TRUE(waitUntil([&] { return pageRequests().size() == 2; }));
    auto more = c.loadMoreArticles();
    ASSERT_TRUE(waitUntil([&] { return pageRequests().size() == 3; }));
    runTask(std::move(first));
    runTask(std::move(more));
    EXPECT_EQ(c.articles.size(), 30) << "the late page was dropped";
    EXPECT_EQ(c.currentPage(), 1) << "the dropped answer leaves the page number";
    runTask(c.loadMoreArticles());
    // In order: the category load, the refresh, the dropped load-more and its repeat. Had the
    // dropped one moved the page number on, the repeat would ask for page 3 and articles 31-60
    // would be skipped.
    EXPECT_EQ(requestedPages(), (QList<int>{ 1, 1, 2, 2 }));
    ASSERT_EQ(c.articles.size(), 60) << "articles 31-60 are shown";
    EXPECT_EQ(c.articles()[30].id, QStringLiteral("p0"));
    EXPECT_EQ(c.currentPage(), 2);
}

TEST_F(ReadingControllerTest, ALoadMoreThatAnswersBeforeTheRefreshIsDropped)
{
    servePage(30, 90);
    ReadingController c(&service);
    runTask(c.changeCategory(ArticleCategory::culture));
    // Here the load-more is sent second but answered first, after 20 ms against 300 ms. It must
    // still be dropped, because the refresh had already begun when it was sent.
    server->onSequence("POST", QStringLiteral("/api/articles/page"),
        { Response::json(pageBody(30, 90, QStringLiteral("f"))).withDelay(300),
            Response::json(pageBody(30, 90, QStringLiteral("early"))).withDelay(20),
            Response::json(pageBody(30, 90, QStringLiteral("p"))) });
    auto first = c.refreshArticles();
    ASSERT_TRUE(waitUntil([&] { return pageRequests().size() == 2; }));
    auto more = c.loadMoreArticles();
    runTask(std::move(more));
    runTask(std::move(first));
    EXPECT_EQ(ids(c).first(), QStringLiteral("f0"));
    EXPECT_EQ(c.articles.size(), 30) << "the early page belonged to the list the refresh replaced";
    EXPECT_EQ(c.currentPage(), 1);
    runTask(c.loadMoreArticles());
    EXPECT_EQ(requestedPages(), (QList<int>{ 1, 1, 2, 2 })) << "articles 31-60 are asked for again";
    ASSERT_EQ(c.articles.size(), 60);
    EXPECT_EQ(c.articles()[30].id, QStringLiteral("p0"));
}

TEST_F(ReadingControllerTest, ALoadMoreOfTheTabLeftIsNotAppendedToTheCachedTabShown)
{
    // The prefixes tell the tabs apart: culture articles are c0 to c29 and news articles n0 to
    // n29.
    servePage(30, 90, QStringLiteral("c"));
    ReadingController c(&service);
    runTask(c.changeCategory(ArticleCategory::culture));
    servePage(30, 90, QStringLiteral("n"));
    runTask(c.changeCategory(ArticleCategory::news));
    server->on("POST", QStringLiteral("/api/articles/page"),
        Response::json(pageBody(30, 90, QStringLiteral("late"))).withDelay(200));
    auto more = c.loadMoreArticles();
    ASSERT_TRUE(waitUntil([&] { return pageRequests().size() == 3; }));
    runTask(c.changeCategory(ArticleCategory::culture)); // from the cache, without a request
    EXPECT_EQ(pageRequests().size(), 3);
    runTask(std::move(more));
    EXPECT_EQ(c.articles.size(), 30) << "news page 2 must not join the culture list";
    EXPECT_EQ(ids(c).last(), QStringLiteral("c29"));
    EXPECT_EQ(c.currentPage(), 1);
    // The state shown must be that of the cached culture page, full and therefore with more to
    // come. The dropped load also has to clear its loading flag, or later load-more calls could be
    // held back.
    EXPECT_TRUE(c.hasMore());
    EXPECT_FALSE(c.isLoadingMore());
}

TEST_F(ReadingControllerTest, ScrollNearTheEndLoadsMoreAtMostOncePerThrottle)
{
    servePage(30, 90);
    ReadingController c(&service);
    runTask(c.changeCategory(ArticleCategory::culture));
    const int before = pageRequests().size();
    c._onScroll(500, 1000); // far from the end
    // This call and the one at 850, 100 ms later, are both near the end, yet together they may
    // send only one request.
    c._onScroll(800, 1000);
    clock->clock.advance(100);
    c._onScroll(850, 1000);
    ASSERT_TRUE(waitUntil([&] { return !c.isPreloading() && !c.isLoadingMore(); }));
    EXPECT_EQ(pageRequests().size(), before + 1);
    // The pages served all carry the ids s0 to s29, so reaching 60 and later 90 also requires that
    // repeated ids are kept.
    EXPECT_EQ(c.articles.size(), 60);
    // Now 451 ms have passed since the scroll to 800 and 351 ms since the one to 850, so the
    // throttle no longer holds the next load back.
    clock->clock.advance(351);
    c._onScroll(1000, 1000);
    ASSERT_TRUE(waitUntil([&] { return !c.isPreloading() && !c.isLoadingMore() && c.articles.size() == 90; }));
    EXPECT_EQ(pageRequests().size(), before + 2);
    EXPECT_EQ(pageRequests().last()["current"], 3);
}

} // namespace
