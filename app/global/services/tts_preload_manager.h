#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "global/services/speech_playback.h"
#include "global/services/tts_preload_priority.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QCoroTask>

#include <memory>
#include <optional>

class GlobalTtsRequestThrottle;

/// Fills the speech cache ahead of playback. Critical texts are fetched at once; the rest wait in
/// a queue ordered by priority and age, worked by at most `maxConcurrent` chains. Requests to the
/// cloud voice take a throttle token and hold it through a short pause after the download.
class TtsPreloadManager : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr int maxQueueForLow = 20;
    static constexpr int maxLearningWords = 15;
    static constexpr int learningGroupSize = 5;
    static constexpr qint64 learningGroupPauseMs = 150;
    static constexpr int maxBatch = 20;
    static constexpr int keptCompleted = 100;
    static constexpr int cleanupIntervalMs = 300'000;

    explicit TtsPreloadManager(QObject *parent = nullptr);
    /// With another speech road (tests).
    explicit TtsPreloadManager(std::shared_ptr<SpeechPlayback> speech, QObject *parent = nullptr);

    void onInit() override;
    void onClose() override;

    QCoro::Task<> preload(QString text, QString language, TtsPreloadPriority priority,
                          std::optional<QString> voice = std::nullopt);
    QCoro::Task<> preloadLearningWords(QList<QMap<QString, QString>> items, int immediateCount);
    QCoro::Task<> preloadTextList(QList<QMap<QString, QString>> items, TtsPreloadPriority priority);
    QCoro::Task<> preloadBatch(QStringList texts);
    QCoro::Task<> preloadArticle(QStringList paragraphs, QString title);

    void setMaxConcurrentPreloads();
    void clearQueue();
    void clearCompletedTasks();
    void clearPreloadingTasks();
    void clearAllTasks();

    /// The waiting tasks in the order they will run.
    const QList<TtsPreloadTask> &queue() const { return _queue; }
    int maxConcurrent() const { return _maxConcurrent; }
    int runningCount() const { return _runningCount; }
    bool isCompleted(const QString &id) const { return _completedIds.contains(id); }
    int completedSize() const { return int(_completedIds.size()); }

    fw::Observable<bool> isPreloading{false};
    fw::Observable<int> queueLength{0};
    fw::Observable<int> completedCount{0};

private:
    QCoro::Task<bool> _needsPreload(QString language);
    void _enqueue(TtsPreloadTask task);
    QCoro::Task<> _processQueue();
    QCoro::Task<> _executeTask(TtsPreloadTask task);
    QCoro::Task<> _executeThrottled(TtsPreloadTask task);
    void _markCompleted(const QString &id);
    void _scheduleCleanup();
    void _trimCompleted();
    void _log(const QString &message, const QString &secTag) const;
    static qint64 _pauseAfter(TtsPreloadPriority priority);

    std::shared_ptr<SpeechPlayback> m_speech;
    QPointer<GlobalTtsRequestThrottle> m_throttle;
    QList<TtsPreloadTask> _queue;
    QSet<QString> _runningIds;
    QStringList _completedOrder;
    QSet<QString> _completedIds;
    int _maxConcurrent = 2;
    int _runningCount = 0;
    // Re-armed after each round; onClose moves it on so a pending round does nothing.
    quint64 _cleanupRound = 0;
};
