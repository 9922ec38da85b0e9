/*
 * Checks the TTS audio player on a fake backend, with a clock that moves only when a test advances
 * it and local HTTP servers for recordings. A file start waits for a short pause, so a test starts
 * the task, advances the clock and then runs the task to its end. A generation number ties the
 * pieces together: stop() moves it on, and a start or stream that finds itself overtaken ends with
 * false and stays silent. Streams and downloaded recordings pass through files in the tts_temp
 * folder, which the tests list to see what was written and when it was removed. The last tests
 * leave the fixture and cover when the backend gets built.
 */
#include "support/audio_samples.h"

#include "base/http_utils.h"
#include "framework/app_paths.h"
#include "framework/clock.h"
#include "framework/first_frame.h"
#include "framework/platform/silent_audio_backend.h"
#include "global/services/tts/tts_audio_player.h"
#include "support/doubles/fake_audio_backend.h"
#include "support/fake_server.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

/// Makes `server` the configured file server while it lives: recordings come only from there.
class FileServerSetting {
public:
    // Both members are read before the constructor body overwrites the variable.
    explicit FileServerSetting(const testsupport::FakeServer &server)
        : m_saved(qgetenv("ZORVIK_FILE_BASE_URL")), m_had(qEnvironmentVariableIsSet("ZORVIK_FILE_BASE_URL"))
    {
        qputenv("ZORVIK_FILE_BASE_URL", server.baseUrl().toUtf8());
    }
    ~FileServerSetting()
    {
        if (m_had)
            qputenv("ZORVIK_FILE_BASE_URL", m_saved);
        else
            qunsetenv("ZORVIK_FILE_BASE_URL");
    }

private:
    QByteArray m_saved;
    // Tells a variable that was unset from one that was empty, so the destructor can unset it
    // instead of leaving an empty value behind.
    bool m_had;
};

class TtsAudioPlayerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        LogUtils::resetFilters();
        testenv::freshZorvikHome();
        auto backend = std::make_unique<fw::FakeAudioBackend>();
        // The raw pointer has to be taken before the move, after which the player owns the
        // backend.
        fake = backend.get();
        player = std::make_unique<TtsAudioPlayer>(std::move(backend));
        player->onInit();
    }

    void TearDown() override
    {
        // The player goes first, then the event loop turns once so that work it posted does not
        // run into the next test.
        player.reset();
        testsupport::spinEvents(0);
    }

    // Writes a file into the documents folder and gives its path. Passing an empty array makes a
    // file that exists but has no bytes.
    QString audioFile(const QString &name, const QByteArray &bytes = samples::mp3(2000))
    {
        const QString path = fw::AppPaths::documentsDir() + QLatin1Char('/') + name;
        EXPECT_TRUE(samples::writeFile(path, bytes));
        return path;
    }

    /// playAudio through its 20 ms pause.
    bool play(const QString &path)
    {
        // The task has to start before the clock moves. The pause counts from the start, so an
        // earlier step would be lost and the task would keep waiting.
        auto task = player->playAudio(path);
        clock.clock.advance(TtsAudioPlayer::audioContextDelayMs);
        return runTask(std::move(task));
    }

    // Lists the files of streams and downloaded recordings. The list is also empty when the folder
    // does not exist yet.
    QStringList tempFiles() const
    {
        return QDir(fw::AppPaths::documentsDir() + QStringLiteral("/tts_temp")).entryList(QDir::Files);
    }

    // Declared before the player, so it is destroyed after it.
    fw::ScopedManualClock clock;
    // Borrowed from the player and valid only while that player keeps its backend.
    fw::FakeAudioBackend *fake = nullptr;
    std::unique_ptr<TtsAudioPlayer> player;
};

