// A directory answer of 200 station objects: decoded, filtered and read into records, then
// merged into the built-in list by stream address, as one load of the station list does. Besides,
// the UI thread's longest stall while the station list is built from a stored store of resolved
// streams, and while a by-name lookup or a station search reads an answer near the client's size
// limit through the HTTP client, from a server in a process of its own.
#include "base/http_utils.h"
#include "bench_suite.h"
#include "outside_server.h"
#include "stall_probe.h"
#include "framework/container.h"
#include "modules/radio/data/reroror_radio_stations.h"
#include "modules/radio/radio_controller.h"
#include "modules/radio/radio_page.h"
#include "modules/radio/services/radio_browser_api_service.h"
#include "modules/radio/services/radio_stream_cache.h"
#include "support/doubles/fake_stream_player.h"
#include "support/run_task.h"
#include "utils/sp_service.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>

namespace {

QByteArray directoryAnswer(int count = 200)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        // A mix the filter sees in real answers: most kept, some on blocked or odd-port hosts.
        std::string host = i % 7 == 0 ? "plain.example:8000"
            : i % 11 == 0             ? "cdn.vgtrk.example"
                                      : "stream.delta-radio.example";
        list.push_back(Json{ { "changeuuid", "c" + std::to_string(i) },
            { "stationuuid", "9617a958-0601-11e8-ae97-52543be04c" + std::to_string(10 + i % 90) },
            { "name", "Радио " + std::to_string(i) }, { "url", "https://" + host + "/s" + std::to_string(i) },
            { "url_resolved", "https://" + host + "/live/" + std::to_string(i) + ".mp3" },
            { "homepage", "https://radio.example/" }, { "favicon", "https://radio.example/f.png" },
            { "tags", i % 3 ? "pop,music" : "news,talk" }, { "country", "Germany" }, { "countrycode", "DE" },
            { "language", "vudedin" }, { "votes", i * 3 }, { "codec", "MP3" }, { "bitrate", 128 },
            { "clickcount", 1000 - i } });
    }
    return QByteArray::fromStdString(list.dump());
}

