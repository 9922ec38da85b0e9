#pragma once

#include "modules/progressive_learning/stages/choice_stage_screen.h"

/// The listening stage: a play button that speaks the word, and its look-alike spellings to
/// choose from. The chosen index goes to the controller, which judges and moves on.
class ListeningStage : public ChoiceStageScreen {
    Q_OBJECT
public:
    explicit ListeningStage(ProgressiveLearningController &controller, QWidget *parent = nullptr);

    /// Speaks `text` in Reroror through the session's speech (the review screen speaks through it too).
    static void _playAudio(const ProgressiveStageScreen &screen, const QString &text);

protected:
    std::optional<Question> question() const override;
    int selectedIndex() const override;
    QWidget *buildQuestionCard(const Question &question, bool isDark) override;
    QWidget *buildHint(bool answered, bool isDark) override;
    void choose(int index) override;
};
