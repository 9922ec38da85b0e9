#pragma once

#include "modules/quest_learning/services/providers/quest_data_provider.h"

#include <optional>

/// The alphabet as a system, pronunciation, stress and a grammar overview: levels 5 to 8.
class BasicsLevelsProvider : public ShufflingQuestDataProvider {
public:
    explicit BasicsLevelsProvider(std::shared_ptr<EffectRandom> random = {});

    /// New records of level_5 to level_8 on every call, each passed through the option shuffle.
    QList<QuestLevelModel> getLevels() const override;
    QString getDescription() const override;

private:
    /// Level n from the stored data with its options shuffled; none when the data lacks it.
    std::optional<QuestLevelModel> _getLevel(int n) const;
};
