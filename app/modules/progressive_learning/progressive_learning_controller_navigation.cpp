// Group completion and saving, word navigation, restarts as practice and slashing.
#include "modules/progressive_learning/progressive_learning_controller.h"

#include "base/api/vocabulary_api.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

namespace {

// Moves the learner through the groups: closes a finished group, steps to a neighbouring word,
// restarts the run as practice and takes a slashed word out of its group. The current group holds
// the real index and stage; the methods change it first and then publish its state through fields
// such as currentWordIndex and currentStage. Navigation and slashing are coroutines that suspend
// several times, so they hold a QPointer and test it on resuming, before they touch members. The
// step counter marks work begun before a restart or a slash as out of date. Saving runs on its own
// and nothing here waits for its result.
void progressiveNavigationLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("ProgressiveLearningController"), message, {}, level);
}

} // namespace

void ProgressiveLearningController::_handleGroupCompletion()
{
    // With three groups, index 0 or 1 leads to the next group, while index 2 ends the run and
    // publishes 3, one past the last group. An empty list gives 0 < -1, which is false, so it also
    // ends the run.
    const int index = currentGroupIndex.value();
    const int count = int(groups.size());
    if (index < count - 1) {
        progressiveNavigationLog(QStringLiteral("当前组已完成，进入下一组: ") + QString::number(index + 1));
        currentGroupIndex.set(index + 1);
        // Needs the new group index to be set already, because it works on currentGroup(). If the
        // next group turns out to be completed too, it calls back into this method, so the group
        // to preload is looked up only afterwards.
        _updateCurrentStage();
        if (const ProgressiveGroupPtr group = currentGroup())
            m_audioService->preloadCurrentGroupAudios(*group);
    } else {
        progressiveNavigationLog(QStringLiteral("所有组已完成，学习结束"));
        currentGroupIndex.set(count);
        isCompleted.set(true);
        // A practice run finishes like a normal one, with the completed flag and the event, but
        // writes no learning record.
        if (isPracticeMode.value())
            progressiveNavigationLog(QStringLiteral("练习复习模式：跳过保存学习记录"));
        else
            _startSave();
        _emitLearningCompletedEvent();
    }
    _refresh();
}

void ProgressiveLearningController::_startSave()
{
    QCoro::Task<bool> save = m_dataService->saveLearningRecord(groups.value(), isReviewMode.value(), vocabularyBookId);
    // The task is created while the controller exists and then handed over, so the coroutine that
    // waits for it needs no member of this object.
    fw::fireAndForget(_saveLearningRecord(std::move(save), vocabularyBookId),
        QStringLiteral("ProgressiveLearningController._saveLearningRecord"));
}

// Both parameters are taken by value, so the coroutine frame owns them for the whole wait. A
// reference to vocabularyBookId could dangle once the controller is destroyed.
QCoro::Task<> ProgressiveLearningController::_saveLearningRecord(QCoro::Task<bool> save, QString wordbookId)
{
    // Static: the page may be gone when the answer comes; the book's refresh still follows.
    const bool saved = co_await std::move(save);
    // A save that reports false leaves the vocabulary data unrefreshed.
    if (saved)
        ProgressiveLearningDataService::refreshVocabularyData(wordbookId);
}

QCoro::Task<> ProgressiveLearningController::goToPreviousWord()
{
    return _navigateToWord(false);
}

QCoro::Task<> ProgressiveLearningController::goToNextWord()
{
    return _navigateToWord(true);
}

