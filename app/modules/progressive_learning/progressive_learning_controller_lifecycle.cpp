// Loading, clearing, the completion event and the application lifecycle of the progressive run.
#include "modules/progressive_learning/progressive_learning_controller.h"

#include "framework/async.h"
#include "framework/container.h"
#include "global/global.h"
#include "modules/learning_run/services/learning_progress_tracker.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

namespace {

void progressiveLifecycleLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("ProgressiveLearningController"), message, {}, level);
}

} // namespace

// Subscribes to the app lifecycle, resets the state, starts the progress tracker and then starts
// loading. The load is not awaited, so the page can appear while isLoading is still true.
void ProgressiveLearningController::onInit()
{
    BaseController::onInit();
    if (AppLifecycleService *lifecycle = AppLifecycleService::to()) {
        // The subscription handle is kept so that onClose() can end it.
        m_lifecycleWorker = lifecycle->lifecycleState.subscribe(
            this, [this](const AppLifecycleState &state) { didChangeAppLifecycleState(state); });
    }
    progressiveLifecycleLog(QStringLiteral("控制器初始化开始，词书ID: ") + vocabularyBookId);
    _clearAllData();
    // A tracker that fails to start is only logged; the words are loaded all the same.
    try {
        fw::Container &container = fw::Container::instance();
        container.put<LearningProgressTracker>(std::make_unique<LearningProgressTracker>(m_http));
        container.find<LearningProgressTracker>().startTracking();
        progressiveLifecycleLog(QStringLiteral("已启动学习进度追踪"));
    } catch (const std::exception &e) {
        progressiveLifecycleLog(QStringLiteral("启动学习进度追踪失败: ") + QString::fromUtf8(e.what()), LogLevel::warn);
    }
    fw::fireAndForget(_loadLearningWords(), QStringLiteral("ProgressiveLearningController._loadLearningWords"));
}

// Ends the session in a fixed order: stop listening and tracking, stop the audio, save, clear, and
// finally mark the session closed.
void ProgressiveLearningController::onClose()
{
    try {
        progressiveLifecycleLog(QStringLiteral("控制器开始销毁，清理数据..."));
        // The handle may hold no live subscription, for instance when there was no lifecycle
        // service in onInit().
        if (!m_lifecycleWorker.isDisposed())
            m_lifecycleWorker.dispose();
        // The inner try keeps a failing tracker from skipping the save and the clearing below.
        try {
            fw::Container &container = fw::Container::instance();
            if (LearningProgressTracker *tracker = container.tryFind<LearningProgressTracker>())
                tracker->stopTracking();
            container.remove<LearningProgressTracker>({}, true);
            progressiveLifecycleLog(QStringLiteral("已停止学习进度追踪"));
        } catch (const std::exception &e) {
            progressiveLifecycleLog(
                QStringLiteral("停止学习进度追踪失败: ") + QString::fromUtf8(e.what()), LogLevel::warn);
        }
        fw::fireAndForget(m_audioService->stopAudio(), QStringLiteral("ProgressiveLearningController.stopAudio"));
        // Saves only a run that has groups, is unfinished and is not practice. Leaving while the
        // words are still loading finds no groups, so nothing is saved and no event is sent.
        if (!isCompleted.value() && !groups.isEmpty() && !isPracticeMode.value()) {
            progressiveLifecycleLog(QStringLiteral("保存学习进度并发送完成事件"));
            _startSave();
            _emitLearningCompletedEvent();
        } else if (isPracticeMode.value()) {
            progressiveLifecycleLog(QStringLiteral("练习复习模式：跳过保存学习记录（页面退出）"));
        }
        // Must come after the save: clearing empties the groups and also resets the practice and
        // completed flags that the condition above reads.
        _clearAllData();
        progressiveLifecycleLog(QStringLiteral("控制器数据清理完成"));
    } catch (const std::exception &e) {
        LogUtils::printErrorStack(QStringLiteral("控制器销毁时发生异常: ") + QString::fromUtf8(e.what()), QString());
    }
    // Whatever is still scheduled from this session now only lets go of the busy flag.
    m_closed = true;
    // Closing and moving the step on stand outside the try, so they happen even when the cleanup
    // above has thrown.
    _nextStep();
    BaseController::onClose();
}

