#include "framework/platform/audio_backend.h"
#include "framework/platform/media_module.h"
#include "framework/platform/stream_player.h"
#include "support/fake_server.h"
#include "support/run_task.h"
#include "support/ui_gap_meter.h"

#include "framework/async.h"

#include <QAudioDevice>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

/// The ids of this process's threads of that name (GStreamer's HTTP session thread takes the
/// name of the thread that made it, the players' own).
QSet<QString> threadsNamed(const QByteArray &name)
{
    QSet<QString> ids;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ids.insert(id);
    }
    return ids;
}

// scripts/test starts a PulseAudio server with a null sink and names its socket here.
bool useTestSoundServer()
{
    const QByteArray server = qgetenv("ZORVIK_TEST_PULSE_SERVER");
    if (!server.isEmpty())
        qputenv("PULSE_SERVER", server);
    return !QMediaDevices::audioOutputs().isEmpty();
}

// A short MP3 over HTTP through the real player, out of the test sound server's null sink.
TEST(RadioStreamSmokeTest, PlaysAnMp3StreamOnTheTestSoundServer)
{
    if (!useTestSoundServer())
        GTEST_SKIP() << "no audio output (scripts/test starts a PulseAudio null sink when pulseaudio is installed)";
    QFile sample(QStringLiteral(":/assets/audio/zimump3/А.mp3"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    testsupport::FakeServer host;
    host.on("GET", QStringLiteral("/live.mp3"),
        testsupport::Response::text(sample.readAll()).withHeader("Content-Type", "audio/mpeg"));
    std::unique_ptr<fw::StreamPlayer> player = fw::StreamPlayer::create(fw::StreamPlayer::Role::fallback);
    bool sounded = false;
    bool ended = false;
    QObject::connect(player.get(), &fw::StreamPlayer::stateChanged, player.get(), [&](fw::StreamPlayer::State s) {
        if (s == fw::StreamPlayer::State::playing)
            sounded = true;
    });
    QObject::connect(player.get(), &fw::StreamPlayer::completed, player.get(), [&] { ended = true; });
    testsupport::runTask(player->start(host.url(QStringLiteral("/live.mp3"))), 20000);
    EXPECT_TRUE(testsupport::waitUntil([&] { return ended; }, 20000));
    EXPECT_TRUE(sounded);
    EXPECT_EQ(host.requestCount("GET", QStringLiteral("/live.mp3")), 1);
}

// Without an audio output a start fails at once with its kind, and nothing is created that
// would crash Qt.
TEST(RadioStreamSmokeTest, NoAudioDeviceFailsAtOnce)
{
    if (!QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "this machine has an audio output";
    std::unique_ptr<fw::StreamPlayer> player = fw::StreamPlayer::create(fw::StreamPlayer::Role::primary);
    try {
        testsupport::runTask(player->start(QUrl(QStringLiteral("http://127.0.0.1:9/x.mp3"))), 2000);
        ADD_FAILURE() << "the start did not fail";
    } catch (const fw::StreamPlayerError &error) {
        EXPECT_EQ(error.kind, fw::StreamPlayer::ErrorKind::noAudioDevice);
    }
    EXPECT_EQ(player->state(), fw::StreamPlayer::State::stopped);
}

// Streams that send no audio never count as playing on the real player: nothing at all, an HTML
// page, garbage bytes. Whether the start fails or completes, no "playing" is ever reported.
TEST(RadioStreamSmokeTest, DeadStreamsNeverReportPlaying)
{
    if (!useTestSoundServer())
        GTEST_SKIP() << "no audio output (scripts/test starts a PulseAudio null sink when pulseaudio is installed)";
    testsupport::FakeServer host;
    host.on("GET", QStringLiteral("/silent"), testsupport::Response::neverAnswer());
    host.on("GET", QStringLiteral("/page"),
        testsupport::Response::html(200, QByteArray("<html><body>") + QByteArray(20000, 'x') + "</body></html>"));
    host.on("GET", QStringLiteral("/garbage"),
        testsupport::Response::text(QByteArray(64 * 1024, '\x5a')).withHeader("Content-Type", "audio/mpeg"));
    for (const char *path : { "/silent", "/page", "/garbage" }) {
        SCOPED_TRACE(path);
        std::unique_ptr<fw::StreamPlayer> player = fw::StreamPlayer::create(fw::StreamPlayer::Role::primary);
        bool reportedPlaying = false;
        QObject::connect(player.get(), &fw::StreamPlayer::stateChanged, player.get(), [&](fw::StreamPlayer::State s) {
            if (s == fw::StreamPlayer::State::playing)
                reportedPlaying = true;
        });
        fw::fireAndForget(
            [](fw::StreamPlayer *p, QUrl url) -> QCoro::Task<> {
                try {
                    co_await p->start(url);
                } catch (const fw::StreamPlayerError &) {
                }
            }(player.get(), host.url(QString::fromLatin1(path))),
            QStringLiteral("test.start"));
        testsupport::waitUntil([] { return false; }, 4000);
        EXPECT_FALSE(reportedPlaying);
        EXPECT_FALSE(player->playing());
        player->stop();
    }
}

// Starting and stopping streams leaves the UI thread free: no turn of the event loop waits more
// than 50 ms while a real stream is started, heard and stopped, five times over. Each round's
// fresh player plays the same address again, and no round tears down the network session of the
// one before (tearing it down while it closes its stream can crash inside libsoup): the
// players' threads stay the ones the first round made.
TEST(RadioStreamSmokeTest, StartAndStopNeverBlockTheUiThread)
{
    if (!useTestSoundServer())
        GTEST_SKIP() << "no audio output (scripts/test starts a PulseAudio null sink when pulseaudio is installed)";
    QFile sample(QStringLiteral(":/assets/audio/zimump3/А.mp3"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray mp3 = sample.readAll();
    testsupport::FakeServer host;
    host.on("GET", QStringLiteral("/live.mp3"),
        testsupport::Response::text(mp3 + mp3 + mp3 + mp3).withHeader("Content-Type", "audio/mpeg"));
    testsupport::UiGapMeter gaps;
    QSet<QString> firstThreads;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<fw::StreamPlayer> player = fw::StreamPlayer::create(fw::StreamPlayer::Role::primary);
        gaps.start();
        fw::fireAndForget(player->start(host.url(QStringLiteral("/live.mp3"))), QStringLiteral("test.start"));
        EXPECT_TRUE(testsupport::waitUntil([&] { return player->playing(); }, 10000)) << "audio flowed";
        if (round == 0)
            firstThreads = threadsNamed("stream-players");
        else
            EXPECT_EQ(threadsNamed("stream-players"), firstThreads);
        player->stop();
        player.reset();
        testsupport::waitUntil([] { return false; }, 300);
        gaps.stop();
    }
    EXPECT_FALSE(firstThreads.isEmpty());
    EXPECT_LT(gaps.longestMs(), 50) << "the longest wait of the UI thread in ms";
}

// A remote HLS playlist reaches only the network through the real pipeline: its segment named as
// a local file is never read (nothing sounds), while the same segment served over http plays.
TEST(RadioStreamSmokeTest, RemotePlaylistNeverReadsALocalFile)
{
    if (!useTestSoundServer())
        GTEST_SKIP() << "no audio output (scripts/test starts a PulseAudio null sink when pulseaudio is installed)";
    QFile sample(QStringLiteral(":/assets/audio/zimump3/А.mp3"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray mp3 = sample.readAll();
    QTemporaryDir dir;
    QFile local(dir.filePath(QStringLiteral("segment.mp3")));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write(mp3 + mp3 + mp3 + mp3);
    local.close();
    const auto playlist = [](const QByteArray &segment) {
        return testsupport::Response::text("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n"
                                           "#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:10.0,\n"
            + segment + "\n#EXT-X-ENDLIST\n")
            .withHeader("Content-Type", "application/vnd.apple.mpegurl");
    };
    testsupport::FakeServer host;
    host.on("GET", QStringLiteral("/local.m3u8"), playlist(QUrl::fromLocalFile(local.fileName()).toEncoded()));
    host.on("GET", QStringLiteral("/remote.m3u8"), playlist(host.url(QStringLiteral("/segment.mp3")).toEncoded()));
    host.on("GET", QStringLiteral("/segment.mp3"),
        testsupport::Response::text(mp3 + mp3 + mp3 + mp3).withHeader("Content-Type", "audio/mpeg"));
    struct Case {
        const char *path;
        bool sounds;
    };
    for (const Case c : { Case{ "/local.m3u8", false }, Case{ "/remote.m3u8", true } }) {
        SCOPED_TRACE(c.path);
        std::unique_ptr<fw::StreamPlayer> player = fw::StreamPlayer::create(fw::StreamPlayer::Role::primary);
        fw::fireAndForget(
            [](fw::StreamPlayer *p, QUrl url) -> QCoro::Task<> {
                try {
                    co_await p->start(url);
                } catch (const fw::StreamPlayerError &) {
                }
            }(player.get(), host.url(QString::fromLatin1(c.path))),
            QStringLiteral("test.start"));
        EXPECT_EQ(testsupport::waitUntil([&] { return player->playing(); }, 8000), c.sounds);
        player->stop();
    }
}

// The app's own local files still play through the real audio backend once the stream pipelines
// have lost their file sources: they go in as devices.
TEST(RadioStreamSmokeTest, LocalFilesStillPlayAfterTheStreamSourcesAreGone)
{
    if (!useTestSoundServer())
        GTEST_SKIP() << "no audio output (scripts/test starts a PulseAudio null sink when pulseaudio is installed)";
    // A stream player's first start takes the non-network sources away.
    std::unique_ptr<fw::StreamPlayer> stream = fw::StreamPlayer::create(fw::StreamPlayer::Role::primary);
    fw::fireAndForget(
        [](fw::StreamPlayer *p) -> QCoro::Task<> {
            try {
                co_await p->start(QUrl(QStringLiteral("http://127.0.0.1:9/none.mp3")));
            } catch (const fw::StreamPlayerError &) {
            }
        }(stream.get()),
        QStringLiteral("test.start"));
    testsupport::waitUntil([] { return false; }, 1500);
    stream->stop();

    QFile sample(QStringLiteral(":/assets/audio/zimump3/А.mp3"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    QTemporaryDir dir;
    QFile local(dir.filePath(QStringLiteral("word.mp3")));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write(sample.readAll());
    local.close();
    fw::MediaModule *module = fw::MediaModule::instance();
    ASSERT_NE(module, nullptr);
    std::unique_ptr<fw::AudioBackend> backend = module->createAudioBackend(nullptr);
    bool ended = false;
    QObject::connect(backend.get(), &fw::AudioBackend::completed, backend.get(), [&] { ended = true; });
    backend->play(QUrl::fromLocalFile(local.fileName()));
    EXPECT_TRUE(testsupport::waitUntil([&] { return ended; }, 15000));
}

// The real player takes http and https addresses only: a file, a device, another protocol or a
// script is refused before anything is opened, with or without an audio output.
TEST(RadioStreamSmokeTest, OnlyHttpAndHttpsReachThePlayer)
{
    useTestSoundServer();
    for (const char *address :
        { "file:///etc/passwd", "file:///dev/zero", "udp://239.0.0.1:1234", "javascript:alert(1)", "rtsp://h/x" }) {
        SCOPED_TRACE(address);
        std::unique_ptr<fw::StreamPlayer> player = fw::StreamPlayer::create(fw::StreamPlayer::Role::fallback);
        ASSERT_EQ(player->name(), QStringLiteral("qt"));
        try {
            testsupport::runTask(player->start(QUrl(QString::fromLatin1(address))), 2000);
            ADD_FAILURE() << "the start did not fail";
        } catch (const fw::StreamPlayerError &error) {
            EXPECT_EQ(error.kind, fw::StreamPlayer::ErrorKind::format);
        }
        EXPECT_FALSE(player->playing());
    }
}

} // namespace
