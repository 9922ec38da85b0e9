#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

/// Takes the height of its content, and after a change moves there over `durationMs` instead of
/// jumping. The content keeps its own full size meanwhile and is clipped, so nothing inside it is
/// squeezed; a change during the move is followed to its new height.
class AnimatedSizeBox : public QWidget {
    Q_OBJECT
public:
    AnimatedSizeBox(QWidget *content, int durationMs, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    /// Moves from `fromHeight` (the height shown before the content changed) to the content's
    /// height now.
    void animateFrom(int fromHeight);
    /// Shows only this part (0 to 1) of the height, for an owner that runs the move itself (a part
    /// that opens and closes across rebuilds of its view).
    void setShownFraction(qreal fraction);
    qreal shownFraction() const { return m_fraction; }
    /// The running move, or null.
    QVariantAnimation *animation() const { return m_animation; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int _natural(int width) const;

    QWidget *m_content;
    int m_durationMs;
    QPointer<QVariantAnimation> m_animation;
    int m_from = 0;
    qreal m_progress = 1;
    qreal m_fraction = 1;
};