void BM_RadioDirectoryDecodeFilterMerge(benchmark::State &state)
{
    const QByteArray body = directoryAnswer();
    const QList<RadioStation> builtIn = RerororRadioStations::getAllStations();
    for (auto _ : state) {
        const RadioBrowserApiService::Decoded decoded = RadioBrowserApiService::decodeStations(body);
        QList<RadioStation> merged = builtIn;
        merged.append(RadioController::newByStreamUrl(builtIn, decoded.stations));
        benchmark::DoNotOptimize(merged.size());
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_RadioDirectoryDecodeFilterMerge)->Unit(benchmark::kMicrosecond);

// A directory answer of 60,000 stations: reading stops at the hundredth kept one, so the size of
// the answer costs nothing beyond the text the reader reaches.
void BM_RadioDirectoryDecodeLargeAnswer(benchmark::State &state)
{
    const QByteArray body = directoryAnswer(60'000);
    for (auto _ : state) {
        const RadioBrowserApiService::Decoded decoded = RadioBrowserApiService::decodeStations(body);
        benchmark::DoNotOptimize(decoded.stations.size());
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_RadioDirectoryDecodeLargeAnswer)->Unit(benchmark::kMicrosecond);

/// The preference store of a run, registered as the app's.
SpService &benchPrefs(QTemporaryDir &dir)
{
    auto &container = fw::Container::instance();
    if (SpService *open = container.tryFind<SpService>())
        return *open;
    SpService &sp = container.put<SpService>(
        std::make_unique<SpService>(dir.filePath(QStringLiteral("prefs.sqlite"))), QString(), true);
    QCoro::waitFor(sp.init());
    return sp;
}

/// A stored text of `entries` resolved streams with addresses of `addressChars` characters.
QString storeText(int entries, int addressChars)
{
    const QString path(std::max(0, addressChars - 30), QLatin1Char('a'));
    QString out = QStringLiteral("{");
    for (int i = 0; i < entries; ++i) {
        if (i)
            out += QLatin1Char(',');
        out += QStringLiteral(R"("builtin_%1":{"url":"https://stream.example.org/%2%1","time":1})").arg(i).arg(path);
    }
    return out + QLatin1Char('}');
}

// Building the station list as the page does (the store read once, then every built-in station
// given its kept address): a store of 60,000 entries (refused by its size), one at the entry cap
// with the longest addresses, and one of the 53 stations that carry a key. The time per run is
// the UI thread's stall.
void BM_RadioStationListFromStore(benchmark::State &state)
{
    QTemporaryDir dir;
    SpService &sp = benchPrefs(dir);
    const QString text = storeText(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        QCoro::waitFor(sp.setString(RadioStreamCache::key, text));
        state.ResumeTiming();
        const RadioStreamCache cache = RadioStreamCache::load();
        QList<RadioStation> list = RerororRadioStations::getAllStations();
        for (RadioStation &station : list)
            if (const std::optional<RadioStreamCache::Entry> kept = cache.lookup(station.id))
                station.streamUrl = kept->streamUrl;
        benchmark::DoNotOptimize(list.size());
    }
    state.counters["stored_MB"] = double(text.toUtf8().size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_RadioStationListFromStore)
    ->Args({ 60'000, 60 })
    ->Args({ RadioStreamCache::maxEntries, 2000 })
    ->Args({ 53, 80 })
    ->ArgNames({ "entries", "address" })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

/// A by-name answer of about 31 MiB: 199 namesakes with huge fields the filter refuses, the one
/// that plays last.
QByteArray hugeByNameAnswer()
{
    Json answer = Json::array();
    const std::string filler(78 * 1024, 'x');
    for (int i = 0; i < 199; ++i)
        answer.push_back(
            Json{ { "name", "DFM" }, { "url_resolved", "https://stream.example.org/" + filler }, { "tags", filler } });
    answer.push_back(Json{ { "name", "DFM" }, { "url_resolved", "https://stream.example.org/dfm.mp3" } });
    return QByteArray::fromStdString(answer.dump());
}

/// A search answer of 60,000 stations in the directory's real shape (about 27 MiB), every one
/// filtered away but the last.
QByteArray hugeSearchAnswer()
{
    QByteArray records = directoryAnswer(60'000);
    // The same records with a Russian country: the filter turns each away.
    records.replace("\"countrycode\":\"DE\"", "\"countrycode\":\"RU\"");
    const Json kept{ { "stationuuid", "9617a958-0601-11e8-ae97-52543be04c99" }, { "name", "Радио" },
        { "url_resolved", "https://stream.example.org/live.mp3" }, { "countrycode", "DE" } };
    return records.chopped(1) + ',' + QByteArray::fromStdString(kept.dump()) + ']';
}

// The longest UI-thread stall while one lookup or one search reads its ~31 MiB answer through the
// HTTP client: arrival, reading beside the UI, the kept result.
void BM_RadioLargeAnswerStall(benchmark::State &state)
{
    const bool byName = state.range(0) == 0;
    const QByteArray body = byName ? hugeByNameAnswer() : hugeSearchAnswer();
    OutsideServer server(body);
    HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; });
    RadioBrowserApiService service(QStringList{ server.baseUrl() });
    qint64 worst = 0;
    for (auto _ : state) {
        StallProbe probe;
        if (byName) {
            const RadioDirectoryKey key{ QStringLiteral("DFM"), {}, {} };
            const RadioBrowserApiService::Resolved found = testsupport::runTask(service.resolveStream(key), 120000);
            if (found.outcome != RadioBrowserApiService::Resolution::resolved)
                state.SkipWithError("not resolved");
        } else {
            const QList<RadioStation> found = testsupport::runTask(service.searchRerororStations(), 120000);
            if (found.isEmpty())
                state.SkipWithError("nothing found");
        }
        worst = std::max(worst, probe.worstMs());
    }
    state.counters["body_MB"] = double(body.size()) / (1024.0 * 1024.0);
    state.counters["max_ui_stall_ms"] = double(worst);
}
BENCHMARK(BM_RadioLargeAnswerStall)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("search")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The list page over 60,000 stations (many refreshes of a directory that always answers new
// ones): building the page, and rebuilding it for a search, each a stall of the UI thread.
void BM_RadioPageOverManyStations(benchmark::State &state)
{
    // 22:00 UTC: the region check is skipped, nothing is probed.
    fw::ScopedManualClock clock(1'772'488'800'000);
    clock.clock.setUtcOffsetSeconds(0);
    fw::FakeStreamPlayer::install();
    auto &container = fw::Container::instance();
    RadioController &controller = container.put<RadioController>(std::make_unique<RadioController>());
    QList<RadioStation> many = controller.stations.value();
    for (int i = 0; many.size() < state.range(0); ++i)
        many << RadioStation(QStringLiteral("rb_%1").arg(i), QStringLiteral("Станция %1").arg(i),
            QStringLiteral("https://stream.example.org/%1").arg(i), QStringLiteral("pop,music"), std::nullopt,
            RadioCategory::music);
    controller.stations.set(many);
    qint64 firstOpen = -1;
    qint64 worstOpen = 0;
    qint64 worstSearch = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto page = std::make_unique<RadioPage>();
        page->resize(700, 900);
        page->show();
        QCoreApplication::processEvents();
        // The first page of the process also loads fonts and styles once.
        if (firstOpen < 0)
            firstOpen = timer.elapsed();
        else
            worstOpen = std::max(worstOpen, timer.elapsed());
        timer.restart();
        controller.setSearchQuery(QStringLiteral("станция 1"));
        QCoreApplication::processEvents();
        worstSearch = std::max(worstSearch, timer.elapsed());
        controller.setSearchQuery(QString());
        QCoreApplication::processEvents();
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["first_open_ms"] = double(firstOpen);
    state.counters["open_ms"] = double(worstOpen);
    state.counters["search_ms"] = double(worstSearch);
    container.remove<RadioController>(QString(), true);
    fw::FakeStreamPlayer::uninstall();
}
BENCHMARK(BM_RadioPageOverManyStations)
    ->Arg(152)
    ->Arg(60'000)
    ->ArgName("stations")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);

} // namespace

ZORVIK_BENCH_MAIN("radio_directory")(int argc, char **argv)
{
    return bench::runInApp(argc, argv);
}