TEST_F(TtsAudioPlayerTest, PlaysAFileAndFollowsTheBackendThroughItsStates)
{
    EXPECT_EQ(fake->volume(), 1.0);
    EXPECT_EQ(player->ttsState.value(), TtsState::stopped);
    const QString path = audioFile(QStringLiteral("a.mp3"));

    auto task = player->playAudio(path);
    EXPECT_TRUE(fake->played().isEmpty()) << "the start waits for the audio context pause";
    clock.clock.advance(TtsAudioPlayer::audioContextDelayMs);
    ASSERT_TRUE(runTask(std::move(task)));
    ASSERT_EQ(fake->played().size(), 1);
    EXPECT_EQ(fake->played().first(), QUrl::fromLocalFile(path));
    EXPECT_EQ(player->ttsState.value(), TtsState::playing);
    EXPECT_TRUE(player->isPlaying.value());
    EXPECT_TRUE(player->hasPendingCompletion());

    // From here on the fake plays the part of the device: what it reports has to show up in the
    // player's own values.
    fake->reportDuration(1500);
    fake->reportPosition(700);
    EXPECT_EQ(player->duration.value(), 1500);
    EXPECT_EQ(player->position.value(), 700);

    runTask(player->pause());
    EXPECT_EQ(player->ttsState.value(), TtsState::paused);
    EXPECT_TRUE(player->isPaused.value());
    EXPECT_FALSE(player->isPlaying.value());
    runTask(player->resume());
    EXPECT_EQ(player->ttsState.value(), TtsState::playing);
    EXPECT_FALSE(player->isPaused.value());

    fake->finish();
    EXPECT_EQ(player->ttsState.value(), TtsState::stopped);
    EXPECT_FALSE(player->isPlaying.value());
    EXPECT_FALSE(player->hasPendingCompletion());
    EXPECT_TRUE(fake->calls().contains(QStringLiteral("pause")));
    EXPECT_TRUE(fake->calls().contains(QStringLiteral("resume")));
}

// A bad path is turned down before the backend is called, so the file already playing goes on and
// its completion stays pending.
TEST_F(TtsAudioPlayerTest, RefusesMissingAndEmptyFilesWithoutTouchingThePlayback)
{
    ASSERT_TRUE(play(audioFile(QStringLiteral("ok.mp3"))));
    const QString empty = audioFile(QStringLiteral("empty.mp3"), QByteArray());
    struct Case {
        const char *name;
        QString path;
    };
    const Case cases[]
        = { { "missing", fw::AppPaths::documentsDir() + QStringLiteral("/none.mp3") }, { "empty", empty } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake->clearCalls();
        EXPECT_FALSE(play(c.path));
        EXPECT_TRUE(fake->calls().isEmpty());
        EXPECT_EQ(player->ttsState.value(), TtsState::playing);
        EXPECT_TRUE(player->hasPendingCompletion());
    }
}

TEST_F(TtsAudioPlayerTest, FallsBackToAFileUrlOnceWhenTheFileStartIsRefused)
{
    const QString path = audioFile(QStringLiteral("b.mp3"));
    // A start makes at most two attempts, the second with a URL built by putting the scheme before
    // the path. One refusal is therefore recovered from, while two make playAudio() give false.
    fake->failNextPlays(1);
    ASSERT_TRUE(play(path));
    ASSERT_EQ(fake->played().size(), 1);
    EXPECT_EQ(fake->played().first(), QUrl(QStringLiteral("file://") + path));

    // Both refused: reported as a failure, and nobody is left waiting for a playback that never began.
    fake->failNextPlays(2);
    EXPECT_FALSE(play(path));
    EXPECT_FALSE(player->hasPendingCompletion());
    // The clock does not move here, so the wait can only end because nothing is pending.
    EXPECT_TRUE(runTask(player->waitForCompletion(1000)));
}

