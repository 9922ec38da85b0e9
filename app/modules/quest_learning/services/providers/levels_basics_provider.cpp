/*
 * Produces its levels on demand from the repository: getLevels walks a fixed number range, and
 * _getLevel fetches, copies and shuffles one level.
 */
#include "modules/quest_learning/services/providers/levels_basics_provider.h"

#include "modules/quest_learning/services/providers/quest_stored_level.h"
#include "modules/quest_learning/services/quest_level_repository.h"

namespace {
const QString kBasicsLevelFile = QStringLiteral("basics.json");
} // namespace

BasicsLevelsProvider::BasicsLevelsProvider(std::shared_ptr<EffectRandom> random)
    : ShufflingQuestDataProvider(std::move(random))
{
}

QList<QuestLevelModel> BasicsLevelsProvider::getLevels() const
{
    QList<QuestLevelModel> levels;
    for (int n = 5; n <= 8; ++n) {
        // Ascending n keeps the list in level order. An absent level is skipped and the loop goes
        // on, so the result may hold fewer than four.
        if (std::optional<QuestLevelModel> level = _getLevel(n))
            levels.append(*level);
    }
    return levels;
}

QString BasicsLevelsProvider::getDescription() const
{
    return QStringLiteral("基础知识关卡（5-8关）");
}

std::optional<QuestLevelModel> BasicsLevelsProvider::_getLevel(int n) const
{
    // The pointer leads to the repository's own record, which is read here and not modified.
    const QuestStoredLevel *stored
        = QuestLevelRepository::instance().level(kBasicsLevelFile, QStringLiteral("level_%1").arg(n));
    if (!stored)
        return std::nullopt;
    return _shuffleOptions(questLevelFromStored(*stored));
}
