// Question preparation and the answers of the listening, four-choice, sentence, spelling and
// matching stages.
#include "modules/progressive_learning/progressive_learning_controller.h"

#include "framework/async.h"
#include "utils/log_utils.h"

namespace {

// Builds the question for the current word, grades the answer and moves on after a pause. A word
// for which no question can be made is passed over, which may run on through several words into
// the next stage. An answer is stored by replacing the word in its group with a changed copy, so
// words are matched by pointer against the one that was asked. The choice and sentence handlers
// hold a processing token from the tap until the next question is up, and give it back on each
// early exit. Matching is graded as a whole and closes the group directly.
void progressiveQuestionsLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("ProgressiveLearningController"), message, {}, level);
}

} // namespace

// Calls the preparing methods, which call this one again on failure. The recursion ends because
// the index grows each time: with three words and no usable question it goes 0, 1, 2, and at 3 the
// next stage starts. The caller's shared pointer keeps the group alive meanwhile.
void ProgressiveLearningController::_skipUnpreparedWord(ProgressiveLearningGroup &group)
{
    group.moveToNextWord();
    _syncCurrentWordIndex(group);
    if (group.currentWordIndex < group.getWordsForCurrentStage().size()) {
        _prepareQuestionForStage(group.currentStage);
    } else {
        group.moveToNextStage();
        _updateCurrentStage();
    }
    _refresh();
}

void ProgressiveLearningController::_prepareListeningQuestion()
{
    const ProgressiveWordPtr word = currentWord();
    const ProgressiveGroupPtr group = currentGroup();
    if (!word || !group)
        return;
    // A null question means the word cannot be asked in this stage; it is skipped rather than
    // shown empty.
    if (ListeningQuestionPtr question = m_questionService->prepareListeningQuestion(word)) {
        listeningQuestion.set(question);
        // -1 stands for no option chosen, which clears the mark left by the previous question.
        selectedListeningIndex.set(-1);
        const quint64 step = m_step;
        QPointer<ProgressiveLearningController> self(this);
        // The condition lets the service find out whether playing still makes sense. The step
        // covers restarts and slashes, while comparing the question covers a mere move to another
        // word, which need not change the step.
        m_questionService->autoPlayListeningQuestion(word->text(), [self, step, question] {
            return self && !self->m_closed && self->m_step == step && self->listeningQuestion.value() == question;
        });
        _refresh();
        return;
    }
    progressiveQuestionsLog(QStringLiteral("听音选词题目准备失败，自动跳过: ") + word->text());
    listeningQuestion.set(nullptr);
    selectedListeningIndex.set(-1);
    _skipUnpreparedWord(*group);
}

void ProgressiveLearningController::_prepareMultipleChoiceQuestion()
{
    const ProgressiveWordPtr word = currentWord();
    if (!word)
        progressiveQuestionsLog(QStringLiteral("准备四选一题目失败：当前单词为空"));
    const ProgressiveGroupPtr group = currentGroup();
    if (!word || !group)
        return;
    // Unlike the other two kinds, this question is prepared from the whole list of groups as well
    // as the word.
    if (MultipleChoiceQuestionPtr question = m_questionService->prepareMultipleChoiceQuestion(word, groups.value())) {
        multipleChoiceQuestion.set(question);
        selectedChoiceIndex.set(-1);
        _autoPlayIfStageSupports(300);
        _refresh();
        return;
    }
    progressiveQuestionsLog(QStringLiteral("四选一题目准备失败，自动跳过: ") + word->text());
    multipleChoiceQuestion.set(nullptr);
    selectedChoiceIndex.set(-1);
    _skipUnpreparedWord(*group);
}

void ProgressiveLearningController::_prepareSentenceReconstructionQuestion()
{
    const ProgressiveWordPtr word = currentWord();
    const ProgressiveGroupPtr group = currentGroup();
    if (!word || !group)
        return;
    if (SentenceQuestionPtr question = m_questionService->prepareSentenceReconstructionQuestion(word)) {
        sentenceQuestion.set(question);
        _refresh();
        return;
    }
    progressiveQuestionsLog(QStringLiteral("当前单词没有例句，自动跳过: ") + word->text());
    // Cleared so that handleSentenceReconstructionAnswer(), which returns on a null question,
    // cannot grade the earlier sentence.
    sentenceQuestion.set(nullptr);
    _skipUnpreparedWord(*group);
}

void ProgressiveLearningController::handleListeningAnswer(int index)
{
    _handleChoiceAnswer(index, true);
}

void ProgressiveLearningController::handleMultipleChoiceAnswer(int index)
{
    _handleChoiceAnswer(index, false);
}

