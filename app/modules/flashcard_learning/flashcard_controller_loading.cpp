// Loading the day's words and turning them into the deck.
#include "modules/flashcard_learning/flashcard_controller.h"

#include "base/api/vocabulary_api.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/learning_goal_service.h"
#include "global/services/speech_playback.h"
#include "global/user_manager.h"
#include "modules/flashcard_learning/services/flashcard_audio_service.h"
#include "modules/flashcard_learning/services/flashcard_learning_stats_service.h"
#include "modules/learning_run/learning_word_language.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "utils/toast_utils.h"

#include <QTimer>

#include <vector>

namespace {

// Fetches the day's words, turns them into cards and gets their speech ready. _loadFlashcards asks
// the server, stores the words, converts them and holds the loading state until the first word's
// audio has been tried; the other cards are then preloaded in the background. When there is
// nothing to show, emptyReason tells the page why. Conversion also serves a practice restart,
// which reuses the stored words without a request.
void flashcardLoadingLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("FlashcardController"), message, {}, level);
}

// The setting is kept per user under the user id followed directly by the name, so id "42" reads
// "42randomModeEnabled". Without a preferences service, random order is off.
bool flashcardRandomModeEnabled()
{
    SpService *prefs = fw::Container::instance().tryFind<SpService>();
    return prefs && prefs->getBool(UserManager::instance().getUserid() + QStringLiteral("randomModeEnabled"), false);
}

} // namespace

QCoro::Task<> FlashcardController::_loadFlashcards()
{
    if (isLoading()) {
        flashcardLoadingLog(QStringLiteral("已经在加载中，忽略重复请求"));
        co_return;
    }
    // Set before the first wait, so a second call made while the request runs is turned away by
    // the check above.
    isLoading.set(true);
    QPointer<FlashcardController> self(this);
    bool failed = false;
    try {
        // A review is not bound by the daily goal and asks with a fixed 9999 instead.
        const int goal = isReviewMode ? 9999 : LearningGoalService::getDailyGoal();
        flashcardLoadingLog(QStringLiteral("加载闪卡: 模式=")
            + (isSentenceMode ? QStringLiteral("句子") : QStringLiteral("单词")) + QStringLiteral(", 复习=")
            + (isReviewMode ? QStringLiteral("是") : QStringLiteral("否")) + QStringLiteral(", 目标=")
            + QString::number(goal));
        // Drops the reason left by an earlier load, so it does not stand while this one runs.
        emptyReason.set(std::nullopt);
        const bool random = flashcardRandomModeEnabled();
        VocabularyApi api(m_http);
        QCoro::Task<HttpResponse<ApiResponse<LearningWordsResponse>>> request
            = api.getLearningWords(bookId, learningMode(), goal, isReviewMode, random);
        const HttpResponse<ApiResponse<LearningWordsResponse>> response = co_await std::move(request);
        if (!self || m_closed)
            co_return;
        const ApiResponse<LearningWordsResponse> *envelope = response.data ? &*response.data : nullptr;
        // A missing reply or code becomes nullopt, which equals none of the codes below. A branch
        // that matched a code can therefore use the envelope without another null check.
        const std::optional<qint64> code
            = envelope && envelope->code ? std::optional<qint64>(qint64(*envelope->code)) : std::nullopt;
        if (response.statusCode != 200) {
            ToastUtils::showError(QStringLiteral("网络请求失败，请检查网络连接"));
            emptyReason.set(LearningEmptyReason::unknown);
        } else if (code == 2000 && envelope->data && !envelope->data->words.isEmpty()) {
            // Stored before the conversion, which reads this list. Words that cannot become cards
            // stay in it, so a position in the deck need not be the same position here.
            words.set(envelope->data->words);
            _convertWordsToFlashcards();
            if (flashcards.isEmpty()) {
                // Every word lacked an id or a text: nothing to show, not a deck being prepared.
                ToastUtils::showInfo(QStringLiteral("暂无学习内容，请稍后再试"));
                emptyReason.set(LearningEmptyReason::noLearningContent);
            } else {
                // Holding the load open here lets the first card appear with its speech ready. A
                // failed preload is only logged inside, so it delays the deck but does not block
                // it.
                QCoro::Task<> first = _ensureFirstWordAudioReady();
                co_await std::move(first);
                if (!self || m_closed)
                    co_return;
                fw::fireAndForget(_preloadFirstFewFlashcardsDuringLoading(),
                    QStringLiteral("FlashcardController._preloadFirstFewFlashcardsDuringLoading"));
                QPointer<FlashcardAudioService> audio(m_audioService);
                QList<FlashcardData> deck = flashcards.value();
                // Zero delay puts the full preload into a later turn of the event loop, after the
                // work begun here. The lambda holds its own copy of the deck, so a card slashed
                // meanwhile does not alter it, and the audio service as context cancels the timer
                // if it is destroyed.
                QTimer::singleShot(0, m_audioService, [audio, deck] {
                    if (audio)
                        fw::fireAndForget(
                            audio->preloadAudios(deck), QStringLiteral("FlashcardAudioService.preloadAudios"));
                });
                fw::fireAndForget(m_audioService->autoPlayFirstWord(flashcards.value().first()),
                    QStringLiteral("FlashcardAudioService.autoPlayFirstWord"));
                emptyReason.set(std::nullopt);
            }
        } else if (code == 2000) {
            // A successful reply with no data or an empty word list ends up here.
            ToastUtils::showInfo(QStringLiteral("暂无学习内容，请稍后再试"));
            emptyReason.set(LearningEmptyReason::noLearningContent);
        } else if (isReviewMode && code == 2302) {
            // This code counts only in a review; in a learning run it falls through to the unknown
            // reason. The codes of the next branch are likewise accepted only when learning.
            ToastUtils::showInfo(QStringLiteral("暂无到期的复习单词，稍后再来试试～"));
            emptyReason.set(LearningEmptyReason::noReviewContent);
        } else if (!isReviewMode && (code == 6202 || code == 400)) {
            const QString message = envelope->message && !envelope->message->isEmpty()
                ? *envelope->message
                : QStringLiteral("此词书今日学习已完成");
            ToastUtils::showInfo(message);
            emptyReason.set(LearningEmptyReason::dailyGoalCompleted);
        } else {
            flashcardLoadingLog(
                QStringLiteral("加载闪卡失败: code=") + (code ? QString::number(*code) : QStringLiteral("null")),
                LogLevel::warn);
            emptyReason.set(LearningEmptyReason::unknown);
        }
    } catch (const std::exception &e) {
        flashcardLoadingLog(QStringLiteral("加载闪卡失败: ") + QString::fromUtf8(e.what()), LogLevel::error);
        failed = true;
    }
    // An exception from a wait skips the checks inside the try block, so the controller's
    // existence is tested again before its members are used. That is why the catch block only sets
    // a flag.
    if (!self)
        co_return;
    if (failed) {
        ToastUtils::showError(QStringLiteral("加载失败，请稍后重试"));
        // A failed load says so, instead of the generic "done" view.
        emptyReason.set(LearningEmptyReason::unknown);
    }
    // Comes last, so the deck or the empty reason is already in place when the page sees loading
    // end.
    isLoading.set(false);
}

