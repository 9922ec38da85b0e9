// The stress cache's size bound, the time limit of its connectivity check and the text of a
// lookup whose server cannot be reached.
#include "base/http_utils.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/stress/stress_service.h"
#include "support/app_services.h"
#include "support/fake_server.h"
#include "support/run_task.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace {

using testsupport::FakeServer;
using testsupport::Response;

// Fixture for lookups against a local fake server under a hand-moved clock, so that cache dates
// and the check's time limit depend on advance() and not on real time.
class StressMendsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::freshZorvikHome();
        fw::Container::instance().reset();
        clock.emplace(QDateTime::fromString(QStringLiteral("2025-05-01T08:00:00"), Qt::ISODate).toMSecsSinceEpoch());
        prefs = &testsupport::openPrefs();
        qputenv("ZORVIK_STRESS_BASE_URL", server.baseUrl().toUtf8());
        qputenv("ZORVIK_PROBE_HOST", "localhost");
        // This probe belongs to HttpUtils and is separate from the service's own check, which
        // looks at ZORVIK_PROBE_HOST: it answers false here, and the lookups of localhost still go
        // through.
        HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; });
        // Every word is found; the answer names the word it was asked for.
        server.onHandler("POST", QStringLiteral("/api/stress"), [](const testsupport::Request &r) {
            const Json body = Json::parse(r.body.toStdString());
            Json answer = { { "success", true }, { "original_word", body["word"] }, { "stressed_word", body["word"] },
                { "has_stress", true } };
            return Response::json(QByteArray::fromStdString(answer.dump()));
        });
    }
    void TearDown() override
    {
        // HttpUtils is one shared instance that outlives the fixture, so the probe must be taken
        // out again or later tests would run with it.
        HttpUtils::instance().setConnectivityProbe({});
        qunsetenv("ZORVIK_STRESS_BASE_URL");
        qunsetenv("ZORVIK_PROBE_HOST");
        fw::Container::instance().reset();
        clock.reset();
    }
    // Counts by key prefix, so unrelated keys such as "theme" don't disturb the comparison with
    // the bound.
    int cacheEntries() const
    {
        int n = 0;
        for (const QString &key : prefs->getKeys())
            n += key.startsWith(StressService::cachePrefix) ? 1 : 0;
        return n;
    }

    std::optional<fw::ScopedManualClock> clock;
    SpService *prefs = nullptr;
    FakeServer server;
    // Built with the fixture, before SetUp() has set the environment. The tests work only because
    // the service reads the base URL and the probe host later than in its constructor.
    StressService service;
};

