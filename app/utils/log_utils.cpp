// Minimal log writer: every message goes to stderr and to the observer, with no throttle, no
// duplicate filter and no file. It keeps the app linking until the full writer is in place.
#include "utils/log_utils.h"

#include <cstdio>

QHash<QString, qint64> LogUtils::_lastLogEpochMs;
QHash<QString, QString> LogUtils::_lastLogContent;

namespace {

LogUtils::Observer &observer()
{
    static LogUtils::Observer instance;
    return instance;
}

} // namespace

QString logLevelText(LogLevel level)
{
    switch (level) {
    case LogLevel::debug: return QStringLiteral("LogLevel.debug");
    case LogLevel::info: return QStringLiteral("LogLevel.info");
    case LogLevel::warn: return QStringLiteral("LogLevel.warn");
    case LogLevel::error: return QStringLiteral("LogLevel.error");
    }
    return QStringLiteral("LogLevel.debug");
}

void LogUtils::printLog(const QString &tag, const QString &message, const QString &secTag, LogLevel level,
                        bool /*writeFileOnly*/)
{
    _print(message, tag, level, secTag, 0);
}

void LogUtils::printErrorStack(const QString &message, const QString &stackTrace, const QString &secTag)
{
    QString text = message;
    if (!stackTrace.isEmpty())
        text += QLatin1Char('\n') + stackTrace;
    _print(text, QStringLiteral("ErrorStack"), LogLevel::error, secTag, 0);
}

void LogUtils::localToolkitLogWriter(const QString &text, bool isError)
{
    _print(text, QStringLiteral("Toolkit"), isError ? LogLevel::error : LogLevel::debug, {}, 0);
}

void LogUtils::setObserver(Observer fn)
{
    observer() = std::move(fn);
}

void LogUtils::resetFilters() {}

void LogUtils::_print(const QString &message, const QString &tag, LogLevel level, const QString &secTag,
                      qint64 /*throttleMs*/)
{
    try {
        const QByteArray line = (tag + QStringLiteral(": ") + message).toUtf8();
        std::fprintf(stderr, "%s\n", line.constData());
        if (observer())
            observer()(tag, message, secTag, level);
    } catch (...) {
        // Logging never throws.
    }
}
