#pragma once

#include "framework/observable.h"
#include "modules/progressive_learning/models/progressive_learning_group.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class SpeechPlayback;

/// The spelling stage's answer and its check. A right answer moves on after 1500 ms; a wrong one
/// speaks the word after 500 ms and waits for a retry or a skip.
class ProgressiveSpellingHelper : public QObject {
    Q_OBJECT
public:
    static constexpr int correctPauseMs = 1500;
    static constexpr int wrongSpeechDelayMs = 500;

    explicit ProgressiveSpellingHelper(std::shared_ptr<SpeechPlayback> speech, QObject *parent = nullptr);
    ~ProgressiveSpellingHelper() override;

    /// What the learner has typed or assembled.
    fw::Observable<QString> userInput;
    /// From a submission until the next word or a retry.
    fw::Observable<bool> isSubmitted{ false };

    /// Judges `userInput` against the word and records `spellingCorrect` on it in `group`. A
    /// submission while the last one is still shown is ignored (false, nothing recorded).
    bool submitAnswer(ProgressiveLearningGroup &group, const ProgressiveWordPtr &word, std::function<void()> onCorrect,
        std::function<void()> onWrong);
    /// Punctuation (ASCII and guillemets) removed, trimmed, inner white space runs as one blank.
    static QString _cleanInput(const QString &text);
    /// The comparison form of both sides: cleaned, trimmed, lower-cased.
    static bool isSpelledRight(const QString &input, const QString &word);

    void moveToNext();
    void skip();
    void retry();
    void _resetState();

private:
    std::shared_ptr<SpeechPlayback> m_speech;
};
