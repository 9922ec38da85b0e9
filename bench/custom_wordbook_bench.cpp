// The word search of custom wordbooks: a batch of 50 lines searched one after another against a
// loopback server (each line waits for the answer before the next is sent), and the matching of a
// selection against 1,000 results that runs on every add.
#include "bench_suite.h"
#include "base/http_utils.h"
#include "config/api.h"
#include "modules/custom_wordbook/custom_wordbook_controller.h"
#include "support/fake_server.h"
#include "support/run_task.h"

#include <benchmark/benchmark.h>


#include <memory>

namespace {

using testsupport::FakeServer;
using testsupport::Response;

QByteArray benchWordAnswer(const std::string &keyword)
{
    Json words = Json::array({ Json{
        { "wordId", "id-" + keyword }, { "word", keyword }, { "translation", "释义" }, { "pronunciation", "x" } } });
    return QByteArray::fromStdString(Json{ { "code", 2000 }, { "success", true }, { "data", words } }.dump());
}

void BM_BatchSearch50Lines(benchmark::State &state)
{
    FakeServer server;
    // The client first: building it reads the configured base URL.
    HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; });
    Api::baseUrl = server.baseUrl();
    server.onHandler("POST", QStringLiteral("/api/wordbooks/search"), [](const testsupport::Request &r) {
        return Response::json(benchWordAnswer(Json::parse(r.body.toStdString()).value("keyword", std::string())));
    });
    CustomWordbookController controller;
    QStringList lines;
    for (int i = 0; i < 50; ++i)
        lines << QStringLiteral("слово%1").arg(i);
    controller.batchInputController.set(lines.join(QLatin1Char('\n')));
    qsizetype found = 0;
    for (auto _ : state) {
        server.clearRequests();
        testsupport::runTask(controller.performBatchSearch(), 60000);
        found = controller.searchResults.size();
        if (server.requestCount() != 50)
            state.SkipWithError(QStringLiteral("lines searched: %1").arg(server.requestCount()).toStdString().c_str());
    }
    state.counters["lines"] = 50;
    state.counters["found"] = double(found);
}
BENCHMARK(BM_BatchSearch50Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SelectionMatching1000(benchmark::State &state)
{
    QList<WordRef> results;
    for (int i = 0; i < 1000; ++i) {
        RerororWord w;
        w.wordId = QStringLiteral("id%1").arg(i);
        w.word = QStringLiteral("слово%1").arg(i);
        results.append(std::make_shared<const RerororWord>(w));
    }
    // 0: every result selected; 1: every other result plus 500 words kept from earlier searches.
    QList<WordRef> selection;
    if (state.range(0) == 0) {
        selection = results;
    } else {
        for (int i = 0; i < 1000; i += 2)
            selection.append(results[i]);
        for (int i = 0; i < 500; ++i) {
            RerororWord w;
            w.wordId = QStringLiteral("old%1").arg(i);
            selection.append(std::make_shared<const RerororWord>(w));
        }
    }
    qsizetype sent = 0;
    for (auto _ : state) {
        const QList<WordRef> words = CustomWordbookController::wordsToAdd(results, selection);
        sent = words.size();
        benchmark::DoNotOptimize(sent);
    }
    state.counters["sent"] = double(sent);
}
BENCHMARK(BM_SelectionMatching1000)->Arg(0)->Arg(1)->ArgName("all_or_mixed")->Unit(benchmark::kMicrosecond);

} // namespace

ZORVIK_BENCH_MAIN("custom_wordbook")(int argc, char **argv)
{
    return bench::runInApp(argc, argv);
}
