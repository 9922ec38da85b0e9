#pragma once

#include "modules/quest_learning/models/quest_level_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class EffectRandom;

/// A source of built-in levels. Keeps no course state: every `getLevels` builds new records.
class QuestDataProvider {
public:
    virtual ~QuestDataProvider() = default;

    /// New records on every call, in the provider's own order.
    virtual QList<QuestLevelModel> getLevels() const = 0;
    /// A fixed description of the provider's levels.
    virtual QString getDescription() const = 0;
};

/// Base of the providers that put their options in a random order. All shuffles draw from one
/// injected EffectRandom, so a test that fixes the seed replays the same course.
class ShufflingQuestDataProvider : public QuestDataProvider {
protected:
    /// `random` null: a fresh EffectRandom (the test seed when one is set, else entropy).
    explicit ShufflingQuestDataProvider(std::shared_ptr<EffectRandom> random = {});

    /// A new level: the header, `isUnlocked` and the knowledge points copied; `isCompleted` false,
    /// no score or completion time; every question with options replaced by a bare choice question
    /// (same id, text and correct answer) whose options are the same texts in a random order.
    /// Questions without options and the question order are kept.
    QuestLevelModel _shuffleOptions(const QuestLevelModel &level) const;

    /// A copy of `options` in a uniformly random order (for providers that shuffle while building).
    QStringList shuffledOptions(QStringList options) const;

    EffectRandom &random() const { return *m_random; }

private:
    std::shared_ptr<EffectRandom> m_random;
};
