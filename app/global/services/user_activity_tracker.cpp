/*
 * Remembers when the user was last active and last opened the app, in memory and in the
 * preferences. onInit loads the stored times, recordActivity sets both to the present, and
 * clearActivityData drops them. The day count and the churn stage are worked out from the time in
 * memory at each call, so they need no store but do need onInit to have run to know about earlier
 * sessions.
 */
#include "global/services/user_activity_tracker.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QPointer>

#include <exception>

namespace {
const QString kUserActivityTrackerTag = QStringLiteral("UserActivityTracker");
const QString kActiveKey = QStringLiteral("last_active_time");
const QString kOpenKey = QStringLiteral("last_app_open_time");
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

void userActivityTrackerLog(const QString &secTag, const QString &message, LogLevel level = LogLevel::info)
{
    LogUtils::printLog(kUserActivityTrackerTag, message, secTag, level);
}

SpService *userActivityTrackerPrefs()
{
    return SpService::ready();
}

// Zero and negative values mean no known time, which fits the default of 0 that onInit passes for
// a missing key.
std::optional<QDateTime> timeFromMs(qint64 ms)
{
    if (ms <= 0)
        return std::nullopt;
    return fw::Clock::instance().localTime(ms);
}

QString userActivityTrackerDescribe(const std::optional<QDateTime> &time)
{
    return time ? time->toString(Qt::ISODateWithMs) : QStringLiteral("null");
}
} // namespace

UserActivityTracker &UserActivityTracker::to()
{
    return fw::Container::instance().find<UserActivityTracker>();
}

void UserActivityTracker::onInit()
{
    if (SpService *sp = userActivityTrackerPrefs()) {
        try {
            // Both values are read before either member is set, so a read that throws leaves both
            // times as they were.
            const qint64 active = sp->getInt(kActiveKey, 0);
            const qint64 open = sp->getInt(kOpenKey, 0);
            m_lastActiveTime = timeFromMs(active);
            m_lastAppOpenTime = timeFromMs(open);
            userActivityTrackerLog(QStringLiteral("load-active"),
                QStringLiteral("上次活跃时间: ") + userActivityTrackerDescribe(m_lastActiveTime));
            userActivityTrackerLog(QStringLiteral("load-open"),
                QStringLiteral("上次应用启动时间: ") + userActivityTrackerDescribe(m_lastAppOpenTime));
        } catch (...) {
            userActivityTrackerLog(QStringLiteral("load-failed"),
                QStringLiteral("加载活跃度数据失败: ") + fw::describeException(std::current_exception()),
                LogLevel::warn);
        }
    }
    userActivityTrackerLog(QStringLiteral("init"), QStringLiteral("用户活跃度追踪服务已初始化"));
}

QCoro::Task<> UserActivityTracker::recordActivity()
{
    QPointer<UserActivityTracker> self(this);
    // One clock reading serves both members and both keys, so memory and store hold the same
    // moment.
    const qint64 nowMs = fw::Clock::instance().nowMs();
    const QDateTime now = fw::Clock::instance().localTime(nowMs);
    // Memory is updated before the store is looked up, so the activity counts for this session
    // even without preferences.
    m_lastActiveTime = now;
    m_lastAppOpenTime = now;
    SpService *sp = userActivityTrackerPrefs();
    if (!sp)
        co_return;
    std::exception_ptr error;
    try {
        // The writes run one after the other: if the first throws, the second is skipped and a
        // single warning covers both.
        co_await sp->setInt(kActiveKey, nowMs);
        co_await sp->setInt(kOpenKey, nowMs);
    } catch (...) {
        error = std::current_exception();
    }
    // The tracker may be gone after the waits; in that case the outcome is not logged.
    if (!self)
        co_return;
    if (error)
        userActivityTrackerLog(QStringLiteral("record-failed"),
            QStringLiteral("记录用户活跃失败: ") + fw::describeException(error), LogLevel::warn);
    else
        userActivityTrackerLog(
            QStringLiteral("record"), QStringLiteral("用户活跃已记录: ") + now.toString(Qt::ISODateWithMs));
}

int UserActivityTracker::getDaysSinceLastActive() const
{
    if (!m_lastActiveTime)
        return 0;
    // Whole days, rounded down: 2 days and 23 hours are 255600000 ms, and divided by 86400000 that
    // gives 2. These are spans of 24 hours, not calendar days.
    const qint64 elapsed = fw::Clock::instance().nowMs() - m_lastActiveTime->toMSecsSinceEpoch();
    // A time in the future (clock set back) counts as just now, not as negative days.
    return elapsed <= 0 ? 0 : int(elapsed / kDayMs);
}

// With no known activity the day count is 0, so a new user gets the same stage as one who was
// active today.
ChurnStage UserActivityTracker::getChurnStage() const
{
    return churnStageForDays(getDaysSinceLastActive());
}

QCoro::Task<> UserActivityTracker::clearActivityData()
{
    QPointer<UserActivityTracker> self(this);
    m_lastActiveTime.reset();
    m_lastAppOpenTime.reset();
    SpService *sp = userActivityTrackerPrefs();
    if (!sp)
        co_return;
    std::exception_ptr error;
    try {
        // Removing the keys rather than writing 0 gives the same result at the next onInit, which
        // reads 0 for a missing key.
        co_await sp->remove(kActiveKey);
        co_await sp->remove(kOpenKey);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error)
        userActivityTrackerLog(QStringLiteral("clear-failed"),
            QStringLiteral("清除活跃度数据失败: ") + fw::describeException(error), LogLevel::warn);
    else
        userActivityTrackerLog(QStringLiteral("clear"), QStringLiteral("活跃度数据已清除"));
}
