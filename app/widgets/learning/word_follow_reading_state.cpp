/*
 * Runs read-aloud attempts against the app's speech engine and publishes their progress through
 * observables that a view can bind to. A start silences playback, creates a shared Attempt and
 * gives the engine a listener that holds it; a stop then waits for the score under a time limit.
 * The score, the limit, a takeover or a failure settles the Attempt, and whichever comes first
 * wins. Because the coroutines suspend, they check after a wait that the card, and where it
 * matters the attempt, is still current before they touch its state.
 */
#include "widgets/learning/word_follow_reading_state.h"

#include "base/failure_text.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "global/services/follow_reading_api.h"
#include "global/services/speech_eval_plugin.h"
#include "global/services/speech_playback.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QPointer>
#include <QRegularExpression>

#include <exception>

/// One evaluation, from its start until its score (or the lack of one) is settled. It outlives
/// the card when the card goes first: its score is then still saved.
struct WordFollowReadingState::Attempt {
    // A copy of its own, so the record is saved under the text that was read aloud even after the
    // card has moved to another one.
    QString refText;
    /// The card showing the attempt; none once the card is gone or moved to another text.
    QPointer<WordFollowReadingState> owner;
    /// The score came, the time limit passed, another start took over, or the start or stop
    /// failed: later events of this attempt change nothing.
    bool settled = false;
};

namespace {
void followReadingLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(WordFollowReadingState::logTag, message, {}, level);
}

// Counts the parts between runs of white space: "добрый  день" gives 2, and an empty or blank text
// gives 0 because empty parts are skipped.
int followReadingWordCount(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return int(text.trimmed().split(blanks, Qt::SkipEmptyParts).size());
}

// A free coroutine that uses no card member, so it can finish after the card that launched it is
// destroyed.
QCoro::Task<> followReadingStopEngine()
{
    co_await SpeechEvalPlugin::instance().stop();
}
} // namespace

WordFollowReadingState::WordFollowReadingState(QString refText, QObject *parent)
    : QObject(parent), m_refText(std::move(refText))
{
}

WordFollowReadingState::~WordFollowReadingState()
{
    // The QPointer would clear itself only in the QObject destructor, after this class's members
    // are gone; clearing it here keeps a callback from reaching a half-destroyed card.
    if (m_attempt)
        m_attempt->owner = nullptr;
    if (isRecording.value()) {
        // Nobody is left to press "停止": the engine would record on.
        followReadingLog(QStringLiteral("卡片关闭时仍在录音，停止评测"));
        fw::fireAndForget(followReadingStopEngine(), QStringLiteral("WordFollowReadingWidget.dispose"));
    }
}

void WordFollowReadingState::setSpeech(std::shared_ptr<SpeechPlayback> speech)
{
    m_speech = std::move(speech);
}

void WordFollowReadingState::setRefText(QString refText)
{
    if (refText == m_refText)
        return;
    // Must run before the result is cleared and leaves the old attempt unsettled on purpose: its
    // score can still arrive and be saved, but no longer finds a card to show it on.
    _letAttemptGo();
    m_refText = std::move(refText);
    evaluationResult.set(std::nullopt);
}

void WordFollowReadingState::_letAttemptGo()
{
    _cancelClock();
    // Read before the flags are reset below, since it decides whether the engine still has to be
    // stopped.
    const bool recording = isRecording.value();
    if (m_attempt)
        m_attempt->owner = nullptr;
    // With m_attempt empty, a stop that is still waiting or a time limit already armed sees that
    // its attempt is no longer current and leaves the card alone.
    m_attempt.reset();
    isRecording.set(false);
    isEvaluating.set(false);
    recordingDuration.set(0);
    if (recording)
        fw::fireAndForget(followReadingStopEngine(), QStringLiteral("WordFollowReadingWidget.refresh"));
}

QString WordFollowReadingState::coreTypeFor(const QString &refText)
{
    return followReadingWordCount(refText) < 2 ? QStringLiteral("word.eval.ru") : QStringLiteral("sent.eval.ru");
}

