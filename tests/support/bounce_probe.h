#pragma once

#include "support/frozen_animation_clock.h"
#include "widgets/bouncing_scroll.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <string>

namespace testsupport {

/// Whether `area`'s list bounces: a wheel step past its bottom end pulls the content up without
/// moving the bar, and the content springs back once `clock` has run the spring. Empty when it
/// does, else what went wrong.
inline std::string bouncesAtItsEnd(QScrollArea *area, SteppedAnimationClock &clock)
{
    if (!area || !area->widget())
        return "no scroll area";
    if (!BouncingScroll::of(area))
        return "no bounce installed";
    QScrollBar *bar = area->verticalScrollBar();
    bar->setValue(bar->maximum());
    const int rest = area->widget()->y();
    const int value = bar->value();
    QWidget *viewport = area->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
    if (area->widget()->y() >= rest - 5)
        return QStringLiteral("not pulled past the end (%1 -> %2)").arg(rest).arg(area->widget()->y()).toStdString();
    if (bar->value() != value)
        return "the bar moved";
    clock.step(BouncingScroll::springBackMs + 50);
    if (area->widget()->y() != rest)
        return QStringLiteral("did not spring back (%1, rest %2)").arg(area->widget()->y()).arg(rest).toStdString();
    return {};
}

} // namespace testsupport
