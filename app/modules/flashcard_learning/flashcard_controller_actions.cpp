// Flip, slash, restart as practice, leaving with saving, and speech on request.
#include "modules/flashcard_learning/flashcard_controller.h"

#include "base/api/vocabulary_api.h"
#include "framework/async.h"
#include "framework/container.h"
#include "modules/flashcard_learning/services/flashcard_audio_service.h"
#include "modules/flashcard_learning/services/flashcard_learning_stats_service.h"
#include "modules/learning_run/services/learning_progress_tracker.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"

namespace {

void flashcardActionsLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("FlashcardController"), message, {}, level);
}

// The card `id` was asked for at `asked`: there when it still is, else its first place in the deck.
int flashcardSlashedIndex(const QList<FlashcardData> &deck, const QString &id, int asked)
{
    // The remembered place wins while it still holds the id, so if a word occurs twice the card
    // the user was looking at goes, not its twin. For example, C is asked for at 2 in A B C; if B
    // leaves meanwhile, 2 is out of range and the scan below finds C at 1.
    if (asked >= 0 && asked < deck.size() && deck.at(asked).id == id)
        return asked;
    for (int i = 0; i < deck.size(); ++i)
        if (deck.at(i).id == id)
            return i;
    // The card has left the deck already; the caller then removes nothing.
    return -1;
}

} // namespace

void FlashcardController::toggleCard()
{
    // The number carries no side: each change is one request to turn. No card is consulted, so an
    // empty deck counts up too.
    flipTrigger.set(flipTrigger() + 1);
    flashcardActionsLog(QStringLiteral("翻转卡片"));
}

QCoro::Task<> FlashcardController::slashCurrentWord()
{
    // Held by value, so its id and word stay usable across the waits below while the deck changes.
    const std::optional<FlashcardData> card = currentFlashcard();
    if (!card) {
        ToastUtils::showInfo(QStringLiteral("当前没有单词可斩"));
        co_return;
    }
    const int asked = currentIndex();
    QPointer<FlashcardController> self(this);
    try {
        QCoro::Task<std::optional<bool>> confirm = m_confirmSlash(card->word);
        const std::optional<bool> answer = co_await std::move(confirm);
        // An empty answer compares unequal to true, so a dismissed dialog ends here just like a
        // refusal. `self` must be tested first, since `m_closed` can't be read once the controller
        // is gone.
        if (!self || m_closed || answer != true)
            co_return;
        VocabularyApi api(m_http);
        const QStringList ids{ card->id };
        QCoro::Task<HttpResponse<ApiResponse<Json>>> call = api.slashWords(bookId, learningMode(), ids);
        const HttpResponse<ApiResponse<Json>> response = co_await std::move(call);
        if (!self || m_closed)
            co_return;
        if (response.statusCode != 200) {
            ToastUtils::showError(QStringLiteral("网络请求失败，请检查网络连接"));
            co_return;
        }
        // HTTP 200 alone is not success: the body must be present and carry code 2000. The
        // server's own message is shown unless it is missing or empty.
        if (!response.data || response.data->code != 2000.0) {
            const QString message = response.data && response.data->message && !response.data->message->isEmpty()
                ? *response.data->message
                : QStringLiteral("斩词失败");
            ToastUtils::showError(message);
            co_return;
        }
        ToastUtils::showSuccess(QStringLiteral("斩词成功"));
        // Local state changes only after the server has agreed. The mark precedes the search, so
        // the word counts as mastered even if its card is no longer in the deck.
        m_statsService->markAsMastered(card->id);
        // The card this slash was made for, wherever swipes have moved the index meanwhile.
        const int removed = flashcardSlashedIndex(flashcards.value(), card->id, asked);
        if (removed < 0)
            co_return;
        // Read before the removal, because the comparisons below are between positions in the old
        // deck.
        const int shown = currentIndex();
        flashcards.removeAt(removed);
        // The deck loses one card, but every entry with this id goes from `words`, from which a
        // restart makes its next deck.
        words.update([&](QList<LearningWordData> &list) {
            list.removeIf([&](const LearningWordData &w) { return w.wordId() == card->id; });
        });
        // Returns before the index is adjusted, which would otherwise become -1.
        if (flashcards.isEmpty()) {
            isCompleted.set(true);
            co_return;
        }
        // With card 3 shown, removing 1 moves the index to 2, the same card. Removing 3 as the
        // last of four clamps it to 2; with more cards behind, it stays and the next one slides
        // in.
        if (removed < shown)
            currentIndex.set(shown - 1);
        else if (currentIndex() >= flashcards.size())
            currentIndex.set(int(flashcards.size()) - 1);
        // Only when the shown card itself went does another card come up.
        if (removed == shown)
            fw::fireAndForget(m_audioService->autoPlayCurrentWord(currentFlashcard()),
                QStringLiteral("FlashcardAudioService.autoPlayCurrentWord"));
    } catch (const std::exception &e) {
        // Uses no member, as an exception may arrive after the controller is gone.
        flashcardActionsLog(QStringLiteral("斩词失败: ") + QString::fromUtf8(e.what()), LogLevel::error);
        ToastUtils::showError(QStringLiteral("斩词失败，请稍后重试"));
    }
}

