#pragma once

#include "framework/clock.h"
#include "support/run_task.h"

#include <QElapsedTimer>

namespace testsupport {

/// Spins the event loop, moving `clock` on `stepMs` per turn, until `pred` holds; false when the
/// wall-clock limit passed first. For code that waits on the app's clock and on sockets at once.
template <typename Pred> bool pumpUntil(fw::ManualClock &clock, Pred pred, int wallLimitMs = 15000, qint64 stepMs = 5)
{
    QElapsedTimer wall;
    wall.start();
    while (!pred()) {
        if (wall.elapsed() > wallLimitMs)
            return false;
        spinEvents(1);
        clock.advance(stepMs);
    }
    return true;
}

} // namespace testsupport
