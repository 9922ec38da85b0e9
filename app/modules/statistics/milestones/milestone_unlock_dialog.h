#pragma once

#include "global/services/learning_milestone.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>

class QPushButton;

/// The unlock dialog of one milestone: a gradient card with its icon, title and description, and
/// the buttons "稍后" and "立即分享". It cannot be dismissed by the scrim or back input.
class MilestoneUnlockDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 380;

    explicit MilestoneUnlockDialog(LearningMilestone milestone, QWidget *parent = nullptr);

    const LearningMilestone &milestone() const { return m_milestone; }
    QPushButton *shareButton() const { return m_share; }
    QPushButton *closeButton() const { return m_close; }

    /// Shows the dialog in the main window's modal layer and completes when it closes. `onShared`
    /// runs after the milestone was shared from the dialog. Without a window it logs and returns.
    static QCoro::Task<> show(LearningMilestone milestone, std::function<void()> onShared = {});

    /// The dialog on screen, or null.
    static MilestoneUnlockDialog *current();

Q_SIGNALS:
    void shareRequested();
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LearningMilestone m_milestone;
    QPushButton *m_share = nullptr;
    QPushButton *m_close = nullptr;
};
