#pragma once

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

class ListeningTrainingController;
class QVBoxLayout;

/// The page of "/listening-training": the word source, the question type and a wordbook, then
/// "开始训练", which opens the dictation on top of this page once a run was created.
class ListeningWordbookSelectionPage : public QWidget {
    Q_OBJECT
public:
    explicit ListeningWordbookSelectionPage(QWidget *parent = nullptr);

    bool isLarge() const { return m_large; }
    /// The start button's tap: starts a run and opens the training page when one was created.
    void startPressed();
    /// The clickable part labelled `label` (selectors, cards by title, the start button).
    QWidget *control(const QString &label) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _rebuild();
    void _buildBody();
    void _carrySelections(const QSet<QWidget *> &old);

    QPointer<ListeningTrainingController> m_controller;
    QVBoxLayout *m_body = nullptr;
    bool m_large = false;
    bool m_built = false;
    /// How selected each choice and card (by kind and label) last showed, and the one showing it now.
    QHash<QString, qreal> m_selectionShown;
    QHash<QString, QPointer<QWidget>> m_selectionBoxes;
};
