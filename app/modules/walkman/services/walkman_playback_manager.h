#pragma once

#include "modules/walkman/models/playback_types.h"
#include "modules/walkman/models/walkman_config.h"
#include "modules/walkman/models/walkman_word.h"
#include "modules/walkman/services/walkman_ticker.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class SpeechPlayback;
namespace fw {
class WakeLock;
}

/// Local step playback: the current word item by item through the speech road, 500 ms between
/// items, wordInterval seconds after each repetition, the letter step handed to the owner.
///
/// Each stop starts a new chain: a step still due from an older chain (a gap, a speech wait, the
/// letters) finds its chain gone and does nothing. A step that comes due while paused is parked
/// and runs on resume.
class WalkmanPlaybackManager : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 itemGapMs = 500;
    static constexpr qint64 speechWaitMs = 120'000;

    struct Callbacks {
        std::function<void()> onStartRotation;
        std::function<void()> onStopRotation;
        std::function<void(PlaybackState)> onStateChanged;
        std::function<void(PlaybackItemType)> onItemTypeChanged;
        std::function<void(int)> onRepeatChanged;
        std::function<void()> onNextWord;
        std::function<std::optional<WalkmanWord>()> getCurrentWord;
        std::function<WalkmanConfig()> getConfig;
        /// Plays the letters of the word; with continueAfter the owner goes on to the translation.
        std::function<QCoro::Task<>(QString word, QString language, bool continueAfter)> onLetterSpelling;
        std::function<void()> onPreloadNextWord;
    };

    WalkmanPlaybackManager(
        std::shared_ptr<SpeechPlayback> tts, fw::WakeLock *wakeLock, Callbacks callbacks, QObject *parent = nullptr);
    ~WalkmanPlaybackManager() override;

    PlaybackState state() const { return m_state; }
    PlaybackItemType currentItemType() const { return m_itemType; }
    int currentRepeat() const { return m_repeat; }
    /// Changes with every stop; a continuation compares it to know whether its chain still runs.
    quint64 chain() const { return m_chain; }
    /// Whether the running start plays step by step here (not through the foreground queue).
    void setLocal(bool local) { m_local = local; }
    bool isLocal() const { return m_local; }

    QCoro::Task<> playCurrentItem();
    void updatePlaybackState(PlaybackState state);
    void updatePlaybackItem(PlaybackItemType type);
    void updateRepeatCount(int n);
    void resetPlaybackItem();
    bool pausePlayback();
    /// Goes on where the chain stood: a parked step runs, and with nothing pending the current
    /// item plays again (a pause can end the chain between two steps).
    bool resumePlayback();
    void stopPlayback();
    bool enableWakelock();
    void disableWakelock();
    void dispose();

    static PlaybackItemType _getNextPlaybackItem(PlaybackItemType current, const WalkmanConfig &config);

private:
    void _moveToNextItemInternal();
    /// Runs `step` after `ms` on this chain; parked when it comes due while paused.
    void _after(qint64 ms, std::function<void()> step);
    void _whenPlaying(quint64 chain, std::function<void()> step);
    QCoro::Task<> _awaitUtterance(quint64 chain, quint64 utterance);
    QCoro::Task<> _runLetterSpelling(quint64 chain, QString word);

    std::shared_ptr<SpeechPlayback> tts;
    fw::WakeLock *m_wakeLock;
    Callbacks m_cb;
    PlaybackState m_state = PlaybackState::idle;
    PlaybackItemType m_itemType = PlaybackItemType::rerororWord;
    int m_repeat = 0;
    quint64 m_chain = 1;
    quint64 m_utterance = 0;
    int m_pending = 0;
    std::function<void()> m_parked;
    WalkmanTicker m_gap;
    bool m_disposed = false;
    bool m_local = false;
};
