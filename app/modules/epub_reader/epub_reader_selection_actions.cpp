// What the reader does with a tapped word or a selected passage: look up, translate, check,
// read aloud, follow reading with a score, and notes.
#include "modules/epub_reader/epub_reader_view_controller.h"

#include "base/failure_text.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "global/services/follow_reading_api.h"
#include "global/services/speech_eval_plugin.h"
#include "global/services/speech_playback.h"
#include "modules/epub_reader/widgets/epub_reader_note_editor_dialog.h"
#include "modules/epub_reader/widgets/epub_reader_tool_sheets.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/learning/follow_reading_dialog.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QPointer>

#include <algorithm>

namespace {

// Turns a word or passage into speech, lookups, scored recordings and saved notes. Slow work runs
// in coroutines, which hold a QPointer to the controller and recheck it after an await before
// touching members. Counters such as m_ttsRun, m_recordingClock and m_recordAttempt are raised to
// disown older work: a callback or resumed coroutine that finds its number out of date leaves the
// state alone. Follow reading goes from the dialog to the recording, then to the score callback
// and the saved record, and ends in a cleanup. Failures are logged with details and mostly shown
// to the learner as a short toast.
void log(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(EpubReaderViewController::tag, message, {}, level);
}

// Reports a failure twice, as an error line in the log and through the error stack printer, both
// marked with the controller's tag.
void logError(const QString &message)
{
    log(message, LogLevel::error);
    LogUtils::printErrorStack(EpubReaderViewController::tag + QStringLiteral(": ") + message, {});
}

QString describe(std::exception_ptr error)
{
    return fw::describeException(std::move(error));
}

} // namespace

// Falls back to the current chapter when the index is outside the page list, so an index of -1, or
// one left over from a longer list, does not read past the end.
int EpubReaderViewController::chapterOfPage(int pageIndex) const
{
    if (pageIndex >= 0 && pageIndex < pages.size())
        return pages()[pageIndex].chapterIndex;
    return currentChapterIndex();
}

// Action 1 opens the translation and action 2 the dictionary. With another value the tap does
// nothing and the guard stays down.
void EpubReaderViewController::handleWordClick(const QString &word)
{
    const int action = clickWordAction();
    if (action != 1 && action != 2)
        return;
    // The guard goes up before a drawer opens and comes down after wordTapGuardMs. Each tap takes
    // a new run number, so the timer of an earlier tap cannot lower the guard early: if taps 1 and
    // 2 come close together, timer 1 finds m_wordTapRun at 2 and does nothing, and timer 2 lowers
    // it.
    wordTapGuard = true;
    const quint64 run = ++m_wordTapRun;
    fw::Clock::instance().singleShot(wordTapGuardMs, this, [this, run] {
        if (run == m_wordTapRun)
            wordTapGuard = false;
    });
    if (action == 1)
        openTranslateDrawer(word);
    else
        openDictionaryDrawer(word);
}

void EpubReaderViewController::openDictionaryDrawer(const QString &word)
{
    try {
        // The selection is dropped first, so it is gone by the time the lookup sheet opens.
        clearSelection();
        wordQueryBottomSheetManager().openWordQueryBottomSheet(word);
    } catch (const std::exception &e) {
        logError(QStringLiteral("打开查词抽屉失败: ") + QString::fromUtf8(e.what()));
        ToastUtils::showError(QStringLiteral("打开查词功能失败"));
    }
}

void EpubReaderViewController::openTranslateDrawer(const QString &text)
{
    // Text of nothing but spaces counts as no selection. The sheet still gets the text untrimmed.
    if (text.trimmed().isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请先选择要翻译的文本"));
        return;
    }
    try {
        EpubReaderTranslateBottomSheet::show(text);
    } catch (const std::exception &e) {
        logError(QStringLiteral("打开翻译抽屉失败: ") + QString::fromUtf8(e.what()));
        ToastUtils::showError(QStringLiteral("打开翻译功能失败"));
    }
}

