/*
 * Drives single and batched word-stress lookups against a local fake server and checks the
 * results, the error texts, the cache entries and the number of requests sent. A lookup first
 * passes a connectivity check, then tries the cache, and only then asks the server; a usable
 * success is stored in the preferences under a key made from the lower-cased word. Asks that
 * overlap share requests: identical single lookups wait for one answer, and words asked through
 * getStressInBatch() are gathered into batches. Tests of that sharing start all their tasks before
 * they run the first one to its end. The fixture sets the environment before the first lookup and
 * puts the old values back afterwards.
 */
#include "base/http_utils.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/stress/stress_service.h"
#include "support/app_services.h"
#include "support/fake_server.h"
#include "support/hostile_bodies.h"
#include "support/run_task.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using testsupport::FakeServer;
using testsupport::Response;

// The fields differ on purpose from what the result must show: "source" is replaced by the
// service, the whole number 1 is read as a double, and the two alternatives become the option
// count. The answer names "молоко" whatever word was asked.
const QByteArray kFound = R"({"success":true,"original_word":"молоко","stressed_word":"молоко́","has_stress":true,
"confidence":1,"source":"other","alternatives":["a","b"]})";

// Each test gets its own preferences, clock and server. The service is built before SetUp() runs,
// so it must pick up the address and the probe host at lookup time.
class StressServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::freshZorvikHome();
        fw::Container::instance().reset();
        clock.emplace(QDateTime::fromString(QStringLiteral("2025-03-07T09:00:00"), Qt::ISODate).toMSecsSinceEpoch());
        prefs = &testsupport::openPrefs();
        server.emplace();
        // The old values have to be read before the two lines below overwrite them, as TearDown()
        // restores from these copies.
        savedBase = qgetenv("ZORVIK_STRESS_BASE_URL");
        savedProbe = qgetenv("ZORVIK_PROBE_HOST");
        qputenv("ZORVIK_STRESS_BASE_URL", server->baseUrl().toUtf8());
        qputenv("ZORVIK_PROBE_HOST", "localhost");
        // A failed answer is not retried, so status cases need no waiting.
        HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; });
    }
    void TearDown() override
    {
        HttpUtils::instance().setConnectivityProbe({});
        qputenv("ZORVIK_STRESS_BASE_URL", savedBase);
        qputenv("ZORVIK_PROBE_HOST", savedProbe);
        server.reset();
        fw::Container::instance().reset();
        clock.reset();
    }
    // Moves the clock forward from where it stands, so calls add up: two calls of 60 put it 120000
    // ms ahead.
    void advanceSeconds(qint64 s) { clock->clock.setNowMs(clock->clock.nowMs() + s * 1000); }
    // Counts single lookups only. Batches go to another path, so a zero here does not mean that
    // the server was left alone.
    int stressRequests() const { return server->requestCount("POST", QStringLiteral("/api/stress")); }

    std::optional<fw::ScopedManualClock> clock;
    SpService *prefs = nullptr;
    std::optional<FakeServer> server;
    QByteArray savedBase;
    QByteArray savedProbe;
    StressService service;
};

TEST_F(StressServiceTest, RefusesEmptyWordsAndOversizedBatchesWithoutARequest)
{
    // Blankness is judged on the trimmed word, but the result carries the word as it was typed,
    // spaces included.
    const StressResult blank = runTask(service.getStress(QStringLiteral("  ")));
    EXPECT_FALSE(blank.success);
    EXPECT_EQ(blank.error, QStringLiteral(u"单词不能为空"));
    EXPECT_EQ(blank.originalWord, QStringLiteral("  "));
    EXPECT_EQ(blank.stressedWord, QStringLiteral("  "));

    struct BatchCase {
        int count;
        const char16_t *error;
    };
    // The two sizes lie just outside the allowed range of 1 to 100.
    const BatchCase cases[] = { { 0, u"单词列表不能为空" }, { 101, u"批量查询最多支持100个单词" } };
    for (const BatchCase &c : cases) {
        // The list holds the same word over and over, so the limit applies to the length as given:
        // 101 copies of one word are refused although only one distinct word is in it.
        const BatchStressResult r = runTask(service.getBatchStress(QStringList(c.count, QStringLiteral("a"))));
        EXPECT_FALSE(r.success);
        EXPECT_TRUE(r.results.isEmpty());
        EXPECT_EQ(r.error, QString::fromUtf16(c.error)) << c.count;
    }
    // Without a path the count covers single and batch requests together.
    EXPECT_EQ(server->requestCount(), 0);
}

