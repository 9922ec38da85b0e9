/*
 * Preloads the speech of the words that follow the current one, one after another, in coroutines.
 * The caller's generation number marks which run the work belongs to; both methods test it before
 * starting and again after each await, since it can go stale while they are suspended, and a stale
 * run simply ends. Standard exceptions are logged here instead of reaching the caller.
 */
#include "modules/traditional_learning/services/traditional_learning_audio_preloader.h"

#include "global/services/speech_playback.h"
#include "modules/traditional_learning/services/traditional_learning_data_service.h"
#include "utils/log_utils.h"

namespace {

void traditionalPreloaderLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("TraditionalLearningAudioPreloader"), message, {}, level);
}

} // namespace

TraditionalLearningAudioPreloader::TraditionalLearningAudioPreloader(std::shared_ptr<SpeechPlayback> speech)
    : m_speech(std::move(speech))
{
}

QCoro::Task<> TraditionalLearningAudioPreloader::dynamicPreloadWords(std::function<QList<LearningWordData>()> words,
    int currentIndex, std::function<bool()> isFastSwitching, int generation, GenerationTest isGenerationValid)
{
    try {
        const int n = int(words().size());
        if (n == 0 || !isGenerationValid(generation))
            co_return;
        // Exclusive end, so at most two words are covered: index 4 of 10 gives 5 and 6, index 4 of
        // 6 gives 5 alone, and the last index gives none.
        const int end = qBound(0, currentIndex + 3, n);
        int p = currentIndex + 1;
        if (p >= n)
            co_return;
        traditionalPreloaderLog(QStringLiteral("动态预加载音频: 位置 ") + QString::number(p) + QStringLiteral(" 到 ")
            + QString::number(end - 1) + QStringLiteral(" (gen: ") + QString::number(generation) + QStringLiteral(")"));
        while (p < end) {
            if (!isGenerationValid(generation))
                co_return;
            if (isFastSwitching()) {
                traditionalPreloaderLog(QStringLiteral("检测到快速切换，中断预加载"));
                co_return;
            }
            // Fetched again on each pass because the list can change during an await. The end
            // stays as first computed: a longer list does not widen the window, and a shorter one
            // ends the loop early.
            const QList<LearningWordData> now = words();
            if (p >= now.size())
                break;
            QCoro::Task<bool> one = preloadWordImmediately(now.at(p), generation, isGenerationValid);
            // The result is ignored, so one word that fails to preload does not hold back the
            // next.
            co_await std::move(one);
            if (!isGenerationValid(generation))
                co_return;
            ++p;
        }
        traditionalPreloaderLog(QStringLiteral("动态预加载完成"));
    } catch (const std::exception &e) {
        traditionalPreloaderLog(QStringLiteral("动态预加载异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
}

QCoro::Task<bool> TraditionalLearningAudioPreloader::preloadWordImmediately(
    LearningWordData word, int generation, GenerationTest isGenerationValid)
{
    try {
        if (!isGenerationValid(generation)) {
            traditionalPreloaderLog(QStringLiteral("[代次过期] 取消预加载: ") + word.word());
            co_return false;
        }
        if (!m_speech)
            co_return false;
        // This copy lives in the coroutine frame and keeps the playback object alive until the
        // await finishes, even if m_speech is released meanwhile.
        std::shared_ptr<SpeechPlayback> speech = m_speech;
        QCoro::Task<bool> preload = speech->preloadAudio(
            word.word(), TraditionalLearningDataService::languageOf(word.word()), std::nullopt, speech->rate());
        const bool ok = co_await std::move(preload);
        // A stale generation yields false even when the preload itself succeeded.
        if (!isGenerationValid(generation)) {
            traditionalPreloaderLog(QStringLiteral("[代次过期] 预加载完成后取消: ") + word.word());
            co_return false;
        }
        co_return ok;
    } catch (const std::exception &e) {
        traditionalPreloaderLog(QStringLiteral("预加载单词异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
    co_return false;
}