// The result tells whether the playback is over, not whether it went well: the end of the file, a
// stop and a backend error all give true, and only the time-out gives false.
TEST_F(TtsAudioPlayerTest, WaitForCompletionEndsAsThePlaybackDoes)
{
    EXPECT_TRUE(runTask(player->waitForCompletion(1000))) << "nothing pending";

    struct Case {
        const char *name;
        std::function<void(TtsAudioPlayerTest &)> meanwhile;
        bool expected;
    };
    const Case cases[] = {
        { "played to the end", [](TtsAudioPlayerTest &t) { t.fake->finish(); }, true },
        { "explicit stop", [](TtsAudioPlayerTest &t) { runTask(t.player->stop()); }, true },
        { "backend error", [](TtsAudioPlayerTest &t) { t.fake->reportError(QStringLiteral("decode")); }, true },
        { "paused until the time-out",
            [](TtsAudioPlayerTest &t) {
                // A pause neither ends the wait nor halts its limit: 999 and 1 add up to the 1000
                // ms passed to waitForCompletion().
                runTask(t.player->pause());
                t.clock.clock.advance(999);
                testsupport::spinEvents(0);
                t.clock.clock.advance(1);
            },
            false },
        { "still playing at the time-out", [](TtsAudioPlayerTest &t) { t.clock.clock.advance(1000); }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(play(audioFile(QStringLiteral("w.mp3"))));
        bool done = false;
        bool result = false;
        // The pointers are parameters and not captures, because the lambda object is a temporary
        // that is gone after this statement, while parameters are kept in the coroutine's own
        // frame.
        auto waiting = [](TtsAudioPlayer *p, bool *done, bool *result) -> QCoro::Task<> {
            *result = co_await p->waitForCompletion(1000);
            *done = true;
        }(player.get(), &done, &result);
        // Lets the wait settle, so that the case's event meets a wait that is already under way.
        testsupport::spinEvents(0);
        EXPECT_FALSE(done);
        c.meanwhile(*this);
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 2000));
        EXPECT_EQ(result, c.expected);
        // After a time-out the playback is still running, so each case is brought back to a
        // stopped player before the next one.
        runTask(player->stop());
    }
}

TEST_F(TtsAudioPlayerTest, StreamsAreCheckedByGenerationAndSize)
{
    // Two steps bring the generation to 2, which leaves 1 as a stale value for the first case.
    player->incrementGeneration();
    player->incrementGeneration();
    ASSERT_EQ(player->playGeneration(), 2);
    // Something has to be playing, so that a rejected stream can be seen to leave it alone.
    ASSERT_TRUE(play(audioFile(QStringLiteral("current.mp3"))));

    struct Case {
        const char *name;
        qint64 generation;
        int bytes;
        bool played;
        qint64 generationAfter;
    };
    // The order matters. The last case moves the player from generation 2 to 7, after which the
    // cases that pass 2 would be stale. 99 and 100 bytes are the two sides of the smallest size
    // accepted.
    const Case cases[] = {
        { "stale generation", 1, 2000, false, 2 },
        { "99 bytes", 2, 99, false, 2 },
        { "empty", 2, 0, false, 2 },
        { "100 bytes", 2, 100, true, 2 },
        { "newer generation", 7, 2000, true, 7 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake->clearCalls();
        const QStringList filesBefore = tempFiles();
        // No clock step is needed, since a stream starts without the pause that playAudio() makes.
        const bool ok = runTask(player->playAudioStream(samples::mp3(c.bytes), c.generation));
        EXPECT_EQ(ok, c.played);
        EXPECT_EQ(player->playGeneration(), c.generationAfter);
        if (c.played) {
            ASSERT_FALSE(fake->played().isEmpty());
            const QString file = fake->played().last().toLocalFile();
            EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("stream_")));
            // The whole stream is written to the file, not just a part of it.
            EXPECT_EQ(QFileInfo(file).size(), c.bytes);
            EXPECT_TRUE(fake->calls().contains(QStringLiteral("stop"))) << "the previous playback is stopped first";
        } else {
            EXPECT_TRUE(fake->calls().isEmpty()) << "neither stopped nor started";
            EXPECT_EQ(tempFiles(), filesBefore);
            EXPECT_EQ(player->ttsState.value(), TtsState::playing);
        }
    }
}

