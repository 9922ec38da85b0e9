#include "radio_fixture.h"

#include "base/http_utils.h"
#include "modules/radio/data/reroror_radio_stations.h"
#include "support/ui_gap_meter.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using testsupport::FakeServer;
using testsupport::Response;

namespace {

QByteArray directoryAnswer(const QList<Json> &objects)
{
    Json list = Json::array();
    for (const Json &o : objects)
        list.push_back(o);
    return QByteArray::fromStdString(list.dump());
}

Json directoryStation(int i, const std::string &host = "stream.delta-radio.example")
{
    return Json{ { "name", "Станция " + std::to_string(i) }, { "url", "https://" + host + "/s" + std::to_string(i) },
        { "url_resolved", "https://" + host + "/s" + std::to_string(i) }, { "countrycode", "DE" },
        { "tags", "news,talk" }, { "stationuuid", "9617a958-0601-11e8-ae97-52543be04c" + std::to_string(10 + i % 90) },
        { "favicon", "https://" + host + "/icon.png" } };
}

class RadioDirectoryTest : public RadioFixture { };

// Without a directory the list never leaves the learner without stations: the built-in ones at
// once, the fall-back ones that differ from them after the search failed everywhere.
TEST_F(RadioDirectoryTest, AllMirrorsRefusedGivesBuiltInThenFallBackStations)
{
    registerServices();
    RadioController &c = makeController();
    EXPECT_EQ(c.stations.size(), 35);
    EXPECT_TRUE(c.isLoadingFromApi.value());
    ASSERT_TRUE(pumpUntil([&] { return c.apiStationsLoaded.value(); }));
    EXPECT_FALSE(c.isLoadingFromApi.value());
    ASSERT_EQ(c.stations.size(), 52);
    QStringList ids;
    for (const RadioStation &s : c.stations.value())
        ids << s.id;
    EXPECT_EQ(ids.first(), QStringLiteral("builtin_cri_am846"));
    EXPECT_EQ(ids.at(35), QStringLiteral("whitelist_1"));
    EXPECT_TRUE(ids.contains(QStringLiteral("local_4")));
    EXPECT_FALSE(ids.contains(QStringLiteral("local_5"))) << "it shares the address of builtin_chanson";
    EXPECT_EQ(api->triedServerIndexes().size(), 0);
}

// A refused mirror is left at once even while the network looks up (when the client would wait
// and retry): the list stops loading, and a built-in station that must be found through the same
// mirrors fails as quickly, without seconds of "连接中".
TEST_F(RadioDirectoryTest, RefusedMirrorsAreLeftAtOnceWhileOnline)
{
    HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return true; });
    atTearDown([] { HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; }); });
    registerServices();
    const qint64 opened = clock->clock.nowMs();
    RadioController &c = makeController();
    ASSERT_TRUE(pumpUntil([&] { return c.apiStationsLoaded.value() && !c.isLoadingFromApi.value(); }));
    EXPECT_LT(clock->clock.nowMs() - opened, 1000) << "six refused mirrors, no waits between them";
    EXPECT_EQ(c.stations.size(), 52);

    const qint64 chosen = clock->clock.nowMs();
    choose(c.stations.value().first());
    ASSERT_TRUE(pumpUntil([&] { return c.playbackState.value() == RadioPlaybackState::error; }));
    EXPECT_LT(clock->clock.nowMs() - chosen, 1000);
    EXPECT_EQ(c.playbackFailure(), QStringLiteral("无法连接电台目录，暂时无法播放该电台，请检查网络后重试"));
}

// Mirror 2 became current on an earlier search; when it fails, the rotation starts again at 0.
TEST_F(RadioDirectoryTest, RotationFromMirrorTwoTriesZeroOneThreeFourFive)
{
    std::vector<std::unique_ptr<FakeServer>> mirrors;
    QStringList urls;
    QList<int> order;
    for (int i = 0; i < 6; ++i) {
        mirrors.push_back(std::make_unique<FakeServer>());
        urls << mirrors.back()->baseUrl();
        QObject::connect(mirrors.back().get(), &FakeServer::requestReceived, mirrors.back().get(),
            [&order, i](const testsupport::Request &) { order << i; });
        mirrors.back()->on("GET", QStringLiteral("/json/stations/search"), Response::text(503, "down"));
    }
    mirrors[2]->on(
        "GET", QStringLiteral("/json/stations/search"), Response::json(directoryAnswer({ directoryStation(1) })));
    registerServices(urls);
    api->onInit();
    QList<RadioStation> first = runTask(api->searchRerororStations());
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(api->currentServer(), urls.at(2));
    EXPECT_EQ(order, (QList<int>{ 0, 1, 2 })) << "current mirror 0 first, then the untried ones from 0";

    order.clear();
    mirrors[2]->on("GET", QStringLiteral("/json/stations/search"), Response::text(500, "broken"));
    const QList<RadioStation> second = runTask(api->searchRerororStations());
    EXPECT_TRUE(second.isEmpty());
    EXPECT_EQ(order, (QList<int>{ 2, 0, 1, 3, 4, 5 }));
    EXPECT_EQ(api->currentServer(), urls.at(5)) << "the next search starts at the last mirror tried";
    EXPECT_TRUE(api->triedServerIndexes().isEmpty());
}

