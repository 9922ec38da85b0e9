/*
 * Feeds a flashcard deck into the shared loop of BrainwashLoop and connects the loop's end to the
 * screen and the speech. A start turns the cards into loop words in deck order and hands them to
 * the base class, which does the playing. A stop ends the loop and then the speech. When the loop
 * reports that it has finished, the settings dialog registered here is closed through the current
 * window.
 */
#include "modules/flashcard_learning/services/flashcard_brainwash_service.h"

#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "global/services/speech_playback.h"
#include "utils/log_utils.h"

FlashcardBrainwashService::FlashcardBrainwashService(std::shared_ptr<SpeechPlayback> speech, QObject *parent)
    : BrainwashLoop(
        BrainwashLoopTexts{ logTag, QStringLiteral("没有可用的单词"), QStringLiteral("没有可用的单词进行洗脑训练"),
            QStringLiteral("已完成所有单词的洗脑训练"), QStringLiteral(" 个单词") },
        parent),
      m_speech(speech ? std::move(speech) : makeHybridSpeechPlayback())
{
    resumesUnchangedSelection = true;
    // The loop speaks at its own rate (BackgroundAudioService): the stored rate stays the learner's.
    onSpeedChanged = [](double speed) {
        LogUtils::printLog(logTag, QStringLiteral("播放速度已更新: ") + QString::number(speed) + QStringLiteral("x"));
    };
    // The dialog pointer is a QPointer, so it reads null once the dialog is destroyed and a later
    // finish does nothing.
    onFinished = [this] {
        if (!m_openDialog)
            return;
        if (fw::AppWindow *window = fw::AppWindow::current())
            window->modalLayer()->close(m_openDialog);
    };
}

BrainwashLoopWord FlashcardBrainwashService::toLoopWord(const FlashcardData &card, bool isSentenceMode)
{
    // A sentence card without a sentence gives an empty text; the word is not used in its place.
    return BrainwashLoopWord{ isSentenceMode ? card.sentence.value_or(QString()) : card.word, card.translation,
        card.id };
}

QCoro::Task<> FlashcardBrainwashService::startBrainwash(QList<FlashcardData> deck, bool isSentenceMode, QSet<int> set)
{
    m_isSentenceMode = isSentenceMode;
    QList<BrainwashLoopWord> words;
    words.reserve(deck.size());
    // Cards with empty text are kept too, so a word's position in the loop equals its card's
    // position in the deck, which the settings dialog relies on when it looks up the current card.
    for (const FlashcardData &card : deck)
        words << toLoopWord(card, isSentenceMode);
    LogUtils::printLog(logTag, QStringLiteral("开始洗脑模式: 卡片 %1 张").arg(deck.size()));
    QCoro::Task<> starting = BrainwashLoop::startBrainwash(std::move(words), std::move(set));
    co_await std::move(starting);
}

void FlashcardBrainwashService::stopBrainwash()
{
    BrainwashLoop::stopBrainwash();
    // Not awaited: this method returns without waiting for the speech to end.
    if (m_speech)
        fw::fireAndForget(m_speech->stop(), logTag + QStringLiteral(".stop"));
    LogUtils::printLog(logTag, QStringLiteral("停止洗脑模式"));
}

void FlashcardBrainwashService::onClose()
{
    close();
}
