#pragma once

#include <QObject>
#include <QScrollBar>

#include <algorithm>

/// Puts `bar` back at `value` once the content built anew under it is laid out: right after a
/// rebuild the range is still the empty content's, and setting the value then would clamp it to
/// the top. Rebuilds that keep the learner's place (a theme switch, a text step, a count that
/// changed) go through this. The learner's own scrolling ends the wait.
inline void restoreScrollOnceLaidOut(QScrollBar *bar, int value)
{
    if (!bar || value <= 0)
        return;
    bar->setValue(value);
    if (bar->value() == value)
        return;
    auto *once = new QObject(bar);
    QObject::connect(bar, &QScrollBar::rangeChanged, once, [bar, once, value](int, int max) {
        bar->setValue(std::min(value, max));
        if (max >= value)
            once->deleteLater();
    });
    QObject::connect(bar, &QAbstractSlider::actionTriggered, once, [once] { once->deleteLater(); });
}
