#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QuestLearningController;
class QVBoxLayout;

/// The page of "/quest-learning": the view of the controller's phase (knowledge, test, result)
/// on the shared page background.
class QuestLearningPage : public QWidget {
    Q_OBJECT
public:
    explicit QuestLearningPage(QWidget *parent = nullptr);

    QuestLearningController *controller() const;
    /// The view on show (a KnowledgeView, TestView, ResultView or the "未知状态" label).
    QWidget *currentView() const { return m_view; }

private:
    void showMode();

    QPointer<QuestLearningController> m_controller;
    QWidget *m_page = nullptr;
    QVBoxLayout *m_pageLayout = nullptr;
    QWidget *m_view = nullptr;
    QString m_shownMode;
};
