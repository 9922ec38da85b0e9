#pragma once

#include "framework/completion.h"
#include "global/services/app_audio_service.h"

#include <QPointer>

/// The process's one media handler: owns the text queue and its play loop. `setQueue`, `pause`,
/// `stop` and `jumpToWordIndex` act while the loop waits for speech: they change the flags and
/// stop or pause the speech, and the loop acts on the flags when its wait returns.
class AppAudioService::ForegroundAudioHandler : public std::enable_shared_from_this<ForegroundAudioHandler> {
public:
    static constexpr qint64 completionTimeoutMs = 120'000;
    static constexpr qint64 loopEndWaitMs = 500;

    ForegroundAudioHandler(std::shared_ptr<SpeechPlayback> speech, std::shared_ptr<fw::MediaNotification> media,
                            AppAudioService *owner);

    QCoro::Task<> play();
    QCoro::Task<> pause();
    QCoro::Task<> stop();
    QCoro::Task<> setQueue(QList<QueueItem> items, double speed);
    QCoro::Task<> jumpToWordIndex(int wordIndex);
    QCoro::Task<> showBadgeOnly();

    void updateQueue(const QList<fw::MediaItem> &items);
    void updateMediaItem(const fw::MediaItem &item);

    fw::MediaItem buildMediaItem(int index, const QString &language, const QString &text, int total) const;
    fw::MediaNotification &media() const { return *m_media; }
    void setOwner(AppAudioService *owner) { m_owner = owner; }

    int currentQueueIndex = 0;

private:
    struct LoopDone {
        bool done = false;
        QList<fw::Completion<bool>> waiters;
    };

    QCoro::Task<> _runLoop();
    void _playItem(int index, const QueueItem &item);
    void _advance();
    void _finishLoop();
    /// True when the running loop ended within `ms` (or none runs).
    QCoro::Task<bool> _waitForLoopEnd(qint64 ms);
    void _publishPlaying();
    void _publishPaused();
    void _publishIdle(bool withStop);
    void _log(const QString &message, const QString &secTag);

    std::shared_ptr<SpeechPlayback> m_speech;
    std::shared_ptr<fw::MediaNotification> m_media;
    QPointer<AppAudioService> m_owner;

    QList<QueueItem> _queue;
    bool _isRunning = false;
    double _speed = 1.0;
    bool _loopActive = false;
    std::shared_ptr<LoopDone> _loopDone;
    bool _jumpRequested = false;
    // Moves on with every replaced queue, so a loop whose wait spans the change starts the new
    // queue at its first item instead of skipping it.
    quint64 _queueEpoch = 0;
};
