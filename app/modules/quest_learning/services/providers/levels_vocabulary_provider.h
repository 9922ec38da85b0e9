#pragma once

#include "modules/quest_learning/services/providers/quest_data_provider.h"
#include "modules/quest_learning/services/quest_level_validator.h"

/// Greetings, numbers, pronouns, nouns, verbs, adjectives and simple sentences: levels 9 to 17.
/// Each question gets a shuffled copy of its stored options while it is built.
class VocabularyLevelsProvider : public ShufflingQuestDataProvider {
public:
    explicit VocabularyLevelsProvider(std::shared_ptr<EffectRandom> random = {});

    /// New records of level_9 to level_17 on every call; a level the data lacks is skipped.
    QList<QuestLevelModel> getLevels() const override;
    QString getDescription() const override;

private:
    QuestLevelModel _createVocabularyLevel(int n) const;
    QList<QuestionModel> _generateQuestions(int n, const QList<QuestionModel> &questionData) const;
    /// The stored level data of level n; throws QuestUnknownLevel ("Unknown level: <n>") outside 9..17.
    static const QuestStoredLevel &_getLevelData(int n);

    friend class VocabularyLevelsProviderTest;
};