TEST_F(StressServiceTest, DecodesTheAnswerAndSharesOneCacheEntryAcrossLetterCase)
{
    server->on("POST", QStringLiteral("/api/stress"), Response::json(200, kFound));
    const StressResult first = runTask(service.getStress(QStringLiteral(u"молоко")));
    EXPECT_TRUE(first.success);
    EXPECT_EQ(first.stressedWord, QStringLiteral(u"молоко́"));
    EXPECT_DOUBLE_EQ(first.confidence, 1.0);
    // The server said "other"; the service puts its own name in.
    EXPECT_EQ(first.source, QStringLiteral("Zorvik"));
    // The count comes from the two entries in "alternatives", and more than one option is what
    // marks the word as multi-stress.
    EXPECT_EQ(first.stressOptionsCount, 2);
    EXPECT_TRUE(first.isMultiStress);
    EXPECT_TRUE(prefs->containsKey(QStringLiteral(u"stress_cache_молоко")));

    // Only the case of the first letter differs. The key is lower-cased, so this ask finds the
    // entry stored above and the request count stays at 1.
    const StressResult second = runTask(service.getStress(QStringLiteral(u"Молоко")));
    EXPECT_EQ(second.stressedWord, first.stressedWord);
    EXPECT_EQ(stressRequests(), 1);

    // The cache key keeps the leading space while the request body is trimmed. This ask therefore
    // misses the entry for "молоко", sends the bare word and stores a second entry under the key
    // with the space.
    const StressResult spaced = runTask(service.getStress(QStringLiteral(u" молоко")));
    EXPECT_TRUE(spaced.success);
    ASSERT_EQ(stressRequests(), 2);
    const Json sent = Json::parse(server->requests("POST", QStringLiteral("/api/stress")).last().body.toStdString());
    EXPECT_EQ(sent, Json::parse(R"({"word":"молоко"})"));
    EXPECT_TRUE(prefs->containsKey(QStringLiteral(u"stress_cache_ молоко")));
}

TEST_F(StressServiceTest, CacheEntriesLastSevenDays)
{
    struct AgeCase {
        qint64 ageSeconds;
        int expectedRequests;
    };
    // The first age is 601200 seconds, one hour short of seven days, and is served from the cache
    // with one request in total. The second is 604800 seconds, exactly seven days, which already
    // counts as expired and costs a second request.
    const AgeCase cases[] = { { 6 * 86400 + 23 * 3600, 1 }, { 7 * 86400, 2 } };
    for (const AgeCase &c : cases) {
        // The first case leaves an entry and a request behind. Without both clean-ups the second
        // case would start with a cache hit and a wrong count.
        server->clearRequests();
        runTask(service.clearCache());
        server->on("POST", QStringLiteral("/api/stress"), Response::json(200, kFound));
        runTask(service.getStress(QStringLiteral(u"молоко")));
        advanceSeconds(c.ageSeconds);
        // From here the server only gives failures, so a successful second lookup can have come
        // from nowhere but the cache.
        server->on("POST", QStringLiteral("/api/stress"), Response::json(200, R"({"success":false})"));
        const StressResult later = runTask(service.getStress(QStringLiteral(u"молоко")));
        EXPECT_EQ(stressRequests(), c.expectedRequests) << c.ageSeconds;
        EXPECT_EQ(later.success, c.expectedRequests == 1) << c.ageSeconds;
        // An expired entry is removed and a failed answer is not stored.
        EXPECT_EQ(prefs->containsKey(QStringLiteral(u"stress_cache_молоко")), c.expectedRequests == 1);
    }
}

