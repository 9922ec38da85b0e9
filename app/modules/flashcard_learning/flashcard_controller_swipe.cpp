// Swipes, fast swiping, the move to the next card, the second pass, the end of a run and the
// step back.
#include "modules/flashcard_learning/flashcard_controller.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/global.h"
#include "global/services/study_settings_controller.h"
#include "global/services/tts/tts_cache_manager.h"
#include "global/services/tts_preload_manager.h"
#include "global/user_manager.h"
#include "modules/flashcard_learning/services/flashcard_audio_service.h"
#include "modules/flashcard_learning/services/flashcard_learning_stats_service.h"
#include "modules/learning_run/services/learning_progress_tracker.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "utils/toast_utils.h"

#include <QSet>

namespace {

void flashcardSwipeLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("FlashcardController"), message, {}, level);
}

// Counts (or takes back) one card in the run's tracker; a failure is only logged.
void flashcardTrackCard(bool sentence, bool undo)
{
    try {
        LearningProgressTracker *tracker = fw::Container::instance().tryFind<LearningProgressTracker>();
        // The tracker is optional: when none is registered, nothing is counted and the swipe goes
        // on as usual.
        if (!tracker)
            return;
        if (undo)
            sentence ? tracker->undoLearnedSentence() : tracker->undoLearnedWord();
        else
            sentence ? tracker->recordLearnedSentence() : tracker->recordLearnedWord();
    } catch (const std::exception &e) {
        flashcardSwipeLog((undo ? QStringLiteral("撤销学习进度失败: ") : QStringLiteral("记录学习进度失败: "))
                + QString::fromUtf8(e.what()),
            LogLevel::warn);
    }
}

} // namespace

// Decides whether missed cards get a second pass. The settings controller's answer wins when it is
// registered. Otherwise the stored switch is read under the user id followed by the setting name,
// so accounts on one device keep separate values. An unset switch, or no preference store at all,
// counts as enabled.
bool FlashcardController::_isWrongWordsReviewEnabled() const
{
    fw::Container &container = fw::Container::instance();
    if (auto *settings = container.tryFind<StudySettingsController>())
        return settings->isFlashcardWrongWordsReviewEnabled();
    SpService *prefs = container.tryFind<SpService>();
    return !prefs
        || prefs->getBool(
            UserManager::instance().getUserid() + QStringLiteral("flashcardWrongWordsReviewEnabled"), true);
}

void FlashcardController::handleSwipeRight()
{
    _handleSwipe(true);
}

void FlashcardController::handleSwipeLeft()
{
    _handleSwipe(false);
}

void FlashcardController::_cancelPendingAudioTimer()
{
    // The clock callback is not stopped itself. It holds its own reference to this flag and
    // returns without acting once the flag is false, so dropping the pointer here does not lose
    // the cancellation.
    if (_pendingAudioTimer)
        *_pendingAudioTimer = false;
    _pendingAudioTimer.reset();
}

