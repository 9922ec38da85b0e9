#pragma once

#include "base/model/learning_words_response.h"

#include <QList>
#include <QString>

#include <memory>

class DistractorGeneratorService;
class EffectRandom;

/// The options of an ordinary traditional question: the correct translation, the wrong ones the
/// server sent, then other words' translations when it sent fewer than three, then "选项N".
class LearningOptionsBuilderService {
public:
    /// The translations of a run that can stand in as wrong answers, with their words, in run
    /// order. Built once per conversion, so a long run is not walked again for every word.
    struct FallbackCandidates {
        QList<QPair<QString, QString>> entries; // (word, untrimmed translation)
        static FallbackCandidates from(const QList<LearningWordData> &words);
    };

    explicit LearningOptionsBuilderService(std::shared_ptr<DistractorGeneratorService> distractors = nullptr,
        std::shared_ptr<EffectRandom> random = nullptr);

    /// At least four options, exactly one correct, shuffled.
    QList<LearningOption> buildOptionsForWord(
        const QList<LearningWordData> &allWords, const LearningWordData &word) const;
    QList<LearningOption> buildOptionsForWord(const FallbackCandidates &candidates, const LearningWordData &word) const;

private:
    std::shared_ptr<DistractorGeneratorService> m_distractors;
    std::shared_ptr<EffectRandom> m_random;
};
