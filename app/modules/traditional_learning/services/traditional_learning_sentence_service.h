#pragma once

#include "base/model/learning_words_response.h"
#include "framework/observable.h"
#include "modules/traditional_learning/models/sentence_reconstruction_data.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class EffectRandom;
class SpeechPlayback;

/// Builds the sentence exercise of a word's example, publishes it for the page and closes it on
/// completion (2 s later) or skip.
class TraditionalLearningSentenceService : public QObject {
    Q_OBJECT
public:
    static constexpr int closeDelayMs = 2000;

    TraditionalLearningSentenceService(
        std::shared_ptr<SpeechPlayback> speech, std::shared_ptr<EffectRandom> random, QObject *parent = nullptr);

    fw::Observable<bool> showSentenceReconstruction{ false };
    fw::Observable<std::optional<SentenceReconstructionData>> currentSentenceData;
    fw::Observable<std::optional<SentenceReconstructionResult>> sentenceResult;

    /// False when the word has no example sentence or it has no word to work with.
    bool startSentenceReconstruction(const LearningWordData &word);
    void onSentenceReconstructionCompleted(SentenceReconstructionResult result, std::function<void()> onDone);
    void skipSentenceReconstruction(std::function<void()> onDone);
    void playSentenceAudio();
    void dispose();

    /// The exercise kinds, for tests and the view.
    SentenceReconstructionData buildReconstruction(const QString &sentence, const QString &translation) const;
    SentenceReconstructionData buildFillInBlank(const QString &sentence, const QString &translation) const;
    /// 2 to round(0.6 n) clamped to 2..4.
    static int blankUpperBound(int wordCount);

private:
    void _close();

    std::shared_ptr<SpeechPlayback> m_speech;
    std::shared_ptr<EffectRandom> m_random;
    // Moves on with every start and close, so a pending close cannot end a newer exercise.
    quint64 m_generation = 0;
    std::function<void()> m_pendingDone;
};
