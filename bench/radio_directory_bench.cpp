// A directory answer of 200 station objects: decoded, filtered and read into records, then
// merged into the built-in list by stream address, as one load of the station list does.
#include "bench_suite.h"
#include "modules/radio/data/reroror_radio_stations.h"
#include "modules/radio/radio_controller.h"
#include "modules/radio/services/radio_browser_api_service.h"

#include <benchmark/benchmark.h>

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

} // namespace

ZORVIK_BENCH_MAIN("radio_directory")(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