// Replaces the deck and clears the judgements that belonged to the old one. It leaves currentIndex
// alone; both the start of a run and a restart set it to 0 beforehand. With no words, the deck is
// left empty and the statistics are not touched.
void FlashcardController::_convertWordsToFlashcards()
{
    flashcards.clear();
    if (words.isEmpty()) {
        flashcardLoadingLog(QStringLiteral("学习单词数据为空，无法创建闪卡"));
        return;
    }
    FlashcardConversion conversion = convertWordsToFlashcards(words.value(), isSentenceMode);
    flashcards.set(std::move(conversion.cards));
    m_statsService->resetStats();
    // Ten words of which two are unusable give eight cards and a logged count of 2.
    if (conversion.skipped > 0)
        flashcardLoadingLog(QStringLiteral("跳过无效单词: ") + QString::number(conversion.skipped), LogLevel::warn);
}

QCoro::Task<> FlashcardController::_ensureFirstWordAudioReady()
{
    if (flashcards.isEmpty())
        co_return;
    const QString word = flashcards.value().first().word;
    // Holding the shared pointer keeps the speech object alive during the wait. What follows the
    // wait uses only locals, since the controller may be gone by then.
    std::shared_ptr<SpeechPlayback> speech = m_audioService->speech();
    if (!speech)
        co_return;
    const qint64 started = fw::Clock::instance().nowMs();
    try {
        QCoro::Task<bool> preload
            = speech->preloadAudio(word, LearningWordLanguage::languageOf(word), std::nullopt, speech->rate());
        const bool ok = co_await std::move(preload);
        const qint64 took = fw::Clock::instance().nowMs() - started;
        flashcardLoadingLog((ok ? QStringLiteral("[关键优化] 第一个单词音频预加载成功，耗时: ")
                                : QStringLiteral("[关键优化] 第一个单词音频预加载失败，耗时: "))
            + QString::number(took) + QStringLiteral("ms"));
    } catch (const std::exception &e) {
        flashcardLoadingLog(QStringLiteral("第一个单词音频预加载失败: ") + QString::fromUtf8(e.what()), LogLevel::warn);
    }
}

QCoro::Task<> FlashcardController::_preloadFirstFewFlashcardsDuringLoading()
{
    if (flashcards.isEmpty())
        co_return;
    std::shared_ptr<SpeechPlayback> speech = m_audioService->speech();
    if (!speech)
        co_return;
    // Covers the second and third cards, as the first is already done: five cards give indices 1
    // and 2, two cards give just 1, and a single card gives none.
    const qsizetype c = qMin<qsizetype>(3, flashcards.size());
    std::vector<QCoro::Task<bool>> tasks;
    for (qsizetype i = 1; i < c; ++i) {
        const FlashcardData &card = flashcards.value().at(i);
        if (!card.word.isEmpty())
            tasks.push_back(speech->preloadAudio(
                card.word, LearningWordLanguage::languageOf(card.word), std::nullopt, speech->rate()));
        // Example sentences are always spoken as Russian, while a word's language is worked out
        // from its text. With both present, two cards make four tasks.
        if (card.exampleSentence && !card.exampleSentence->isEmpty())
            tasks.push_back(
                speech->preloadAudio(*card.exampleSentence, QStringLiteral("ru"), std::nullopt, speech->rate()));
    }
    flashcardLoadingLog(QStringLiteral("预加载接下来的卡片音频: ") + QString::number(tasks.size()));
    // The tasks are eager: they already run side by side; this only waits for all of them.
    for (QCoro::Task<bool> &task : tasks) {
        // Caught per task, so one failed preload does not end the wait for the others.
        try {
            co_await std::move(task);
        } catch (const std::exception &e) {
            flashcardLoadingLog(QStringLiteral("预加载失败: ") + QString::fromUtf8(e.what()), LogLevel::warn);
        }
    }
    flashcardLoadingLog(QStringLiteral("接下来的卡片音频预加载完成"));
}
