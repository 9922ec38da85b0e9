/*
 * Lets a test read back what was logged: while an object lives, an observer set on LogUtils copies
 * each reported line into a list, and the query methods scan that list in order of arrival. Create
 * it before the code under test logs. The filters and the observer are shared state in LogUtils,
 * and destruction sets an empty observer without restoring earlier filters.
 */
#pragma once

#include "utils/log_utils.h"

#include <QList>
#include <QString>

/// Collects every log line that passes the filters while it lives.
class LogCapture {
public:
    struct Line {
        QString tag;
        QString message;
        QString secTag;
        LogLevel level;
    };

    LogCapture()
    {
        LogUtils::resetFilters();
        // The callback holds this object's address, which is why the destructor must clear it and
        // copying is deleted.
        LogUtils::setObserver([this](const QString &tag, const QString &message, const QString &secTag, LogLevel level) {
            lines.append(Line{tag, message, secTag, level});
        });
    }
    ~LogCapture() { LogUtils::setObserver({}); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    int countStartingWith(const QString &prefix) const
    {
        int n = 0;
        for (const Line &l : lines)
            n += l.message.startsWith(prefix) ? 1 : 0;
        return n;
    }
    // The pointer refers into the list, so a line logged later may leave it dangling.
    const Line *first(const QString &prefix) const
    {
        for (const Line &l : lines) {
            if (l.message.startsWith(prefix))
                return &l;
        }
        return nullptr;
    }
    bool anyContains(const QString &text) const
    {
        for (const Line &l : lines) {
            if (l.message.contains(text) || l.tag.contains(text) || l.secTag.contains(text))
                return true;
        }
        return false;
    }

    QList<Line> lines;
};
