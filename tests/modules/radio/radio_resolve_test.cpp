#include "radio_fixture.h"

#include "modules/radio/data/reroror_radio_stations.h"
#include "modules/radio/services/radio_stream_cache.h"
#include "support/ui_gap_meter.h"

#include <gtest/gtest.h>

using fw::FakeStreamPlayer;
using fw::StreamPlayer;
using testsupport::FakeServer;
using testsupport::Response;

namespace {

class RadioResolveTest : public RadioFixture {
protected:
    RadioStation builtIn(int index) const { return controller->stations.value().at(index); }
    int byNameRequests(const FakeServer &mirror) const
    {
        return mirror.requestCount("GET", QStringLiteral("/json/stations/byname/*"));
    }
    static QByteArray entries(const QList<Json> &list)
    {
        Json out = Json::array();
        for (const Json &entry : list)
            out.push_back(entry);
        return QByteArray::fromStdString(out.dump());
    }
};

// The best entry of a by-name answer: the closest name first, then country and language, a
// passing check and the clicks; entries without an http(s) address never win.
TEST(RadioBestMatchTest, ClosestNameThenCountryLanguageCheckAndClicks)
{
    const RadioDirectoryKey key{ QStringLiteral("Радио Шансон"), QStringLiteral("RU"), QStringLiteral("russian") };
    struct Case {
        const char *what;
        Json answer;
        std::optional<QString> best;
    };
    const auto entry = [](const char *name, const char *url, const char *country = "", const char *language = "",
                           int check = 0, int clicks = 0) {
        return Json{ { "name", name }, { "url", "https://ignored.example/x" }, { "url_resolved", url },
            { "countrycode", country }, { "language", language }, { "lastcheckok", check }, { "clickcount", clicks } };
    };
    const Case cases[] = {
        { "exact name beats a longer one with more clicks",
            Json::array({ entry("Радио Шансон Плюс", "https://a.example/1", "RU", "russian", 1, 900),
                entry("радио шансон", "https://a.example/2", "", "", 0, 1) }),
            QStringLiteral("https://a.example/2") },
        { "country and language decide among equal names",
            Json::array({ entry("Радио Шансон", "https://a.example/de", "DE", "german", 1, 50),
                entry("Радио Шансон", "https://a.example/ru", "RU", "russian", 1, 5) }),
            QStringLiteral("https://a.example/ru") },
        { "a passing check, then the clicks",
            Json::array({ entry("Радио Шансон", "https://a.example/bad", "RU", "russian", 0, 500),
                entry("Радио Шансон", "https://a.example/low", "RU", "russian", 1, 1),
                entry("Радио Шансон", "https://a.example/high", "RU", "russian", 1, 2) }),
            QStringLiteral("https://a.example/high") },
        { "non-http addresses are skipped",
            Json::array({ entry("Радио Шансон", "file:///dev/zero", "RU", "russian", 1, 999),
                entry("Радио Шансон FM", "http://a.example/ok", "", "", 0, 0) }),
            QStringLiteral("http://a.example/ok") },
        { "the url when url_resolved is empty",
            Json::array(
                { Json{ { "name", "Радио Шансон" }, { "url", "https://a.example/url" }, { "url_resolved", "" } } }),
            QStringLiteral("https://a.example/url") },
        { "no entry with the name", Json::array({ entry("Europa Plus", "https://a.example/e", "RU") }), std::nullopt },
        { "an empty answer", Json::array(), std::nullopt },
        { "junk elements", Json::array({ 1, "x", Json::array() }), std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RadioBrowserApiService::bestMatch(QByteArray::fromStdString(c.answer.dump()), key), c.best);
    }
    EXPECT_THROW(RadioBrowserApiService::bestMatch("{\"a\":1}", key), std::exception);
}

// A built-in station's first play asks the directory for it by name, plays the best match's
// address and keeps it: later plays start at once without asking; after a day it is asked again
// and the new address plays.
TEST_F(RadioResolveTest, BuiltInStationIsResolvedKeptAndRefreshedAfterADay)
{
    FakeServer mirror;
    int asked = 0;
    answerEveryName(mirror, QStringLiteral("HTTPS://localhost:9/first"), &asked);
    registerServices({ mirror.baseUrl() });
    makeLoadedController();
    const RadioStation chanson = builtIn(3);
    ASSERT_EQ(chanson.id, QStringLiteral("builtin_chanson"));
    ASSERT_TRUE(chanson.streamUrl.isEmpty());

    choose(chanson);
    ASSERT_TRUE(pumpUntil([] { return !primaryStarts().isEmpty(); }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(mirror.lastRequest().path, RadioBrowserApiService::byNamePath + QStringLiteral("Радио Шансон"));
    EXPECT_EQ(mirror.lastRequest().header("User-Agent"), QByteArray("Zorvik-Reroror-Learning/1.0"));
    const QUrl first = primaryStarts().last();
    EXPECT_TRUE(first.toString().startsWith(QStringLiteral("https://localhost:9/first/")))
        << first.toString().toStdString();
    advance(RadioController::primaryFirstCheckMs + 50);
    EXPECT_EQ(controller->playbackState.value(), RadioPlaybackState::playing);
    EXPECT_EQ(QUrl(controller->stations.value().at(3).streamUrl), first) << "the list keeps the resolved address";
    ASSERT_TRUE(pumpUntil([&] { return RadioStreamCache::load().lookup(chanson.id).has_value(); }));

    // Another station, then back: the kept address plays at once.
    choose(builtIn(1));
    ASSERT_TRUE(pumpUntil([] { return primaryStarts().size() == 2; }));
    choose(controller->stations.value().at(3));
    ASSERT_TRUE(pumpUntil([] { return primaryStarts().size() == 3; }));
    EXPECT_EQ(asked, 2) << "only the other station was looked up";
    EXPECT_EQ(primaryStarts().last(), first);

    // A day later the directory is asked again and its new address plays.
    answerEveryName(mirror, QStringLiteral("HTTPS://localhost:9/second"), &asked);
    choose(builtIn(1));
    ASSERT_TRUE(pumpUntil([] { return primaryStarts().size() == 4; }));
    clock->clock.advance(RadioStreamCache::lifetimeMs);
    choose(controller->stations.value().at(3));
    ASSERT_TRUE(pumpUntil([] { return primaryStarts().size() == 5; }));
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(primaryStarts().last().toString().startsWith(QStringLiteral("https://localhost:9/second/")));

    // The kept address comes back with the list on the next visit.
    fw::Container::instance().remove<RadioController>(QString(), true);
    makeController();
    EXPECT_TRUE(builtIn(3).streamUrl.startsWith(QStringLiteral("HTTPS://localhost:9/second/")));
}

// A day-old address still plays when the directory cannot be reached for the refresh.
TEST_F(RadioResolveTest, OldAddressPlaysWhenTheRefreshFails)
{
    runTask(RadioStreamCache::store(QStringLiteral("builtin_dfm"), QStringLiteral("HTTPS://localhost:9/kept")));
    clock->clock.advance(RadioStreamCache::lifetimeMs + 1000);
    registerServices();
    makeLoadedController();
    EXPECT_EQ(builtIn(5).streamUrl, QStringLiteral("HTTPS://localhost:9/kept"));
    choose(builtIn(5));
    ASSERT_TRUE(pumpUntil([] { return !primaryStarts().isEmpty(); }));
    EXPECT_EQ(primaryStarts().last(), QUrl(QStringLiteral("HTTPS://localhost:9/kept")));
}

// A station the directory does not list says so at once instead of spinning; a directory that
// cannot be reached leaves every station in the list and a play says why it cannot start.
TEST_F(RadioResolveTest, UnresolvableAndUnreachableSayWhy)
{
    struct Case {
        const char *what;
        bool reachable;
        QString toast;
    };
    const Case cases[] = {
        { "not in the directory", true, QStringLiteral("该电台暂时无法播放") },
        { "no directory", false, QStringLiteral("无法连接电台目录，暂时无法播放该电台，请检查网络后重试") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fw::Container::instance().remove<RadioController>(QString(), true);
        fw::Container::instance().remove<RadioBrowserApiService>(QString(), true);
        fw::Container::instance().remove<RadioBackgroundService>(QString(), true);
        fw::Container::instance().remove<RadioSleepTimerService>(QString(), true);
        FakeServer mirror;
        mirror.on("GET", QStringLiteral("/json/stations/search"), Response::text(503, "down"));
        mirror.on("GET", QStringLiteral("/json/stations/byname/*"),
            Response::json(entries({ Json{ { "name", "Other" }, { "url_resolved", "https://a.example/x" } } })));
        if (c.reachable)
            registerServices({ mirror.baseUrl() });
        else
            registerServices();
        makeLoadedController();
        EXPECT_EQ(controller->stations.size(), 52) << "every built-in and fall-back station stays listed";
        const qsizetype startsBefore = primaryStarts().size() + fallbackStarts().size();
        choose(builtIn(c.reachable ? 0 : 1));
        ASSERT_TRUE(pumpUntil([&] { return controller->playbackState.value() == RadioPlaybackState::error; }));
        EXPECT_EQ(toastsSaying(c.toast), 1);
        EXPECT_EQ(primaryStarts().size() + fallbackStarts().size(), startsBefore) << "no player was given anything";
        advance(6000);
    }
}

// Only http and https reach a player, also from the store of kept addresses.
TEST_F(RadioResolveTest, KeptAddressThatIsNotHttpNeverPlays)
{
    SpService *store = SpService::ready();
    ASSERT_NE(store, nullptr);
    runTask(store->setString(RadioStreamCache::key,
        QStringLiteral(R"({"builtin_dfm":{"url":"file:///etc/passwd","time":%1}})").arg(clock->clock.nowMs())));
    FakeServer mirror;
    int asked = 0;
    answerEveryName(mirror, QStringLiteral("HTTPS://localhost:9/fresh"), &asked);
    registerServices({ mirror.baseUrl() });
    makeLoadedController();
    EXPECT_TRUE(builtIn(5).streamUrl.isEmpty());
    choose(builtIn(5));
    ASSERT_TRUE(pumpUntil([] { return !primaryStarts().isEmpty(); }));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(primaryStarts().last().toString().startsWith(QStringLiteral("https://localhost:9/fresh/")));
    EXPECT_TRUE(fallbackStarts().isEmpty());

    // A station given a file address directly is refused before any player.
    choose(station(QStringLiteral("file"), QStringLiteral("file:///dev/zero")));
    ASSERT_TRUE(pumpUntil([&] { return controller->playbackState.value() == RadioPlaybackState::error; }));
    EXPECT_EQ(toastsSaying(QStringLiteral("该电台暂时无法播放")), 1);
    EXPECT_EQ(primaryStarts().size(), 1);
    EXPECT_TRUE(fallbackStarts().isEmpty());
}

// A by-name answer near the client's size limit is read beside the UI: the window keeps turning
// while it arrives and is read, and the one fitting entry at its end plays.
TEST_F(RadioResolveTest, HugeByNameAnswerLeavesTheUiThreadFree)
{
    Json answer = Json::array();
    const std::string filler(78 * 1024, 'x');
    for (int i = 0; i < 199; ++i)
        answer.push_back(
            Json{ { "name", "DFM" }, { "url_resolved", "https://stream.example.org/" + filler }, { "tags", filler } });
    answer.push_back(Json{ { "name", "DFM" }, { "url_resolved", "https://localhost:9/dfm.mp3" }, { "clickcount", 1 } });
    const QByteArray body = QByteArray::fromStdString(answer.dump());
    ASSERT_GT(body.size(), 30 * 1024 * 1024);
    ASSERT_LT(body.size(), 32 * 1024 * 1024);
    FakeServer mirror;
    mirror.on("GET", QStringLiteral("/json/stations/search"), Response::text(503, "down"));
    mirror.on("GET", QStringLiteral("/json/stations/byname/*"), Response::json(body));
    registerServices({ mirror.baseUrl() });
    makeLoadedController();
    testsupport::UiGapMeter gaps;
    choose(builtIn(5));
    // The search, then the lookup: the gap is measured from the lookup's request on.
    ASSERT_TRUE(testsupport::waitUntil([&] { return mirror.requestCount() == 2; }, 10000));
    gaps.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !controller->stations.value().at(5).streamUrl.isEmpty(); }, 60000));
    gaps.stop();
    ASSERT_TRUE(testsupport::waitUntil([] { return !primaryStarts().isEmpty(); }, 10000));
    EXPECT_EQ(primaryStarts().last(), QUrl(QStringLiteral("https://localhost:9/dfm.mp3")));
    EXPECT_LE(gaps.longestMs(), 50) << "the longest wait of the UI thread in ms";
}

} // namespace
