#pragma once

#include "modules/pronunciation/models/pronunciation_models.h"

#include <QList>

/// Hands out the built-in content of the hub: the syllable table, the rules and the quiz. Each
/// call builds new records; nothing is cached, read from outside or stored.
class PronunciationService {
public:
    QList<PronunciationCombination> getPronunciationCombinations() const;
    QList<PronunciationRule> getPronunciationRules() const;
    QList<PronunciationQuestion> getPracticeQuestions() const;
};
