/*
 * Speaks words and example sentences and keeps one mark that says which item is being spoken. The
 * play coroutines check that a speech service exists and hand over to _speak, which stops a
 * running item, sets the mark, speaks, waits for the end and clears the mark. Each start or stop
 * raises m_generation first, so a coroutine that wakes late can tell that its item is no longer
 * the current one. An error inside _speak becomes a log line and a toast instead of reaching the
 * caller. Preloading runs apart from this and touches neither mark nor counter.
 */
#include "modules/wordbook_words/wordbook_audio_service.h"

#include "framework/async.h"
#include "framework/container.h"
#include "global/services/speech_playback.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts_preload_manager.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QCryptographicHash>
#include <QPointer>

namespace {
void wordbookAudioLog(const QString &message)
{
    LogUtils::printLog(WordbookAudioService::logTag, message);
}

void wordbookAudioPreload(const QString &text)
{
    // Preloading is optional: without a registered manager, or with empty text, nothing is queued
    // and the caller is not told.
    auto *preloader = fw::Container::instance().tryFind<TtsPreloadManager>();
    if (!preloader || text.isEmpty())
        return;
    fw::fireAndForget(preloader->preload(text, QStringLiteral("ru"), TtsPreloadPriority::normal),
        QStringLiteral("WordbookAudioService.preload"));
}
} // namespace

// The header declares m_injected before m_speech, so the null test runs while `speech` still holds
// its pointer. With the members swapped it would test a moved-from pointer and report false.
WordbookAudioService::WordbookAudioService(std::shared_ptr<SpeechPlayback> speech, QObject *parent)
    : QObject(parent), m_injected(speech != nullptr), m_speech(speech ? std::move(speech) : makeHybridSpeechPlayback())
{
}

QString WordbookAudioService::exampleId(const QString &example)
{
    // Twelve hex digits of the SHA-1 make a 20-character id: the same sentence gets the same id
    // each time, and the prefix sets it apart from word ids.
    return QStringLiteral("example_")
        + QString::fromLatin1(QCryptographicHash::hash(example.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

bool WordbookAudioService::_serviceReady(const QString &logLine)
{
    if (m_injected || fw::Container::instance().isRegistered<HybridTtsService>())
        return true;
    wordbookAudioLog(logLine);
    ToastUtils::showError(QStringLiteral("发音服务未初始化"));
    return false;
}

void WordbookAudioService::_clearMark()
{
    isPlaying.set(false);
    currentPlayingId.set(QString());
}

QCoro::Task<> WordbookAudioService::playPronunciation(QString wordId, QString text)
{
    if (!_serviceReady(QStringLiteral("HybridTtsService未注册，跳过发音播放")))
        co_return;
    if (isPlaying() && currentPlayingId() == wordId) {
        QPointer<WordbookAudioService> self(this);
        // Raised before the stop, so the _speak still waiting on this item finds itself outdated
        // and leaves the mark to this branch.
        ++m_generation;
        auto stopping = m_speech->stop();
        co_await std::move(stopping);
        if (self)
            _clearMark();
        co_return;
    }
    auto starting = _speak(wordId, text, false);
    co_await std::move(starting);
}

QCoro::Task<> WordbookAudioService::startPronunciation(QString wordId, QString text)
{
    if (!_serviceReady(QStringLiteral("HybridTtsService未注册，跳过发音播放")))
        co_return;
    auto starting = _speak(wordId, text, false);
    co_await std::move(starting);
}

QCoro::Task<> WordbookAudioService::playExamplePronunciation(QString example)
{
    if (example.isEmpty())
        co_return;
    wordbookAudioLog(QStringLiteral("播放例句发音: ") + example);
    if (!_serviceReady(QStringLiteral("HybridTtsService未注册，跳过例句发音播放")))
        co_return;
    auto starting = _speak(exampleId(example), example, true);
    co_await std::move(starting);
}

QCoro::Task<> WordbookAudioService::_speak(QString id, QString text, bool isExample)
{
    QPointer<WordbookAudioService> self(this);
    // A reference of its own keeps the playback alive across the awaits even if the service is
    // destroyed meanwhile.
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    const quint64 generation = ++m_generation;
    bool failed = false;
    bool threw = false;
    QString error;
    try {
        if (isPlaying()) {
            auto stopping = speech->stop();
            co_await std::move(stopping);
            if (!self)
                co_return;
        }
        // The mark is set before speech begins, so a second tap on a word that is still starting
        // already counts as a stop.
        isPlaying.set(true);
        currentPlayingId.set(id);
        if (!isExample)
            wordbookAudioLog(QStringLiteral("开始播放发音: ") + text);
        auto speaking = speech->speak(text, QStringLiteral("ru"), std::nullopt);
        const bool spoken = co_await std::move(speaking);
        if (!self)
            co_return;
        if (spoken) {
            wordbookAudioLog(isExample ? QStringLiteral("例句发音播放成功") : QStringLiteral("发音播放成功"));
            // The wait's result is not looked at: the mark is cleared whether the speech ended or
            // the wait ran out.
            auto waiting = speech->waitForCompletion(completionWaitMs);
            co_await std::move(waiting);
            // The speech ended: the mark goes, unless a newer start or stop took it over.
            if (self && generation == m_generation)
                _clearMark();
            co_return;
        }
        failed = true;
    } catch (...) {
        threw = true;
        error = fw::describeException(std::current_exception());
    }
    // The outcome was carried out of the try block in flags, so nothing is reported or cleared
    // once the service is gone.
    if (!self)
        co_return;
    if (threw) {
        const QString prefix = isExample ? QStringLiteral("播放例句发音失败: ") : QStringLiteral("播放发音失败: ");
        LogUtils::printErrorStack(prefix + error, error, logTag);
        ToastUtils::showError(isExample ? QStringLiteral("播放例句发音失败") : QStringLiteral("播放发音失败"));
    } else if (failed) {
        wordbookAudioLog(isExample ? QStringLiteral("例句发音播放失败") : QStringLiteral("发音播放失败"));
        ToastUtils::showError(isExample ? QStringLiteral("例句发音播放失败") : QStringLiteral("发音播放失败"));
    }
    if (generation == m_generation)
        _clearMark();
}

void WordbookAudioService::preloadWordsAudio(const QList<RerororWordDto> &words)
{
    for (qsizetype i = 0; i < std::min<qsizetype>(5, words.size()); ++i)
        preloadWordAudio(words[i]);
}

void WordbookAudioService::preloadWordAudio(const RerororWordDto &word)
{
    // An empty word skips its example too.
    if (word.word.isEmpty())
        return;
    wordbookAudioPreload(word.word);
    if (word.examples && !word.examples->isEmpty())
        wordbookAudioPreload(*word.examples);
}

QCoro::Task<> WordbookAudioService::stopPronunciation()
{
    QPointer<WordbookAudioService> self(this);
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    ++m_generation;
    try {
        if (m_injected || fw::Container::instance().isRegistered<HybridTtsService>()) {
            auto stopping = speech->stop();
            co_await std::move(stopping);
        }
    } catch (...) {
        // A failed stop is only logged; the mark is cleared below all the same.
        wordbookAudioLog(QStringLiteral("停止发音失败: ") + fw::describeException(std::current_exception()));
    }
    if (self)
        _clearMark();
}

void WordbookAudioService::dispose()
{
    fw::fireAndForget(stopPronunciation(), QStringLiteral("WordbookAudioService.dispose"));
    // Clears the mark at once instead of waiting for the stop started above.
    _clearMark();
}