// Moves one word back or forward within the current stage. It stops the audio, lets things settle,
// moves the index, waits for the new word's audio and only then shows the question. Calls that
// arrive while isProcessing is set are dropped, not queued.
QCoro::Task<> ProgressiveLearningController::_navigateToWord(bool forward)
{
    if (isProcessing)
        co_return;
    const quint64 token = _beginProcessing();
    // Taken before the first wait, so that both later comparisons with m_step notice a restart or
    // slash that happened in between.
    const quint64 step = m_step;
    QPointer<ProgressiveLearningController> self(this);
    const QString label = forward ? QStringLiteral("切换到下一个单词") : QStringLiteral("切换到上一个单词");
    bool stale = false;
    try {
        const ProgressiveGroupPtr group = currentGroup();
        if (group) {
            // Remembered before the wait, since the audio request to cancel belongs to the word
            // being left.
            const ProgressiveWordPtr leaving = group->currentWord();
            progressiveNavigationLog(label + QStringLiteral("：停止当前音频播放"));
            QCoro::Task<> stop = m_audioService->stopAudio();
            co_await std::move(stop);
            if (!self)
                co_return;
            if (leaving)
                m_audioService->cancelAudioRequest(*leaving);
            co_await fw::Clock::instance().sleep(navigationSettleMs);
            if (!self)
                co_return;
            stale = step != m_step || m_closed;
            // Index and count are read after the waits, so the decision rests on the present state
            // of the group. With five stage words, forward moves from 0 to 3 and backward from 1
            // to 4; backward at 0 changes nothing.
            const int index = group->currentWordIndex;
            const int count = int(group->getWordsForCurrentStage().size());
            const bool possible = forward ? index < count - 1 : index > 0;
            if (stale) {
                // A restart, a slash or the close came in between: the move is not ours to make.
            } else if (possible) {
                if (forward)
                    group->moveToNextWord();
                else
                    group->moveToPreviousWord();
                _syncCurrentWordIndex(*group);
                m_audioService->clearCancelledRequests();
                if (const ProgressiveWordPtr arriving = group->currentWord()) {
                    QCoro::Task<bool> ready = m_audioService->ensureWordAudioReady(arriving);
                    co_await std::move(ready);
                    if (!self)
                        co_return;
                }
                // Waiting for the audio gives a restart, a slash or the close another chance to
                // come in, so the check is repeated before a question is built.
                stale = step != m_step || m_closed;
                if (!stale) {
                    // The question on screen must belong to the word now shown.
                    _prepareQuestionForStage(group->currentStage);
                    _autoPlayIfStageSupports(250);
                    _refresh();
                    progressiveNavigationLog(label + QStringLiteral(": ") + QString::number(group->currentWordIndex)
                        + QStringLiteral("/") + QString::number(count) + QStringLiteral(", 音频已确保准备好"));
                }
            } else if (forward) {
                progressiveNavigationLog(QStringLiteral("到达最后一个单词，自动进入下一个阶段"));
                // Forward on the last word runs past the end of the stage, which lets
                // skipCurrentWord() find the stage completed and start the next one.
                skipCurrentWord();
            }
        }
    } catch (const std::exception &e) {
        LogUtils::printErrorStack(label + QStringLiteral(" 异常: ") + QString::fromUtf8(e.what()), QString(),
            QStringLiteral("ProgressiveLearningController._navigateToWord"));
    }
    // An outdated move gives its token back at once. The other paths that get here, a caught
    // exception included, first wait navigationReleaseMs, which keeps further navigation blocked
    // for that time.
    if (stale) {
        _endProcessing(token);
        co_return;
    }
    co_await fw::Clock::instance().sleep(navigationReleaseMs);
    if (self)
        _endProcessing(token);
}

// Passes the current word without recording an answer for it. If that completes the stage, the
// next one is started through _updateCurrentStage(); otherwise the question for the new word is
// prepared.
void ProgressiveLearningController::skipCurrentWord()
{
    const ProgressiveGroupPtr group = currentGroup();
    if (!group)
        return;
    group->moveToNextWord();
    currentWordIndex.set(group->currentWordIndex);
    if (group->isCurrentStageCompleted()) {
        group->moveToNextStage();
        _updateCurrentStage();
    } else {
        _prepareQuestionForStage(group->currentStage);
        _autoPlayIfStageSupports(250);
    }
    _refresh();
}

QCoro::Task<> ProgressiveLearningController::restartLearningPractice()
{
    return _restartAsPractice(false);
}

