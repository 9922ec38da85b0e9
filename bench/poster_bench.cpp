// Share poster render + PNG encode (1125 × 1800), and a 400-word wordbook exported as page
// images with the per-page wait set to 0 (so the figure is the rendering and encoding work).
#include "bench_suite.h"
#include "framework/container.h"
#include "global/services/pdf_export_service.h"
#include "global/user_manager.h"
#include "utils/share_poster/offscreen_renderer.h"
#include "utils/share_poster/poster_assets.h"
#include "utils/sp_service.h"
#include "widgets/share_poster/share_poster_service.h"
#include "widgets/share_poster/share_poster_widget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QTemporaryDir>

#include <QCoroTask>

#include <memory>

namespace {

// Maps the benchmark argument to one kind of poster, with fixed sample values so that runs stay
// comparable. Argument 4 has no case of its own and reaches the invite record through the default,
// as would any other value outside 0 to 3.
SharePosterData recordFor(int kind)
{
    switch (kind) {
    case 0:
        return SharePosterService::learningRecord(42, false, QStringLiteral("本课完成"), 50, 84.0);
    case 1:
        return SharePosterService::statisticsRecord(QStringLiteral("进阶学习者"), 12, 340, 25, 900, 1200);
    case 2:
        return SharePosterService::dailyCheckInRecord(7, 50, 135);
    case 3:
        return SharePosterService::milestoneRecord(0xFFFF5722, 0xFFFF9800, QStringLiteral("连续学习30天"),
                                                   QStringLiteral("star"), QStringLiteral("坚持不懈"),
                                                   QStringLiteral("continuousDays"), 30);
    default:
        return SharePosterService::inviteRecord();
    }
}

void BM_PosterRenderAndEncode(benchmark::State &state)
{
    // Loaded before the loop, so fetching the QR picture is not part of the measured time.
    const QImage qr = PosterAssets::image(PosterAssets::Asset::qr);
    SharePosterWidget view(recordFor(int(state.range(0))), {}, qr);
    qint64 bytes = 0;
    for (auto _ : state) {
        // The widget is laid out in logical pixels and scaled up by the ratio: 375 × 3 = 1125 and
        // 600 × 3 = 1800 give the output size.
        const QImage image = OffscreenRenderer::paint(view, QSize(375, 600), SharePosterService::posterPixelRatio);
        const QByteArray png = OffscreenRenderer::encodePng(image);
        // Overwritten on each pass, so the counter shows the size from the last one. The view does
        // not change between passes.
        bytes = png.size();
        benchmark::DoNotOptimize(png.constData());
    }
    state.counters["png_bytes"] = double(bytes);
}
// The range includes both ends, which registers five runs, one for each branch of recordFor.
BENCHMARK(BM_PosterRenderAndEncode)->DenseRange(0, 4)->ArgName("layout")->Unit(benchmark::kMillisecond);

void BM_PosterRenderOnly(benchmark::State &state)
{
    // Uses the same record as layout 0 of the benchmark above, so the difference between the two
    // times is roughly the cost of PNG encoding.
    SharePosterWidget view(recordFor(0), {}, PosterAssets::image(PosterAssets::Asset::qr));
    for (auto _ : state) {
        const QImage image = OffscreenRenderer::paint(view, QSize(375, 600), SharePosterService::posterPixelRatio);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PosterRenderOnly)->Unit(benchmark::kMillisecond);

// Numbers the entries from 1 to n, so every word, translation and example differs: the first is
// слово1 and, for 400, the last is слово400. A count of zero or less gives an empty list.
QList<RerororWordDto> wordbook(int n)
{
    QList<RerororWordDto> words;
    for (int i = 1; i <= n; ++i) {
        RerororWordDto w;
        w.word = QStringLiteral("слово%1").arg(i);
        w.translation = QStringLiteral("单词释义%1").arg(i);
        w.partOfSpeech = QStringLiteral("n.");
        w.pronunciation = QStringLiteral("slóvo");
        w.examples = QStringLiteral("Это пример предложения номер %1.").arg(i);
        w.exampleTranslation = QStringLiteral("这是第%1个例句。").arg(i);
        words.append(w);
    }
    return words;
}

void BM_WordbookPageImages(benchmark::State &state)
{
    const QList<RerororWordDto> words = wordbook(int(state.range(0)));
    qsizetype pictures = 0;
    for (auto _ : state) {
        // waitFor keeps an event loop running until the export coroutine finishes, so one
        // iteration covers the whole export and not just its start.
        const QList<QByteArray> images = QCoro::waitFor(
            PdfExportService::generateWordbookImages(QStringLiteral("旅游常用词汇"), words, 0));
        pictures = images.size();
        benchmark::DoNotOptimize(images.constData());
    }
    state.counters["pictures"] = double(pictures);
}
// The fixed count of three replaces the library's own choice of how often to repeat.
BENCHMARK(BM_WordbookPageImages)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

ZORVIK_BENCH_MAIN("poster")(int argc, char **argv)
{
    // A platform already chosen in the environment is kept; offscreen is only the fallback. This
    // has to be settled before the QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application, so the directory is removed only after the application has
    // been destroyed.
    QTemporaryDir home;
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    {
        auto sp = std::make_unique<SpService>();
        // Initialisation is waited for before the store is handed to the container, so whoever
        // finds it there gets one whose init has completed.
        QCoro::waitFor(sp->init());
        fw::Container::instance().put<SpService>(std::move(sp));
        UserManager::instance().userInfo.set(
            UserInfoBean{.userId = QStringLiteral("u1"), .nickname = QStringLiteral("anna"),
                         .inviteCode = QStringLiteral("ZV2024")});
        bench::runBenchmarks(argc, argv);
        // The user manager is dropped while the store is still registered, and both resets happen
        // before the application object goes away.
        UserManager::resetInstance();
        fw::Container::instance().reset();
    }
    return 0;
}
