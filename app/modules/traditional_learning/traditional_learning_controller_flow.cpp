// Answers, moving between questions, slashing, the end of a pass and the completion view's
// actions of the traditional run.
#include "modules/traditional_learning/traditional_learning_controller.h"

#include "base/api/vocabulary_api.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/speech_playback.h"
#include "modules/learning_run/completion/learning_completion_data.h"
#include "modules/learning_run/services/learning_progress_tracker.h"
#include "modules/statistics/milestones/milestone_checker.h"
#include "modules/traditional_learning/services/traditional_learning_audio_preloader.h"
#include "modules/traditional_learning/services/traditional_learning_audio_service.h"
#include "modules/traditional_learning/services/traditional_learning_data_service.h"
#include "modules/traditional_learning/services/traditional_learning_fast_switch_manager.h"
#include "modules/traditional_learning/services/traditional_learning_sentence_service.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/share_poster/share_poster_service.h"

namespace {

// Gives the log lines of this file one shared tag. The level defaults to debug, so callers name
// one only for warnings and errors.
void traditionalFlowLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("TraditionalLearningController"), message, {}, level);
}

} // namespace

// Records a pick without judging it; checkAnswer does the judging. While the verdict of the
// question on screen is showing, further picks are ignored. A verdict left over from another
// question is cleared first, so a quick pick after moving on is not lost.
void TraditionalLearningController::selectAnswer(int index)
{
    if (showResult.value()) {
        if (answerStateIsCurrent())
            return;
        // The previous question's verdict, not cleared yet: the pick is for the question shown.
        _clearAnswerState();
    }
    traditionalFlowLog(QStringLiteral("选择答案: ") + QString::number(index));
    selectedAnswerIndex.set(index);
    // The stamp ties the pick to this question and changes m_answerStamp, so a clear scheduled
    // earlier by _resetQuestionState finds another number and leaves the pick alone.
    _stampAnswerState();
}

// Tells whether the held pick and verdict belong to the question on screen. Index and question are
// both compared because either can change alone: a slash slides a new question into the same
// index, and a wrong-word pass can hold an equal question at another index. If index 3 was
// answered and the learner is now on 4, this is false even while showResult is still true. With
// nothing stamped there is nothing stale, so it is true.
bool TraditionalLearningController::answerStateIsCurrent() const
{
    if (!m_answeredQuestion)
        return true;
    return m_answeredIndex == currentQuestionIndex.value() && currentQuestion() == m_answeredQuestion;
}

// Hides the pick of a question already left, which stays in selectedAnswerIndex until the delayed
// clear runs. An empty result therefore means either no pick or a stale one.
std::optional<int> TraditionalLearningController::currentSelection() const
{
    return answerStateIsCurrent() ? selectedAnswerIndex.value() : std::nullopt;
}

// Marks the answer state as belonging to the question shown now. The counter is raised here and
// nowhere else in these methods, and is compared only for equality, so each stamp outdates the
// clears that were waiting before it.
void TraditionalLearningController::_stampAnswerState()
{
    m_answeredQuestion = currentQuestion();
    m_answeredIndex = currentQuestionIndex.value();
    ++m_answerStamp;
}

// Clears at once, where _resetQuestionState waits. The index -1 matches no list position. The
// sentence exercise goes too, since it follows from the answer being dropped. The stamp counter
// keeps its value: resetting it could let an old timer match again.
void TraditionalLearningController::_clearAnswerState()
{
    m_answeredQuestion.reset();
    m_answeredIndex = -1;
    selectedAnswerIndex.set(std::nullopt);
    showResult.set(false);
    correctAnswerIndex.set(std::nullopt);
    m_sentenceService->dispose();
}

// Judges the current pick once. showResult blocks a second call, so one verdict records one answer
// and raises the learned count by one. No pick, a stale pick or no current question ends the call
// silently.
void TraditionalLearningController::checkAnswer()
{
    if (showResult.value() || !selectedAnswerIndex.value() || !answerStateIsCurrent())
        return;
    const std::optional<LearningQuestion> q = currentQuestion();
    if (!q)
        return;
    const int c = q->correctIndex();
    const bool right = *selectedAnswerIndex.value() == c;
    // Set before showResult, so that code woken by showResult already finds the index to mark as
    // correct.
    correctAnswerIndex.set(c);
    showResult.set(true);
    // Stamped again although the pick was stamped: a clear scheduled between pick and check
    // carries the pick's stamp and would otherwise wipe this verdict.
    _stampAnswerState();
    m_dataService->recordAnswerResult(q->wordId, right);
    if (LearningProgressTracker *tracker = LearningProgressTracker::to())
        tracker->recordLearnedWord();
    traditionalFlowLog(QStringLiteral("检查答案: 选择=") + QString::number(*selectedAnswerIndex.value())
        + QStringLiteral(", 正确=") + QString::number(c) + QStringLiteral(", 结果=")
        + (right ? QStringLiteral("正确") : QStringLiteral("错误")));
    _startSentenceReconstructionAfterAnswer();
}