// Records the answer for the card on show and starts the move to the next one. Two flags keep
// swipes from overlapping: _isProcessingSwipe covers this synchronous part, and m_moveInFlight
// covers the waits inside _moveToNext, which outlast this call. A swipe that meets either flag is
// dropped, not queued, so one card cannot be answered twice by a double gesture.
void FlashcardController::_handleSwipe(bool right)
{
    if (isCompleted())
        return;
    if (_isProcessingSwipe || m_moveInFlight) {
        flashcardSwipeLog(QStringLiteral("正在处理滑动，跳过重复操作"));
        return;
    }
    const qint64 now = fw::Clock::instance().nowMs();
    // The gap is measured from the last accepted swipe, because dropped ones return before the
    // time is stored. The first swipe has no earlier time and so is not fast.
    if (_lastSwipeTime && now - *_lastSwipeTime < fastSwipeMs) {
        // Clearing downloads and stopping speech happens once, on entry to fast swiping. The flag
        // then stays set until the delayed callback below clears it.
        if (!_isFastSwiping) {
            _isFastSwiping = true;
            fw::Container &container = fw::Container::instance();
            if (auto *preload = container.tryFind<TtsPreloadManager>())
                preload->clearAllTasks();
            if (auto *cache = container.tryFind<TtsCacheManager>())
                cache->cancelAllDownloadingTasks();
            fw::fireAndForget(m_audioService->stopAudio(), QStringLiteral("FlashcardAudioService.stopAudio"));
            m_audioService->cancelPendingAutoPlay();
            flashcardSwipeLog(QStringLiteral("检测到快速滑动，清空所有任务并停止音频请求"));
        }
        // Another fast swipe disarms the earlier callback, so the audio work is put off until
        // pendingAudioMs after the newer swipe.
        _cancelPendingAudioTimer();
    }
    _isProcessingSwipe = true;
    _lastSwipeTime = now;
    try {
        const std::optional<FlashcardData> card = currentFlashcard();
        if (!card) {
            flashcardSwipeLog(QStringLiteral("当前卡片为空，跳过标记"));
        } else {
            // The mark must come before the move, since currentFlashcard() follows the index and
            // would name the next card afterwards.
            if (right) {
                m_statsService->markAsMastered(card->id);
                flashcardSwipeLog(QStringLiteral("右滑: ") + card->word + QStringLiteral(", 已掌握 ")
                    + QString::number(m_statsService->masteredCount()));
            } else {
                m_statsService->markAsUnmastered(card->id);
                flashcardSwipeLog(QStringLiteral("左滑: ") + card->word + QStringLiteral(", 未掌握 ")
                    + QString::number(m_statsService->unmasteredWordIds.size()));
            }
            // Set before _moveToNext is called: a QCoro task runs at once up to its first
            // suspension, and the move itself clears the flag when the index has changed or the
            // run has ended.
            m_moveInFlight = true;
            if (_isFastSwiping) {
                fw::fireAndForget(_moveToNext(true), QStringLiteral("FlashcardController._moveToNext"));
                auto alive = std::make_shared<bool>(true);
                _pendingAudioTimer = alive;
                QPointer<FlashcardController> self(this);
                // During fast swiping the move skips audio, and this callback makes up for it once
                // the swiping pauses. It checks that the controller still exists before it reads
                // any member.
                fw::Clock::instance().singleShot(pendingAudioMs, this, [self, alive] {
                    if (!self || !*alive || self->m_closed)
                        return;
                    self->_isFastSwiping = false;
                    fw::fireAndForget(self->_handlePendingAudioRequests(),
                        QStringLiteral("FlashcardController._handlePendingAudioRequests"));
                });
            } else {
                fw::fireAndForget(_moveToNext(false), QStringLiteral("FlashcardController._moveToNext"));
            }
        }
    } catch (const std::exception &e) {
        flashcardSwipeLog(
            (right ? QStringLiteral("右滑处理异常: ") : QStringLiteral("左滑处理异常: ")) + QString::fromUtf8(e.what()),
            LogLevel::error);
    }
    _isProcessingSwipe = false;
}

