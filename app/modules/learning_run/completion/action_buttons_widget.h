#pragma once

#include "design/icon_name.h"
#include "modules/learning_run/completion/learning_completion_data.h"

#include <QWidget>

class QPushButton;

/// The completion screen's actions: the main button, the share button (when the run can be
/// shared) and a row with "调整目标" and the study-again button of the run's kind. Each tap gives
/// a light haptic impact, runs its callback at once and a medium impact 50 ms later.
class ActionButtonsWidget : public QWidget {
    Q_OBJECT
public:
    explicit ActionButtonsWidget(const LearningCompletionData &data, QWidget *parent = nullptr);

    /// The buttons from top to bottom, left to right.
    QList<QPushButton *> buttons() const { return m_buttons; }

private:
    QPushButton *_buildMainButton(const LearningCompletionData &data);
    QPushButton *_buildShareButton(const LearningCompletionData &data);
    QPushButton *_buildAdjustTargetButton(const LearningCompletionData &data);
    QPushButton *_buildLearnAgainButton(const LearningCompletionData &data);
    QPushButton *_buildReviewAgainButton(const LearningCompletionData &data);
    QPushButton *outlined(const IconName &icon, const QString &text, LearningCompletionData::Callback callback);
    void wire(QPushButton *button, LearningCompletionData::Callback callback);

    QList<QPushButton *> m_buttons;
};
