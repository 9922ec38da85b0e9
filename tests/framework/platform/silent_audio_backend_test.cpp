/*
 * Tests a backend whose playback is a matter of clock time. It estimates a length from a file's
 * bytes, and play then moves the position along a clock the test advances by hand, until completed
 * is signalled at the end. Pause, rate and stop change how that time runs. The last test covers
 * how a backend is chosen, where an installed factory goes before the check for outputs.
 */
#include "support/audio_samples.h"

#include "framework/app_paths.h"
#include "framework/clock.h"
#include "framework/platform/silent_audio_backend.h"
#include "support/test_env.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(SilentAudioBackendTest, EstimatesDurationsFromHeaders)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        qint64 totalSize;
        qint64 expectedMs;
    };
    const QByteArray frames = samples::mp3(6000);
    // 7000 bytes, of which 10 are the ID3 header and 990 the tag's body. The 6000 left are 48000
    // bits, 1000 ms at 48 kbit/s; counting the tag would give 1166 ms.
    const QByteArray tagged = samples::mp3(6000 + 10 + 990, 990);
    const Case cases[] = {
        { "wav 500 ms", samples::wav(500), -1, 500 },
        { "wav 1 s at 8 kHz", samples::wav(1000, 8000), -1, 1000 },
        { "wav cut off: counts what is there", samples::wav(250, 16000, 1000), -1, 250 },
        { "mp3 48 kbit/s", frames, -1, 1000 },
        { "mp3 behind an ID3 tag", tagged, -1, 1000 },
        { "ogg estimated at 64 kbit/s", QByteArray("OggS") + QByteArray(7996, '\0'), -1, 1000 },
        { "not audio", QByteArray("<html>error</html>"), -1, 0 },
        { "empty", QByteArray(), -1, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A negative totalSize stands for the length of the bytes at hand.
        const qint64 total = c.totalSize < 0 ? c.bytes.size() : c.totalSize;
        EXPECT_EQ(fw::SilentAudioBackend::estimateDurationMs(c.bytes, total), c.expectedMs);
    }
}

TEST(SilentAudioBackendTest, CompletesAfterTheDurationAndPausesHoldTheClock)
{
    testenv::freshZorvikHome();
    fw::ScopedManualClock clock;
    const QString path = fw::AppPaths::documentsDir() + QStringLiteral("/one.wav");
    ASSERT_TRUE(samples::writeFile(path, samples::wav(1000)));

    fw::SilentAudioBackend backend;
    QSignalSpy completed(&backend, &fw::AudioBackend::completed);
    backend.play(QUrl::fromLocalFile(path));
    EXPECT_EQ(backend.durationMs(), 1000);
    EXPECT_EQ(backend.state(), fw::AudioBackend::PlayerState::playing);

    // 400 ms are played, the 5000 ms under pause count for nothing, and 599 more reach 999. The
    // last millisecond completes the 1000.
    clock.clock.advance(400);
    EXPECT_EQ(backend.positionMs(), 400);
    backend.pause();
    clock.clock.advance(5000);
    EXPECT_EQ(completed.count(), 0);
    EXPECT_EQ(backend.positionMs(), 400);

    backend.resume();
    clock.clock.advance(599);
    EXPECT_EQ(completed.count(), 0);
    clock.clock.advance(1);
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(backend.state(), fw::AudioBackend::PlayerState::stopped);

    // Double speed halves the wait; a stop ends it without a completion.
    backend.setPlaybackRate(2.0);
    // The rate set while stopped holds for this play, so 1000 ms of sound end after 500 ms of
    // clock time.
    backend.play(QUrl::fromLocalFile(path));
    clock.clock.advance(500);
    EXPECT_EQ(completed.count(), 2);
    backend.play(QUrl::fromLocalFile(path));
    backend.stop();
    clock.clock.advance(2000);
    EXPECT_EQ(completed.count(), 2);

    EXPECT_THROW(backend.play(QUrl::fromLocalFile(path + QStringLiteral(".missing"))), std::runtime_error);
}

} // namespace

namespace {

TEST(AudioBackendSelectionTest, FollowsTheOutputsUnlessAFactoryIsInstalled)
{
    const std::unique_ptr<fw::AudioBackend> chosen = fw::AudioBackend::create();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name(), fw::AudioBackend::hasAudioOutput() ? QStringLiteral("qt") : QStringLiteral("silent"));

    // The factory is shared by later create calls in the process, so it is cleared again below;
    // otherwise other tests would get the silent backend too.
    fw::AudioBackend::setFactory([](QObject *parent) { return std::make_unique<fw::SilentAudioBackend>(parent); });
    EXPECT_EQ(fw::AudioBackend::create()->name(), QStringLiteral("silent"));
    fw::AudioBackend::setFactory({});
    EXPECT_EQ(fw::AudioBackend::create()->name(), chosen->name());
}

} // namespace
