/*
 * Plays a text from the first source that works: the speech cache, a download into that cache,
 * then a stream held in memory. Each step that finds nothing falls through to the next, while an
 * exception skips the remaining ones; both routes end at the same fall-back call at the bottom of
 * speak. The services may disappear while a coroutine is suspended, so they are checked again
 * before use, and the request's generation is checked before each playback. Only the stream path
 * leaves the cache unfilled, which is why it alone starts _cacheInBackground.
 */
#include "global/services/tts/edge_tts_v2_handler.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "global/services/tts/edge_tts_v2_downloader.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts/tts_cache_manager.h"
#include "global/services/tts/tts_engine_factory.h"
#include "utils/log_utils.h"

namespace {
qint64 nowMs()
{
    return fw::Clock::instance().nowMs();
}

// Gives the downloader lambda in speak a task of the same type as the factory's download, so both
// branches of its conditional agree. The empty result reads as a failed download and not as an
// error.
QCoro::Task<std::optional<QString>> edgeTtsV2HandlerNoAudio()
{
    co_return std::nullopt;
}

// Thrown inside speak when a needed service is null, to leave the try block at once. The catch
// there treats it like any other failure, so the text still goes to the fall-back.
class Gone : public std::runtime_error {
public:
    Gone() : std::runtime_error("speech services are gone") {}
};
} // namespace

void EdgeTtsV2Handler::_log(const QString &message)
{
    LogUtils::printLog(QStringLiteral("EdgeTtsV2Handler"), message);
}