// Silent mirrors cost their 10 s each on the clock, but the whole search no more than 15 s; then
// the lists are the same as without network.
TEST_F(RadioDirectoryTest, SilentMirrorsEndWithinTheBudgetWithTheSameLists)
{
    std::vector<std::unique_ptr<FakeServer>> mirrors;
    QStringList urls;
    for (int i = 0; i < 6; ++i) {
        mirrors.push_back(std::make_unique<FakeServer>());
        mirrors.back()->on("GET", QStringLiteral("/json/stations/search"), Response::neverAnswer());
        urls << mirrors.back()->baseUrl();
    }
    registerServices(urls);
    const qint64 start = clock->clock.nowMs();
    RadioController &c = makeController();
    EXPECT_EQ(c.stations.size(), 35);
    ASSERT_TRUE(pumpUntil([&] { return c.apiStationsLoaded.value(); }, 30000, 100));
    EXPECT_EQ(c.stations.size(), 52);
    const qint64 spent = clock->clock.nowMs() - start;
    EXPECT_GE(spent, RadioBrowserApiService::directoryBudgetMs);
    EXPECT_LT(spent, RadioBrowserApiService::directoryBudgetMs + 1000);
    int asked = 0;
    for (const auto &m : mirrors)
        asked += m->requestCount("GET", QStringLiteral("/json/stations/search"));
    EXPECT_EQ(asked, 2) << "the first mirror's 10 s, then what the budget leaves for the next";
}

// The search carries its query and exactly its own headers: nothing that names the learner.
TEST_F(RadioDirectoryTest, SearchSendsTheQueryAndNoCommonHeaders)
{
    FakeServer mirror;
    mirror.on("GET", QStringLiteral("/json/stations/search"), Response::json(directoryAnswer({ directoryStation(3) })));
    registerServices({ mirror.baseUrl() });
    UserInfoBean user;
    user.userId = QStringLiteral("u-radio");
    signIn(user);
    const QList<RadioStation> found = runTask(api->searchRerororStations());
    ASSERT_EQ(found.size(), 1);
    const testsupport::Request request = mirror.lastRequest();
    EXPECT_EQ(request.rawQuery,
        QStringLiteral("language=russian&countrycode!=RU&codec=mp3&limit=200&offset=0&order=clickcount&reverse=true"));
    EXPECT_EQ(request.header("User-Agent"), QByteArray("Zorvik-Reroror-Learning/1.0"));
    EXPECT_EQ(request.header("Accept"), QByteArray("application/json"));
    for (const char *name : { "uuid", "userid", "session-token", "app-id", "device-model", "device-name",
             "platform-system", "version-name", "request-timestamp", "latitude", "language" })
        EXPECT_FALSE(request.hasHeader(name)) << name;
}

// The language tag is a setting: the directory's own name of the learner's language by default.
TEST_F(RadioDirectoryTest, LanguageTagIsASetting)
{
    FakeServer mirror;
    mirror.on("GET", QStringLiteral("/json/stations/search"), Response::json(directoryAnswer({ directoryStation(3) })));
    registerServices({ mirror.baseUrl() });
    setVariable("ZORVIK_RADIO_LANGUAGE", "Ukrainian");
    runTask(api->searchRerororStations());
    EXPECT_TRUE(mirror.lastRequest().rawQuery.startsWith(QStringLiteral("language=ukrainian&countrycode!=RU&")))
        << mirror.lastRequest().rawQuery.toStdString();
}

