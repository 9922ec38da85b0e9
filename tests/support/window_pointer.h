#pragma once

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testsupport {

/// A left-button drag delivered to `widget`'s window as the platform delivers one: Qt itself picks
/// the widget under the press and the one that gets each later move, so hiding or grabbing
/// widgets mid-drag counts. `from` is in `widget`'s coordinates; each of the `steps` moves goes
/// `by / steps` further after `stepMs` of event time; the release comes `stepMs` after the last.
inline void dragThroughWindow(QWidget *widget, QPoint from, QPoint by, int steps = 10, int stepMs = 100)
{
    QWindow *window = widget->window()->windowHandle();
    const QPoint start = widget->mapTo(widget->window(), from);
    QTest::mousePress(window, Qt::LeftButton, {}, start, stepMs);
    QPoint at = start;
    for (int i = 1; i <= steps; ++i) {
        at = start + by * i / steps;
        QTest::mouseMove(window, at, stepMs);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, at, stepMs);
}

} // namespace testsupport
