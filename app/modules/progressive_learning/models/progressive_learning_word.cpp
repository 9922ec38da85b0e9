/*
 * Makes the session's unchanging words: fresh ones over shared word data, and copies that carry a
 * new rating or result.
 */
#include "modules/progressive_learning/models/progressive_learning_word.h"

ProgressiveWordPtr ProgressiveLearningWord::create(std::shared_ptr<const LearningWordData> data)
{
    auto word = std::make_shared<ProgressiveLearningWord>();
    // Null data becomes an empty record, because wordId() and text() dereference wordData without
    // a check.
    word->wordData = data ? std::move(data) : std::make_shared<const LearningWordData>();
    return word;
}

ProgressiveWordPtr ProgressiveLearningWord::create(const LearningWordData &data)
{
    return create(std::make_shared<const LearningWordData>(data));
}

ProgressiveWordPtr ProgressiveLearningWord::copyWith(const Changes &changes) const
{
    auto copy = std::make_shared<ProgressiveLearningWord>(*this);
    if (changes.userChoice)
        copy->userChoice = changes.userChoice;
    // The test asks whether a value is present, not whether it is true, so a result of false is
    // copied too.
    if (changes.listeningCorrect)
        copy->listeningCorrect = changes.listeningCorrect;
    if (changes.multipleChoiceCorrect)
        copy->multipleChoiceCorrect = changes.multipleChoiceCorrect;
    if (changes.spellingCorrect)
        copy->spellingCorrect = changes.spellingCorrect;
    if (changes.sentenceFillCorrect)
        copy->sentenceFillCorrect = changes.sentenceFillCorrect;
    if (changes.matchingCorrect)
        copy->matchingCorrect = changes.matchingCorrect;
    return copy;
}
