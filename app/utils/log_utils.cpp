/*
 * Filters log lines and passes them to the log file, stderr and an observer. `printLog` and
 * `printErrorStack` normally go through `_print` to `_route`, where `_accept` drops throttled and
 * repeated lines and `_deliver` writes the rest. Qt's own messages enter at `_qtMessage` and join
 * at `_route`. The filter tables have no lock, so lines from other threads are queued to the
 * application's thread. Exceptions are swallowed along these paths, so a failing log line does not
 * break its caller.
 */
#include "utils/log_utils.h"

#include "framework/clock.h"
#include "framework/log_sink.h"
#include "utils/date_time_utils.h"
#include "utils/log_write_utils.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

QHash<QString, qint64> LogUtils::_lastLogEpochMs;
QHash<QString, QString> LogUtils::_lastLogContent;
LogUtils::Observer LogUtils::_observer;

namespace {
constexpr qint64 printLogThrottleMs = 250;

// Depth of logging calls on this thread: a Qt message raised while a line is being written (by
// QFile, say) must not come back into the log.
thread_local int t_loggingDepth = 0;
thread_local bool t_inQtHandler = false;
bool g_notifying = false;

// Counts down on every way out, including an exception; a missed decrement would make later Qt
// messages on this thread look nested.
struct DepthGuard {
    DepthGuard() { ++t_loggingDepth; }
    ~DepthGuard() { --t_loggingDepth; }
};

QString consoleTime(qint64 nowMs)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(nowMs);
    return DateTimeUtils::formatYmdHms(t) + QStringLiteral(".%1").arg(t.time().msec(), 3, 10, QLatin1Char('0'));
}

void writeStderr(const QString &line) noexcept
{
    try {
        std::fprintf(stderr, "%s\n", LogWriteUtils::neutralize(line).toUtf8().constData());
        std::fflush(stderr);
    } catch (...) {
    }
}

LogLevel levelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LogLevel::debug;
    case QtInfoMsg:
        return LogLevel::info;
    case QtWarningMsg:
        return LogLevel::warn;
    case QtCriticalMsg:
    case QtFatalMsg:
        return LogLevel::error;
    }
    return LogLevel::debug;
}

const char *qtTypeName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "debug";
}

/// Whether the caller runs off the application's thread (a decoder on a worker, say): the
/// filters and the writer belong to that thread, so the line is handed to it.
bool offAppThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no thread to hand over to, so the line is handled
    // where it is.
    return app && QThread::currentThread() != app->thread();
}
} // namespace

QString logLevelText(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return QStringLiteral("LogLevel.debug");
    case LogLevel::info:
        return QStringLiteral("LogLevel.info");
    case LogLevel::warn:
        return QStringLiteral("LogLevel.warn");
    case LogLevel::error:
        return QStringLiteral("LogLevel.error");
    }
    return QStringLiteral("LogLevel.debug");
}

void LogUtils::printLog(const QString &tag, const QString &message, const QString &secTag, LogLevel level,
                        bool writeFileOnly)
{
    try {
        if (offAppThread()) {
            // The arguments are copied into the call, since the caller's references may be gone
            // when it runs. The throttle then sees the time the queued call runs, not the time of
            // logging.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [tag, message, secTag, level, writeFileOnly] { printLog(tag, message, secTag, level, writeFileOnly); },
                Qt::QueuedConnection);
            return;
        }
        // Goes straight to delivery, past the throttle and the duplicate test. Errors ignore
        // `writeFileOnly` and take the full route, so they can also reach stderr.
        if (writeFileOnly && level < LogLevel::error) {
            DepthGuard depth;
            _deliver(tag, message, secTag, level);
            return;
        }
        _print(message, tag, level, secTag, printLogThrottleMs);
    } catch (...) {
    }
}

void LogUtils::printErrorStack(const QString &message, const QString &stackTrace, const QString &secTag)
{
    try {
        if (offAppThread()) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [message, stackTrace, secTag] { printErrorStack(message, stackTrace, secTag); },
                Qt::QueuedConnection);
            return;
        }
        // A throttle of 0 switches off only the time window; the same message and stack twice in a
        // row is still logged once.
        _print(message + QLatin1Char('\n') + stackTrace, QStringLiteral("ErrorStack"), LogLevel::error, secTag, 0);
    } catch (...) {
    }
}

void LogUtils::localToolkitLogWriter(const QString &text, bool isError)
{
    // Toolkit errors differ only by tag: at debug level they go to the file and the observer, not
    // to stderr.
    printLog(isError ? QStringLiteral("Fw-Log-Error") : QStringLiteral("Fw-Log"), text, QString(), LogLevel::debug);
}