void EpubReaderViewController::openTextCheckDrawer(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请先选择要检查的文本"));
        return;
    }
    try {
        EpubReaderTextCheckBottomSheet::show(text);
    } catch (const std::exception &e) {
        logError(QStringLiteral("打开语法检查抽屉失败: ") + QString::fromUtf8(e.what()));
        ToastUtils::showError(QStringLiteral("打开语法检查功能失败"));
    }
}

// One character from U+4E00 to U+9FFF is enough for Chinese, even inside Russian text. Everything
// else is taken as Russian, including Latin letters, digits and an empty string.
QString EpubReaderViewController::_detectLanguage(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return QStringLiteral("zh");
    return QStringLiteral("ru");
}

// Allows 100 ms per character, held between 1 and 60 seconds: 5 characters give 500 and are raised
// to 1000, 50 give 5000, and 700 give 70000 and are cut to 60000. The product is formed in 64
// bits, so a long text cannot overflow it.
qint64 EpubReaderViewController::ttsWaitLimitMs(int length)
{
    return std::clamp<qint64>(qint64(length) * 100, 1000, 60000);
}

// Clears the speaking flag and both ranges together, so no highlight outlives the speech. It does
// not stop the playback or raise m_ttsRun; callers see to that themselves.
void EpubReaderViewController::_resetTtsState()
{
    isSpeaking.set(false);
    ttsChapterStart = 0;
    ttsChapterEnd = 0;
    ttsHighlightStart.set(0);
    ttsHighlightEnd.set(0);
}

QCoro::Task<> EpubReaderViewController::speakSelectedText(QString text)
{
    // The controller can be destroyed while this coroutine is suspended. The QPointer then turns
    // null, and the checks after each await return before a member is used.
    QPointer<EpubReaderViewController> self = this;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请先选择要朗读的文本"));
        co_return;
    }
    // The page draws the passage as it lies in the chapter: the selection it came from.
    const int chapterStart = std::min(selectionStart(), selectionEnd());
    // The ends are ordered because a selection may run backwards: 40 to 25 becomes 25 to 40. Both
    // are read before the first await, so a later change of selection does not move the highlight
    // of this passage.
    const int chapterEnd = std::max(selectionStart(), selectionEnd());
    // The chapter range is used only if the spoken text is what is selected now. Text from
    // elsewhere gets the range 0 to 0, since its place in the chapter is not known here.
    const bool fromSelection = chapterStart != chapterEnd && selectedText().trimmed() == trimmed;
    std::exception_ptr error;
    try {
        if (!m_speech)
            throw std::runtime_error("朗读服务不可用");
        // The local shared_ptr keeps the playback object alive across the awaits, even if m_speech
        // is replaced or the controller goes away.
        const std::shared_ptr<SpeechPlayback> speech = m_speech;
        if (isSpeaking()) {
            // Raised before the stop, so the completion wait of the old passage finds its number
            // out of date and does not reset the state of the new one.
            ++m_ttsRun;
            co_await speech->stop();
            if (!self)
                co_return;
            _resetTtsState();
        }
        // The flag keeps a second request from stacking another sheet on the open one. It stays
        // set until resetTtsBottomSheetState is called.
        if (fw::AppWindow::current() && !ttsSheetOpen) {
            ttsSheetOpen = true;
            EpubReaderTtsBottomSheet::show(trimmed);
        }
        // Marks this request as the latest. If it gets run 5 and stopTts raises the counter to 6
        // while speak is pending, the check below ends it without a toast or a highlight.
        const quint64 run = ++m_ttsRun;
        const bool started = co_await speech->speak(trimmed, _detectLanguage(trimmed), std::nullopt);
        if (!self || run != m_ttsRun)
            co_return;
        if (started) {
            ttsChapterStart = fromSelection ? chapterStart : 0;
            ttsChapterEnd = fromSelection ? chapterEnd : 0;
            ttsHighlightStart.set(0);
            // These offsets count within the trimmed text, not the chapter, and cover the whole
            // passage at once. ttsChapterStart and ttsChapterEnd hold its place in the chapter.
            ttsHighlightEnd.set(int(trimmed.size()));
            isSpeaking.set(true);
            ToastUtils::showSuccess(QStringLiteral("开始朗读"));
            // The wait is started without awaiting it, so this coroutine can finish while the
            // speech goes on. It resets the state when the passage ends.
            fw::fireAndForget(
                _waitForTtsCompletion(int(trimmed.size())), tag + QStringLiteral("._waitForTtsCompletion"));
        } else {
            ToastUtils::showError(QStringLiteral("朗读失败"));
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || !error)
        co_return;
    logError(QStringLiteral("朗读失败: ") + describe(error));
    ToastUtils::showError(QStringLiteral("朗读失败"));
    _resetTtsState();
}

