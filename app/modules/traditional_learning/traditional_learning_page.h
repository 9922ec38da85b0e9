#pragma once

#include "modules/vocabulary/models/learning_progress.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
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
    /// The picture of the view being switched away from while it fades out, else null.
    QLabel *outgoingView() const { return m_outgoing; }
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
    QPointer<QLabel> m_outgoing;
    ViewKind m_kind = ViewKind::loading;
    QString m_key;
    bool m_withSections;
};
