#pragma once

#include "modules/quest_learning/views/quest_layout.h"

#include <QPointer>
#include <QWidget>

class QuestLearningController;
class QVBoxLayout;

/// The knowledge phase: one point at a time with its examples, the way on, and on a large layout
/// the list of points (earlier ones can be revisited, later ones not).
class KnowledgeView : public QWidget {
    Q_OBJECT
public:
    explicit KnowledgeView(QuestLearningController *controller, QWidget *parent = nullptr);

    const QuestLayout &layoutRule() const { return m_layout; }
    /// Back control: asks before leaving the page.
    void _showExitConfirmDialog();

private:
    void rebuild();
    QWidget *buildCard();
    QWidget *buildBottomBar();
    QWidget *buildPointList();

    QPointer<QuestLearningController> m_controller;
    QuestLayout m_layout;
    bool m_dark = false;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
};
