/*
 * Plays vibration feedback behind a user switch that is kept in the preference store. onInit loads
 * the switch, toggleHaptic flips and saves it, and each vibration call checks it before reaching
 * the platform. Failures of the store or the device that are caught here end in the log, so
 * feedback does not disturb the action that asked for it.
 */
#include "global/services/haptic_feedback_service.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/platform/haptics.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QPointer>

namespace {

const QString hapticFeedbackServiceTag = QStringLiteral("HapticFeedbackService");
const QString keyEnabled = QStringLiteral("haptic_feedback_enabled");

QString hapticFeedbackServiceBoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

HapticFeedbackService::HapticFeedbackService(QObject *parent) : QObject(parent) {}

HapticFeedbackService::~HapticFeedbackService() = default;

HapticFeedbackService &HapticFeedbackService::to()
{
    return fw::Container::instance().find<HapticFeedbackService>();
}

// Null without a registered store or before it is initialized; the switch then works for this run
// but is neither read nor saved.
SpService *HapticFeedbackService::prefs() const
{
    SpService *sp = fw::Container::instance().tryFind<SpService>();
    return sp && sp->isInitialized() ? sp : nullptr;
}

void HapticFeedbackService::onInit()
{
    loadSwitch();
}

void HapticFeedbackService::loadSwitch()
{
    try {
        // A missing key counts as on. Without a store, or when the read throws, the switch keeps
        // the value it had.
        if (const SpService *sp = prefs())
            hapticEnabled.set(sp->getBool(keyEnabled, true));
        LogUtils::printLog(hapticFeedbackServiceTag,
            QStringLiteral("加载震动设置: ") + hapticFeedbackServiceBoolText(hapticEnabled()));
    } catch (const std::exception &e) {
        LogUtils::printLog(hapticFeedbackServiceTag, QStringLiteral("加载震动设置失败: ") + QString::fromUtf8(e.what()),
            {}, LogLevel::error);
    }
}

void HapticFeedbackService::lightImpact()
{
    if (!hapticEnabled())
        return;
    try {
        fw::Haptics::instance().perform(fw::Haptics::Kind::lightImpact);
    } catch (const std::exception &e) {
        LogUtils::printLog(hapticFeedbackServiceTag, QStringLiteral("轻微震动失败: ") + QString::fromUtf8(e.what()), {},
            LogLevel::warn);
    }
}

void HapticFeedbackService::mediumImpact()
{
    if (!hapticEnabled())
        return;
    try {
        fw::Haptics::instance().perform(fw::Haptics::Kind::mediumImpact);
    } catch (const std::exception &e) {
        LogUtils::printLog(hapticFeedbackServiceTag, QStringLiteral("中等震动失败: ") + QString::fromUtf8(e.what()), {},
            LogLevel::warn);
    }
}

QCoro::Task<> HapticFeedbackService::sustainedSuccessVibration()
{
    if (!hapticEnabled())
        co_return;
    // The service can be destroyed during a sleep, so the loop checks this pointer before it reads
    // the switch again.
    QPointer<HapticFeedbackService> self(this);
    // Integer division: a remainder shorter than one interval gives no extra pulse.
    const int pulses = sustainedDurationMs / sustainedPulseIntervalMs;
    for (int i = 0; i < pulses; ++i) {
        // Checked before each pulse, so switching off in the middle ends the sequence.
        if (!self || !hapticEnabled())
            co_return;
        bool failed = false;
        try {
            // Pulses 0, 4, 8 and so on are the stronger ones, with three light clicks after each.
            fw::Haptics::instance().perform(i % 4 == 0 ? fw::Haptics::Kind::mediumImpact
                                                       : fw::Haptics::Kind::selectionClick);
        } catch (const std::exception &e) {
            LogUtils::printLog(hapticFeedbackServiceTag, QStringLiteral("持续震动失败: ") + QString::fromUtf8(e.what()),
                {}, LogLevel::warn);
            failed = true;
        }
        // One failure ends the sequence, so a device that cannot vibrate logs one warning and not
        // one per pulse.
        if (failed)
            co_return;
        co_await fw::Clock::instance().sleep(sustainedPulseIntervalMs);
    }
}

void HapticFeedbackService::toggleHaptic()
{
    const bool enabled = !hapticEnabled();
    // Flipped before the save, so the switch takes effect even if the write fails.
    hapticEnabled.set(enabled);
    try {
        if (SpService *sp = prefs()) {
            QString key = keyEnabled;
            // The write is not awaited: the log line below means it was requested, and an error
            // inside the task does not reach the catch here.
            fw::fireAndForget(sp->setBool(std::move(key), enabled), QStringLiteral("HapticFeedbackService.toggleHaptic"));
        }
        LogUtils::printLog(
            hapticFeedbackServiceTag, QStringLiteral("保存震动设置: ") + hapticFeedbackServiceBoolText(enabled));
    } catch (const std::exception &e) {
        LogUtils::printLog(hapticFeedbackServiceTag, QStringLiteral("保存震动设置失败: ") + QString::fromUtf8(e.what()),
            {}, LogLevel::error);
    }
    // Switching on is confirmed by a pulse; it passes the check in mediumImpact only because the
    // switch was set above.
    if (enabled)
        mediumImpact();
}
