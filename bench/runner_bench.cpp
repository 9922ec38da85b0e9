// The runner's two pure steps at start: the window rectangle for a screen's DPI and the
// collection of the command-line arguments (10,000 of them, a tenth not valid UTF-8).
#include "bench_suite.h"
#include "project.h"
#include "window_geometry.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

static void BM_ScaledWindowRect(benchmark::State &state)
{
    const double dpis[] = { 96.0, 120.0, 144.0, 192.0, 101.5 };
    size_t i = 0;
    for (auto _ : state) {
        QRect r = ScaledWindowRect(QPoint(10, 10), QSize(1280, 720), dpis[i++ % 5]);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScaledWindowRect);

static void BM_CollectArguments(benchmark::State &state)
{
    std::vector<std::string> texts;
    texts.emplace_back("velmora");
    for (int i = 0; i < 10000; ++i) {
        if (i % 10 == 9)
            texts.emplace_back("bad\xC3(\xFF");
        else
            texts.emplace_back(
                "zorvik://word/" + std::to_string(i) + "?q=\xD0\x9F\xD1\x80\xD0\xB8\xE4\xBD\xA0\xE5\xA5\xBD");
    }
    std::vector<const char *> argv;
    for (const std::string &t : texts)
        argv.push_back(t.c_str());
    for (auto _ : state) {
        std::vector<std::string> args = CollectArguments(int(argv.size()), argv.data());
        benchmark::DoNotOptimize(args);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_CollectArguments);

ZORVIK_BENCH_MAIN("runner")(int argc, char **argv)
{
    bench::runBenchmarks(argc, argv);
    return 0;
}
