/*
 * Decides, from the ratings and results stored on the words, which words a stage asks about and
 * which stage follows. Recording an answer therefore means putting a new copy of the word into the
 * list with replace(); the stage lists and transitions read nothing else. The list of every stage
 * but word detail is shuffled once and cached, and the current index counts into that cached list.
 * Moving on, restarting or dropping the cache makes the next request select and shuffle again.
 */
#include "modules/progressive_learning/models/progressive_learning_group.h"

#include "modules/learning_run/learning_shuffle.h"
#include "widgets/effects/effect_random.h"

#include <algorithm>

ProgressiveLearningGroup::ProgressiveLearningGroup(
    QList<ProgressiveWordPtr> initialWords, std::shared_ptr<EffectRandom> random)
    : words(std::move(initialWords)), m_random(random ? std::move(random) : std::make_shared<EffectRandom>())
{
}

QList<ProgressiveWordPtr> ProgressiveLearningGroup::selectWords(LearningStage stage) const
{
    const auto pick = [this](auto &&keep) {
        QList<ProgressiveWordPtr> out;
        for (const ProgressiveWordPtr &w : words)
            if (keep(*w))
                out.append(w);
        return out;
    };
    switch (stage) {
    case LearningStage::wordDetail:
    case LearningStage::sentenceFill:
    case LearningStage::matching:
        return words;
    case LearningStage::listening:
    case LearningStage::spelling:
        // A word without a rating also differs from know, so it is asked too: ratings know, vague
        // and none give the last two words.
        return pick([](const ProgressiveLearningWord &w) { return w.userChoice != UserChoice::know; });
    case LearningStage::multipleChoice:
        return pick([](const ProgressiveLearningWord &w) {
            return w.userChoice != UserChoice::know && w.userChoice != UserChoice::vague;
        });
    case LearningStage::reviewWrong:
        // An empty optional is not equal to false, so a word that was never judged is not taken
        // for a wrong one.
        return pick([](const ProgressiveLearningWord &w) { return w.multipleChoiceCorrect == false; });
    case LearningStage::reviewSpellingWrong:
        return pick([](const ProgressiveLearningWord &w) { return w.spellingCorrect == false; });
    case LearningStage::completed:
        return {};
    }
    return {};
}

QList<ProgressiveWordPtr> ProgressiveLearningGroup::getWordsForCurrentStage()
{
    // Word detail bypasses the cache, so the list keeps book order and shows a freshly rated copy
    // at the same index.
    if (currentStage == LearningStage::wordDetail)
        return words;
    if (m_stageWordsCache)
        return *m_stageWordsCache;
    QList<ProgressiveWordPtr> list = selectWords(currentStage);
    if (!list.isEmpty())
        learningShuffle(list, *m_random);
    // An empty selection is cached as well. The cached list holds the word pointers of this
    // moment, so a later replace() does not reach it until the cache is dropped.
    m_stageWordsCache = list;
    return list;
}

LearningStage ProgressiveLearningGroup::nextStageAfter(LearningStage from) const
{
    const auto any = [this](auto &&test) {
        return std::any_of(words.begin(), words.end(), [&](const auto &w) { return test(*w); });
    };
    const auto someNotKnown
        = [&] { return any([](const ProgressiveLearningWord &w) { return w.userChoice != UserChoice::know; }); };
    switch (from) {
    case LearningStage::wordDetail:
        // Listening follows even when every word is rated know. Its list is then empty, and
        // isCurrentStageCompleted() is true at index 0.
        return LearningStage::listening;
    case LearningStage::listening:
        return LearningStage::multipleChoice;
    case LearningStage::multipleChoice:
        if (any([](const ProgressiveLearningWord &w) { return w.multipleChoiceCorrect == false; }))
            return LearningStage::reviewWrong;
        // With no wrong choice, one word rated vague or left unrated is enough for spelling; if
        // all are rated know, the group goes straight to sentence fill.
        return someNotKnown() ? LearningStage::spelling : LearningStage::sentenceFill;
    case LearningStage::reviewWrong:
        return someNotKnown() ? LearningStage::spelling : LearningStage::sentenceFill;
    case LearningStage::spelling:
        return any([](const ProgressiveLearningWord &w) { return w.spellingCorrect == false; })
            ? LearningStage::reviewSpellingWrong
            : LearningStage::sentenceFill;
    case LearningStage::reviewSpellingWrong:
        return LearningStage::sentenceFill;
    case LearningStage::sentenceFill:
        return LearningStage::matching;
    case LearningStage::matching:
    case LearningStage::completed:
        return LearningStage::completed;
    }
    return LearningStage::completed;
}

void ProgressiveLearningGroup::moveToNextStage()
{
    currentStage = nextStageAfter(currentStage);
    m_stageWordsCache.reset();
    // The old index belonged to the previous stage's list, which may have had another length and
    // order.
    currentWordIndex = 0;
}

bool ProgressiveLearningGroup::isCurrentStageCompleted()
{
    return currentWordIndex >= getWordsForCurrentStage().size();
}

ProgressiveWordPtr ProgressiveLearningGroup::currentWord()
{
    const QList<ProgressiveWordPtr> list = getWordsForCurrentStage();
    if (currentWordIndex < 0 || currentWordIndex >= list.size())
        return nullptr;
    return list.at(currentWordIndex);
}

qsizetype ProgressiveLearningGroup::indexOf(const ProgressiveWordPtr &word) const
{
    for (qsizetype i = 0; i < words.size(); ++i)
        if (words.at(i) == word)
            return i;
    return -1;
}

bool ProgressiveLearningGroup::replace(const ProgressiveWordPtr &word, ProgressiveWordPtr replacement)
{
    const qsizetype at = indexOf(word);
    if (at < 0)
        return false;
    // The slot keeps its position, so book order and the word-detail index stay valid.
    words[at] = std::move(replacement);
    return true;
}

void ProgressiveLearningGroup::restart()
{
    currentStage = LearningStage::wordDetail;
    currentWordIndex = 0;
    m_stageWordsCache.reset();
    // The new words share the old word data but are new pointers, so a word pointer kept from
    // before the restart is no longer found by indexOf().
    for (ProgressiveWordPtr &w : words)
        w = ProgressiveLearningWord::create(w->wordData);
}
