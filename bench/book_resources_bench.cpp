// The book-file catalogue's hot paths: decoding one page of 20 entries from the answer text, and a
// 50 MB download from the loopback fake server into a file with the detail screen's progress
// callback (throughput, and what the callback costs per call).
#include "bench_suite.h"

#include "base/http_utils.h"
#include "config/api.h"
#include "modules/book_resources/book_resources_api.h"
#include "modules/book_resources/controllers/book_resource_detail_controller.h"
#include "support/fake_server.h"
#include "support/run_task.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

using testsupport::FakeServer;
using testsupport::Response;

// Builds the answer as Json and dumps it once, so the timed loop starts from text as it would
// arrive over the network. The records mix nulls, Cyrillic and Chinese text, and a percent-encoded
// file name.
std::string pageText()
{
    Json records = Json::array();
    for (int i = 0; i < 20; ++i) {
        Json e = Json::object();
        e["objectId"] = "64f1c0a2b3" + std::to_string(i);
        e["title"] = "俄语语法精讲：名词的六个格 第" + std::to_string(i) + "册";
        e["description"] = std::string(300, 'd');
        // Even records get "Vocabulary" and odd ones "grammar", ten of each, so the page holds two
        // categories that differ in letter case too.
        e["category"] = i % 2 ? "grammar" : "Vocabulary";
        e["coverUrl"] = "https://img.example/covers/" + std::to_string(i) + ".jpg";
        e["coverStyle"] = nullptr;
        e["fileUrl"] = "https://files.example/books/%E4%B9%A6%20" + std::to_string(i) + ".pdf";
        e["fileType"] = "pdf";
        e["status"] = "approved";
        e["uploaderId"] = "u" + std::to_string(i);
        e["uploaderName"] = "Анна";
        e["reviewerComment"] = nullptr;
        e["createdAt"] = "2024-05-01T10:00:00Z";
        e["updatedAt"] = "2024-05-02T10:00:00Z";
        records.push_back(e);
    }
    // The paging figures agree with each other: 57 entries at 20 a page make 3 pages (20 + 20 +
    // 17), and this is the first.
    Json data = { { "records", records }, { "total", 57 }, { "size", 20 }, { "current", 1 },
        { "orders", Json::array() }, { "optimizeCountSql", true }, { "searchCount", true },
        { "optimizeJoinOfCountSql", true }, { "maxLimit", nullptr }, { "countId", nullptr }, { "pages", 3 } };
    Json body = { { "success", true }, { "code", 2000 }, { "message", "ok" }, { "data", data } };
    return body.dump();
}

void BM_BookResourcesDecodePage(benchmark::State &state)
{
    const std::string text = pageText();
    for (auto _ : state) {
        // Parsing sits inside the loop, so each pass pays for both the text parse and the mapping
        // to the model.
        const Json parsed = Json::parse(text);
        const ApiResponse<PageBookResourceResponse> page = BookResourcesModelFactory::fromJson(&parsed);
        // The null check has to come before the size is read. The 20 repeats the loop bound in
        // pageText(), so the two must change together.
        if (!page.data || page.data->records.size() != 20)
            state.SkipWithError("page not decoded");
        benchmark::DoNotOptimize(page);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
}
BENCHMARK(BM_BookResourcesDecodePage)->Unit(benchmark::kMicrosecond);

void BM_BookResourcesDownload(benchmark::State &state)
{
    const qint64 size = 50LL * 1024 * 1024;
    FakeServer server;
    // This comes before the base URL is set because building the client reads the configured one.
    // The probe answers at once, so no real connectivity check enters the timing.
    HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return false; });
    Api::baseUrl = server.baseUrl();
    server.on("GET", QStringLiteral("/files/big.pdf"), Response::text(QByteArray(size, 'b')));
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("big.pdf"));
    // Both totals live outside the loop and add up over all passes; the averages are taken once at
    // the end.
    qint64 calls = 0;
    qint64 callbackNs = 0;
    for (auto _ : state) {
        // What the detail screen does per chunk: the fraction and the status text.
        double progress = 0;
        QString status;
        // The callback holds references to this pass's progress and status, so the download has to
        // be finished before the pass ends.
        ProgressCallback callback = [&](qint64 received, qint64 total) {
            QElapsedTimer timer;
            timer.start();
            // A total below 1, such as an unknown length, gives 0 and avoids a division by zero;
            // 26,214,400 of 52,428,800 bytes gives 0.5.
            progress = total >= 1 ? double(received) / double(total) : 0.0;
            status = BookResourceDetailController::progressText(received, total);
            callbackNs += timer.nsecsElapsed();
            ++calls;
        };
        RequestOptions options;
        options.baseUrl = server.baseUrl();
        options.withoutCommonHeaders = true;
        const HttpResponse<QByteArray> r = testsupport::runTask(
            HttpUtils::instance().downloadToFile(QStringLiteral("/files/big.pdf"), target, callback, options), 120000);
        // The size is read from the file on disk, so a 200 answer with a short file also counts as
        // a failure.
        if (r.statusCode != 200 || QFile(target).size() != size)
            state.SkipWithError("download failed");
        benchmark::DoNotOptimize(progress);
        benchmark::DoNotOptimize(status);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * size);
    state.counters["callbacks_per_download"] = double(calls) / double(state.iterations());
    // Without a single callback the average is reported as 0, not divided by zero.
    state.counters["callback_ns"] = calls ? double(callbackNs) / double(calls) : 0.0;
}
// Wall-clock time is used because much of a download is waiting, which CPU time would leave out.
// Five fixed passes move 250 MiB in total.
BENCHMARK(BM_BookResourcesDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

ZORVIK_BENCH_MAIN("book_resources")(int argc, char **argv)
{
    return bench::runInApp(argc, argv);
}
