// Temporary writer: prints every message to stderr and hands it to the observer, unfiltered.
#include "utils/log_utils.h"

#include <cstdio>

QHash<QString, qint64> LogUtils::_lastLogEpochMs;
QHash<QString, QString> LogUtils::_lastLogContent;

namespace {
LogUtils::Observer &observer()
{
    static LogUtils::Observer fn;
    return fn;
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
    return {};
}

void LogUtils::printLog(const QString &tag, const QString &message, const QString &secTag, LogLevel level,
                        bool writeFileOnly)
{
    Q_UNUSED(writeFileOnly);
    _print(message, tag, level, secTag, 250);
}

void LogUtils::printErrorStack(const QString &message, const QString &stackTrace, const QString &secTag)
{
    _print(message + QLatin1Char('\n') + stackTrace, QStringLiteral("ErrorStack"), LogLevel::error, secTag, 0);
}

void LogUtils::localToolkitLogWriter(const QString &text, bool isError)
{
    printLog(QStringLiteral("fw"), text, {}, isError ? LogLevel::error : LogLevel::debug);
}

void LogUtils::setObserver(Observer fn)
{
    observer() = std::move(fn);
}

void LogUtils::resetFilters()
{
    _lastLogEpochMs.clear();
    _lastLogContent.clear();
}

void LogUtils::_print(const QString &message, const QString &tag, LogLevel level, const QString &secTag,
                      qint64 throttleMs)
{
    Q_UNUSED(throttleMs);
    try {
        std::fprintf(stderr, "%s: %s\n", tag.toUtf8().constData(), message.toUtf8().constData());
        if (observer())
            observer()(tag, message, secTag, level);
    } catch (...) {
    }
}
