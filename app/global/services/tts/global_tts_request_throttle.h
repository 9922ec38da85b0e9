#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "global/services/tts/tts_request_priority.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <QCoroTask>

/// The app-wide limiter of speech requests that reach the application server: at most 160
/// grants within any 60 s, and a 1 s pause once three were granted within the last second.
/// Only `critical` requests wait for a token when the window is full (up to 10 s). All times
/// come from fw::Clock.
class GlobalTtsRequestThrottle : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static constexpr qint64 windowMs = 60000;
    static constexpr int maxRequestsPerWindow = 160;
    static constexpr int perSecondThreshold = 3;
    static constexpr qint64 perSecondWaitMs = 1000;
    static constexpr qint64 criticalWaitMs = 10000;
    static constexpr qint64 criticalPollMs = 100;

    explicit GlobalTtsRequestThrottle(QObject *parent = nullptr);
    ~GlobalTtsRequestThrottle() override;

    /// The registered throttle; throws fw::ServiceNotFound when there is none.
    static GlobalTtsRequestThrottle &to();

    /// True when a token was granted (after any wait), false when refused. A caller that got true
    /// calls `releaseToken` once when its request is over.
    QCoro::Task<bool> requestToken(TtsRequestPriority priority);
    /// One token back; never below 0.
    void releaseToken();

    qint64 totalRequests() const { return m_totalRequests; }
    qint64 rejectedRequests() const { return m_rejectedRequests; }

    fw::Observable<int> activeTokens{0};
    /// Grants within the last 60 s, as last counted.
    fw::Observable<int> windowCount{0};
    fw::Observable<bool> isThrottled{false};
    /// When the window was last found full: when its oldest grant leaves it. Invalid when unknown.
    fw::Observable<QDateTime> recoveryTime{QDateTime()};

private:
    void cleanUp(qint64 nowMs);
    QCoro::Task<bool> waitForToken();

    QList<qint64> m_requestTimes;
    qint64 m_totalRequests = 0;
    qint64 m_rejectedRequests = 0;
};