// Leaves the current card in stages: stop speech, let it settle, then either open the second pass,
// end the run or advance the index. m_moveInFlight is released on both the ending and the
// advancing path, and before any audio is loaded, so slow audio does not block the next swipe.
// With skipAudio the new card stays silent and the caller arranges its audio.
QCoro::Task<> FlashcardController::_moveToNext(bool skipAudio)
{
    QPointer<FlashcardController> self(this);
    // Distance between the target index and the index the last move reached. In a plain run both
    // sides differ by one: at index 5, the target 6 minus 5 gives 1. Stepping back does not update
    // _lastMovedIndex, so going from 5 back to 2 and swiping gives |3 - 5| = 2, and the queue
    // built for the old position is cleared.
    const int d = std::abs(currentIndex() + 1 - _lastMovedIndex);
    if (d > 1) {
        if (auto *preload = fw::Container::instance().tryFind<TtsPreloadManager>())
            preload->clearQueue();
        flashcardSwipeLog(QStringLiteral("检测到快速跳跃 (从%1跳到%2，距离=%3)，清空预加载队列")
                              .arg(_lastMovedIndex)
                              .arg(currentIndex() + 1)
                              .arg(d));
    }
    flashcardSwipeLog(QStringLiteral("移动到下一张卡片：停止当前音频播放"));
    QCoro::Task<> stopping = m_audioService->stopAudio();
    co_await std::move(stopping);
    QCoro::Task<> settle = fw::Clock::instance().sleep(moveSettleMs);
    co_await std::move(settle);
    // The controller may have been destroyed or closed during the waits. The pointer is tested
    // first because m_closed is itself a member.
    if (!self || m_closed)
        co_return;

    // Worked out after the waits, from the deck as it is now. With 10 cards, index 9 is last and
    // index 8 is not.
    bool isLast = currentIndex() >= flashcards.size() - 1;
    // A second pass needs a new-study run with at least one card left unmastered. Testing
    // isPracticeReview keeps the second pass from opening a third when its own cards are missed.
    if (isLast && !isReviewMode && !isPracticeReview() && !m_statsService->unmasteredWordIds.isEmpty()) {
        if (!_isWrongWordsReviewEnabled()) {
            flashcardSwipeLog(QStringLiteral("检测到未掌握单词，但错题复习功能已关闭，直接结束"));
        } else {
            flashcardSwipeLog(QStringLiteral("检测到未掌握单词，准备进入错题复习模式"));
            const QList<QString> unmastered = m_statsService->unmasteredWordIds.value();
            // The set serves the membership test only. Walking the deck itself keeps the repeated
            // cards in deck order, not in the order they were missed. If no missed id is found in
            // the deck, the run ends as usual.
            const QSet<QString> wrong(unmastered.cbegin(), unmastered.cend());
            QList<FlashcardData> again;
            for (const FlashcardData &card : flashcards.value())
                if (wrong.contains(card.id))
                    again.append(card);
            if (!again.isEmpty()) {
                ToastUtils::showInfo(QStringLiteral("开始复习未掌握的单词"));
                // The first-pass answers are saved before practice begins, because the end of a
                // practice pass skips saving.
                QCoro::Task<> saving = m_statsService->saveLearningRecord(isReviewMode, isSentenceMode, bookId);
                co_await std::move(saving);
                if (!self || m_closed)
                    co_return;
                // What the save could not store stays apart from the practice judgements.
                m_statsService->setAsideUnsaved();
                // The missed cards go behind the existing ones, so the index simply runs on: with
                // 10 cards and 3 missed, the deck grows to 13 and the move goes from index 9 to
                // 10. The practice flag is set after that, so whoever reacts to it finds the new
                // cards in place.
                flashcards.update([&](QList<FlashcardData> &deck) { deck.append(again); });
                isPracticeReview.set(true);
                flashcardSwipeLog(QStringLiteral("追加错题复习卡片: ") + QString::number(again.size()));
                isLast = false;
            }
        }
    }

    // The index stays on the last card here, which is why its progress is counted in this branch
    // as well as in the ordinary advance. The count goes in before tracking is stopped.
    if (isLast) {
        m_moveInFlight = false;
        isCompleted.set(true);
        flashcardTrackCard(isSentenceMode, false);
        try {
            if (LearningProgressTracker *tracker = fw::Container::instance().tryFind<LearningProgressTracker>())
                tracker->stopTracking();
        } catch (const std::exception &e) {
            flashcardSwipeLog(QStringLiteral("停止学习进度追踪失败: ") + QString::fromUtf8(e.what()), LogLevel::warn);
        }
        if (isPracticeReview())
            flashcardSwipeLog(QStringLiteral("练习复习模式：跳过保存学习记录"));
        else
            fw::fireAndForget(m_statsService->saveLearningRecord(isReviewMode, isSentenceMode, bookId),
                QStringLiteral("FlashcardLearningStatsService.saveLearningRecord"));
        flashcardSwipeLog(QStringLiteral("学习完成，发送完成事件"));
        // Completion is announced through a shared flag found by its tag; without a registered
        // flag the run still ends, just unannounced.
        if (auto *flag = fw::Container::instance().tryFind<fw::Observable<bool>>(Global::learningCompletedTag))
            flag->set(true);
        co_return;
    }

    currentIndex.set(currentIndex() + 1);
    _lastMovedIndex = currentIndex();
    m_moveInFlight = false;
    // Counts the card just left. Each step back through goToPreviousCard takes one count off
    // again.
    flashcardTrackCard(isSentenceMode, false);
    const std::optional<FlashcardData> card = currentFlashcard();
    if (skipAudio) {
        flashcardSwipeLog(QStringLiteral("快速滑动中，跳过音频请求: index=") + QString::number(currentIndex()));
        co_return;
    }
    if (!card)
        co_return;
    // The card's speech is loaded before automatic play is requested. Another swipe may be
    // accepted during this wait.
    QCoro::Task<bool> ready = m_audioService->ensureAudioReady(*card, isSentenceMode);
    co_await std::move(ready);
    if (!self || m_closed)
        co_return;
    // Read again after the wait, so preloading starts from the card now on show even if the user
    // has moved on.
    const int k = currentIndex();
    fw::fireAndForget(_preloadAhead(k, false), QStringLiteral("FlashcardController._preloadAhead"));
    fw::fireAndForget(
        m_audioService->autoPlayCurrentWord(card), QStringLiteral("FlashcardAudioService.autoPlayCurrentWord"));
    flashcardSwipeLog(QStringLiteral("移动到卡片: index=") + QString::number(k));
}

