// Speech that was fetched once: from the cache lookup to the player's start request (fake
// backend). A ManualClock stands in for the player's fixed 20 ms audio-context pause, so the
// figures are the code path alone; a real start adds those 20 ms.
#include "bench_suite.h"
#include "framework/clock.h"
#include "support/doubles/fake_audio_backend.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts/tts_cache_manager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace {

using Path = std::optional<QString>;

// Stands in for the download on a cache miss and yields no path at once, so a miss shows up as a
// failed lookup and no network is touched.
QCoro::Task<Path> noDownload()
{
    co_return std::nullopt;
}

// The key is taken by value so the coroutine keeps its own copy across a suspension; the cache and
// the flag are pointers and must outlive the task.
QCoro::Task<> lookup(TtsCacheManager *cache, QString key, bool *hit)
{
    const Path path = co_await cache->getOrDownloadAudio(key, noDownload);
    *hit = path.has_value();
}

// Chains the lookup and the player as one task. The flag is written only at the end, so it keeps
// the caller's false while playback is still waiting.
QCoro::Task<> lookupAndPlay(TtsCacheManager *cache, TtsAudioPlayer *player, QString key, bool *started)
{
    const Path path = co_await cache->getOrDownloadAudio(key, noDownload);
    if (!path) {
        *started = false;
        co_return;
    }
    *started = co_await player->playAudio(*path);
}

// Member order matters: the folder and the manual clock are created before the cache and the
// player and destroyed after them.
struct Setup {
    QTemporaryDir home;
    fw::ScopedManualClock clock;
    std::unique_ptr<TtsCacheManager> cache;
    std::unique_ptr<TtsAudioPlayer> player;
    fw::FakeAudioBackend *fake = nullptr;
    QString key;

    Setup()
    {
        // Set before the cache is created and initialised, so that its files land in the temporary
        // folder.
        qputenv("ZORVIK_HOME", home.path().toUtf8());
        cache = std::make_unique<TtsCacheManager>();
        cache->onInit();
        key = TtsCacheManager::generateCacheKey(QStringLiteral("здравствуйте"), QStringLiteral("ru"),
                                                QStringLiteral("ru-RU-SvetlanaNeural"), 0.0);
        QFile file(cache->filePathFor(key));
        file.open(QIODevice::WriteOnly);
        QByteArray frames;
        // Each turn adds 4 + 140 = 144 bytes, so the loop stops after 167 turns with 24,048 bytes.
        while (frames.size() < 24000)
            frames.append("\xff\xf3\x64\xc4", 4).append(QByteArray(140, '\x55'));
        file.write(frames);
        file.close();
        auto backend = std::make_unique<fw::FakeAudioBackend>();
        // Keeps a plain pointer before ownership moves to the player; it is valid as long as the
        // player lives.
        fake = backend.get();
        player = std::make_unique<TtsAudioPlayer>(std::move(backend));
        player->onInit();
    }
};

} // namespace

static void BM_CacheHitLookup(benchmark::State &state)
{
    Setup s;
    for (auto _ : state) {
        bool hit = false;
        // The task starts running at the call and is not waited for, so the check below also fails
        // if the lookup suspends and has not finished.
        auto task = lookup(s.cache.get(), s.key, &hit);
        if (!hit) {
            state.SkipWithError("no cache hit");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CacheHitLookup);

static void BM_CacheHitToPlayerStart(benchmark::State &state)
{
    Setup s;
    for (auto _ : state) {
        bool started = false;
        auto task = lookupAndPlay(s.cache.get(), s.player.get(), s.key, &started);
        // Moves the manual clock past the player's pause, so the waiting coroutine can go on
        // without real time passing.
        s.clock.clock.advance(TtsAudioPlayer::audioContextDelayMs);
        if (!started) {
            state.SkipWithError("playback did not start");
            break;
        }
        // Ends the playback on the fake backend before the next start; this call is part of the
        // timed loop.
        s.fake->finish();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CacheHitToPlayerStart);

ZORVIK_BENCH_MAIN("tts_cache")(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
