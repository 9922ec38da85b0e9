// Cost of one preference write (memory copy plus COMMIT to the WAL file) and of one read.
#include "bench_suite.h"
#include "utils/sp_service.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>

// Times single operations on a store in a temporary directory, blocking on each asynchronous call
// with QCoro::waitFor so that a write counts until its task completes. The write benchmark stops
// with an error if the store is not persistent, because memory alone would give a misleading
// figure. The read benchmark first stores 200 keys, then fetches one of them without waiting on a
// task.
static void BM_SpServiceSetString(benchmark::State &state)
{
    QTemporaryDir dir;
    // Declared after the directory, so the store is destroyed before its folder is removed.
    SpService sp(dir.filePath(QStringLiteral("prefs.sqlite")));
    QCoro::waitFor(sp.init());
    if (!sp.isPersistent()) {
        state.SkipWithError("store not persistent");
        return;
    }
    qint64 i = 0;
    for (auto _ : state) {
        // The counter makes each value differ from the last, so no write repeats what is already
        // stored under the key.
        const bool ok = QCoro::waitFor(sp.setString(QStringLiteral("bench"), QString::number(i++)));
        if (!ok) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpServiceSetString);

static void BM_SpServiceGetString(benchmark::State &state)
{
    QTemporaryDir dir;
    SpService sp(dir.filePath(QStringLiteral("prefs.sqlite")));
    QCoro::waitFor(sp.init());
    for (int i = 0; i < 200; ++i)
        QCoro::waitFor(sp.setString(QStringLiteral("key%1").arg(i), QString::number(i)));
    const QString key = QStringLiteral("key100");
    for (auto _ : state)
        benchmark::DoNotOptimize(sp.getString(key));
}
BENCHMARK(BM_SpServiceGetString);

ZORVIK_BENCH_MAIN("sp")(int argc, char **argv)
{
    // The SQLite driver plugin needs an application object.
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
