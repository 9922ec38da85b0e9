/*
 * Pushes a count to the application icon after three gates: the user's switch, device support and
 * notification permission. Every count goes through updateBadge, which checks them in that order,
 * so the permission prompt cannot appear while the switch is off or the device has no badge.
 * Turning the switch off is the exception and clears the icon directly. Support and permission are
 * each asked once and remembered in flags. Coroutines check a QPointer after each wait, because
 * the service may be deleted meanwhile.
 */
#include "global/services/app_badge_service.h"

#include "framework/async.h"
#include "framework/container.h"
#include "framework/platform/app_icon_badge.h"
#include "framework/platform/notification_permission.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QPointer>

#include <exception>

namespace {
const QString kAppBadgeServiceTag = QStringLiteral("AppBadgeService");
const QString kEnabledKey = QStringLiteral("badgeEnabled");

void appBadgeServiceLog(const QString &secTag, const QString &message, LogLevel level = LogLevel::info)
{
    LogUtils::printLog(kAppBadgeServiceTag, message, secTag, level);
}

SpService *appBadgeServicePrefs()
{
    return SpService::ready();
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

AppBadgeService &AppBadgeService::to()
{
    return fw::Container::instance().find<AppBadgeService>();
}

void AppBadgeService::onInit()
{
    // Without preferences the switch keeps its initial value, true.
    SpService *sp = appBadgeServicePrefs();
    if (!sp)
        return;
    try {
        const bool enabled = sp->getBool(kEnabledKey, true);
        badgeEnabled.set(enabled);
        appBadgeServiceLog(QStringLiteral("load"), QStringLiteral("角标启用状态已加载: ") + boolText(enabled));
    } catch (...) {
        // A failed read counts as enabled, the same as a key that was never saved.
        badgeEnabled.set(true);
        appBadgeServiceLog(QStringLiteral("load-failed"),
            QStringLiteral("加载角标启用状态失败: ") + fw::describeException(std::current_exception()), LogLevel::warn);
    }
}

// Asks the platform once and returns the remembered answer from then on.
bool AppBadgeService::_isSupported()
{
    if (m_supportAsked)
        return m_supported;
    // Set before the question, so a check that throws leaves "not supported" as the lasting answer
    // instead of being repeated on each update.
    m_supportAsked = true;
    try {
        m_supported = fw::AppIconBadge::instance().isSupported();
        appBadgeServiceLog(QStringLiteral("support"),
            QStringLiteral("设备") + (m_supported ? QStringLiteral("支持") : QStringLiteral("不支持"))
                + QStringLiteral("应用角标"));
    } catch (...) {
        m_supported = false;
        appBadgeServiceLog(QStringLiteral("support-failed"),
            QStringLiteral("检查角标支持失败: ") + fw::describeException(std::current_exception()), LogLevel::warn);
    }
    return m_supported;
}

// When a gate stops the update, badgeCount keeps its old value; it records counts that passed the
// gates, not every count requested.
QCoro::Task<> AppBadgeService::updateBadge(int count, bool silentUpdate)
{
    if (!badgeEnabled.value()) {
        appBadgeServiceLog(QStringLiteral("update-off"), QStringLiteral("角标已在设置中关闭，跳过更新"));
        co_return;
    }
    if (!_isSupported()) {
        appBadgeServiceLog(QStringLiteral("update-unsupported"), QStringLiteral("设备不支持角标，跳过更新"));
        co_return;
    }
    QPointer<AppBadgeService> self(this);
    const bool permitted = co_await ensureNotificationPermission();
    // The permission request can stay open as long as the user takes to answer, so the service may
    // be gone by now.
    if (!self)
        co_return;
    if (!permitted) {
        appBadgeServiceLog(QStringLiteral("update-no-permission"), QStringLiteral("通知权限未授予，跳过角标更新"));
        co_return;
    }
    try {
        // The count is recorded as given, but the icon never gets a negative one: 5 shows 5, while
        // -2 leaves -2 in badgeCount and sends 0, which clears the icon. It is recorded before the
        // platform call, so it stays even if that call throws.
        badgeCount.set(count);
        fw::AppIconBadge::instance().setCount(count < 1 ? 0 : count);
        if (count < 1)
            appBadgeServiceLog(QStringLiteral("update-clear"), QStringLiteral("清除角标"));
        else
            appBadgeServiceLog(QStringLiteral("update"),
                QStringLiteral("更新角标数量: %1").arg(count)
                    + (silentUpdate ? QStringLiteral(" (静默更新)") : QString()));
    } catch (...) {
        appBadgeServiceLog(QStringLiteral("update-failed"),
            QStringLiteral("更新角标失败: ") + fw::describeException(std::current_exception()), LogLevel::warn);
    }
}

QCoro::Task<> AppBadgeService::setReviewWordsCount(int count, bool silentUpdate, QMap<QString, int> perWordbook)
{
    Q_UNUSED(perWordbook);
    co_await updateBadge(count, silentUpdate);
}

// Runs through the same gates as any other count, so with the switch off it neither touches the
// icon nor changes badgeCount.
QCoro::Task<> AppBadgeService::clearBadge()
{
    co_await updateBadge(0);
}

QCoro::Task<> AppBadgeService::setBadgeEnabled(bool enabled)
{
    QPointer<AppBadgeService> self(this);
    // Takes effect before the value is saved, so updates arriving during the write already obey
    // the new switch, and a failed save does not undo it for this run.
    badgeEnabled.set(enabled);
    if (SpService *sp = appBadgeServicePrefs()) {
        std::exception_ptr error;
        bool ok = false;
        try {
            ok = co_await sp->setBool(kEnabledKey, enabled);
        } catch (...) {
            // Kept rather than logged here, so the check that the service still exists comes
            // before any outcome is reported.
            error = std::current_exception();
        }
        if (!self)
            co_return;
        if (error)
            appBadgeServiceLog(QStringLiteral("save-failed"),
                QStringLiteral("保存角标启用状态失败: ") + fw::describeException(error), LogLevel::warn);
        else if (!ok)
            appBadgeServiceLog(QStringLiteral("save-failed"),
                QStringLiteral("保存角标启用状态失败: 写入偏好设置文件失败"), LogLevel::warn);
        else
            appBadgeServiceLog(QStringLiteral("save"), QStringLiteral("角标启用状态已保存: ") + boolText(enabled));
    }
    if (enabled) {
        // Sends the last recorded count again. After an earlier switch-off that count is 0, so the
        // icon stays empty until the next updateBadge brings a new number.
        co_await updateBadge(badgeCount.value());
        if (!self)
            co_return;
    } else {
        // Goes straight to the platform because updateBadge would return at the switch, which is
        // already off here, and leave the old number on the icon. badgeCount becomes 0 even if the
        // platform call fails.
        try {
            fw::AppIconBadge::instance().setCount(0);
            badgeCount.set(0);
            appBadgeServiceLog(QStringLiteral("off-clear"), QStringLiteral("已清除角标和通知"));
        } catch (...) {
            badgeCount.set(0);
            appBadgeServiceLog(QStringLiteral("off-clear-failed"),
                QStringLiteral("清除角标和通知失败: ") + fw::describeException(std::current_exception()),
                LogLevel::warn);
        }
    }
    appBadgeServiceLog(enabled ? QStringLiteral("switch-on") : QStringLiteral("switch-off"),
        QStringLiteral("角标已") + (enabled ? QStringLiteral("启用") : QStringLiteral("禁用")));
}

// The first call may prompt the user; later ones compare the current status, so a permission
// changed in the system settings is noticed. An error on either path is logged and counts as not
// granted.
QCoro::Task<bool> AppBadgeService::ensureNotificationPermission()
{
    using Status = fw::NotificationPermission::Status;
    QPointer<AppBadgeService> self(this);
    fw::NotificationPermission &permission = fw::NotificationPermission::instance();
    if (m_permissionAsked) {
        try {
            co_return permission.status() == Status::granted;
        } catch (...) {
            appBadgeServiceLog(QStringLiteral("permission-status-failed"),
                QStringLiteral("检查通知权限状态失败: ") + fw::describeException(std::current_exception()),
                LogLevel::warn);
        }
        co_return false;
    }
    // Set before the request suspends, so a second call made while the prompt is open reads the
    // status instead of opening another prompt.
    m_permissionAsked = true;
    std::exception_ptr error;
    bool granted = false;
    try {
        const Status status = permission.status();
        // Only a plain denial leads to a prompt. Any other status that is not granted, such as
        // permanentlyDenied, falls through with granted still false.
        if (status == Status::denied) {
            const Status answer = co_await permission.request();
            if (!self)
                co_return false;
            granted = answer == Status::granted;
            if (granted)
                appBadgeServiceLog(
                    QStringLiteral("permission-granted-now"), QStringLiteral("通知权限已授予，角标功能可用"));
            else if (answer == Status::permanentlyDenied)
                appBadgeServiceLog(QStringLiteral("permission-permanent"),
                    QStringLiteral("通知权限被永久拒绝，请在系统设置中手动开启"));
            else
                appBadgeServiceLog(QStringLiteral("permission-refused"), QStringLiteral("通知权限被拒绝"));
        } else if (status == Status::granted) {
            granted = true;
            appBadgeServiceLog(QStringLiteral("permission-granted"), QStringLiteral("通知权限已授予"));
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        appBadgeServiceLog(QStringLiteral("permission-failed"),
            QStringLiteral("请求通知权限失败: ") + fw::describeException(error), LogLevel::warn);
        co_return false;
    }
    co_return granted;
}
