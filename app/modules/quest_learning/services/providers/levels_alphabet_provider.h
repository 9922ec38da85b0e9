#pragma once

#include "modules/quest_learning/services/providers/quest_data_provider.h"

#include <optional>

/// The vowel and consonant letters: levels 3 and 4.
class AlphabetLevelsProvider : public ShufflingQuestDataProvider {
public:
    explicit AlphabetLevelsProvider(std::shared_ptr<EffectRandom> random = {});

    /// New records of level_3 to level_4 on every call, each passed through the option shuffle.
    QList<QuestLevelModel> getLevels() const override;
    QString getDescription() const override;

private:
    /// Level n from the stored data with its options shuffled; none when the data lacks it.
    std::optional<QuestLevelModel> _getLevel(int n) const;
};