// An answer that decodes to no station (junk, or only stations the filter turns away) is that
// mirror's failure: the rotation asks the next one.
TEST_F(RadioDirectoryTest, AnAnswerWithNoStationMovesToTheNextMirror)
{
    Json ruOnly = directoryStation(1);
    ruOnly["countrycode"] = "RU";
    Json fileOnly = directoryStation(2);
    fileOnly["url_resolved"] = "file:///etc/passwd";
    const QList<QByteArray> emptyAnswers = { directoryAnswer({ Json(1), Json("junk"), Json::array() }),
        directoryAnswer({ ruOnly, fileOnly }), QByteArray("[]") };
    for (const QByteArray &empty : emptyAnswers) {
        SCOPED_TRACE(empty.left(60).toStdString());
        FakeServer first;
        FakeServer second;
        first.on("GET", QStringLiteral("/json/stations/search"), Response::json(empty));
        second.on(
            "GET", QStringLiteral("/json/stations/search"), Response::json(directoryAnswer({ directoryStation(7) })));
        fw::Container::instance().remove<RadioBrowserApiService>(QString(), true);
        fw::Container::instance().remove<RadioBackgroundService>(QString(), true);
        fw::Container::instance().remove<RadioSleepTimerService>(QString(), true);
        registerServices({ first.baseUrl(), second.baseUrl() });
        const QList<RadioStation> found = runTask(api->searchRerororStations());
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first().name, QStringLiteral("Станция 7"));
        EXPECT_EQ(first.requestCount("GET", QStringLiteral("/json/stations/search")), 1);
        EXPECT_EQ(second.requestCount("GET", QStringLiteral("/json/stations/search")), 1);
        EXPECT_EQ(api->currentServer(), second.baseUrl());
    }
}

// Reading stops at the 100th kept station: what follows is never examined, not even text that
// would not parse.
TEST(RadioDirectoryFilterTest, ReadingStopsAtTheCut)
{
    QByteArray body = "[";
    for (int i = 0; i < 150; ++i)
        body += QByteArray::fromStdString(directoryStation(i).dump()) + ",\n ";
    const QByteArray tail[] = { QByteArray("{\"name\": broken"), QByteArray("]"), QByteArray("{}]") };
    for (const QByteArray &end : tail) {
        SCOPED_TRACE(end.toStdString());
        const RadioBrowserApiService::Decoded decoded = RadioBrowserApiService::decodeStations(body + end);
        ASSERT_EQ(decoded.stations.size(), 100);
        EXPECT_EQ(decoded.stations.last().name, QStringLiteral("Станция 99"));
    }
    // Before the cut a malformed element still fails the answer, and an unfinished one too.
    EXPECT_THROW(RadioBrowserApiService::decodeStations("[{\"name\": broken}]"), std::exception);
    EXPECT_THROW(RadioBrowserApiService::decodeStations("[{\"url\": \"https://a.example/x\"}"), std::exception);
    EXPECT_EQ(RadioBrowserApiService::decodeStations(" [ ] ").stations.size(), 0);
}

// A huge answer is read off the UI thread: tens of thousands of stations the filter turns away
// keep no turn of the event loop waiting for long.
TEST_F(RadioDirectoryTest, HugeAnswerLeavesTheUiThreadFree)
{
    QByteArray body = "[";
    for (int i = 0; i < 60000; ++i) {
        Json rejected = directoryStation(i);
        rejected["countrycode"] = "RU";
        body += QByteArray::fromStdString(rejected.dump()) + ",";
    }
    body += QByteArray::fromStdString(directoryStation(1).dump()) + "]";
    FakeServer mirror;
    mirror.on("GET", QStringLiteral("/json/stations/search"), Response::json(body));
    registerServices({ mirror.baseUrl() });
    testsupport::UiGapMeter gaps;
    bool done = false;
    QList<RadioStation> found;
    fw::fireAndForget(
        [](RadioBrowserApiService *service, bool *finished, QList<RadioStation> *out) -> QCoro::Task<> {
            *out = co_await service->searchRerororStations();
            *finished = true;
        }(api, &done, &found),
        QStringLiteral("test.search"));
    // The answer arrives first; the gap is measured from then on, while it is read.
    ASSERT_TRUE(testsupport::waitUntil([&] { return mirror.requestCount() == 1; }, 10000));
    gaps.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 60000));
    gaps.stop();
    EXPECT_EQ(found.size(), 1);
    EXPECT_LE(gaps.longestMs(), 50) << "the longest wait of the UI thread in ms";
}

