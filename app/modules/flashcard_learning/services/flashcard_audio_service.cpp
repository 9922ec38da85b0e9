/*
 * Speaks card texts, on request or automatically, and loads speech ahead of need. Each automatic
 * play takes a number from _playGeneration, waits, and goes on only if that number is still the
 * newest, so a later request replaces an earlier one. Requested plays go through playAudio, which
 * sets isPlaying and currentPlayingText and leaves a polling task to clear them. Automatic plays
 * do not set that state but give way to it.
 */
#include "modules/flashcard_learning/services/flashcard_audio_service.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/speech_playback.h"
#include "global/services/tts/tts_preferences.h"
#include "global/services/tts_preload_manager.h"
#include "modules/learning_run/learning_word_language.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

#include <QPointer>

namespace {

void flashcardAudioLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("FlashcardAudioService"), message, {}, level);
}

QString flashcardLanguageOf(const QString &text)
{
    return LearningWordLanguage::languageOf(text);
}

} // namespace

// Both collaborators can be passed in; otherwise the hybrid speech and the stored switch are used.
// The switch is read on each call, so a changed setting applies to the next play, and it counts as
// on when unset.
FlashcardAudioService::FlashcardAudioService(
    std::shared_ptr<SpeechPlayback> speech, std::function<bool()> autoPlay, QObject *parent)
    : QObject(parent), m_speech(speech ? std::move(speech) : makeHybridSpeechPlayback()),
      m_autoPlay(autoPlay ? std::move(autoPlay) : std::function<bool()>([] {
          return ttsprefs::readBool(QStringLiteral("hybrid_tts_auto_play"), true);
      }))
{
}

bool FlashcardAudioService::autoPlayEnabled() const
{
    return m_autoPlay && m_autoPlay();
}

bool FlashcardAudioService::_isFlashcardFrontAutoplayMuted() const
{
    return LearningWordLanguage::userSwitch(QStringLiteral("flashcardFrontMuteAutoplay"));
}

// Asks the speech engine itself. Automatic plays speak without setting isPlaying, so this catches
// speech that isPlaying does not show.
bool FlashcardAudioService::_speechPlaying() const
{
    return m_speech && m_speech->ttsState() == TtsState::playing;
}

// Falls back to the card's word when sentence mode has no sentence, so a card without an example
// can still be spoken.
QString FlashcardAudioService::spokenText(const FlashcardData &card, bool isSentenceMode)
{
    if (isSentenceMode && card.sentence && !card.sentence->isEmpty())
        return *card.sentence;
    return card.word;
}

QCoro::Task<> FlashcardAudioService::autoPlayFirstWord(FlashcardData card)
{
    if (card.word.isEmpty())
        co_return;
    if (!autoPlayEnabled() || _isFlashcardFrontAutoplayMuted()) {
        flashcardAudioLog(QStringLiteral("自动播放已禁用，跳过首个单词播放"));
        co_return;
    }
    // Claims the newest number. If this call takes 5 and another takes 6 during the wait, this one
    // wakes, finds 6 and ends silently.
    const int g = ++_playGeneration;
    QPointer<FlashcardAudioService> self(this);
    QCoro::Task<> wait = fw::Clock::instance().sleep(firstWordWaitMs);
    co_await std::move(wait);
    if (!self || _playGeneration != g || isPlaying())
        co_return;
    // The local shared pointer keeps the speech object alive through the wait even if the service
    // is destroyed meanwhile.
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    QCoro::Task<bool> speaking = speech->speak(card.word, flashcardLanguageOf(card.word), speech->rate());
    co_await std::move(speaking);
}

