/*
 * Defines the two shared references and clears them without deleting their objects.
 */
#include "utils/performance_utils.h"

QPointer<QObject> PerformanceUtils::monitor;
QPointer<QObject> PerformanceUtils::overlay;

void PerformanceUtils::dispose()
{
    monitor.clear();
    overlay.clear();
}
