/*
 * Checks how article JSON becomes app data and how requests become JSON. Record cases pass through
 * ApiArticle::fromJson and then toArticle, and each case looks at the one field it concerns. Other
 * tests cover cutting text by UTF-16 units, relative date texts, exact request bodies, and both
 * response factories when a body has the wrong shape. Tests that depend on the present time hold a
 * manual clock throughout.
 */
#include "base/api/model_factories.h"
#include "base/bean/article_api_models.h"
#include "framework/clock.h"

#include <gtest/gtest.h>

namespace {

Json readingJson(const char *text)
{
    return Json::parse(text);
}

// Lays the given keys over a valid record, so a case names just what it changes. The overlay can
// replace or add a key but not remove one, which is why the missing id case erases it by hand.
Json readingArticle(Json extra = Json::object())
{
    Json a = Json::object();
    a["articleId"] = "a1";
    a["title"] = "Привет";
    a["content"] = "Мы читаем.";
    for (auto it = extra.begin(); it != extra.end(); ++it)
        a[it.key()] = it.value();
    return a;
}

TEST(ReadingRecordsTest, ConversionTable)
{
    // Gives the bad date case a fixed present to compare with. That case's lambda holds the clock
    // by reference, so the clock must outlive the table.
    fw::ScopedManualClock clock;
    const QString content101 = QString(101, QLatin1Char('a'));
    struct Case {
        const char *name;
        Json json;
        std::function<void(const Article &)> check;
    };
    // The inner Json holds the list as plain text, dump() makes a quoted JSON string of it, and
    // the outer Json wraps that quoted form again. A reader must decode twice to reach the list.
    const Json twice = Json(Json(R"([{"translation":"t1"},{},{"translation":"t3"}])").dump());
    // Edge white space counts: " Мы  тут " gives an empty piece, two words and another empty
    // piece, so 4, with the double blank acting as one separator. Usable paragraphs beat
    // contentTranslation, and entries without a translation are skipped. Text that does not decode
    // or a list without translations leaves contentTranslation in force. 1'699'992'000'000 is
    // 20:00 UTC on 14 November 2023 in milliseconds.
    const std::vector<Case> cases{
        { "101 units give a 103-unit summary", readingArticle({ { "content", toStdString(content101) } }),
            [&](const Article &a) {
                EXPECT_EQ(a.summary.size(), 103);
                EXPECT_EQ(a.summary, QString(100, QLatin1Char('a')) + QStringLiteral("..."));
            } },
        { "100 units are their own summary", readingArticle({ { "content", std::string(100, 'b') } }),
            [](const Article &a) { EXPECT_EQ(a.summary, QString(100, QLatin1Char('b'))); } },
        { "empty content counts one word", readingArticle({ { "content", "" } }),
            [](const Article &a) { EXPECT_EQ(a.wordCount, 1); } },
        { "edge white space adds pieces", readingArticle({ { "content", " Мы  тут " } }),
            [](const Article &a) { EXPECT_EQ(a.wordCount, 4); } },
        { "NEWS is news", readingArticle({ { "category", "NEWS" } }),
            [](const Article &a) { EXPECT_EQ(a.category, ArticleCategory::news); } },
        { "sport is culture", readingArticle({ { "category", "sport" } }),
            [](const Article &a) { EXPECT_EQ(a.category, ArticleCategory::culture); } },
        { "no level is beginner", readingArticle(),
            [](const Article &a) { EXPECT_EQ(a.difficulty, ArticleDifficulty::beginner); } },
        { "Advanced level", readingArticle({ { "level", "Advanced" } }),
            [](const Article &a) { EXPECT_EQ(a.difficulty, ArticleDifficulty::advanced); } },
        { "paragraphs encoded twice", readingArticle({ { "paragraphs", twice }, { "contentTranslation", "server" } }),
            [](const Article &a) { EXPECT_EQ(a.contentTranslation, QStringLiteral("t1\n\nt3")); } },
        { "paragraphs encoded once, a number translation",
            readingArticle({ { "paragraphs", R"([{"translation":7},"x",{"translation":null}])" } }),
            [](const Article &a) { EXPECT_EQ(a.contentTranslation, QStringLiteral("7")); } },
        { "paragraphs not JSON fall back",
            readingArticle({ { "paragraphs", "[{oops" }, { "contentTranslation", "server" } }),
            [](const Article &a) { EXPECT_EQ(a.contentTranslation, QStringLiteral("server")); } },
        { "paragraphs without translations fall back",
            readingArticle({ { "paragraphs", R"([{"text":"x"}])" }, { "contentTranslation", "server" } }),
            [](const Article &a) { EXPECT_EQ(a.contentTranslation, QStringLiteral("server")); } },
        { "paragraphs an object fall back", readingArticle({ { "paragraphs", R"({"translation":"x"})" } }),
            [](const Article &a) { EXPECT_FALSE(a.contentTranslation.has_value()); } },
        { "numeric id", readingArticle({ { "articleId", 42 } }),
            [](const Article &a) { EXPECT_EQ(a.id, QStringLiteral("42")); } },
        { "missing id",
            [] {
                Json j = readingArticle();
                j.erase("articleId");
                return j;
            }(),
            [](const Article &a) { EXPECT_EQ(a.id, QString()); } },
        { "UTC date", readingArticle({ { "createdAt", "2023-11-14T20:00:00Z" } }),
            [](const Article &a) { EXPECT_EQ(a.publishDate.toMSecsSinceEpoch(), 1'699'992'000'000); } },
        { "bad date is now", readingArticle({ { "createdAt", "yesterday" } }),
            [&](const Article &a) { EXPECT_EQ(a.publishDate.toMSecsSinceEpoch(), clock.clock.nowMs()); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(ApiArticle::fromJson(c.json).toArticle());
    }
}

TEST(ReadingRecordsTest, CutsNeverSplitASurrogatePair)
{
    const QString emoji = QStringLiteral("😀");
    // The emoji takes two UTF-16 units, here units 100 and 101. A cut after 100 units would keep
    // half of it, so the summary stops at 99 letters and then adds the dots.
    const QString content = QString(99, QLatin1Char('a')) + emoji + QStringLiteral("tail");
    const QString summary = Article::summaryOf(content);
    EXPECT_EQ(summary, QString(99, QLatin1Char('a')) + QStringLiteral("..."));
    EXPECT_EQ(Article::cutAtUnits(QStringLiteral("ab") + emoji, 3), QStringLiteral("ab"));
    EXPECT_EQ(Article::cutAtUnits(QStringLiteral("ab") + emoji, 4), QStringLiteral("ab") + emoji);
}

TEST(ReadingRecordsTest, TimeAgoSteps)
{
    fw::ScopedManualClock clock;
    const qint64 day = 24LL * 3600 * 1000;
    // Larger units come from whole division: 29 / 7 gives 4 weeks, months start at 30 days, and 65
    // / 30 gives 2. A date in the future reads as today.
    const std::vector<std::pair<qint64, QString>> cases{
        { 0, QStringLiteral("今天") },
        { 1, QStringLiteral("昨天") },
        { 3, QStringLiteral("3天前") },
        { 6, QStringLiteral("6天前") },
        { 7, QStringLiteral("1周前") },
        { 29, QStringLiteral("4周前") },
        { 30, QStringLiteral("1个月前") },
        { 65, QStringLiteral("2个月前") },
        { -3, QStringLiteral("今天") },
    };
    for (const auto &[days, text] : cases) {
        Article a;
        // The extra second puts the date just past the full number of days, so the case for 7 lies
        // 7 days and 1 second back. The negative case is replaced by a date exactly 3 days ahead.
        a.publishDate = QDateTime::fromMSecsSinceEpoch(clock.clock.nowMs() - days * day - 1000);
        if (days < 0)
            a.publishDate = QDateTime::fromMSecsSinceEpoch(clock.clock.nowMs() - days * day);
        EXPECT_EQ(a.timeAgo(), text) << days;
    }
}

TEST(ReadingRecordsTest, RequestBodiesKeepKeyOrderAndLeaveOutEmptyFilters)
{
    ArticlePageRequest all;
    all.current = 2;
    EXPECT_EQ(all.toJson().dump(), R"({"current":2,"size":30,"status":"published"})");
    // The draft given as the last value does not reach the body, which still says published. In
    // the same way the search size of 10 below is sent as 30.
    ArticlePageRequest filtered{ 1, 8, QStringLiteral("culture"), QStringLiteral("beginner"), QStringLiteral("draft") };
    EXPECT_EQ(filtered.toJson().dump(),
        R"({"current":1,"size":8,"category":"culture","level":"beginner","status":"published"})");
    ArticleSearchRequest search;
    search.keyword = QStringLiteral("мир");
    search.size = 10;
    search.category = QString();
    EXPECT_EQ(search.toJson().dump(), R"({"keyword":"мир","current":1,"size":30,"status":"published"})");
    EXPECT_EQ(ArticleIdRequest{ QStringLiteral("7") }.toJson().dump(), R"({"articleId":"7"})");
}

TEST(ReadingRecordsTest, PageFactoryFallsBackToAnEmptyPageOnWrongKinds)
{
    struct Case {
        const char *name;
        const char *body;
        bool decoded;
        double code;
    };
    // Undecodable data must not disturb the envelope, so those bodies still report 2000, while a
    // code sent as text becomes -1. Kinds matter: an id of 1 is accepted and turned into text, but
    // a title of 5 or a total of 12.0 spoils the whole page, which falls back to its defaults.
    const std::vector<Case> cases{
        { "good page", R"({"code":2000,"success":true,"data":{"records":[{"articleId":1,"title":"a"}],"total":12}})",
            true, 2000 },
        { "total 12.0", R"({"code":2000,"success":true,"data":{"records":[],"total":12.0}})", false, 2000 },
        { "title a number", R"({"code":2000,"data":{"records":[{"title":5}]}})", false, 2000 },
        { "records not a list", R"({"code":2000,"data":{"records":{}}})", false, 2000 },
        { "record not an object", R"({"code":2000,"data":{"records":[3]}})", false, 2000 },
        { "paragraphs a list", R"({"code":2000,"data":{"records":[{"paragraphs":[]}]}})", false, 2000 },
        { "author a number", R"({"code":2000,"data":{"records":[{"author":1}]}})", false, 2000 },
        { "code a text", R"({"code":"2000","data":{}})", false, -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Json body = readingJson(c.body);
        const ApiResponse<ArticlePageResponse> r = ArticlePageModelFactory::fromJson(&body);
        ASSERT_TRUE(r.data.has_value());
        EXPECT_EQ(r.code, c.code);
        if (c.decoded) {
            EXPECT_EQ(r.data->records.size(), 1);
            EXPECT_EQ(r.data->total, 12);
            EXPECT_EQ(r.data->records[0].articleId, QStringLiteral("1"));
        } else {
            EXPECT_TRUE(r.data->records.isEmpty());
            EXPECT_EQ(r.data->total, 0);
            EXPECT_EQ(r.data->current, 1);
            EXPECT_EQ(r.data->size, 30);
            EXPECT_EQ(r.data->pages, 0);
        }
    }
    const Json text = Json("<html>busy</html>");
    const ApiResponse<ArticlePageResponse> notJson = ArticlePageModelFactory::fromJson(&text);
    EXPECT_EQ(notJson.success, false);
    EXPECT_EQ(notJson.message, QStringLiteral("数据解析失败"));
    EXPECT_EQ(notJson.code, -1);
    const ApiResponse<ArticlePageResponse> none = ArticlePageModelFactory::fromJson(nullptr);
    EXPECT_EQ(none.message, QStringLiteral("响应数据为空"));
    EXPECT_FALSE(none.data.has_value());
}

TEST(ReadingRecordsTest, DetailFactoryReadsTheWholeDataAsOneArticle)
{
    const Json good = readingJson(R"({"code":2000,"data":{"articleId":"9","title":"Дом","content":"x"}})");
    const ApiResponse<ArticleDetailResponse> r = ArticleDetailModelFactory::fromJson(&good);
    ASSERT_TRUE(r.data.has_value());
    EXPECT_EQ(r.data->article.title, QStringLiteral("Дом"));
    // Unlike the page factory, this one leaves data empty when the article cannot be read, yet
    // keeps the envelope's message and code. Its own text steps in when the envelope has no
    // message.
    const Json bad = readingJson(R"({"code":2000,"message":"ok","data":{"title":[]}})");
    const ApiResponse<ArticleDetailResponse> f = ArticleDetailModelFactory::fromJson(&bad);
    EXPECT_FALSE(f.data.has_value());
    EXPECT_EQ(f.message, QStringLiteral("ok"));
    EXPECT_EQ(f.code, 2000);
    const Json noMessage = readingJson(R"({"data":{"title":1}})");
    EXPECT_EQ(ArticleDetailModelFactory::fromJson(&noMessage).message, QStringLiteral("文章详情解析失败"));
}

} // namespace
