/*
 * Adapts the static grammar source to the provider interface: it fetches the finished levels and
 * replaces each question's options with a shuffled copy.
 */
#include "modules/quest_learning/services/providers/levels_grammar_deep_provider_wrapper.h"

#include "modules/quest_learning/services/providers/levels_grammar_deep_provider.h"

GrammarDeepLevelsProvider::GrammarDeepLevelsProvider(std::shared_ptr<EffectRandom> random)
    : ShufflingQuestDataProvider(std::move(random))
{
}

QList<QuestLevelModel> GrammarDeepLevelsProvider::getLevels() const
{
    QList<QuestLevelModel> levels = LevelsGrammarDeepProvider::getAllLevels();
    for (QuestLevelModel &level : levels) {
        // Both loops take references, so the changes land in this call's own records; the other
        // question fields stay as they were.
        for (QuestionModel &q : level.questions)
            q.options = shuffledOptions(q.options);
    }
    return levels;
}

QString GrammarDeepLevelsProvider::getDescription() const
{
    return QStringLiteral(
        "语法深入学习关卡（21-35关）：六格详解、重音规律、动词变位、动词体、形容词变格、比较级、数词、代词、否定句式");
}
