#include "widgets/wheel_focus_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

QAbstractScrollArea *scrollingAncestor(QWidget *control)
{
    // Up to and including the window: a scroll area may be a window of its own.
    for (QWidget *w = control->isWindow() ? nullptr : control->parentWidget(); w;
         w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            return area;
    }
    return nullptr;
}

bool focused(const QWidget *control)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

} // namespace

void WheelFocusGuard::install()
{
    static QPointer<WheelFocusGuard> guard;
    if (guard || !qApp)
        return;
    guard = new WheelFocusGuard(qApp);
    qApp->installEventFilter(guard);
}

QWidget *WheelFocusGuard::controlOf(QWidget *widget)
{
    // The walk stops at the window, but the window itself may be the control.
    for (QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        // A scroll bar is the scrolling itself, never a control to protect.
        if (qobject_cast<QScrollBar *>(w))
            return nullptr;
        if (qobject_cast<QAbstractSlider *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w))
            return w;
        // Inside a list or text view the view scrolls: its own children are not controls.
        if (qobject_cast<QAbstractScrollArea *>(w))
            return nullptr;
    }
    return nullptr;
}

bool WheelFocusGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish) {
        // A wheel must not hand the focus over either, or the first turn would take the control.
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && controlOf(widget) == widget &&
                                                              widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return false;
    QWidget *control = controlOf(static_cast<QWidget *>(watched));
    if (!control || focused(control))
        return false;
    QAbstractScrollArea *area = scrollingAncestor(control);
    if (!area)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    QWidget *viewport = area->viewport();
    const QPointF global = wheel->globalPosition();
    const QPointF local = viewport->mapFromGlobal(global);
    QWheelEvent forwarded(local, global, wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                          wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
    QCoreApplication::sendEvent(viewport, &forwarded);
    return true;
}