// A click is reported for a directory station's UUID; a station whose id came from its address
// has no UUID and reports nothing.
TEST_F(RadioDirectoryTest, ClickIsReportedOnlyForARealUuid)
{
    FakeServer mirror;
    mirror.on("GET", QStringLiteral("/json/url/*"), Response::json("{}"));
    registerServices({ mirror.baseUrl() });
    makeController();
    mirror.clearRequests();
    const RadioStation real
        = station(QStringLiteral("rb_9617a958-0601-11e8-ae97-52543be04c81"), QStringLiteral("http://127.0.0.1:9/x"));
    choose(real);
    ASSERT_TRUE(pumpUntil([&] {
        return mirror.requestCount("GET", QStringLiteral("/json/url/9617a958-0601-11e8-ae97-52543be04c81")) == 1;
    }));
    EXPECT_EQ(mirror.lastRequest().header("User-Agent"), QByteArray("Zorvik-Reroror-Learning/1.0"));
    EXPECT_FALSE(mirror.lastRequest().hasHeader("uuid"));

    const Json noIds{ { "name", "No ids" }, { "url", "https://stream.delta-radio.example/noids" } };
    const std::optional<RadioStation> hashed = RadioBrowserApiService::_parseStationFromJson(noIds);
    ASSERT_TRUE(hashed);
    EXPECT_TRUE(hashed->id.startsWith(QStringLiteral("rb_")));
    EXPECT_FALSE(RadioBrowserApiService::clickUuidOf(hashed->id));
    mirror.clearRequests();
    choose(*hashed);
    advance(500);
    EXPECT_EQ(mirror.requestCount(), 0);
}

// Bad answers end in the fall-back list, with the built-in list kept and every wait bounded.
TEST_F(RadioDirectoryTest, BadAnswersKeepTheBuiltInListAndAddTheFallBack)
{
    struct Case {
        const char *name;
        Response answer;
    };
    const QList<Case> cases = {
        { "not JSON", Response::text("<html>oops</html>") },
        { "an object", Response::json(R"({"stations": []})") },
        { "empty body", Response::json("") },
        { "garbage bytes", Response::raw("\x01\x02 not http") },
    };
    for (const Case &bad : cases) {
        SCOPED_TRACE(bad.name);
        FakeServer mirror;
        mirror.on("GET", QStringLiteral("/json/stations/search"), bad.answer);
        fw::Container::instance().remove<RadioController>(QString(), true);
        fw::Container::instance().remove<RadioBrowserApiService>(QString(), true);
        fw::Container::instance().remove<RadioBackgroundService>(QString(), true);
        fw::Container::instance().remove<RadioSleepTimerService>(QString(), true);
        registerServices({ mirror.baseUrl() });
        RadioController &c = makeLoadedController();
        EXPECT_EQ(c.stations.size(), 52);
        EXPECT_EQ(c.stations.value().first().id, QStringLiteral("builtin_cri_am846"));
    }
}

