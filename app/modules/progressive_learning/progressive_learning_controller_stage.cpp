// The stage flow of the current group: publishing and starting a stage, auto-play, the
// word-detail rating and audio readiness.
#include "modules/progressive_learning/progressive_learning_controller.h"

#include "framework/async.h"
#include "modules/learning_run/services/learning_progress_tracker.h"
#include "utils/log_utils.h"

#include <QTimer>

namespace {

// Starts the stage the current group stands in and handles the word-detail rating. Starting a
// stage means skipping those that do not apply, publishing stage and word index, then building the
// question on a later turn of the event loop; a completed group goes to _handleGroupCompletion()
// instead. Auto-play is requested separately and finds its word only when the delay is over.
// Callers therefore move the group first and call _updateCurrentStage() afterwards.
void progressiveStageFlowLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("ProgressiveLearningController"), message, {}, level);
}

// Listening is excluded because preparing its question already starts playback. The switch has no
// default, so compilers can warn about an unhandled stage; the final return covers values outside
// the enumeration.
bool progressiveStageAutoPlays(LearningStage stage)
{
    switch (stage) {
    case LearningStage::wordDetail:
    case LearningStage::multipleChoice:
    case LearningStage::reviewWrong:
    case LearningStage::spelling:
    case LearningStage::reviewSpellingWrong:
        return true;
    case LearningStage::listening:
    case LearningStage::sentenceFill:
    case LearningStage::matching:
    case LearningStage::completed:
        return false;
    }
    return false;
}

} // namespace

void ProgressiveLearningController::_syncCurrentWordIndex(const ProgressiveLearningGroup &group)
{
    currentWordIndex.set(group.currentWordIndex);
}

void ProgressiveLearningController::_updateCurrentStage()
{
    ProgressiveGroupPtr group = currentGroup();
    if (!group)
        return;
    // Several stages in a row may be skipped, and stage and index are published again on each
    // pass. The loop ends only when shouldSkipStage() returns false, so it must do so for some
    // stage that moveToNextStage() reaches.
    for (;;) {
        currentStage.set(group->currentStage);
        currentWordIndex.set(group->currentWordIndex);
        if (!m_stageService.shouldSkipStage(group->currentStage, *group))
            break;
        group->moveToNextStage();
    }
    const LearningStage stage = group->currentStage;
    const quint64 step = m_step;
    // The question is built on the next turn, after the step that started the stage has finished.
    const auto onNextTurn = [this, step](std::function<void()> fn) {
        // With the controller as context, Qt drops the call if the object is destroyed first. The
        // step test drops it when a restart or slash came in before the next turn.
        QTimer::singleShot(0, this, [this, step, fn = std::move(fn)] {
            if (step == m_step && !m_closed)
                fn();
        });
    };
    switch (stage) {
    case LearningStage::listening:
        onNextTurn([this] { _prepareListeningQuestion(); });
        break;
    case LearningStage::multipleChoice:
        onNextTurn([this] { _prepareMultipleChoiceQuestion(); });
        break;
    case LearningStage::sentenceFill:
        onNextTurn([this] { _prepareSentenceReconstructionQuestion(); });
        break;
    case LearningStage::matching:
        onNextTurn([this] {
            if (const ProgressiveGroupPtr now = currentGroup())
                m_matchingHelper->prepareGame(*now);
            _refresh();
        });
        break;
    case LearningStage::completed:
        _handleGroupCompletion();
        // Leaves before the auto-play below, since completion may already have started the next
        // group and requested its audio.
        return;
    case LearningStage::wordDetail:
    case LearningStage::reviewWrong:
    case LearningStage::spelling:
    case LearningStage::reviewSpellingWrong:
        break;
    }
    _autoPlayIfStageSupports(100);
    progressiveStageFlowLog(QStringLiteral("阶段更新: ") + learningStageText(stage) + QStringLiteral(", 单词索引: ")
        + QString::number(group->currentWordIndex));
}

