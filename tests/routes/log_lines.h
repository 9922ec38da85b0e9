/*
 * Hooks the process-wide log observer for the object's lifetime, so a test can search what was
 * logged meanwhile.
 */
#pragma once

#include "utils/log_utils.h"

#include <QString>
#include <QStringList>

/// Collects "<tag>: <message>" of every log line that passes the filters while it lives.
class LogLines {
public:
    LogLines()
    {
        LogUtils::resetFilters();
        LogUtils::setObserver([this](const QString &tag, const QString &message, const QString &, LogLevel) {
            lines << tag + QStringLiteral(": ") + message;
        });
    }
    ~LogLines() { LogUtils::setObserver({}); }
    // The observer holds this object's address, so a copy would not collect anything, yet its
    // destructor would end the collecting.
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;

    bool contains(const QString &text) const
    {
        for (const QString &line : lines) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

    QStringList lines;
};
