#pragma once

#include "modules/quest_learning/services/providers/quest_data_provider.h"

#include <optional>

/// The introduction to the language and its alphabet: levels 0 to 2.
class IntroLevelsProvider : public ShufflingQuestDataProvider {
public:
    explicit IntroLevelsProvider(std::shared_ptr<EffectRandom> random = {});

    /// New records of level_0 to level_2 on every call, each passed through the option shuffle.
    QList<QuestLevelModel> getLevels() const override;
    QString getDescription() const override;

private:
    /// Level n from the stored data with its options shuffled; none when the data lacks it.
    std::optional<QuestLevelModel> _getLevel(int n) const;
};
