/*
 * Assembles the course's providers into one list that the caller owns. Constructing a provider
 * only passes on the random generator; level data is looked up later, when getLevels is called on
 * it.
 */
#include "modules/quest_learning/services/providers/built_in_quest_providers.h"

#include "modules/quest_learning/services/providers/levels_alphabet_provider.h"
#include "modules/quest_learning/services/providers/levels_basics_provider.h"
#include "modules/quest_learning/services/providers/levels_conversation_provider.h"
#include "modules/quest_learning/services/providers/levels_grammar_deep_provider_wrapper.h"
#include "modules/quest_learning/services/providers/levels_intro_provider.h"
#include "modules/quest_learning/services/providers/levels_vocabulary_provider.h"

QuestDataProviders builtInQuestProviders(std::shared_ptr<EffectRandom> random)
{
    QuestDataProviders providers;
    // The pointer is copied into each provider, not moved, so all six hold the same generator. If
    // it is null, each provider's base constructor makes a separate one.
    providers.push_back(std::make_unique<IntroLevelsProvider>(random));
    providers.push_back(std::make_unique<AlphabetLevelsProvider>(random));
    providers.push_back(std::make_unique<BasicsLevelsProvider>(random));
    providers.push_back(std::make_unique<VocabularyLevelsProvider>(random));
    providers.push_back(std::make_unique<ConversationLevelsProvider>(random));
    providers.push_back(std::make_unique<GrammarDeepLevelsProvider>(random));
    return providers;
}
