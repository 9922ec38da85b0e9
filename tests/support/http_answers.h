#pragma once

#include "support/log_capture.h"
#include "support/run_task.h"

#include <QString>

namespace testsupport {

/// The answers the app's HTTP client received, counted from its one response line per call
/// ("addResponseModifier"): a test waits for a late answer to arrive, then checks that it changed
/// nothing, instead of sleeping for a while. Holds the log observer while it lives.
class HttpAnswers {
public:
    HttpAnswers() : m_log(QStringLiteral("addResponseModifier")) { }

    /// Answers received for URLs containing `path`.
    int count(const QString &path) const { return m_log.countContaining(path); }

    /// Waits until `n` answers for `path` were received and their callers have run on.
    bool waitFor(const QString &path, int n, int limitMs = 5000)
    {
        if (!waitUntil([&] { return count(path) >= n; }, limitMs))
            return false;
        spinEvents(0);
        spinEvents(0);
        return true;
    }

private:
    LogCapture m_log;
};

} // namespace testsupport
