/*
 * Speaks a request through one engine and hands it to a fall-back in the cases that path allows.
 * The online paths build a cache key, let the cache find or download a file and give it to the
 * player; the offline path checks for a ready model and synthesizes a file; the system path goes
 * straight to its fall-back. A fall-back is awaited, so its result travels back up the chain to
 * the first caller. The paths keep no state of their own and share the context's guarded services
 * and play generation, which is compared before playing.
 */
#include "global/services/tts/tts_handlers_manager.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "global/services/tts/sherpa_onnx_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts/tts_cache_manager.h"
#include "global/services/tts/tts_engine_factory.h"
#include "global/services/tts/tts_preferences.h"
#include "global/services/tts/tts_settings_manager.h"
#include "utils/log_utils.h"

namespace {
void ttsHandlersManagerLog(const QString &message)
{
    LogUtils::printLog(QStringLiteral("TtsHandlersManager"), message);
}

// Without a settings manager this gives "ru", the same value the manager gives for an unset
// language.
QString settingsLanguage(const TtsHandlerContext &context)
{
    return context.settingsManager ? context.settingsManager->language() : QStringLiteral("ru");
}

QString settingsVoice(const TtsHandlerContext &context)
{
    return context.settingsManager ? context.settingsManager->voice() : QString();
}

// A finished task without a path, so that a downloader whose factory is gone still returns the
// task type the cache expects.
QCoro::Task<std::optional<QString>> noAudio()
{
    co_return std::nullopt;
}

/// Plays `path` unless the request was overtaken meanwhile; whether it was handed to the player.
QCoro::Task<bool> playIfCurrent(TtsHandlerContext context, QString path, QString label)
{
    // Obtaining the file may have taken long, so the generation is compared right before playing:
    // a request of generation 4 plays nothing once the service reports 5, or -1 after it is gone.
    if (!context.isCurrent()) {
        ttsHandlersManagerLog(QStringLiteral("播放代次过期(") + label + QStringLiteral(")，放弃播放"));
        co_return false;
    }
    if (!context.audioPlayer)
        co_return false;
    QCoro::Task<> play = context.audioPlayer->playAudioFile(path);
    co_await std::move(play);
    co_return true;
}
} // namespace

QString TtsHandlersManager::sherpaLanguage(const QString &language)
{
    // Lower-casing first makes the test independent of case: "ZH-cn" gives "zh", while "en-US" has
    // no voice here and gives "ru".
    const QString lower = language.toLower();
    return lower.startsWith(QLatin1String("zh")) ? QStringLiteral("zh") : QStringLiteral("ru");
}

