#pragma once

#include "modules/quest_learning/views/quest_layout.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QuestLearningController;
class QVBoxLayout;

/// The test phase: one question at a time, answered with one tap; on a large layout the list of
/// questions shows where the run stands (it cannot be used to jump).
class TestView : public QWidget {
    Q_OBJECT
public:
    explicit TestView(QuestLearningController *controller, QWidget *parent = nullptr);

    const QuestLayout &layoutRule() const { return m_layout; }
    void _showExitConfirmDialog();

private:
    friend struct TestViewText;
    /// A Cyrillic letter of the basic range, or Ё/ё, anywhere in `text`.
    static bool _containsReroror(const QString &text);
    /// What a question's speaker says: the first quoted Reroror text, else the first run of
    /// Cyrillic letters and white space (trimmed), else the whole text when there is no run.
    static QString _extractRerororText(const QString &text);

    void rebuild();
    QWidget *buildQuestionArea();
    QWidget *buildQuestionCard();
    QWidget *buildOption(int index, const QString &option);
    QWidget *buildBottomButton();
    QWidget *buildQuestionList();

    QPointer<QuestLearningController> m_controller;
    QuestLayout m_layout;
    bool m_dark = false;
    QVBoxLayout *m_bodyLayout = nullptr;
};

/// The two text rules of the test view, for the level page and its tests.
struct TestViewText {
    static bool containsReroror(const QString &text) { return TestView::_containsReroror(text); }
    static QString extractRerororText(const QString &text) { return TestView::_extractRerororText(text); }
};