// Minutes are not wrapped into hours: 75 gives "01:15" and 3725 gives "62:05". Negative input
// counts as 0.
QString WordFollowReadingState::_formatDuration(int seconds)
{
    const int whole = std::max(0, seconds);
    return QStringLiteral("%1:%2").arg(whole / 60, 2, 10, QLatin1Char('0')).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QCoro::Task<> WordFollowReadingState::_initSDK()
{
    // Set before the first wait and not reset on failure, so the widget launches this only once
    // per card. After a failed start-up, _startRecording asks the engine for its status instead.
    m_initStarted = true;
    QPointer<WordFollowReadingState> self = this;
    QString failure;
    try {
        auto ready = [self] {
            if (self)
                self->isSdkInitialized.set(true);
        };
        auto starting = SpeechEvalPlugin::instance().ensureEngine(this, ready);
        co_await std::move(starting);
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!failure.isEmpty())
        followReadingLog(QStringLiteral("初始化SDK失败: ") + failure, LogLevel::warn);
}

QCoro::Task<> WordFollowReadingState::_startRecording()
{
    if (m_starting || isRecording.value())
        co_return;
    QPointer<WordFollowReadingState> self = this;
    // Covers the waits before isRecording turns true; without it a second press in that gap would
    // start a second attempt.
    m_starting = true;
    if (!isSdkInitialized.value()) {
        // Only the newest start-up's listener hears its outcome: a card whose start-up another card
        // took over asks the engine again before it refuses.
        bool ready = false;
        try {
            const KYEngineStatus status = co_await SpeechEvalPlugin::instance().getEngineStatus();
            ready = status == KYEngineStatus::INITIALIZED;
        } catch (...) {
        }
        if (!self)
            co_return;
        if (!ready) {
            m_starting = false;
            ToastUtils::showError(QStringLiteral("SDK未初始化"));
            co_return;
        }
        isSdkInitialized.set(true);
    }
    try {
        std::shared_ptr<SpeechPlayback> speech = m_speech ? m_speech : makeHybridSpeechPlayback();
        // Playback has to end before the microphone opens. A failure to stop it is ignored and the
        // recording goes ahead.
        co_await speech->stop();
    } catch (...) {
    }
    if (!self)
        co_return;
    // From here to the end of the state changes nothing suspends, so isRecording takes over as the
    // guard against a second start.
    m_starting = false;

    evaluationResult.set(std::nullopt);
    isEvaluating.set(true);
    isRecording.set(true);
    recordingDuration.set(0);
    _startClock();
    // Read after the waits, so a text set while playback was stopping is the one evaluated.
    const QString coreType = coreTypeFor(m_refText);
    followReadingLog(QStringLiteral("开始评测: 文本=\"") + m_refText + QStringLiteral("\", 单词数=")
        + QString::number(followReadingWordCount(m_refText)) + QStringLiteral(", 模式=") + coreType);

    auto attempt = std::make_shared<Attempt>();
    attempt->refText = m_refText;
    attempt->owner = this;
    // Must come before start(): if that call replaces the listener of this card's previous
    // attempt, the check in onReplaced has to see the new attempt, or it would reset the flags
    // just set.
    m_attempt = attempt;
    OnRecordListener listener;
    listener.onScore = [attempt](const QString &scoreText) {
        if (attempt->settled) {
            followReadingLog(QStringLiteral("评测已结束，忽略迟到的评分"));
            return;
        }
        // Settled before the handling begins, so a second score, the time limit or a takeover
        // during the save changes nothing.
        attempt->settled = true;
        fw::fireAndForget(_handleRecordResult(attempt, scoreText), QStringLiteral("WordFollowReadingWidget.onScore"));
    };
    listener.onReplaced = [attempt] {
        if (attempt->settled)
            return;
        attempt->settled = true;
        // The card's own next attempt replaces this one too; only a foreign start sends it idle.
        if (attempt->owner && attempt->owner->m_attempt == attempt)
            attempt->owner->_onListenerReplaced();
    };

    QString failure;
    try {
        const KYRecordSetting setting = KYRecordSetting::of(m_refText, coreType);
        co_await SpeechEvalPlugin::instance().start(setting, listener);
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (failure.isEmpty())
        co_return;
    followReadingLog(QStringLiteral("启动评测失败: ") + failure, LogLevel::warn);
    attempt->settled = true;
    // The card may show another attempt or text by now, and resetting the flags would then end
    // something this failure does not concern.
    if (!self || m_attempt != attempt)
        co_return;
    ToastUtils::showError(QStringLiteral("启动评测失败"));
    _cancelClock();
    isRecording.set(false);
    isEvaluating.set(false);
}

QCoro::Task<> WordFollowReadingState::_stopRecording()
{
    // Runs ahead of the guard, so the clock freezes at the press while isRecording stays true
    // until the engine has answered.
    _cancelClock();
    if (!isRecording.value() || m_stopping)
        co_return;
    QPointer<WordFollowReadingState> self = this;
    const std::shared_ptr<Attempt> attempt = m_attempt;
    m_stopping = true;
    QString failure;
    try {
        co_await SpeechEvalPlugin::instance().stop();
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!failure.isEmpty())
        followReadingLog(QStringLiteral("停止评测失败: ") + failure, LogLevel::warn);
    if (!self)
        co_return;
    // Released before the attempt check, because the early return for a replaced attempt would
    // otherwise leave the stop button dead.
    m_stopping = false;
    if (m_attempt != attempt)
        co_return;
    if (!failure.isEmpty()) {
        ToastUtils::showError(QStringLiteral("停止评测失败"));
        if (attempt)
            attempt->settled = true;
        isRecording.set(false);
        isEvaluating.set(false);
        co_return;
    }
    // isEvaluating stays true, which moves the card from recording to evaluating. The limit is
    // armed only if the score did not already arrive during the stop.
    isRecording.set(false);
    if (attempt && !attempt->settled && isEvaluating.value())
        _armScoreTimeLimit(attempt);
}

// Takes its arguments by value because they must survive the suspension at saveRecord, long after
// the listener call that passed them has returned.
QCoro::Task<> WordFollowReadingState::_handleRecordResult(std::shared_ptr<Attempt> attempt, QString scoreText)
{
    QString failure;
    QString reason;
    try {
        const FollowReadingResult read
            = FollowReadingResult::fromScoreText(scoreText, FollowReadingResult::Scores::overallAndPronunciation);
        FollowReadingResult shown;
        shown.overall = read.overall;
        shown.pronunciation = read.pronunciation;
        if (attempt->owner)
            attempt->owner->evaluationResult.set(shown);
        // Without an overall score nothing is saved or announced, though the card has already been
        // given the result.
        if (shown.overall) {
            const double overall = *shown.overall;
            co_await FollowReadingApi::instance().saveRecord(attempt->refText, overall, shown.pronunciation);
            ToastUtils::showSuccess(
                QStringLiteral("评测完成，得分: ") + QString::number(FollowReadingResult::points(overall)));
        }
    } catch (...) {
        // Both texts are taken inside the handler, the only place where std::current_exception()
        // yields this error. A failed save lands here too and replaces the score already shown.
        failure = fw::describeException(std::current_exception());
        reason = FailureText::forError(std::current_exception());
    }
    // Read again: the card may have gone, or moved to another text, while the result was saved.
    WordFollowReadingState *card = attempt->owner.data();
    if (!failure.isEmpty()) {
        followReadingLog(QStringLiteral("处理评测结果失败: ") + failure, LogLevel::warn);
        if (card)
            card->evaluationResult.set(FollowReadingResult::failure(QStringLiteral("解析结果失败: ") + reason));
    }
    if (card)
        card->isEvaluating.set(false);
}

void WordFollowReadingState::_startClock()
{
    // Raising the generation makes ticks of an earlier clock stale. The first tick is due after
    // one second, so the caller sets the duration to 0 itself.
    _scheduleTick(++m_clockGeneration, fw::Clock::instance().nowMs(), 1);
}

void WordFollowReadingState::_scheduleTick(quint64 generation, qint64 startMs, int tick)
{
    // Each tick is due on its whole second after the start, so late ticks do not add up.
    const qint64 due = startMs + qint64(tick) * 1000 - fw::Clock::instance().nowMs();
    // With a start at 10000 ms, tick 3 is due at 13000; scheduled at 12040 it waits 960 ms. A tick
    // that is already overdue waits 0 instead of a negative time.
    fw::Clock::instance().singleShot(std::max<qint64>(0, due), this, [this, generation, startMs, tick] {
        if (generation != m_clockGeneration)
            return;
        recordingDuration.set(tick);
        _scheduleTick(generation, startMs, tick + 1);
    });
}

void WordFollowReadingState::_cancelClock()
{
    // The pending timer is not removed: it still fires, finds another generation and neither
    // updates the duration nor schedules a successor.
    ++m_clockGeneration;
}

void WordFollowReadingState::_armScoreTimeLimit(std::shared_ptr<Attempt> attempt)
{
    const qint64 limitMs = SpeechEvalPlugin::instance().settings().scoreTimeoutMs;
    fw::Clock::instance().singleShot(limitMs, this, [this, attempt, limitMs] {
        // The timer is not cancelled when a score comes or a new attempt starts, so both cases are
        // sorted out here.
        if (attempt->settled || attempt != m_attempt)
            return;
        attempt->settled = true;
        followReadingLog(QStringLiteral("评测超时: %1 秒内未收到评分").arg(limitMs / 1000), LogLevel::warn);
        evaluationResult.set(FollowReadingResult::failure(timeoutMessage));
        isEvaluating.set(false);
    });
}

void WordFollowReadingState::_onListenerReplaced()
{
    // The next score goes to whoever started last; this attempt will never hear its own.
    followReadingLog(QStringLiteral("评测已被新的跟读接管，恢复空闲"));
    _cancelClock();
    isRecording.set(false);
    isEvaluating.set(false);
}
