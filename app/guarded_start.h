#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <QCoroTask>

#include <functional>

/// The guarded start of the application module and its error handling.
///
/// `main` runs the start sequence inside the guarded zone: the crash service's core, the
/// framework and platform error handlers, the ordered service registration (Global::init), then
/// the UI. Errors of the framework (tasks nobody awaits, reported through fw::reportError) and of
/// the platform (Qt's critical and fatal messages, uncaught exceptions) go to the crash service
/// and to the server's error report, unless their text marks them as harmless. Errors that reach
/// the guarded zone itself are logged and recorded.
class GuardedStart {
public:
    GuardedStart() = delete;

    /// The start sequence; `startUi` shows the first screen once the services are registered. The
    /// application object must exist. Completes when the UI has been started; never throws.
    static QCoro::Task<> main(std::function<void()> startUi);

    /// Runs `body` in the guarded zone: what it throws goes to the zone's handler.
    static void guarded(const std::function<void()> &body);
    /// The zone's handler: logs the error and records it with the crash service (unless harmless).
    static void onZoneError(const QString &error, const QString &stackTrace);

    /// Makes the framework handler the toolkit's error sink (again: a service may have replaced it).
    static void installFrameworkErrorHandler();
    /// Chains the platform handler in front of the logger's Qt message handler; once per process.
    static void installPlatformErrorHandler();

    /// The substrings that mark an error text as harmless, in the order they are tried.
    static const QStringList &ignoreList();

    /// The command-line arguments that mean something to the app: deep links. The rest are logged
    /// and ignored.
    static QStringList acceptArguments(const QStringList &arguments);

private:
    friend struct GuardedStartProbe;

    static bool _shouldIgnoreError(const QString &text);
    static QCoro::Task<> _reportToBackend(QString message, QString stackTrace);
    static void _onFrameworkError(const QString &where, const QString &what);
    static bool _onPlatformError(const QString &message, const QString &stackTrace);
    static void _onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);
    static void _onTerminate();
};