// Loads speech for the cards after k, one at a time. With readyNextTwo the next two are made ready
// first. The second loop then walks the window again through a helper that prepares the card after
// the index it gets: for k = 4 the first loop covers 5 and 6, the second 5, 6 and 7, as far as the
// deck reaches.
QCoro::Task<> FlashcardController::_preloadAhead(int k, bool readyNextTwo)
{
    QPointer<FlashcardController> self(this);
    if (readyNextTwo) {
        if (currentIndex() != k) {
            flashcardSwipeLog(QStringLiteral("后台请求时索引已变化，取消后续请求"));
            co_return;
        }
        for (int j = k + 1; j <= k + 2; ++j) {
            if (!self || j >= flashcards.size())
                break;
            QCoro::Task<bool> ready = m_audioService->ensureAudioReady(flashcards.value().at(j), isSentenceMode);
            co_await std::move(ready);
        }
    }
    for (int j = k; j <= k + 2; ++j) {
        if (!self || m_closed)
            co_return;
        // The card at j needs a successor, so the loop ends at the last card.
        if (j >= flashcards.size() - 1)
            break;
        QCoro::Task<> next = m_audioService->preloadAndEnsureNextCardReady(flashcards.value(), j);
        co_await std::move(next);
    }
}

// Catches up on audio once fast swiping has paused: stop speech, load the current card, play it if
// automatic play is on, then preload ahead. The index and word are fixed at the start and compared
// again after the waits, so a card the user has already left is not spoken.
QCoro::Task<> FlashcardController::_handlePendingAudioRequests()
{
    if (_isHandlingPendingAudio) {
        flashcardSwipeLog(QStringLiteral("正在处理待处理音频请求，跳过重复调用"));
        co_return;
    }
    // Checked before the busy flag is taken, so this return has nothing to release.
    if (currentIndex() < 0 || currentIndex() >= flashcards.size())
        co_return;
    _isHandlingPendingAudio = true;
    QPointer<FlashcardController> self(this);
    const int k = currentIndex();
    flashcardSwipeLog(QStringLiteral("滑动结束，开始批量请求音频: 当前索引=") + QString::number(k));
    // Releases the busy flag on the paths where the controller is still open. The lambda tests
    // self because the coroutine can outlive the controller.
    const auto done = [&] {
        if (self)
            _isHandlingPendingAudio = false;
    };
    try {
        QCoro::Task<> stopping = m_audioService->stopAudio();
        co_await std::move(stopping);
        QCoro::Task<> wait = fw::Clock::instance().sleep(100);
        co_await std::move(wait);
        if (!self || m_closed)
            co_return;
        if (currentIndex() != k) {
            flashcardSwipeLog(QStringLiteral("索引已变化（%1 -> %2），取消音频请求").arg(k).arg(currentIndex()));
            done();
            co_return;
        }
        const std::optional<FlashcardData> card = currentFlashcard();
        if (!card) {
            done();
            co_return;
        }
        const QString w = card->word;
        flashcardSwipeLog(QStringLiteral("同步等待当前卡片音频准备好: ") + w);
        QCoro::Task<bool> ready = m_audioService->ensureAudioReady(*card, isSentenceMode);
        co_await std::move(ready);
        if (!self || m_closed)
            co_return;
        // The index alone is not enough, since a changed deck can put another word at the same
        // position. Both the index and the word must match.
        const auto stillOn = [&](const QString &changed) {
            if (currentIndex() != k) {
                flashcardSwipeLog(QStringLiteral("索引已变化（%1 -> %2），取消音频请求").arg(k).arg(currentIndex()));
                return false;
            }
            const std::optional<FlashcardData> now = currentFlashcard();
            if (!now || now->word != w) {
                flashcardSwipeLog(
                    changed + w + QStringLiteral(", 现: ") + (now ? now->word : QString()) + QStringLiteral("）"));
                return false;
            }
            return true;
        };
        if (!stillOn(QStringLiteral("卡片已变化，取消播放（原: "))) {
            done();
            co_return;
        }
        if (m_audioService->autoPlayEnabled()) {
            if (!stillOn(QStringLiteral("播放前卡片已变化，取消播放（原: "))) {
                done();
                co_return;
            }
            QCoro::Task<> again = m_audioService->stopAudio();
            co_await std::move(again);
            QCoro::Task<> gap = fw::Clock::instance().sleep(moveSettleMs);
            co_await std::move(gap);
            if (!self || m_closed)
                co_return;
            // Stopping and settling were two more waits, so the card is compared once more just
            // before it is spoken.
            const std::optional<FlashcardData> now = currentFlashcard();
            if (currentIndex() == k && now && now->word == w) {
                QCoro::Task<> playing = m_audioService->playWordAudio(now, isSentenceMode);
                co_await std::move(playing);
                if (!self || m_closed)
                    co_return;
            }
        } else {
            flashcardSwipeLog(QStringLiteral("自动播放已禁用，跳过播放"));
        }
        fw::fireAndForget(_preloadAhead(k, true), QStringLiteral("FlashcardController._preloadAhead"));
    } catch (const std::exception &e) {
        flashcardSwipeLog(QStringLiteral("处理待处理音频请求异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
    done();
}

// Steps back one card and takes back both its answer and its progress count. Speech is stopped
// even when the step is then refused, at the first card or during a move.
void FlashcardController::goToPreviousCard()
{
    flashcardSwipeLog(QStringLiteral("返回上一张卡片：停止当前音频播放"));
    fw::fireAndForget(m_audioService->stopAudio(), QStringLiteral("FlashcardAudioService.stopAudio"));
    if (currentIndex() <= 0)
        return;
    if (m_moveInFlight) {
        // The move would skip the card this step brings back.
        flashcardSwipeLog(QStringLiteral("正在切换卡片，忽略返回上一张"));
        return;
    }
    // The index goes down first so that currentFlashcard() gives the card whose answer is
    // withdrawn: stepping from 5 to 4 undoes the answer for card 4.
    currentIndex.set(currentIndex() - 1);
    if (const std::optional<FlashcardData> card = currentFlashcard())
        m_statsService->undoLastLearning(card->id);
    flashcardTrackCard(isSentenceMode, true);
    flashcardSwipeLog(QStringLiteral("返回上一张卡片: index=") + QString::number(currentIndex()));
}
