/*
 * Runs the favourite-word service against a scripted HTTP server and checks both what it returns
 * and what it sends. A fixture test registers the service, scripts a path with a fixed response or
 * a handler, drives the returned task to its end with runTask, then compares results, request
 * counts per path and cached state. Two kinds of state carry over between calls: the cached status
 * of a word, keyed by type and id, and the observable category list. A new script for a path
 * replaces the one before it, so within a test scripting has to come before the call it is meant
 * for.
 */
#include "favorites_fixture.h"

#include "global/services/feature_cache_clearer.h"
#include "support/thread_allocations.h"

#include <QElapsedTimer>

#include <algorithm>

#include <limits>

namespace {

using favtest::envelope;
using favtest::Response;

// The paths come from the API class, so scripts and request counts follow when a path changes
// there.
const QString kCheck = FavoriteWordApi::checkPath;
const QString kList = FavoriteWordApi::listPath;
const QString kCategories = FavoriteWordApi::categoriesPath;
const QString kFavorite = FavoriteWordApi::favoritePath;
const QString kUnfavorite = FavoriteWordApi::unfavoritePath;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class FavoriteWordServiceTest : public favtest::FavoritesFixture { };

TEST_F(FavoriteWordServiceTest, CachedStateIsTrustedForJustUnderThirtyMinutes)
{
    FavoriteWordService &service = registerService();
    server->on("POST", kCheck, Response::json(envelope(true)));
    EXPECT_TRUE(runTask(service.isWordFavorited(QStringLiteral("reroror_word"), QStringLiteral("w1"))));
    EXPECT_EQ(count(kCheck), 1);

    // The test clock is moved by hand, so no real time passes. At 29 minutes both the synchronous
    // getter and the asking call must answer from the cache, which leaves the request count at 1.
    clock->clock.advance(29 * 60 * 1000);
    EXPECT_EQ(service.getCachedFavoriteStatus(QStringLiteral("reroror_word"), QStringLiteral("w1")), true);
    EXPECT_TRUE(runTask(service.isWordFavorited(QStringLiteral("reroror_word"), QStringLiteral("w1"))));
    EXPECT_EQ(count(kCheck), 1);

    // 29 + 1 minutes lands on the limit itself, which tells an age test of "less than 30 minutes"
    // from one of "at most 30 minutes".
    clock->clock.advance(60 * 1000); // exactly 30 minutes: stale
    // The getter returns an optional, and EXPECT_FALSE tests whether it holds a value. A cached
    // "not favourited" would hold false and still fail here, so this proves that nothing is
    // cached.
    EXPECT_FALSE(service.getCachedFavoriteStatus(QStringLiteral("reroror_word"), QStringLiteral("w1")));
    // The answer is now the opposite of the cached one, so a false result can only come from a new
    // request.
    server->on("POST", kCheck, Response::json(envelope(false)));
    EXPECT_FALSE(runTask(service.isWordFavorited(QStringLiteral("reroror_word"), QStringLiteral("w1"))));
    EXPECT_EQ(count(kCheck), 2);
    // The other word type is another word.
    EXPECT_FALSE(service.getCachedFavoriteStatus(QStringLiteral("dictionary_cache"), QStringLiteral("w1")));
}

TEST_F(FavoriteWordServiceTest, ALongCheckAnswerIsReadBesideTheUiThread)
{
    // A server that answers the check with one long text: reading it on the UI thread copied the
    // text there (and converted it) before it could say "not favourited".
    FavoriteWordService &service = registerService();
    // The limit below is an eighth of this, 512 KiB. One copy of the 4 MiB text, or its UTF-16
    // form of twice the size, would exceed it, while the small blocks of ordinary work stay under
    // it.
    const std::size_t size = 4 * 1024 * 1024;
    server->on("POST", kCheck, Response::json(QByteArray::fromStdString('"' + std::string(size, 'x') + '"')));
    // Recording begins after the long body is built and stops before the checks, so the test's own
    // large text is not counted against the service.
    testsupport::ThreadAllocations allocations;
    EXPECT_FALSE(runTask(service.isWordFavorited(QStringLiteral("reroror_word"), QStringLiteral("w1"))));
    allocations.stop();
    EXPECT_LT(allocations.largestBytes(), qint64(size / 8)) << "the largest block of the UI thread";
    EXPECT_EQ(count(kCheck), 1);
}

// Each case asks twice about the same word. If the first answer was cached the second ask sends
// nothing and the count rises by 1; otherwise it rises by 2. This separates "the answer was no"
// from "there was no usable answer", which both return false.
TEST_F(FavoriteWordServiceTest, CheckAnswersGiveTheirStateAndOnlyReadAnswersAreCached)
{
    struct Case {
        const char *name;
        Response answer;
        bool state;
        bool cached;
    };
    // A readable answer that does not say true counts as false and is cached. A boolean under data
    // wins even over a refusal, while a refusal without one is no answer. Text has to be "true" as
    // a whole, in any letter case, so "True, but more" is false. An HTTP error or an empty body is
    // not cached, so the next ask tries again.
    const Case cases[] = {
        { "boolean body", Response::json("true"), true, true },
        { "data true", Response::json(envelope(true)), true, true },
        { "data object favorited", Response::json(envelope(Json{ { "favorited", true } })), true, true },
        { "data object favorited not bool", Response::json(envelope(Json{ { "favorited", "yes" } })), false, true },
        { "data text", Response::json(envelope("yes")), false, true },
        { "success without data", Response::json(R"({"success":true})"), false, true },
        { "refused, data bool", Response::json(R"({"success":false,"code":500,"data":true})"), true, true },
        { "refused without data", Response::json(R"({"code":500,"message":"x"})"), false, false },
        { "refused, data text", Response::json(R"({"success":false,"data":"no"})"), false, false },
        { "text TRUE", Response::text("TRUE"), true, true },
        { "text other", Response::text("nope"), false, true },
        { "text beginning with true", Response::text("True, but more"), false, true },
        { "number body", Response::json("1"), false, true },
        { "list body", Response::json("[true]"), false, true },
        { "http 500", Response::json(500, envelope(true)), false, false },
        { "empty body", Response::json(""), false, false },
    };
    FavoriteWordService &service = registerService();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new id for each case keeps an earlier case's cached state from answering a later one.
        const QString id = QStringLiteral("c%1").arg(n++);
        server->on("POST", kCheck, c.answer);
        // The server's count runs on over all cases, so each case measures from its own start.
        const int before = count(kCheck);
        EXPECT_EQ(runTask(service.isWordFavorited(QStringLiteral("reroror_word"), id)), c.state);
        runTask(service.isWordFavorited(QStringLiteral("reroror_word"), id));
        EXPECT_EQ(count(kCheck) - before, c.cached ? 1 : 2);
    }
}

