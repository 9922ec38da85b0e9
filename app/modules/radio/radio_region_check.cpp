// The region check and the sleep-timer hook of RadioController.
#include "modules/radio/radio_controller.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "modules/radio/services/google_access_service.h"
#include "modules/radio/services/radio_sleep_timer_service.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "utils/toast_utils.h"
#include "widgets/toasts/app_snackbar.h"

#include "design/design_tokens.h"

namespace {
QString regionName(bool restricted)
{
    return restricted ? QStringLiteral("中国大陆") : QStringLiteral("海外");
}
} // namespace

// The window runs from 21:00 to 08:59 and wraps midnight, so the two tests are joined with "or":
// 20:59 has hour 20 and is outside, 21:00 and 08:59 are inside, 09:00 is outside again.
bool RadioController::_isInNightTimeWindow(const QDateTime &localTime)
{
    const int hour = localTime.time().hour();
    return hour >= 21 || hour < 9;
}

// Gives the stored verdict, or nothing when the caller has to probe: preferences not ready, either
// key missing, an empty or unreadable time, an entry older than cacheLifetimeMs, or an exception
// while reading.
std::optional<bool> RadioController::_getCachedGoogleCheckResult() const
{
    SpService *sp = SpService::ready();
    if (!sp)
        return std::nullopt;
    try {
        if (!sp->containsKey(checkResultKey) || !sp->containsKey(checkTimeKey))
            return std::nullopt;
        const QString stored = sp->getString(checkTimeKey);
        if (stored.isEmpty())
            return std::nullopt;
        const fw::Clock &clock = fw::Clock::instance();
        const QDateTime at = QDateTime::fromString(stored, Qt::ISODateWithMs);
        // Times are tried with milliseconds first, the form _saveGoogleCheckResult writes, and
        // then in the plain ISO form.
        const QDateTime parsed = at.isValid() ? at : QDateTime::fromString(stored, Qt::ISODate);
        if (!parsed.isValid()) {
            _log(QStringLiteral("读取Google访问检测缓存失败: FormatException: ") + stored.left(40));
            return std::nullopt;
        }
        // A time without a zone is local wall-clock time.
        const QDateTime local
            = parsed.timeSpec() == Qt::LocalTime ? clock.localDateTime(parsed.date(), parsed.time()) : parsed;
        const qint64 ageMs = clock.nowMs() - local.toMSecsSinceEpoch();
        // Whole hours for the log, rounded down: an age of 5,400,000 ms (90 minutes) shows as 1.
        // The decision below compares the milliseconds.
        const qint64 hours = ageMs / (60 * 60 * 1000);
        if (ageMs <= cacheLifetimeMs) {
            const bool restricted = sp->getBool(checkResultKey, false);
            _log(QStringLiteral("找到有效的Google访问检测缓存（%1小时前）: ").arg(hours) + regionName(restricted));
            return restricted;
        }
        _log(QStringLiteral("Google访问检测缓存已过期（%1小时前），需要重新检测").arg(hours));
    } catch (const std::exception &error) {
        _log(QStringLiteral("读取Google访问检测缓存失败: ") + QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

// Stores the verdict and its time under two keys; _getCachedGoogleCheckResult needs both. A failed
// write is only logged, so the caller carries on with the verdict it already has.
QCoro::Task<> RadioController::_saveGoogleCheckResult(bool restricted)
{
    QPointer<SpService> sp = SpService::ready();
    if (!sp) {
        _log(QStringLiteral("保存Google访问检测结果失败: 偏好设置未就绪"));
        co_return;
    }
    const QString when = fw::Clock::instance().now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Both writes are requested before the first co_await, so the preferences object is not used
    // again after a suspension, when it might be gone.
    auto savingResult = sp->setBool(checkResultKey, restricted);
    auto savingTime = sp->setString(checkTimeKey, when);
    const bool resultSaved = co_await std::move(savingResult);
    const bool timeSaved = co_await std::move(savingTime);
    // The static logger is used here because the controller may have been deleted during the
    // awaits; _checkUserLocation looks at its own guard after this returns.
    if (resultSaved && timeSaved)
        LogUtils::printLog(QStringLiteral("RadioController"),
            QStringLiteral("Google访问检测结果已保存到持久化缓存（应用重启后仍可用）"));
    else
        LogUtils::printLog(
            QStringLiteral("RadioController"), QStringLiteral("保存Google访问检测结果失败: 存储拒绝写入"));
}

// Settles isRegionRestricted from the first source that applies: the night window, the cached
// verdict, then a live probe. isCheckingLocation is true for the whole run. The night branch
// stores nothing, so it leaves the cached verdict as it was.
QCoro::Task<> RadioController::_checkUserLocation()
{
    QPointer<RadioController> self(this);
    isCheckingLocation.set(true);
    if (_isInNightTimeWindow(fw::Clock::instance().now())) {
        isRegionRestricted.set(false);
        // The condition tests whether a verdict exists, not its value: a cached "false" also takes
        // this branch and spares the probe.
        _log(QStringLiteral("当前时间在晚上21点后到早上9点前，跳过地区检查，允许使用"));
    } else if (const std::optional<bool> cached = _getCachedGoogleCheckResult()) {
        isRegionRestricted.set(*cached);
        _log(QStringLiteral("使用缓存的Google访问检测结果: ") + regionName(*cached));
    } else {
        _log(QStringLiteral("开始检测用户地理位置（Google访问检测）..."));
        auto probing = GoogleAccessService::isChinaMainland();
        const bool restricted = co_await std::move(probing);
        if (!self)
            co_return;
        // Set before the save, so observers get the verdict without waiting for storage.
        isRegionRestricted.set(restricted);
        auto saving = _saveGoogleCheckResult(restricted);
        co_await std::move(saving);
        if (!self)
            co_return;
        _log(QStringLiteral("Google访问检测完成，最终结果: ") + regionName(restricted) + QStringLiteral("（已缓存）"));
    }
    isCheckingLocation.set(false);
}

// Lifts the restriction in memory only. The stored verdict is untouched, so a later
// _checkUserLocation can set the restriction again.
void RadioController::enableAdvancedMode()
{
    _log(QStringLiteral("用户启用开发者调试模式，跳过地区限制"));
    isRegionRestricted.set(false);
    SnackbarOptions options;
    options.title = QStringLiteral("高级模式");
    options.message = QStringLiteral("已启用开发者调试功能，请遵守当地法律法规");
    options.colour = DesignTokens::primary();
    options.durationMs = 3000;
    AppSnackbar::show(options);
}

void RadioController::_initSleepTimer()
{
    RadioSleepTimerService *timer = RadioSleepTimerService::to();
    if (!timer)
        return;
    // With this controller as context, Qt drops the connection when the controller is destroyed.
    m_sleepWatch = connect(timer, &RadioSleepTimerService::countdownRanOut, this, [this] {
        // A countdown that ends while the radio is not playing does nothing, so no "closed" toast
        // appears for a radio that was already silent.
        if (playbackState.value() != RadioPlaybackState::playing)
            return;
        fw::fireAndForget(stop(), QStringLiteral("RadioController.sleepTimer"));
        ToastUtils::showSuccess(QStringLiteral("电台已自动关闭"), QStringLiteral("睡眠定时器"));
    });
}
