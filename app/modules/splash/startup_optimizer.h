#pragma once

#include <QStringList>
#include <QtGlobal>

#include <QCoroTask>

#include <vector>

/// The one-time start-up work the splash starts in the background: the orientation rule, a check
/// that the bundled fonts are there (registered later, by the pages that draw them), the warm-up of
/// the bundled images, and the toolkit's image-cache limits. It runs once per
/// process; a run that failed runs again on the next call.
class StartupOptimizer {
public:
    static constexpr qreal largeScreenMinWidth = 600;

    static StartupOptimizer &instance();

    bool isOptimized = false;
    /// Pending warm-up tasks, emptied by waitForPreloadCompletion.
    std::vector<QCoro::Task<>> preloadFutures;

    /// Never throws; failures are logged under "StartupOptimizer".
    QCoro::Task<> optimizeStartup();
    QCoro::Task<> waitForPreloadCompletion();

    /// What the last run allowed for the first window's logical width.
    Qt::ScreenOrientations allowedOrientations() const { return m_orientations; }
    /// All four orientations from 600 logical pixels on, portrait up and down below.
    static Qt::ScreenOrientations orientationsForWidth(qreal logicalWidth);

    /// Where the warm-up reads from (resource paths, without the leading ":/").
    static QStringList fontAssets();
    static QStringList imageAssets();

private:
    StartupOptimizer() = default;

    void _criticalInitialization();
    void _startBackgroundPreloading();
    void _configurePerformance();

    Qt::ScreenOrientations m_orientations;
};