TEST_F(TtsAudioPlayerTest, StreamFilesGoFiveSecondsAfterTheStartAndTheFolderIsRemade)
{
    ASSERT_TRUE(runTask(player->playAudioStream(samples::mp3(500), 0)));
    ASSERT_EQ(tempFiles().size(), 1);
    // The removal is timed by the manual clock: at 4999 ms the file is still there, and one more
    // millisecond completes the five seconds.
    clock.clock.advance(4999);
    EXPECT_EQ(tempFiles().size(), 1);
    clock.clock.advance(1);
    EXPECT_TRUE(tempFiles().isEmpty());

    // With the folder gone the next stream can only succeed if the player creates it again.
    ASSERT_TRUE(QDir(fw::AppPaths::documentsDir() + QStringLiteral("/tts_temp")).removeRecursively());
    EXPECT_TRUE(runTask(player->playAudioStream(samples::mp3(500), 0)));
    EXPECT_EQ(tempFiles().size(), 1);
}

TEST_F(TtsAudioPlayerTest, AStopDuringTheStreamWriteKeepsTheLateAudioSilent)
{
    // Hold every worker so the write cannot finish before the stop. The workers share the
    // semaphores: a woken worker may still be inside acquire() when this test returns.
    QThreadPool *pool = QThreadPool::globalInstance();
    // Held through shared pointers that each job copies, so the semaphores live as long as the
    // last job that uses them.
    auto release = std::make_shared<QSemaphore>();
    auto started = std::make_shared<QSemaphore>();
    for (int i = 0; i < pool->maxThreadCount(); ++i)
        pool->start([release, started] {
            started->release();
            release->acquire();
        });
    // Wait until every worker is really blocked; until then a free one could pick up the write.
    started->acquire(pool->maxThreadCount());
    // The stream starts with the current generation and is valid at this point. The stop below
    // moves the generation on while the write is still queued.
    auto stream = player->playAudioStream(samples::mp3(4000), player->playGeneration());
    runTask(player->stop());
    release->release(pool->maxThreadCount());
    // Once the workers are free the stream ends as overtaken: it gives false, nothing is played
    // and no file remains.
    EXPECT_FALSE(runTask(std::move(stream)));
    EXPECT_TRUE(fake->played().isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(TtsAudioPlayerTest, StopMovesTheGenerationAndResetsProgressEvenWhenIdle)
{
    fake->reportDuration(900);
    fake->reportPosition(300);
    runTask(player->stop());
    // The count goes from 0 to 1 although nothing was playing, so a start still under way would be
    // overtaken as well.
    EXPECT_EQ(player->playGeneration(), 1);
    EXPECT_EQ(player->duration.value(), 0);
    EXPECT_EQ(player->position.value(), 0);

    // A refused stop leaves the state alone (and still moves the generation).
    ASSERT_TRUE(play(audioFile(QStringLiteral("s.mp3"))));
    // The failure stays in force for both the stop and the pause below. The generation still goes
    // from 1 to 2, but the state keeps saying playing because the backend did not stop.
    fake->setControlFailure(QStringLiteral("device busy"));
    runTask(player->stop());
    EXPECT_EQ(player->playGeneration(), 2);
    EXPECT_EQ(player->ttsState.value(), TtsState::playing);
    runTask(player->pause());
    EXPECT_EQ(player->ttsState.value(), TtsState::playing);
}

TEST_F(TtsAudioPlayerTest, AStopDuringTheStartPauseKeepsTheFileSilent)
{
    auto task = player->playAudio(audioFile(QStringLiteral("late.mp3")));
    // The stop falls inside the pause, before the backend was asked to play. When the pause is
    // over the start sees that it was overtaken and gives up, leaving no completion pending.
    runTask(player->stop());
    clock.clock.advance(TtsAudioPlayer::audioContextDelayMs);
    EXPECT_FALSE(runTask(std::move(task)));
    EXPECT_TRUE(fake->played().isEmpty());
    EXPECT_EQ(player->ttsState.value(), TtsState::stopped);
    EXPECT_FALSE(player->hasPendingCompletion());
    // The next request plays as usual.
    EXPECT_TRUE(play(audioFile(QStringLiteral("next.mp3"))));
    EXPECT_EQ(fake->played().size(), 1);
}

TEST_F(TtsAudioPlayerTest, UserRecordingsAreDownloadedPlayedAndRemoved)
{
    testsupport::FakeServer server;
    // Declared after the server, so the setting is put back before the server it points to goes
    // away.
    FileServerSetting fileServer(server);
    server.on("GET", QStringLiteral("/rec/ok.m4a"), testsupport::Response::text(200, samples::mp3(3000)));
    server.on("GET", QStringLiteral("/rec/gone.m4a"), testsupport::Response::text(404, "no"));

    auto ok = player->playUserAudioUrl(server.baseUrl() + QStringLiteral("/rec/ok.m4a"));
    // The recording is on disk once the download ended; the start then waits for its 20 ms pause.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !tempFiles().isEmpty(); }));
    clock.clock.advance(TtsAudioPlayer::audioContextDelayMs);
    ASSERT_TRUE(runTask(std::move(ok)));
    ASSERT_EQ(fake->played().size(), 1);
    const QString file = fake->played().first().toLocalFile();
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("user_")));
    EXPECT_EQ(QFileInfo(file).size(), 3000);
    // The recording is requested without content encoding, so the bytes received are the bytes of
    // the file.
    EXPECT_EQ(server.lastRequest().header("accept-encoding"), QByteArray("identity"));
    // A recording is kept for its own lifetime, counted on the same manual clock, and then
    // removed.
    clock.clock.advance(TtsAudioPlayer::userFileLifetimeMs);
    EXPECT_FALSE(QFileInfo::exists(file));

    EXPECT_FALSE(runTask(player->playUserAudioUrl(server.baseUrl() + QStringLiteral("/rec/gone.m4a"))));
    // The error answer leaves no file behind, and the earlier recording has already been removed.
    EXPECT_TRUE(tempFiles().isEmpty());

    // Only the server's recordings: a local path is never read through this door.
    const int before = server.requestCount();
    // The file really exists, so the refusal cannot come from a missing file. The unchanged
    // request count shows that the URL was turned down before any request.
    const QString local = audioFile(QStringLiteral("secret.m4a"));
    EXPECT_FALSE(runTask(player->playUserAudioUrl(QUrl::fromLocalFile(local).toString())));
    EXPECT_EQ(server.requestCount(), before);
    EXPECT_EQ(fake->played().size(), 1);
}