// Speaks the card just moved to, after a short wait. It is given up if automatic play is off, the
// front side is muted, the same word was spoken a moment ago, a newer request came in or something
// is already playing.
QCoro::Task<> FlashcardAudioService::autoPlayCurrentWord(std::optional<FlashcardData> card)
{
    if (!card || card->word.isEmpty())
        co_return;
    if (!autoPlayEnabled() || _isFlashcardFrontAutoplayMuted()) {
        flashcardAudioLog(QStringLiteral("自动播放已禁用，跳过播放"));
        co_return;
    }
    const QString word = card->word;
    const qint64 now = fw::Clock::instance().nowMs();
    // Only a repeat of the same word within sameWordMs is skipped; a different word passes however
    // soon it comes.
    if (_lastAutoPlayWord == word && _lastAutoPlayTime && now - *_lastAutoPlayTime < sameWordMs) {
        flashcardAudioLog(QStringLiteral("[防抖] 跳过重复播放: ") + word + QStringLiteral(" (")
            + QString::number(now - *_lastAutoPlayTime) + QStringLiteral("ms)"));
        co_return;
    }
    const int g = ++_playGeneration;
    QPointer<FlashcardAudioService> self(this);
    QCoro::Task<> wait = fw::Clock::instance().sleep(moveWaitMs);
    co_await std::move(wait);
    if (!self)
        co_return;
    if (_playGeneration != g) {
        flashcardAudioLog(QStringLiteral("[代次过期] 取消播放: %1 != %2").arg(g).arg(_playGeneration));
        co_return;
    }
    if (isPlaying()) {
        flashcardAudioLog(QStringLiteral("[播放中] 跳过自动播放"));
        co_return;
    }
    if (_speechPlaying()) {
        flashcardAudioLog(QStringLiteral("[TTS播放中] 跳过自动播放"));
        co_return;
    }
    // Recorded only after the checks, so a play that was dropped does not block the next request
    // for its word. The stored time is that of the request, before the wait.
    _lastAutoPlayWord = word;
    _lastAutoPlayTime = now;
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    const QString language = flashcardLanguageOf(word);
    QCoro::Task<bool> preload = speech->preloadAudio(word, language, std::nullopt, speech->rate());
    co_await std::move(preload);
    if (!self)
        co_return;
    // Loading can take a while, so the number is compared again; a swipe during the download would
    // otherwise be followed by the old word.
    if (_playGeneration != g) {
        flashcardAudioLog(QStringLiteral("[播放前检查] 代次过期，取消播放: ") + word);
        co_return;
    }
    QCoro::Task<bool> speaking = speech->speak(word, language, speech->rate());
    co_await std::move(speaking);
}

// The switch that mutes the front side is not consulted here, so the back can speak while the
// front stays silent. Repeats of the same word are not held back either.
QCoro::Task<> FlashcardAudioService::autoPlayOnBackSideIfNeeded(std::optional<FlashcardData> card)
{
    if (!card || card->word.isEmpty())
        co_return;
    if (!autoPlayEnabled()) {
        flashcardAudioLog(QStringLiteral("自动发音已关闭，跳过背面播放"));
        co_return;
    }
    const int g = ++_playGeneration;
    QPointer<FlashcardAudioService> self(this);
    QCoro::Task<> wait = fw::Clock::instance().sleep(backSideWaitMs);
    co_await std::move(wait);
    if (!self || _playGeneration != g || isPlaying())
        co_return;
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    QCoro::Task<bool> speaking = speech->speak(card->word, flashcardLanguageOf(card->word), speech->rate());
    co_await std::move(speaking);
}

// Raising the number makes waiting automatic plays end at their next check. Forgetting the last
// word lets the same word be spoken again at once. Speech already under way is not touched;
// stopAudio does that.
void FlashcardAudioService::cancelPendingAutoPlay()
{
    ++_playGeneration;
    _lastAutoPlayWord.reset();
    _lastAutoPlayTime.reset();
    flashcardAudioLog(QStringLiteral("取消待播放请求，代次: ") + QString::number(_playGeneration));
}

// Loads the speech for a card without playing it. Empty text gives false without a request, and a
// standard exception is logged and also gives false, so callers can go on with the next card.
QCoro::Task<bool> FlashcardAudioService::ensureAudioReady(FlashcardData card, bool isSentenceMode)
{
    const QString text = spokenText(card, isSentenceMode);
    if (text.isEmpty())
        co_return false;
    bool ready = false;
    try {
        std::shared_ptr<SpeechPlayback> speech = m_speech;
        QCoro::Task<bool> preload = speech->preloadAudio(text, flashcardLanguageOf(text), std::nullopt, speech->rate());
        ready = co_await std::move(preload);
    } catch (const std::exception &e) {
        flashcardAudioLog(
            QStringLiteral("音频预加载失败: ") + text + QStringLiteral(" ") + QString::fromUtf8(e.what()));
        co_return false;
    }
    flashcardAudioLog((ready ? QStringLiteral("音频预加载完成: ") : QStringLiteral("音频预加载失败: ")) + text);
    co_return ready;
}