QCoro::Task<> ProgressiveLearningController::restartReview()
{
    return _restartAsPractice(true);
}

// The review flag only selects the wording of logs and messages; both kinds of restart run the
// same steps.
QCoro::Task<> ProgressiveLearningController::_restartAsPractice(bool review)
{
    const QString what = review ? QStringLiteral("复习") : QStringLiteral("学习");
    bool failed = false;
    QString error;
    try {
        progressiveNavigationLog(QStringLiteral("重新开始") + what + QStringLiteral("（练习模式，不保存学习记录）"));
        currentGroupIndex.set(0);
        currentWordIndex.set(0);
        isCompleted.set(false);
        currentStage.set(LearningStage::wordDetail);
        // Set before the restart, because starting a stage can run straight through to
        // _handleGroupCompletion(), which reads this flag to decide about saving.
        isPracticeMode.set(true);
        if (!groups.isEmpty()) {
            progressiveNavigationLog(QStringLiteral("使用已有单词列表重新开始，共 ") + QString::number(groups.size())
                + QStringLiteral(" 个组"));
            restartLearning();
            if (const ProgressiveGroupPtr group = currentGroup()) {
                m_audioService->preloadFirstWordImmediately(*group);
                m_audioService->preloadCurrentGroupAudios(*group);
            }
        } else {
            progressiveNavigationLog(QStringLiteral("单词列表为空，重新加载"));
            // This branch does not go through restartLearning(), so it has to begin the new step
            // itself before loading.
            _nextStep();
            QCoro::Task<> load = _loadLearningWords();
            co_await std::move(load);
        }
    } catch (const std::exception &e) {
        failed = true;
        error = QString::fromUtf8(e.what());
    }
    // From here on only locals and static helpers are used, so reporting does not depend on the
    // controller after the wait for the load.
    if (failed) {
        LogUtils::printErrorStack(QStringLiteral("重新开始") + what + QStringLiteral("异常: ") + error, QString(),
            review ? QStringLiteral("ProgressiveLearningController.restartReview")
                   : QStringLiteral("ProgressiveLearningController.restartLearningPractice"));
        ToastUtils::showError(QStringLiteral("重新开始") + what + QStringLiteral("失败，请稍后重试"));
    }
}

void ProgressiveLearningController::restartLearning()
{
    // Begins a new step before the groups are reset, so that callbacks holding the old step number
    // do not act on the restarted groups.
    _nextStep();
    currentGroupIndex.set(0);
    isCompleted.set(false);
    groups.update([](QList<ProgressiveGroupPtr> &all) {
        for (const ProgressiveGroupPtr &group : all)
            group->restart();
    });
    // Questions of the former run are withdrawn. The auto-play condition of a listening question
    // also compares against this field, so it fails from here on.
    listeningQuestion.set(nullptr);
    multipleChoiceQuestion.set(nullptr);
    sentenceQuestion.set(nullptr);
    m_spellingHelper->_resetState();
    // Comes after the groups are reset, because the published stage and word index are read from
    // the current group.
    _updateCurrentStage();
    _refresh();
}