// Shared by the listening and four-choice stages, which differ in the fields they read and in the
// result they write. The result is stored at once, but the move to the next word waits for
// answerPauseMs so the learner can see it.
void ProgressiveLearningController::_handleChoiceAnswer(int index, bool listening)
{
    const QString stageName = listening ? QStringLiteral("听音选词") : QStringLiteral("四选一");
    if (isProcessing) {
        progressiveQuestionsLog(stageName + QStringLiteral("：正在处理中，忽略重复点击"));
        return;
    }
    // From here on each exit must end this token, or later taps would go on being ignored.
    const quint64 token = _beginProcessing();
    (listening ? selectedListeningIndex : selectedChoiceIndex).set(index);
    ProgressiveWordPtr asked;
    int correctIndex = -1;
    if (listening && listeningQuestion.value()) {
        asked = listeningQuestion.value()->word;
        correctIndex = listeningQuestion.value()->correctIndex;
    } else if (!listening && multipleChoiceQuestion.value()) {
        asked = multipleChoiceQuestion.value()->word;
        correctIndex = multipleChoiceQuestion.value()->correctIndex;
    }
    if (!asked) {
        _endProcessing(token);
        return;
    }
    const bool right = index == correctIndex;
    if (!listening)
        progressiveQuestionsLog(QStringLiteral("处理四选一答案：停止当前音频播放"));
    fw::fireAndForget(m_audioService->stopAudio(), QStringLiteral("ProgressiveLearningController.stopAudio"));
    const ProgressiveGroupPtr group = currentGroup();
    if (!group) {
        _endProcessing(token);
        return;
    }
    const QList<ProgressiveWordPtr> stageWords = group->getWordsForCurrentStage();
    const int at = group->currentWordIndex;
    // The index may equal the list size once the stage has run out of words, so it is checked
    // before at() is used, which requires a valid index.
    if (at < 0 || at >= stageWords.size()) {
        progressiveQuestionsLog(stageName + QStringLiteral("答案处理：单词索引越界 currentStageIndex=")
            + QString::number(at) + QStringLiteral(", stageWords.length=") + QString::number(stageWords.size()));
        _endProcessing(token);
        return;
    }
    const ProgressiveWordPtr stageWord = stageWords.at(at);
    // Compares pointers, not ids: if the word was replaced or the index moved since the question
    // was built, the answer is discarded instead of being credited to another word.
    if (stageWord != asked || group->indexOf(stageWord) < 0) {
        progressiveQuestionsLog(stageName + QStringLiteral("答案处理：无法在组中找到目标单词"));
        _endProcessing(token);
        return;
    }
    // Only the field of the stage being answered is set, so the change carries no result for the
    // other stage.
    ProgressiveLearningWord::Changes changes;
    if (listening)
        changes.listeningCorrect = right;
    else
        changes.multipleChoiceCorrect = right;
    group->replace(stageWord, stageWord->copyWith(changes));
    if (at + 1 < group->words.size())
        m_audioService->preloadNextWordAudio(*group->words.at(at + 1));
    _refresh();

    _later(
        answerPauseMs,
        [this, group, listening, token] {
            // Runs after the pause and asks for the stage list again. With four words, answering
            // index 2 leads to index 3 and another question; answering index 3 gives 4, which is
            // not below the size, so the next stage starts.
            group->moveToNextWord();
            _syncCurrentWordIndex(*group);
            if (group->currentWordIndex < group->getWordsForCurrentStage().size()) {
                if (listening) {
                    _prepareListeningQuestion();
                } else {
                    _prepareMultipleChoiceQuestion();
                    _autoPlayIfStageSupports(250);
                }
            } else {
                group->moveToNextStage();
                _updateCurrentStage();
            }
            _refresh();
            // Released last, when the next question or stage is already in place, so a quick
            // second tap cannot be graded against the old one.
            _endProcessing(token);
        },
        [this, token] { _endProcessing(token); });
}

