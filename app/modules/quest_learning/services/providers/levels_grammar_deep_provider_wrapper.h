#pragma once

#include "modules/quest_learning/services/providers/quest_data_provider.h"

/// The grammar levels 21 to 35 as a catalogue provider. Each question's options are shuffled
/// like every other provider's, so the answer is not always the first option shown.
class GrammarDeepLevelsProvider : public ShufflingQuestDataProvider {
public:
    explicit GrammarDeepLevelsProvider(std::shared_ptr<EffectRandom> random = {});

    QList<QuestLevelModel> getLevels() const override;
    QString getDescription() const override;
};
