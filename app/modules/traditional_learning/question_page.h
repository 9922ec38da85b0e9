#pragma once

#include <QString>
#include <QWidget>

class TraditionalLearningController;
class TraditionalLearningWidget;

/// The question view of the traditional run: its app bar (slash, feedback, progress) over the
/// question body.
class QuestionPage : public QWidget {
    Q_OBJECT
public:
    explicit QuestionPage(TraditionalLearningController &controller, QWidget *parent = nullptr);

    /// i + 1 "/" the number of questions, or the goal when there are as many questions.
    static QString _getProgressText(const TraditionalLearningController &controller);
    TraditionalLearningWidget *body() const { return m_body; }

private:
    void _onFeedback();

    TraditionalLearningController &m_controller;
    TraditionalLearningWidget *m_body = nullptr;
};
