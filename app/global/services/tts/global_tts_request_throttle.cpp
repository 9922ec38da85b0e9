/*
 * Limits requests with a sliding window of grant times kept in memory, oldest first. requestToken
 * drops expired times, then refuses, waits or grants; a critical request facing a full window is
 * handed to waitForToken, which records its own grant. The count of active tokens is separate from
 * the window: releaseToken lowers that count and leaves the recorded times alone.
 */
#include "global/services/tts/global_tts_request_throttle.h"

#include "framework/clock.h"
#include "framework/container.h"
#include "utils/log_utils.h"

#include <QPointer>

namespace {

void globalTtsRequestThrottleLog(const QString &message)
{
    LogUtils::printLog(QStringLiteral("GlobalTtsRequestThrottle"), message);
}

} // namespace

GlobalTtsRequestThrottle::GlobalTtsRequestThrottle(QObject *parent) : QObject(parent) {}

GlobalTtsRequestThrottle::~GlobalTtsRequestThrottle() = default;

GlobalTtsRequestThrottle &GlobalTtsRequestThrottle::to()
{
    return fw::Container::instance().find<GlobalTtsRequestThrottle>();
}

// Times are appended in order, so the loop can stop at the first one still inside the window. A
// grant exactly 60000 ms old still counts; at 60001 ms it goes.
void GlobalTtsRequestThrottle::cleanUp(qint64 nowMs)
{
    const qsizetype before = m_requestTimes.size();
    while (!m_requestTimes.isEmpty() && nowMs - m_requestTimes.first() > windowMs)
        m_requestTimes.removeFirst();
    if (m_requestTimes.size() != before)
        windowCount.set(int(m_requestTimes.size()));
}

QCoro::Task<bool> GlobalTtsRequestThrottle::requestToken(TtsRequestPriority priority)
{
    fw::Clock &clock = fw::Clock::instance();
    QPointer<GlobalTtsRequestThrottle> self(this);
    ++m_totalRequests;
    cleanUp(clock.nowMs());

    if (m_requestTimes.size() >= maxRequestsPerWindow) {
        globalTtsRequestThrottleLog(QStringLiteral("[限流] 已达到安全阈值 %1/%2, 优先级: %3")
                                        .arg(m_requestTimes.size())
                                        .arg(maxRequestsPerWindow)
                                        .arg(ttsRequestPriorityName(priority)));
        isThrottled.set(true);
        // The oldest grant decides: one made at 10000 ms gives a recovery time of 70000 ms.
        recoveryTime.set(m_requestTimes.isEmpty() ? QDateTime()
                                                  : QDateTime::fromMSecsSinceEpoch(m_requestTimes.first() + windowMs));
        if (priority == TtsRequestPriority::critical) {
            const bool granted = co_await waitForToken();
            if (!self)
                co_return false;
            // waitForToken has already recorded this grant, so going on to the append below would
            // count it twice.
            if (granted) {
                globalTtsRequestThrottleLog(QStringLiteral("[限流等待成功] 关键请求获得令牌"));
                co_return true;
            }
            globalTtsRequestThrottleLog(QStringLiteral("[限流等待超时] 关键请求等待超时"));
        }
        ++m_rejectedRequests;
        co_return false;
    }

    const qint64 now = clock.nowMs();
    int lastSecond = 0;
    // With grants at 100, 500 and 1050 ms and now at 1099 ms, the ages are 999, 599 and 49, which
    // makes three and triggers the pause.
    for (const qint64 at : m_requestTimes) {
        if (now - at < 1000)
            ++lastSecond;
    }
    if (lastSecond >= perSecondThreshold) {
        globalTtsRequestThrottleLog(QStringLiteral("[秒级限流] 等待 %1ms (当前: %2/%3 请求/秒)")
                                        .arg(perSecondWaitMs)
                                        .arg(lastSecond)
                                        .arg(perSecondThreshold));
        co_await fw::Clock::instance().sleep(perSecondWaitMs);
        if (!self)
            co_return false;
    }

    // The clock is read again because the pause above may have left now a second behind.
    m_requestTimes.append(fw::Clock::instance().nowMs());
    activeTokens.set(activeTokens.value() + 1);
    windowCount.set(int(m_requestTimes.size()));
    isThrottled.set(false);
    co_return true;
}

QCoro::Task<bool> GlobalTtsRequestThrottle::waitForToken()
{
    QPointer<GlobalTtsRequestThrottle> self(this);
    const qint64 start = fw::Clock::instance().nowMs();
    while (fw::Clock::instance().nowMs() - start < criticalWaitMs) {
        cleanUp(fw::Clock::instance().nowMs());
        // No co_await lies between this check and the append, so two coroutines waiting on one
        // thread cannot take the same free place.
        if (m_requestTimes.size() < maxRequestsPerWindow) {
            m_requestTimes.append(fw::Clock::instance().nowMs());
            activeTokens.set(activeTokens.value() + 1);
            co_return true;
        }
        co_await fw::Clock::instance().sleep(criticalPollMs);
        if (!self)
            co_return false;
    }
    co_return false;
}

void GlobalTtsRequestThrottle::releaseToken()
{
    if (activeTokens.value() > 0)
        activeTokens.set(activeTokens.value() - 1);
}