TEST_F(StressMendsTest, TheCacheKeepsTheNewestEntriesUpToItsBound)
{
    // Fill the cache to its bound directly, one minute apart, oldest first.
    const QDateTime first = clock->clock.now().addDays(-1);
    // Entry i is dated i minutes after a start one day back: w0 is 24 hours old, w1 is 23 hours 59
    // minutes old. Up to 1440 entries this keeps each of them older than the words looked up
    // below.
    for (int i = 0; i < StressService::maxCacheEntries; ++i) {
        Json entry = {
            { "result",
                { { "success", true }, { "original_word", "w" }, { "stressed_word", "w" }, { "has_stress", true } } },
            { "cacheTime", toStdString(first.addSecs(60 * i).toString(Qt::ISODateWithMs)) }
        };
        // Written straight to the preferences in the layout the service reads back, a result
        // beside its cacheTime, because going through getStress() would date them all alike.
        runTask(prefs->setString(StressService::cachePrefix + QStringLiteral("w%1").arg(i), toQString(entry.dump())));
    }
    // A corrupt entry counts as the oldest of all.
    runTask(prefs->setString(StressService::cachePrefix + QStringLiteral("broken"), QStringLiteral("{not json")));
    runTask(prefs->setString(QStringLiteral("theme"), QStringLiteral("dark")));

    const StressResult fresh = runTask(service.getStress(QStringLiteral(u"молоко")));
    ASSERT_TRUE(fresh.success);
    // Before trimming there are two entries too many, "broken" and the new word, so two must go:
    // first "broken", then w0 as the oldest dated one. w1 is then the oldest left.
    EXPECT_EQ(cacheEntries(), StressService::maxCacheEntries);
    EXPECT_TRUE(prefs->containsKey(QStringLiteral(u"stress_cache_молоко")));
    EXPECT_FALSE(prefs->containsKey(StressService::cachePrefix + QStringLiteral("broken")));
    EXPECT_FALSE(prefs->containsKey(StressService::cachePrefix + QStringLiteral("w0")));
    EXPECT_TRUE(prefs->containsKey(StressService::cachePrefix + QStringLiteral("w1")));
    EXPECT_TRUE(prefs->containsKey(QStringLiteral("theme")));

    // A batch can add many at once: still bounded, newest kept.
    QStringList words;
    for (int i = 0; i < 3; ++i)
        words << QStringLiteral(u"слово%1").arg(i);
    server.on("POST", QStringLiteral("/api/stress/batch"),
        Response::json(
            R"({"success":true,"results":[{"success":true,"original_word":"слово0","stressed_word":"сло́во0","has_stress":true},
{"success":true,"original_word":"слово1","stressed_word":"сло́во1","has_stress":true},
{"success":true,"original_word":"слово2","stressed_word":"сло́во2","has_stress":true}]})"));
    // One second on, so the batch's words are dated after "молоко" as well as after the w entries.
    clock->clock.advance(1000);
    ASSERT_TRUE(runTask(service.getBatchStress(words)).success);
    // Three new words push out the three oldest, w1, w2 and w3, which leaves w4 as the first
    // survivor.
    EXPECT_EQ(cacheEntries(), StressService::maxCacheEntries);
    EXPECT_TRUE(prefs->containsKey(QStringLiteral(u"stress_cache_слово2")));
    EXPECT_FALSE(prefs->containsKey(StressService::cachePrefix + QStringLiteral("w3")));
    EXPECT_TRUE(prefs->containsKey(StressService::cachePrefix + QStringLiteral("w4")));
}

TEST_F(StressMendsTest, AConnectivityCheckThatHangsCountsAsNoNetwork)
{
    // The lookup is still out when its time limit passes.
    auto single = service.getStress(QStringLiteral(u"дом"));
    // A QCoro task starts running when it is called, so the time limit is already counting here.
    // Handing the call straight to runTask() would let the lookup of localhost finish before the
    // clock moved.
    clock->clock.advance(StressService::probeLimitMs);
    const StressResult r = runTask(std::move(single));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.error, QStringLiteral(u"网络连接不可用，请检查网络设置"));

    auto batch = service.getBatchStress({ QStringLiteral(u"дом") });
    clock->clock.advance(StressService::probeLimitMs);
    EXPECT_EQ(runTask(std::move(batch)).error, QStringLiteral(u"网络连接不可用，请检查网络设置"));
    // Both asks ended at the check, before a request was sent.
    EXPECT_EQ(server.requestCount(), 0);

    // Within the limit the same check lets the lookup through.
    const StressResult found = runTask(service.getStress(QStringLiteral(u"дом")));
    EXPECT_TRUE(found.success);
}

TEST_F(StressMendsTest, AnUnreachableServerGivesTheNetworkMessage)
{
    // Only the service address changes. The connectivity check still finds localhost, so the error
    // comes from the refused connection and has another text than the one for a missing network.
    qputenv("ZORVIK_STRESS_BASE_URL", "http://127.0.0.1:1");
    const StressResult single = runTask(service.getStress(QStringLiteral(u"дом")));
    EXPECT_EQ(single.error, QStringLiteral(u"网络或者服务器连接失败，请检查网络设置或稍后重试"));
    const BatchStressResult batch = runTask(service.getBatchStress({ QStringLiteral(u"дом") }));
    EXPECT_EQ(batch.error, QStringLiteral(u"网络或者服务器连接失败，请检查网络设置或稍后重试"));

    // A server that answers keeps the prefix, then the app's reason for its status.
    qputenv("ZORVIK_STRESS_BASE_URL", server.baseUrl().toUtf8());
    // Takes the place of the handler SetUp() registered for the same path.
    server.on("POST", QStringLiteral("/api/stress"), Response::json(503, "{}"));
    EXPECT_EQ(runTask(service.getStress(QStringLiteral(u"дом"))).error,
        QStringLiteral(u"API请求失败: 服务器繁忙，请稍后重试"));
}

} // namespace