// Favouriting reads the envelope differently from the check. The success flag decides when it is
// present, so code 500 beside it does no harm. Without the flag, codes 0 and 2000 accept and 500
// refuses, and with neither key the answer is accepted. A message or code of the wrong type fails
// the call, even where the code alone would accept.
TEST_F(FavoriteWordServiceTest, FavouritingAcceptsByItsOwnRule)
{
    struct Case {
        const char *name;
        Response answer;
        bool result;
        // The change expected in the category's word count. It is apart from the result because
        // "already favourited" succeeds without adding a word.
        int countChange;
    };
    const Case cases[] = {
        { "success true, code 500", Response::json(R"({"success":true,"code":500})"), true, 1 },
        { "only code 2000", Response::json(R"({"code":2000})"), true, 1 },
        { "only code 0", Response::json(R"({"code":0})"), true, 1 },
        { "only code 500", Response::json(R"({"code":500})"), false, 0 },
        { "neither key", Response::json(R"({"message":"ok"})"), true, 1 },
        { "already favourited", Response::json(R"({"success":false,"message":"该单词已被收藏"})"), true, 0 },
        { "refused", Response::json(R"({"success":false,"message":"服务器错误"})"), false, 0 },
        { "text body", Response::text("done"), true, 1 },
        { "message not text", Response::json(R"({"code":2000,"message":5})"), false, 0 },
        { "code not integer", Response::json(R"({"code":"2000"})"), false, 0 },
        { "http 500", Response::json(500, R"({"success":true})"), false, 0 },
    };
    FavoriteWordService &service = registerService();
    // The category has to be in the list before the calls, since the service adjusts its count
    // there rather than asking the server for it again. The first case moves it from 3 to 4.
    service.categories.set(
        { FavoriteCategoryResponse{ .id = 7, .categoryName = QStringLiteral("常用"), .wordCount = 3 } });
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("f%1").arg(n++);
        server->on("POST", kFavorite, c.answer);
        // The count builds up over the cases, so the difference is checked and not the absolute
        // number.
        const int before = service.categories.value().at(0).wordCount;
        // The word id comes before the word type here, while isWordFavorited and
        // getCachedFavoriteStatus take the type first. Both are strings, so swapped arguments
        // would still compile.
        EXPECT_EQ(runTask(service.favoriteWord(7, id, QStringLiteral("reroror_word"))), c.result);
        EXPECT_EQ(service.categories.value().at(0).wordCount - before, c.countChange);
        // An accepted call caches true, also for a word that was favourited already. A failed one
        // leaves no entry at all, not a cached false, because a refusal does not tell the state of
        // the word.
        EXPECT_EQ(service.getCachedFavoriteStatus(QStringLiteral("reroror_word"), id),
            c.result ? std::optional<bool>(true) : std::nullopt);
    }
}

