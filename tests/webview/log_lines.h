/*
 * Registers a callback with LogUtils on construction, keeps the messages whose tag matches, and
 * clears the observer on destruction, so a test can count what was logged in between.
 */
#pragma once

#include "utils/log_utils.h"

#include <QList>
#include <QString>

/// Collects the log lines under one tag while it lives.
class LogLines {
public:
    struct Line {
        QString message;
        QString secTag;
        LogLevel level;
    };

    explicit LogLines(QString tag) : m_tag(std::move(tag))
    {
        LogUtils::resetFilters();
        LogUtils::setObserver([this](const QString &t, const QString &message, const QString &secTag, LogLevel level) {
            if (t == m_tag)
                lines.append(Line{message, secTag, level});
        });
    }
    ~LogLines() { LogUtils::setObserver({}); }
    // The observer captured this, so a copy would stay empty while its destructor removed the
    // original's observer.
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;

    int count(const QString &part) const
    {
        int n = 0;
        for (const Line &l : lines)
            n += l.message.contains(part) ? 1 : 0;
        return n;
    }

    QList<Line> lines;

private:
    QString m_tag;
};
