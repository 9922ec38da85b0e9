#pragma once

#include "modules/vocabulary/models/learning_progress.h"

#include <QString>
#include <QWidget>

class QVBoxLayout;
class TraditionalLearningController;

/// The page of "/traditionalLearning": whichever of loading, empty state, question, result,
/// sentence exercise and completion fits the controller's state. Back requests (Esc, Alt+Left,
/// the mouse back button) leave through the controller, which saves the answers first.
class TraditionalLearningPage : public QWidget {
    Q_OBJECT
public:
    enum class ViewKind { loading, preparing, emptyState, completion, sentence, question, result };

    /// `withSections`: whether result pages build their self-loading word sections.
    explicit TraditionalLearningPage(QWidget *parent = nullptr, bool withSections = true);

    ViewKind viewKind() const { return m_kind; }
    QWidget *view() const { return m_view; }
    static ViewKind kindFor(const TraditionalLearningController &controller);

private:
    void _rebuild();
    QWidget *_buildView();
    QWidget *_buildLoadingView(const QString &message);
    QWidget *_buildEmptyState(LearningEmptyReason reason);
    QWidget *_buildSentenceReconstructionView();
    QWidget *_buildCompletionView();

    TraditionalLearningController &m_controller;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_view = nullptr;
    ViewKind m_kind = ViewKind::loading;
    QString m_key;
    bool m_withSections;
};
