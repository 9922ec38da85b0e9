/*
 * Tests how the stage screens take input: typed and tapped spelling, the wrong-answer sheet, the
 * hint drawer, dragged chips, and double clicks that must count once. Each test opens the page,
 * plays to the stage it needs with reachStage(), and compares the screen with the controller after
 * each action. Many checks say that something did not happen, so the clock is first stepped past
 * the delay after which it would have shown. Screens are looked up again after a word change,
 * since a pointer to the earlier one may be stale.
 */
#include "progressive_page_fixture.h"

#include "global/user_manager.h"
#include "modules/progressive_learning/stages/choice_stage_screen.h"
#include "modules/progressive_learning/stages/stage_option_button.h"
#include "support/run_task.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// The first two sentences have four words and the third has three; the chip test needs four chips.
const QList<ProgressiveSessionTest::Entry> kInputWords = {
    { "i1", "дом", "房子", "Это мой новый дом" },
    { "i2", "кот", "猫", "Мой кот спит дома" },
    { "i3", "вода", "水", "Вода очень холодная" },
};

class ProgressiveStageInputTest : public ProgressivePageTest {
protected:
    // Stored under the current user's id. Call it before openPage(), so that the setting is there
    // when the spelling screen is built.
    void useKeyboardSpelling()
    {
        ASSERT_TRUE(runTask(sp->setBool(
            UserManager::instance().getUserid() + QStringLiteral("progressiveSpellingKeyboardEnabled"), true)));
        settle();
    }
    /// Types `text` into `field` key by key (QTest::keyClicks knows ASCII only).
    static void type(QWidget *field, const QString &text)
    {
        // The key code carries no letter here. QLineEdit inserts the text of the event, so
        // Cyrillic goes in the same way as Latin.
        for (const QChar ch : text) {
            QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    // Looked up on each call, because the screen may be replaced between words; null when no
    // spelling screen is visible.
    SpellingStage *spelling() const { return shown<SpellingStage>(QStringLiteral("SpellingStage")); }
    SentenceReconstructionStage *sentence() const
    {
        return shown<SentenceReconstructionStage>(QStringLiteral("SentenceReconstructionStage"));
    }
    // Counts the visible sheets, so that a second one stacked over the first is noticed.
    int openSheets(const QString &name) const { return int(allShown(name).size()); }
    /// Picks every tile so that the letters spell something other than the word.
    QString pickWrongly()
    {
        // Needs a spelling screen in view. It picks the tiles in letter order, "авдо" for "вода",
        // and stops short of submitting, so a test can look at the answer first.
        SpellingStage *screen = spelling();
        const QString word = controller->currentWord()->text();
        QList<int> order;
        for (int i = 0; i < screen->letterOptions().size(); ++i)
            order << i;
        std::sort(order.begin(), order.end(),
            [&](int a, int b) { return screen->letterOptions().at(a) < screen->letterOptions().at(b); });
        QString spelled;
        for (int i : order)
            spelled += screen->letterOptions().at(i);
        if (spelled == word)
            std::reverse(order.begin(), order.end());
        for (int i : order)
            EXPECT_TRUE(click(QStringLiteral("tile_%1").arg(i)));
        // Read back from the screen rather than taken from `spelled`, so callers compare with the
        // letters that were really picked.
        return screen->selectedLetters().join(QString());
    }
    /// Presses at `from` on `widget`, moves to `to` in five steps of 10 ms and lets go.
    void dragOn(QWidget *widget, QPoint from, QPoint to, qint64 holdMs)
    {
        QTest::mousePress(widget, Qt::LeftButton, {}, from);
        // A hold of ReorderableWrap::longPressMs picks a chip up before it moves; 0 makes a plain
        // quick drag.
        step(holdMs);
        for (int i = 1; i <= 5; ++i) {
            clock->clock.advance(10);
            QTest::mouseMove(widget, from + (to - from) * i / 5);
        }
        QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
        settle();
    }
};

TEST_F(ProgressiveStageInputTest, KeyboardSpellingSubmitsOnEnterAndTheSuccessOverlayTakesNoInput)
{
    useKeyboardSpelling();
    serveWords(kInputWords);
    openPage(QSize(420, 800));
    ASSERT_TRUE(reachStage(LearningStage::spelling));
    SpellingStage *screen = spelling();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->usesKeyboard());
    QLineEdit *field = screen->textField();
    ASSERT_TRUE(field && field->isVisible());
    EXPECT_FALSE(shown(QStringLiteral("letterTiles")));
    EXPECT_FALSE(shown(QStringLiteral("spellingBackspace")));
    ProgressiveSpellingHelper &helper = controller->spellingHelper();
    const QString first = controller->currentWord()->wordId();
    // Kept to tell one step forward from two after the extra Enter presses below.
    const int index = controller->currentWordIndex.value();

    // Enter on an empty field does nothing.
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    // The answer is not sent, and the disabled button below agrees with what Enter did.
    EXPECT_FALSE(helper.isSubmitted.value());
    EXPECT_FALSE(shown<QPushButton>(QStringLiteral("spellingSubmit"))->isEnabled());

    // A partial word enables the submit button; the counter follows the typed length.
    const QString word = controller->currentWord()->text();
    type(field, word.left(2));
    settle();
    EXPECT_EQ(helper.userInput.value(), word.left(2));
    EXPECT_TRUE(shown<QPushButton>(QStringLiteral("spellingSubmit"))->isEnabled());
    EXPECT_EQ(
        shown<QLabel>(QStringLiteral("keyboardCounter"))->text(), QStringLiteral("2 / %1 个字母").arg(word.size()));

    // The rest in upper case and Enter: right, the overlay shows and the field is closed to input.
    type(field, word.mid(2).toUpper());
    // For "дом" the field now holds "доМ", so the answer is accepted whatever its case.
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    ASSERT_TRUE(helper.isSubmitted.value());
    ASSERT_TRUE(shown(QStringLiteral("spellingSuccess")));
    // Taken before the extra letter, which must leave the field as it is.
    const QString typed = field->text();
    type(field, QStringLiteral("ы"));
    EXPECT_EQ(field->text(), typed);
    // Enter under the overlay: no second submit, no wrong-answer sheet.
    QTest::keyClick(field, Qt::Key_Return);
    // Return and the keypad's Enter are two different keys, so both are tried.
    QTest::keyClick(field, Qt::Key_Enter);
    settle();
    EXPECT_FALSE(window->modalLayer()->hasOpen());
    // The first pause takes the run to the next word. The second gives a further move, had the
    // extra Enter presses caused one, the time to show as index + 2.
    step(ProgressiveSpellingHelper::correctPauseMs);
    step(ProgressiveSpellingHelper::correctPauseMs);
    EXPECT_EQ(controller->currentStage.value(), LearningStage::spelling);
    EXPECT_EQ(controller->currentWordIndex.value(), index + 1);
    EXPECT_NE(controller->currentWord()->wordId(), first);
    EXPECT_FALSE(window->modalLayer()->hasOpen());

    // A wrong word and Enter opens one sheet; Enter again does not open a second one.
    screen = spelling();
    ASSERT_TRUE(screen);
    // The field of the new word's screen; the one used so far belongs to the word before.
    field = screen->textField();
    EXPECT_TRUE(field->text().isEmpty());
    // Latin letters cannot match a Cyrillic word, whichever word comes second.
    type(field, QStringLiteral("xyz"));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    ASSERT_TRUE(window->modalLayer()->hasOpen());
    // Sent straight to the field behind the sheet, so the sheet having the focus does not hide a
    // second submit.
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(openSheets(QStringLiteral("spellingErrorSheet")), 1);
    auto *yours = shown<QLabel>(QStringLiteral("userAnswer"));
    ASSERT_TRUE(yours);
    EXPECT_EQ(yours->text(), QStringLiteral("xyz"));
    // Dismissed without a button: the text stays and can be sent again.
    key(Qt::Key_Escape);
    EXPECT_FALSE(window->modalLayer()->hasOpen());
    EXPECT_TRUE(page()); // the dismissal did not reach the exit guard
    EXPECT_EQ(field->text(), QStringLiteral("xyz"));
    // A dismissed wrong answer does not count as submitted, which is what lets it be sent again.
    EXPECT_FALSE(helper.isSubmitted.value());
    EXPECT_TRUE(shown<QPushButton>(QStringLiteral("spellingSubmit"))->isEnabled());
}

TEST_F(ProgressiveStageInputTest, TheWrongAnswerSheetRetriesWithNewTilesAndGoesOnOnce)
{
    serveWords(kInputWords);
    openPage(QSize(420, 800));
    ASSERT_TRUE(reachStage(LearningStage::spelling));
    ASSERT_TRUE(spelling());
    // The id shows that a retry keeps the same word; the index is for the step to the next one.
    const QString id = controller->currentWord()->wordId();
    const QString word = controller->currentWord()->text();
    const int index = controller->currentWordIndex.value();
    ProgressiveSpellingHelper &helper = controller->spellingHelper();

    const QString wrong = pickWrongly();
    ASSERT_NE(wrong, word);
    ASSERT_TRUE(click(QStringLiteral("spellingSubmit")));
    ASSERT_TRUE(window->modalLayer()->hasOpen());
    auto *yours = shown<QLabel>(QStringLiteral("userAnswer"));
    ASSERT_TRUE(yours);
    EXPECT_EQ(yours->text(), wrong);
    // The user's answer is shown struck out.
    EXPECT_TRUE(yours->font().strikeOut());
    EXPECT_FALSE(shown(QStringLiteral("spellingSuccess")));

    // Dismissed: the letters stay picked and the answer can be sent again.
    key(Qt::Key_Escape);
    EXPECT_FALSE(window->modalLayer()->hasOpen());
    EXPECT_EQ(spelling()->selectedLetters().join(QString()), wrong);
    EXPECT_FALSE(helper.isSubmitted.value());
    // Sent again without picking anew, so the letters left after the dismissal are a complete
    // answer.
    ASSERT_TRUE(click(QStringLiteral("spellingSubmit")));
    ASSERT_TRUE(window->modalLayer()->hasOpen());

    // "再次拼写": the same word, nothing picked, the answer cleared.
    ASSERT_TRUE(click(QStringLiteral("retrySpelling")));
    EXPECT_FALSE(window->modalLayer()->hasOpen());
    EXPECT_EQ(controller->currentWord()->wordId(), id);
    EXPECT_TRUE(spelling()->selectedLetters().isEmpty());
    // The new tiles still cover the whole word, one for each letter.
    EXPECT_EQ(spelling()->letterOptions().size(), word.size());
    EXPECT_TRUE(helper.userInput.value().isEmpty());
    EXPECT_FALSE(helper.isSubmitted.value());
    // With nothing picked there is nothing to clear.
    EXPECT_FALSE(shown<QPushButton>(QStringLiteral("spellingClear"))->isEnabled());

    // "下一个", double-clicked: one word further, not two.
    pickWrongly();
    ASSERT_TRUE(click(QStringLiteral("spellingSubmit")));
    auto *next = shown<QPushButton>(QStringLiteral("nextSpelling"));
    ASSERT_TRUE(next);
    // The first click closes the sheet, so the second half of the double click can land on the
    // screen beneath it.
    doubleClick(next);
    // Waits out the navigation delay, after which a second move would have shown in the index.
    step(ProgressiveLearningController::navigationReleaseMs);
    EXPECT_FALSE(window->modalLayer()->hasOpen());
    EXPECT_EQ(controller->currentStage.value(), LearningStage::spelling);
    EXPECT_EQ(controller->currentWordIndex.value(), index + 1);
    ASSERT_TRUE(spelling());
    EXPECT_TRUE(spelling()->selectedLetters().isEmpty());
}

TEST_F(ProgressiveStageInputTest, TheHintDrawerShowsTheSentenceAndLeavesTheAnswerAsItWas)
{
    serveWords(kInputWords);
    openPage(QSize(420, 800));
    ASSERT_TRUE(reachStage(LearningStage::sentenceFill));
    ASSERT_TRUE(testsupport::waitUntil([&] { return bool(controller->sentenceQuestion.value()); }));
    settle();
    ASSERT_TRUE(sentence());
    // One word placed makes a partial answer, which opening and closing the hint must neither
    // complete nor clear.
    ASSERT_TRUE(click(QStringLiteral("bank_0")));
    const QStringList placed = sentence()->selectedWords();
    ASSERT_EQ(placed.size(), 1);

    ASSERT_TRUE(click(QStringLiteral("hintButton")));
    ASSERT_TRUE(window->modalLayer()->hasOpen());
    auto *text = shown<QLabel>(QStringLiteral("hintSentence"));
    ASSERT_TRUE(text);
    // The drawer shows the whole solution in order, whatever has been placed so far.
    EXPECT_EQ(text->text(), controller->sentenceQuestion.value()->correctOrder.join(QLatin1Char(' ')));
    ASSERT_TRUE(click(QStringLiteral("hintClose")));
    EXPECT_FALSE(window->modalLayer()->hasOpen());
    EXPECT_EQ(sentence()->selectedWords(), placed);
    // Looking at the hint is not a check of the answer.
    EXPECT_FALSE(sentence()->isChecked());

    // Esc closes the drawer only; the run goes on.
    ASSERT_TRUE(click(QStringLiteral("hintButton")));
    ASSERT_TRUE(window->modalLayer()->hasOpen());
    key(Qt::Key_Escape);
    EXPECT_FALSE(window->modalLayer()->hasOpen());
    EXPECT_TRUE(page());
    EXPECT_EQ(sentence()->selectedWords(), placed);
}

TEST_F(ProgressiveStageInputTest, TwoWordsWithTheSameExampleEachGetTheirOwnExercise)
{
    // The shared sentence contains both words, so it serves as the example for either.
    serveWords({ { "e1", "дом", "房子", "Мой дом большой" }, { "e2", "большой", "大的", "Мой дом большой" } });
    openPage(QSize(420, 800));
    ASSERT_TRUE(reachStage(LearningStage::sentenceFill));
    ASSERT_TRUE(testsupport::waitUntil([&] { return bool(controller->sentenceQuestion.value()); }));
    settle();
    // Kept to tell the two questions apart by pointer, as their words are the same.
    const SentenceQuestionPtr first = controller->sentenceQuestion.value();
    for (int p = 0; p < first->shuffledWords.size(); ++p)
        ASSERT_TRUE(click(QStringLiteral("bank_%1").arg(p)));
    ASSERT_TRUE(click(QStringLiteral("sentenceMain"))); // 检查
    // The words went in as the bank had them, so the answer may be wrong; what matters is that it
    // was checked.
    ASSERT_TRUE(sentence()->isChecked());
    ASSERT_TRUE(click(QStringLiteral("sentenceMain"))); // 继续
    step(ProgressiveLearningController::sentencePauseMs);
    // The question may be empty while the next one is prepared, so both conditions are needed.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return controller->sentenceQuestion.value() && controller->sentenceQuestion.value() != first; }));
    settle();
    // The same sentence again, for the second word: a fresh exercise, not the checked answer.
    ASSERT_EQ(controller->sentenceQuestion.value()->correctOrder, first->correctOrder);
    ASSERT_TRUE(sentence());
    EXPECT_FALSE(sentence()->isChecked());
    EXPECT_TRUE(sentence()->selectedWords().isEmpty());
    EXPECT_TRUE(shown(QStringLiteral("hintButton")));
    // The label is back to the check button's, not the one for going on that the first exercise
    // ended with.
    EXPECT_EQ(shown<QPushButton>(QStringLiteral("sentenceMain"))->text(), QStringLiteral("检查"));
}

TEST_F(ProgressiveStageInputTest, AChipLongPressDragReordersAndIsNeverAPageSwipe)
{
    serveWords(kInputWords);
    openPage(QSize(1280, 720));
    ASSERT_TRUE(reachStage(LearningStage::sentenceFill));
    ASSERT_TRUE(testsupport::waitUntil([&] { return bool(controller->sentenceQuestion.value()); }));
    settle();
    const SentenceQuestionPtr question = controller->sentenceQuestion.value();
    const QStringList order = question->correctOrder;
    // Chips 0 to 3 are used below.
    ASSERT_EQ(order.size(), 4);
    const int index = controller->currentWordIndex.value();
    // Place the words in their right order.
    QSet<int> used;
    // Fills the answer as answerByClicks() does but does not press the check button, so the chips
    // belong to an unchecked answer when they are dragged.
    for (const QString &w : order) {
        const QStringList bank = sentence()->availableWords();
        for (int p = 0; p < bank.size(); ++p) {
            if (!used.contains(p) && bank.at(p) == w) {
                used.insert(p);
                ASSERT_TRUE(click(QStringLiteral("bank_%1").arg(p)));
                break;
            }
        }
    }
    ASSERT_EQ(sentence()->selectedWords(), order);
    // The centre of a chip in the coordinates of another widget. Chips are not each other's
    // ancestors, so both are mapped to the window and subtracted: a centre at (300, 100) and an
    // origin at (120, 80) give (180, 20). A chip that is not shown gives (0, 0).
    const auto centreOf = [this](int chip, QWidget *relativeTo) {
        QWidget *w = shown(QStringLiteral("chip_%1").arg(chip));
        return w
            ? w->mapTo(relativeTo->window(), w->rect().center()) - relativeTo->mapTo(relativeTo->window(), QPoint())
            : QPoint();
    };

    // Held for 500 ms on the clock, then dragged right onto the third chip: a reorder, no word move.
    QWidget *first = shown(QStringLiteral("chip_0"));
    ASSERT_TRUE(first);
    QTest::mousePress(first, Qt::LeftButton, {}, first->rect().center());
    // 100 ms short of the long press the chip must still be in its place; the next 100 ms complete
    // the hold.
    step(ReorderableWrap::longPressMs - 100);
    EXPECT_FALSE(window->findChild<QWidget *>(QStringLiteral("dragGhost"))); // not yet picked up
    step(100);
    EXPECT_TRUE(window->findChild<QWidget *>(QStringLiteral("dragGhost")));
    // Measured after the pick-up, so it fits the row as it stands during the drag.
    const QPoint target = centreOf(2, first);
    for (int i = 1; i <= 5; ++i) {
        clock->clock.advance(10);
        QTest::mouseMove(first, first->rect().center() + (target - first->rect().center()) * i / 5);
    }
    // Goes to the pressed chip although the pointer is over another one, as a widget keeps the
    // mouse until the button is released.
    QTest::mouseRelease(first, Qt::LeftButton, {}, target);
    settle();
    step(ProgressiveLearningController::navigationReleaseMs + 100);
    EXPECT_EQ(sentence()->selectedWords(), SentenceReconstructionStage::reordered(order, 0, 2));
    EXPECT_EQ(controller->currentWordIndex.value(), index);
    // The same question object as before the drag: the exercise was neither left nor loaded again.
    EXPECT_EQ(controller->sentenceQuestion.value(), question);
    EXPECT_FALSE(window->findChild<QWidget *>(QStringLiteral("dragGhost")));

    // Dropped on itself: nothing changes.
    const QStringList before = sentence()->selectedWords();
    QWidget *chip = shown(QStringLiteral("chip_1"));
    ASSERT_TRUE(chip);
    // Held long enough to be picked up, then moved by 3 px, so it comes down on its own place.
    dragOn(chip, chip->rect().center(), chip->rect().center() + QPoint(3, 0), ReorderableWrap::longPressMs);
    EXPECT_EQ(sentence()->selectedWords(), before);

    // A short, fast drag on a chip is neither a reorder nor a swipe; a short tap removes the word.
    chip = shown(QStringLiteral("chip_3"));
    ASSERT_TRUE(chip);
    dragOn(chip, chip->rect().center(), chip->rect().center() + QPoint(-200, 0), 0);
    // Gives a swipe its time to change the word before the next lines say that it did not.
    step(ProgressiveLearningController::navigationReleaseMs + 100);
    EXPECT_EQ(controller->currentWordIndex.value(), index);
    EXPECT_EQ(sentence()->selectedWords().size(), 4);
    // The same chip, now clicked without any movement, shows that the drag had not used it up.
    ASSERT_TRUE(click(QStringLiteral("chip_3")));
    EXPECT_EQ(sentence()->selectedWords().size(), 3);

    // The same drag on the instruction card is a swipe: the next word's sentence.
    QWidget *card = shown(QStringLiteral("instructionCard"));
    ASSERT_TRUE(card);
    // As long as the drag on the chip and also without a hold, but to the right, which is the way
    // to the next word.
    dragOn(card, card->rect().center(), card->rect().center() + QPoint(200, 0), 0);
    step(ProgressiveLearningController::navigationReleaseMs + 100);
    EXPECT_TRUE(testsupport::waitUntil([&] { return controller->currentWordIndex.value() == index + 1; }));
}

TEST_F(ProgressiveStageInputTest, AChoiceUpdatesTheOptionsInPlaceAndBlendsThemIntoTheirAnsweredLooks)
{
    serveWords(kInputWords);
    openPage(QSize(420, 800));
    ASSERT_TRUE(reachStage(LearningStage::listening));
    ASSERT_TRUE(testsupport::waitUntil([&] { return bool(controller->listeningQuestion.value()); }));
    settle();
    auto *screen = shown<ChoiceStageScreen>(QStringLiteral("ListeningStage"));
    ASSERT_TRUE(screen);
    // Kept so that the list after the answer can be compared button by button, by pointer.
    const QList<StageOptionButton *> buttons = screen->optionButtons();
    const int correct = controller->listeningQuestion.value()->correctIndex;
    // With a single option the wrong index below would be the right one.
    ASSERT_GE(buttons.size(), 2);
    const int wrong = (correct + 1) % int(buttons.size());
    EXPECT_TRUE(shown(QStringLiteral("stageHint")));
    const int index = controller->currentWordIndex.value();

    // A double click on a wrong option is one answer.
    doubleClick(buttons.at(wrong));
    EXPECT_EQ(controller->selectedListeningIndex.value(), wrong);
    ASSERT_EQ(screen->optionButtons(), buttons); // the same buttons, not a new screen
    for (int i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons.at(i)->state(), StageOptionButton::stateFor(i, wrong, correct)) << i;
        // Looked at straight after the click, while the blend is still on its way.
        EXPECT_TRUE(buttons.at(i)->isTransitioning()) << i;
        EXPECT_FALSE(buttons.at(i)->isEnabled()) << i;
    }
    EXPECT_EQ(buttons.at(wrong)->state(), StageOptionButton::State::chosenWrong);
    EXPECT_EQ(buttons.at(correct)->state(), StageOptionButton::State::right);
    EXPECT_FALSE(shown(QStringLiteral("stageHint"))); // the listening hint leaves after a choice
    // The blend has to end by itself within the time limit before the picture of the final looks
    // is taken.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !buttons.at(wrong)->isTransitioning(); }, 2000));
    screenshot(QStringLiteral("progressive"), QStringLiteral("listening_answered_narrow_light"), nullptr, 0);
    // A later click on another option changes nothing.
    QTest::mouseClick(buttons.at(correct), Qt::LeftButton);
    settle();
    // The choice stays the first one, although the later click was on the right answer.
    EXPECT_EQ(controller->selectedListeningIndex.value(), wrong);
    step(ProgressiveLearningController::answerPauseMs);
    // Three clicks in all, and the run went on by a single word.
    EXPECT_EQ(controller->currentWordIndex.value(), index + 1);
}