QCoro::Task<> FlashcardAudioService::preloadAndEnsureNextCardReady(QList<FlashcardData> deck, int index)
{
    // The index is that of the current card and the one after it is loaded: in a deck of 5, index
    // 3 prepares card 4, and index 4 has nothing to prepare.
    if (deck.isEmpty() || index < 0 || index >= deck.size() - 1)
        co_return;
    const FlashcardData next = deck.at(index + 1);
    QPointer<FlashcardAudioService> self(this);
    QCoro::Task<bool> ready = ensureAudioReady(next, false);
    co_await std::move(ready);
    if (self)
        flashcardAudioLog(QStringLiteral("下一个卡片音频已确保准备好: ") + next.word);
}

// Lists the texts to load for the first preloadCards cards: the word and, if there is one, the
// example. That makes up to two items per card, hence the reserved size; empty texts are left out.
QList<QMap<QString, QString>> FlashcardAudioService::preloadItems(const QList<FlashcardData> &deck)
{
    QList<QMap<QString, QString>> items;
    const qsizetype n = qMin<qsizetype>(preloadCards, deck.size());
    items.reserve(n * 2);
    for (qsizetype i = 0; i < n; ++i) {
        const FlashcardData &card = deck.at(i);
        if (!card.word.isEmpty())
            items.append({ { QStringLiteral("text"), card.word },
                { QStringLiteral("language"), flashcardLanguageOf(card.word) } });
        if (card.exampleSentence && !card.exampleSentence->isEmpty())
            items.append({ { QStringLiteral("text"), *card.exampleSentence },
                { QStringLiteral("language"), QStringLiteral("ru") } });
    }
    return items;
}

// Failures of any kind are logged and end here, since preloading only saves time and a text can
// still be loaded when it is needed.
QCoro::Task<> FlashcardAudioService::preloadAudios(QList<FlashcardData> deck)
{
    QList<QMap<QString, QString>> items = preloadItems(deck);
    if (items.isEmpty())
        co_return;
    auto *manager = fw::Container::instance().tryFind<TtsPreloadManager>();
    if (!manager)
        co_return;
    QPointer<TtsPreloadManager> guard(manager);
    QString failure;
    try {
        QCoro::Task<> preloading = guard->preloadLearningWords(std::move(items), 5);
        co_await std::move(preloading);
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!failure.isEmpty())
        flashcardAudioLog(QStringLiteral("TTS预加载异常: ") + failure, LogLevel::error);
}

// Plays the card's text for the current mode. An error is logged and does not reach the caller,
// and the playing state is cleared so that later automatic plays are not held back.
QCoro::Task<> FlashcardAudioService::playWordAudio(std::optional<FlashcardData> card, bool isSentenceMode)
{
    if (!card)
        co_return;
    const QString text = spokenText(*card, isSentenceMode);
    QPointer<FlashcardAudioService> self(this);
    QString failure;
    try {
        QCoro::Task<> playing = playAudio(text, flashcardLanguageOf(text));
        co_await std::move(playing);
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!failure.isEmpty() && self) {
        _resetPlayback();
        flashcardAudioLog(QStringLiteral("播放单词音频异常: ") + failure, LogLevel::error);
    }
}