void ProgressiveLearningController::handleSentenceReconstructionAnswer(QStringList words)
{
    const SentenceQuestionPtr question = sentenceQuestion.value();
    if (!question)
        return;
    if (isProcessing) {
        progressiveQuestionsLog(QStringLiteral("例句重组：正在处理中，忽略重复点击"));
        return;
    }
    const quint64 token = _beginProcessing();
    // Right only if the same strings stand in the same order: for a correct order of A, B, C the
    // answer A, C, B is wrong, and so is a shorter list.
    const bool right = words == question->correctOrder;
    fw::fireAndForget(m_audioService->stopAudio(), QStringLiteral("ProgressiveLearningController.stopAudio"));
    const ProgressiveGroupPtr group = currentGroup();
    if (!group) {
        _endProcessing(token);
        return;
    }
    const QList<ProgressiveWordPtr> stageWords = group->getWordsForCurrentStage();
    const int at = group->currentWordIndex;
    if (at < 0 || at >= stageWords.size()) {
        progressiveQuestionsLog(QStringLiteral("例句重组答案处理：单词索引越界 wordIndex=") + QString::number(at)
            + QStringLiteral(", words.length=") + QString::number(group->words.size()));
        _endProcessing(token);
        return;
    }
    const ProgressiveWordPtr stageWord = stageWords.at(at);
    ProgressiveLearningWord::Changes changes;
    changes.sentenceFillCorrect = right;
    group->replace(stageWord, stageWord->copyWith(changes));
    if (at + 1 < group->words.size())
        m_audioService->preloadNextWordAudio(*group->words.at(at + 1));
    _refresh();

    _later(
        sentencePauseMs,
        [this, group, token] {
            group->moveToNextWord();
            _syncCurrentWordIndex(*group);
            if (group->currentWordIndex < group->getWordsForCurrentStage().size()) {
                _prepareSentenceReconstructionQuestion();
            } else {
                group->moveToNextStage();
                _updateCurrentStage();
            }
            _refresh();
            _endProcessing(token);
        },
        [this, token] { _endProcessing(token); });
}

void ProgressiveLearningController::submitSpellingAnswer()
{
    const ProgressiveWordPtr word = currentWord();
    const ProgressiveGroupPtr group = currentGroup();
    // Submissions outside the spelling stage are ignored, so a late one cannot grade a word that
    // is being asked in another way.
    if (!word || !group || group->currentStage != LearningStage::spelling)
        return;
    const quint64 step = m_step;
    // The helper decides when to move on. The step is compared at that moment, so a restart or
    // slash in between turns the callback into a no-op.
    m_spellingHelper->submitAnswer(*group, word,
        [this, step] {
            if (step == m_step && !m_closed)
                _moveToNextSpellingWord();
        },
        {});
    _refresh();
}

// The helper and the group keep separate state, so both have to advance. Used by the submit
// callback and by skipSpellingWord().
void ProgressiveLearningController::_moveToNextSpellingWord()
{
    m_spellingHelper->moveToNext();
    const ProgressiveGroupPtr group = currentGroup();
    if (!group)
        return;
    group->moveToNextWord();
    currentWordIndex.set(group->currentWordIndex);
    if (group->currentWordIndex < group->getWordsForCurrentStage().size()) {
        _autoPlayIfStageSupports(250);
    } else {
        group->moveToNextStage();
        _updateCurrentStage();
    }
    _refresh();
}

void ProgressiveLearningController::skipSpellingWord()
{
    m_spellingHelper->skip();
    _moveToNextSpellingWord();
}

// The word index stays where it is, so the same word is asked again.
void ProgressiveLearningController::retrySpelling()
{
    m_spellingHelper->retry();
    _refresh();
}

void ProgressiveLearningController::setOnWrongMatchCallback(std::function<void(int, int)> callback)
{
    m_matchingHelper->onWrongMatchCallback = std::move(callback);
}

void ProgressiveLearningController::handleMatchingSelection(int position, bool isReroror)
{
    // Only a selection for which the helper returns true schedules a check, and that runs after a
    // delay rather than inside the tap.
    if (m_matchingHelper->handleSelection(position, isReroror))
        _later(matchingCheckDelayMs, [this] { _checkMatchingResults(); });
}

void ProgressiveLearningController::_checkMatchingResults()
{
    const ProgressiveGroupPtr group = currentGroup();
    if (!group || !m_matchingHelper->gameData.value())
        return;
    // The stage may have changed during the delay, and then there is no matching game left to
    // grade.
    if (group->currentStage != LearningStage::matching) {
        progressiveQuestionsLog(QStringLiteral(" 跳过对对碰结果检查：阶段已改变"));
        return;
    }
    // Group and step are compared together: a repeated check in the same step is dropped, while
    // the same group can be closed again after a restart has begun a new step.
    if (m_matchingClosedGroup.lock() == group && m_matchingClosedStep == m_step) {
        // The game was finished once already; a further tap on joined cards must not close a second group.
        progressiveQuestionsLog(QStringLiteral("对对碰结果已记录，忽略重复检查"));
        return;
    }
    // Recorded before grading, so any check already scheduled behind this one finds the game
    // closed.
    m_matchingClosedGroup = group;
    m_matchingClosedStep = m_step;
    const int right = m_matchingHelper->checkResults(*group);
    progressiveQuestionsLog(QStringLiteral("对对碰最终结果: ") + QString::number(right) + QStringLiteral("/")
        + QString::number(m_matchingHelper->gameData.value()->pairs.size()) + QStringLiteral(" 正确"));
    _refresh();
    _later(groupCloseDelayMs, [this, group] {
        // Completion acts on whichever group is current, so without this test a group change
        // during the delay would close the wrong one.
        if (currentGroup() == group)
            _handleGroupCompletion();
    });
}
