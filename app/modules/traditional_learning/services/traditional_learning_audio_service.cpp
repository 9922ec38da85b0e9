/*
 * Speaks words and example sentences through a shared speech player and requests audio ahead of
 * need. Speech takes one of two paths: autoPlayWord, which consults the user's switches and a
 * debounce, and _play, which serves explicit requests and publishes what is playing in two
 * observables. The methods that wait are coroutines, so other calls can run in between; a ticket
 * number for automatic speech and a generation number for preloads let a resumed call notice that
 * it was overtaken. The service itself may be gone after a wait, so a QPointer is tested before
 * members are touched again.
 */
#include "modules/traditional_learning/services/traditional_learning_audio_service.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/speech_playback.h"
#include "global/services/tts_preload_manager.h"
#include "global/user_manager.h"
#include "modules/learning_run/learning_word_language.h"
#include "modules/traditional_learning/services/traditional_learning_data_service.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <QPointer>

namespace {

// startImmediatePreloading cuts the list at 12 words and requests the first 5 at once, which
// leaves at most 7 for the delayed second batch.
constexpr int kTraditionalImmediateWords = 5;
constexpr int kTraditionalPreloadListWords = 12;

void traditionalAudioLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("TraditionalLearningAudioService"), message, {}, level);
}

// Anything other than exactly "ru", an empty string included, is spoken as "zh".
QString traditionalAudioLanguage(const QString &language)
{
    return language == QStringLiteral("ru") ? QStringLiteral("ru") : QStringLiteral("zh");
}

} // namespace

TraditionalLearningAudioService::TraditionalLearningAudioService(
    std::shared_ptr<SpeechPlayback> speech, std::function<bool()> autoPlay, QObject *parent)
    : QObject(parent), m_speech(std::move(speech)), m_autoPlay(std::move(autoPlay))
{
}

bool TraditionalLearningAudioService::userSwitch(const QString &name)
{
    return LearningWordLanguage::userSwitch(name);
}

// Without a speech player there is no rate to report, and the empty optional says so instead of a
// made-up number.
std::optional<double> TraditionalLearningAudioService::rate() const
{
    return m_speech ? std::optional<double>(m_speech->rate()) : std::nullopt;
}

