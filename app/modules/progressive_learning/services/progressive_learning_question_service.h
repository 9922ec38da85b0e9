#pragma once

#include "modules/progressive_learning/models/progressive_learning_group.h"
#include "modules/progressive_learning/models/progressive_questions.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DistractorGeneratorService;
class EffectRandom;
class SpeechPlayback;

/// Builds the questions of the listening, four-choice and sentence stages from a word. Keeps no
/// state; every shuffle draws from the session's random source.
class ProgressiveLearningQuestionService : public QObject {
    Q_OBJECT
public:
    static constexpr int listeningOptionCount = 4;
    static constexpr int variantAttempts = 50;
    static constexpr int sentenceReshuffles = 10;

    ProgressiveLearningQuestionService(std::shared_ptr<SpeechPlayback> speech,
        std::shared_ptr<DistractorGeneratorService> distractorGenerator, std::shared_ptr<EffectRandom> random,
        QObject *parent = nullptr);
    ~ProgressiveLearningQuestionService() override;

    /// The word among three look-alike spellings (the fixed endings fill in when too few can be
    /// made); null only after an unexpected error.
    ListeningQuestionPtr prepareListeningQuestion(const ProgressiveWordPtr &word) const;
    /// Speaks `text` 300 ms later, unless `stillWanted` then says no.
    void autoPlayListeningQuestion(const QString &text, std::function<bool()> stillWanted = {});
    /// The translation, the server's distractors, then the run's other translations, then
    /// "选项N" placeholders up to four; null when the word has no translation.
    MultipleChoiceQuestionPtr prepareMultipleChoiceQuestion(
        const ProgressiveWordPtr &word, const QList<ProgressiveGroupPtr> &groups) const;
    /// Null when the example sentence gives fewer than two words.
    SentenceQuestionPtr prepareSentenceReconstructionQuestion(const ProgressiveWordPtr &word) const;

    /// A look-alike spelling of `text` for the positive `seed`; "" below three characters.
    static QString _generateWordVariant(const QString &text, int seed);
    /// Every maximal run of letters, in order.
    static QStringList _extractWordsFromSentence(const QString &sentence);
    static bool _isSameOrder(const QStringList &a, const QStringList &b) { return a == b; }

private:
    std::shared_ptr<SpeechPlayback> m_speech;
    std::shared_ptr<DistractorGeneratorService> m_distractorGenerator;
    std::shared_ptr<EffectRandom> m_random;
};