QCoro::Task<bool> TtsHandlersManager::speakWithSherpa(QString text, QString language, std::optional<double> rate,
                                                      TtsHandlerContext context, TtsVoiceFallback fallback)
{
    const QString voiceLanguage = sherpaLanguage(language);
    // The rate is resolved once, so synthesis and the fall-back get the same number even if the
    // stored rate changes during the wait.
    const double usedRate = rate.value_or(ttsprefs::rate());
    QString failure;
    try {
        bool ready = false;
        if (QPointer<SherpaOnnxTtsService> sherpa = context.sherpaService) {
            QCoro::Task<bool> asking = sherpa->isModelReady(voiceLanguage);
            ready = co_await std::move(asking);
        }
        // The service is checked a second time because it may have been destroyed while the
        // readiness check was awaited.
        if (ready && context.sherpaService) {
            QCoro::Task<std::optional<QString>> synthesis =
                context.sherpaService->synthesizeToFile(voiceLanguage, text, usedRate);
            const std::optional<QString> file = co_await std::move(synthesis);
            if (!file)
                co_return false;
            QCoro::Task<bool> play = playIfCurrent(context, *file, QStringLiteral("sherpa"));
            const bool played = co_await std::move(play);
            co_return played;
        }
        ttsHandlersManagerLog(
            QStringLiteral("Sherpa 模型未就绪(") + voiceLanguage + QStringLiteral(")，静默回退到Edge TTS"));
        if (!fallback)
            co_return false;
        QCoro::Task<bool> next = fallback(text, settingsLanguage(context), settingsVoice(context), usedRate);
        const bool result = co_await std::move(next);
        co_return result;
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    ttsHandlersManagerLog(QStringLiteral("Sherpa TTS 播放失败: ") + failure);
    co_return false;
}

QCoro::Task<bool> TtsHandlersManager::speakWithEdgeTts(QString text, QString language, QString voice,
                                                       std::optional<double> rate, TtsHandlerContext context,
                                                       TtsVoiceFallback fallback)
{
    ttsHandlersManagerLog(QStringLiteral("[性能追踪] speakWithEdgeTts() 开始 - 时间戳: ")
        + QString::number(fw::Clock::instance().nowMs()));
    QString failure;
    bool failed = false;
    try {
        // Guarded copies, since both services can disappear during the waits below; when one is
        // missing already, the throw leads to the log line and then the fall-back.
        QPointer<TtsEngineFactory> factory = context.engineFactory;
        QPointer<TtsCacheManager> cache = context.cacheManager;
        if (!factory || !cache)
            throw std::runtime_error("speech services are gone");
        const double usedRate = rate.value_or(ttsprefs::rate());
        // The key uses the resolved rate: with 0.5 stored, a request without a rate gets the same
        // key as one that asks for 0.5.
        const QString key = TtsCacheManager::generateCacheKey(text, language, voice, usedRate);
        // The first-generation voice may be used as a fall-back of another engine: allow it for
        // this download only.
        std::optional<bool> previousPreferEdge;
        // The optional stays empty when the first-generation voice is the engine itself, which
        // tells the restore step that there is nothing to put back.
        if (factory->currentEngine() != TtsEngineType::edgeTts) {
            previousPreferEdge = factory->preferEdge();
            factory->preferEdge.set(true);
        }
        // The lambda owns copies of its arguments and a guarded factory, so it does not depend on
        // this frame's locals and can tell when the factory has gone before the download starts.
        TtsCacheManager::Downloader download = [factory, text, language, voice, key, usedRate]() {
            return factory ? factory->downloadAudioFromEdgeTts(text, language, voice, key, usedRate) : noAudio();
        };
        std::optional<QString> path;
        std::exception_ptr downloadError;
        // The error is held back instead of leaving at once, because preferEdge has to be restored
        // on failure as well as on success.
        try {
            QCoro::Task<std::optional<QString>> fetching = cache->getOrDownloadAudio(key, download);
            path = co_await std::move(fetching);
        } catch (...) {
            downloadError = std::current_exception();
        }
        // The factory may have been destroyed during the download, and its observable with it.
        if (previousPreferEdge && factory)
            factory->preferEdge.set(*previousPreferEdge);
        // Goes to the outer handler, which records the failure, and from there on to the
        // fall-back.
        if (downloadError)
            std::rethrow_exception(downloadError);
        // Once there is a file, the result of playing is final: an overtaken request returns false
        // here without trying the fall-back. Without a path, control drops out of the try block to
        // the fall-back below.
        if (path) {
            QCoro::Task<bool> play = playIfCurrent(context, *path, QStringLiteral("edge"));
            const bool played = co_await std::move(play);
            co_return played;
        }
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the handler just notes the
        // failure and the fall-back is awaited after it.
        failed = true;
        failure = fw::describeException(std::current_exception());
    }
    if (failed)
        ttsHandlersManagerLog(QStringLiteral("Edge TTS播放失败: ") + failure);
    // An overtaken request must not start work on the next engine, as its audio would not be
    // played anyway.
    if (!fallback || !context.isCurrent())
        co_return false;
    // Passes the rate on as it was received; an absent one stays absent and is resolved by the
    // path that uses it.
    QCoro::Task<bool> next = fallback(text, language, voice, rate);
    const bool result = co_await std::move(next);
    co_return result;
}

QCoro::Task<bool> TtsHandlersManager::speakWithQwenTts(QString text, QString language, QString voice,
                                                       std::optional<double> rate, TtsHandlerContext context,
                                                       TtsLanguageFallback fallback)
{
    ttsHandlersManagerLog(QStringLiteral("[性能追踪] speakWithQwenTts() 开始 - 时间戳: ")
        + QString::number(fw::Clock::instance().nowMs()));
    QString failure;
    bool failed = false;
    try {
        QPointer<TtsEngineFactory> factory = context.engineFactory;
        QPointer<TtsCacheManager> cache = context.cacheManager;
        if (!factory || !cache)
            throw std::runtime_error("speech services are gone");
        const double usedRate = rate.value_or(ttsprefs::rate());
        const QString key = TtsCacheManager::generateCacheKey(text, language, voice, usedRate);
        // This download takes no rate, although the rate is part of the cache key.
        TtsCacheManager::Downloader download = [factory, text, language, voice, key]() {
            return factory ? factory->downloadAudioFromQwenTts(text, language, voice, key) : noAudio();
        };
        QCoro::Task<std::optional<QString>> fetching = cache->getOrDownloadAudio(key, download);
        const std::optional<QString> path = co_await std::move(fetching);
        if (path) {
            QCoro::Task<bool> play = playIfCurrent(context, *path, QStringLiteral("qwen"));
            const bool played = co_await std::move(play);
            co_return played;
        }
    } catch (...) {
        failed = true;
        failure = fw::describeException(std::current_exception());
    }
    if (failed)
        ttsHandlersManagerLog(QStringLiteral("Qwen TTS 播放失败: ") + failure);
    if (!fallback || !context.isCurrent())
        co_return false;
    // The voice is dropped, as this kind of fall-back takes none: a cloud voice name such as
    // "Cherry" is not among the first-generation voices.
    QCoro::Task<bool> next = fallback(text, language, rate);
    const bool result = co_await std::move(next);
    co_return result;
}

QCoro::Task<bool> TtsHandlersManager::speakWithSystemTts(QString text, QString language, TtsHandlerContext context,
                                                         TtsVoiceFallback fallback, std::optional<double> rate)
{
    ttsHandlersManagerLog(QStringLiteral("使用系统TTS播放: ") + text);
    ttsHandlersManagerLog(
        QStringLiteral("系统TTS播放失败: ") + QStringLiteral("no system speech engine on this platform"));
    if (!fallback || !context.isCurrent())
        co_return false;
    // The settings voice depends on the current engine, so with qwenTts selected the fall-back
    // receives a cloud voice name.
    QCoro::Task<bool> next = fallback(text, language, settingsVoice(context), rate);
    const bool result = co_await std::move(next);
    co_return result;
}
