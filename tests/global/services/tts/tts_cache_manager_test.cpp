/*
 * Drives the speech cache against a fresh home folder: how a key is formed, which bytes count as
 * audio, what a restart accepts from disk, and how downloads are shared, paced, cancelled and
 * failed. Tests reach the folder both through the manager and by direct file access, so an answer
 * can be compared with what lies on disk. Download tests hold several unfinished tasks at once,
 * which works because a task runs up to its first wait as soon as it is created. A restart is
 * played by replacing the manager over files already placed.
 */
#include "support/audio_samples.h"

#include "base/http_utils.h"
#include "framework/app_paths.h"
#include "framework/clock.h"
#include "framework/first_frame.h"
#include "global/services/tts/tts_cache_manager.h"
#include "support/fake_server.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using Path = std::optional<QString>;

// The manager is held by pointer so that a test can swap it for a new one over the same folder.
// The clock is declared before it and so is destroyed after it, which keeps the manual clock in
// place for the manager's whole life.
class TtsCacheManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogUtils::resetFilters();
        // The home must be renewed before the manager starts, because its start-up can already
        // read the cache folder.
        testenv::freshZorvikHome();
        cache = start();
    }

    // Assigning the result to `cache` builds and initialises the new manager first and only then
    // destroys the old one.
    std::unique_ptr<TtsCacheManager> start()
    {
        auto manager = std::make_unique<TtsCacheManager>();
        manager->onInit();
        // Gives work queued by onInit one turn of the event loop, so callers can check
        // cachedCount() straight away.
        testsupport::spinEvents(0);
        return manager;
    }

    // Spelled out here instead of asked of the manager, so a change of the cache's location makes
    // the tests fail.
    QString dir() const { return fw::AppPaths::documentsDir() + QStringLiteral("/tts_cache"); }

    // Only the text varies with `n`: key(1) hashes "词1:ru:v:0.0:1.0:1.0". Equal numbers give equal
    // keys, and different numbers give different files.
    static QString key(int n) { return TtsCacheManager::generateCacheKey(QStringLiteral("词%1").arg(n), "ru", "v", 0.0); }

    /// A downloader that writes `bytes` as the key's file and counts its runs.
    TtsCacheManager::Downloader writer(const QString &k, QByteArray bytes, int *runs)
    {
        // The downloader is bound to the manager that is current now, so it must not run after
        // `cache` has been replaced.
        TtsCacheManager *manager = cache.get();
        return [manager, k, bytes, runs]() -> QCoro::Task<Path> {
            // The coroutine takes its values as parameters because those are copied into its
            // frame. Captures live in the lambda object, which may be gone by the time the
            // coroutine resumes after co_await.
            return [](TtsCacheManager *m, QString k, QByteArray b, int *runs) -> QCoro::Task<Path> {
                ++*runs;
                const Path written = co_await m->writeAudioFile(k, b, QStringLiteral("mp3"));
                co_return written;
            }(manager, k, bytes, runs);
        };
    }

    fw::ScopedManualClock clock;
    std::unique_ptr<TtsCacheManager> cache;
};

