#pragma once

#include "framework/platform/audio_backend.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace fw {

/// Plays the sounds that ship inside the application ("assets/" in the resource tree, so a path
/// such as "audio/zimump3/А.mp3" is read from ":/assets/audio/zimump3/А.mp3").
///
/// `play` fails (std::runtime_error) when the asset is missing, empty, not a sound it knows (mp3,
/// wav, m4a) or the player was released. `completed` reports the end of the sound that played,
/// also when it broke off with a decoding error, so nobody waits for ever on a broken file; such
/// an error is reported by `failed` first, so a listener can tell it from a sound that was heard.
/// A `stop` does not report completion.
class AssetAudioPlayer : public QObject {
    Q_OBJECT
public:
    /// The bytes of an asset, nothing when there is none.
    using AssetReader = std::function<std::optional<QByteArray>(const QString &path)>;

    /// `backend` null: the platform's player; `reader` empty: the resource tree.
    explicit AssetAudioPlayer(
        std::unique_ptr<AudioBackend> backend = nullptr, AssetReader reader = {}, QObject *parent = nullptr);
    ~AssetAudioPlayer() override;

    /// A player of the kind installed by `setFactory`, else a platform one.
    static std::unique_ptr<AssetAudioPlayer> create();
    /// Replaces what `create` builds (tests); empty restores the platform player.
    static void setFactory(std::function<std::unique_ptr<AssetAudioPlayer>()> factory);
    /// The resource tree's asset at `path`.
    static std::optional<QByteArray> readResource(const QString &path);

    /// Whether the asset exists (the bundle lookup done before a play).
    bool hasAsset(const QString &path) const;
    QCoro::Task<> stop();
    QCoro::Task<> play(QString path);
    /// Stops and drops the platform player; later plays fail, later stops do nothing.
    QCoro::Task<> release();
    bool isReleased() const { return !m_backend; }
    /// The path of the last sound started, empty before the first.
    QString currentPath() const { return m_current; }
    AudioBackend *backend() const { return m_backend.get(); }

Q_SIGNALS:
    void started(const QString &path);
    /// The sound that played could not be decoded; `completed` follows.
    void failed(const QString &message);
    void completed();

private:
    std::unique_ptr<AudioBackend> m_backend;
    AssetReader m_reader;
    QString m_current;
};

} // namespace fw