TEST_F(StressServiceTest, OfflineComesBeforeTheCache)
{
    server->on("POST", QStringLiteral("/api/stress"), Response::json(200, kFound));
    runTask(service.getStress(QStringLiteral(u"молоко")));
    // Names under .invalid are reserved and never resolve, so the check fails whatever network the
    // test machine has.
    qputenv("ZORVIK_PROBE_HOST", "zorvik-no-such-host.invalid");
    const StressResult single = runTask(service.getStress(QStringLiteral(u"молоко")), 15000);
    // The word was cached by the ask above and still gives the offline error: the check runs
    // before the cache is read, so a stored word is not served without a network.
    EXPECT_EQ(single.error, QStringLiteral(u"网络连接不可用，请检查网络设置"));
    EXPECT_FALSE(single.success);
    const BatchStressResult batch = runTask(service.getBatchStress({ QStringLiteral("a") }), 15000);
    EXPECT_EQ(batch.error, QStringLiteral(u"网络连接不可用，请检查网络设置"));
    EXPECT_EQ(stressRequests(), 1);
}

TEST_F(StressServiceTest, FailedAnswersBecomeErrorResults)
{
    struct FailCase {
        const char *what;
        Response response;
        QString error;
    };
    // An error status gives the prefix with a reason, an empty body has its own text, and a body
    // that cannot be read as a result gives the format error. The deeply nested bodies must end as
    // that same ordinary error, also when they are served as plain text.
    const FailCase cases[] = {
        { "status", Response::json(500, "{}"), QStringLiteral(u"API请求失败: 服务器繁忙，请稍后重试") },
        { "empty body", Response::json(200, ""), QStringLiteral(u"响应数据为空") },
        // An answer that came but is no stress result says so; it is no network failure.
        { "not an object", Response::text(200, "hello"), QStringLiteral(u"数据格式错误") },
        { "wrong type", Response::json(200, R"({"success":"yes"})"), QStringLiteral(u"数据格式错误") },
        { "malformed JSON", Response::json(200, R"({"success": tr)"), QStringLiteral(u"数据格式错误") },
        { "nested too deep", Response::json(200, testsupport::deepAnswer(20000)), QStringLiteral(u"数据格式错误") },
        { "nested far too deep", Response::json(200, testsupport::deepAnswer(1000000)),
            QStringLiteral(u"数据格式错误") },
        { "deep, served as text", Response::text(200, testsupport::deepAnswer(20000)),
            QStringLiteral(u"数据格式错误") },
    };
    for (const FailCase &c : cases) {
        // Both paths get the same answer, so single and batch lookups are held to the same error
        // text.
        server->on("POST", QStringLiteral("/api/stress"), c.response);
        server->on("POST", QStringLiteral("/api/stress/batch"), c.response);
        // The same word serves all cases. That works only because failures are not cached; a
        // stored one would answer the next case without asking the server.
        const StressResult single = runTask(service.getStress(QStringLiteral(u"дом")));
        EXPECT_FALSE(single.success) << c.what;
        EXPECT_EQ(single.error, c.error) << c.what;
        // None of these answers names a word, so the service fills in the one it was asked for.
        EXPECT_EQ(single.originalWord, QStringLiteral(u"дом")) << c.what;
        const BatchStressResult batch = runTask(service.getBatchStress({ QStringLiteral(u"дом") }));
        EXPECT_FALSE(batch.success) << c.what;
        EXPECT_EQ(batch.error, c.error) << c.what;
    }
    EXPECT_FALSE(prefs->containsKey(QStringLiteral(u"stress_cache_дом")));
}

