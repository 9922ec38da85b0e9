/*
 * Serves its levels by looking each one up in the repository, copying it into a new level record
 * and shuffling the options of that copy.
 */
#include "modules/quest_learning/services/providers/levels_alphabet_provider.h"

#include "modules/quest_learning/services/providers/quest_stored_level.h"
#include "modules/quest_learning/services/quest_level_repository.h"

namespace {
const QString kAlphabetLevelFile = QStringLiteral("alphabet.json");
} // namespace

AlphabetLevelsProvider::AlphabetLevelsProvider(std::shared_ptr<EffectRandom> random)
    : ShufflingQuestDataProvider(std::move(random))
{
}

QList<QuestLevelModel> AlphabetLevelsProvider::getLevels() const
{
    QList<QuestLevelModel> levels;
    for (int n = 3; n <= 4; ++n) {
        // A missing level leaves no gap, so a list position does not give the level number:
        // without level_3, level_4 sits at index 0.
        if (std::optional<QuestLevelModel> level = _getLevel(n))
            levels.append(*level);
    }
    return levels;
}

QString AlphabetLevelsProvider::getDescription() const
{
    return QStringLiteral("字母关卡（3-4关）");
}

std::optional<QuestLevelModel> AlphabetLevelsProvider::_getLevel(int n) const
{
    const QuestStoredLevel *stored
        = QuestLevelRepository::instance().level(kAlphabetLevelFile, QStringLiteral("level_%1").arg(n));
    if (!stored)
        return std::nullopt;
    // The copy comes before the shuffle, so the repository's record keeps its stored option order.
    return _shuffleOptions(questLevelFromStored(*stored));
}
