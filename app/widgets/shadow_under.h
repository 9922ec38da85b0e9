#pragma once

#include "design/box_shadow.h"

#include <QPointer>
#include <QWidget>

#include <functional>

/// Paints the box shadow of a sibling widget, which cannot paint outside its own bounds. It
/// follows the target's geometry and visibility and stays just under it in the stacking order;
/// `shadows` is asked on every paint, so a theme switch needs only a repaint.
class ShadowUnder : public QWidget {
    Q_OBJECT
public:
    /// `host`: an ancestor of the target to paint in, where its parent leaves the shadow no room
    /// (transparent between the two); the target's parent when null.
    ShadowUnder(QWidget *target, qreal radius, std::function<QList<BoxShadow>()> shadows, QWidget *host = nullptr);
    /// The shadow of a target built before it is placed: made now when `target` has a parent,
    /// else once it is given one; in the ancestor `levelsUp` above that parent, once the target
    /// first shows. It goes with its target.
    static void under(QWidget *target, qreal radius, std::function<QList<BoxShadow>()> shadows, int levelsUp = 0);
    /// The shadow of `target` placed by `under`, or null.
    static ShadowUnder *of(const QWidget *target);

    QWidget *target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _follow();

    QPointer<QWidget> m_target;
    // The widgets from the target's parent up to the host's child, whose moves move the target.
    QList<QPointer<QWidget>> m_between;
    qreal m_radius;
    std::function<QList<BoxShadow>()> m_shadows;
    int m_reach = 0;
};
