/*
 * Sends a local notification to users who have stayed away, at most once in a row for the same
 * churn stage. checkAndSendRetentionNotification runs the gates in order: the switch, the
 * permission, the tracker's stage, then the last stage announced. If all pass, it builds title and
 * text, shows them and records time and stage in memory and in the preferences. onInit restores
 * that record and should run before the first check, or a stage announced in an earlier session
 * looks new.
 */
#include "global/services/user_retention_service.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/platform/local_notifications.h"
#include "framework/platform/notification_permission.h"
#include "global/services/study_reminder_service.h"
#include "global/services/user_activity_tracker.h"
#include "global/user_manager.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QPointer>

#include <exception>

namespace {
const QString kUserRetentionServiceTag = QStringLiteral("UserRetentionService");
const QString kUserRetentionServiceEnabledKey = QStringLiteral("retention_notification_enabled");
const QString kTimeKey = QStringLiteral("last_retention_notification_time");
// Holds the number of a ChurnStage value, so renumbering that enum would change the meaning of
// records already stored.
const QString kStageKey = QStringLiteral("last_retention_stage");

void userRetentionServiceLog(const QString &secTag, const QString &message, LogLevel level = LogLevel::info)
{
    LogUtils::printLog(kUserRetentionServiceTag, message, secTag, level);
}

SpService *userRetentionServicePrefs()
{
    return SpService::ready();
}

QString userRetentionServiceBoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

UserRetentionService &UserRetentionService::to()
{
    return fw::Container::instance().find<UserRetentionService>();
}

QString UserRetentionService::retentionTitle(ChurnStage stage)
{
    switch (stage) {
    case ChurnStage::active:
        return QStringLiteral("🦢 Zorvik学习提醒");
    case ChurnStage::days3:
        return QStringLiteral("🦢 Zorvik想你啦");
    case ChurnStage::days7:
        return QStringLiteral("📚 学习进度提醒");
    case ChurnStage::days14:
        return QStringLiteral("🎁 专属福利");
    case ChurnStage::days30:
        return QStringLiteral("💝 回归大礼包");
    case ChurnStage::longInactive:
        return QStringLiteral("🌟 我们很想念你");
    }
    // Reached for a value outside the enum, which then gets the same title as the active stage.
    return QStringLiteral("🦢 Zorvik学习提醒");
}

// The candidate texts for a stage, from which retentionMessageFor takes one. The nickname goes in
// as given, so the caller must replace an empty one first. No list may be empty, because its size
// is used to choose the index.
QStringList UserRetentionService::retentionTexts(ChurnStage stage, const QString &nickname)
{
    const QString &n = nickname;
    switch (stage) {
    case ChurnStage::days3:
        return {n + QStringLiteral("，想你啦！回来看看你的学习进度吧～"),
                QStringLiteral("您已经3天没来了，单词们都想你了～"),
                QStringLiteral("学习的脚步不要停，您的俄语水平在等您！"),
                QStringLiteral("坚持每天学习，才能掌握俄语哦～"),
                QStringLiteral("您的学习伙伴Zorvik在等你回来！")};
    case ChurnStage::days7:
        return {QStringLiteral("7天未学习，快来复习您的单词吧！"),
                QStringLiteral("坚持学习7天就能养成习惯，别放弃！"),
                QStringLiteral("您的学习进度: ■■■■□□□□□□ 继续加油！"),
                n + QStringLiteral("，您的俄语学习计划需要您了"),
                QStringLiteral("已经一周没见面了，单词们都快忘记你啦～")};
    case ChurnStage::days14:
        return {QStringLiteral("新增50+俄语文化课程，快来学习吧！"),
                QStringLiteral("您喜欢的俄罗斯文学专栏更新了～"),
                QStringLiteral("独家内容：全新上线"),
                QStringLiteral("俄语等你来挑战！"),
                n + QStringLiteral("，专属新内容已为你准备好，快来看看吧！")};
    case ChurnStage::days30:
        return {QStringLiteral("好久不见！俄语学习内容都更新了很多～"),
                n + QStringLiteral("，专属课程正等你回来开启！"),
                QStringLiteral("我们很想念你！新的俄语话题等你探索"),
                QStringLiteral("回来看看吧，俄语世界有很多精彩内容")};
    case ChurnStage::longInactive:
        return {n + QStringLiteral("，真的好久不见了！我们都很想你"),
                QStringLiteral("俄语学习之路，期待与你再次相遇"),
                QStringLiteral("Zorvik一直在这里等你回来"),
                QStringLiteral("回来看看吧，一切都还在")};
    // The active stage has no list of its own and shares the single general text below with values
    // outside the enum.
    case ChurnStage::active:
        break;
    }
    return {QStringLiteral("快来继续学习俄语吧！")};
}

// Depends on its arguments alone, with no clock or user lookup, so a given stage, date and
// nickname can be checked directly. generateRetentionMessage supplies today's date and the current
// nickname.
QString UserRetentionService::retentionMessageFor(ChurnStage stage, const QDate &date, const QString &nickname)
{
    // Some texts open with the name followed by a comma, so an empty nickname is replaced by a
    // general form of address.
    const QString n = nickname.isEmpty() ? QStringLiteral("同学") : nickname;
    const QStringList texts = retentionTexts(stage, n);
    // The list size is passed along because it differs by stage: days7 has 5 texts and days30 has
    // 4, so the index must stay within 0 to 3 for the latter.
    return texts.at(StudyReminderService::dailyIndex(date, int(texts.size())));
}

QString UserRetentionService::generateRetentionMessage(ChurnStage stage) const
{
    return retentionMessageFor(stage, fw::Clock::instance().now().date(), UserManager::instance().getNickname());
}

// A failure in either step is logged and does not stop start-up; the plugin is tried again when a
// notification is due.
void UserRetentionService::onInit()
{
    _loadSettings();
    _ensureInitialized();
    userRetentionServiceLog(QStringLiteral("ready"), QStringLiteral("流失召回推送服务已初始化"));
}

void UserRetentionService::_loadSettings()
{
    SpService *sp = userRetentionServicePrefs();
    // Without a store the members keep their present values.
    if (!sp)
        return;
    try {
        // All three values are read before the first is applied, so a read that throws changes
        // none of the settings.
        const bool enabled = sp->getBool(kUserRetentionServiceEnabledKey, true);
        const qint64 timeMs = sp->getInt(kTimeKey, 0);
        const qint64 stageIndex = sp->getInt(kStageKey, -1);
        retentionNotificationEnabled.set(enabled);
        // A time of 0 means that none was stored. m_lastNotificationTime then stays empty, and the
        // repeat test in the check cannot hold back a notification.
        m_lastNotificationTime = timeMs > 0 ? std::optional(fw::Clock::instance().localTime(timeMs)) : std::nullopt;
        m_lastStage = churnStageFromIndex(stageIndex);
        userRetentionServiceLog(QStringLiteral("load"),
            QStringLiteral("召回通知设置已加载: 启用=%1, 上次通知时间=%2, 上次阶段=%3")
                .arg(userRetentionServiceBoolText(enabled),
                    m_lastNotificationTime ? m_lastNotificationTime->toString(Qt::ISODateWithMs)
                                           : QStringLiteral("null"),
                    m_lastStage ? churnStageText(*m_lastStage) : QStringLiteral("null")));
    } catch (...) {
        userRetentionServiceLog(QStringLiteral("load-failed"),
            QStringLiteral("加载召回通知设置失败: ") + fw::describeException(std::current_exception()), LogLevel::warn);
    }
}

// Success is remembered, failure is not: after a failed attempt the next call tries again, and
// after a success the plugin is left alone.
bool UserRetentionService::_ensureInitialized()
{
    if (m_initialized)
        return true;
    m_hasHandle = true;
    try {
        fw::LocalNotifications::instance().initialize();
        m_initialized = true;
        userRetentionServiceLog(QStringLiteral("init"), QStringLiteral("通知插件初始化成功"));
    } catch (...) {
        userRetentionServiceLog(QStringLiteral("init-failed"),
            QStringLiteral("通知插件初始化失败: ") + fw::describeException(std::current_exception()), LogLevel::warn);
    }
    return m_initialized;
}

QCoro::Task<bool> UserRetentionService::_hasPermission()
{
    using Status = fw::NotificationPermission::Status;
    std::exception_ptr error;
    bool granted = false;
    try {
        fw::NotificationPermission &permission = fw::NotificationPermission::instance();
        const Status status = permission.status();
        // Just the denied status leads to a request, and its answer decides. Any other status is
        // final here: granted gives true, the rest give false without asking the user.
        if (status == Status::denied) {
            const Status answer = co_await permission.request();
            granted = answer == Status::granted;
        } else {
            granted = status == Status::granted;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        userRetentionServiceLog(QStringLiteral("permission-failed"),
            QStringLiteral("请求通知权限失败: ") + fw::describeException(error), LogLevel::warn);
        // A failed permission query counts as not granted, so the caller needs no handling of its
        // own for it.
        co_return false;
    }
    co_return granted;
}

void UserRetentionService::_sendNotification(ChurnStage stage)
{
    // This is the second chance for a plugin that failed in onInit.
    if (!_ensureInitialized()) {
        userRetentionServiceLog(QStringLiteral("send-no-plugin"), QStringLiteral("通知插件未初始化"));
        return;
    }
    try {
        const QString text = generateRetentionMessage(stage);
        const QString title = retentionTitle(stage);
        // The id is the same for each stage, so the platform can treat a new reminder as a
        // replacement for the previous one.
        fw::LocalNotifications::instance().show(notificationId, title, text);
        userRetentionServiceLog(
            QStringLiteral("send"), QStringLiteral("召回通知已发送: ") + title + QStringLiteral(" - ") + text);
    } catch (...) {
        userRetentionServiceLog(QStringLiteral("send-failed"),
            QStringLiteral("发送召回通知失败: ") + fw::describeException(std::current_exception()), LogLevel::warn);
    }
}

// Each gate that stops the check logs its own reason. Calling it often is fine, since a stage
// already on record ends at the repeat test.
QCoro::Task<> UserRetentionService::checkAndSendRetentionNotification()
{
    // The switch is tested before the permission, so a user who turned the reminders off is not
    // asked for permission.
    if (!retentionNotificationEnabled.value()) {
        userRetentionServiceLog(QStringLiteral("check-disabled"), QStringLiteral("召回通知已禁用"));
        co_return;
    }
    QPointer<UserRetentionService> self(this);
    // This wait can last as long as the user takes to answer, and the service may be destroyed
    // meanwhile, hence the test of self before any member is used.
    const bool permitted = co_await _hasPermission();
    if (!self)
        co_return;
    if (!permitted) {
        userRetentionServiceLog(
            QStringLiteral("check-no-permission"), QStringLiteral("通知权限未授予，无法发送召回通知"));
        co_return;
    }
    std::exception_ptr error;
    try {
        // tryFind is used instead of UserActivityTracker::to(), so that an unregistered tracker
        // becomes a log line and an early end.
        UserActivityTracker *tracker = fw::Container::instance().tryFind<UserActivityTracker>();
        if (!tracker) {
            userRetentionServiceLog(QStringLiteral("check-no-tracker"), QStringLiteral("UserActivityTracker 未注册"));
            co_return;
        }
        const ChurnStage stage = tracker->getChurnStage();
        if (stage == ChurnStage::active) {
            userRetentionServiceLog(QStringLiteral("check-active"), QStringLiteral("用户处于活跃状态，无需召回"));
            co_return;
        }
        // Compares with the latest stage alone. After a days3 reminder another check at days3
        // stops here, while days7 goes through and replaces the record. Both members must be set,
        // so a record with just one half does not block.
        if (m_lastStage && m_lastNotificationTime && *m_lastStage == stage) {
            userRetentionServiceLog(QStringLiteral("check-repeat"),
                QStringLiteral("该阶段的召回通知已发送过，跳过: ") + churnStageText(stage));
            co_return;
        }
        _sendNotification(stage);
        const qint64 nowMs = fw::Clock::instance().nowMs();
        // The record in memory is set before the writes below suspend, so a second check started
        // during them already finds this stage and stops.
        m_lastNotificationTime = fw::Clock::instance().localTime(nowMs);
        m_lastStage = stage;
        if (SpService *sp = userRetentionServicePrefs()) {
            co_await sp->setInt(kTimeKey, nowMs);
            // The service may have been destroyed during the write. The coroutine then ends
            // quietly, without the remaining write or log line.
            if (!self)
                co_return;
            co_await sp->setInt(kStageKey, int(stage));
            if (!self)
                co_return;
        }
        userRetentionServiceLog(
            QStringLiteral("check-recorded"), QStringLiteral("召回通知已发送: 阶段=") + churnStageText(stage));
    } catch (...) {
        error = std::current_exception();
    }
    // The log is kept for after the handler, where a service destroyed in the meantime is left
    // out.
    if (error && self)
        userRetentionServiceLog(QStringLiteral("check-failed"),
            QStringLiteral("检查并发送召回通知失败: ") + fw::describeException(error), LogLevel::warn);
}

QCoro::Task<> UserRetentionService::setRetentionNotificationEnabled(bool enabled)
{
    QPointer<UserRetentionService> self(this);
    // The switch changes at once, ahead of the write, so a check started while the write is
    // pending already follows the new value. It is not turned back if saving fails.
    retentionNotificationEnabled.set(enabled);
    if (SpService *sp = userRetentionServicePrefs()) {
        std::exception_ptr error;
        bool ok = false;
        try {
            // Saving can fail in two ways, by an exception or by returning false, and each gets
            // its own warning below.
            ok = co_await sp->setBool(kUserRetentionServiceEnabledKey, enabled);
        } catch (...) {
            error = std::current_exception();
        }
        if (!self)
            co_return;
        if (error)
            userRetentionServiceLog(QStringLiteral("save-failed"),
                QStringLiteral("保存召回通知设置失败: ") + fw::describeException(error), LogLevel::warn);
        else if (!ok)
            userRetentionServiceLog(QStringLiteral("save-failed"),
                QStringLiteral("保存召回通知设置失败: 写入偏好设置文件失败"), LogLevel::warn);
        else
            userRetentionServiceLog(QStringLiteral("save"), QStringLiteral("召回通知设置已保存"));
    }
    // Reached with or without a store and also after a failed save, because the switch in memory
    // has changed in each case.
    userRetentionServiceLog(enabled ? QStringLiteral("switch-on") : QStringLiteral("switch-off"),
        QStringLiteral("召回通知已") + (enabled ? QStringLiteral("启用") : QStringLiteral("禁用")));
}

// Forgets the last reminder, so the next check may announce the current stage again even if it was
// announced before. The on/off switch is left as it is.
QCoro::Task<> UserRetentionService::resetNotificationHistory()
{
    QPointer<UserRetentionService> self(this);
    // Memory is cleared first, so the reset holds for this session even when there is no store or
    // the removal fails.
    m_lastNotificationTime.reset();
    m_lastStage.reset();
    SpService *sp = userRetentionServicePrefs();
    if (!sp)
        co_return;
    std::exception_ptr error;
    try {
        // With both keys gone, the next load falls back to a time of 0 and a stage index of -1. If
        // the first removal throws, the second is skipped.
        co_await sp->remove(kTimeKey);
        co_await sp->remove(kStageKey);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error)
        userRetentionServiceLog(QStringLiteral("reset-failed"),
            QStringLiteral("重置通知历史失败: ") + fw::describeException(error), LogLevel::warn);
    else
        userRetentionServiceLog(QStringLiteral("reset"), QStringLiteral("召回通知历史已重置"));
}
