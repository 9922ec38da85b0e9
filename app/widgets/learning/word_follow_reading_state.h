#pragma once

#include "framework/observable.h"
#include "global/services/follow_reading_result.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class SpeechPlayback;
class WordFollowReadingWidget;

/// What the follow-reading card knows and does, apart from drawing it: the engine check, one
/// attempt at a time (record → evaluate → score → save) and its observable state.
///
/// An attempt never leaves the card waiting for ever: when a later start elsewhere takes the
/// engine's score over, the card goes back to idle; when no score comes within the settings' time
/// limit after the stop, it shows a failure. A card closed (or given another text) while it
/// records sends the stop itself; the score of an attempt that outlives its card is still saved
/// and announced, as the user asked for it.
class WordFollowReadingState : public QObject {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("WordFollowReadingWidget");
    static inline const QString timeoutMessage = QStringLiteral("评测超时，请重试");

    explicit WordFollowReadingState(QString refText, QObject *parent = nullptr);
    ~WordFollowReadingState() override;

    fw::Observable<bool> isRecording{ false };
    /// Elapsed recording time in whole seconds.
    fw::Observable<int> recordingDuration{ 0 };
    fw::Observable<std::optional<FollowReadingResult>> evaluationResult;
    /// From the start of a recording until its score has been handled (true while recording too).
    fw::Observable<bool> isEvaluating{ false };
    fw::Observable<bool> isSdkInitialized{ false };

    QString refText() const { return m_refText; }
    /// The card reused for another text: a running attempt is let go (stopped when it records),
    /// the shown result is cleared. The same text changes nothing.
    void setRefText(QString refText);
    /// The speech road stopped before a recording; the app's when not set.
    void setSpeech(std::shared_ptr<SpeechPlayback> speech);

    /// "word.eval.ru" when the trimmed text has fewer than two parts between runs of white space,
    /// else "sent.eval.ru".
    static QString coreTypeFor(const QString &refText);

private:
    friend class WordFollowReadingWidget;
    struct Attempt;

    QCoro::Task<> _initSDK();
    QCoro::Task<> _startRecording();
    QCoro::Task<> _stopRecording();
    /// Handles the score of `attempt`; a static member so that it also runs once the card is gone.
    static QCoro::Task<> _handleRecordResult(std::shared_ptr<Attempt> attempt, QString scoreText);
    static QString _formatDuration(int seconds);

    void _startClock();
    void _scheduleTick(quint64 generation, qint64 startMs, int tick);
    void _cancelClock();
    void _armScoreTimeLimit(std::shared_ptr<Attempt> attempt);
    void _onListenerReplaced();
    void _letAttemptGo();

    QString m_refText;
    std::shared_ptr<SpeechPlayback> m_speech;
    std::shared_ptr<Attempt> m_attempt;
    quint64 m_clockGeneration = 0;
    bool m_initStarted = false;
    bool m_starting = false;
    bool m_stopping = false;
};
