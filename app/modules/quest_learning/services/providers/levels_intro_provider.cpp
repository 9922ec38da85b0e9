/*
 * Supplies the opening levels: getLevels asks _getLevel for each number in turn, and that reads
 * the repository, copies the record and shuffles the options.
 */
#include "modules/quest_learning/services/providers/levels_intro_provider.h"

#include "modules/quest_learning/services/providers/quest_stored_level.h"
#include "modules/quest_learning/services/quest_level_repository.h"

namespace {
const QString kIntroLevelFile = QStringLiteral("intro.json");
} // namespace

IntroLevelsProvider::IntroLevelsProvider(std::shared_ptr<EffectRandom> random)
    : ShufflingQuestDataProvider(std::move(random))
{
}

QList<QuestLevelModel> IntroLevelsProvider::getLevels() const
{
    QList<QuestLevelModel> levels;
    for (int n = 0; n <= 2; ++n) {
        // An empty result means the repository has no such level; it is dropped without an error,
        // and the levels after it are still added.
        if (std::optional<QuestLevelModel> level = _getLevel(n))
            levels.append(*level);
    }
    return levels;
}

QString IntroLevelsProvider::getDescription() const
{
    return QStringLiteral("入门关卡（0-2关）");
}

std::optional<QuestLevelModel> IntroLevelsProvider::_getLevel(int n) const
{
    // Numbering starts at zero, so the first key looked up is level_0.
    const QuestStoredLevel *stored
        = QuestLevelRepository::instance().level(kIntroLevelFile, QStringLiteral("level_%1").arg(n));
    if (!stored)
        return std::nullopt;
    return _shuffleOptions(questLevelFromStored(*stored));
}
