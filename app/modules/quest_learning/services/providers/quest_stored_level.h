#pragma once

#include "modules/quest_learning/models/quest_level_model.h"
#include "modules/quest_learning/services/quest_level_validator.h"

#include <QString>

#include <optional>
#include <stdexcept>

/// A level number the provider has no data for. The message is "Unknown level: <n>".
class QuestUnknownLevel : public std::runtime_error {
public:
    explicit QuestUnknownLevel(int level);
};

/// A new level record from a literal stored level: the header, the stored knowledge points
/// (shared constants, not copies) and new question records with the options in stored order.
QuestLevelModel questLevelFromStored(const QuestStoredLevel &stored);

/// The stored level "level_<n>" of a level file; throws QuestUnknownLevel when the file has none
/// (never stored, or left out at load for a fault).
const QuestStoredLevel &storedQuestLevel(const QString &file, int n);