// The bodies are compared as text, so the order of the keys counts as well as their values. An
// optional argument that is not given has to leave its key out and not send null or an empty
// string.
TEST_F(FavoriteWordServiceTest, RequestBodiesKeepTheirKeysAndOrder)
{
    FavoriteWordService &service = registerService();
    // Every path used below gets a good answer, so each call ends after one request and the
    // requests line up one to one with the expected bodies.
    server->on("POST", kCheck, Response::json(envelope(false)));
    server->on("POST", kFavorite, Response::json(envelope(Json())));
    server->on("POST", kUnfavorite, Response::json(envelope(Json())));
    server->on("POST", kList, Response::json(envelope(favtest::page(Json::array(), 1, 1, 0))));
    server->on("POST", FavoriteWordApi::createCategoryPath, Response::json(envelope(favtest::category(9, "新"))));
    server->on("POST", FavoriteWordApi::deleteCategoryPath, Response::json(envelope(Json())));
    server->on("POST", kCategories, Response::json(envelope(Json::array())));

    runTask(service.isWordFavorited(QStringLiteral("reroror_word"), QStringLiteral("w1")));
    runTask(
        service.favoriteWord(3, QStringLiteral("w1"), QStringLiteral("reroror_word"), QStringLiteral("闪卡学习收藏")));
    runTask(service.favoriteWord(3, QStringLiteral("w2"), QStringLiteral("dictionary_cache")));
    runTask(service.unfavoriteWord(41));
    // Without a category the body has no categoryId key, which asks for favourites of all
    // categories.
    runTask(service.getFavoriteWordsPage(std::nullopt, 2, 20));
    // The keyword is passed before the word type, but the body carries wordType before keyword.
    // The expected text fixes the order of the body, not that of the arguments.
    runTask(service.getFavoriteWordsPage(5, 1, 1, QStringLiteral("дом"), QStringLiteral("reroror_word")));
    runTask(service.createFavoriteCategory(QStringLiteral("考试"), QStringLiteral("必备")));
    runTask(service.createFavoriteCategory(QStringLiteral("常用")));
    runTask(service.deleteFavoriteCategory(9));
    // The argument true asks the server even when a list is already held, so the tenth request is
    // certain to go out.
    runTask(service.getFavoriteCategories(true));

    const std::string expected[] = {
        R"({"wordType":"reroror_word","wordId":"w1"})",
        R"({"categoryId":3,"wordType":"reroror_word","wordId":"w1","notes":"闪卡学习收藏"})",
        R"({"categoryId":3,"wordType":"dictionary_cache","wordId":"w2"})",
        R"({"favoriteId":41})",
        R"({"current":2,"size":20})",
        R"({"current":1,"size":1,"categoryId":5,"wordType":"reroror_word","keyword":"дом"})",
        R"({"categoryName":"考试","description":"必备"})",
        R"({"categoryName":"常用"})",
        R"({"categoryId":9})",
        R"({})",
    };
    const QList<testsupport::Request> sent = server->requests();
    // This has to stop the test on a mismatch: with more requests than expected bodies, the loop
    // below would read past the end of the array.
    ASSERT_EQ(sent.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < sent.size(); ++i)
        EXPECT_EQ(favtest::bodyOf(sent[i]).dump(), expected[i]) << i;
}

