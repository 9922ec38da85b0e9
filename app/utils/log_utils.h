#pragma once

#include <QHash>
#include <QString>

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

    /// Observer of every message that passes the filters (tests, log viewers). Empty to remove.
    using Observer = std::function<void(const QString &tag, const QString &message, const QString &secTag, LogLevel level)>;
    static void setObserver(Observer observer);

    /// Forgets the throttle and duplicate state (tests only).
    static void resetFilters();

private:
    static void _print(const QString &message, const QString &tag, LogLevel level, const QString &secTag,
                       qint64 throttleMs);

    static QHash<QString, qint64> _lastLogEpochMs;
    static QHash<QString, QString> _lastLogContent;
};
