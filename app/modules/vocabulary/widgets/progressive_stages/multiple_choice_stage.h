#pragma once

#include "modules/vocabulary/widgets/progressive_stages/progressive_stage_screen.h"

/// The four-choice stage: the Reroror word (tappable, with its handwriting form and a play
/// button) and its translation among distractors. The chosen index goes to the controller.
class MultipleChoiceStage : public ProgressiveStageScreen {
    Q_OBJECT
public:
    explicit MultipleChoiceStage(ProgressiveLearningController &controller, QWidget *parent = nullptr);

protected:
    QWidget *buildContent(bool wide) override;
};