// Removal by word needs the favourite's id, which the caller does not have. The service tries an
// id it already holds, and otherwise pages through the favourites of that type until it meets the
// word. The three parts below cover no id held, no record found, and a held id that the server
// refuses.
TEST_F(FavoriteWordServiceTest, RemovalByWordUsesCachedIdsThenTheLookupAcrossPages)
{
    FavoriteWordService &service = registerService();
    // The second category belongs to the wanted word. Its count goes from 5 to 4 on removal, which
    // shows that the category was taken from the record found.
    service.categories.set(
        { FavoriteCategoryResponse{ .id = 1, .wordCount = 150 }, FavoriteCategoryResponse{ .id = 2, .wordCount = 5 } });
    // The word is the 101st favourite of its type: on page 2 of the lookup.
    server->onHandler("POST", kList, [](const testsupport::Request &r) {
        // Page 1 holds n = 0 to 99 and page 2 holds n = 100 to 149. The wanted w100 is the first
        // record of page 2 (n = 1 × 100 + 0), with favourite id 1100 and category 2.
        const int current = int(favtest::bodyOf(r).value("current", 0));
        Json records = Json::array();
        for (int i = 0; i < (current == 1 ? 100 : 50); ++i) {
            const int n = (current - 1) * 100 + i;
            records.push_back(favtest::word(
                1000 + n, QStringLiteral("w%1").arg(n), QStringLiteral("x"), QStringLiteral("y"), n == 100 ? 2 : 1));
        }
        return Response::json(envelope(favtest::page(records, current, 2, 150)));
    });
    server->onHandler("POST", kUnfavorite, [](const testsupport::Request &r) {
        // Only id 1100 can be removed, so a call that sends another record's id is refused.
        const bool known = favtest::bodyOf(r).value("favoriteId", 0) == 1100;
        return Response::json(known ? envelope(Json()) : QByteArray(R"({"success":false,"message":"不存在"})"));
    });

    EXPECT_TRUE(runTask(service.unfavoriteWordByWordId(QStringLiteral("reroror_word"), QStringLiteral("w100"))));
    // One request for each of the two pages: the lookup must not give up after a first page
    // without the word.
    EXPECT_EQ(count(kList), 2);
    EXPECT_EQ(service.categories.value().at(1).wordCount, 4);
    // A removal stores a known false instead of dropping the entry, so a following check needs no
    // request.
    EXPECT_EQ(service.getCachedFavoriteStatus(QStringLiteral("reroror_word"), QStringLiteral("w100")), false);

    // Ids are gone: a second removal has to look again, finds nothing useful and fails.
    server->on("POST", kList, Response::json(envelope(favtest::page(Json::array(), 1, 1, 0))));
    EXPECT_FALSE(runTask(service.unfavoriteWordByWordId(QStringLiteral("reroror_word"), QStringLiteral("w100"))));
    // Still the one removal from before: without an id, no removal request is sent.
    EXPECT_EQ(count(kUnfavorite), 1);

    // Stale cached ids: the cached attempt is refused, the lookup finds the record again.
    server->on("POST", kFavorite, Response::json(envelope(Json())));
    // Page 1 of the first lookup listed w5 as record 1005, an id the server refuses. Only the new
    // lookup, which lists it as 1100, leads to a removal that is accepted.
    runTask(service.favoriteWord(2, QStringLiteral("w5"), QStringLiteral("reroror_word")));
    server->on("POST", kList,
        Response::json(envelope(favtest::page(
            Json::array({ favtest::word(1100, QStringLiteral("w5"), QStringLiteral("x"), QStringLiteral("y"), 2) }), 1,
            1, 1))));
    EXPECT_TRUE(runTask(service.unfavoriteWordByWordId(QStringLiteral("reroror_word"), QStringLiteral("w5"))));
    EXPECT_EQ(service.categories.value().at(1).wordCount, 4); // +1 on favouriting, −1 on removal
}