TEST_F(TtsAudioPlayerTest, AUserRecordingOverTheBodyBoundIsRefusedAndNothingIsKept)
{
    testsupport::FakeServer server;
    FileServerSetting fileServer(server);
    const QByteArray recording = samples::mp3(3000);
    server.on("GET", QStringLiteral("/rec/big.m4a"), testsupport::Response::text(200, recording));
    const HttpUtils::BodyLimits saved = HttpUtils::instance().bodyLimits();
    // The HTTP limits belong to a shared instance and would outlast this test. The destructor puts
    // them back even when an ASSERT leaves the test early.
    struct Restore {
        HttpUtils::BodyLimits limits;
        ~Restore() { HttpUtils::instance().setBodyLimits(limits); }
    } restore{ saved };
    // The bound itself is still allowed: the 3000 byte recording is refused at 2999 and plays at
    // 3000. The refused case comes first, so the folder is still empty when it is checked.
    const struct Case {
        qint64 bound;
        bool plays;
    } cases[] = { { recording.size() - 1, false }, { recording.size(), true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bound);
        HttpUtils::BodyLimits limits = saved;
        limits.memoryBytes = c.bound;
        HttpUtils::instance().setBodyLimits(limits);
        const qsizetype playedBefore = fake->played().size();
        auto playing = player->playUserAudioUrl(server.baseUrl() + QStringLiteral("/rec/big.m4a"));
        // Only an accepted recording gets as far as the start pause. The clock may move only after
        // the file appeared, or the step would come before the pause has begun.
        if (c.plays) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return !tempFiles().isEmpty(); }));
            clock.clock.advance(TtsAudioPlayer::audioContextDelayMs);
        }
        EXPECT_EQ(runTask(std::move(playing)), c.plays);
        EXPECT_EQ(fake->played().size() - playedBefore, c.plays ? 1 : 0);
        if (!c.plays)
            EXPECT_TRUE(tempFiles().isEmpty()) << "no part of the body is written";
    }
}

