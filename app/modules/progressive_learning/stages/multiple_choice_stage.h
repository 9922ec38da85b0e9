#pragma once

#include "modules/progressive_learning/stages/choice_stage_screen.h"

/// The four-choice stage: the Reroror word (tappable, with its handwriting form and a play
/// button) and its translation among distractors. The chosen index goes to the controller.
class MultipleChoiceStage : public ChoiceStageScreen {
    Q_OBJECT
public:
    explicit MultipleChoiceStage(ProgressiveLearningController &controller, QWidget *parent = nullptr);

protected:
    std::optional<Question> question() const override;
    int selectedIndex() const override;
    QWidget *buildQuestionCard(const Question &question, bool isDark) override;
    QWidget *buildHint(bool answered, bool isDark) override;
    void choose(int index) override;
};