// A field that is null or left out does not spoil a page, but one that is present with the wrong
// type does. The whole page is then dropped rather than the one record, so a caller never gets a
// list that is silently short.
TEST_F(FavoriteWordServiceTest, PagesOfTheWrongShapeAreNothing)
{
    struct Case {
        const char *name;
        QByteArray body;
        bool ok;
    };
    const Case cases[] = {
        { "good", envelope(favtest::page(Json::array({ favtest::word(1, "w", "дом", "房子") }), 1, 1, 1)), true },
        { "notes null", envelope(favtest::page(Json::array({ Json{ { "id", 1 }, { "notes", nullptr } } }), 1, 1, 1)),
            true },
        { "refused", envelope(favtest::page(Json::array(), 1, 1, 0), 500, false), false },
        { "list body", "[]", false },
        { "no data", R"({"success":true})", false },
        { "data list", envelope(Json::array()), false },
        { "records missing", envelope(Json{ { "current", 1 } }), false },
        { "records object", envelope(Json{ { "records", Json::object() } }), false },
        { "id as text", envelope(favtest::page(Json::array({ Json{ { "id", "1" } } }), 1, 1, 1)), false },
        { "total as real", envelope(Json{ { "records", Json::array() }, { "total", 2.5 } }), false },
        { "record not object", envelope(favtest::page(Json::array({ 5 }), 1, 1, 1)), false },
        { "createdAt number", envelope(favtest::page(Json::array({ Json{ { "createdAt", 5 } } }), 1, 1, 1)), false },
    };
    FavoriteWordService &service = registerService();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server->on("POST", kList, Response::json(c.body));
        // The optional keeps "no usable answer" apart from a good page that happens to be empty.
        const std::optional<FavoriteWordPageResponse> page = runTask(service.getFavoriteWordsPage(std::nullopt, 1, 20));
        EXPECT_EQ(page.has_value(), c.ok);
    }
    // The last script, with a number for createdAt, is still in force. This call returns a plain
    // list, so a page that cannot be read shows as an empty one.
    EXPECT_TRUE(runTask(service.getFavoriteWords(QStringLiteral("reroror_word"))).isEmpty());
}

TEST_F(FavoriteWordServiceTest, CategoryAnswersReplaceTheListOnlyWhenTheyDecode)
{
    FavoriteWordService &service = registerService();
    // Three entries are sent and two are expected: the bare 5 is not an object and is skipped, and
    // the categories on both sides of it are kept.
    server->on("POST", kCategories,
        Response::json(
            envelope(Json::array({ favtest::category(1, "默认", 2, true), 5, favtest::category(2, "考试") }))));
    // Nothing is held yet, so this call goes to the server without being forced.
    QList<FavoriteCategoryResponse> got = runTask(service.getFavoriteCategories());
    ASSERT_EQ(got.size(), 2);
    EXPECT_TRUE(got[0].isDefault);
    EXPECT_EQ(got[1].categoryName, QStringLiteral("考试"));
    EXPECT_TRUE(got[1].createdAt.isValid());

    runTask(service.getFavoriteCategories());
    EXPECT_EQ(count(kCategories), 1); // served from the list

    // Each of these has to leave the two held categories in place. An object whose id is text
    // fails the whole answer, unlike the bare number above, which is only skipped.
    const QByteArray failing[] = { envelope(Json::array(), 500, false), R"({"success":true,"data":{}})",
        envelope(Json::array({ Json{ { "id", "x" } } })), "42" };
    for (const QByteArray &body : failing) {
        server->on("POST", kCategories, Response::json(body));
        EXPECT_EQ(runTask(service.getFavoriteCategories(true)).size(), 2) << body.toStdString();
    }
    // The body is a good empty list, but the HTTP status alone makes the answer a failure. If the
    // body were read, the held list would be emptied.
    server->on("POST", kCategories, Response::json(500, envelope(Json::array())));
    EXPECT_EQ(runTask(service.getFavoriteCategories(true)).size(), 2);

    // A bare list is a good answer too.
    server->on("POST", kCategories, Response::json(Json::array({ favtest::category(3, "旅行", 1) }).dump().c_str()));
    got = runTask(service.getFavoriteCategories(true));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].id, 3);
    EXPECT_EQ(runTask(service.getTotalFavoriteCount()), 1);
}