// The strings are taken by value because the coroutine outlives the caller's expression: a
// reference could dangle after the first wait. With checkTraditionalMute false the question mute
// is ignored, but the app-wide switch still applies.
QCoro::Task<> TraditionalLearningAudioService::autoPlayWord(QString word, QString language, bool checkTraditionalMute)
{
    if (word.isEmpty() || !m_speech)
        co_return;
    // The QPointer turns null when the service is destroyed during a wait, while the copied
    // shared_ptr keeps the player alive until this call ends.
    QPointer<TraditionalLearningAudioService> self(this);
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    if (m_isAutoPlaying) {
        traditionalAudioLog(
            QStringLiteral(
                "🛑 [取消旧播放] autoPlayWord 正在执行中，停止之前的播放并开始新的: ")
            + word);
        QCoro::Task<> stop = speech->stop();
        co_await std::move(stop);
        QCoro::Task<> pause = fw::Clock::instance().sleep(50);
        co_await std::move(pause);
        if (!self)
            co_return;
        // Forgetting the last word here lets the interrupting call speak the same word again;
        // otherwise the debounce below could drop it right after the old playback was stopped.
        m_lastAutoPlayTime.reset();
        m_lastAutoPlayWord.reset();
    }
    m_isAutoPlaying = true;
    // Each call takes a new ticket, and release clears the busy flag only for the latest one. If
    // call 1 is overtaken by call 2, call 1 finds ticket 1 against 2 and leaves the flag to call
    // 2.
    const quint64 ticket = ++m_autoPlayTicket;
    const auto release = [this, ticket] {
        if (ticket == m_autoPlayTicket)
            m_isAutoPlaying = false;
    };
    try {
        if (!autoPlayEnabled()) {
            traditionalAudioLog(QStringLiteral("全局自动播放已禁用，跳过播放"));
            release();
            co_return;
        }
        // Simultaneous speech is tested first and so outranks the question mute: with both
        // switches on, the word is spoken.
        if (userSwitch(QStringLiteral("simultaneousAudioEnabled"))) {
            traditionalAudioLog(QStringLiteral("同时开启发音已开启，允许播放"));
        } else if (checkTraditionalMute && userSwitch(QStringLiteral("traditionalMuteQuestionAutoplay"))) {
            traditionalAudioLog(QStringLiteral("传统学习题目阶段静音已开启，跳过播放"));
            release();
            co_return;
        }
        // The time is read before the preload and stored later, so the debounce counts from the
        // request, not from the moment sound starts. A repeat of the same word 299 ms later is
        // skipped; at 300 ms it plays.
        const qint64 t = fw::Clock::instance().nowMs();
        if (m_lastAutoPlayWord == word && m_lastAutoPlayTime && t - *m_lastAutoPlayTime < sameWordDebounceMs) {
            traditionalAudioLog(QStringLiteral("[防抖] 跳过重复播放: ") + word + QStringLiteral(" (距上次")
                + QString::number(t - *m_lastAutoPlayTime) + QStringLiteral("ms)"));
            release();
            co_return;
        }
        // isPlayingAudio covers speech started by _play, and the player's own state covers the
        // rest, since automatic speech does not set that observable.
        if (isPlayingAudio.value() || speech->ttsState() == TtsState::playing) {
            traditionalAudioLog(QStringLiteral("检测到正在播放，先停止"));
            QCoro::Task<> stop = speech->stop();
            co_await std::move(stop);
            QCoro::Task<> pause = fw::Clock::instance().sleep(50);
            co_await std::move(pause);
            if (!self)
                co_return;
        }
        const QString l = traditionalAudioLanguage(language);
        traditionalAudioLog(QStringLiteral("确保音频已预加载: ") + word);
        QCoro::Task<bool> preload = speech->preloadAudio(word, l, std::nullopt, rate());
        co_await std::move(preload);
        if (!self)
            co_return;
        // The preload can take long enough for stopAudio, cancelPendingAutoPlay or a newer call to
        // step in. Each of them changes the ticket, so the outdated word is not spoken. No release
        // is needed, because the flag is already down or belongs to another call.
        if (!m_isAutoPlaying || ticket != m_autoPlayTicket) {
            traditionalAudioLog(QStringLiteral("[已取消] 预加载完成后检测到播放已被取消，跳过播放: ") + word);
            co_return;
        }
        // The word is remembered only once it is about to be spoken, so a request that was muted
        // or cancelled does not debounce the next one.
        m_lastAutoPlayWord = word;
        m_lastAutoPlayTime = t;
        QCoro::Task<bool> speak = speech->speak(word, l, rate());
        const bool spoken = co_await std::move(speak);
        if (!self)
            co_return;
        traditionalAudioLog(QStringLiteral("自动播放单词完成: ") + word + QStringLiteral(", 成功: ")
            + (spoken ? QStringLiteral("true") : QStringLiteral("false")));
    } catch (const std::exception &e) {
        traditionalAudioLog(QStringLiteral("自动播放单词发音异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
    // release reaches into the service through its captured this, so it may run only while the
    // service exists.
    if (self)
        release();
}

QCoro::Task<> TraditionalLearningAudioService::playWordAudio(QString text, QString language)
{
    QCoro::Task<> play = _play(text, traditionalAudioLanguage(language), wordResetMs);
    co_await std::move(play);
}

QCoro::Task<> TraditionalLearningAudioService::playExampleAudio(QString sentence)
{
    if (sentence.isEmpty()) {
        traditionalAudioLog(QStringLiteral("例句为空，跳过播放"));
        co_return;
    }
    QCoro::Task<> play = _play(sentence, QStringLiteral("ru"), exampleResetMs);
    co_await std::move(play);
}

// Stops whatever plays, publishes the new text, speaks it and arms a timer that takes the
// published state back after resetMs. A failed or throwing playback clears that state at once.
QCoro::Task<> TraditionalLearningAudioService::_play(QString text, QString language, qint64 resetMs)
{
    if (!m_speech)
        co_return;
    QPointer<TraditionalLearningAudioService> self(this);
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    try {
        if (isPlayingAudio.value()) {
            // stopAudio also takes the ticket away from automatic speech, so an autoPlayWord still
            // waiting for its preload gives up.
            QCoro::Task<> stop = stopAudio();
            co_await std::move(stop);
            QCoro::Task<> pause = fw::Clock::instance().sleep(20);
            co_await std::move(pause);
            if (!self)
                co_return;
        }
        // The state is set after stopAudio, which clears both observables, and before the next
        // wait, so observers see the new text before speech begins.
        isPlayingAudio.set(true);
        currentPlayingText.set(text);
        QCoro::Task<> stop = speech->stop();
        co_await std::move(stop);
        QCoro::Task<> pause = fw::Clock::instance().sleep(10);
        co_await std::move(pause);
        if (!self)
            co_return;
        QCoro::Task<bool> speak = speech->speak(text, language, rate());
        const bool spoken = co_await std::move(speak);
        if (!self)
            co_return;
        if (!spoken) {
            traditionalAudioLog(QStringLiteral("音频播放失败"));
            isPlayingAudio.set(false);
            currentPlayingText.set(QString());
            co_return;
        }
        // The state ends by time, not by a signal from the player: 3000 ms for words, 5000 ms for
        // examples. Comparing the text keeps the timer of word A from clearing the state of word B
        // started meanwhile.
        fw::Clock::instance().singleShot(resetMs, this, [this, text] {
            if (isPlayingAudio.value() && currentPlayingText.value() == text) {
                isPlayingAudio.set(false);
                currentPlayingText.set(QString());
            }
        });
    } catch (const std::exception &e) {
        LogUtils::printErrorStack(QStringLiteral("播放音频异常: ") + QString::fromUtf8(e.what()), QString(),
            QStringLiteral("TraditionalLearningAudioService"));
        if (self) {
            isPlayingAudio.set(false);
            currentPlayingText.set(QString());
        }
    }
}

QCoro::Task<> TraditionalLearningAudioService::stopAudio()
{
    QPointer<TraditionalLearningAudioService> self(this);
    try {
        if (m_speech) {
            std::shared_ptr<SpeechPlayback> speech = m_speech;
            QCoro::Task<> stop = speech->stop();
            co_await std::move(stop);
        }
    } catch (const std::exception &e) {
        traditionalAudioLog(QStringLiteral("停止音频播放异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
    // A failed stop is only logged, so the playing state and the ticket are reset even then.
    if (!self)
        co_return;
    isPlayingAudio.set(false);
    currentPlayingText.set(QString());
    m_isAutoPlaying = false;
    ++m_autoPlayTicket;
}

// Does not silence speech already under way; it makes a waiting autoPlayWord give up and clears
// the debounce, so the same word may be requested again immediately.
void TraditionalLearningAudioService::cancelPendingAutoPlay()
{
    m_lastAutoPlayTime.reset();
    m_lastAutoPlayWord.reset();
    m_isAutoPlaying = false;
    ++m_autoPlayTicket;
    traditionalAudioLog(QStringLiteral("取消所有待播放的自动播放请求"));
}

// Only moves the generation on. Work that captured the old number finds the mismatch when it
// resumes; the preload manager's queue is not touched here.
void TraditionalLearningAudioService::cancelAllPreloadTasks()
{
    ++m_preloadGeneration;
    traditionalAudioLog(QStringLiteral("取消所有预加载任务，代次: ") + QString::number(m_preloadGeneration));
}

QCoro::Task<> TraditionalLearningAudioService::preloadFirstWordImmediately(LearningWordData word)
{
    if (!m_speech)
        co_return;
    QPointer<TraditionalLearningAudioService> self(this);
    const int generation = m_preloadGeneration;
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    try {
        QCoro::Task<bool> preload = speech->preloadAudio(
            word.word(), TraditionalLearningDataService::languageOf(word.word()), std::nullopt, rate());
        const bool ok = co_await std::move(preload);
        // self has to be tested first, since reading m_preloadGeneration needs a living service.
        // The outcome decides only which message is logged.
        if (!self || generation != m_preloadGeneration) {
            traditionalAudioLog(QStringLiteral("[代次过期] 预加载完成后取消: ") + word.word());
            co_return;
        }
        traditionalAudioLog(
            (ok ? QStringLiteral("单词预加载完成: ") : QStringLiteral("单词预加载失败: ")) + word.word());
    } catch (const std::exception &e) {
        traditionalAudioLog(
            QStringLiteral("立即预加载第一个单词异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
}

// Splits the head of the list into two batches. With 8 words, 5 are requested now and 3 after 100
// ms; with 4 words, no timer is started.
void TraditionalLearningAudioService::startImmediatePreloading(const QList<LearningWordData> &words)
{
    auto *manager = fw::Container::instance().tryFind<TtsPreloadManager>();
    if (!manager)
        return;
    traditionalAudioLog(QStringLiteral("开始立即预加载音频数据（优化版）"));
    const QList<LearningWordData> head = words.mid(0, kTraditionalPreloadListWords);
    const auto mapOf = [](const LearningWordData &w) {
        return QMap<QString, QString>{ { QStringLiteral("text"), w.word() },
            { QStringLiteral("language"), TraditionalLearningDataService::languageOf(w.word()) } };
    };
    manager->setMaxConcurrentPreloads();
    QList<QMap<QString, QString>> first;
    for (qsizetype i = 0; i < qMin<qsizetype>(head.size(), kTraditionalImmediateWords); ++i)
        first.append(mapOf(head.at(i)));
    if (!first.isEmpty())
        fw::fireAndForget(manager->preloadLearningWords(first, int(first.size())),
            QStringLiteral("TraditionalLearningAudioService.startImmediatePreloading"));
    QList<QMap<QString, QString>> rest;
    for (qsizetype i = kTraditionalImmediateWords; i < head.size(); ++i)
        rest.append(mapOf(head.at(i)));
    if (rest.isEmpty())
        return;
    // The manager could be destroyed within the 100 ms, so the timer holds a QPointer and its own
    // copy of the remaining items.
    QPointer<TtsPreloadManager> target(manager);
    fw::Clock::instance().singleShot(100, this, [target, rest] {
        if (target)
            fw::fireAndForget(target->preloadTextList(rest, TtsPreloadPriority::normal),
                QStringLiteral("TraditionalLearningAudioService._preloadRemainingWordsAsync"));
    });
}

// The manager comes from the container and also serves TraditionalLearningDataService, so clearing
// its queue drops that service's waiting preloads too. The stop is not awaited.
void TraditionalLearningAudioService::dispose()
{
    if (m_speech)
        fw::fireAndForget(m_speech->stop(), QStringLiteral("TraditionalLearningAudioService.dispose"));
    if (auto *manager = fw::Container::instance().tryFind<TtsPreloadManager>()) {
        manager->clearQueue();
        manager->clearCompletedTasks();
    }
    traditionalAudioLog(QStringLiteral("音频服务已清理"));
}