TEST_F(StressServiceTest, BatchSendsTrimmedWordsAndCachesTheSuccesses)
{
    // Two results for three asked words, the second a failure without stressed text or
    // alternatives.
    server->on("POST", QStringLiteral("/api/stress/batch"),
        Response::json(200, R"({"success":true,"total_count":2,"processed_count":2,"results":[
{"success":true,"original_word":"Дом","stressed_word":"до́м","alternatives":[]},
{"success":false,"original_word":"кот"}]})"));
    const BatchStressResult r
        = runTask(service.getBatchStress({ QStringLiteral(u" Дом "), QString(), QStringLiteral(u"кот") }));
    EXPECT_TRUE(r.success);
    // The results follow the server's answer and not the asked list, so positions in the two need
    // not match.
    ASSERT_EQ(r.results.size(), 2);
    EXPECT_FALSE(r.results[0].isMultiStress);
    // The name is filled in for a failed result too, although the answer gave no source.
    EXPECT_EQ(r.results[1].source, QStringLiteral("Zorvik"));
    const Json sent
        = Json::parse(server->requests("POST", QStringLiteral("/api/stress/batch")).value(0).body.toStdString());
    // Words are trimmed but keep their case, and an empty word stays in its place instead of being
    // dropped.
    EXPECT_EQ(sent, Json::parse(R"({"words":["Дом","","кот"]})"));
    // Sent as "Дом" and stored in lower case. The failed word gets no entry, so it would be asked
    // again.
    EXPECT_TRUE(prefs->containsKey(QStringLiteral(u"stress_cache_дом")));
    EXPECT_FALSE(prefs->containsKey(QStringLiteral(u"stress_cache_кот")));

    // The batch and the single lookup share one cache: this ask is answered from the batch's
    // entry, without any single request.
    const StressResult cached = runTask(service.getStress(QStringLiteral(u"дом")));
    EXPECT_EQ(cached.stressedWord, QStringLiteral(u"до́м"));
    EXPECT_EQ(stressRequests(), 0);
}

TEST_F(StressServiceTest, ClearCacheLeavesOtherPreferences)
{
    // The values are no real cache entries. Clearing goes by the key prefix alone and does not
    // need to read them.
    runTask(prefs->setString(QStringLiteral("stress_cache_a"), QStringLiteral("{}")));
    runTask(prefs->setString(QStringLiteral("stress_cache_b"), QStringLiteral("{}")));
    runTask(prefs->setString(QStringLiteral("theme"), QStringLiteral("dark")));
    runTask(service.clearCache());
    EXPECT_FALSE(prefs->containsKey(QStringLiteral("stress_cache_a")));
    EXPECT_FALSE(prefs->containsKey(QStringLiteral("stress_cache_b")));
    EXPECT_TRUE(prefs->containsKey(QStringLiteral("theme")));
}

TEST_F(StressServiceTest, AnEmptySuccessIsReturnedButNeverCached)
{
    // Three ways to have nothing to show: no stressed word at all, an empty one, and one of spaces
    // only.
    const QByteArray empties[] = {
        R"({"success":true})",
        R"({"success":true,"original_word":"дом","stressed_word":""})",
        R"({"success":true,"original_word":"дом","stressed_word":"  "})",
    };
    for (const QByteArray &empty : empties) {
        SCOPED_TRACE(empty.constData());
        server->on("POST", QStringLiteral("/api/stress"), Response::json(200, empty));
        // Wraps the same object as the only entry of a batch, so both ways into the cache are
        // tried.
        server->on("POST", QStringLiteral("/api/stress/batch"),
            Response::json(200, "{\"success\":true,\"results\":[" + empty + "]}"));
        // The server's count runs on through the loop, so each case compares with its own starting
        // point.
        const int before = stressRequests();
        EXPECT_TRUE(runTask(service.getStress(QStringLiteral(u"дом"))).success);
        EXPECT_TRUE(runTask(service.getBatchStress({ QStringLiteral(u"дом") })).success);
        EXPECT_FALSE(prefs->containsKey(QStringLiteral(u"stress_cache_дом")));
        // Asked again, the server is asked again.
        runTask(service.getStress(QStringLiteral(u"дом")));
        // The first and the last single ask each reached the server. The batch in between is
        // counted on its own path, and had it stored the word, the last ask would have sent
        // nothing.
        EXPECT_EQ(stressRequests(), before + 2);
    }
    // A proper answer is still cached by the same service, so the missing entries above are due to
    // the empty text and not to caching having stopped.
    server->on("POST", QStringLiteral("/api/stress"), Response::json(200, kFound));
    runTask(service.getStress(QStringLiteral(u"молоко")));
    EXPECT_TRUE(prefs->containsKey(QStringLiteral(u"stress_cache_молоко")));
}

} // namespace