QCoro::Task<> FlashcardController::restartLearningPractice()
{
    QCoro::Task<> restarting = _restart(false);
    co_await std::move(restarting);
}

QCoro::Task<> FlashcardController::restartReview()
{
    QCoro::Task<> restarting = _restart(true);
    co_await std::move(restarting);
}

QCoro::Task<> FlashcardController::_restart(bool review)
{
    // `review` selects only the wording of messages; both kinds of restart run the same steps.
    flashcardActionsLog(review ? QStringLiteral("重新开始复习（练习模式，不保存学习记录）")
                               : QStringLiteral("重新开始学习（练习模式，不保存学习记录）"));
    QPointer<FlashcardController> self(this);
    try {
        currentIndex.set(0);
        isCompleted.set(false);
        // What a failed save left of the run waits apart; the practice pass never adds to it.
        m_statsService->setAsideUnsaved();
        m_statsService->resetStats();
        isPracticeReview.set(true);
        if (!words.isEmpty()) {
            _convertWordsToFlashcards();
            if (!flashcards.isEmpty())
                fw::fireAndForget(m_audioService->preloadAudios(flashcards.value()),
                    QStringLiteral("FlashcardAudioService.preloadAudios"));
        } else {
            flashcardActionsLog(QStringLiteral("单词列表为空，重新加载"));
            QCoro::Task<> loading = _loadFlashcards();
            co_await std::move(loading);
        }
    } catch (const std::exception &e) {
        flashcardActionsLog(QStringLiteral("重新开始失败: ") + QString::fromUtf8(e.what()), LogLevel::error);
        ToastUtils::showError(
            review ? QStringLiteral("重新开始复习失败，请稍后重试") : QStringLiteral("重新开始学习失败，请稍后重试"));
    }
}

void FlashcardController::backAndSaveRecords()
{
    try {
        // A tracker that isn't registered is skipped, and a failure to stop it is only logged, so
        // saving and leaving still follow.
        if (LearningProgressTracker *tracker = fw::Container::instance().tryFind<LearningProgressTracker>())
            tracker->stopTracking();
    } catch (const std::exception &e) {
        flashcardActionsLog(QStringLiteral("停止学习进度追踪失败: ") + QString::fromUtf8(e.what()), LogLevel::warn);
    }
    // The save is started before leaving and not awaited here.
    if (m_statsService->dueCount(!isPracticeReview()) > 0)
        _startSave(QStringLiteral("FlashcardController.backAndSaveRecords"));
    if (m_leaveRoute)
        m_leaveRoute();
}

QCoro::Task<> FlashcardController::playWordAudio()
{
    QCoro::Task<> playing = m_audioService->playWordAudio(currentFlashcard(), isSentenceMode);
    co_await std::move(playing);
}

QCoro::Task<> FlashcardController::playExampleAudio()
{
    QCoro::Task<> playing = m_audioService->playExampleAudio(currentFlashcard());
    co_await std::move(playing);
}

QCoro::Task<> FlashcardController::autoPlayOnBackSideIfNeeded()
{
    QCoro::Task<> playing = m_audioService->autoPlayOnBackSideIfNeeded(currentFlashcard());
    co_await std::move(playing);
}