void ProgressiveLearningController::didChangeAppLifecycleState(AppLifecycleState state)
{
    // Only the paused state triggers a save; every other state is just logged.
    if (state == AppLifecycleState::paused)
        _saveOnAppBackground();
    else
        progressiveLifecycleLog(appLifecycleNote(state));
}

// Saves an unfinished run without ending it: groups, indices and stage stay as they are, so the
// learner can carry on after returning. It can run several times in one session.
void ProgressiveLearningController::_saveOnAppBackground()
{
    if (isPracticeMode.value()) {
        progressiveLifecycleLog(QStringLiteral("练习复习模式：跳过保存学习记录（应用进入后台）"));
        return;
    }
    if (isCompleted.value()) {
        // The end of the run has saved everything already.
        progressiveLifecycleLog(QStringLiteral("学习已完成，跳过保存（应用进入后台）"));
        return;
    }
    bool interacted = false;
    // One word with an interaction in any group is enough. A listening or sentence result alone
    // does not count, since hasInteraction() does not look at those.
    for (const ProgressiveGroupPtr &group : groups.value())
        for (const ProgressiveWordPtr &word : group->words)
            interacted = interacted || word->hasInteraction();
    if (!interacted) {
        progressiveLifecycleLog(QStringLiteral("无交互记录，跳过保存（应用进入后台）"));
        return;
    }
    progressiveLifecycleLog(QStringLiteral("应用进入后台，自动保存学习记录"));
    fw::fireAndForget(m_dataService->saveLearningRecord(groups.value(), isReviewMode.value(), vocabularyBookId),
        QStringLiteral("后台保存学习记录失败"));
}

// The first three reasons are normal outcomes and appear as information; unknown stands for a
// failed load and appears as a warning.
void ProgressiveLearningController::_showEmptyToast(LearningEmptyReason reason)
{
    switch (reason) {
    case LearningEmptyReason::dailyGoalCompleted:
        ToastUtils::showInfo(QStringLiteral("今日学习目标已完成"));
        break;
    case LearningEmptyReason::noReviewContent:
        ToastUtils::showInfo(QStringLiteral("当前没有需要复习的内容"));
        break;
    case LearningEmptyReason::noLearningContent:
        ToastUtils::showInfo(QStringLiteral("暂无新的学习内容"));
        break;
    case LearningEmptyReason::unknown:
        ToastUtils::showWarning(QStringLiteral("加载学习内容失败，请稍后重试"));
        break;
    }
}

