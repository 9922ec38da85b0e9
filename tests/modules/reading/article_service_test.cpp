/*
 * Runs the article service against a scripted HTTP server and checks both the requests it sends
 * and the lists it returns. A fetch first asks a connectivity probe; if that says no, throws or
 * stays silent up to a limit, the service answers with its built-in offline article and sends
 * nothing. If the probe says yes, the reply is converted, and a bad reply leads to the same
 * offline list. The tests therefore set the probe or the server's answer before the call, then
 * look at the result, its offline flag and the request count.
 */
#include "reading_fixture.h"

#include "base/http_utils.h"
#include "framework/async.h"
#include "framework/completion.h"
#include "modules/reading/api/reading_api.h"
#include "support/http_answers.h"

namespace {

using testsupport::Response;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ArticleServiceTest : public ReadingFixture { };

TEST_F(ArticleServiceTest, PageRequestCarriesTheFiltersAndConvertsTheReply)
{
    // Two articles are served although 8 are asked for below, so the length of the list has to
    // come from the reply.
    servePage(2, 40);
    ArticleService service;
    const QList<Article> articles
        = runTask(service.getArticlesPage(3, ArticleCategory::story, ArticleDifficulty::advanced, 8));
    ASSERT_EQ(articles.size(), 2);
    EXPECT_EQ(articles[0].id, QStringLiteral("s0"));
    EXPECT_EQ(articles[1].content, QStringLiteral("Мы читаем.\n\nЭто второй абзац."));
    ASSERT_EQ(pageRequests().size(), 1);
    // Compared as text, so the order of the keys counts too. The page number goes out as
    // "current", the limit as "size" and the difficulty as "level".
    EXPECT_EQ(pageRequests()[0].dump(),
        R"({"current":3,"size":8,"category":"story","level":"advanced","status":"published"})");
    EXPECT_TRUE(server->lastRequest().hasHeader("content-type"));
}

TEST_F(ArticleServiceTest, ProbeFalseAnswersOfflineWithoutARequest)
{
    readingProbeOnline() = false;
    ArticleService service;
    // The offline article passes through the same filters as real ones: it shows up for culture
    // and for all, but not for news or for advanced.
    const ArticleListResult culture
        = runTask(service.fetchArticlesPage(1, ArticleCategory::culture, ArticleDifficulty::all, 30));
    ASSERT_EQ(culture.articles.size(), 1);
    EXPECT_TRUE(culture.offline);
    EXPECT_EQ(culture.articles[0].title, ArticleService::offlineTitle);
    EXPECT_TRUE(runTask(service.getArticlesPage(1, ArticleCategory::news)).isEmpty());
    EXPECT_TRUE(runTask(service.getArticlesPage(1, ArticleCategory::all, ArticleDifficulty::advanced)).isEmpty());
    const ArticlePageResult meta = runTask(service.getArticlesPageWithMeta(ArticleCategory::all, 3));
    EXPECT_EQ(meta.total, 1);
    EXPECT_TRUE(meta.offline);
    EXPECT_EQ(server->requestCount(), 0);
}

TEST_F(ArticleServiceTest, TheOfflineArticleShowsTheHintAsItsChineseTitle)
{
    const QList<Article> offline = ArticleService::_getMockArticles();
    ASSERT_EQ(offline.size(), 1);
    const struct {
        const char *field;
        QString value;
        QString expected;
    } fields[] = {
        { "title", offline[0].title, ArticleService::offlineTitle },
        { "titleTranslation", offline[0].titleTranslation.value_or(QString()), ArticleService::offlineText },
        { "summary", offline[0].summary, ArticleService::offlineText },
        { "content", offline[0].content, ArticleService::offlineText },
        { "contentTranslation", offline[0].contentTranslation.value_or(QString()), ArticleService::offlineText },
    };
    // Printing the field name tells which row of the table failed, since several rows expect the
    // same text.
    for (const auto &f : fields)
        EXPECT_EQ(f.value, f.expected) << f.field;
    // The table compares fields with the constant itself and would accept any wording; this line
    // pins the wording.
    EXPECT_EQ(ArticleService::offlineText,
        QStringLiteral("网络环境差或者服务器连接失败，请检查网络设置或稍后重试。"));
}

TEST_F(ArticleServiceTest, ProbeThatThrowsCountsAsOffline)
{
    // The co_return is not reached, but it makes the lambda a coroutine. Without it the exception
    // would leave the call itself instead of being raised where the task is awaited.
    ArticleService::setConnectivityProbe([]() -> QCoro::Task<bool> {
        throw std::runtime_error("resolver gone");
        co_return true;
    });
    ArticleService service;
    EXPECT_TRUE(runTask(service.fetchArticlesPage(1, ArticleCategory::all, ArticleDifficulty::all, 30)).offline);
    EXPECT_EQ(server->requestCount(), 0);
}

/// A probe answer that never comes.
fw::Completion<bool> &silentProbe()
{
    // Static, so the object outlives every coroutine that waits on it, and each call hands out the
    // same one.
    static fw::Completion<bool> never;
    return never;
}

// Leaves `out` empty until the fetch has finished, so a test can look at it between two clock
// steps. Both pointers must stay valid until then.
QCoro::Task<> fetchInto(ArticleService *service, std::optional<ArticleListResult> *out)
{
    auto fetching = service->fetchArticlesPage(1, ArticleCategory::all, ArticleDifficulty::all, 30);
    *out = co_await std::move(fetching);
}

TEST_F(ArticleServiceTest, AProbeThatNeverAnswersGivesTheOfflineListAtTheLimit)
{
    ArticleService::setConnectivityProbe([] { return fw::Completion<bool>::wait(silentProbe()); });
    // The server could answer, so an offline result can only come from the probe's time limit.
    servePage(2, 40);
    ArticleService service;
    std::optional<ArticleListResult> result;
    fw::fireAndForget(fetchInto(&service, &result), QStringLiteral("test"));
    // Stops one millisecond short of the limit and runs the queued calls, so an answer given too
    // early would already be visible; the next millisecond must bring it.
    clock->clock.advance(ArticleService::probeLimitMs - 1);
    ASSERT_TRUE(testsupport::runQueuedCalls());
    EXPECT_FALSE(result.has_value()) << "the list waits for the probe up to the limit";
    clock->clock.advance(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->offline);
    ASSERT_EQ(result->articles.size(), 1);
    EXPECT_EQ(result->articles[0].id, ArticleService::offlineArticleId);
    EXPECT_EQ(server->requestCount(), 0);
}

TEST_F(ArticleServiceTest, BadAnswersEndInTheOfflineList)
{
    // One case fails by HTTP status, the others by what the body holds or lacks.
    const std::vector<std::pair<const char *, Response>> answers{
        { "server error", Response::json(500, R"({"code":500,"message":"boom"})") },
        { "refused code", Response::json(R"({"code":4001,"message":"no"})") },
        { "not JSON", Response::text("<html>busy</html>") },
        { "2000 without data", Response::json(R"({"code":2000})") },
        { "no body", Response::json(QByteArray()) },
    };
    ArticleService service;
    for (const auto &[name, answer] : answers) {
        SCOPED_TRACE(name);
        server->on("POST", QStringLiteral("/api/articles/page"), answer);
        const ArticleListResult r
            = runTask(service.fetchArticlesPage(1, ArticleCategory::all, ArticleDifficulty::all, 30));
        EXPECT_TRUE(r.offline);
        ASSERT_EQ(r.articles.size(), 1);
        EXPECT_EQ(r.articles[0].id, ArticleService::offlineArticleId);
        // The call with paging details takes the same fallback, and its total counts the offline
        // list rather than anything from the server.
        const ArticlePageResult meta = runTask(service.getArticlesPageWithMeta(ArticleCategory::all, 1));
        EXPECT_TRUE(meta.offline);
        EXPECT_EQ(meta.total, 1);
    }
    // A reply the factory could not decode but that carries 2000 is an empty page, not offline.
    server->on("POST", QStringLiteral("/api/articles/page"),
        Response::json(R"({"code":2000,"data":{"records":[],"total":12.0}})"));
    // Both outcomes carry little or nothing to show, so callers must use the flag to tell an empty
    // page from a failed one.
    const ArticleListResult undecoded
        = runTask(service.fetchArticlesPage(1, ArticleCategory::all, ArticleDifficulty::all, 30));
    EXPECT_FALSE(undecoded.offline);
    EXPECT_TRUE(undecoded.articles.isEmpty());
}

TEST_F(ArticleServiceTest, SearchFallsBackToTheOfflineFilter)
{
    server->on("POST", QStringLiteral("/api/articles/search"), Response::json(500, R"({"code":500})"));
    ArticleService service;
    // The offline article does not contain "Москва", but its text does contain "服务器", so a failed
    // search still filters by keyword instead of returning the article for any query.
    EXPECT_TRUE(runTask(service.searchArticles(QStringLiteral("Москва"), ArticleCategory::all, 1)).isEmpty());
    const QList<Article> hit = runTask(service.searchArticles(QStringLiteral("服务器"), ArticleCategory::all, 1));
    ASSERT_EQ(hit.size(), 1);
    EXPECT_EQ(hit[0].id, ArticleService::offlineArticleId);
    const QList<Json> sent = [&] {
        QList<Json> out;
        for (const auto &r : server->requests("POST", QStringLiteral("/api/articles/search")))
            out << Json::parse(r.body.toStdString());
        return out;
    }();
    // Two searches, two requests: the server is asked first each time. With the category set to
    // all, the body has no category key.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].dump(), R"({"keyword":"Москва","current":1,"size":30,"status":"published"})");
}

TEST_F(ArticleServiceTest, DetailNotFoundAndFailures)
{
    ArticleService service;
    struct Case {
        const char *name;
        Response answer;
        QString id;
        bool found;
    };
    // A clear "not found", as code 6400 or HTTP 404, is final even for the offline id. Only the
    // unclear 500 lets that id fall back to the built-in article. The numeric articleId 5 must
    // come out as the string "5".
    const std::vector<Case> cases{
        { "found", Response::json(R"({"code":2000,"data":{"articleId":5,"title":"Дом"}})"), QStringLiteral("5"), true },
        { "code 6400", Response::json(R"({"code":6400,"message":"不存在"})"), QStringLiteral("mock_1"), false },
        { "HTTP 404", Response::json(404, R"({"code":404})"), QStringLiteral("mock_1"), false },
        { "500 for another id", Response::json(500, R"({"code":500})"), QStringLiteral("9"), false },
        { "500 for the offline id", Response::json(500, R"({"code":500})"), QStringLiteral("mock_1"), true },
        { "wrong kinds", Response::json(R"({"code":2000,"data":{"title":3}})"), QStringLiteral("9"), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server->on("POST", QStringLiteral("/api/articles/articleId"), c.answer);
        const std::optional<Article> a = runTask(service.getArticleByIdAsync(c.id));
        EXPECT_EQ(a.has_value(), c.found);
        if (a)
            EXPECT_EQ(a->id, c.id);
    }
    // The last case asked for "9"; the id travels as a string, not as a number.
    EXPECT_EQ(server->lastRequest().body, QByteArray(R"({"articleId":"9"})"));
}

TEST_F(ArticleServiceTest, RelatedArticlesDropTheOneBeingReadAndTopUpOffline)
{
    // The server returns the article being read along with two others. Dropping "cur" leaves two,
    // and one built-in entry fills the list up to three.
    Json records = Json::array();
    for (const char *id : { "cur", "r1", "r2" })
        records.push_back(articleJson(QString::fromLatin1(id)));
    Json body = Json::object();
    body["code"] = 2000;
    body["data"] = Json{ { "records", records }, { "total", 3 } };
    server->on("POST", QStringLiteral("/api/articles/page"), Response::json(QByteArray::fromStdString(body.dump())));
    ArticleService service;
    const QList<Article> related = runTask(
        service.getRelatedArticles(ArticleCategory::culture, QStringLiteral("cur"), ArticleDifficulty::beginner));
    ASSERT_EQ(related.size(), 3);
    EXPECT_EQ(related[0].id, QStringLiteral("r1"));
    EXPECT_EQ(related[1].id, QStringLiteral("r2"));
    EXPECT_TRUE(related[2].id.startsWith(QStringLiteral("related_")));
    // Eight are requested for a list of three, which leaves room for dropping the current article.
    EXPECT_EQ(pageRequests().last()["size"], 8);

    // With no request possible, all three places are filled from the built-in entries.
    readingProbeOnline() = false;
    const QList<Article> offline
        = runTask(service.getRelatedArticles(ArticleCategory::news, QStringLiteral("cur"), ArticleDifficulty::all));
    ASSERT_EQ(offline.size(), 3);
    for (const Article &a : offline)
        EXPECT_TRUE(a.id.startsWith(QStringLiteral("related_"))) << a.id.toStdString();
}

TEST_F(ArticleServiceTest, ApiSendsThePageCallForTheLogFileOnly)
{
    servePage(0, 0);
    ReadingApi api;
    const ReadingApi::PageResponse r = runTask(api.getArticlesPage(ArticlePageRequest{}));
    ASSERT_TRUE(r.data.has_value());
    EXPECT_TRUE(r.data->isOk());
    // Looks at the request as the server received it, not at the one the API put together.
    EXPECT_FALSE(server->lastRequest().hasHeader(HttpUtils::onlyWriteLoggingHeader.toUtf8()))
        << "the marker never leaves the process";
}

} // namespace