QCoro::Task<> EpubReaderViewController::_waitForTtsCompletion(int spokenLength)
{
    QPointer<EpubReaderViewController> self = this;
    // A QCoro task runs at once up to its first suspension, so this reads the run of the passage
    // just started, before another request can raise it.
    const quint64 run = m_ttsRun;
    std::exception_ptr error;
    try {
        const std::shared_ptr<SpeechPlayback> speech = m_speech;
        if (speech)
            co_await speech->waitForCompletion(ttsWaitLimitMs(spokenLength));
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || run != m_ttsRun)
        co_return;
    // A failed wait is only logged, and the state is reset all the same, so the page does not stay
    // in the speaking state.
    if (error)
        log(QStringLiteral("等待TTS完成失败: ") + describe(error), LogLevel::warn);
    _resetTtsState();
}

QCoro::Task<> EpubReaderViewController::stopTts()
{
    QPointer<EpubReaderViewController> self = this;
    // Raised before the stop is awaited, so a speak call still pending, or a completion wait
    // released by the stop, sees that it is out of date and leaves the state to this method.
    ++m_ttsRun;
    std::exception_ptr error;
    try {
        const std::shared_ptr<SpeechPlayback> speech = m_speech;
        if (speech)
            co_await speech->stop();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        logError(QStringLiteral("停止朗读失败: ") + describe(error));
        ToastUtils::showError(QStringLiteral("停止朗读失败"));
        co_return;
    }
    _resetTtsState();
    ToastUtils::showSuccess(QStringLiteral("已停止朗读"));
}

void EpubReaderViewController::resetTtsBottomSheetState()
{
    ttsSheetOpen = false;
}

// Prepares the scoring engine. isEngineReady turns true only in the ready callback, and
// startFollowReadingRecording refuses to record until then. A failure is logged without a toast.
QCoro::Task<> EpubReaderViewController::_initFollowReadingSDK()
{
    QPointer<EpubReaderViewController> self = this;
    std::exception_ptr error;
    try {
        auto ready = [self] {
            if (!self)
                return;
            self->isEngineReady.set(true);
            log(QStringLiteral("跟读SDK初始化成功"));
        };
        auto failed = [] { log(QStringLiteral("跟读SDK初始化失败"), LogLevel::warn); };
        auto starting = SpeechEvalPlugin::instance().ensureEngine(this, ready, failed);
        co_await std::move(starting);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        log(QStringLiteral("初始化跟读SDK失败: ") + describe(error), LogLevel::warn);
}

QCoro::Task<> EpubReaderViewController::openFollowReadingDialog(QString text)
{
    QPointer<EpubReaderViewController> self = this;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        ToastUtils::showWarning(QStringLiteral("请先选择要跟读的文本"));
        co_return;
    }
    // Kept for the whole dialog: the recording is scored against this text and the result is saved
    // under it. _cleanupFollowReading clears it.
    followReadingText = trimmed;
    // The exception is stored instead of handled in the catch block because C++ does not allow
    // co_await inside a handler, and the cleanup below must be awaited after a failure too.
    std::exception_ptr error;
    try {
        fw::AppWindow *window = fw::AppWindow::current();
        if (!window)
            throw std::runtime_error("没有可用的窗口");
        // The dialog is handed the controller's observable state and four callbacks. Each callback
        // checks self first, since the controller may be gone when a button is pressed.
        auto *dialog = new FollowReadingDialog(
            trimmed,
            [self] {
                if (self)
                    fw::fireAndForget(self->startFollowReadingRecording(), tag + QStringLiteral(".startRecording"));
            },
            [self] {
                if (self)
                    fw::fireAndForget(self->stopFollowReadingRecording(), tag + QStringLiteral(".stopRecording"));
            },
            [self] {
                if (self)
                    self->playFollowReadingRecording();
            },
            [self, trimmed] {
                if (self)
                    fw::fireAndForget(self->_playFollowReadingOriginal(trimmed), tag + QStringLiteral(".playOriginal"));
            },
            isRecording, recordingDuration, recordingPath, followReadingResult, isEvaluating, this);
        auto presenting = FollowReadingDialog::present(window, dialog);
        co_await std::move(presenting);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        logError(QStringLiteral("打开跟读对话框失败: ") + describe(error));
        ToastUtils::showError(QStringLiteral("打开跟读功能失败"));
    }
    // Runs after a normal close as well as after a failed opening, so a recording still in
    // progress is stopped and the next dialog starts from empty state.
    co_await _cleanupFollowReading();
}

