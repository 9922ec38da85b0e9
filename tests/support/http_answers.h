#pragma once

#include "base/http_utils.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <QString>

namespace testsupport {

/// The answers the app's HTTP client received, counted from its one response line per call
/// ("addResponseModifier"): a test waits for a late answer to arrive, then checks that it changed
/// nothing, instead of sleeping for a while. Watches beside any other log capture.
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

/// Waits until the app's HTTP client has no call in flight and none starts from what their
/// answers set going: after it, a test can check that no further request was made, without
/// sleeping for a while. A call the client starts is counted at once (tasks run eagerly).
inline bool waitForHttpIdle(int limitMs = 5000)
{
    const auto idle = [] { return HttpUtils::instance().pendingRequestCount() == 0; };
    for (int round = 0; round < 50; ++round) {
        if (!waitUntil(idle, limitMs) || !runQueuedCalls(limitMs) || !runQueuedCalls(limitMs))
            return false;
        if (idle())
            return true;
    }
    return false;
}

} // namespace testsupport