// A dictionary table asks for the same form from several cells at once: one request answers all.
TEST_F(StressServiceTest, IdenticalLookupsOnTheirWayShareOneRequest)
{
    // The delay keeps the first answer out while the other asks are made. With an instant answer
    // they could be served from the cache, and nothing would show that they share a request.
    server->on("POST", QStringLiteral("/api/stress"), Response::json(200, kFound).withDelay(80));
    // QCoro tasks start when they are created, so by the time the first is awaited all seven
    // lookups are under way.
    std::vector<QCoro::Task<StressResult>> asks;
    for (int i = 0; i < 6; ++i)
        asks.push_back(service.getStress(QStringLiteral("молоко")));
    asks.push_back(service.getStress(QStringLiteral("дом")));
    QList<StressResult> results;
    for (QCoro::Task<StressResult> &ask : asks)
        results.append(runTask(std::move(ask)));
    // Six asks for "молоко" share one request and "дом" needs its own.
    EXPECT_EQ(stressRequests(), 2) << "one per distinct word";
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(results[i].success) << i;
        EXPECT_EQ(results[i].stressedWord, QStringLiteral("молоко́")) << i;
    }
    // Once answered, a later ask is served as before (here from the cache), not from the old flight.
    const StressResult later = runTask(service.getStress(QStringLiteral("молоко")));
    EXPECT_TRUE(later.success);
    EXPECT_EQ(stressRequests(), 2);
}

namespace {

/// Answers a batch with every asked word stressed on its first letter, leaving out "нет".
Response stressBatchAnswer(const testsupport::Request &r)
{
    const nlohmann::ordered_json body = nlohmann::ordered_json::parse(r.body.toStdString());
    nlohmann::ordered_json results = nlohmann::ordered_json::array();
    for (const auto &w : body["words"]) {
        const QString word = QString::fromStdString(w.get<std::string>());
        if (word == QStringLiteral("нет"))
            continue;
        // The combining accent goes in right after the first character, so "слово7" gets its mark
        // behind the "с". The test builds its expected text in the same way.
        results.push_back({ { "success", true }, { "original_word", w },
            { "stressed_word", (word.left(1) + QChar(0x0301) + word.mid(1)).toStdString() }, { "has_stress", true } });
    }
    nlohmann::ordered_json answer = { { "success", true }, { "results", results } };
    return Response::json(200, QByteArray::fromStdString(answer.dump())).withDelay(40);
}

// Keeps the order and any repeats of the request body, so that a word sent twice would show up in
// a count.
QStringList batchWords(const testsupport::Request &r)
{
    QStringList out;
    const nlohmann::ordered_json body = nlohmann::ordered_json::parse(r.body.toStdString());
    for (const auto &w : body["words"])
        out << QString::fromStdString(w.get<std::string>());
    return out;
}

} // namespace