void EpubReaderViewController::_startRecordingClock()
{
    // The new number retires the ticks of an earlier clock, so two chains never write
    // recordingDuration together.
    const quint64 clock = ++m_recordingClock;
    const qint64 startMs = fw::Clock::instance().nowMs();
    // Each tick is due on its whole second after the start, so late ticks do not add up.
    auto schedule = std::make_shared<std::function<void(int)>>();
    *schedule = [this, clock, startMs, weak = std::weak_ptr<std::function<void(int)>>(schedule)](int tick) {
        // With T for recordingTickMs, a tick 1 that fires 30 ms late leaves T - 30 ms until tick
        // 2. If the due time has already passed, the delay is held at 0.
        const qint64 due = startMs + qint64(tick) * recordingTickMs - fw::Clock::instance().nowMs();
        // The function holds only a weak pointer to itself, as a shared one would form a cycle and
        // never be freed. The pending timer carries the strong pointer, which keeps the function
        // alive until the next tick. Once a tick finds the clock cancelled, nothing schedules
        // further and the function is released.
        auto next = weak.lock();
        fw::Clock::instance().singleShot(std::max<qint64>(0, due), this, [this, clock, tick, next] {
            if (clock != m_recordingClock || !next)
                return;
            recordingDuration.set(tick);
            (*next)(tick + 1);
        });
    };
    (*schedule)(1);
}

// Pending timers are not removed. They still fire, find another number and end without writing the
// duration.
void EpubReaderViewController::_cancelRecordingClock()
{
    ++m_recordingClock;
}

QCoro::Task<> EpubReaderViewController::startFollowReadingRecording()
{
    QPointer<EpubReaderViewController> self = this;
    if (!isEngineReady()) {
        ToastUtils::showError(QStringLiteral("SDK未初始化，请稍后再试"));
        co_return;
    }
    // The speech is stopped before recording begins, and its run is retired so that its completion
    // wait does not reset anything later.
    if (isSpeaking()) {
        ++m_ttsRun;
        if (const std::shared_ptr<SpeechPlayback> speech = m_speech)
            co_await speech->stop();
        if (!self)
            co_return;
        _resetTtsState();
    }
    // The old result is cleared and the flags are set before the engine is asked to start, so the
    // dialog changes at once. If the start fails, the end of this method takes the flags back.
    followReadingResult.set(std::nullopt);
    isEvaluating.set(true);
    isRecording.set(true);
    recordingDuration.set(0);
    _startRecordingClock();
    // Taken before the listener is built, so both callbacks carry the number of this attempt and
    // those of earlier attempts fall silent.
    const quint64 attempt = ++m_recordAttempt;
    OnRecordListener listener;
    listener.onScore = [self, attempt](const QString &json) {
        // A score of a closed dialog or an older attempt is not shown.
        if (!self || attempt != self->m_recordAttempt)
            return;
        fw::fireAndForget(self->_handleFollowReadingResult(json), tag + QStringLiteral("._handleFollowReadingResult"));
    };
    // Handles a recording that was replaced: the clock stops and both flags drop, as no score is
    // awaited for it any more.
    listener.onReplaced = [self, attempt] {
        if (!self || attempt != self->m_recordAttempt)
            return;
        self->_cancelRecordingClock();
        self->isRecording.set(false);
        self->isEvaluating.set(false);
    };
    std::exception_ptr error;
    try {
        const KYRecordSetting setting
            = KYRecordSetting::of(followReadingText.value_or(QString()), QStringLiteral("sent.eval.ru"));
        co_await SpeechEvalPlugin::instance().start(setting, listener);
        log(QStringLiteral("开始跟读评测"));
    } catch (...) {
        error = std::current_exception();
    }
    // A start that fails late must not clear the flags of a newer attempt, or of a dialog whose
    // cleanup has already raised the counter.
    if (!self || !error || attempt != m_recordAttempt)
        co_return;
    logError(QStringLiteral("启动跟读评测失败: ") + describe(error));
    ToastUtils::showError(QStringLiteral("启动评测失败"));
    _cancelRecordingClock();
    isRecording.set(false);
    isEvaluating.set(false);
}

