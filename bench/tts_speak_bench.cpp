// Cache-hit speech: from `HybridTtsService::speak` to the player starting the cached file on the
// fake audio backend. The player's audio-context pause runs on a manual clock, so the figure is
// the service's own work (cache lookup, generation bookkeeping, log lines, the player's checks).
#include "bench_suite.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "support/doubles/fake_audio_backend.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/sherpa_onnx_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts/tts_cache_manager.h"
#include "global/services/tts/tts_engine_factory.h"
#include "global/services/tts/tts_settings_manager.h"
#include "utils/sp_service.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace {

// Carries a task's value out of its coroutine: `*out` stays empty until the awaited task has
// finished, so a caller can poll `has_value()`. The write goes through a raw pointer, so `out` has
// to outlive the returned task.
template <typename T>
QCoro::Task<> into(QCoro::Task<T> task, std::optional<T> *out)
{
    *out = co_await task;
}
// The same bridge for a task without a value; the flag turns true only after the awaited task has
// returned.
QCoro::Task<> done(QCoro::Task<> task, bool *finished)
{
    co_await task;
    *finished = true;
}

/// Turns the event loop, moving the manual clock on 1 ms at a time, until `ready` holds.
template <typename Pred>
void pump(fw::ManualClock &clock, Pred ready)
{
    while (!ready()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Asked again because the events just handled may have met the condition; then the clock
        // is not moved a millisecond too far.
        if (!ready())
            clock.advance(1);
    }
}

void BM_CacheHitSpeakToPlayerStart(benchmark::State &state)
{
    QTemporaryDir home;
    // Set before the first service is constructed, so none of them can read an earlier value.
    qputenv("ZORVIK_HOME", home.path().toUtf8());
    fw::ScopedManualClock manual;
    auto &c = fw::Container::instance();
    auto sp = std::make_unique<SpService>();
    SpService *prefs = sp.get();
    bool opened = false;
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine frame,
    // whereas captures would die with the temporary lambda at the end of this statement.
    auto opening = done([](SpService *s) -> QCoro::Task<> { co_await s->init(); }(prefs), &opened);
    pump(manual.clock, [&] { return opened; });
    c.put<SpService>(std::move(sp));
    auto &factory = c.put<TtsEngineFactory>(std::make_unique<TtsEngineFactory>());
    auto &cache = c.put<TtsCacheManager>(std::make_unique<TtsCacheManager>());
    auto backend = std::make_unique<fw::FakeAudioBackend>();
    // Ownership moves to the player below; this pointer stays for reading what was played.
    fw::FakeAudioBackend *fake = backend.get();
    c.put<TtsAudioPlayer>(std::make_unique<TtsAudioPlayer>(std::move(backend)));
    c.put<TtsSettingsManager>(std::make_unique<TtsSettingsManager>(&factory));
    c.put<SherpaOnnxTtsService>(std::make_unique<SherpaOnnxTtsService>());
    auto &service = c.put<HybridTtsService>(std::make_unique<HybridTtsService>());
    bool ready = false;
    auto readiness = done(service.ready(), &ready);
    pump(manual.clock, [&] { return ready; });

    const QString text = QStringLiteral("Привет");
    const QString key = TtsCacheManager::generateCacheKey(text, QStringLiteral("ru"), service.voice(), 0.0);
    const QString folder = TtsEngineFactory::cacheFolder();
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + key + QStringLiteral(".mp3");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // The explicit length is needed because the literal contains zero bytes; without it the array
    // would stop after 4 bytes instead of 10.
    QByteArray mp3("ID3\x04\x00\x00\x00\x00\x00\x00", 10);
    mp3.append(QByteArray(400, char(0xFB)));
    file.write(mp3);
    file.close();
    bool recorded = false;
    auto recording = done(cache.cacheAudio(key, path), &recorded);
    pump(manual.clock, [&] { return recorded; });

    for (auto _ : state) {
        state.PauseTiming();
        fake->finish();
        // Each iteration speaks the same text, so the clock first moves one millisecond past the
        // repeat window.
        manual.clock.advance(HybridTtsService::repeatWindowMs + 1);
        QCoreApplication::processEvents();
        const qsizetype before = fake->played().size();
        std::optional<bool> result;
        state.ResumeTiming();
        auto speaking = into<bool>(service.speak(text), &result);
        // The timed part ends when the backend has one more played entry than before. The task
        // itself may still be running, so its result is awaited off the clock, while `result` and
        // `speaking` are both alive.
        pump(manual.clock, [&] { return fake->played().size() > before; });
        state.PauseTiming();
        pump(manual.clock, [&] { return result.has_value(); });
        if (!*result)
            state.SkipWithError("speak failed");
        // The next iteration begins with `PauseTiming`, so the timer has to be running again here.
        state.ResumeTiming();
    }
    // The container is emptied while the manual clock and the temporary directory still exist; the
    // library may also call this function several times, and each call registers the services
    // anew.
    c.reset();
}
BENCHMARK(BM_CacheHitSpeakToPlayerStart)->Unit(benchmark::kMicrosecond);

} // namespace

ZORVIK_BENCH_MAIN("tts_speak")(int argc, char **argv)
{
    return bench::runInApp(argc, argv);
}
