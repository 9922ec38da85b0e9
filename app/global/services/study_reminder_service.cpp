/*
 * Keeps one daily local notification in step with three stored settings: on or off, hour and
 * minute. Start-up loads them, prepares the notification plug-in and schedules when enabled; the
 * setters change the value in memory, save it, then reschedule or cancel. scheduleReminder passes
 * permission, plug-in, cancel and show in that order, so running it again replaces the schedule
 * instead of adding a second one. The service can be destroyed while a coroutine waits, which is
 * why a QPointer is checked before members are used again. Failures caught on the way are logged
 * and not passed on.
 */
#include "global/services/study_reminder_service.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/platform/local_notifications.h"
#include "framework/platform/notification_permission.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QPointer>

#include <exception>

namespace {
const QString kStudyReminderServiceTag = QStringLiteral("StudyReminderService");
const QString kStudyReminderServiceEnabledKey = QStringLiteral("studyReminderEnabled");
const QString kHourKey = QStringLiteral("studyReminderHour");
const QString kMinuteKey = QStringLiteral("studyReminderMinute");

// Each kind of line has its own secondary tag: several of them follow each other within the
// logger's 250 ms window.
void studyReminderServiceLog(const QString &secTag, const QString &message, LogLevel level = LogLevel::info)
{
    LogUtils::printLog(kStudyReminderServiceTag, message, secTag, level);
}

QString studyReminderServiceErrorText(const std::exception_ptr &error)
{
    return fw::describeException(error);
}

SpService *studyReminderServicePrefs()
{
    return SpService::ready();
}

QString twoDigits(int value)
{
    // Pads with a zero to two places: 5 becomes "05" and 12 stays "12".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
} // namespace

StudyReminderService &StudyReminderService::to()
{
    return fw::Container::instance().find<StudyReminderService>();
}

const QStringList &StudyReminderService::reminderTexts()
{
    // Built on first use and kept for the rest of the run, so the returned reference stays valid.
    // The list must not be empty, because dailyIndex divides by its size.
    static const QStringList texts = {
        QStringLiteral("🦢 Zorvik提醒：您的俄语单词正在排队等待复习，它们已经等得不耐烦了！"),
        QStringLiteral("📚 听说今天还没学习？单词们都在角落里偷偷哭泣呢～"),
        QStringLiteral("🎯 您的待复习单词数量已经突破天际了！快来拯救它们吧！"),
        QStringLiteral("💪 别让俄语单词成为你人生中的未完成事项，现在就开始吧！"),
        QStringLiteral("🌟 学习俄语就像养宠物，不复习它们会忘记你的！"),
        QStringLiteral("🎪 您的单词复习时间到了！再不复习，它们就要离家出走了～"),
        QStringLiteral("🚀 俄语学习进度条：■■■■□□□□□□ 50%，快来继续学习吧！"),
        QStringLiteral("🎨 今天还没学习？您的学习日历上又多了一个空白页～"),
        QStringLiteral("🎭 单词们正在后台排练，就等您来当观众了！"),
        QStringLiteral("🎪 您的俄语单词正在举办\"复习派对\"，快来参加吧！"),
        QStringLiteral("💡 每天进步一点点，俄语水平提升一大步！现在就开始学习吧！"),
        QStringLiteral("🏆 坚持学习是成为俄语大师的第一步，今天也要加油哦！"),
        QStringLiteral("🎯 您的学习目标正在向您招手，快来完成今天的任务吧！"),
        QStringLiteral("✨ 每一次复习都是对知识的巩固，现在就是最好的时机！"),
        QStringLiteral("🌟 学习俄语，让您的语言技能更上一层楼！"),
        QStringLiteral("🦢 Zorvik：主人，您的单词已经堆积如山了，快来清理一下吧！"),
        QStringLiteral("😄 听说学习俄语可以让人变聪明？快来验证一下这个说法吧！"),
        QStringLiteral("🎪 您的待复习单词正在举办\"遗忘大赛\"，快来阻止它们！"),
        QStringLiteral("🎭 单词们说：主人，我们想你了，快来复习我们吧～"),
        QStringLiteral("🎨 今天还没学习？您的学习记录正在画圈圈诅咒您呢～"),
        QStringLiteral("🌊 知识的海洋在等待您，快来遨游吧！"),
        QStringLiteral("🎵 学习俄语就像演奏一首美妙的乐曲，每个单词都是音符～"),
        QStringLiteral("🎬 您的人生剧本中，今天的学习场景还没拍摄呢！"),
        QStringLiteral("🎪 学习俄语是一场精彩的表演，您就是主角！"),
        QStringLiteral("🌟 每一次学习都是对未来的投资，现在就开始吧！"),
    };
    return texts;
}

int StudyReminderService::dailyIndex(const QDate &date, int count)
{
    // The date is read as one number: 17 December 2026 gives 20261217, which with 25 texts leaves
    // index 17. Year and month contribute multiples of 100, so with 25 texts the day of the month
    // alone decides, and the 26th shows the same text as the 1st. Another list length changes
    // which text a date gets.
    const qint64 key = qint64(date.year()) * 10000 + date.month() * 100 + date.day();
    // A remainder in C++ takes the sign of the dividend, so a negative year would give a negative
    // index. Adding count and reducing again brings -3 of 25 to 22.
    return int(((key % count) + count) % count);
}

QString StudyReminderService::reminderTextFor(const QDate &date)
{
    return reminderTexts().at(dailyIndex(date, int(reminderTexts().size())));
}

void StudyReminderService::onInit()
{
    // onInit cannot await, so the start-up coroutine runs on by itself.
    fw::fireAndForget(initialize(), QStringLiteral("StudyReminderService.onInit"));
}

QCoro::Task<> StudyReminderService::initialize()
{
    QPointer<StudyReminderService> self(this);
    // Settings come first: the check below and scheduleReminder both read the values set here.
    _loadSettings();
    _ensureInitialized();
    if (reminderEnabled.value()) {
        co_await scheduleReminder();
        if (!self)
            co_return;
    }
}

void StudyReminderService::_loadSettings()
{
    SpService *sp = studyReminderServicePrefs();
    // Without preferences the fields keep the values they already have.
    if (!sp)
        return;
    try {
        // All three are read before any field is set, so an exception while reading leaves the
        // fields as they were.
        const bool enabled = sp->getBool(kStudyReminderServiceEnabledKey, false);
        const qint64 hour = sp->getInt(kHourKey, 20);
        // Hour and minute are accepted or refused together: 25:30 changes neither. The test runs
        // on the 64-bit values, before the casts, so a huge number cannot shrink into the range.
        const qint64 minute = sp->getInt(kMinuteKey, 0);
        // A stored time outside the clock face would schedule nothing sensible: keep the default.
        if (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59) {
            reminderHour.set(int(hour));
            reminderMinute.set(int(minute));
        } else {
            studyReminderServiceLog(QStringLiteral("load-invalid"),
                QStringLiteral("提醒时间无效: %1:%2").arg(hour).arg(minute), LogLevel::warn);
        }
        // Applied even when the stored time was refused; the reminder then uses the time already
        // in the fields.
        reminderEnabled.set(enabled);
        studyReminderServiceLog(QStringLiteral("load"),
            QStringLiteral("提醒设置已加载: 启用=%1, 时间=%2:%3")
                .arg(enabled ? QStringLiteral("true") : QStringLiteral("false"))
                .arg(reminderHour.value())
                .arg(twoDigits(reminderMinute.value())));
    } catch (...) {
        studyReminderServiceLog(QStringLiteral("load-failed"),
            QStringLiteral("加载提醒设置失败: ") + studyReminderServiceErrorText(std::current_exception()),
            LogLevel::warn);
    }
}

QCoro::Task<> StudyReminderService::_saveSettings()
{
    SpService *sp = studyReminderServicePrefs();
    if (!sp)
        co_return;
    QPointer<StudyReminderService> self(this);
    // Copied before the first await, so the three values written belong together even if a setter
    // runs while they are being saved.
    const bool enabled = reminderEnabled.value();
    const int hour = reminderHour.value();
    const int minute = reminderMinute.value();
    std::exception_ptr error;
    bool ok = true;
    try {
        // Each write is awaited on its own line and the outcomes are joined afterwards, so a write
        // that returns false does not keep the next from being tried.
        const bool a = co_await sp->setBool(kStudyReminderServiceEnabledKey, enabled);
        const bool b = co_await sp->setInt(kHourKey, hour);
        const bool c = co_await sp->setInt(kMinuteKey, minute);
        ok = a && b && c;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error)
        studyReminderServiceLog(QStringLiteral("save-failed"),
            QStringLiteral("保存提醒设置失败: ") + studyReminderServiceErrorText(error), LogLevel::warn);
    else if (!ok)
        studyReminderServiceLog(
            QStringLiteral("save-failed"), QStringLiteral("保存提醒设置失败: 写入偏好设置文件失败"), LogLevel::warn);
    else
        studyReminderServiceLog(QStringLiteral("save"), QStringLiteral("提醒设置已保存"));
}

bool StudyReminderService::_ensureInitialized()
{
    if (m_initialized)
        return true;
    // Set before the attempt, so it stays true even if initialization throws; setReminderEnabled
    // then still tries to cancel.
    m_hasHandle = true;
    try {
        fw::LocalNotifications::instance().initialize();
        // Reached only when initialize did not throw. After a failure the flag stays false, and
        // the next schedule or test tries again.
        m_initialized = true;
        studyReminderServiceLog(QStringLiteral("init"), QStringLiteral("通知插件初始化成功"));
    } catch (...) {
        studyReminderServiceLog(QStringLiteral("init-failed"),
            QStringLiteral("通知插件初始化失败: ") + studyReminderServiceErrorText(std::current_exception()),
            LogLevel::warn);
    }
    return m_initialized;
}

QCoro::Task<bool> StudyReminderService::ensureNotificationPermission()
{
    using Status = fw::NotificationPermission::Status;
    std::exception_ptr error;
    bool granted = false;
    try {
        fw::NotificationPermission &permission = fw::NotificationPermission::instance();
        const Status status = permission.status();
        // Only this status leads to a request. Any other status that is not granted gives false
        // without asking.
        if (status == Status::denied) {
            const Status answer = co_await permission.request();
            granted = answer == Status::granted;
            if (granted)
                studyReminderServiceLog(QStringLiteral("permission-granted"), QStringLiteral("通知权限已授予"));
            else
                studyReminderServiceLog(QStringLiteral("permission-refused"), QStringLiteral("通知权限被拒绝"));
        } else {
            granted = status == Status::granted;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        studyReminderServiceLog(QStringLiteral("permission-failed"),
            QStringLiteral("请求通知权限失败: ") + studyReminderServiceErrorText(error), LogLevel::warn);
        // A failed check counts as no permission, so callers have just one refusal to handle.
        co_return false;
    }
    co_return granted;
}

QCoro::Task<> StudyReminderService::scheduleReminder()
{
    QPointer<StudyReminderService> self(this);
    const bool permitted = co_await ensureNotificationPermission();
    if (!self)
        co_return;
    if (!permitted) {
        studyReminderServiceLog(
            QStringLiteral("schedule-no-permission"), QStringLiteral("通知权限未授予，无法设置提醒"));
        co_return;
    }
    // Repeats the attempt made at start-up if that one failed, and returns at once if it
    // succeeded.
    if (!_ensureInitialized()) {
        studyReminderServiceLog(QStringLiteral("schedule-no-plugin"), QStringLiteral("通知插件未初始化，无法设置提醒"));
        co_return;
    }
    try {
        fw::LocalNotifications &notifications = fw::LocalNotifications::instance();
        // Drops the earlier schedule first, so a changed time leaves no reminder at the old one.
        // This also does the work for the disabled case below.
        notifications.cancel(dailyNotificationId);
        // Read after the permission wait, because the setting may have been switched off in the
        // meantime.
        if (!reminderEnabled.value()) {
            studyReminderServiceLog(QStringLiteral("schedule-disabled"), QStringLiteral("提醒已禁用，已取消定时提醒"));
            co_return;
        }
        // The text belongs to the day of scheduling, not to the day a reminder appears. It is
        // chosen anew when this method runs again, such as at the next start.
        const QString text = reminderTextFor(fw::Clock::instance().now().date());
        const int hour = reminderHour.value();
        const int minute = reminderMinute.value();
        notifications.showDaily(dailyNotificationId, QStringLiteral("Zorvik学习提醒"), text, hour, minute);
        studyReminderServiceLog(QStringLiteral("schedule"),
            QStringLiteral("定时提醒已设置: 每天 %1:%2 提醒（使用每天重复模式）")
                .arg(twoDigits(hour), twoDigits(minute)));
    } catch (...) {
        studyReminderServiceLog(QStringLiteral("schedule-failed"),
            QStringLiteral("设置定时提醒失败: ") + studyReminderServiceErrorText(std::current_exception()),
            LogLevel::warn);
    }
}

QCoro::Task<> StudyReminderService::sendTestReminder()
{
    QPointer<StudyReminderService> self(this);
    // The test needs permission and plug-in like the daily reminder, but ignores reminderEnabled,
    // so it can be sent while reminders are off.
    const bool permitted = co_await ensureNotificationPermission();
    if (!self)
        co_return;
    if (!permitted) {
        studyReminderServiceLog(
            QStringLiteral("test-no-permission"), QStringLiteral("通知权限未授予，无法发送测试提醒"));
        co_return;
    }
    if (!_ensureInitialized()) {
        studyReminderServiceLog(QStringLiteral("test-no-plugin"), QStringLiteral("通知插件未初始化，无法发送测试提醒"));
        co_return;
    }
    try {
        const QString text = reminderTextFor(fw::Clock::instance().now().date());
        // Uses an identifier of its own, separate from the one the daily schedule is cancelled and
        // set by.
        fw::LocalNotifications::instance().show(testNotificationId, QStringLiteral("Zorvik学习提醒"), text);
        studyReminderServiceLog(QStringLiteral("test"), QStringLiteral("提醒已发送"));
    } catch (...) {
        studyReminderServiceLog(QStringLiteral("test-failed"),
            QStringLiteral("发送提醒失败: ") + studyReminderServiceErrorText(std::current_exception()), LogLevel::warn);
    }
}

QCoro::Task<> StudyReminderService::setReminderTime(int hour, int minute)
{
    // An invalid time changes and saves nothing: 23:59 passes, 24:00 is refused and the earlier
    // time stays.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        studyReminderServiceLog(QStringLiteral("time-invalid"),
            QStringLiteral("提醒时间无效: %1:%2").arg(hour).arg(minute), LogLevel::warn);
        co_return;
    }
    QPointer<StudyReminderService> self(this);
    // Both fields must be set before saving, since _saveSettings takes its values from them.
    reminderHour.set(hour);
    reminderMinute.set(minute);
    co_await _saveSettings();
    if (!self)
        co_return;
    // While reminders are off the new time is just stored; setReminderEnabled picks it up when
    // they are turned on.
    if (reminderEnabled.value())
        co_await scheduleReminder();
}

QCoro::Task<> StudyReminderService::setReminderEnabled(bool enabled)
{
    QPointer<StudyReminderService> self(this);
    // The choice is kept and saved before permission is asked, so it stays on even if the user
    // refuses; the next start then tries to schedule again.
    reminderEnabled.set(enabled);
    co_await _saveSettings();
    if (!self)
        co_return;
    if (enabled) {
        co_await scheduleReminder();
        co_return;
    }
    // Without any earlier attempt to initialize the plug-in, the cancel is skipped.
    if (!m_hasHandle)
        co_return;
    try {
        // Cancelling asks for no permission, so turning reminders off never brings up a request.
        fw::LocalNotifications::instance().cancel(dailyNotificationId);
        studyReminderServiceLog(QStringLiteral("disable"), QStringLiteral("提醒已禁用，已取消定时提醒"));
    } catch (...) {
        studyReminderServiceLog(QStringLiteral("disable-failed"),
            QStringLiteral("取消定时提醒失败: ") + studyReminderServiceErrorText(std::current_exception()),
            LogLevel::warn);
    }
}
