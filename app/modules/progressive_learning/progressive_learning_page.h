#pragma once

#include "modules/progressive_learning/models/learning_stage.h"
#include "modules/progressive_learning/models/progressive_learning_group.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <chrono>
#include <optional>

class ProgressiveLearningController;
class QVBoxLayout;
class UnifiedAppBar;

/// The page of a progressive run. It frames the run with an app bar naming the stage (slash,
/// feedback and the group counter), shows the body the controller's state asks for (loading, an
/// empty state, the completion screen, the goal-done text or the current stage's screen), turns
/// horizontal drags into word moves where the stage allows it, and asks before an unfinished run
/// is left by a back request (Esc, Alt+Left, the mouse back button).
class ProgressiveLearningPage : public QWidget {
    Q_OBJECT
public:
    enum class BodyKind { loading, emptyState, completed, goalDone, stage };
    /// How long one reviewed word's screen takes to give way to the next.
    static constexpr int reviewSwitchMs = 300;

    explicit ProgressiveLearningPage(QWidget *parent = nullptr);
    ~ProgressiveLearningPage() override;

    static QString stageTitle(LearningStage stage);
    /// Whether a horizontal drag moves between words in `stage`.
    static bool swipeEnabled(LearningStage stage);

    /// The completed view's figures over every word of the run.
    struct CompletionFigures {
        int total = 0;
        int correct = 0;
        int wrong = 0;
        double accuracy = 0;
        std::chrono::minutes duration{ 0 };
    };
    static CompletionFigures completionFigures(const QList<ProgressiveGroupPtr> &groups);
    /// Known, or at least one result set and at least 70 % of the set ones right.
    static bool countsAsRight(const ProgressiveLearningWord &word);

    QString _getProgressText() const;
    BodyKind bodyKind() const { return m_bodyKind; }
    QWidget *body() const { return m_body; }
    UnifiedAppBar *appBar() const { return m_appBar; }

    /// What a back request does here: leave at once on the completed view, else ask first.
    void handleBackRequest();
    /// Completes with true (leave), false (stay) or none (dismissed).
    QCoro::Task<std::optional<bool>> _showExitConfirmDialog();

private:
    void _rebuild();
    void _rebuildAppBar();
    QWidget *_buildBody();
    QWidget *_buildEmptyState();
    QWidget *_buildEmptyView();
    QWidget *_buildCompletedView();
    QWidget *_buildLearningStage();
    QWidget *_buildStageContent(LearningStage stage);
    QWidget *_buildReviewStage();
    void _onSwipe(double velocity);
    void _onSlash();
    void _onFeedback();
    void _leave();
    static QCoro::Task<> _guardBack(QPointer<ProgressiveLearningPage> page);

    ProgressiveLearningController &m_controller;
    QVBoxLayout *m_layout = nullptr;
    UnifiedAppBar *m_appBar = nullptr;
    QWidget *m_body = nullptr;
    BodyKind m_bodyKind = BodyKind::loading;
    QString m_bodyKey;
    QString m_appBarKey;
    bool m_showsReview = false;
    bool m_asking = false;
    bool m_leaving = false;
};
