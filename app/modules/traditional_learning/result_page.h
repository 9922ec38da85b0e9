#pragma once

#include <QWidget>

class LearningResultWidget;
class TraditionalLearningController;

/// The result view of the traditional run: its app bar (feedback, mode badge, progress) over the
/// result body, filled from the controller.
class ResultPage : public QWidget {
    Q_OBJECT
public:
    explicit ResultPage(TraditionalLearningController &controller, bool withSections = true, QWidget *parent = nullptr);

    LearningResultWidget *body() const { return m_body; }
    /// The text shown as the answer's translation: for a spelling question, its prompt (the
    /// word's translation), else the correct option's text.
    static QString translationOf(const TraditionalLearningController &controller, int correctIndex);

private:
    void _showFeedbackDialog(int correctIndex);

    TraditionalLearningController &m_controller;
    LearningResultWidget *m_body = nullptr;
};