// The filter keeps what plays outside Vudedi and reads what it keeps.
TEST(RadioDirectoryFilterTest, PlayabilityRulesInOrder)
{
    struct Case {
        const char *url;
        const char *resolved;
        const char *country;
        bool kept;
    };
    const Case cases[] = {
        { "", "", "DE", false },
        { "https://stream.delta-radio.example/a", "", "ru", false },
        { "https://cdn.vgtrk.example/live", "", "DE", false },
        { "https://stream.hostingradio.ru/live", "", "DE", false }, // ".ru/" is blocked before any exemption
        { "https://host.example/x", "http://192.0.2.44/live", "DE", false },
        { "https://plain.example:8000/live", "", "DE", false },
        { "https://a1.radioheart.ru:8000/live", "", "DE", true },
        { "https://playerservices.streamtheworld.com/live", "", "DE", true },
        { "https://stream.ngenix.net/live", "", "DE", false },
        { "https://stream.radiojar.com/live?rj-tok=abc", "", "DE", false },
        { "https://stream.radiojar.com/live", "", "DE", true }, // no "?": on to the .ru test
        { "https://radio.example.ru:443/live", "", "DE", false },
        { "https://chanson.hostingradio.ru:8041/chanson256.mp3", "", "DE", true },
        { "HTTPS://STREAM.EXAMPLE/LIVE", "", "DE", true },
        // Only http and https reach a player, whichever field carries the address.
        { "file:///etc/passwd", "", "DE", false },
        { "https://stream.delta-radio.example/a", "file:///dev/zero", "DE", false },
        { "udp://239.0.0.1:1234", "", "DE", false },
        { "javascript:alert(1)", "", "DE", false },
        { "rtsp://stream.delta-radio.example/live", "", "DE", false },
        { "https:///no-host", "", "DE", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        Json object{ { "name", "n" }, { "url", c.url }, { "url_resolved", c.resolved }, { "countrycode", c.country } };
        EXPECT_EQ(RadioBrowserApiService::_isPlayableStation(object), c.kept);
    }
    const Json caps{ { "name", "Caps" }, { "url", "HTTPS://STREAM.EXAMPLE/LIVE" }, { "url_resolved", "" } };
    EXPECT_EQ(
        RadioBrowserApiService::_parseStationFromJson(caps)->streamUrl, QStringLiteral("HTTPS://STREAM.EXAMPLE/LIVE"));
}

// The host lists hold real host names in their roles and sizes: no reserved example name; the
// port-exempt services A and E and the .ru-exempt domain of A are among the accepted hosts.
TEST(RadioDirectoryFilterTest, HostListsNameRealHostsInTheirRoles)
{
    const RadioFilterLists &lists = RerororRadioStations::filterLists();
    const std::pair<const char *, const QStringList *> all[]
        = { { "blocked", &lists.blocked }, { "portExempt", &lists.portExempt }, { "accepted", &lists.accepted },
              { "rejected", &lists.rejected }, { "token", &lists.token }, { "ruExempt", &lists.ruExempt } };
    const int sizes[] = { 11, 4, 6, 2, 2, 6 };
    static const QRegularExpression reserved(
        QStringLiteral("(\\.(example|invalid|test|localhost)(\\b|:|/|$))|(^|\\.)example\\.(com|net|org)"));
    for (std::size_t i = 0; i < std::size(all); ++i) {
        SCOPED_TRACE(all[i].first);
        EXPECT_EQ(all[i].second->size(), sizes[i]);
        for (const QString &entry : *all[i].second) {
            EXPECT_FALSE(reserved.match(entry).hasMatch()) << entry.toStdString();
            EXPECT_EQ(entry, entry.toLower()) << "the filter compares lower-cased addresses";
        }
    }
    EXPECT_TRUE(lists.blocked.contains(QStringLiteral(".ru/")));
    for (const QString &host : { lists.portExempt.at(0), lists.portExempt.at(1), lists.ruExempt.at(0) })
        EXPECT_TRUE(lists.accepted.contains(host)) << host.toStdString();
}

TEST(RadioDirectoryFilterTest, CategoriesIdsAndTypes)
{
    struct Case {
        Json tags;
        Json genre;
        RadioCategory category;
    };
    const Case cases[] = {
        { "News,talk", nullptr, RadioCategory::news },
        { "pop,rock", nullptr, RadioCategory::other },
        { nullptr, "Pop", RadioCategory::music },
        { "", "classical", RadioCategory::culture },
        { "sports", nullptr, RadioCategory::sports },
        { "late talk", nullptr, RadioCategory::talk },
    };
    for (const Case &c : cases) {
        Json object{ { "url", "https://a.example/s" } };
        if (!c.tags.is_null())
            object["tags"] = c.tags;
        if (!c.genre.is_null())
            object["genre"] = c.genre;
        EXPECT_EQ(RadioBrowserApiService::_parseStationFromJson(object)->category, c.category) << object.dump();
    }
    const Json a{ { "url", "https://a.example/one" } };
    const Json b{ { "url", "https://a.example/two" } };
    EXPECT_NE(
        RadioBrowserApiService::_parseStationFromJson(a)->id, RadioBrowserApiService::_parseStationFromJson(b)->id)
        << "stations without UUIDs never share an id";
    const Json change{ { "url", "https://a.example/one" }, { "changeuuid", "c-1" } };
    EXPECT_EQ(RadioBrowserApiService::_parseStationFromJson(change)->id, QStringLiteral("rb_c-1"));
    EXPECT_EQ(RadioBrowserApiService::_parseStationFromJson(a)->name, QStringLiteral("未知电台"));
    const Json wrongType{ { "url", "https://a.example/one" }, { "name", 42 } };
    EXPECT_THROW(RadioBrowserApiService::_parseStationFromJson(wrongType), std::exception);

    // A wrongly typed element is skipped; the rest of the answer is read; at most 100 are kept.
    Json list = Json::array();
    list.push_back(wrongType);
    for (int i = 0; i < 150; ++i)
        list.push_back(Json{ { "url", "https://stream.delta-radio.example/" + std::to_string(i) }, { "name", "s" } });
    const RadioBrowserApiService::Decoded decoded
        = RadioBrowserApiService::decodeStations(QByteArray::fromStdString(list.dump()));
    ASSERT_EQ(decoded.stations.size(), 100);
    EXPECT_EQ(decoded.stations.first().streamUrl, QStringLiteral("https://stream.delta-radio.example/0"));
    EXPECT_THROW(RadioBrowserApiService::decodeStations("{\"a\":1}"), std::exception);
    EXPECT_TRUE(RadioBrowserApiService::decodeStations(QByteArray()).stations.isEmpty());
}

} // namespace