TEST_F(StressServiceTest, WordsAskedInOneTurnGoOutInOneBatchWithoutCachedOrDuplicateWords)
{
    // Both paths are served, so a word that wrongly went out alone would get an answer and show up
    // in the count, not fail as an unknown path.
    server->onHandler("POST", QStringLiteral("/api/stress/batch"), stressBatchAnswer);
    server->on("POST", QStringLiteral("/api/stress"), Response::json(200, kFound));
    // "молоко" is cached: it must not be asked again.
    ASSERT_TRUE(runTask(service.getStress(QStringLiteral("молоко"))).success);
    ASSERT_EQ(stressRequests(), 1);

    // A table: 150 cells, a form repeated, a cached form, one the server leaves out.
    QStringList cells;
    // Positions matter for the checks below: 0 to 119 are distinct words, 120 to 122 the repeated
    // form, 123 the cached word and 124 the one left out.
    for (int i = 0; i < 120; ++i)
        cells << QStringLiteral("слово%1").arg(i);
    cells << QStringLiteral("книги") << QStringLiteral("книги") << QStringLiteral("книги") << QStringLiteral("молоко")
          << QStringLiteral("нет");
    std::vector<QCoro::Task<StressResult>> asks;
    // Nothing is awaited between these calls, so all the words are gathered in one turn of the
    // event loop before a batch leaves.
    for (const QString &cell : cells)
        asks.push_back(service.getStressInBatch(cell));
    // A single lookup of a gathered word waits for the batch instead of asking on its own.
    asks.push_back(service.getStress(QStringLiteral("книги")));
    QList<StressResult> results;
    for (QCoro::Task<StressResult> &ask : asks)
        results.append(runTask(std::move(ask)));

    // The one request is the lookup of "молоко" that filled the cache before the table was asked.
    EXPECT_EQ(stressRequests(), 1) << "no single lookup was sent";
    const QList<testsupport::Request> batches = server->requests("POST", QStringLiteral("/api/stress/batch"));
    // 120 numbered words, the repeated form once and "нет" make 122. One batch takes at most 100,
    // so the rest goes in a second.
    ASSERT_EQ(batches.size(), 2) << "122 new words: 100, then 22";
    QStringList asked = batchWords(batches[0]);
    EXPECT_EQ(asked.size(), StressService::batchLimit);
    asked << batchWords(batches[1]);
    EXPECT_EQ(asked.size(), 122);
    EXPECT_EQ(asked.count(QStringLiteral("книги")), 1);
    EXPECT_FALSE(asked.contains(QStringLiteral("молоко")));

    // Covers the numbered words and all three cells of the repeated form, which was sent once but
    // must answer every cell that asked.
    for (int i = 0; i < 123; ++i) {
        EXPECT_TRUE(results[i].success) << cells[i].toStdString();
        EXPECT_EQ(results[i].stressedWord, cells[i].left(1) + QChar(0x0301) + cells[i].mid(1)) << i;
    }
    EXPECT_EQ(results[123].stressedWord, QStringLiteral("молоко́")) << "from the cache";
    // The rest of its batch succeeded: a missing word fails its own cell and no other.
    EXPECT_FALSE(results[124].success) << "a word the answer left out";
    EXPECT_TRUE(results.last().success);
    EXPECT_EQ(results.last().stressedWord, QStringLiteral("ќниги"));

    // The batch's answers were cached: the same table again sends nothing.
    const StressResult again = runTask(service.getStressInBatch(QStringLiteral("слово7")));
    EXPECT_TRUE(again.success);
    // One single request and two batches, all sent earlier; the last ask added none.
    EXPECT_EQ(server->requestCount(), 3);
}

TEST_F(StressServiceTest, AFailedBatchAnswersEveryCellWithTheFailure)
{
    server->on("POST", QStringLiteral("/api/stress/batch"), Response::json(500, R"({"error":"boom"})"));
    std::vector<QCoro::Task<StressResult>> asks;
    // Three cells but two distinct words, and the repeated one must get the failure in both of its
    // cells.
    for (const QString &word : { QStringLiteral("дом"), QStringLiteral("дома"), QStringLiteral("дом") })
        asks.push_back(service.getStressInBatch(word));
    for (QCoro::Task<StressResult> &ask : asks) {
        const StressResult r = runTask(std::move(ask));
        EXPECT_FALSE(r.success);
        // Stops the test here if there is no error text, because the next line reads through the
        // optional.
        ASSERT_TRUE(r.error.has_value());
        EXPECT_TRUE(r.error->startsWith(QStringLiteral(u"API请求失败"))) << r.error->toStdString();
    }
    EXPECT_EQ(server->requestCount("POST", QStringLiteral("/api/stress/batch")), 1);
    // Nothing stays in flight: the next ask goes out again.
    const StressResult retry = runTask(service.getStressInBatch(QStringLiteral("дом")));
    EXPECT_FALSE(retry.success);
    // The failure was neither cached nor left waiting, so the same word starts a new batch.
    EXPECT_EQ(server->requestCount("POST", QStringLiteral("/api/stress/batch")), 2);
}
