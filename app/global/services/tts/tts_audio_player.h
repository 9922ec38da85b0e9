#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "framework/platform/audio_backend.h"
#include "global/services/tts/tts_state.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

/// The one player through which synthesised speech and users' recordings are heard.
///
/// It plays local files, encoded bytes (through a temporary file under documents "tts_temp") and
/// downloaded user recordings, publishes the playback state as observables, lets queue loops wait
/// for the end of the current playback, and refuses late audio by the play generation: bytes
/// prepared for a generation below the current one are not played. No operation throws.
class TtsAudioPlayer : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr qint64 audioContextDelayMs = 20;
    static constexpr qint64 streamFileLifetimeMs = 5000;
    static constexpr qint64 userFileLifetimeMs = 10000;
    static constexpr qint64 minStreamBytes = 100;
    /// Upper bound of a user-recording download.
    static constexpr qint64 userDownloadLimitMs = 60000;

    /// The backend is built by fw::AudioBackend::create once the first frame is shown (at once in
    /// `onInit` when no first frame is coming).
    explicit TtsAudioPlayer(QObject *parent = nullptr);
    /// Uses `backend` instead (tests, benchmarks); it is taken over in `onInit`.
    explicit TtsAudioPlayer(std::unique_ptr<fw::AudioBackend> backend, QObject *parent = nullptr);
    ~TtsAudioPlayer() override;

    /// The registered player; throws fw::ServiceNotFound when there is none.
    static TtsAudioPlayer &to();

    void onInit() override;
    void onClose() override;

    /// Starts a local file; true once the start was requested (the player's confirmation is not
    /// awaited), false for a missing or empty file.
    QCoro::Task<bool> playAudio(QString filePath);
    QCoro::Task<> playAudioFile(QString filePath);
    /// Plays encoded MP3 bytes prepared for `generation`; false when the generation is stale, the
    /// bytes are fewer than 100, or the file cannot be written or started.
    QCoro::Task<bool> playAudioStream(QByteArray audioBytes, qint64 generation);
    /// Downloads an http(s) recording and plays it; false when the download or start fails.
    QCoro::Task<bool> playUserAudioUrl(QString url);

    /// Moves the generation on, stops and ends every completion wait.
    QCoro::Task<> stop();
    QCoro::Task<> pause();
    QCoro::Task<> resume();
    QCoro::Task<> setPlaybackRate(double rate);
    /// True when nothing is pending or the pending playback ends within `timeoutMs` (fw::Clock);
    /// false when the time-out passes first.
    QCoro::Task<bool> waitForCompletion(qint64 timeoutMs);

    void incrementGeneration();
    qint64 playGeneration() const { return _playGeneration; }
    /// Only logged; nothing is kept.
    void setCurrentPlayingText(const std::optional<QString> &text);

    /// Whether a playback is pending (a completion waiter exists).
    bool hasPendingCompletion() const { return m_waiter != nullptr; }
    /// The backend in use; null until it is built and after `onClose`.
    fw::AudioBackend *backend() const { return _audioPlayer.get(); }
    /// The "tts_temp" folder; throws std::runtime_error when it cannot be made.
    QString ensureTempDirectory();

    fw::Observable<qint64> duration{ 0 };
    fw::Observable<qint64> position{ 0 };
    fw::Observable<bool> isPlaying{ false };
    fw::Observable<bool> isPaused{ false };
    fw::Observable<TtsState> ttsState{ TtsState::stopped };

private:
    struct Waiter;

    void setUpBackend();
    bool ensureBackend();
    void subscribe();
    void unsubscribe();
    void onBackendState(fw::AudioBackend::PlayerState state);
    void handleStarted();
    void handlePaused();
    void handleCompleted();
    void renewWaiter();
    /// Starts `path` as a file source, once more as a "file://" URL when that start is refused.
    bool startFile(const QString &path, qint64 startedAtMs);
    void scheduleFileDeletion(const QString &path, qint64 delayMs, bool userFile);
    QCoro::Task<std::optional<QString>> downloadUserAudio(QString url);
    QString _ensureTempDirectory();

    std::unique_ptr<fw::AudioBackend> _audioPlayer;
    std::shared_ptr<Waiter> m_waiter;
    qint64 _playGeneration = 0;
    bool m_disposed = false;
    std::optional<QString> m_tempDir;
    std::vector<QMetaObject::Connection> m_subscriptions;
    QNetworkAccessManager *m_http = nullptr;
};
