/*
 * Checks how the asset player starts, ends, fails and is released, with a fake backend and a map
 * of byte arrays in place of sound output and resources. A test fills the map, runs the player's
 * tasks to their end with runTask, and drives the backend by hand through finish() or
 * reportError() to see which signals follow. The last test reads the real resource tree and needs
 * no player.
 */
#include "framework/platform/asset_audio_player.h"
#include "support/audio_samples.h"
#include "support/doubles/fake_audio_backend.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSignalSpy>

#include <memory>
#include <stdexcept>

namespace {

struct AssetPlayerRig {
    AssetPlayerRig()
    {
        auto owned = std::make_unique<fw::FakeAudioBackend>();
        // Taken before ownership passes to the player; it is valid only while the player lives.
        backend = owned.get();
        // The loader looks into the map at each call, so sounds can be added after the player is
        // built. It holds the rig's address, so a rig must not be moved.
        player = std::make_unique<fw::AssetAudioPlayer>(std::move(owned), [this](const QString &path) {
            return assets.contains(path) ? std::optional<QByteArray>(assets.value(path)) : std::nullopt;
        });
    }
    // Declared before the player and so destroyed after it, as the player's loader reads it.
    QMap<QString, QByteArray> assets;
    fw::FakeAudioBackend *backend = nullptr;
    std::unique_ptr<fw::AssetAudioPlayer> player;
};

TEST(AssetAudioPlayerTest, PlaysKnownSoundsAndRefusesMissingEmptyOrForeignOnes)
{
    AssetPlayerRig rig;
    rig.assets.insert(QStringLiteral("rupd/б/ba.wav"), samples::wav(120));
    rig.assets.insert(QStringLiteral("audio/zimump3/А.mp3"), samples::mp3(2000));
    rig.assets.insert(QStringLiteral("empty.wav"), QByteArray());
    // The name looks like a sound and the bytes exist, so only their content can get it refused.
    rig.assets.insert(QStringLiteral("text.mp3"), QByteArray("<html>not a sound</html>"));
    QSignalSpy started(rig.player.get(), &fw::AssetAudioPlayer::started);
    runTask(rig.player->play(QStringLiteral("rupd/б/ba.wav")));
    // Starting a second sound while the first is still playing is allowed and replaces the current
    // path.
    runTask(rig.player->play(QStringLiteral("audio/zimump3/А.mp3")));
    EXPECT_EQ(started.count(), 2);
    EXPECT_EQ(rig.player->currentPath(), QStringLiteral("audio/zimump3/А.mp3"));
    EXPECT_EQ(rig.backend->state(), fw::AudioBackend::PlayerState::playing);
    // Missing, empty, not a sound, and an empty path: each one throws, and none adds to the two
    // starts counted above.
    for (const char *bad : { "missing.wav", "empty.wav", "text.mp3", "" }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(runTask(rig.player->play(QString::fromUtf8(bad))), std::runtime_error);
    }
    EXPECT_EQ(started.count(), 2);
    EXPECT_TRUE(rig.player->hasAsset(QStringLiteral("rupd/б/ba.wav")));
    EXPECT_FALSE(rig.player->hasAsset(QStringLiteral("rupd/б/ba.mp3")));
}

TEST(AssetAudioPlayerTest, ReportsTheEndOfASoundOrItsDecodingErrorButNotAStop)
{
    AssetPlayerRig rig;
    rig.assets.insert(QStringLiteral("a.wav"), samples::wav(120));
    QSignalSpy completed(rig.player.get(), &fw::AssetAudioPlayer::completed);
    runTask(rig.player->play(QStringLiteral("a.wav")));
    runTask(rig.player->stop());
    EXPECT_EQ(completed.count(), 0);
    runTask(rig.player->play(QStringLiteral("a.wav")));
    rig.backend->finish();
    EXPECT_EQ(completed.count(), 1);
    QSignalSpy failed(rig.player.get(), &fw::AssetAudioPlayer::failed);
    QStringList order;
    // The spies count each signal but cannot show the order between the two, so both also write to
    // one list.
    QObject::connect(rig.player.get(), &fw::AssetAudioPlayer::failed, [&order] { order << "failed"; });
    QObject::connect(rig.player.get(), &fw::AssetAudioPlayer::completed, [&order] { order << "completed"; });
    runTask(rig.player->play(QStringLiteral("a.wav")));
    // An error sends failed and then completed as well, so code that waits for the end of a sound
    // goes on after either outcome.
    rig.backend->reportError(QStringLiteral("decoder gave up"));
    EXPECT_EQ(completed.count(), 2);
    ASSERT_EQ(failed.count(), 1) << "a decoding error is told apart from a sound that was heard";
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("decoder gave up"));
    EXPECT_EQ(order, QStringList({ "failed", "completed" }));
}

TEST(AssetAudioPlayerTest, AReleasedPlayerNeverPlaysAgain)
{
    AssetPlayerRig rig;
    rig.assets.insert(QStringLiteral("a.wav"), samples::wav(120));
    runTask(rig.player->play(QStringLiteral("a.wav")));
    runTask(rig.player->release());
    EXPECT_TRUE(rig.player->isReleased());
    EXPECT_THROW(runTask(rig.player->play(QStringLiteral("a.wav"))), std::runtime_error);
    // Stopping and releasing again after release must finish without an error; only play() throws.
    runTask(rig.player->stop());
    runTask(rig.player->release());
}

TEST(AssetAudioPlayerTest, TheAppsAssetsAreReadFromTheResourceTreeCyrillicNamesIncluded)
{
    for (const char *path : { "audio/zimump3/А.mp3", "audio/zimump3/E_diaeresis.mp3", "audio/zimump3/Ъ.mp3",
             "rupd/б/ba.wav", "rupd/щ/shche.wav", "rupd/х/khyo.wav" }) {
        SCOPED_TRACE(path);
        const std::optional<QByteArray> bytes = fw::AssetAudioPlayer::readResource(QString::fromUtf8(path));
        ASSERT_TRUE(bytes.has_value());
        EXPECT_GT(bytes->size(), 1000);
    }
    // This checks that there is no value at all, which is different from a resource that exists
    // but is empty.
    EXPECT_FALSE(fw::AssetAudioPlayer::readResource(QStringLiteral("audio/fayingtwo/А.m4a")));
    EXPECT_FALSE(fw::AssetAudioPlayer::readResource(QString()));
}

} // namespace
