#pragma once

#include "config/app_package_info.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>

/// The composition root: puts the application's long-lived services into the container before the
/// first screen is built, in a fixed order, and reads the package information.
///
/// Core services are registered (three steps awaited) before `init` completes; the non-critical
/// ones follow in one microtask. A step that fails is logged and skipped on its own, so one broken
/// service never takes the services after it down with it. Every registration made here lives for
/// the process, whatever route is current.
class Global {
public:
    Global() = delete;

    /// Never throws.
    static QCoro::Task<> init();

    /// Package information, written once by `init` (the build's values until then).
    static inline QString packageName;
    static inline QString version;
    static inline QString buildNumber;
    /// "unknown" when the package names no store.
    static inline QString installerStore;
    static inline QString buildSignature;

    /// Tag of the observable flag (fw::Observable<bool>) set when a learning run finishes.
    static inline const QString learningCompletedTag = QStringLiteral("learning_completed");

    enum class StepKind { eager, putOrFind, lazy, tagged, call };
    enum class Stage { core, nonCritical };
    /// One start-up step as it ran.
    struct Step {
        QString name;
        StepKind kind;
        Stage stage;
        bool ok;
        QString error;
    };
    /// The steps of the last `init` and its microtask, in the order they ran.
    static const QList<Step> &steps();
    /// Whether the non-critical microtask of the last `init` has run.
    static bool nonCriticalDone();

    /// The body of a start-up step that a feature provides (its controller registered at start-up).
    /// The step keeps its name and place in the order here; the app's start-up fills in the body,
    /// so this floor names no feature. A step without a body fails on its own, logged.
    static void setFeatureStep(const QString &name, std::function<void()> body);

    // Seams for tests. The hook runs before each step with its name; an exception it throws fails
    // that step. The source replaces the build's package information; it may throw.
    static void setStepHook(std::function<void(const QString &step)> hook);
    static void setPackageInfoSource(std::function<AppPackageInfo()> source);
    /// Forgets the recorded steps, the hook and the source.
    static void resetForTests();

private:
    static QCoro::Task<> _initCoreServices();
    static void _initNonCriticalServices();
    static void _runNonCriticalServices();
    static QCoro::Task<> _initPackageInfo();
    static void _initPerformanceMonitoring();

    /// Runs one synchronous step; false when it failed (logged and recorded).
    static bool _step(const QString &name, StepKind kind, Stage stage, const std::function<void()> &body);
    static void _record(const QString &name, StepKind kind, Stage stage, std::exception_ptr error);
    static void _callHook(const QString &name);
    static void _runFeatureStep(const QString &name);
};
