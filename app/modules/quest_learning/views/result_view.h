#pragma once

#include "modules/quest_learning/views/quest_layout.h"

#include <QPointer>
#include <QWidget>

class QuestLearningController;
class QVariantAnimation;

/// The result of a run: passed or not, score, accuracy and correct count, every question's
/// outcome, and the ways on (retry, relearn, back to the map). No app bar.
class ResultView : public QWidget {
    Q_OBJECT
public:
    static constexpr int scaleInMs = 800;

    explicit ResultView(QuestLearningController *controller, QWidget *parent = nullptr);

    const QuestLayout &layoutRule() const { return m_layout; }
    /// The header circle's scale (0 → 1 over 800 ms, elastic out).
    double headerScale() const;

private:
    QWidget *buildHeader(bool larger);
    QWidget *buildStats(bool larger);
    QWidget *buildCompactAnswers();
    QWidget *buildDetailedAnswers();
    QWidget *buildButtons();

    QPointer<QuestLearningController> m_controller;
    QuestLayout m_layout;
    bool m_dark = false;
    bool m_passed = false;
    QPointer<QVariantAnimation> m_scale;
    class ResultBadge *m_badge = nullptr;
};