TEST_F(ProgressiveStageInputTest, DoubleClicksAnswerOnceAndALeavingButtonPopsOnePage)
{
    serveWords(kInputWords);
    openPage(QSize(1280, 720));
    // Word detail, side panel: a double click rates one word.
    const int first = controller->currentWordIndex.value();
    QWidget *unknown = shown(QStringLiteral("sideUnknown"));
    ASSERT_TRUE(unknown);
    // The next word can bring the same button to the same spot, where the second press would then
    // rate that word too.
    doubleClick(unknown);
    EXPECT_EQ(controller->currentWordIndex.value(), first + 1);

    // The sentence screen: a double click on "检查" checks and does not go on as well.
    ASSERT_TRUE(reachStage(LearningStage::sentenceFill));
    ASSERT_TRUE(testsupport::waitUntil([&] { return bool(controller->sentenceQuestion.value()); }));
    settle();
    const SentenceQuestionPtr question = controller->sentenceQuestion.value();
    // Bank order is good enough, since the test needs a full answer and not a right one.
    for (int p = 0; p < question->shuffledWords.size(); ++p)
        ASSERT_TRUE(click(QStringLiteral("bank_%1").arg(p)));
    QWidget *main = shown(QStringLiteral("sentenceMain"));
    ASSERT_TRUE(main);
    doubleClick(main);
    // Long enough for a second press taken as going on to have changed the question.
    step(ProgressiveLearningController::sentencePauseMs + 100);
    ASSERT_TRUE(sentence());
    EXPECT_TRUE(sentence()->isChecked());
    EXPECT_EQ(controller->sentenceQuestion.value(), question);
    // On "继续" a double click goes on once.
    const int sentenceIndex = controller->currentWordIndex.value();
    // Fetched again, because the button may have been replaced when the answer was checked.
    main = shown(QStringLiteral("sentenceMain"));
    ASSERT_TRUE(main);
    doubleClick(main);
    step(ProgressiveLearningController::sentencePauseMs + 100);
    // After the last sentence the run leaves the stage instead of moving to the next index, so
    // either outcome counts.
    EXPECT_TRUE(controller->currentWordIndex.value() == sentenceIndex + 1
        || controller->currentStage.value() != LearningStage::sentenceFill);

    // Play to the end; the completion screen's main button, double-clicked, pops one page.
    for (int i = 0; i < 200 && !controller->isCompleted.value(); ++i) {
        answerByClicks();
        if (HasFailure())
            return;
    }
    ASSERT_TRUE(controller->isCompleted.value());
    settle();
    // Lets the completion screen come to rest before its button is clicked.
    step(6000);
    auto *leave = shown<QPushButton>(QStringLiteral("completionMain"));
    ASSERT_TRUE(leave);
    doubleClick(leave);
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().stackNames().last() == QStringLiteral("/start"); }));
    settle();
    // The whole stack is compared, since looking at its last entry would not show that a page
    // further down is missing.
    EXPECT_EQ(nav().stackNames(), stackBelow);
}

TEST_F(ProgressiveStageInputTest, TheExitDialogConfirmedByADoubleClickPopsOnePage)
{
    serveWords(kInputWords);
    openPage(QSize(420, 800));
    // No answer has been given yet, and leaving is still asked about.
    key(Qt::Key_Escape);
    ASSERT_TRUE(window->modalLayer()->hasOpen());
    auto *confirm = shown<QAbstractButton>(QStringLiteral("confirmButton"));
    ASSERT_TRUE(confirm);
    // The dialog can be gone by the second press, which then falls on whatever is beneath it and
    // must not take the start page off as well.
    doubleClick(confirm);
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().stackNames().last() == QStringLiteral("/start"); }));
    settle();
    EXPECT_EQ(nav().stackNames(), stackBelow);
}

} // namespace