// With counts asked for, the service sends one favourites request per category and takes the total
// of each answer as that category's word count.
TEST_F(FavoriteWordServiceTest, WordCountsOfFiftyCategoriesAreAskedTogether)
{
    FavoriteWordService &service = registerService();
    Json list = Json::array();
    // The list itself claims 99 words each, a value that no expected count has, so a count that
    // was never replaced would show.
    for (int i = 1; i <= 50; ++i)
        list.push_back(favtest::category(i, "c", 99));
    server->on("POST", kCategories, Response::json(envelope(list)));
    server->onHandler("POST", kList, [](const testsupport::Request &r) {
        const int id = int(favtest::bodyOf(r).value("categoryId", 0));
        // One failed count must not fail the rest: category 13 ends at 0, not at the listed 99,
        // and the other 49 keep their own totals.
        if (id == 13)
            return Response::json(500, "{}");
        return Response::json(envelope(favtest::page(Json::array(), 1, 1, id * 2))).withDelay(200);
    });
    QElapsedTimer timer;
    timer.start();
    const QList<FavoriteCategoryResponse> got = runTask(service.getFavoriteCategories(true, true));
    // One after the other, the answers would take 50 × 200 ms.
    EXPECT_LT(timer.elapsed(), 4000);
    ASSERT_EQ(got.size(), 50);
    EXPECT_EQ(got[0].wordCount, 2);
    EXPECT_EQ(got[12].wordCount, 0);
    EXPECT_EQ(got[49].wordCount, 100);
    // Only the total of the page is used, so a page of one record is enough.
    for (const testsupport::Request &r : server->requests("POST", kList))
        EXPECT_EQ(favtest::bodyOf(r).value("size", 0), 1);
}

// Covers the other side of asking together: the number of requests in flight has a limit, and
// observers see the finished counts in one change instead of one per answer.
TEST_F(FavoriteWordServiceTest, WordCountsGoOutAFewAtATimeAndArePublishedOnce)
{
    FavoriteWordService &service = registerService();
    constexpr int categoryCount = 40;
    constexpr int answerDelayMs = 150;
    Json list = Json::array();
    for (int i = 1; i <= categoryCount; ++i)
        list.push_back(favtest::category(i, "c", 99));
    server->on("POST", kCategories, Response::json(envelope(list)));
    // An answer leaves the server no sooner than its delay after the request came: requests that
    // came within that span of each other were all unanswered at once.
    QElapsedTimer clockOfServer;
    clockOfServer.start();
    QList<qint64> arrivals;
    int mostUnanswered = 0;
    server->onHandler("POST", kList, [&](const testsupport::Request &r) {
        const qint64 now = clockOfServer.elapsed();
        arrivals.append(now);
        // Counts the requests of the last 150 ms, this one included. With arrivals at 0, 10 and
        // 160 ms, the third sees only itself, as 160 − 10 is not below 150. A request answered
        // late is missed, so the number can be too low but never too high, and a slow machine
        // cannot fail the limit by itself.
        const int unanswered
            = int(std::count_if(arrivals.begin(), arrivals.end(), [now](qint64 t) { return now - t < answerDelayMs; }));
        mostUnanswered = std::max(mostUnanswered, unanswered);
        const int id = int(favtest::bodyOf(r).value("categoryId", 0));
        return Response::json(envelope(favtest::page(Json::array(), 1, 1, id + 1000))).withDelay(answerDelayMs);
    });
    int notifications = 0;
    // Connected before the load starts, so the first change, the plain list, is counted too.
    QObject::connect(service.categories.notifier(), &fw::ObservableNotifier::changed, [&] { ++notifications; });
    const QList<FavoriteCategoryResponse> got = runTask(service.getFavoriteCategories(true, true), 30000);
    ASSERT_EQ(got.size(), categoryCount);
    // Each category has a total of its own, id + 1000, so an answer credited to the wrong category
    // would show: index 0 has id 1 and must read 1001.
    for (int i = 0; i < categoryCount; ++i)
        EXPECT_EQ(got[i].wordCount, i + 1001);
    EXPECT_EQ(count(kList), categoryCount);
    EXPECT_LE(mostUnanswered, FavoriteWordService::countRequestsAtOnce);
    EXPECT_EQ(notifications, 2) << "the list as listed, then once with every count";
}

