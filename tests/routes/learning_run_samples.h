#pragma once

// The stages of the learning runs, built over controllers in the state each stage shows, the way
// the runs' own pages build them.

#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/observable.h"
#include "global/services/follow_reading_result.h"
#include "modules/flashcard_learning/flashcard_controller.h"
#include "modules/flashcard_learning/services/flashcard_audio_service.h"
#include "modules/flashcard_learning/services/flashcard_brainwash_service.h"
#include "modules/flashcard_learning/services/flashcard_learning_stats_service.h"
#include "modules/flashcard_learning/views/brainwash_settings_dialog.h"
#include "modules/listening_training/controllers/listening_training_controller.h"
#include "modules/listening_training/views/error_answer_bottom_sheet.h"
#include "modules/traditional_learning/question_page.h"
#include "modules/traditional_learning/result_page.h"
#include "modules/traditional_learning/traditional_learning_controller.h"
#include "modules/wordbook_words/wordbook_words_controller.h"
#include "widgets/brainwash_word_selector_sheet.h"
#include "widgets/learning/follow_reading_dialog.h"

#include <QObject>

namespace runsamples {

/// A traditional run on its first question; `answered`: the wrong option picked and checked.
inline TraditionalLearningController *traditionalRun(bool answered)
{
    auto *run = new TraditionalLearningController(QStringLiteral("book-1"), false, 20);
    LearningQuestion first;
    first.title = QStringLiteral("选择正确的翻译");
    first.prompt = QStringLiteral("библиотека");
    first.language = QStringLiteral("ru");
    first.wordId = QStringLiteral("w1");
    first.options = { { QStringLiteral("图书馆"), true }, { QStringLiteral("猫"), false },
        { QStringLiteral("森林"), false }, { QStringLiteral("书"), false } };
    LearningQuestion second = first;
    second.prompt = QStringLiteral("кот");
    second.wordId = QStringLiteral("w2");
    run->questions.set({ first, second });
    if (answered) {
        run->selectedAnswerIndex.set(2);
        run->correctAnswerIndex.set(0);
        run->showResult.set(true);
    }
    return run;
}

template <typename Stage> QWidget *traditionalStage(bool answered)
{
    TraditionalLearningController *run = traditionalRun(answered);
    auto *stage = new Stage(*run);
    run->setParent(stage);
    return stage;
}

/// The quick review's controller, as the word list registers it before it opens the review.
inline void quickReviewController()
{
    fw::Container::instance().putOrFind<WordbookWordsController>(
        [] { return std::make_unique<WordbookWordsController>(); });
}

/// The review under way over two words, the first on show.
inline void quickReviewWords()
{
    auto *words = fw::Container::instance().tryFind<WordbookWordsController>();
    if (!words)
        return;
    RerororWordDto book;
    book.wordId = QStringLiteral("w1");
    book.word = QStringLiteral("книга");
    book.translation = QStringLiteral("书");
    book.pronunciation = QStringLiteral("ˈknʲiɡə");
    book.partOfSpeech = QStringLiteral("名词");
    book.examples = QStringLiteral("Это моя книга.");
    book.exampleTranslation = QStringLiteral("这是我的书。");
    RerororWordDto cat = book;
    cat.wordId = QStringLiteral("w2");
    cat.word = QStringLiteral("кот");
    cat.translation = QStringLiteral("猫");
    words->currentQuickIndex.set(0);
    words->isQuickReviewMode.set(true);
    words->quickReviewWords.set({ book, cat });
}

/// What a reader holds for its follow-reading dialog: an attempt recorded and scored.
class FollowReadingAttempt : public QObject {
public:
    using QObject::QObject;
    fw::Observable<bool> isRecording{ false };
    fw::Observable<int> recordingDuration{ 12 };
    fw::Observable<std::optional<QString>> recordingPath;
    fw::Observable<std::optional<FollowReadingResult>> evaluationResult;
    fw::Observable<bool> isEvaluating{ false };
};

inline void showFollowReading()
{
    fw::AppWindow *window = fw::AppWindow::current();
    // The window holds the attempt, so it outlives the dialog that reads it.
    auto *attempt = new FollowReadingAttempt(window);
    attempt->recordingPath.set(QStringLiteral("/tmp/follow.m4a"));
    FollowReadingResult scores;
    scores.overall = 86;
    scores.pronunciation = 88;
    scores.fluency = 79;
    scores.completeness = 92;
    scores.prosody = 74;
    attempt->evaluationResult.set(scores);
    auto *dialog = new FollowReadingDialog(QStringLiteral("Я иду в библиотеку."), {}, {}, {}, {}, attempt->isRecording,
        attempt->recordingDuration, attempt->recordingPath, attempt->evaluationResult, attempt->isEvaluating, attempt);
    fw::fireAndForget(FollowReadingDialog::present(window, dialog), QStringLiteral("sweep"));
}

/// A listening run whose answer was wrong, and the sheet that says so.
inline void showErrorAnswer()
{
    auto *run = new ListeningTrainingController(nullptr, {}, fw::AppWindow::current());
    ListeningQuestion question;
    question.id = QStringLiteral("q1");
    question.text = QStringLiteral("библиотека");
    question.translation = QStringLiteral("图书馆");
    run->currentQuestion.set(question);
    run->userAnswer.set(QStringLiteral("библотека"));
    fw::fireAndForget(ErrorAnswerBottomSheet::show(run, {}), QStringLiteral("sweep"));
}

/// The flashcard deck's loop playback dialog over a deck of two cards, its services registered
/// as the deck's route does.
inline QWidget *brainwashSettings()
{
    fw::Container &container = fw::Container::instance();
    container.putOrFind<FlashcardBrainwashService>([] { return std::make_unique<FlashcardBrainwashService>(); });
    container.putOrFind<FlashcardAudioService>([] { return std::make_unique<FlashcardAudioService>(); });
    container.putOrFind<FlashcardLearningStatsService>(
        [] { return std::make_unique<FlashcardLearningStatsService>(); });
    auto *deck = new FlashcardController(QStringLiteral("book-1"), false, false);
    FlashcardData one;
    one.id = QStringLiteral("w1");
    one.word = QStringLiteral("книга");
    one.translation = QStringLiteral("书");
    FlashcardData two = one;
    two.id = QStringLiteral("w2");
    two.word = QStringLiteral("читать");
    two.translation = QStringLiteral("读");
    deck->flashcards.set({ one, two });
    auto *dialog = new BrainwashSettingsDialog(deck);
    deck->setParent(dialog);
    return dialog;
}

inline void showBrainwashWordSelector()
{
    fw::fireAndForget(
        [](QList<BrainwashSelectableItem> items) -> QCoro::Task<> {
            co_await showBrainwashWordSelectorSheet({ 0 }, std::move(items), QStringLiteral("选择要洗脑的收藏单词"));
        }({ { QStringLiteral("книга"), QStringLiteral("书"), true }, { QStringLiteral("читать"), QString(), true },
                                                     { QString(), QString(), false } }),
        QStringLiteral("sweep"));
}

} // namespace runsamples
