#pragma once

#include "modules/quest_learning/services/providers/quest_data_provider.h"

#include <memory>
#include <vector>

class EffectRandom;

using QuestDataProviders = std::vector<std::unique_ptr<QuestDataProvider>>;

/// The course's providers in catalogue order (intro, alphabet, basics, vocabulary, conversation,
/// grammar). All shuffling providers share `random`.
QuestDataProviders builtInQuestProviders(std::shared_ptr<EffectRandom> random);