TEST_F(TtsAudioPlayerTest, ARecordingDeclaredOverTheBodyBoundIsRefusedAtOnceNotAtTheTimeLimit)
{
    constexpr qint64 bound = 4096;
    const HttpUtils::BodyLimits saved = HttpUtils::instance().bodyLimits();
    struct Restore {
        HttpUtils::BodyLimits limits;
        ~Restore() { HttpUtils::instance().setBodyLimits(limits); }
    } restore{ saved };
    HttpUtils::BodyLimits limits = saved;
    limits.memoryBytes = bound;
    HttpUtils::instance().setBodyLimits(limits);
    testsupport::FakeServer server;
    FileServerSetting fileServer(server);
    // The server names a size past the bound and then goes silent: the test clock never moves, so
    // only the declared size can end the download.
    const QByteArray declared = QByteArray::number(bound + 1);
    const struct Case {
        const char *what;
        QByteArray sent;
    } cases[] = {
        { "nothing after the head", QByteArray() },
        { "a few bytes after the head", QByteArray(64, 'a') },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        server.on("GET", QStringLiteral("/rec/huge.m4a"),
            testsupport::Response::stallMidBody(c.sent + c.sent).withHeader("Content-Length", declared));
        const qsizetype playedBefore = fake->played().size();
        EXPECT_FALSE(runTask(player->playUserAudioUrl(server.baseUrl() + QStringLiteral("/rec/huge.m4a")), 5000));
        EXPECT_EQ(fake->played().size(), playedBefore);
        EXPECT_TRUE(tempFiles().isEmpty());
    }
}

TEST_F(TtsAudioPlayerTest, RecordingsComeOnlyFromTheSystemsOwnServersAtEveryHop)
{
    testsupport::FakeServer own;
    testsupport::FakeServer foreign;
    FileServerSetting fileServer(own);
    // The foreign server has a playable recording ready, so a request that did get there would
    // succeed and show up in its request count.
    foreign.on("GET", QStringLiteral("/rec/a.m4a"), testsupport::Response::text(200, samples::mp3(3000)));
    own.on("GET", QStringLiteral("/rec/moved.m4a"),
        testsupport::Response::redirect(302, (foreign.baseUrl() + QStringLiteral("/rec/a.m4a")).toUtf8()));
    own.on("GET", QStringLiteral("/rec/here.m4a"), testsupport::Response::redirect(302, "/rec/a.m4a"));
    own.on("GET", QStringLiteral("/rec/a.m4a"), testsupport::Response::text(200, samples::mp3(3000)));
    const QString ownPort = QString::number(QUrl(own.baseUrl()).port());
    const struct Case {
        QString url;
        bool plays;
    } cases[] = {
        { foreign.baseUrl() + QStringLiteral("/rec/a.m4a"), false },
        { own.baseUrl() + QStringLiteral("/rec/moved.m4a"), false },
        { QStringLiteral("https://127.0.0.1:") + ownPort + QStringLiteral("/rec/a.m4a"), false },
        { QStringLiteral("http://localhost:") + ownPort + QStringLiteral("/rec/a.m4a"), false },
        { QStringLiteral("http://127.0.0.1.evil.example:") + ownPort + QStringLiteral("/rec/a.m4a"), false },
        { own.baseUrl() + QStringLiteral("/rec/here.m4a"), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const qsizetype playedBefore = fake->played().size();
        auto playing = player->playUserAudioUrl(c.url);
        if (c.plays) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return !tempFiles().isEmpty(); }));
            clock.clock.advance(TtsAudioPlayer::audioContextDelayMs);
        }
        EXPECT_EQ(runTask(std::move(playing)), c.plays);
        EXPECT_EQ(fake->played().size() - playedBefore, c.plays ? 1 : 0);
        EXPECT_EQ(foreign.requestCount(), 0) << "nothing reaches a foreign host";
        // Lets the recording's lifetime run out, so its file cannot satisfy the wait for a new
        // file in a later round.
        clock.clock.advance(TtsAudioPlayer::userFileLifetimeMs);
    }
}