TEST(TtsCacheKeyTest, KeyIsTheMd5OfTheSixFields)
{
    struct Case {
        QString text, language, voice;
        double rate;
        const char *joined;
    };
    // The fields are joined by colons without escaping, so "a:b" simply adds one more colon, and
    // an empty voice leaves two in a row. A whole rate keeps one decimal (-2.0), while -0.25 keeps
    // both of its digits. The last two fields are 1.0 throughout.
    const Case cases[] = {
        {QStringLiteral("привет"), "ru", "ru-RU-SvetlanaNeural", 0.0, "привет:ru:ru-RU-SvetlanaNeural:0.0:1.0:1.0"},
        {QStringLiteral("你好"), "zh", "", -0.25, "你好:zh::-0.25:1.0:1.0"},
        {QStringLiteral("a:b"), "ru", "x", 0.5, "a:b:ru:x:0.5:1.0:1.0"},
        {QStringLiteral("да"), "ru", "x", 1.0, "да:ru:x:1.0:1.0:1.0"},
        {QStringLiteral("да"), "ru", "x", 0.1, "да:ru:x:0.1:1.0:1.0"},
        {QStringLiteral("да"), "ru", "x", -2.0, "да:ru:x:-2.0:1.0:1.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.joined);
        // Hashes the joined text on its own, independently of the manager, over the UTF-8 bytes of
        // the literal.
        const QString expected = QString::fromLatin1(
            QCryptographicHash::hash(QByteArray(c.joined), QCryptographicHash::Md5).toHex());
        const QString k = TtsCacheManager::generateCacheKey(c.text, c.language, c.voice, c.rate);
        EXPECT_EQ(k, expected);
        // An MD5 digest is 16 bytes, which makes 32 hex digits.
        EXPECT_EQ(k.size(), 32);
        EXPECT_EQ(k, k.toLower());
    }
    EXPECT_NE(TtsCacheManager::generateCacheKey("да", "ru", "x", 0.0), TtsCacheManager::generateCacheKey("да", "ru", "y", 0.0));
}

TEST(TtsCacheAudioCheckTest, OnlyAudioHeadersPass)
{
    struct Case {
        const char *name;
        QByteArray head;
        bool audio;
    };
    // Samples containing zero bytes are given an explicit length, since QByteArray would otherwise
    // stop at the first zero. The m4a literal is split after \x20 because the "f" of "ftyp" is
    // itself a hex digit and would be read as part of the escape.
    const Case cases[] = {
        {"wav", samples::wav(10), true},
        {"riff that is not wave", QByteArray("RIFF\0\0\0\0AVI LIST", 16), false},
        {"id3", samples::mp3(200, 20), true},
        {"mpeg frame", samples::mp3(200), true},
        {"ogg", QByteArray("OggS\0\x02", 6), true},
        {"flac", QByteArray("fLaC\0\0\0\x22", 8), true},
        {"m4a", QByteArray("\0\0\0\x20" "ftypM4A ", 12), true},
        {"json error", QByteArray("{\"code\":500,\"message\":\"busy\"}"), false},
        {"html", QByteArray("<!DOCTYPE html><html>"), false},
        {"too short", QByteArray("ID"), false},
        {"empty", QByteArray(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TtsCacheManager::looksLikeAudio(c.head), c.audio);
    }
}

TEST_F(TtsCacheManagerTest, WritesAtomicallyAndFindsTheFileAgain)
{
    const QString k = key(1);
    const Path path = runTask(cache->writeAudioFile(k, samples::mp3(1000), QStringLiteral("mp3")));
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, dir() + QLatin1Char('/') + k + QStringLiteral(".mp3"));
    EXPECT_EQ(QDir(dir()).entryList(QDir::Files), QStringList{k + QStringLiteral(".mp3")}) << "no temporary left";
    // writeAudioFile is called directly here, not through getOrDownloadAudio, so the lookup has to
    // work from the file alone.
    EXPECT_TRUE(runTask(cache->isCached(k))) << "an unrecorded file of the key is found on disk";
    EXPECT_EQ(runTask(cache->getAudioFromCache(k)), path);

    // Two separate refusals: a proper key with bytes that are not audio, then real audio under a
    // key that would climb out of the folder. Both give an empty result, and the folder still
    // holds just the first file.
    EXPECT_FALSE(runTask(cache->writeAudioFile(key(2), QByteArray("{\"error\":1}"), QStringLiteral("mp3"))));
    EXPECT_FALSE(runTask(cache->writeAudioFile(QStringLiteral("../escape"), samples::mp3(500), QStringLiteral("mp3"))));
    EXPECT_EQ(QDir(dir()).entryList(QDir::Files).size(), 1);
}

TEST_F(TtsCacheManagerTest, RestoreSkipsCrashLeftoversTruncatedAndForeignFiles)
{
    // Each key stands for one kind of file, and only `good` may survive the restart.
    const QString good = key(1), cut = key(2), empty = key(3), leftover = key(4), cutTag = key(5), cloud = key(6);
    ASSERT_TRUE(samples::writeFile(dir() + "/" + good + ".mp3", samples::mp3(900)));
    ASSERT_TRUE(samples::writeFile(dir() + "/" + cut + ".mp3", samples::wav(100, 16000, 900)));
    ASSERT_TRUE(samples::writeFile(dir() + "/" + empty + ".mp3", QByteArray()));
    // A crash mid-write leaves only the temporary beside where the file would be.
    ASSERT_TRUE(samples::writeFile(dir() + "/" + leftover + ".mp3.part", samples::mp3(400)));
    // Only 30 bytes are kept of a sample made with a 4000 tag argument, so the header looks right
    // but the file ends too early.
    ASSERT_TRUE(samples::writeFile(dir() + "/" + cutTag + ".mp3", samples::mp3(30, 4000).left(30)));
    // The content is valid audio under a valid key; what rules it out is the .wav ending.
    ASSERT_TRUE(samples::writeFile(dir() + "/" + cloud + ".wav", samples::wav(100)));
    // Valid audio again, but "short" is not a 32-digit key.
    ASSERT_TRUE(samples::writeFile(dir() + "/short.mp3", samples::mp3(900)));

    // The manager from SetUp started on an empty folder, so a new one is needed to read these
    // files.
    cache = start();
    EXPECT_EQ(cache->cachedCount(), 1);
    EXPECT_TRUE(runTask(cache->getAudioFromCache(good)));
    // A lookup can also find files that the restore did not record, so the count alone proves too
    // little: isCached must turn these down by itself.
    for (const QString &k : {cut, empty, leftover, cutTag, cloud}) {
        SCOPED_TRACE(k.toStdString());
        EXPECT_FALSE(runTask(cache->isCached(k)));
    }
    EXPECT_FALSE(QFileInfo::exists(dir() + "/" + leftover + ".mp3.part"));
    EXPECT_FALSE(runTask(cache->isCached(QStringLiteral("short"))));
}

// A cache that starts before the first frame reads its folder once the frame is shown, or at its
// first lookup when that comes earlier, and only once.
TEST_F(TtsCacheManagerTest, FolderIsReadAfterTheFirstFrameOrAtTheFirstLookup)
{
    const QString good = key(1), leftover = key(2);
    ASSERT_TRUE(samples::writeFile(dir() + "/" + good + ".mp3", samples::mp3(900)));
    const QString part = dir() + "/" + leftover + ".mp3.part";
    // Marks the frame as shown on every way out, including an ASSERT that returns early. Otherwise
    // the process-wide waiting state would reach later tests.
    struct FrameComes {
        ~FrameComes() { fw::FirstFrame::shown(); }
    } frameComes;

    for (const bool lookupFirst : { false, true }) {
        SCOPED_TRACE(lookupFirst ? "lookup before the frame" : "frame first");
        // The leftover acts as a probe: reading the folder deletes it, so its presence tells
        // whether a read has happened.
        ASSERT_TRUE(samples::writeFile(part, samples::mp3(400)));
        fw::FirstFrame::expect();
        cache = start();
        EXPECT_EQ(cache->cachedCount(), 0);
        EXPECT_TRUE(QFileInfo::exists(part));
        if (lookupFirst) {
            EXPECT_EQ(runTask(cache->getAudioFromCache(good)), Path(dir() + "/" + good + ".mp3"));
            EXPECT_FALSE(QFileInfo::exists(part));
            // The lookup has already read the folder and removed the probe. Putting it back makes
            // a second read visible once the frame is shown.
            ASSERT_TRUE(samples::writeFile(part, samples::mp3(400)));
        }
        fw::FirstFrame::shown();
        testsupport::spinEvents(0);
        EXPECT_EQ(cache->cachedCount(), 1);
        // With the frame first, this is the first read and the probe goes; with the lookup first,
        // no read may follow and the probe stays.
        EXPECT_EQ(QFileInfo::exists(part), lookupFirst) << "the folder read a second time";
        EXPECT_TRUE(runTask(cache->getAudioFromCache(good)));
        QFile::remove(part);
    }
}

TEST_F(TtsCacheManagerTest, AnAnswerThatIsNotAudioIsNeitherCachedNorReturned)
{
    const QString k = key(7);
    const QString target = dir() + "/" + k + ".mp3";
    int runs = 0;
    TtsCacheManager::Downloader htmlWriter = [target, &runs]() -> QCoro::Task<Path> {
        ++runs;
        // Writes the target file directly, bypassing the check in writeAudioFile, so it is
        // getOrDownloadAudio that must notice the bad content and delete the file.
        samples::writeFile(target, "<html><body>502 Bad Gateway</body></html>");
        co_return target;
    };
    EXPECT_FALSE(runTask(cache->getOrDownloadAudio(k, htmlWriter)));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(runTask(cache->isCached(k)));
    EXPECT_FALSE(runTask(cache->getOrDownloadAudio(k, htmlWriter)));
    EXPECT_EQ(runs, 2) << "fetched again, not served from the cache";
}

TEST_F(TtsCacheManagerTest, ConcurrentCallersShareOneDownloadAgainstTheServer)
{
    testsupport::FakeServer server;
    // The delay keeps the first request open while the other two callers arrive.
    server.on("GET", QStringLiteral("/voice.mp3"), testsupport::Response::text(200, samples::mp3(1500)).withDelay(50));
    const QString k = key(8);
    const QString base = server.baseUrl();
    TtsCacheManager *manager = cache.get();
    TtsCacheManager::Downloader fetch = [manager, k, base]() -> QCoro::Task<Path> {
        return [](TtsCacheManager *m, QString k, QString base) -> QCoro::Task<Path> {
            RequestOptions options;
            options.baseUrl = base;
            const HttpResponse<QByteArray> response = co_await HttpUtils::instance().getBytes(QStringLiteral("/voice.mp3"), options);
            // A failed request gives an empty path, and `data` is tested here because it is
            // dereferenced below.
            if (response.statusCode != 200 || !response.data)
                co_return std::nullopt;
            const Path written = co_await m->writeAudioFile(k, *response.data, QStringLiteral("mp3"));
            co_return written;
        }(manager, k, base);
    };

    // All three calls are made before any is awaited, so the second and third find the key already
    // in flight and join it.
    auto first = cache->getOrDownloadAudio(k, fetch);
    auto second = cache->getOrDownloadAudio(k, fetch);
    auto third = cache->getOrDownloadAudio(k, fetch);
    const Path a = runTask(std::move(first));
    const Path b = runTask(std::move(second));
    const Path c = runTask(std::move(third));
    ASSERT_TRUE(a);
    EXPECT_EQ(b, a);
    EXPECT_EQ(c, a);
    EXPECT_EQ(server.requestCount("GET", QStringLiteral("/voice.mp3")), 1);
    // The key must leave the set of running downloads once its result is out.
    EXPECT_FALSE(cache->isDownloading(k));
    EXPECT_EQ(runTask(cache->getOrDownloadAudio(k, fetch)), a);
    EXPECT_EQ(server.requestCount(), 1) << "a hit needs no request";
}

TEST_F(TtsCacheManagerTest, StartsArePacedAndCallersDuringThePacingWaitJoinTheDownload)
{
    // Records the clock time at which each downloader really begins, as opposed to when it was
    // asked for.
    QList<qint64> starts;
    const auto timed = [this, &starts](const QString &k) -> TtsCacheManager::Downloader {
        TtsCacheManager *m = cache.get();
        return [m, k, &starts]() -> QCoro::Task<Path> {
            return [](TtsCacheManager *m, QString k, QList<qint64> *starts) -> QCoro::Task<Path> {
                starts->append(fw::Clock::instance().nowMs());
                const Path written = co_await m->writeAudioFile(k, samples::mp3(300), QStringLiteral("mp3"));
                co_return written;
            }(m, k, &starts);
        };
    };
    // Three starts fit into one second, so keys 11 to 13 begin at t0 within the calls themselves.
    // Key 14 has to wait, and its second caller arrives during that wait.
    const qint64 t0 = clock.clock.nowMs();
    auto d1 = cache->getOrDownloadAudio(key(11), timed(key(11)));
    auto d2 = cache->getOrDownloadAudio(key(12), timed(key(12)));
    auto d3 = cache->getOrDownloadAudio(key(13), timed(key(13)));
    auto d4 = cache->getOrDownloadAudio(key(14), timed(key(14)));
    auto d4again = cache->getOrDownloadAudio(key(14), timed(key(14)));
    EXPECT_EQ(starts.size(), 3);
    // Checks the boundary from both sides: nothing starts at t0 + 999, and the fourth begins at t0
    // + 1000. advance() runs the due wait directly, so no turn of the event loop is needed in
    // between.
    clock.clock.advance(999);
    EXPECT_EQ(starts.size(), 3);
    clock.clock.advance(1);
    ASSERT_EQ(starts.size(), 4);
    EXPECT_EQ(starts.at(0), t0);
    EXPECT_EQ(starts.at(3), t0 + 1000) << "the fourth waits until the first start is over a second old";
    const Path p4 = runTask(std::move(d4));
    EXPECT_TRUE(p4);
    EXPECT_EQ(runTask(std::move(d4again)), p4);
    EXPECT_EQ(starts.size(), 4) << "one download for the key asked twice during the wait";
    EXPECT_TRUE(runTask(std::move(d1)));
    EXPECT_TRUE(runTask(std::move(d2)));
    EXPECT_TRUE(runTask(std::move(d3)));
}

TEST_F(TtsCacheManagerTest, CancelReleasesWaitersAndTheDownloadStillLands)
{
    const QString k = key(20);
    // Copies of the completion share one state, so completing this one releases the coroutine that
    // holds a copy.
    SharedCompletion<bool> gate;
    TtsCacheManager *m = cache.get();
    TtsCacheManager::Downloader slow = [m, k, gate]() -> QCoro::Task<Path> {
        return [](TtsCacheManager *m, QString k, SharedCompletion<bool> gate) -> QCoro::Task<Path> {
            const bool go = co_await SharedCompletion<bool>::wait(gate);
            Q_UNUSED(go);
            const Path written = co_await m->writeAudioFile(k, samples::mp3(300), QStringLiteral("mp3"));
            co_return written;
        }(m, k, gate);
    };
    auto starter = cache->getOrDownloadAudio(k, slow);
    auto waiter = cache->getOrDownloadAudio(k, slow);
    // Cancelling lets go of the joined caller with an empty result, but the downloader keeps
    // running. The starter still receives the path once the gate opens, and the file counts as
    // cached.
    cache->cancelAllDownloadingTasks();
    EXPECT_FALSE(runTask(std::move(waiter)));
    gate.complete(true);
    const Path landed = runTask(std::move(starter));
    ASSERT_TRUE(landed);
    EXPECT_EQ(runTask(cache->getAudioFromCache(k)), landed);
}

TEST_F(TtsCacheManagerTest, ADownloaderErrorReachesEveryCallerAndClearEmptiesTheFolder)
{
    const QString k = key(30);
    SharedCompletion<bool> gate;
    TtsCacheManager::Downloader failing = [gate]() -> QCoro::Task<Path> {
        return [](SharedCompletion<bool> gate) -> QCoro::Task<Path> {
            const bool go = co_await SharedCompletion<bool>::wait(gate);
            if (go)
                throw std::runtime_error("socket closed");
            co_return std::nullopt;
        }(gate);
    };
    auto starter = cache->getOrDownloadAudio(k, failing);
    auto joiner = cache->getOrDownloadAudio(k, failing);
    // Opened only after both callers are attached, so the error has two receivers.
    gate.complete(true);
    EXPECT_THROW(runTask(std::move(starter)), std::runtime_error);
    EXPECT_THROW(runTask(std::move(joiner)), std::runtime_error);
    // A failed download must not stay marked as running, or later callers would join something
    // already finished.
    EXPECT_FALSE(cache->isDownloading(k));

    int runs = 0;
    ASSERT_TRUE(runTask(cache->getOrDownloadAudio(key(31), writer(key(31), samples::mp3(300), &runs))));
    // Clearing drops both the records and the files but keeps the folder itself. The same key
    // therefore has to be downloaded again, which brings `runs` to 2.
    runTask(cache->clearCache());
    EXPECT_TRUE(QFileInfo(dir()).isDir());
    EXPECT_TRUE(QDir(dir()).isEmpty());
    EXPECT_EQ(cache->cachedCount(), 0);
    EXPECT_TRUE(runTask(cache->getOrDownloadAudio(key(31), writer(key(31), samples::mp3(300), &runs))));
    EXPECT_EQ(runs, 2);
}

} // namespace
