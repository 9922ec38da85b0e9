/*
 * Requests speech for a dictionary entry in falling order of priority. The word is awaited, so the
 * translation and example are requested only after it is done, and both of those run detached.
 * Nothing is thrown on a std::exception: the failure is logged at the end.
 */
#include "modules/dictionary/controllers/dictionary_audio_preloader.h"

#include "framework/async.h"
#include "global/services/tts_preload_manager.h"
#include "utils/log_utils.h"

QCoro::Task<> DictionaryAudioPreloader::preloadAudioForResult(std::shared_ptr<const DictionaryData> entry)
{
    LogUtils::printLog(logTag, QStringLiteral(u"开始预加载查询结果音频"));
    // A missing entry or an unregistered manager makes preloading a silent no-op.
    if (!entry || !preloadManager)
        co_return;
    QString failure;
    try {
        const QString word = entry->rerororWord();
        if (!word.isEmpty()) {
            // If this preload throws, control jumps to the catch block and neither the translation
            // nor the example is requested.
            auto critical = preloadManager->preload(word, QStringLiteral("ru"), TtsPreloadPriority::critical);
            co_await std::move(critical);
            LogUtils::printLog(logTag, QStringLiteral(u"预加载俄语发音（关键优先级）: ") + word);
        }
        if (!entry->translation.isEmpty()) {
            // Errors inside a detached preload do not reach the catch block below.
            fw::fireAndForget(
                preloadManager->preload(entry->translation, QStringLiteral("zh"), TtsPreloadPriority::high),
                QStringLiteral("DictionaryAudioPreloader.preloadAudioForResult"));
            LogUtils::printLog(logTag, QStringLiteral(u"预加载中文发音（后台）: ") + entry->translation);
        }
        if (entry->usage && !entry->usage->examples.isEmpty()) {
            const QString example = entry->usage->examples.first().reroror;
            fw::fireAndForget(preloadManager->preload(example, QStringLiteral("ru"), TtsPreloadPriority::normal),
                QStringLiteral("DictionaryAudioPreloader.preloadAudioForResult"));
            LogUtils::printLog(logTag, QStringLiteral(u"预加载例句（后台）: ") + example);
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty())
        LogUtils::printErrorStack(QStringLiteral(u"预加载音频失败: ") + failure, QString(),
            QStringLiteral("DictionaryAudioPreloader.preloadAudioForResult"));
}
