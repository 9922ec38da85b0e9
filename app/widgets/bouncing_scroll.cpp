/*
 * Turns wheel steps that a scroll area's vertical bar cannot take into a shift of the content
 * widget. The viewport's wheel events go through handleWheel to pull, which changes the offset,
 * and release starts an animation that brings it back to zero. Both ways end in setOverscroll, the
 * one place that stores the offset, moves the content and signals the change. The bar's own value
 * stands still during a pull.
 */
#include "widgets/bouncing_scroll.h"

#include "widgets/transparent_scroll_area.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

BouncingScroll *BouncingScroll::install(QScrollArea *area)
{
    if (!area)
        return nullptr;
    if (BouncingScroll *existing = of(area))
        return existing;
    return new BouncingScroll(area);
}

BouncingScroll *BouncingScroll::of(const QScrollArea *area)
{
    // The helper is a direct child of its area, so the search stops there and cannot find the
    // helper of a nested area.
    return area ? area->findChild<BouncingScroll *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

BouncingScroll::BouncingScroll(QScrollArea *area) : QObject(area), m_area(area)
{
    area->viewport()->installEventFilter(this);
    // The animated value is the elapsed time itself, 0 to 700 over 700 ms; springOffset turns it
    // into a position.
    m_spring.setStartValue(0.0);
    m_spring.setEndValue(qreal(springBackMs));
    m_spring.setDuration(springBackMs);
    connect(&m_spring, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &ms) { setOverscroll(springOffset(m_releasedFrom, ms.toReal())); });
    connect(&m_spring, &QVariantAnimation::finished, this, [this] { setOverscroll(0); });
}

qreal BouncingScroll::springOffset(qreal from, qreal ms)
{
    if (ms <= 0)
        return from;
    // An overdamped spring let go at rest: two decaying modes whose sum starts at `from` with no
    // speed.
    const qreal omega = std::sqrt(springStiffness / springMass);
    // The damping ratio must stay above 1: at 1 the root is 0 and the divisions below are by zero,
    // and under 1 the root is not a number.
    const qreal root = std::sqrt(springDampingRatio * springDampingRatio - 1);
    const qreal slow = -omega * (springDampingRatio - root);
    const qreal fast = -omega * (springDampingRatio + root);
    const qreal t = ms / 1000.0;
    // The weights come to about 1.70 and -0.70 of `from`, so a pull of 100 starts at 100 and
    // stands near 61 after 100 ms.
    const qreal a = from * fast / (fast - slow);
    const qreal b = -from * slow / (fast - slow);
    return a * std::exp(slow * t) + b * std::exp(fast * t);
}

qreal BouncingScroll::friction(qreal pulled, qreal extent)
{
    // At least 1 keeps an empty viewport from dividing by zero. A pull of 300 in a height of 600
    // gives a share of 0.5 and a friction of 0.13.
    const qreal share = std::clamp(std::abs(pulled) / std::max<qreal>(1, extent), 0.0, 1.0);
    return baseFriction * (1 - share) * (1 - share);
}

void BouncingScroll::pull(qreal delta, bool hold)
{
    if (!m_area || delta == 0)
        return;
    // Stopping early keeps the present offset, as `finished` is not emitted then, and the new step
    // goes on from there.
    m_spring.stop();
    QScrollBar *bar = m_area->verticalScrollBar();
    qreal rest = delta;
    // A step against the pull eases it back as far as it goes, without resistance.
    if (m_overscroll * rest < 0) {
        // With a pull of 30 and a step of -50, 30 goes into closing the pull and the remaining -20
        // moves the bar down by 20.
        const qreal eased = std::abs(rest) >= std::abs(m_overscroll) ? -m_overscroll : rest;
        setOverscroll(m_overscroll + eased);
        rest -= eased;
    }
    if (rest != 0) {
        const bool outward = m_overscroll != 0 || (rest > 0 && bar->value() <= bar->minimum())
            || (rest < 0 && bar->value() >= bar->maximum());
        if (outward) {
            // Small pieces, so the resistance grows along the step as it does along a drag.
            const qreal extent = m_area->viewport()->height();
            qreal pulled = std::abs(m_overscroll);
            for (qreal left = std::abs(rest); left > 0; left -= 4)
                pulled += std::min<qreal>(left, 4) * friction(pulled, extent);
            // After the easing above, a pull that is left has the same sign as `rest`, so the sign
            // of `rest` holds for both.
            setOverscroll(rest > 0 ? pulled : -pulled);
        } else {
            bar->setValue(bar->value() - qRound(rest));
        }
    }
    if (!hold)
        release();
}

void BouncingScroll::release()
{
    // Restarting a running spring would let it go from rest again and slow the return.
    if (m_overscroll == 0 || isSpringingBack())
        return;
    // Kept apart because each tick overwrites m_overscroll while the curve still needs its
    // starting point.
    m_releasedFrom = m_overscroll;
    m_spring.start();
}

void BouncingScroll::setOverscroll(qreal value)
{
    // Snapping to exact zero ends the spring's long tail; pull, release and handleWheel compare
    // with 0 exactly.
    if (std::abs(value) < 0.5)
        value = 0;
    if (value == m_overscroll)
        return;
    m_overscroll = value;
    place();
    Q_EMIT overscrollChanged(m_overscroll);
}

void BouncingScroll::place()
{
    QWidget *content = m_area ? m_area->widget() : nullptr;
    if (!content)
        return;
    // A bar at 300 with a pull of -24 puts the content at -324.
    content->move(content->x(), -m_area->verticalScrollBar()->value() + qRound(m_overscroll));
}

bool BouncingScroll::eventFilter(QObject *watched, QEvent *event)
{
    if (m_area && watched == m_area->viewport() && event->type() == QEvent::Wheel)
        return handleWheel(static_cast<QWheelEvent *>(event));
    return QObject::eventFilter(watched, event);
}

bool BouncingScroll::handleWheel(QWheelEvent *event)
{
    // Zoom and sideways steps are not the list's to bounce.
    if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    QScrollBar *bar = m_area->verticalScrollBar();
    qreal dy = event->pixelDelta().y();
    // One notch is 120 units: with 3 lines and a single step of 20 it makes 60 pixels.
    if (dy == 0)
        dy = event->angleDelta().y() / 120.0 * QApplication::wheelScrollLines() * bar->singleStep();
    if (dy == 0) {
        if (event->phase() == Qt::ScrollEnd)
            release();
        return false;
    }
    // Without a pull, steps the bar can take are left to the area. During a pull every vertical
    // step comes here, so that it can ease the pull.
    if (m_overscroll == 0) {
        const bool atEnd = (dy > 0 && bar->value() <= bar->minimum()) || (dy < 0 && bar->value() >= bar->maximum());
        if (!atEnd)
            return false;
    }
    // A touchpad says when the fingers lift; a mouse wheel's step is let go at once.
    const bool fingersDown = event->phase() == Qt::ScrollBegin || event->phase() == Qt::ScrollUpdate;
    pull(dy, fingersDown);
    event->accept();
    return true;
}

QScrollArea *makeBouncingScrollArea(QWidget *content)
{
    QScrollArea *area = makeTransparentScrollArea(content);
    BouncingScroll::install(area);
    return area;
}
