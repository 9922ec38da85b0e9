// Word tracking of the article read-aloud: what one position event of the player costs while a
// 300-word paragraph is spoken (the spoken word found by a linear scan of the word starts, the
// highlight written only when it changes), through the player's real observable.
#include "bench_suite.h"
#include "framework/clock.h"
#include "global/services/tts/tts_audio_player.h"
#include "modules/reading/detail/reading_detail_controller.h"
#include "modules/reading/services/article_service.h"
#include "support/doubles/fake_audio_backend.h"
#include "support/doubles/fake_speech.h"

#include <benchmark/benchmark.h>


namespace {

Article benchArticle(int words)
{
    static const QStringList pool{ QStringLiteral("Москва"), QStringLiteral("самый"), QStringLiteral("большой"),
        QStringLiteral("город"), QStringLiteral("России,"), QStringLiteral("и"), QStringLiteral("туристов.") };
    QStringList text;
    for (int i = 0; i < words; ++i)
        text << pool[i % pool.size()];
    Article a;
    a.id = QStringLiteral("bench");
    a.title = QStringLiteral("Москва");
    a.content = text.join(QLatin1Char(' '));
    return a;
}

/// One controller speaking a `words`-word paragraph, its word tracking on the player's position.
struct TrackingRig {
    explicit TrackingRig(int words)
    {
        auto fake = std::make_unique<fw::FakeAudioBackend>();
        backend = fake.get();
        player = std::make_unique<TtsAudioPlayer>(std::move(fake));
        player->onInit();
        speech->itemMs = 1'000'000;
        controller = std::make_unique<ReadingDetailController>(
            QString(), QVariant::fromValue(benchArticle(words)), &service, speech,
            [](QStringList, QString) -> QCoro::Task<> { co_return; }, [] {});
        controller->setAudioPlayer(player.get());
        controller->setBatchPreloader([](QStringList) -> QCoro::Task<> { co_return; });
        controller->onInit();
        controller->isPrecisionMode.set(false);
        controller->currentParagraphIndex.set(-1);
        chain = std::make_unique<QCoro::Task<>>(controller->togglePlayPause());
    }
    ~TrackingRig()
    {
        controller->onClose();
        controller.reset();
        player->onClose();
    }

    fw::ScopedManualClock clock;
    ArticleService service;
    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    fw::FakeAudioBackend *backend = nullptr;
    std::unique_ptr<TtsAudioPlayer> player;
    std::unique_ptr<ReadingDetailController> controller;
    std::unique_ptr<QCoro::Task<>> chain;
};

void BM_WordTrackingPositionEvent(benchmark::State &state)
{
    TrackingRig rig(int(state.range(0)));
    const bool withDuration = state.range(1) != 0;
    const qint64 total = 150'000;
    if (withDuration)
        rig.backend->reportDuration(total);
    qint64 position = 0;
    for (auto _ : state) {
        // 20 events a second, as a player reports them, over the whole paragraph.
        position = (position + 50) % total;
        rig.backend->reportPosition(position);
    }
    // The last word found: -1 would mean that no tracking ran.
    state.counters["lastWord"] = rig.controller->currentWordIndex();
    state.SetLabel(withDuration ? "duration reported" : "duration estimated");
}
BENCHMARK(BM_WordTrackingPositionEvent)->Args({ 300, 1 })->Args({ 300, 0 })->Unit(benchmark::kMicrosecond);

void BM_SpokenWordScan300(benchmark::State &state)
{
    const QString text = benchArticle(300).content;
    const QList<int> starts = ReadingDetailController::wordStartsOf(text);
    qint64 position = 0;
    for (auto _ : state) {
        position = (position + 50) % 150'000;
        benchmark::DoNotOptimize(ReadingDetailController::spokenWordAt(starts, int(text.size()), position, 150'000));
    }
}
BENCHMARK(BM_SpokenWordScan300)->Unit(benchmark::kNanosecond);

} // namespace

ZORVIK_BENCH_MAIN("article_word_tracking")(int argc, char **argv)
{
    return bench::runInApp(argc, argv);
}