TEST_F(TtsAudioPlayerTest, ReportsAfterCloseChangeNothing)
{
    ASSERT_TRUE(play(audioFile(QStringLiteral("c.mp3"))));
    // Becomes null when the backend is deleted, which the plain pointer in the fixture cannot
    // show.
    QPointer<fw::FakeAudioBackend> backend(fake);
    player->onClose();
    // Read after the close, so only changes made by the late reports are compared.
    const TtsState state = player->ttsState.value();
    // The backend is still alive right after the close and can send reports. It goes only when the
    // event loop turns, which is why the last check follows spinEvents().
    ASSERT_TRUE(backend);
    backend->reportState(fw::AudioBackend::PlayerState::paused);
    backend->reportDuration(1234);
    backend->reportPosition(77);
    EXPECT_EQ(player->ttsState.value(), state);
    EXPECT_EQ(player->duration.value(), 0);
    EXPECT_EQ(player->position.value(), 0);
    EXPECT_FALSE(play(audioFile(QStringLiteral("d.mp3"))));
    testsupport::spinEvents(0);
    EXPECT_FALSE(backend) << "the backend is disposed";
}

TEST_F(TtsAudioPlayerTest, OnTheSilentBackendAWavEndsAfterItsDuration)
{
    // Replacing the player also destroys the fake backend of SetUp(), so `fake` must not be used
    // in the rest of this test.
    player = std::make_unique<TtsAudioPlayer>(std::make_unique<fw::SilentAudioBackend>());
    player->onInit();
    ASSERT_TRUE(play(audioFile(QStringLiteral("half.wav"), samples::wav(500))));
    EXPECT_EQ(player->duration.value(), 500);
    EXPECT_EQ(player->ttsState.value(), TtsState::playing);

    bool done = false;
    bool result = false;
    auto waiting = [](TtsAudioPlayer *p, bool *done, bool *result) -> QCoro::Task<> {
        *result = co_await p->waitForCompletion(5000);
        *done = true;
    }(player.get(), &done, &result);
    // The pause inside play() lies before the start and does not count towards the 500 ms of the
    // WAV. 499 ms leave it playing and one more ends it, long before the 5000 ms limit of the
    // wait.
    clock.clock.advance(499);
    testsupport::spinEvents(0);
    EXPECT_FALSE(done);
    EXPECT_EQ(player->ttsState.value(), TtsState::playing);
    clock.clock.advance(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 2000));
    EXPECT_TRUE(result);
    EXPECT_EQ(player->ttsState.value(), TtsState::stopped);
}

