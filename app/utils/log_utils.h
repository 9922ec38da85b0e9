#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <functional>

/// Severity of a log message, lowest first.
enum class LogLevel { debug, info, warn, error };

/// "LogLevel." followed by the level's name.
QString logLevelText(LogLevel level);

/// The app's one logging facility. Each accepted message is appended to the log file of this start
/// (see LogWriteUtils); error-level messages also go to stderr. A per-key throttle and a duplicate
/// filter keep repeated lines out; the key is the tag, "|" and the secondary tag.
class LogUtils {
public:
    static constexpr LogLevel minConsoleLevel = LogLevel::error;

    /// Logs `message` under `tag` with a 250 ms per-key throttle and the duplicate filter. With
    /// `writeFileOnly` and a level below error, the message goes straight to the file.
    static void printLog(const QString &tag, const QString &message, const QString &secTag = {},
                         LogLevel level = LogLevel::debug, bool writeFileOnly = false);

    /// Logs a message and its stack trace under the tag "ErrorStack" at error level, unthrottled.
    static void printErrorStack(const QString &message, const QString &stackTrace,
                                const QString &secTag = QStringLiteral("try-catch"));

    /// The hook our toolkit (navigator, container) logs through.
    static void localToolkitLogWriter(const QString &text, bool isError = false);

    /// Observer of every message handed to the file writer (tests, log viewers). Empty to remove.
    using Observer = std::function<void(const QString &tag, const QString &message, const QString &secTag, LogLevel level)>;
    static void setObserver(Observer observer);

    /// Forgets the throttle and duplicate state (tests only).
    static void resetFilters();

    /// Routes qDebug/qWarning/qCritical/qFatal into the log under the tag "Qt" (the message category as
    /// secondary tag). Lines from other threads are queued to the application's thread; critical and
    /// fatal lines also go to stderr at once. Lines raised while a line is being logged, or before the
    /// application object exists, only go to stderr. Returns the handler it replaced.
    static QtMessageHandler installQtMessageHandler();

    /// Makes the toolkit log through localToolkitLogWriter (called once at start-up).
    static void connectToolkit();

private:
    static void _print(const QString &message, const QString &tag, LogLevel level, const QString &secTag,
                       qint64 throttleMs);
    static void _route(const QString &message, const QString &tag, LogLevel level, const QString &secTag,
                       qint64 throttleMs, bool toConsole);
    static bool _accept(const QString &key, const QString &message, qint64 nowMs, qint64 throttleMs);
    static void _deliver(const QString &tag, const QString &message, const QString &secTag, LogLevel level);
    static void _qtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);

    static QHash<QString, qint64> _lastLogEpochMs;
    static QHash<QString, QString> _lastLogContent;
    static Observer _observer;
};