void ProgressiveLearningController::_prepareQuestionForStage(LearningStage stage)
{
    switch (stage) {
    case LearningStage::listening:
        _prepareListeningQuestion();
        break;
    case LearningStage::multipleChoice:
        _prepareMultipleChoiceQuestion();
        break;
    case LearningStage::sentenceFill:
        _prepareSentenceReconstructionQuestion();
        break;
    // The matching game is not prepared here but only when _updateCurrentStage() starts the stage,
    // as it covers the group and not a single word.
    default:
        break;
    }
}

void ProgressiveLearningController::_autoPlayIfStageSupports(int delayMs)
{
    const ProgressiveGroupPtr group = currentGroup();
    if (!group || !m_audioService->autoPlayEnabled())
        return;
    if (!progressiveStageAutoPlays(group->currentStage))
        return;
    // The stage is tested now but the word is looked up after the delay, so if the learner has
    // moved on meanwhile, the word then current is played.
    _later(delayMs, [this] {
        if (ProgressiveWordPtr word = currentWord())
            fw::fireAndForget(
                m_audioService->autoPlayCurrentWord(word), QStringLiteral("ProgressiveLearningController.autoPlay"));
    });
}

void ProgressiveLearningController::handleWordDetailChoice(UserChoice choice, const ProgressiveWordPtr &shownWord)
{
    const ProgressiveGroupPtr group = currentGroup();
    const ProgressiveWordPtr word = currentWord();
    if (!group || !word) {
        progressiveStageFlowLog(QStringLiteral("处理用户选择失败：group或word为空"));
        return;
    }
    // The caller passes the word its view was showing. Comparing pointers also catches a rating
    // for a word that has since been replaced by a rated copy.
    if (group->currentStage != LearningStage::wordDetail || shownWord != word) {
        // A second click lands here once the first has moved on: it must not rate the next word.
        progressiveStageFlowLog(QStringLiteral("评分的单词已不是当前单词，忽略: ")
            + (shownWord ? shownWord->text() : QStringLiteral("null")));
        return;
    }
    try {
        progressiveStageFlowLog(QStringLiteral("处理用户选择：停止当前音频播放"));
        fw::fireAndForget(m_audioService->stopAudio(), QStringLiteral("ProgressiveLearningController.stopAudio"));
        ProgressiveLearningWord::Changes changes;
        changes.userChoice = choice;
        // If the word is no longer in the group, nothing is counted and the index stays put.
        if (!group->replace(word, word->copyWith(changes))) {
            progressiveStageFlowLog(QStringLiteral("找不到当前单词"));
            return;
        }
        // Has its own handler so that a failure in counting is only logged and the learner still
        // moves on to the next word.
        try {
            if (LearningProgressTracker *tracker = LearningProgressTracker::to())
                tracker->recordLearnedWord();
        } catch (const std::exception &e) {
            progressiveStageFlowLog(QStringLiteral("记录学习单词失败: ") + QString::fromUtf8(e.what()), LogLevel::warn);
        }
        group->moveToNextWord();
        _syncCurrentWordIndex(*group);
        // Within this stage there is no question to build, so only audio is requested. After the
        // last word, say index 4 of 5, the index becomes 5 and the next stage starts.
        if (group->currentWordIndex < group->getWordsForCurrentStage().size()) {
            _autoPlayIfStageSupports(250);
        } else {
            group->moveToNextStage();
            _updateCurrentStage();
        }
        _refresh();
        progressiveStageFlowLog(QStringLiteral("用户选择处理完成: ") + userChoiceText(choice)
            + QStringLiteral(", 当前索引: ") + QString::number(currentWordIndex.value()));
    } catch (const std::exception &e) {
        LogUtils::printErrorStack(QStringLiteral("处理用户选择异常: ") + QString::fromUtf8(e.what()), QString(),
            QStringLiteral("ProgressiveLearningController.handleWordDetailChoice"));
    }
}

QCoro::Task<bool> ProgressiveLearningController::ensureWordAudioReady(ProgressiveWordPtr word)
{
    return m_audioService->ensureWordAudioReady(std::move(word));
}