void LogUtils::setObserver(Observer observer)
{
    _observer = std::move(observer);
}

void LogUtils::resetFilters()
{
    _lastLogEpochMs.clear();
    _lastLogContent.clear();
}

void LogUtils::connectToolkit()
{
    fw::setToolkitLogWriter(&LogUtils::localToolkitLogWriter);
}

void LogUtils::_print(const QString &message, const QString &tag, LogLevel level, const QString &secTag,
                      qint64 throttleMs)
{
    _route(message, tag, level, secTag, throttleMs, true);
}

bool LogUtils::_accept(const QString &key, const QString &message, qint64 nowMs, qint64 throttleMs)
{
    if (throttleMs > 0) {
        // With 250 ms, a line let through at 1000 blocks its key at 1249 but not at 1250.
        // Throttled lines do not move the window, so a steady stream of changing lines still gets
        // through at intervals.
        if (nowMs - _lastLogEpochMs.value(key, 0) < throttleMs)
            return false;
        // Recorded before the duplicate test: a dropped duplicate still opens a new window.
        _lastLogEpochMs.insert(key, nowMs);
    }
    // Only the last accepted message of the key is compared, however long ago it was: throttling
    // aside, A, A, B, A logs A, B, A.
    const auto last = _lastLogContent.constFind(key);
    if (last != _lastLogContent.constEnd() && *last == message)
        return false;
    _lastLogContent.insert(key, message);
    return true;
}

void LogUtils::_route(const QString &message, const QString &tag, LogLevel level, const QString &secTag,
                      qint64 throttleMs, bool toConsole)
{
    try {
        DepthGuard depth;
        const qint64 nowMs = fw::Clock::instance().nowMs();
        // Both tags form the filter key, so a busy source does not silence others.
        const QString key = tag + QLatin1Char('|') + secTag;
        if (!_accept(key, message, nowMs, throttleMs))
            return;
        if (toConsole && level >= minConsoleLevel && level == LogLevel::error)
            writeStderr(consoleTime(nowMs) + QStringLiteral(" [Error] ") + tag + QLatin1Char(' ') + secTag
                        + QStringLiteral(": ") + message);
        _deliver(tag, message, secTag, level);
    } catch (...) {
    }
}

void LogUtils::_deliver(const QString &tag, const QString &message, const QString &secTag, LogLevel level)
{
    LogWriteUtils::getIns().appendContent(QStringLiteral(" - ") + tag, message);
    if (!_observer || g_notifying)
        return;
    // An observer that logs itself gets its line written, but is not called again for it.
    g_notifying = true;
    // Caught here so that `g_notifying` is reset; left set, it would mute the observer for good.
    try {
        _observer(tag, message, secTag, level);
    } catch (...) {
    }
    g_notifying = false;
}

void LogUtils::_qtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    try {
        const QString category = QString::fromUtf8(context.category ? context.category : "default");
        const bool severe = type == QtCriticalMsg || type == QtFatalMsg;
        QCoreApplication *app = QCoreApplication::instance();
        // Covers a message raised inside this handler and one raised while a line is being
        // written. Such a message goes to stderr and stops there, or logging could feed itself
        // without end.
        const bool reentered = t_inQtHandler || t_loggingDepth > 0;
        // Severe lines are shown at once: a fatal one aborts before a queued call could run.
        if (severe || reentered || !app)
            writeStderr(QStringLiteral("[Qt] ") + QString::fromLatin1(qtTypeName(type)) + QLatin1Char(' ') + category
                        + QStringLiteral(": ") + text);
        if (reentered || !app)
            return;
        t_inQtHandler = true;
        const LogLevel level = levelOf(type);
        if (QThread::currentThread() == app->thread()) {
            // `toConsole` is false because severe messages have already been shown above.
            _route(text, QStringLiteral("Qt"), level, category, printLogThrottleMs, false);
        } else {
            QMetaObject::invokeMethod(
                app,
                [text, category, level] { _route(text, QStringLiteral("Qt"), level, category, printLogThrottleMs, false); },
                Qt::QueuedConnection);
        }
        t_inQtHandler = false;
    } catch (...) {
        // Without this reset an exception would leave the flag set and send this thread's later
        // messages to stderr only.
        t_inQtHandler = false;
    }
}

QtMessageHandler LogUtils::installQtMessageHandler()
{
    // Hands back the handler that was installed before, so the caller can restore it.
    return qInstallMessageHandler(&LogUtils::_qtMessage);
}
