#pragma once

#include "design/icon_name.h"
#include "modules/progressive_learning/stages/progressive_stage_screen.h"

/// The review of a wrongly answered word (after the four-choice and after the spelling stage):
/// a read-only card with everything known about it and one "继续学习" button.
class ReviewWrongStage : public ProgressiveStageScreen {
    Q_OBJECT
public:
    explicit ReviewWrongStage(ProgressiveLearningController &controller, QWidget *parent = nullptr);

protected:
    QWidget *buildContent(bool wide) override;

private:
    QWidget *_buildEmptyState();
    QWidget *_buildBottomBar(bool isDark);
    QWidget *_buildInfoCard(
        QWidget *content, IconName icon, bool isDark, const QString &title, QWidget *action = nullptr);
};