// The cases sit on the limit, one past it and far past it. A list of exactly the allowed length is
// neither cut nor logged.
TEST_F(FavoriteWordServiceTest, AnOverlongCategoryListIsCutAndTheCutLogged)
{
    FavoriteWordService &service = registerService();
    const struct Case {
        qsizetype listed;
        qsizetype kept;
        bool logged;
    } cases[] = {
        { FavoriteWordService::maxCategories, FavoriteWordService::maxCategories, false },
        { FavoriteWordService::maxCategories + 1, FavoriteWordService::maxCategories, true },
        { 20000, FavoriteWordService::maxCategories, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.listed);
        Json list = Json::array();
        for (qsizetype i = 1; i <= c.listed; ++i)
            list.push_back(favtest::category(i, "c", 1));
        server->on("POST", kCategories, Response::json(envelope(list)));
        // A new capture for each case, so a message logged by an earlier one cannot satisfy this
        // one.
        LogCapture log;
        // The second argument switches the counting off, which saves a request for every category
        // kept.
        const QList<FavoriteCategoryResponse> got = runTask(service.getFavoriteCategories(true, false));
        ASSERT_EQ(got.size(), c.kept);
        // Ids run from 1 in list order, so a last id equal to the kept length shows that the front
        // of the list stays and the tail goes.
        EXPECT_EQ(got.first().id, 1);
        EXPECT_EQ(got.last().id, c.kept);
        EXPECT_EQ(log.anyContains(QStringLiteral("收藏分类过多")), c.logged);
    }
}

TEST_F(FavoriteWordServiceTest, CategoryChangesAndSignOutEmptyTheWordCaches)
{
    // Signing in comes first so that signOut at the end is a real change of state for the service
    // to react to.
    signIn(QStringLiteral("tok-favorites-abcdefghijklmnop"), UserInfoBean{ .userId = QStringLiteral("u1") });
    FavoriteWordService &service = registerService();
    server->on("POST", kCheck, Response::json(envelope(true)));
    server->on("POST", FavoriteWordApi::createCategoryPath, Response::json(envelope(favtest::category(8, "新", 0))));
    server->on("POST", FavoriteWordApi::deleteCategoryPath, Response::json(envelope(Json())));
    const QString type = QStringLiteral("reroror_word");

    EXPECT_TRUE(runTask(service.createFavoriteCategory(QStringLiteral("新"))).has_value());
    ASSERT_EQ(service.categories.size(), 1);
    runTask(service.isWordFavorited(type, QStringLiteral("a")));
    // Without a cached entry here, the check after the deletion would pass without proving
    // anything.
    ASSERT_TRUE(service.getCachedFavoriteStatus(type, QStringLiteral("a")));
    EXPECT_TRUE(runTask(service.deleteFavoriteCategory(8)));
    EXPECT_TRUE(service.categories.isEmpty());
    // Nothing links word "a" to the deleted category, yet its state is gone: deleting a category
    // empties the cache for all words.
    EXPECT_FALSE(service.getCachedFavoriteStatus(type, QStringLiteral("a")));

    // A deleted favourite forgets its word under both types.
    runTask(service.isWordFavorited(type, QStringLiteral("b")));
    runTask(service.isWordFavorited(QStringLiteral("dictionary_cache"), QStringLiteral("b")));
    // The call takes only the word id, so it has to cover both types cached above.
    service.forgetWord(QStringLiteral("b"));
    EXPECT_FALSE(service.getCachedFavoriteStatus(type, QStringLiteral("b")));
    EXPECT_FALSE(service.getCachedFavoriteStatus(QStringLiteral("dictionary_cache"), QStringLiteral("b")));

    // The app's cache clearing reaches the service through its registered step.
    runTask(service.isWordFavorited(type, QStringLiteral("c")));
    auto *clearer = fw::Container::instance().tryFind<FeatureCacheClearer>(FeatureCacheClearer::favoriteWordTag);
    // Has to stop the test, because the pointer is used on the next line.
    ASSERT_NE(clearer, nullptr);
    runTask(clearer->clear());
    EXPECT_FALSE(service.getCachedFavoriteStatus(type, QStringLiteral("c")));

    runTask(service.isWordFavorited(type, QStringLiteral("d")));
    // Filled by hand so that signing out has a list to empty, not only a word state.
    service.categories.set({ FavoriteCategoryResponse{ .id = 1 } });
    signOut();
    EXPECT_FALSE(service.getCachedFavoriteStatus(type, QStringLiteral("d")));
    EXPECT_TRUE(service.categories.isEmpty());
}

