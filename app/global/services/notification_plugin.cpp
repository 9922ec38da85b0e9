/*
 * Prepares local notifications for one service and asks for the permission to show them. Both
 * steps turn exceptions into a logged false, so callers need to test only the returned value.
 * Initialisation is remembered per object, while the permission is read afresh on each request.
 */
#include "global/services/notification_plugin.h"

#include "framework/async.h"
#include "framework/platform/local_notifications.h"
#include "framework/platform/notification_permission.h"
#include "utils/log_utils.h"

#include <exception>

bool NotificationPlugin::ensureInitialized()
{
    if (m_initialized)
        return true;
    // Set before the attempt, so hasHandle is true even when initialisation fails.
    m_hasHandle = true;
    fw::LocalNotifications &notifications = fw::LocalNotifications::instance();
    if (const QString missing = notifications.unavailableReason(); !missing.isEmpty()) {
        LogUtils::printLog(m_logTag, QStringLiteral("通知插件初始化失败: ") + missing, QStringLiteral("init-failed"),
            LogLevel::warn);
        // m_initialized stays false, so the next call tries again.
        return false;
    }
    try {
        notifications.initialize();
        // Reached only when initialize did not throw.
        m_initialized = true;
        LogUtils::printLog(m_logTag, QStringLiteral("通知插件初始化成功"), QStringLiteral("init"));
    } catch (...) {
        LogUtils::printLog(m_logTag,
            QStringLiteral("通知插件初始化失败: ") + fw::describeException(std::current_exception()),
            QStringLiteral("init-failed"), LogLevel::warn);
    }
    return m_initialized;
}

QCoro::Task<bool> NotificationPlugin::requestPermission(QString logTag, bool logAnswer)
{
    using Status = fw::NotificationPermission::Status;
    std::exception_ptr error;
    bool granted = false;
    try {
        fw::NotificationPermission &permission = fw::NotificationPermission::instance();
        const Status status = permission.status();
        if (status == Status::denied) {
            // Only a denied status leads to a request, and its answer alone then decides.
            const Status answer = co_await permission.request();
            granted = answer == Status::granted;
            if (logAnswer && granted)
                LogUtils::printLog(logTag, QStringLiteral("通知权限已授予"), QStringLiteral("permission-granted"));
            else if (logAnswer)
                LogUtils::printLog(logTag, QStringLiteral("通知权限被拒绝"), QStringLiteral("permission-refused"));
        } else {
            // Any status other than granted counts as no permission here, without a request or a
            // log line.
            granted = status == Status::granted;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        LogUtils::printLog(logTag, QStringLiteral("请求通知权限失败: ") + fw::describeException(error),
            QStringLiteral("permission-failed"), LogLevel::warn);
        co_return false;
    }
    co_return granted;
}