// Building its own backend loads the media module and asks for the audio outputs: neither the
// start nor the first frame builds it; the first playback (file or stream) does, once, and a
// player closed before it builds none.
TEST(TtsAudioPlayerStartTest, BuildsItsBackendOnTheFirstPlaybackOnly)
{
    testenv::freshZorvikHome();
    fw::ScopedManualClock clock;
    std::vector<fw::FakeAudioBackend *> backends;
    // The factory notes every backend it builds, so the size of the list is the number of builds.
    // The lambda refers to the local list, so the factory is reset at the end of the test.
    fw::AudioBackend::setFactory([&backends](QObject *parent) {
        auto backend = std::make_unique<fw::FakeAudioBackend>(parent);
        backends.push_back(backend.get());
        return backend;
    });
    const QString path = fw::AppPaths::documentsDir() + QStringLiteral("/first.mp3");
    ASSERT_TRUE(samples::writeFile(path, samples::mp3(2000)));
    struct Case {
        const char *name;
        bool stream;
        bool closedBeforeThePlayback;
        std::size_t expectedBuilt;
    };
    const Case cases[] = {
        { "a file", false, false, 1 },
        { "a stream", true, false, 1 },
        { "closed before the playback", false, true, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The player of the previous round is gone and its backend with it, so the old pointers
        // are dropped before anything reads them.
        backends.clear();
        fw::FirstFrame::expect();
        TtsAudioPlayer player;
        player.onInit();
        fw::FirstFrame::shown();
        testsupport::spinEvents(0);
        EXPECT_TRUE(backends.empty());
        EXPECT_EQ(player.backend(), nullptr);
        if (c.closedBeforeThePlayback)
            player.onClose();
        // The second round shows that the backend is reused: one build, but two entries in its
        // list of played files.
        for (int round = 0; round < 2; ++round) {
            auto playing = c.stream ? player.playAudioStream(samples::mp3(2000), player.playGeneration())
                                    : player.playAudio(path);
            // Only the file start waits for this pause; for a stream the step makes no difference.
            clock.clock.advance(TtsAudioPlayer::audioContextDelayMs);
            EXPECT_EQ(runTask(std::move(playing)), !c.closedBeforeThePlayback);
        }
        EXPECT_EQ(backends.size(), c.expectedBuilt);
        EXPECT_EQ(player.backend() != nullptr, c.expectedBuilt == 1);
        if (player.backend()) {
            EXPECT_EQ(player.backend()->volume(), 1.0);
            EXPECT_EQ(backends.front()->played().size(), 2);
        }
    }
    fw::AudioBackend::setFactory({});
}

// Before the first playback nothing plays: stopping, pausing or resuming has nothing to fail on.
TEST(TtsAudioPlayerStartTest, ControlsBeforeTheFirstPlaybackReportNoFailure)
{
    testenv::freshZorvikHome();
    LogUtils::resetFilters();
    TtsAudioPlayer player;
    player.onInit();
    // Set up after onInit(), so only messages from the three controls are counted.
    LogCapture log(QStringLiteral("TtsAudioPlayer"));
    runTask(player.stop());
    runTask(player.pause());
    runTask(player.resume());
    EXPECT_EQ(log.countContaining(QStringLiteral("失败")), 0) << log.messages().join(u'\n').toStdString();
    // Of the three controls only stop() moves the generation, so it ends at 1.
    EXPECT_EQ(player.playGeneration(), 1) << "a start still pending is called off";
    EXPECT_EQ(player.ttsState.value(), TtsState::stopped);
    EXPECT_EQ(player.backend(), nullptr) << "no player is built for nothing";
}

// A rate set before anything was played builds the backend and holds for the first playback.
TEST(TtsAudioPlayerStartTest, ARateSetBeforeTheFirstPlaybackHolds)
{
    testenv::freshZorvikHome();
    std::vector<fw::FakeAudioBackend *> backends;
    fw::AudioBackend::setFactory([&backends](QObject *parent) {
        auto backend = std::make_unique<fw::FakeAudioBackend>(parent);
        backends.push_back(backend.get());
        return backend;
    });
    TtsAudioPlayer player;
    player.onInit();
    runTask(player.setPlaybackRate(1.5));
    // The rate is kept by the backend, so setting it is enough to have one built, without any
    // playback.
    ASSERT_EQ(backends.size(), 1u);
    EXPECT_EQ(backends.front()->playbackRate(), 1.5);
    // The factory refers to the local list and has to be removed before that list goes out of
    // scope.
    fw::AudioBackend::setFactory({});
}

} // namespace
