/*
 * Tells quick question moves from slow ones and holds back speech until they settle.
 * detectFastSwitch compares a move's time with the previous one, markFastSwitchingStart drops
 * queued work and raises the flag, and setDebounceTimer arms the delayed action that lowers it
 * again. Those last two share one generation counter, so the latest call of either voids a timer
 * still waiting. The preload generation is a separate counter, which the debounce does not touch.
 */
#include "modules/traditional_learning/services/traditional_learning_fast_switch_manager.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/tts/tts_cache_manager.h"
#include "global/services/tts_preload_manager.h"
#include "modules/traditional_learning/services/traditional_learning_audio_service.h"
#include "utils/log_utils.h"

namespace {

void fastSwitchLog(const QString &message)
{
    LogUtils::printLog(QStringLiteral("TraditionalLearningFastSwitchManager"), message);
}

} // namespace

TraditionalLearningFastSwitchManager::TraditionalLearningFastSwitchManager(
    TraditionalLearningAudioService *audio, QObject *parent)
    : QObject(parent), m_audio(audio)
{
}

bool TraditionalLearningFastSwitchManager::detectFastSwitch()
{
    const qint64 t = fw::Clock::instance().nowMs();
    // The first move has no predecessor and is not fast. Later gaps must be under 300 ms: moves at
    // 1000 and 1299 count as fast, at 1000 and 1300 not.
    const bool fast = m_lastSwitchTime && t - *m_lastSwitchTime < fastSwitchMs;
    m_lastSwitchTime = t;
    return fast;
}

void TraditionalLearningFastSwitchManager::markFastSwitchingStart()
{
    if (!isFastSwitching) {
        isFastSwitching = true;
        fastSwitchLog(QStringLiteral("检测到快速切换，立即清空所有任务"));
    }
    fw::Container &container = fw::Container::instance();
    if (auto *manager = container.tryFind<TtsPreloadManager>())
        manager->clearAllTasks();
    if (auto *cache = container.tryFind<TtsCacheManager>())
        cache->cancelAllDownloadingTasks();
    if (m_audio) {
        fw::fireAndForget(m_audio->stopAudio(), QStringLiteral("TraditionalLearningFastSwitchManager.stopAudio"));
        m_audio->cancelPendingAutoPlay();
        m_audio->cancelAllPreloadTasks();
    }
    // A timer armed earlier must not speak now. Within this class only a timer that runs lowers
    // the flag, so the caller has to arm a new one.
    ++m_debounceGeneration;
}

void TraditionalLearningFastSwitchManager::setDebounceTimer(
    std::function<int()> currentIndex, std::function<void()> action, int targetIndex)
{
    const int d = ++m_debounceGeneration;
    fastSwitchLog(QStringLiteral("设置新的防抖定时器 (targetIndex=") + QString::number(targetIndex)
        + QStringLiteral(", generation=") + QString::number(d) + QStringLiteral(")"));
    fw::Clock::instance().singleShot(debounceMs, this, [this, d, currentIndex, action, targetIndex] {
        if (d != m_debounceGeneration) {
            fastSwitchLog(QStringLiteral("定时器已过期，跳过执行 (currentGen=") + QString::number(d)
                + QStringLiteral(", latestGen=") + QString::number(m_debounceGeneration) + QStringLiteral(")"));
            return;
        }
        // The index is read when the timer fires, not when it was set. The comparison below picks
        // the log text only; the action runs either way, after the flag is down.
        const int c = currentIndex();
        isFastSwitching = false;
        fastSwitchLog(c == targetIndex
                ? QStringLiteral("快速切换停止，索引未变化，播放目标单词 (index=") + QString::number(c)
                    + QStringLiteral(")")
                : QStringLiteral("快速切换停止，索引已变化：targetIndex=") + QString::number(targetIndex)
                    + QStringLiteral(" -> currentIndex=") + QString::number(c) + QStringLiteral("，播放当前单词"));
        action();
    });
}

bool TraditionalLearningFastSwitchManager::isPreloadGenerationValid(int generation) const
{
    if (generation == m_preloadGeneration)
        return true;
    fastSwitchLog(QStringLiteral("预加载任务代次过期，中断预加载 (gen: ") + QString::number(generation)
        + QStringLiteral(" != ") + QString::number(m_preloadGeneration) + QStringLiteral(")"));
    return false;
}

void TraditionalLearningFastSwitchManager::dispose()
{
    ++m_debounceGeneration;
    m_audio = nullptr;
}
