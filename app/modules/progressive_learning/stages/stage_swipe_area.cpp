/*
 * Watches mouse events through an application-wide filter, since the widgets inside the content
 * receive them first. A left press inside the area starts tracking, moves collect timed positions
 * and may turn the press into a drag, and the release reports the final velocity to the callback.
 */
#include "modules/progressive_learning/stages/stage_swipe_area.h"

#include "framework/clock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

StageSwipeArea::StageSwipeArea(
    QWidget *content, bool enabled, std::function<void(double velocity)> onSwipeEnd, QWidget *parent)
    : QWidget(parent), m_content(content), m_enabled(enabled), m_onSwipeEnd(std::move(onSwipeEnd))
{
    setObjectName(QStringLiteral("StageSwipeArea"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    if (m_enabled)
        qApp->installEventFilter(this);
}

StageSwipeArea::~StageSwipeArea()
{
    if (m_enabled)
        qApp->removeEventFilter(this);
}

bool StageSwipeArea::isInside(QObject *watched) const
{
    auto *widget = qobject_cast<QWidget *>(watched);
    return widget && (widget == this || isAncestorOf(widget));
}

// Walks up the parents, so a mark on a container also covers the widgets inside it.
bool StageSwipeArea::isMarkedNoSwipe(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property(noSwipeProperty).toBool())
            return true;
    }
    return false;
}

// With samples at 0, 50 and 120 ms, the one at 50 is the first within 100 ms of the last; moving
// from x = 10 to x = 80 since then gives 70 * 1000 / 70 = 1000. After a pause of over 100 ms just
// the release sample qualifies, dt is 0 and so is the result.
double StageSwipeArea::endVelocity() const
{
    if (m_samples.size() < 2)
        return 0;
    const Sample &last = m_samples.last();
    // The first sample of the last 100 ms.
    const Sample *first = &m_samples.first();
    for (const Sample &s : m_samples) {
        if (last.ms - s.ms <= 100) {
            first = &s;
            break;
        }
    }
    const qint64 dt = last.ms - first->ms;
    if (dt <= 0)
        return 0;
    return double(last.pos.x() - first->pos.x()) * 1000.0 / double(dt); // pixels per second
}

bool StageSwipeArea::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (type == QEvent::MouseButtonPress) {
        if (mouse->button() != Qt::LeftButton || !isInside(watched)
            || isMarkedNoSwipe(qobject_cast<QWidget *>(watched)))
            return false;
        m_tracking = true;
        m_dragging = false;
        m_start = mouse->globalPosition().toPoint();
        m_samples = { { fw::Clock::instance().nowMs(), m_start } };
        return false;
    }
    // From here on the watched object is not checked, so a drag may leave the area and still be
    // followed.
    if (!m_tracking)
        return false;
    const QPoint pos = mouse->globalPosition().toPoint();
    m_samples.append({ fw::Clock::instance().nowMs(), pos });
    if (m_samples.size() > 32)
        m_samples.removeFirst();
    if (type == QEvent::MouseMove) {
        const QPoint moved = pos - m_start;
        // A move of (30, 10) starts a drag, (30, 40) does not. Once set, the flag holds until the
        // release.
        if (!m_dragging && std::abs(moved.x()) > dragThreshold && std::abs(moved.x()) > std::abs(moved.y()))
            m_dragging = true;
        return false;
    }
    // Release: a drag ends as a swipe and is not also a click.
    m_tracking = false;
    if (!m_dragging)
        return false;
    m_dragging = false;
    const double velocity = endVelocity();
    if (velocity != 0 && m_onSwipeEnd)
        m_onSwipeEnd(velocity);
    return true;
}
