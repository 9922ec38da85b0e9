#pragma once

#include "framework/platform/asset_audio_player.h"
#include "support/doubles/fake_audio_backend.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include <memory>

/// Installs itself as the maker of every `fw::AssetAudioPlayer` while it lives. The players read
/// the assets added here (all the app's assets with `allAssetsExist`) and play on a
/// `fw::FakeAudioBackend`; the double records every path started, fails plays on demand and,
/// with `completesOnStop`, reports a stopped sound's end as some platform players do.
class FakeAssetAudio {
public:
    FakeAssetAudio();
    ~FakeAssetAudio();
    FakeAssetAudio(const FakeAssetAudio &) = delete;
    FakeAssetAudio &operator=(const FakeAssetAudio &) = delete;

    /// A playable sound at `path`.
    void addAsset(const QString &path);
    /// Bytes at `path` that no player can play.
    void addCorruptAsset(const QString &path);
    /// Every path counts as a playable asset.
    bool allAssetsExist = false;
    /// A stop reports the stopped sound's end before the stop returns.
    bool completesOnStop = false;

    /// The sound playing now ends, as a played-out file does.
    void finish();
    /// The backend of the newest player (null before one is made or after it was released).
    fw::FakeAudioBackend *backend() const { return m_backend; }
    int playersMade() const { return m_made; }

    /// Paths whose play started, in order.
    QStringList played;
    /// Paths asked for, by plays and existence checks alike.
    QStringList looked;

private:
    QMap<QString, QByteArray> m_assets;
    QPointer<fw::FakeAudioBackend> m_backend;
    int m_made = 0;
};
