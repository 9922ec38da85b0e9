#include "modules/quest_learning/services/providers/built_in_quest_providers.h"

QuestDataProviders builtInQuestProviders(std::shared_ptr<EffectRandom> random)
{
    // The lessons' providers are added here, one line each, in catalogue order.
    Q_UNUSED(random);
    QuestDataProviders providers;
    return providers;
}