QCoro::Task<std::optional<QString>> EpubReaderViewController::stopFollowReadingRecording()
{
    QPointer<EpubReaderViewController> self = this;
    // The clock stops before anything else, so the shown duration does not grow while the engine
    // is stopping.
    _cancelRecordingClock();
    if (!isRecording())
        co_return std::nullopt;
    std::exception_ptr error;
    try {
        co_await SpeechEvalPlugin::instance().stop();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    // On success isEvaluating stays true, because the score comes later through onScore and
    // _handleFollowReadingResult clears it. On failure it is cleared below, as the evaluation is
    // given up.
    isRecording.set(false);
    if (!error) {
        log(QStringLiteral("停止跟读评测"));
        co_return QStringLiteral("stopped");
    }
    logError(QStringLiteral("停止跟读评测失败: ") + describe(error));
    ToastUtils::showError(QStringLiteral("停止评测失败"));
    isEvaluating.set(false);
    co_return std::nullopt;
}

void EpubReaderViewController::playFollowReadingRecording()
{
    // The reader records no file of its own.
    if (recordingPath())
        ToastUtils::showInfo(QStringLiteral("播放录音功能开发中"));
}

QCoro::Task<> EpubReaderViewController::_playFollowReadingOriginal(QString text)
{
    std::exception_ptr error;
    try {
        const std::shared_ptr<SpeechPlayback> speech = m_speech;
        if (!speech)
            throw std::runtime_error("朗读服务不可用");
        co_await speech->speak(text, _detectLanguage(text), std::nullopt);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        logError(QStringLiteral("播放原文失败: ") + describe(error));
        ToastUtils::showError(QStringLiteral("播放原文失败"));
    }
}

// Shows the parsed score first and saves it afterwards, so the learner does not wait for the save.
// Parsing and saving share one try block.
QCoro::Task<> EpubReaderViewController::_handleFollowReadingResult(QString json)
{
    QPointer<EpubReaderViewController> self = this;
    std::optional<QString> failure;
    QString reason;
    try {
        const FollowReadingResult result = FollowReadingResult::fromScoreText(json, FollowReadingResult::Scores::all);
        followReadingResult.set(result);
        isEvaluating.set(false);
        // Without an overall score there is nothing to save, and without the text the dialog has
        // already been cleaned up. In both cases the parsed result is still set, but no toast
        // appears.
        if (result.overall && followReadingText) {
            FollowReadingSaveExtras extras;
            extras.fluencyScore = result.fluency;
            extras.completenessScore = result.completeness;
            extras.prosodyScore = result.prosody;
            extras.learningMode = QStringLiteral("epub_reader");
            auto saving = FollowReadingApi::instance().saveRecord(
                *followReadingText, *result.overall, result.pronunciation, extras);
            co_await std::move(saving);
            if (!self)
                co_return;
            // The score is cut, not rounded: 87.9 is shown as 87. The record keeps the full value.
            ToastUtils::showSuccess(
                QStringLiteral("评测完成，得分: ") + QString::number(int(std::trunc(*result.overall))));
        }
    } catch (...) {
        failure = describe(std::current_exception());
        reason = FailureText::forError(std::current_exception());
    }
    if (!self || !failure)
        co_return;
    log(QStringLiteral("处理跟读评测结果失败: ") + *failure, LogLevel::warn);
    followReadingResult.set(FollowReadingResult::failure(QStringLiteral("解析结果失败: ") + reason));
    isEvaluating.set(false);
}

QCoro::Task<> EpubReaderViewController::_cleanupFollowReading()
{
    QPointer<EpubReaderViewController> self = this;
    // The clock and the attempt are retired before the await, so neither a tick nor a late score
    // can write into state that is about to be cleared.
    _cancelRecordingClock();
    ++m_recordAttempt;
    std::exception_ptr error;
    try {
        if (isRecording()) {
            co_await SpeechEvalPlugin::instance().stop();
            if (self)
                isRecording.set(false);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        log(QStringLiteral("清理跟读资源失败: ") + describe(error), LogLevel::warn);
    if (!self)
        co_return;
    // The reset runs whether or not the stop failed, so the flags cannot stay set after the
    // dialog.
    isRecording.set(false);
    followReadingResult.set(std::nullopt);
    isEvaluating.set(false);
    recordingPath.set(std::nullopt);
    recordingDuration.set(0);
    followReadingText.reset();
}

QCoro::Task<std::optional<QVariantMap>> EpubReaderViewController::_showNoteEditDialog(QString selectedText)
{
    auto showing = EpubReaderNoteEditorDialog::show(selectedText);
    co_return co_await std::move(showing);
}

// Asks for the note's content and colour, then saves it. A negative chapterIndex stands for the
// current chapter.
QCoro::Task<> EpubReaderViewController::createNote(QString selectedText, int start, int end, int chapterIndex)
{
    QPointer<EpubReaderViewController> self = this;
    std::exception_ptr error;
    try {
        EpubNoteService service;
        const QString id = service.generateNoteId();
        // Time and chapter are taken before the dialog opens, so turning to another chapter while
        // it is open does not move the note.
        const QDateTime now = fw::Clock::instance().now();
        const int chapter = chapterIndex >= 0 ? chapterIndex : currentChapterIndex();
        const std::optional<QVariantMap> answer = co_await _showNoteEditDialog(selectedText);
        // An empty answer means no note is made. The selection is left as it was.
        if (!self || !answer)
            co_return;
        EpubNoteModel note;
        note.id = id;
        note.bookId = book().id;
        note.chapterIndex = chapter;
        note.selectedText = selectedText;
        note.noteContent = answer->value(QStringLiteral("content")).toString();
        // The order of start and end does not matter: 40 and 25 give position 25 and length 15.
        note.startPosition = std::min(start, end);
        note.length = std::abs(end - start);
        note.createTime = now;
        note.updateTime = now;
        const QVariant colour = answer->value(QStringLiteral("colorValue"));
        // The model's own colour value stays when the answer carries none.
        if (colour.isValid())
            note.colorValue = colour.toLongLong();
        const bool saved = co_await service.saveNote(note);
        if (!self)
            co_return;
        if (saved) {
            ToastUtils::showSuccess(QStringLiteral("笔记已保存"));
            // The chapter's notes are read again so that the list includes the one just saved.
            co_await loadChapterNotes();
            if (!self)
                co_return;
        } else {
            ToastUtils::showError(QStringLiteral("保存笔记失败"));
        }
        // Reached whether the save succeeded or was refused. An exception skips it and leaves the
        // selection in place.
        clearSelection();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || !error)
        co_return;
    logError(QStringLiteral("创建笔记失败: ") + describe(error));
    ToastUtils::showError(QStringLiteral("创建笔记失败"));
}

QCoro::Task<> EpubReaderViewController::deleteNote(QString noteId)
{
    QPointer<EpubReaderViewController> self = this;
    std::exception_ptr error;
    // Starts as false, so an exception and a refusal by the service end in the same toast below.
    // Only the exception is also logged.
    bool deleted = false;
    try {
        EpubNoteService service;
        deleted = co_await service.deleteNote(noteId);
        if (self && deleted) {
            ToastUtils::showSuccess(QStringLiteral("笔记已删除"));
            co_await loadChapterNotes();
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error)
        logError(QStringLiteral("删除笔记失败: ") + describe(error));
    if (error || !deleted)
        ToastUtils::showError(QStringLiteral("删除笔记失败"));
}
