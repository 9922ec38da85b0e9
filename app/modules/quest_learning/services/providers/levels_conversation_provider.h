#pragma once

#include "modules/quest_learning/services/providers/quest_data_provider.h"
#include "modules/quest_learning/services/quest_level_validator.h"

/// Everyday situations, levels 18 to 32. Levels 18 to 22 are stored whole; levels 23 to 32 are
/// stored as question pairs and expanded by `_createBasicLevel` (examples from the first quoted
/// pairs, wrong options drawn from the other answers of the level).
class ConversationLevelsProvider : public ShufflingQuestDataProvider {
public:
    explicit ConversationLevelsProvider(std::shared_ptr<EffectRandom> random = {});

    /// New records of level_18 to level_32 on every call; a level the data lacks is skipped.
    QList<QuestLevelModel> getLevels() const override;
    QString getDescription() const override;

private:
    QuestLevelModel _createLevel(int n) const;
    /// The level data of level n (stored, or generated from its pairs); throws QuestUnknownLevel
    /// ("Unknown level: <n>") outside 18..32.
    QuestStoredLevel _getLevelData(int n) const;
    QuestStoredLevel _createBasicLevel(
        int k, const QString &name, int icon, quint32 color, const QList<QuestQuestionPair> &pairs) const;

    friend class ConversationLevelsProviderTest;
};
