#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "global/services/speech_playback.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QCoroTask>

#include <memory>

namespace fw {
class WakeLock;
}

/// Plays a word list aloud in a loop-free chain: each word's Reroror and Chinese text in turn,
/// repeated in place, then the next word. Holds the screen wake lock while it plays and tells the
/// lifecycle service whether audio plays. No operation throws to its caller.
class BackgroundAudioService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr qint64 failedItemPauseMs = 1000;
    static constexpr qint64 pollMs = 100;
    static constexpr qint64 pausedPollMs = 200;
    static constexpr int startPolls = 20;
    static constexpr int playPolls = 600;
    static constexpr qint64 estimateSliceMs = 500;

    explicit BackgroundAudioService(QObject *parent = nullptr);
    /// With another speech road and wake lock (tests); null parts take the app's defaults.
    BackgroundAudioService(std::shared_ptr<SpeechPlayback> speech, std::unique_ptr<fw::WakeLock> wakeLock,
                           QObject *parent = nullptr);
    ~BackgroundAudioService() override;

    void onClose() override;

    QCoro::Task<> startBackgroundPlayback(int repeatCount, int startIndex, QList<QVariantMap> words, double speed);
    QCoro::Task<> pauseBackgroundPlayback();
    QCoro::Task<> resumeBackgroundPlayback();
    QCoro::Task<> stopBackgroundPlayback();
    void updatePlaybackSpeed(double speed);

    QVariantMap getCurrentPlaybackInfo() const;
    double playbackProgress() const;

    /// clamp(speed − 1, −0.5, 0.5).
    static double itemRate(double speed);
    /// The fall-back wait for an item whose speech never started, in ms (1000 … 15000).
    static qint64 estimateMs(const QString &text, const QString &language, double rate);

    /// The play queue as built from the last start.
    const QList<QMap<QString, QString>> &playQueue() const { return _playQueue; }
    double playbackSpeed() const { return _playbackSpeed; }

    fw::Observable<bool> isPlaying{false};
    fw::Observable<bool> isPaused{false};
    fw::Observable<bool> isWakelockEnabled{false};
    fw::Observable<QString> currentText{QString()};
    fw::Observable<QString> currentLanguage{QStringLiteral("ru")};
    fw::Observable<int> currentSourceIndex{-1};
    fw::Observable<int> currentRepeatIndex{0};
    fw::Observable<int> currentIndex{0};
    fw::Observable<int> totalLength{0};

private:
    void _buildQueue(int repeatCount, int startIndex, const QList<QVariantMap> &words);
    void _enableWakeLock();
    void _disableWakeLock();
    void _notifyLifecycle(bool playing);
    /// Whether the chain of `chain` may go on.
    bool _alive(quint64 chain) const { return _isRunning && chain == _chain; }
    QCoro::Task<> _playNextAudio(quint64 chain);
    void _continueChain(quint64 chain);
    QCoro::Task<> _waitForTtsCompletion(quint64 chain);
    QCoro::Task<> _waitByEstimate(quint64 chain);
    void _logError(const QString &message, const QString &secTag);
    void _log(const QString &message, const QString &secTag = {});

    std::shared_ptr<SpeechPlayback> m_speech;
    /// The lock given at creation, else the lifecycle service's (one lock for the app), else a
    /// default one of our own.
    fw::WakeLock &_wakeLock();

    std::unique_ptr<fw::WakeLock> m_wakeLock;
    QList<QMap<QString, QString>> _playQueue;
    bool _isRunning = true;
    // Each start begins a new chain; an older chain that wakes up finds its number stale and ends.
    quint64 _chain = 0;
    double _playbackSpeed = 1.0;
};
