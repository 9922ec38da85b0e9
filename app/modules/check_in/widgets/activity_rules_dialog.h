#pragma once

#include "modules/check_in/models/check_in_models.h"

#include <QString>
#include <QWidget>

#include <optional>

/// The rules of the current activity: goal, check-in conditions, reward and tips, filled in with
/// the activity's description, targets and end date, and a link to the full rules document.
/// Without activity info it shows only a progress indicator and its button.
class ActivityRulesDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 400;
    static constexpr int maxHeight = 600;

    explicit ActivityRulesDialog(std::optional<ActivityInfo> activityInfo, QWidget *parent = nullptr);

    static QString _buildActivityGoalText(const ActivityInfo &info);
    static QString _buildCheckInConditionsText(const ActivityInfo &info);
    static QString _buildRewardText(const ActivityInfo &info);
    static QString _buildImportantTipsText(const ActivityInfo &info);
    /// Opens the rules document in the in-app web page and closes `dialog`; a missing or non-web
    /// link gives an info toast and keeps the dialog open. True when the page was opened.
    static bool _openRulesLink(QWidget *dialog, const QString &link);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void closeDialog();
    std::optional<ActivityInfo> m_info;
};

/// What one daily figure counts, the check-in rule for it and how it is worked out.
class TaskDataExplanationDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 400;
    static constexpr int maxHeight = 500;

    explicit TaskDataExplanationDialog(TaskDataType type, QWidget *parent = nullptr);

    static QString title(TaskDataType type);
    static QString _buildDataExplanationSection(TaskDataType type);
    static QString _buildRulesSection(TaskDataType type);
    static QString _buildCalculationRulesSection(TaskDataType type);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