// Parameters are taken by value because this coroutine is started without being awaited and can
// outlive the speak call that supplied them. The result is a second download, this time to a file,
// recorded under the same key.
QCoro::Task<> EdgeTtsV2Handler::_cacheInBackground(TtsHandlerContext context, QString text, QString language,
                                                   QString voice, QString key, double rate)
{
    QString failure;
    try {
        if (!context.engineFactory)
            co_return;
        QCoro::Task<std::optional<QString>> download =
            context.engineFactory->downloadAudioFromEdgeTtsV2(text, language, voice, key, rate);
        const std::optional<QString> path = co_await std::move(download);
        if (!path || !context.cacheManager)
            co_return;
        QCoro::Task<> record = context.cacheManager->cacheAudio(key, *path);
        co_await std::move(record);
        _log(QStringLiteral("Edge TTS V2 后台缓存完成: ") + *path);
        co_return;
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    _log(QStringLiteral("Edge TTS V2 后台缓存失败: ") + failure);
}

QCoro::Task<bool> EdgeTtsV2Handler::speak(QString text, QString language, QString voice, TtsHandlerContext context,
                                          TtsLanguageFallback fallback, double rate)
{
    const qint64 start = nowMs();
    _log(QStringLiteral("[性能追踪] speak() 开始 - 时间戳: ") + QString::number(start) + QStringLiteral(", 文本: ")
         + text);
    // The outcome is carried out of the try block in these variables because co_await is not
    // allowed inside a catch handler, and the fall-back has to be awaited.
    QString failure;
    bool failed = false;
    try {
        QPointer<TtsAudioPlayer> player = context.audioPlayer;
        QPointer<TtsCacheManager> cache = context.cacheManager;
        QPointer<TtsEngineFactory> factory = context.engineFactory;
        if (!player || !cache || !factory)
            throw Gone();
        // Read before the first suspension, so playAudioStream later receives the generation this
        // request began with and not that of a newer one.
        const qint64 playerGeneration = player->playGeneration();
        // The same key serves the lookup, the download, the later probe and the background store,
        // so all of them refer to one cache entry.
        const QString key = TtsCacheManager::generateCacheKey(text, language, voice, rate);

        QCoro::Task<std::optional<QString>> lookup = cache->getAudioFromCache(key);
        const std::optional<QString> cached = co_await std::move(lookup);
        _log(QStringLiteral("[性能追踪] 缓存检查耗时: %1ms").arg(nowMs() - start));
        if (cached) {
            // An overtaken request leaves here directly. Falling through instead would start a
            // download for a text that is no longer wanted.
            if (!context.isCurrent()) {
                _log(QStringLiteral("播放代次过期，放弃缓存播放"));
                co_return false;
            }
            if (!player)
                throw Gone();
            _log(QStringLiteral("Edge TTS V2 使用缓存音频: ") + *cached);
            const qint64 playStart = nowMs();
            QCoro::Task<> play = player->playAudioFile(*cached);
            co_await std::move(play);
            _log(QStringLiteral("[性能追踪] 播放缓存文件耗时: %1ms").arg(nowMs() - playStart));
            co_return true;
        }

        _log(QStringLiteral("优先下载音频到缓存（文本长度: %1 字符）").arg(text.size()));
        const qint64 downloadStart = nowMs();
        // Everything is captured by value, and the factory as a QPointer, so its existence is
        // tested when the cache calls the lambda and not when it is built.
        TtsCacheManager::Downloader download = [factory, text, language, voice, key, rate]() {
            return factory ? factory->downloadAudioFromEdgeTtsV2(text, language, voice, key, rate)
                           : edgeTtsV2HandlerNoAudio();
        };
        if (!cache)
            throw Gone();
        QCoro::Task<std::optional<QString>> fetching = cache->getOrDownloadAudio(key, download);
        const std::optional<QString> path = co_await std::move(fetching);
        _log(QStringLiteral("[性能追踪] 下载音频耗时: %1ms").arg(nowMs() - downloadStart));
        if (path) {
            if (!context.isCurrent()) {
                _log(QStringLiteral("播放代次过期，放弃播放"));
                co_return false;
            }
            if (!player)
                throw Gone();
            _log(QStringLiteral("Edge TTS V2 下载完成，开始播放: ") + *path);
            QCoro::Task<> play = player->playAudioFile(*path);
            co_await std::move(play);
            _log(QStringLiteral("[性能追踪] speak() 总耗时（下载优化）: %1ms").arg(nowMs() - start));
            co_return true;
        }

        _log(QStringLiteral("下载失败，尝试流式接口回退（文本长度: %1 字符）").arg(text.size()));
        // A text of 5000 code units is still streamed, one of 5001 goes straight to the fall-back.
        if (text.size() <= EdgeTtsV2Downloader::maxTextLength && factory) {
            _log(QStringLiteral("尝试流式接口（不推荐，很慢）"));
            const qint64 streamStart = nowMs();
            QCoro::Task<std::optional<QByteArray>> streaming =
                factory->getEdgeTtsV2AudioStream(text, language, voice, rate);
            const std::optional<QByteArray> bytes = co_await std::move(streaming);
            _log(QStringLiteral("[性能追踪] 获取音频流耗时: %1ms, 音频大小: %2 字节")
                     .arg(nowMs() - streamStart)
                     .arg(bytes ? bytes->size() : 0));
            if (bytes) {
                if (!context.isCurrent()) {
                    _log(QStringLiteral("播放代次过期，放弃播放"));
                    co_return false;
                }
                if (!player)
                    throw Gone();
                const qint64 playStart = nowMs();
                QCoro::Task<bool> play = player->playAudioStream(*bytes, playerGeneration);
                const bool started = co_await std::move(play);
                _log(QStringLiteral("[性能追踪] playAudioStream() 调用耗时: %1ms").arg(nowMs() - playStart));
                if (started) {
                    // The entry may have appeared while the stream was being fetched, so the cache
                    // is asked again before a second download is started.
                    bool known = false;
                    if (cache) {
                        QCoro::Task<bool> probe = cache->isCached(key);
                        known = co_await std::move(probe);
                    }
                    if (!known)
                        fw::fireAndForget(_cacheInBackground(context, text, language, voice, key, rate),
                                          QStringLiteral("EdgeTtsV2Handler._cacheInBackground"));
                    _log(QStringLiteral("[性能追踪] speak() 总耗时（流式回退）: %1ms").arg(nowMs() - start));
                    co_return true;
                }
            }
            _log(QStringLiteral("流式接口也失败，回退到离线TTS"));
        }
        _log(QStringLiteral("Edge TTS V2 完全失败，尝试离线TTS回退"));
    } catch (...) {
        failed = true;
        failure = fw::describeException(std::current_exception());
    }
    if (failed)
        _log(QStringLiteral(" Edge TTS V2 播放异常: ") + failure
             + QStringLiteral(" 回退策略3：Edge TTS V2 异常，尝试离线TTS回退"));
    // Failed sources and exceptions both arrive here. The generation check keeps an overtaken
    // request from speaking through the fall-back after its own attempts have failed.
    if (!fallback || !context.isCurrent())
        co_return false;
    QCoro::Task<bool> next = fallback(text, language, rate);
    const bool result = co_await std::move(next);
    co_return result;
}
