#pragma once

#include <QObject>
#include <QPointer>

/// What remains of the performance monitor: release builds run without it, so nothing sets its
/// two references; start-up only clears them.
class PerformanceUtils {
public:
    /// Forgets the monitor and its overlay.
    static void dispose();

    static QPointer<QObject> monitor;
    static QPointer<QObject> overlay;
};
