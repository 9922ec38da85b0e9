#pragma once

#include "modules/quest_learning/models/quest_level_model.h"

#include <QList>

#include <optional>

/// The grammar levels 21 to 35 from the stored data, options in stored order (answer first).
class LevelsGrammarDeepProvider {
public:
    /// New level and question records of level_21 to level_35 on every call, ascending; a level
    /// the data lacks is skipped. The knowledge points are shared constants.
    static QList<QuestLevelModel> getAllLevels();

private:
    static std::optional<QuestLevelModel> _getLevel(int n);
};
