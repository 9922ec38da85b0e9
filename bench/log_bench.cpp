// Cost of one accepted log line: filters, the entry text and an open-append-close of the real file.
#include "bench_suite.h"
#include "framework/clock.h"
#include "utils/log_utils.h"
#include "utils/log_write_utils.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

static void BM_AcceptedLogLine(benchmark::State &state)
{
    fw::ScopedManualClock scoped;
    const QString message = QStringLiteral("播放进度更新 position=%1 duration=180000");
    qint64 i = 0;
    for (auto _ : state) {
        // Past the throttle window and a new text each time, so every line reaches the file.
        scoped.clock.advance(300);
        LogUtils::printLog(QStringLiteral("PlayerController"), message.arg(++i), QStringLiteral("onProgress"));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["fileBytes"] = double(QFileInfo(LogWriteUtils::getIns().logFilePath()).size());
}
BENCHMARK(BM_AcceptedLogLine);

ZORVIK_BENCH_MAIN("log")(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