QCoro::Task<> FlashcardAudioService::playExampleAudio(std::optional<FlashcardData> card)
{
    if (!card)
        co_return;
    if (!card->exampleSentence || card->exampleSentence->isEmpty()) {
        ToastUtils::showInfo(QStringLiteral("当前卡片没有例句"));
        co_return;
    }
    QPointer<FlashcardAudioService> self(this);
    QString failure;
    try {
        QCoro::Task<> playing = playAudio(*card->exampleSentence, QStringLiteral("ru"));
        co_await std::move(playing);
    } catch (...) {
        failure = fw::describeException(std::current_exception());
    }
    if (!failure.isEmpty() && self) {
        _resetPlayback();
        flashcardAudioLog(QStringLiteral("播放例句音频异常: ") + failure, LogLevel::error);
        ToastUtils::showError(QStringLiteral("音频播放异常，请稍后重试"));
    }
}

void FlashcardAudioService::_resetPlayback()
{
    isPlaying.set(false);
    currentPlayingText.set(QString());
}

// Stops earlier speech, pauses 20 ms, marks the text as playing and speaks it. Errors are passed
// on to the caller, after the state has been cleared.
QCoro::Task<> FlashcardAudioService::playAudio(QString text, QString language)
{
    if (text.isEmpty())
        co_return;
    QPointer<FlashcardAudioService> self(this);
    std::shared_ptr<SpeechPlayback> speech = m_speech;
    QCoro::Task<> stopping = speech->stop();
    co_await std::move(stopping);
    QCoro::Task<> gap = fw::Clock::instance().sleep(20);
    co_await std::move(gap);
    if (!self)
        co_return;
    isPlaying.set(true);
    currentPlayingText.set(text);
    bool started = false;
    // The error is held until self has been checked, because clearing the state needs a living
    // service. If the service is gone, the error is dropped with it.
    std::exception_ptr error;
    try {
        QCoro::Task<bool> speaking = speech->speak(text, language, speech->rate());
        started = co_await std::move(speaking);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        // A failed speech must not leave "playing" set: automatic speech would be skipped.
        _resetPlayback();
        std::rethrow_exception(error);
    }
    // No speech began, so no polling task is started and the state has to be cleared here.
    if (!started) {
        _resetPlayback();
        co_return;
    }
    fw::fireAndForget(_waitForTtsCompletion(text), QStringLiteral("FlashcardAudioService._waitForTtsCompletion"));
}

// Polls the engine every 100 ms and clears the playing state when speech ends. It allows 20 polls,
// about 2 seconds, for speech to begin and 300 polls, about 30 seconds, for it to finish, so a
// stuck engine cannot keep the state set for good.
QCoro::Task<> FlashcardAudioService::_waitForTtsCompletion(QString text)
{
    QPointer<FlashcardAudioService> self(this);
    bool started = _speechPlaying();
    for (int i = 0; i < 20 && !started; ++i) {
        QCoro::Task<> tick = fw::Clock::instance().sleep(100);
        co_await std::move(tick);
        if (!self)
            co_return;
        started = _speechPlaying();
    }
    if (started) {
        for (int i = 0; i < 300 && _speechPlaying(); ++i) {
            QCoro::Task<> tick = fw::Clock::instance().sleep(100);
            co_await std::move(tick);
            if (!self)
                co_return;
        }
    } else {
        // Speech was not seen to begin, perhaps because it was too short for the polls. The state
        // is held 3 more seconds, about 5 in all, and then cleared.
        QCoro::Task<> grace = fw::Clock::instance().sleep(3000);
        co_await std::move(grace);
        if (!self)
            co_return;
    }
    // If another text has started in the meantime, the state belongs to that one and is left
    // alone.
    if (currentPlayingText() == text)
        _resetPlayback();
}

// Stops the engine and clears the playing state, even when the stop itself fails with a standard
// exception. The generation number is not raised, so an automatic play still in its wait can go
// on; cancelPendingAutoPlay is the call that drops it.
QCoro::Task<> FlashcardAudioService::stopAudio()
{
    flashcardAudioLog(QStringLiteral("停止音频播放"));
    QPointer<FlashcardAudioService> self(this);
    try {
        std::shared_ptr<SpeechPlayback> speech = m_speech;
        QCoro::Task<> stopping = speech->stop();
        co_await std::move(stopping);
    } catch (const std::exception &e) {
        flashcardAudioLog(QStringLiteral("停止音频失败: ") + QString::fromUtf8(e.what()), LogLevel::warn);
    }
    if (self)
        _resetPlayback();
}
