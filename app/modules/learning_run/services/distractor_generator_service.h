#pragma once

#include "base/model/learning_words_response.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class EffectRandom;

/// Wrong options for a four-option question when the server sent too few: the earliest usable
/// translations of the other words of the run, in random order. Keeps no state between calls.
class DistractorGeneratorService {
public:
    /// `random` orders the result; null: an entropy-seeded source of its own.
    explicit DistractorGeneratorService(std::shared_ptr<EffectRandom> random = nullptr);

    /// At most `count` of `candidateTranslations` (as given, not trimmed), none equal to the
    /// word's translation or to an excluded text once lower-cased and trimmed, no two alike.
    QStringList generateDistractors(const QSet<QString> &excluded, const QStringList &candidateTranslations, int count,
        const LearningWordData &word) const;

private:
    std::shared_ptr<EffectRandom> m_random;
};