// Asks for confirmation, has the server slash the word and only then removes it locally, so a
// refused or failed request leaves the group as it was.
QCoro::Task<> ProgressiveLearningController::slashCurrentWord()
{
    const ProgressiveWordPtr word = currentWord();
    if (!word) {
        ToastUtils::showInfo(QStringLiteral("当前没有单词可斩"));
        co_return;
    }
    QPointer<ProgressiveLearningController> self(this);
    bool failed = false;
    QString error;
    try {
        QCoro::Task<std::optional<bool>> dialog = m_confirmSlash(word->text());
        const std::optional<bool> confirmed = co_await std::move(dialog);
        // The answer is an optional bool: both an empty one and false differ from true, so only an
        // explicit yes goes on.
        if (!self || m_closed || confirmed != true)
            co_return;
        VocabularyApi api(m_http);
        const QStringList ids{ word->wordId() };
        QCoro::Task<HttpResponse<ApiResponse<Json>>> call
            = api.slashWords(vocabularyBookId, ProgressiveLearningDataService::learningMode, ids);
        const HttpResponse<ApiResponse<Json>> response = co_await std::move(call);
        // m_closed is not tested here, so the outcome is still announced if the session was closed
        // during the request; the group is left alone by the check further down.
        if (!self)
            co_return;
        if (response.statusCode != 200) {
            ToastUtils::showError(QStringLiteral("网络请求失败，请检查网络连接"));
            co_return;
        }
        // HTTP 200 alone is not success: the body must also carry code 2000. Otherwise the
        // server's message is shown if it has text, and the fixed one if not.
        if (!response.data || response.data->code != 2000) {
            const QString message = response.data && response.data->message && !response.data->message->isEmpty()
                ? *response.data->message
                : QStringLiteral("斩词失败");
            ToastUtils::showError(message);
            co_return;
        }
        ToastUtils::showSuccess(QStringLiteral("斩词成功"));
        QCoro::Task<> stop = m_audioService->stopAudio();
        co_await std::move(stop);
        if (!self || m_closed)
            co_return;
        const ProgressiveGroupPtr group = currentGroup();
        if (!group)
            co_return;
        // Pauses still pending from before the slash would act on a list that changed under them.
        _nextStep();
        const int remembered = group->currentWordIndex;
        // Matches by id rather than by pointer, because answering a word puts a changed copy in
        // its place.
        group->words.removeIf([&](const ProgressiveWordPtr &w) { return w->wordId() == word->wordId(); });
        // Must come before the stage list is requested below, or that list could still contain the
        // removed word.
        group->dropStageCache();
        if (!group->words.isEmpty()) {
            const QList<ProgressiveWordPtr> list = group->getWordsForCurrentStage();
            if (!list.isEmpty()) {
                // Keeping the index shows the word that followed the slashed one: removing index 1
                // of 3 leaves 1, now the former third word. Removing index 2 of 3 leaves two
                // words, so the index falls back to 1.
                const int index = remembered < list.size() ? remembered : int(list.size()) - 1;
                group->currentWordIndex = index;
                currentWordIndex.set(index);
                // The list still holds the same group pointers, as the group was edited in place;
                // the empty update publishes that change.
                groups.update([](QList<ProgressiveGroupPtr> &) {});
                _prepareQuestionForStage(group->currentStage);
                _autoPlayIfStageSupports(200);
                _refresh();
                progressiveNavigationLog(QStringLiteral("斩词后继续学习，当前单词索引: ") + QString::number(index)
                    + QStringLiteral("/") + QString::number(list.size()));
            } else {
                // The group still has words, but none of them belongs to this stage.
                progressiveNavigationLog(QStringLiteral("当前阶段已无单词，进入下一阶段"));
                groups.update([](QList<ProgressiveGroupPtr> &) {});
                group->moveToNextStage();
                _updateCurrentStage();
                _refresh();
            }
        } else if (currentGroupIndex.value() < groups.size() - 1) {
            currentGroupIndex.set(currentGroupIndex.value() + 1);
            currentWordIndex.set(0);
            currentStage.set(LearningStage::wordDetail);
            groups.update([](QList<ProgressiveGroupPtr> &) {});
            _updateCurrentStage();
            _refresh();
            progressiveNavigationLog(
                QStringLiteral("当前组已无单词，移动到下一组: ") + QString::number(currentGroupIndex.value()));
        } else {
            progressiveNavigationLog(QStringLiteral("所有单词已完成学习"));
            _handleGroupCompletion();
        }
    } catch (const std::exception &e) {
        failed = true;
        error = QString::fromUtf8(e.what());
    }
    if (failed && self) {
        LogUtils::printErrorStack(QStringLiteral("斩词异常: ") + error, QString(),
            QStringLiteral("ProgressiveLearningController.slashCurrentWord"));
        ToastUtils::showError(QStringLiteral("斩词失败，请稍后重试"));
    }
}
