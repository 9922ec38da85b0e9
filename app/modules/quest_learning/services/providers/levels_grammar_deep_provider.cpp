/*
 * Reads the grammar levels from the repository and copies them into new records through static
 * functions, without a random generator. GrammarDeepLevelsProvider calls getAllLevels and does the
 * shuffling.
 */
#include "modules/quest_learning/services/providers/levels_grammar_deep_provider.h"

#include "modules/quest_learning/services/providers/quest_stored_level.h"
#include "modules/quest_learning/services/quest_level_repository.h"

QList<QuestLevelModel> LevelsGrammarDeepProvider::getAllLevels()
{
    QList<QuestLevelModel> levels;
    for (int n = 21; n <= 35; ++n) {
        if (std::optional<QuestLevelModel> level = _getLevel(n))
            levels.append(*level);
    }
    return levels;
}

std::optional<QuestLevelModel> LevelsGrammarDeepProvider::_getLevel(int n)
{
    const QuestStoredLevel *stored
        = QuestLevelRepository::instance().level(QStringLiteral("grammar.json"), QStringLiteral("level_%1").arg(n));
    if (!stored)
        return std::nullopt;
    // Returned unshuffled, so a caller that shows these options directly gets the stored order.
    return questLevelFromStored(*stored);
}
