#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>

class AlphabetController;
class QVBoxLayout;

/// The current letter in full: large forms with transcription and a play button, the
/// articulation hint, the printed and handwritten forms and the playable example words. A
/// horizontal swipe (mouse or touch, judged by its velocity at release) or an arrow key moves to
/// the previous or next letter.
class AlphabetDetailPage : public QWidget {
    Q_OBJECT
public:
    explicit AlphabetDetailPage(QWidget *parent = nullptr);

    /// What the end of a horizontal drag does: positive velocity → previous, negative → next.
    void dragEnded(qreal velocityX);
    bool isLargeLayout() const { return m_large; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget *letterDisplay(int sizeClass);
    QWidget *sections(int sizeClass);

    QPointer<AlphabetController> m_controller;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    bool m_large = false;
    int m_builtWidth = -1;
    bool m_rebuildQueued = false;
    bool m_dragging = false;
    QPointF m_pressPos;
    QPointF m_lastPos;
    qreal m_velocity = 0;
    qint64 m_lastMoveMs = 0;
};
