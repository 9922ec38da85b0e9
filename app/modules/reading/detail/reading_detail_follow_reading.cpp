// Follow reading of a paragraph: the dialog, the recording, the score and its saving.
#include "modules/reading/detail/reading_detail_controller.h"

#include "base/failure_text.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "global/services/follow_reading_api.h"
#include "global/services/speech_eval_plugin.h"
#include "global/services/tts/tts_audio_player.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/learning/follow_reading_dialog.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

// ---- Follow reading ----

QCoro::Task<> ReadingDetailController::_initFollowReadingSDK()
{
    // The coroutine can outlive the controller while it is suspended. This QPointer turns null
    // when the controller is destroyed, so members are touched after a wait only once it has been
    // checked.
    QPointer<ReadingDetailController> self(this);
    std::optional<QString> failure;
    try {
        auto ready = [self] {
            if (self)
                self->isSdkInitialized.set(true);
        };
        // A failed start leaves isSdkInitialized false, and startRecording then refuses with a
        // toast. The lambda needs no capture because logTag is static.
        auto failed = [] { LogUtils::printLog(logTag, QStringLiteral("SDK初始化失败"), {}, LogLevel::warn); };
        auto starting = SpeechEvalPlugin::instance().ensureEngine(this, ready, failed);
        co_await std::move(starting);
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    // Logging uses only static members and locals, so this needs no check that the controller
    // still exists.
    if (failure)
        LogUtils::printLog(logTag, QStringLiteral("初始化SDK失败: ") + *failure, {}, LogLevel::warn);
}

// Runs the whole life of one follow-reading session: remember the text, show the dialog, wait
// until it has closed, then clear the recording state. The paragraph index is not used. Without a
// current window no dialog appears and the clean-up still runs.
QCoro::Task<> ReadingDetailController::startFollowReading(int, QString text)
{
    QPointer<ReadingDetailController> self(this);
    std::optional<QString> failure;
    try {
        // startRecording takes this as the sentence to score and _scoreAndSave stores it with the
        // record; _cleanupRecording clears it again.
        refText = text;
        if (fw::AppWindow *window = fw::AppWindow::current()) {
            // The dialog's buttons call back into this controller through guarded lambdas, since a
            // click may come after the controller has gone. The recording state reaches the dialog
            // through the observables passed at the end.
            auto *dialog = new FollowReadingDialog(
                text,
                [self] {
                    if (self)
                        fw::fireAndForget(self->startRecording(), QStringLiteral("FollowReadingDialog.start"));
                },
                [self] {
                    if (self)
                        fw::fireAndForget(self->stopRecording(), QStringLiteral("FollowReadingDialog.stop"));
                },
                [self] {
                    if (self)
                        fw::fireAndForget(self->playRecording(), QStringLiteral("FollowReadingDialog.playRecording"));
                },
                [self, text] {
                    if (self)
                        fw::fireAndForget(
                            self->readParagraph(text), QStringLiteral("FollowReadingDialog.playOriginal"));
                },
                isRecording, recordingDuration, recordingPath, evaluationResult, isEvaluating, this);
            m_followDialog = dialog;
            auto presenting = FollowReadingDialog::present(window, dialog);
            co_await std::move(presenting);
        }
    } catch (...) {
        // The failure is carried out of the handler as text because C++ forbids co_await inside a
        // catch block, and the clean-up below has to be awaited.
        failure = fw::describeException(std::current_exception());
    }
    if (!self || closed())
        co_return;
    if (failure) {
        LogUtils::printLog(logTag, QStringLiteral("打开跟读对话框失败: ") + *failure, {}, LogLevel::error);
        ToastUtils::showError(QStringLiteral("打开跟读对话框失败"));
    }
    auto cleaning = _cleanupRecording();
    co_await std::move(cleaning);
}

// Starts one scored attempt. On success it returns with isRecording and isEvaluating still set:
// stopRecording ends the first, the arriving score ends the second. Calls during a running
// recording do nothing.
QCoro::Task<> ReadingDetailController::startRecording()
{
    QPointer<ReadingDetailController> self(this);
    if (!isSdkInitialized()) {
        ToastUtils::showError(QStringLiteral("SDK未初始化，请稍后再试"));
        co_return;
    }
    if (isRecording())
        co_return;
    // The read-aloud has to end before the recording begins. The stop is a wait, so the page may
    // have closed by the time it returns.
    if (isPlaying()) {
        auto stopping = stopAudio();
        co_await std::move(stopping);
        if (!self || closed())
            co_return;
    }
    evaluationResult.set(std::nullopt);
    // Evaluation counts as running from the start of the recording, not from its stop, because the
    // score may arrive at any moment after this.
    isEvaluating.set(true);
    isRecording.set(true);
    recordingDuration.set(0);
    _startRecordingClock();
    // The number is taken after the last wait before the engine starts, and both callbacks keep
    // it. Whoever moves m_recordAttempt on thereby cuts this attempt off.
    const quint64 attempt = ++m_recordAttempt;
    OnRecordListener listener;
    // The score comes from the engine, whenever it likes: one for a closed dialog, a newer
    // attempt or a closed page is dropped.
    listener.onScore = [self, attempt](const QString &resultText) {
        if (!self || self->closed() || attempt != self->m_recordAttempt) {
            LogUtils::printLog(logTag, QStringLiteral("评测已结束，忽略迟到的评分"));
            return;
        }
        self->_handleFollowReadingResult(resultText);
    };
    // The engine has passed to another recording. Moving the attempt on first makes a late score
    // of this one fail the check in onScore; then the clock and both flags are reset.
    listener.onReplaced = [self, attempt] {
        if (!self || attempt != self->m_recordAttempt)
            return;
        ++self->m_recordAttempt;
        self->_cancelRecordingClock();
        self->isRecording.set(false);
        self->isEvaluating.set(false);
    };
    std::optional<QString> failure;
    try {
        const KYRecordSetting setting
            = KYRecordSetting::of(refText.value_or(QString()), QStringLiteral("sent.eval.ru"));
        co_await SpeechEvalPlugin::instance().start(setting, listener);
        if (self)
            LogUtils::printLog(logTag, QStringLiteral("开始跟读评测"));
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!failure || !self)
        co_return;
    LogUtils::printLog(logTag, QStringLiteral("启动评测失败: ") + *failure, {}, LogLevel::warn);
    // If the attempt was replaced or cleaned up while the engine was starting, the flags and the
    // clock may already belong to a newer one, so they are left alone.
    if (attempt != m_recordAttempt)
        co_return;
    ToastUtils::showError(QStringLiteral("启动评测失败"));
    _cancelRecordingClock();
    isRecording.set(false);
    isEvaluating.set(false);
}

QCoro::Task<std::optional<QString>> ReadingDetailController::stopRecording()
{
    QPointer<ReadingDetailController> self(this);
    // The clock stops before the engine is awaited, so the shown duration does not grow while the
    // stop is under way.
    _cancelRecordingClock();
    if (!isRecording())
        co_return std::nullopt;
    std::optional<QString> failure;
    try {
        co_await SpeechEvalPlugin::instance().stop();
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!self)
        co_return std::nullopt;
    // Recording ends whether or not the engine stopped properly. The attempt number stays as it
    // is, so the score that follows a stop is still accepted.
    isRecording.set(false);
    if (!failure) {
        // isEvaluating stays set here, as the score is still to come; _scoreAndSave clears it.
        LogUtils::printLog(logTag, QStringLiteral("停止评测"));
        co_return QStringLiteral("stopped");
    }
    LogUtils::printLog(logTag, QStringLiteral("停止评测失败: ") + *failure, {}, LogLevel::warn);
    ToastUtils::showError(QStringLiteral("停止评测失败"));
    isEvaluating.set(false);
    co_return std::nullopt;
}

QCoro::Task<> ReadingDetailController::playRecording()
{
    // A copy, so a clean-up that resets recordingPath during the playback wait cannot affect this
    // call.
    const std::optional<QString> path = recordingPath();
    if (!path || path->isEmpty()) {
        ToastUtils::showError(QStringLiteral("没有录音文件"));
        co_return;
    }
    if (!QFileInfo(*path).isFile()) {
        ToastUtils::showError(QStringLiteral("录音文件不存在"));
        co_return;
    }
    std::optional<QString> failure;
    try {
        QPointer<TtsAudioPlayer> player = _player();
        if (!player)
            throw std::runtime_error("播放器未初始化");
        const QString file = *path;
        auto playing = player->playAudio(file);
        // A false result is turned into an exception so that it shares the failure path of a
        // missing player and of a throwing one.
        const bool started = co_await std::move(playing);
        if (!started)
            throw std::runtime_error("无法播放");
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (failure) {
        LogUtils::printLog(logTag, QStringLiteral("播放录音失败: ") + *failure, {}, LogLevel::warn);
        ToastUtils::showError(QStringLiteral("播放录音失败"));
        co_return;
    }
    ToastUtils::showInfo(QStringLiteral("正在播放录音"));
}

// Called from onScore right after its attempt check, so the current number is the one this score
// belongs to. The work goes on in the background because the listener cannot wait.
void ReadingDetailController::_handleFollowReadingResult(QString resultText)
{
    fw::fireAndForget(_scoreAndSave(std::move(resultText), m_recordAttempt),
        QStringLiteral("ReadingDetailController._handleFollowReadingResult"));
}

// Publishes the score first and saves it afterwards, so the learner sees it without waiting for
// the save. `published` records how far it got: a failure before it means an unreadable result,
// one after it a failed save.
QCoro::Task<> ReadingDetailController::_scoreAndSave(QString resultText, quint64 attempt)
{
    QPointer<ReadingDetailController> self(this);
    std::optional<QString> failure;
    QString reason;
    bool published = false;
    try {
        FollowReadingResult result = FollowReadingResult::fromScoreText(resultText, FollowReadingResult::Scores::all);
        evaluationResult.set(result);
        published = true;
        // Without an overall score or a reference text nothing is saved, but the result stays on
        // show and the evaluation still ends below.
        if (result.overall && refText) {
            FollowReadingSaveExtras extras;
            extras.fluencyScore = result.fluency;
            extras.completenessScore = result.completeness;
            extras.prosodyScore = result.prosody;
            extras.learningMode = QStringLiteral("reading");
            auto saving
                = FollowReadingApi::instance().saveRecord(*refText, *result.overall, result.pronunciation, extras);
            const ApiResponse<Json> reply = co_await std::move(saving);
            if (!self)
                co_return;
            // A dialog closed (or a new attempt begun) while the save was on its way keeps the
            // save, but its score is no longer on show: no toast for it.
            const bool current = !closed() && attempt == m_recordAttempt;
            if (reply.isOk() || reply.success.value_or(false)) {
                if (current)
                    ToastUtils::showSuccess(QStringLiteral("评测完成，得分: ")
                        + QString::number(FollowReadingResult::points(result.overall)));
            } else {
                // Its own key: the stop's line just before would otherwise throttle it away.
                LogUtils::printLog(logTag, QStringLiteral("保存跟读记录失败: ") + reply.message.value_or(QString()),
                    QStringLiteral("saveRecord"), LogLevel::warn);
            }
        }
    } catch (...) {
        // Both texts are taken here because std::current_exception is empty once the handler has
        // been left.
        failure = fw::describeException(std::current_exception());
        reason = FailureText::forError(std::current_exception());
    }
    // A superseded attempt must not clear isEvaluating, which may now belong to a newer recording.
    if (!self || closed() || attempt != m_recordAttempt)
        co_return;
    if (failure) {
        LogUtils::printLog(logTag, QStringLiteral("处理评测结果失败: ") + *failure, {}, LogLevel::warn);
        // The scores were valid: a failed save keeps them on show.
        if (!published)
            evaluationResult.set(FollowReadingResult::failure(QStringLiteral("解析结果失败: ") + reason));
    }
    isEvaluating.set(false);
}

QCoro::Task<> ReadingDetailController::_cleanupRecording()
{
    QPointer<ReadingDetailController> self(this);
    _cancelRecordingClock();
    // Moved on before the stop is awaited, so a score delivered during that wait is already stale
    // and cannot refill the state being cleared.
    ++m_recordAttempt;
    std::optional<QString> failure;
    try {
        if (isRecording())
            co_await SpeechEvalPlugin::instance().stop();
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (failure)
        LogUtils::printLog(logTag, QStringLiteral("清理录音资源失败: ") + *failure, {}, LogLevel::warn);
    if (!self)
        co_return;
    // Until this point isRecording remains true during the stop, which makes startRecording return
    // at once instead of starting an attempt that the resets below would wipe.
    isRecording.set(false);
    recordingDuration.set(0);
    recordingPath.set(std::nullopt);
    refText.reset();
    evaluationResult.set(std::nullopt);
    isEvaluating.set(false);
}

void ReadingDetailController::_startRecordingClock()
{
    // The new clock number also disowns any tick still pending from an earlier recording.
    _scheduleRecordingTick(++m_recordingClock, fw::Clock::instance().nowMs(), 1);
}

void ReadingDetailController::_scheduleRecordingTick(quint64 clock, qint64 startMs, int tick)
{
    // Each tick is due on its whole second after the start, so late ticks do not add up.
    const qint64 due = startMs + qint64(tick) * recordingTickMs - fw::Clock::instance().nowMs();
    // With a start at 10,000 ms, tick 3 is due at 13,000; if tick 2 ran at 12,040 the delay is 960
    // ms. When the due time has already passed, the delay is 0 rather than negative, and the count
    // catches up second by second.
    fw::Clock::instance().singleShot(std::max<qint64>(0, due), this, [this, clock, startMs, tick] {
        if (clock != m_recordingClock || closed())
            return;
        recordingDuration.set(tick);
        _scheduleRecordingTick(clock, startMs, tick + 1);
    });
}

// No timer is stopped: a pending tick finds another clock number, returns and schedules no
// successor.
void ReadingDetailController::_cancelRecordingClock()
{
    ++m_recordingClock;
}