// Fetches the words, cuts them into groups and shows the first stage. The controller can be closed
// or even deleted while the request is running, so the code after the await checks for both: a
// deleted controller ends the coroutine, a closed one only discards the words.
QCoro::Task<> ProgressiveLearningController::_loadLearningWords()
{
    // A second call during a load returns at once, so two results cannot overwrite each other's
    // groups.
    if (isLoading.value()) {
        progressiveLifecycleLog(QStringLiteral("已经在加载中，忽略重复请求"));
        co_return;
    }
    isLoading.set(true);
    emptyReason.set(std::nullopt);
    // The guarded pointer becomes null when the controller is deleted; it has to be tested before
    // any member is used after the await.
    QPointer<ProgressiveLearningController> self(this);
    bool failed = false;
    try {
        QCoro::Task<ProgressiveLearningDataService::LoadOutcome> load
            = m_dataService->loadLearningWords(dailyGoal, isReviewMode.value(), vocabularyBookId);
        const ProgressiveLearningDataService::LoadOutcome outcome = co_await std::move(load);
        if (!self)
            co_return;
        // Applied before the closed check, so it also happens for a page that was closed during
        // the load.
        m_dataService->applyOutcome(outcome);
        // onClose() has already cleared the groups; filling them again would revive a finished
        // session.
        if (m_closed) {
            progressiveLifecycleLog(QStringLiteral("页面已关闭，丢弃加载结果"));
        } else if (!outcome.words || outcome.words->isEmpty()) {
            progressiveLifecycleLog(QStringLiteral("API业务失败或返回空数据"));
            // A missing reason counts as unknown, so an empty answer without explanation gives the
            // failure warning.
            const LearningEmptyReason reason = outcome.reason.value_or(LearningEmptyReason::unknown);
            emptyReason.set(reason);
            _showEmptyToast(reason);
            ProgressiveLearningDataService::refreshVocabularyData(vocabularyBookId);
        } else {
            // Refers into outcome, which lives in the coroutine until it ends, so the list is not
            // copied.
            const QList<LearningWordData> &words = *outcome.words;
            progressiveLifecycleLog(
                QStringLiteral("成功获取 ") + QString::number(words.size()) + QStringLiteral(" 个单词，开始处理"));
            m_audioService->preloadHeadWordsDuringLoading(words);
            // The groups must be in place before the stage update and the preloading below, which
            // work on the current group.
            groups.set(m_dataService->createGroups(words, wordsPerGroup));
            _updateCurrentStage();
            progressiveLifecycleLog(QStringLiteral("数据处理完成，groups=") + QString::number(groups.size())
                + QStringLiteral(", isLoading即将设置为false"));
            if (const ProgressiveGroupPtr group = currentGroup()) {
                m_audioService->preloadFirstWordImmediately(*group);
                m_audioService->preloadCurrentGroupAudios(*group);
            }
        }
    } catch (const std::exception &e) {
        progressiveLifecycleLog(QStringLiteral("加载学习单词失败: ") + QString::fromUtf8(e.what()), LogLevel::error);
        // Only a local flag is set here, because the awaited load may throw after the controller
        // has been deleted. The toast waits until the check below has passed.
        failed = true;
    }
    if (!self)
        co_return;
    if (failed)
        ToastUtils::showError(QStringLiteral("加载失败，请稍后重试"));
    progressiveLifecycleLog(QStringLiteral("finally块执行，设置isLoading=false"));
    // Reached after success, an empty answer, a closed page and a failure alike; otherwise the
    // guard at the top would refuse every later load.
    isLoading.set(false);
    progressiveLifecycleLog(QStringLiteral("isLoading已设置为: false"));
    // Comes last, so the page rebuilds with loading already switched off.
    _refresh();
}

// Puts the observable state back to that of a run without words. It does not move the session
// step, so a caller that wants pending delayed calls to go stale must do that itself. The daily
// goal, group size and empty reason are kept.
void ProgressiveLearningController::_clearAllData()
{
    isPracticeMode.set(false);
    try {
        currentGroupIndex.set(0);
        isCompleted.set(false);
        currentStage.set(LearningStage::wordDetail);
        currentWordIndex.set(0);
        selectedListeningIndex.set(-1);
        selectedChoiceIndex.set(-1);
        m_spellingHelper->userInput.set(QString());
        m_spellingHelper->isSubmitted.set(false);
        m_matchingHelper->clearGame();
        // Emptied after the indices are back at 0, so currentGroup() returns null from here until
        // new groups are set.
        groups.clear();
        listeningQuestion.set(nullptr);
        multipleChoiceQuestion.set(nullptr);
        sentenceQuestion.set(nullptr);
        progressiveLifecycleLog(QStringLiteral("所有数据已清理"));
    } catch (const std::exception &e) {
        progressiveLifecycleLog(QStringLiteral("清理数据时发生异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
}

// Sets the shared completion flag. onClose() also calls this for a run left early, so the flag
// does not prove that every stage was finished.
void ProgressiveLearningController::_emitLearningCompletedEvent()
{
    progressiveLifecycleLog(QStringLiteral("学习完成，尝试发送完成事件"));
    try {
        fw::Container &container = fw::Container::instance();
        // The flag is created on first use; later calls find the registered one, so those
        // observing it stay attached to the same object.
        if (!container.isRegistered<fw::Observable<bool>>(Global::learningCompletedTag))
            container.put<fw::Observable<bool>>(
                std::make_unique<fw::Observable<bool>>(false), Global::learningCompletedTag, true);
        container.find<fw::Observable<bool>>(Global::learningCompletedTag).set(true);
        progressiveLifecycleLog(QStringLiteral("学习完成事件已发送"));
    } catch (const std::exception &e) {
        progressiveLifecycleLog(QStringLiteral("发送学习完成事件失败: ") + QString::fromUtf8(e.what()), LogLevel::warn);
    }
}
