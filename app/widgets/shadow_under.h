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
    ShadowUnder(QWidget *target, qreal radius, std::function<QList<BoxShadow>()> shadows);

    QWidget *target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _follow();

    QPointer<QWidget> m_target;
    qreal m_radius;
    std::function<QList<BoxShadow>()> m_shadows;
    int m_reach = 0;
};