// Starts the sentence exercise only when the word data is found and the spelling stage is on;
// otherwise the verdict already showing stands alone. Exceptions end here as a log line, because
// the answer has been recorded by this point and must not appear to have failed.
void TraditionalLearningController::_startSentenceReconstructionAfterAnswer()
{
    try {
        const std::optional<LearningWordData> w = m_dataService->getCurrentWordData(currentQuestionIndex.value());
        if (w && m_dataService->isSpellingStageEnabled()) {
            m_sentenceService->startSentenceReconstruction(*w);
            return;
        }
        traditionalFlowLog(QStringLiteral("跳过句子重组，直接显示结果"));
    } catch (const std::exception &e) {
        traditionalFlowLog(QStringLiteral("启动句子重组练习异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
}

// Schedules the clear instead of doing it now, so the old verdict stays in place for answerClearMs
// after a move; answerStateIsCurrent marks it as stale meanwhile. Example: the last answer left
// stamp 7, and the timer captures 7. If the learner picks on the new question in time, the stamp
// becomes 8 and the timer does nothing.
void TraditionalLearningController::_resetQuestionState()
{
    const quint64 stamp = m_answerStamp;
    fw::Clock::instance().singleShot(answerClearMs, this, [this, stamp] {
        // A pick made on the new question meanwhile is the learner's own: it stays.
        if (!m_closed && stamp == m_answerStamp)
            _clearAnswerState();
    });
}

// Acts on the last tap of a burst. Each accepted tap raises the generation and starts its own
// timer: three quick taps give generations 1, 2 and 3, timers 1 and 2 then find 3 and return, and
// only the third moves on.
void TraditionalLearningController::handleNextFromResult()
{
    if (isProcessingNext.value() || m_endingPass) {
        traditionalFlowLog(QStringLiteral("结果页下一步：正在处理中，忽略重复点击"));
        return;
    }
    const quint64 generation = ++m_nextTimerGeneration;
    fw::Clock::instance().singleShot(nextDebounceMs, this, [this, generation] {
        if (generation != m_nextTimerGeneration || m_closed)
            return;
        // Checked again because the state may have changed during the delay, for example when the
        // pass began to end by another route.
        if (isProcessingNext.value() || m_endingPass) {
            traditionalFlowLog(QStringLiteral("结果页下一步：定时器触发时仍在处理中，跳过"));
            return;
        }
        isProcessingNext.set(true);
        // With ten questions, index 8 still goes to nextQuestion, while index 9 is the last and
        // ends the pass.
        if (currentQuestionIndex.value() < questions.size() - 1)
            fw::fireAndForget(nextQuestion(), QStringLiteral("处理结果页下一步异常"));
        else
            fw::fireAndForget(_completeLearning(), QStringLiteral("处理结果页下一步异常"));
        // The flag is lowered by time, not when the started coroutine finishes. Work that takes
        // longer is held off by m_endingPass and by the isProcessing check in nextQuestion.
        fw::Clock::instance().singleShot(nextDebounceMs, this, [this] { isProcessingNext.set(false); });
    });
}

// Stops the audio, schedules the clearing of the old answer, then moves the index on or ends the
// pass when the last question is reached. Runs do not overlap: a call arriving while isProcessing
// is set returns without moving.
QCoro::Task<> TraditionalLearningController::nextQuestion()
{
    // Comes before the isProcessing check, so that a press refused just below still reaches the
    // fast-switch detection.
    if (m_fastSwitchManager->detectFastSwitch())
        m_fastSwitchManager->markFastSwitchingStart();
    if (m_fastSwitchManager->isProcessing) {
        traditionalFlowLog(QStringLiteral("正在处理下一题，跳过重复操作"));
        co_return;
    }
    if (m_endingPass)
        co_return;
    // The controller can be destroyed while the coroutine is suspended, so self is tested after
    // the waits before a member is touched. m_closed covers a controller that still exists but has
    // been shut. The other coroutines here that use self follow the same order of tests.
    QPointer<TraditionalLearningController> self(this);
    m_fastSwitchManager->markProcessingStart();
    try {
        QCoro::Task<> stop = m_audioService->stopAudio();
        co_await std::move(stop);
        QCoro::Task<> settle = fw::Clock::instance().sleep(50);
        co_await std::move(settle);
        if (!self || m_closed)
            co_return;
        _resetQuestionState();
        // The size is read after the waits, not before them, because a slash finishing meanwhile
        // can shorten the list.
        if (currentQuestionIndex.value() < questions.size() - 1) {
            const int target = currentQuestionIndex.value() + 1;
            currentQuestionIndex.set(target);
            // During fast switching, speech goes through the manager's debounce timer, which
            // receives both the index aimed at and a way to read the live one. Otherwise the audio
            // work starts directly and is not awaited, so playback does not hold up the next move.
            if (m_fastSwitchManager->isFastSwitching) {
                m_fastSwitchManager->setDebounceTimer([this] { return currentQuestionIndex.value(); },
                    [this] {
                        fw::fireAndForget(_handlePendingAudioRequests(),
                            QStringLiteral("TraditionalLearningController._handlePendingAudioRequests"));
                    },
                    target);
            } else {
                fw::fireAndForget(_handlePendingAudioRequests(),
                    QStringLiteral("TraditionalLearningController._handlePendingAudioRequests"));
            }
            traditionalFlowLog(QStringLiteral("进入下一题: ") + QString::number(target + 1) + QStringLiteral("/")
                + QString::number(questions.size()));
        } else {
            fw::fireAndForget(_completeLearning(), QStringLiteral("TraditionalLearningController._completeLearning"));
        }
    } catch (const std::exception &e) {
        traditionalFlowLog(QStringLiteral("下一题处理异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
    if (self)
        m_fastSwitchManager->markProcessingEnd();
}

// Speaks the current question, then starts preloading. Overlapping calls return at once while
// isHandlingAudio is set. The question is read only after the pause: a call begun at index 4
// speaks for index 5 if the learner moves on during the wait.
QCoro::Task<> TraditionalLearningController::_handlePendingAudioRequests()
{
    if (m_fastSwitchManager->isHandlingAudio) {
        traditionalFlowLog(QStringLiteral("正在处理待处理音频请求，跳过重复调用"));
        co_return;
    }
    if (currentQuestionIndex.value() < 0 || currentQuestionIndex.value() >= questions.size())
        co_return;
    QPointer<TraditionalLearningController> self(this);
    m_fastSwitchManager->markHandlingAudioStart();
    try {
        if (m_audioService->autoPlayEnabled()) {
            QCoro::Task<> stop = m_audioService->stopAudio();
            co_await std::move(stop);
            QCoro::Task<> pause = fw::Clock::instance().sleep(100);
            co_await std::move(pause);
            if (!self || m_closed)
                co_return;
            if (const std::optional<LearningQuestion> q = currentQuestion()) {
                QCoro::Task<> play = m_audioService->autoPlayWord(q->spokenWord(), q->spokenLanguage());
                co_await std::move(play);
                if (!self || m_closed)
                    co_return;
            }
            // Not awaited, so the audio-handling flag drops without waiting for the downloads.
            fw::fireAndForget(
                _preloadNextTwoWords(), QStringLiteral("TraditionalLearningController._preloadNextTwoWords"));
        } else {
            traditionalFlowLog(QStringLiteral("自动播放已禁用，跳过播放"));
        }
    } catch (const std::exception &e) {
        traditionalFlowLog(QStringLiteral("处理待处理音频请求异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
    if (self)
        m_fastSwitchManager->markHandlingAudioEnd();
}

// The callbacks hold guarded pointers to the services and never the controller, so they can still
// be called after it is gone. A vanished data service yields an empty list; a vanished manager
// answers that switching is under way and that the generation is invalid. The word list is read
// live on each call, while the start index is fixed here.
QCoro::Task<> TraditionalLearningController::_preloadNextTwoWords()
{
    QPointer<TraditionalLearningFastSwitchManager> manager(m_fastSwitchManager);
    QPointer<TraditionalLearningDataService> data(m_dataService);
    const int generation = m_fastSwitchManager->incrementPreloadGeneration();
    QCoro::Task<> preload = m_audioPreloader->dynamicPreloadWords(
        [data] { return data ? data->learningWords.value() : QList<LearningWordData>(); }, currentQuestionIndex.value(),
        [manager] { return !manager || manager->isFastSwitching; }, generation,
        [manager](int g) { return manager && manager->isPreloadGenerationValid(g); });
    co_await std::move(preload);
}

// Steps back one question. Unlike nextQuestion it clears the answer state at once, before the
// index changes.
QCoro::Task<> TraditionalLearningController::previousQuestion()
{
    if (currentQuestionIndex.value() < 1) {
        ToastUtils::showInfo(QStringLiteral("已经是第一题了"));
        co_return;
    }
    QPointer<TraditionalLearningController> self(this);
    try {
        QCoro::Task<> stop = m_audioService->stopAudio();
        co_await std::move(stop);
        QCoro::Task<> settle = fw::Clock::instance().sleep(50);
        co_await std::move(settle);
        // The lower bound is tested again because calls can overlap during the waits. With two
        // quick calls at index 1, the first moves to 0 and the second stops here instead of
        // reaching -1.
        if (!self || m_closed || currentQuestionIndex.value() < 1)
            co_return;
        // A verdict still held for the question moved from is not this question's result.
        const bool wasShowingResult = showResult.value() && answerStateIsCurrent();
        _clearAnswerState();
        // Takes back the count that checkAnswer added with this verdict. The flag has to be read
        // before the clear above, which lowers showResult.
        if (wasShowingResult) {
            if (LearningProgressTracker *tracker = LearningProgressTracker::to())
                tracker->undoLearnedWord();
        }
        currentQuestionIndex.set(currentQuestionIndex.value() - 1);
        if (const std::optional<LearningWordData> w = m_dataService->getCurrentWordData(currentQuestionIndex.value())) {
            QCoro::Task<> preload = m_audioService->preloadFirstWordImmediately(*w);
            co_await std::move(preload);
            if (!self || m_closed)
                co_return;
        }
        _autoPlayQuestion(currentQuestionIndex.value());
        traditionalFlowLog(QStringLiteral("返回上一题: ") + QString::number(currentQuestionIndex.value() + 1)
            + QStringLiteral("/") + QString::number(questions.size()));
    } catch (const std::exception &e) {
        traditionalFlowLog(QStringLiteral("上一题处理异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
}

// Plays the current word on request without consulting autoPlayEnabled; that setting governs only
// the automatic path in _handlePendingAudioRequests. Failures are logged and do not reach the
// caller.
QCoro::Task<> TraditionalLearningController::playAudio()
{
    const std::optional<LearningQuestion> q = currentQuestion();
    if (!q)
        co_return;
    try {
        QCoro::Task<> play = m_audioService->playWordAudio(q->spokenWord(), q->spokenLanguage());
        co_await std::move(play);
    } catch (const std::exception &e) {
        traditionalFlowLog(QStringLiteral("播放音频异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
}

// Missing word data, a missing sentence and an empty sentence are treated alike: nothing plays and
// nothing is reported.
QCoro::Task<> TraditionalLearningController::playExampleAudio()
{
    const std::optional<LearningWordData> w = m_dataService->getCurrentWordData(currentQuestionIndex.value());
    if (!w || !w->exampleSentence() || w->exampleSentence()->isEmpty())
        co_return;
    try {
        QCoro::Task<> play = m_audioService->playExampleAudio(*w->exampleSentence());
        co_await std::move(play);
    } catch (const std::exception &e) {
        traditionalFlowLog(QStringLiteral("播放例句音频异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
}

// Finds a question again after the list may have changed. The hint wins if it still fits;
// otherwise the nearest equal question is taken. With hint 2 and matches at 0 and 5, the distances
// are 2 and 3, so the result is 0. On a tie the earlier one stays, because the comparison is
// strict. No match gives -1.
int TraditionalLearningController::_indexOfQuestion(const LearningQuestion &question, int hint) const
{
    const QList<LearningQuestion> &list = questions.value();
    if (hint >= 0 && hint < list.size() && list.at(hint) == question)
        return hint;
    // The list moved under the request (a wrong-word pass began): the nearest equal question.
    int best = -1;
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i) == question && (best < 0 || qAbs(i - hint) < qAbs(best - hint)))
            best = i;
    return best;
}

// Asks for confirmation, sends the word to the server and only then changes the local lists, so a
// refusal or failed request leaves the run as it was.
QCoro::Task<> TraditionalLearningController::slashCurrentWord()
{
    if (!bookId) {
        ToastUtils::showError(QStringLiteral("词书ID为空，无法斩词"));
        co_return;
    }
    if (m_endingPass || isCompleted.value())
        co_return;
    if (questions.isEmpty() || currentQuestionIndex.value() >= questions.size()) {
        ToastUtils::showInfo(QStringLiteral("当前没有单词可斩"));
        co_return;
    }
    QPointer<TraditionalLearningController> self(this);
    // Index and question are copied now because the learner may move on while the dialog or the
    // request is pending.
    const int asked = currentQuestionIndex.value();
    const LearningQuestion q = questions.value().at(asked);
    try {
        QCoro::Task<std::optional<bool>> confirm = m_confirmSlash(q.prompt);
        const std::optional<bool> answer = co_await std::move(confirm);
        // The answer is an optional: a dialog closed without a choice and an explicit no both
        // differ from true and stop here.
        if (!self || m_closed || answer != true)
            co_return;
        VocabularyApi api(m_http);
        const QStringList ids{ q.wordId };
        QCoro::Task<HttpResponse<ApiResponse<Json>>> call
            = api.slashWords(*bookId, TraditionalLearningDataService::learningMode, ids);
        const HttpResponse<ApiResponse<Json>> response = co_await std::move(call);
        if (!self || m_closed)
            co_return;
        if (response.statusCode != 200) {
            ToastUtils::showError(QStringLiteral("网络请求失败，请检查网络连接"));
            co_return;
        }
        // HTTP 200 is not enough; the body must also carry code 2000. Otherwise the server's own
        // message is shown if it has text, and the fixed one if the body or message is missing or
        // empty.
        if (!response.data || response.data->code != 2000.0) {
            const QString message = response.data && response.data->message && !response.data->message->isEmpty()
                ? *response.data->message
                : QStringLiteral("斩词失败");
            ToastUtils::showError(message);
            co_return;
        }
        ToastUtils::showSuccess(QStringLiteral("斩词成功"));
        QCoro::Task<> settle = fw::Clock::instance().sleep(slashSettleMs);
        co_await std::move(settle);
        if (!self || m_closed)
            co_return;
        // The question this slash was made for, wherever "next" has moved the index meanwhile.
        const int removed = _indexOfQuestion(q, asked);
        // Stops if the question is no longer in the list, or if the pass is ending and
        // _completeLearning is working with these lists.
        if (removed < 0 || m_endingPass)
            co_return;
        const int current = currentQuestionIndex.value();
        questions.removeAt(removed);
        // The question's own word entry, so questions and words stay aligned position by position.
        if (removed < m_dataService->learningWords.size()
            && m_dataService->learningWords.value().at(removed).wordId() == q.wordId)
            m_dataService->learningWords.removeAt(removed);
        // The goal follows the list, so that later statistics are not measured against a question
        // that was removed.
        learningGoal = int(questions.size());
        // Slashing the only question left ends the pass in the same way as answering the last one.
        if (questions.isEmpty()) {
            _resetQuestionState();
            QCoro::Task<> complete = _completeLearning();
            co_await std::move(complete);
            co_return;
        }
        // Removing an earlier question shifts the one on screen down. Asked at 2 and now at 4, the
        // shown question lands at 3, so the index follows it and nothing is spoken again.
        if (removed < current) {
            currentQuestionIndex.set(current - 1);
            co_return;
        }
        // A question further on was removed, so the one on screen and its index stay as they are.
        if (removed > current)
            co_return;
        // The last position was removed: with five questions and index 4, four remain and the
        // index falls back to 3.
        if (current >= questions.size()) {
            _resetQuestionState();
            currentQuestionIndex.set(int(questions.size()) - 1);
        } else {
            // The following question has moved into place; its answer state clears in steps.
            const quint64 stamp = m_answerStamp;
            showResult.set(false);
            // The index keeps its number while the question under it is new, so its listeners are
            // notified through refresh rather than by setting a different value.
            currentQuestionIndex.refresh();
            QCoro::Task<> before = fw::Clock::instance().sleep(answerClearMs);
            co_await std::move(before);
            if (!self || m_closed)
                co_return;
            // A pick made on the new question during the wait has changed the stamp and is kept.
            // Otherwise the reset starts its own delay, and the wait below has the same length.
            if (stamp == m_answerStamp)
                _resetQuestionState();
            QCoro::Task<> after = fw::Clock::instance().sleep(answerClearMs);
            co_await std::move(after);
            if (!self || m_closed || currentQuestionIndex.value() != current || current >= questions.size())
                co_return;
        }
        // Held fixed across the preload, so that the word is spoken only if the learner is still
        // on it afterwards.
        const int now = currentQuestionIndex.value();
        if (const std::optional<LearningWordData> w = m_dataService->getCurrentWordData(now)) {
            QCoro::Task<> preload = m_audioService->preloadFirstWordImmediately(*w);
            co_await std::move(preload);
            if (!self || m_closed || currentQuestionIndex.value() != now)
                co_return;
            _autoPlayQuestion(now);
        }
    } catch (const std::exception &e) {
        LogUtils::printErrorStack(QStringLiteral("斩词异常: ") + QString::fromUtf8(e.what()), QString(),
            QStringLiteral("TraditionalLearningController"));
        ToastUtils::showError(QStringLiteral("斩词失败，请稍后重试"));
    }
}

// Ends a pass by saving the records and then either showing the completion page or starting a pass
// over the wrong words. m_endingPass is raised before the first wait; until it drops, next,
// slashing and a second call here are refused.
QCoro::Task<> TraditionalLearningController::_completeLearning()
{
    if (m_endingPass || isCompleted.value())
        co_return;
    m_endingPass = true;
    QPointer<TraditionalLearningController> self(this);
    traditionalFlowLog(QStringLiteral("学习完成"));
    try {
        // Only a first pass over new words can lead to a wrong-word pass. That pass sets
        // isPracticeReview, so its own end takes the other branch and goes straight to the
        // completion page.
        if (!m_dataService->isReviewMode.value() && !m_dataService->isPracticeReview.value()) {
            const bool reviewWrong = m_dataService->isWrongWordsReviewEnabled();
            const QList<LearningWordData> wrong = m_dataService->getWrongAnsweredWords();
            const int n = int(wrong.size());
            const std::optional<QString> message = n > 0 && reviewWrong
                ? std::optional<QString>(QStringLiteral("学习进度已保存！发现 ") + QString::number(n)
                    + QStringLiteral(" 道错题，请继续学习"))
                : std::nullopt;
            QCoro::Task<bool> save = m_dataService->saveLearningRecords(bookId, message);
            co_await std::move(save);
            if (!self || m_closed)
                co_return;
            // Must come before _startWrongWordPass, which raises learningGoal. With 20 questions
            // and 3 wrong, the first-pass statistics use 20; afterwards the goal is 23.
            m_dataService->saveFirstLearningStatistics(learningGoal);
            if (n == 0 || !reviewWrong) {
                traditionalFlowLog(QStringLiteral("新学模式：没有错题，显示完成页面"));
                displayCompletionPage();
            } else {
                QCoro::Task<> pass = _startWrongWordPass(wrong);
                co_await std::move(pass);
            }
        } else {
            QCoro::Task<bool> save = m_dataService->saveLearningRecords(bookId);
            co_await std::move(save);
            if (!self || m_closed)
                co_return;
            displayCompletionPage();
        }
    } catch (const std::exception &e) {
        traditionalFlowLog(QStringLiteral("完成学习处理异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
        // A failure still leads to the completion page, so the learner is not left stuck on the
        // last question.
        if (self)
            displayCompletionPage();
    }
    if (self)
        m_endingPass = false;
}

// Appends the wrong words to the running lists and jumps to the first of them. The list is taken
// by value, so the coroutine owns its copy. Words and questions grow together because slashing
// expects a question and its word at the same position.
QCoro::Task<> TraditionalLearningController::_startWrongWordPass(QList<LearningWordData> wrong)
{
    m_dataService->isPracticeReview.set(true);
    const QList<LearningQuestion> added = m_dataService->convertWrongWordsToQuestions(wrong);
    m_dataService->learningWords.update([&](QList<LearningWordData> &list) { list += wrong; });
    questions.update([&](QList<LearningQuestion> &list) { list += added; });
    learningGoal = int(questions.size());
    // With 10 questions and 3 added, the list holds 13 and the new pass starts at 13 - 3 = 10.
    // That index exists only once the questions have been appended, so it is set after the update.
    const int s0 = int(questions.size() - added.size());
    _resetQuestionState();
    currentQuestionIndex.set(s0);
    m_audioService->startImmediatePreloading(wrong);
    fw::Clock::instance().singleShot(wrongPassSpeakMs, this, [this, s0] {
        if (!m_closed)
            _autoPlayQuestion(s0);
    });
    traditionalFlowLog(QStringLiteral("错题复习开始：从第 ") + QString::number(s0 + 1) + QStringLiteral(" 题开始，共 ")
        + QString::number(added.size()) + QStringLiteral(" 道错题"));
    // Nothing is awaited above; this statement is what makes the function a coroutine, so that the
    // caller can await it.
    co_return;
}

// Besides showing the page, isCompleted makes _completeLearning and slashCurrentWord return early
// until restartPractice lowers it. The milestone check starts after a delay and is not awaited.
void TraditionalLearningController::displayCompletionPage()
{
    isCompleted.set(true);
    traditionalFlowLog(QStringLiteral("显示学习完成页面"));
    fw::Clock::instance().singleShot(milestoneDelayMs, this,
        [] { fw::fireAndForget(MilestoneChecker::checkAndShowMilestones(), QStringLiteral("检测里程碑失败")); });
}

// Fills only what is missing before the result is shown after a sentence exercise. No pick becomes
// -1, which matches no option; a missing question or negative index makes the correct index 0.
// Stamping then makes the state count as current.
void TraditionalLearningController::_ensureAnswerStateIntegrity()
{
    const std::optional<LearningQuestion> q = currentQuestion();
    if (!selectedAnswerIndex.value())
        selectedAnswerIndex.set(-1);
    if (!correctAnswerIndex.value()) {
        const int c = q ? q->correctIndex() : -1;
        if (!q)
            traditionalFlowLog(QStringLiteral("确保状态完整性异常: 没有当前题目"), LogLevel::warn);
        correctAnswerIndex.set(c >= 0 ? c : 0);
    }
    _stampAnswerState();
}

// The service decides when to run the callback, so it holds a guarded pointer in case the
// controller has gone by then. Completing and skipping the exercise both end in the same integrity
// step.
void TraditionalLearningController::onSentenceReconstructionCompleted(SentenceReconstructionResult result)
{
    QPointer<TraditionalLearningController> self(this);
    m_sentenceService->onSentenceReconstructionCompleted(result, [self] {
        if (self)
            self->_ensureAnswerStateIntegrity();
    });
}

void TraditionalLearningController::skipSentenceReconstruction()
{
    QPointer<TraditionalLearningController> self(this);
    m_sentenceService->skipSentenceReconstruction([self] {
        if (self)
            self->_ensureAnswerStateIntegrity();
    });
}

void TraditionalLearningController::playSentenceAudio()
{
    m_sentenceService->playSentenceAudio();
}

// Speaks the word on the result page if simultaneous audio is on or if automatic playback on the
// question page is muted. With neither, the result page stays silent.
QCoro::Task<> TraditionalLearningController::autoPlayOnResultPageIfNeeded()
{
    const std::optional<LearningQuestion> q = currentQuestion();
    if (!q)
        co_return;
    try {
        if (m_dataService->isSimultaneousAudioEnabled() || m_dataService->isTraditionalQuestionAutoplayMuted()) {
            QCoro::Task<> play = m_audioService->autoPlayWord(q->spokenWord(), q->spokenLanguage(), false);
            co_await std::move(play);
        } else {
            traditionalFlowLog(QStringLiteral("结果页自动播放：题目静音未开启，结果页不自动发音"));
        }
    } catch (const std::exception &e) {
        traditionalFlowLog(QStringLiteral("结果页自动播放异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
}

// Publishes the word ID of the current question at once and then follows the index. Any earlier
// subscription is ended first, so repeated calls keep a single listener. An empty ID is published
// as no value, which spares readers from testing for both.
void TraditionalLearningController::startResultPageIndexListener()
{
    stopResultPageIndexListener();
    m_lastResultPageIndex = currentQuestionIndex.value();
    const QString id = getCurrentWordId();
    resultPageWordId.set(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    m_resultPageIndexWorker = currentQuestionIndex.subscribe(this, [this](const int &index) {
        if (index == m_lastResultPageIndex)
            return;
        m_lastResultPageIndex = index;
        const QString now = getCurrentWordId();
        resultPageWordId.set(now.isEmpty() ? std::nullopt : std::optional<QString>(now));
    });
}

void TraditionalLearningController::stopResultPageIndexListener()
{
    // The test allows stopping twice, or before a listener was ever started.
    if (!m_resultPageIndexWorker.isDisposed())
        m_resultPageIndexWorker.dispose();
}

QString TraditionalLearningController::getCurrentWordId() const
{
    return m_dataService->getCurrentWordId(currentQuestionIndex.value());
}

// This lookup and the four after it take the word itself, not the current index, and go straight
// to the data service. The explanation is a plain string, so unlike the others it has no separate
// value for absent.
std::optional<QString> TraditionalLearningController::getPronunciationFromAPI(const QString &word) const
{
    return m_dataService->getPronunciationFromAPI(word);
}
std::optional<QString> TraditionalLearningController::getPartOfSpeechFromAPI(const QString &word) const
{
    return m_dataService->getPartOfSpeechFromAPI(word);
}
QString TraditionalLearningController::getExplanationFromAPI(const QString &word) const
{
    return m_dataService->getExplanationFromAPI(word);
}
std::optional<QString> TraditionalLearningController::getExampleSentenceFromAPI(const QString &word) const
{
    return m_dataService->getExampleSentenceFromAPI(word);
}
std::optional<QString> TraditionalLearningController::getExampleTranslationFromAPI(const QString &word) const
{
    return m_dataService->getExampleTranslationFromAPI(word);
}

// Uses the goal as it stands now, which includes the repeated questions once a wrong-word pass has
// begun.
QVariantMap TraditionalLearningController::getLearningStatistics() const
{
    return m_dataService->getLearningStatistics(learningGoal);
}

// IDs are passed on with repeats: after a wrong-word pass a missed word is in the question list
// twice, and wordsStudied receives both entries.
int TraditionalLearningController::sessionWordCount() const
{
    QList<QString> ids;
    for (const LearningQuestion &q : questions.value())
        ids.append(q.wordId);
    return LearningCompletionData::wordsStudied(ids);
}

// The success flag of the save is dropped, and exceptions pass on to whoever awaits this.
QCoro::Task<> TraditionalLearningController::saveLearningRecords()
{
    QCoro::Task<bool> save = m_dataService->saveLearningRecords(bookId);
    co_await std::move(save);
}

QCoro::Task<> TraditionalLearningController::restartReview()
{
    QCoro::Task<> restart = restartPractice();
    co_await std::move(restart);
}

// Starts over from the words already in memory and loads them only if the list is empty. The
// answer state is cleared at once rather than by timer, so no old verdict lies over the first
// question.
QCoro::Task<> TraditionalLearningController::restartPractice()
{
    traditionalFlowLog(QStringLiteral("重新开始练习（不保存学习记录）"));
    try {
        m_dataService->resetForPracticeReview();
        currentQuestionIndex.set(0);
        _clearAnswerState();
        // Without this the new run could never end, since _completeLearning returns at once while
        // isCompleted is set.
        isCompleted.set(false);
        if (!m_dataService->learningWords.isEmpty()) {
            questions.set(m_dataService->convertWordsToQuestions());
            learningGoal = int(questions.size());
            m_audioService->startImmediatePreloading(m_dataService->learningWords.value());
            _autoPlayQuestion(0);
        } else {
            QCoro::Task<> load = _loadLearningWords();
            co_await std::move(load);
        }
    } catch (const std::exception &e) {
        traditionalFlowLog(QStringLiteral("重新开始练习失败: ") + QString::fromUtf8(e.what()), LogLevel::error);
        ToastUtils::showError(QStringLiteral("重新开始失败，请稍后重试"));
    }
}

QCoro::Task<> TraditionalLearningController::shareTraditionalLearningAchievement(
    int totalWords, int correctCount, bool isReview, double accuracy)
{
    bool failed = false;
    try {
        // The argument order differs from this method's own: the correct count comes first and the
        // total fourth. Both are integers, so the compiler would not notice a swap.
        QCoro::Task<> share = SharePosterService::shareLearningPoster(
            correctCount, isReview, QStringLiteral("俄语学习成就"), totalWords, accuracy);
        co_await std::move(share);
    } catch (const std::exception &e) {
        traditionalFlowLog(QStringLiteral("分享失败: ") + QString::fromUtf8(e.what()), LogLevel::error);
        failed = true;
    }
    if (failed)
        ToastUtils::showError(QStringLiteral("分享失败，请稍后重试"));
}

// Leaves the completion view after starting the upload. In review mode it leaves only if canGoBack
// allows it, and no completion is raised. Otherwise completion is raised before the route is left,
// and canGoBack is not consulted. m_leaveRoute may be unset, so it is tested before each call.
void TraditionalLearningController::finishFromCompletion(bool canGoBack)
{
    _startUpload(QStringLiteral("TraditionalLearningController.finishFromCompletion"));
    if (m_dataService->isReviewMode.value()) {
        if (canGoBack && m_leaveRoute)
            m_leaveRoute();
        return;
    }
    _raiseLearningCompleted();
    if (m_leaveRoute)
        m_leaveRoute();
}