// Counts are 64-bit from the wire to the sum, and are narrowed only for display.
TEST_F(FavoriteWordServiceTest, CountsPastThirtyTwoBitsAddUpAndShowClamped)
{
    FavoriteWordService &service = registerService();
    // Held as qint64 although it is the largest int, so that 2 * intMax below gives 4294967294 and
    // does not overflow.
    const qint64 intMax = std::numeric_limits<int>::max();
    const qint64 big = qint64(1) << 40;
    const Json list = Json::array({ favtest::category(1, "a", 0), favtest::category(2, "b", 0) });
    server->on("POST", kCategories, Response::json(envelope(list)));
    struct Case {
        const char *what;
        qint64 first, second;
        qint64 total;
    };
    const Case cases[] = {
        { "two of the largest 32-bit counts", intMax, intMax, 2 * intMax },
        { "a count of 2^40", big, 0, big },
        { "sums that would wrap qint64", std::numeric_limits<qint64>::max(), 5, std::numeric_limits<qint64>::max() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The case is captured by value, since the handler stays installed after the loop has
        // moved on.
        server->onHandler("POST", kList, [c](const testsupport::Request &r) {
            const qint64 id = favtest::bodyOf(r).value("categoryId", qint64(0));
            Json page = favtest::page(Json::array(), 1, 1, 0);
            // The total is written over the finished page, so the full 64-bit value reaches the
            // wire.
            page["total"] = id == 1 ? c.first : c.second;
            return Response::json(envelope(page));
        });
        const QList<FavoriteCategoryResponse> got = runTask(service.getFavoriteCategories(true, true));
        ASSERT_EQ(got.size(), 2);
        EXPECT_EQ(got[0].wordCount, c.first);
        // The last case adds 5 to the largest qint64: the sum stays at that maximum instead of
        // wrapping to a negative count.
        EXPECT_EQ(runTask(service.getTotalFavoriteCount()), c.total);
        EXPECT_EQ(FavoriteCategoryResponse::shownCount(got[0].wordCount), int(std::min(c.first, intMax)));
    }
}

// These are static functions without server or service, so the test needs no fixture.
TEST(FavoriteCounts, ShownCountsStayInsideWhatALabelShows)
{
    // The shown value stays between 0 and the largest int. 2^40 is a telling case: its low 32 bits
    // are all zero, so a plain cast to int would show 0 where the maximum is expected.
    const struct {
        qint64 count;
        int shown;
    } cases[] = {
        { 0, 0 },
        { 7, 7 },
        { -2, 0 },
        { std::numeric_limits<int>::max(), std::numeric_limits<int>::max() },
        { qint64(1) << 40, std::numeric_limits<int>::max() },
        { std::numeric_limits<qint64>::min(), 0 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(FavoriteCategoryResponse::shownCount(c.count), c.shown) << c.count;
    // Both ends hold their value instead of overflowing, which for signed integers is undefined
    // behaviour in C++. A negative step is allowed, since a removal lowers a count.
    EXPECT_EQ(
        FavoriteCategoryResponse::addCounts(std::numeric_limits<qint64>::max(), 1), std::numeric_limits<qint64>::max());
    EXPECT_EQ(FavoriteCategoryResponse::addCounts(std::numeric_limits<qint64>::min(), -1),
        std::numeric_limits<qint64>::min());
    EXPECT_EQ(FavoriteCategoryResponse::addCounts(3, -1), 2);
    // Read from the wire without a cut to 32 bits.
    const Json wire = { { "id", 1 }, { "wordCount", qint64(1) << 40 } };
    EXPECT_EQ(FavoriteCategoryResponse::fromJson(wire).wordCount, qint64(1) << 40);
}

} // namespace
