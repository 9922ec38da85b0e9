#pragma once

#include "framework/observable.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>
#include <vector>

/// One word of a looped playback: its Reroror and Chinese text and the record id.
struct BrainwashLoopWord {
    QString reroror;
    QString chinese;
    QString id;
};

/// The texts a loop's owner shows and logs under.
struct BrainwashLoopTexts {
    QString logTag;
    QString emptyListToast;
    QString noTextToast;
    QString finishedToast;
    QString startedLogSuffix;
};

/// The core of a "brainwash" loop over the app's background playback queue: the word choice, the
/// hand-off to `BackgroundAudioService`, the mirror of its seven observables (each change delivered
/// after the step that made it, reading the player's values at delivery) and the end check that
/// tells a played-through queue from a stop made elsewhere. Its owners (favourites, flashcards)
/// only map their records to words and show its observables.
class BrainwashLoop : public QObject {
    Q_OBJECT
public:
    explicit BrainwashLoop(BrainwashLoopTexts texts, QObject *parent = nullptr);
    ~BrainwashLoop() override;

    fw::Observable<bool> isBrainwashMode{ false };
    fw::Observable<bool> isPaused{ false };
    fw::Observable<int> repeatCount{ 3 };
    fw::Observable<double> playbackSpeed{ 1.0 };
    fw::Observable<int> selectedCount{ 0 };
    fw::Observable<int> currentWordIndex{ 0 };
    fw::Observable<int> currentRepeatIndex{ 0 };
    fw::Observable<bool> isPlayingReroror{ true };
    fw::Observable<QString> currentText;

    /// Runs once a selection has been played through, before the finished toast.
    std::function<void()> onFinished;
    /// Runs on each speed change while the mode is on, after the player was told.
    std::function<void(double)> onSpeedChanged;
    /// A new start with an unchanged selection goes on from the last queue position.
    bool resumesUnchangedSelection = false;

    /// count < 1 → {}; a non-empty set → its members in 0 … count − 1; an empty set → all of them.
    static QList<int> _resolveSelection(int count, const QSet<int> &set);
    QSet<int> getSelectedIndices(int count) const;
    void setSelectedIndices(int count, const QSet<int> &set);
    const QList<int> &selectedIndices() const { return m_selected; }
    const QList<BrainwashLoopWord> &words() const { return m_words; }
    int lastQueueIndex() const { return m_lastQueueIndex; }
    int lastQueueLength() const { return m_lastQueueLength; }

    /// Starts a run over `words` at the positions of `set` (all when empty).
    QCoro::Task<> startBrainwash(QList<BrainwashLoopWord> words, QSet<int> set);
    QCoro::Task<> pauseBrainwash();
    QCoro::Task<> resumeBrainwash();
    /// Ends the run at once; the player is told without waiting.
    virtual void stopBrainwash();
    QVariantMap getBackgroundPlaybackInfo() const;

    /// Drops the player watchers (a route's close: the playback itself goes on).
    void _disposeBackgroundSubscriptions();
    /// The close of the owner: watchers and the speed listener go, playback goes on.
    void close();

private:
    QCoro::Task<> _startBackgroundBrainwash(QList<int> positions, QList<BrainwashLoopWord> chosen, int start);
    void _listenToBackgroundPlayback();
    void _setupSpeedListener();
    void _preloadAudios(const QList<BrainwashLoopWord> &chosen);
    void _endCheck();
    /// Runs `fn` on the next turn, after the player's current step.
    void _deliver(std::function<void()> fn);

    BrainwashLoopTexts m_texts;
    QList<BrainwashLoopWord> m_words;
    QList<int> m_selected;
    int m_lastQueueIndex = 0;
    int m_lastQueueLength = 0;
    std::vector<fw::Worker> m_subscriptions;
    fw::Worker m_speedWatch;
};
