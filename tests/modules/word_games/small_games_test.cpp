/*
 * Plays four small word games (match pairs, puzzle, word chain and word spot) through their
 * widgets' own methods and checks their rules, counts, pauses and drawn colours. The views take
 * their words from one observable list, so a test fills it with setWords before it makes a view
 * and calls _initializeGame, and then taps, types or asks for hints. Two clocks are stepped
 * separately: advance moves the virtual clock behind pauses and tickers, while a
 * SteppedAnimationClock moves the colour and size blends. Results are read from the views'
 * accessors and, where a test passes one, from a report callback.
 */
#include "word_games_fixture.h"

#include "design/design_tokens.h"
#include "modules/word_games/pages/match_pairs_game_page.h"
#include "modules/word_games/pages/puzzle_game_page.h"
#include "modules/word_games/pages/word_chain_game_page.h"
#include "modules/word_games/pages/word_spot_game_page.h"
#include "modules/word_games/views/game_ui.h"
#include "modules/word_games/views/word_games_style.h"
#include "support/frozen_animation_clock.h"
#include "support/test_env.h"

#include <QImage>
#include <QLineEdit>

using namespace wordgamestest;

namespace {

using MatchView = MatchPairsGamePage::_MatchPairsGameWidget;
using PuzzleView = PuzzleGamePage::_PuzzleGameWidget;
using ChainView = WordChainGamePage::_WordChainGameWidget;
using SpotView = WordSpotGamePage::_WordSpotGameWidget;

// Gives the tests one word list and one way to let time pass. Views are made by the tests
// themselves, because several need a fresh view for each case.
class SmallGamesTest : public WordGamesFixture {
protected:
    // Replaces the whole list, so a later case in the same test does not see the words of an
    // earlier one.
    void setWords(const QList<Word> &list) { words.set(gameWords(list)); }
    void advance(qint64 ms)
    {
        // The clock moves first and the event loop runs after it, so that calls queued by a timer
        // that fell due are carried out before the test looks at the view.
        clock->clock.advance(ms);
        testsupport::spinEvents(0);
    }
    // As a fixture member it is destroyed after the test body has returned, so it outlives the
    // views made inside a test.
    fw::ObservableList<GameWord> words;
};

} // namespace

TEST(SmallGameFormats, ElapsedClockAndAccuracy)
{
    // Part seconds are dropped, not rounded: 125'999 ms is 125 whole seconds, shown as 2 minutes
    // 5. Minutes run on past an hour, so 75 minutes stay "75:03", and three digits are allowed at
    // 125. The dialog text has no leading zeros, while the clock pads both parts to two digits.
    const struct {
        qint64 ms;
        const char *dialog;
        const char *clock;
    } times[] = { { 0, "0分0秒", "00:00" }, { 7'000, "0分7秒", "00:07" }, { 125'999, "2分5秒", "02:05" },
        { (12 * 60 + 45) * 1000, "12分45秒", "12:45" }, { (75 * 60 + 3) * 1000, "75分3秒", "75:03" },
        { (125 * 60 + 3) * 1000, "125分3秒", "125:03" } };
    for (const auto &t : times) {
        EXPECT_EQ(SmallGameFormat::elapsedForDialog(t.ms), QString::fromUtf8(t.dialog));
        EXPECT_EQ(SmallGameFormat::clock(t.ms), QString::fromUtf8(t.clock));
    }
    // Each row is correct answers, total answers and the expected percentage. Two of three is
    // 66.67 and must give 66, so the result is cut off and not rounded. No answers at all gives 0,
    // which keeps the division by zero out.
    const int acc[][3] = { { 0, 0, 0 }, { 1, 3, 33 }, { 2, 3, 66 }, { 3, 3, 100 } };
    for (const auto &a : acc)
        EXPECT_EQ(SmallGameFormat::accuracy(a[0], a[1]), a[2]);
}

TEST_F(SmallGamesTest, TheMisspellingsOfDomAreExactlySixAndQuestionsHaveThreeOfThem)
{
    setWords({ { QStringLiteral("1"), QStringLiteral("дом"), QStringLiteral("房子") } });
    SpotView view(words, false, {});
    view.setRandom(EffectRandom(3));
    QSet<QString> seen;
    // With six possible results, 400 draws make it practically certain that each turns up, so the
    // set can be compared for equality: a missing misspelling fails as surely as an extra one.
    for (int i = 0; i < 400; ++i)
        seen.insert(view._generateWrongWord(QStringLiteral("дом")));
    // One letter moves to a neighbour in the Russian alphabet: д to г or е, о to н or п, м to л or
    // н. Three letters with two neighbours each give the six.
    EXPECT_EQ(seen,
        (QSet<QString>{ QStringLiteral("еом"), QStringLiteral("гом"), QStringLiteral("дпм"), QStringLiteral("днм"),
            QStringLiteral("дон"), QStringLiteral("дол") }));

    // Only letters move: a space or a hyphen stays; a lone letter also moves two steps.
    seen.clear();
    for (int i = 0; i < 400; ++i)
        seen.insert(view._generateWrongWord(QStringLiteral("и")));
    // One step either way would give a single letter only two misspellings, but a question needs
    // three different ones. With two steps allowed there are four.
    EXPECT_EQ(seen.size(), 4);
    for (int i = 0; i < 200; ++i) {
        // The hyphen is at index 2 and the space at index 11. Since the misspelling replaces a
        // letter in place, both positions stay the same in the result.
        const QString wrong = view._generateWrongWord(QStringLiteral("до-свидания все"));
        EXPECT_EQ(wrong.at(2), QLatin1Char('-'));
        EXPECT_EQ(wrong.at(11), QLatin1Char(' '));
    }
    // Without a letter to move, the word comes back unchanged. A caller therefore cannot take the
    // result for a misspelling, and the game passes over such words when it builds questions.
    EXPECT_EQ(view._generateWrongWord(QStringLiteral("-")), QStringLiteral("-"));

    // The lengths cover the edge cases: "в" has to use the two-step moves to reach three
    // misspellings, "да" has just two letters to change, and the last entry contains a space.
    for (const QString &w :
        { QStringLiteral("дом"), QStringLiteral("да"), QStringLiteral("в"), QStringLiteral("добрый день") }) {
        // With a single word in the list, the question can only be about that word.
        setWords({ { QStringLiteral("1"), w, QStringLiteral("义") } });
        SpotView v(words, false, {});
        v._initializeGame();
        ASSERT_TRUE(v.currentQuestion().has_value()) << w.toStdString();
        const WordSpotGamePage::_SpotQuestion &q = *v.currentQuestion();
        EXPECT_EQ(q.options.size(), 4);
        EXPECT_EQ(q.options.count(w), 1);
        // The set drops duplicates, so a size of 4 proves that no two options are the same and
        // that no misspelling equals the real word.
        EXPECT_EQ(QSet<QString>(q.options.begin(), q.options.end()).size(), 4);
        EXPECT_EQ(q.wrongIndices.size(), 3);
        for (int i : q.wrongIndices) {
            int diffs = 0;
            // Compares position by position, which works because a misspelling is as long as the
            // word. Exactly one difference means that one letter was changed, once.
            for (int k = 0; k < w.size(); ++k)
                diffs += q.options[i][k] != w[k];
            EXPECT_EQ(diffs, 1);
        }
    }
}

TEST_F(SmallGamesTest, WordSpotCountsMisspellingsFoundSkipsWordsWithoutLettersAndTicks)
{
    // The middle entry is a lone dash. It has no letter to misspell, so no question can be made
    // from it.
    setWords({ { QStringLiteral("1"), QStringLiteral("кот"), QStringLiteral("猫") },
        { QStringLiteral("2"), QStringLiteral("—"), QStringLiteral("破折号") },
        { QStringLiteral("3"), QStringLiteral("дом"), QStringLiteral("房子") } });
    QList<std::pair<int, int>> reports;
    // Keeps the answered and correct counts of each report and ignores the two time arguments.
    SpotView view(words, false, [&](int answered, int correct, const fw::Observable<qint64> &, qint64) {
        reports << std::pair{ answered, correct };
    });
    view._initializeGame();
    ASSERT_TRUE(view.currentQuestion().has_value());
    // The player is to find a misspelling, so an index from wrongIndices is a right answer here.
    // The second tap falls in the pause after the first and must change neither count.
    view._selectAnswer(view.currentQuestion()->wrongIndices.first());
    view._selectAnswer(view.currentQuestion()->wrongIndices.last());
    EXPECT_EQ(view.answeredCount(), 1) << "one answer per question";
    EXPECT_EQ(view.correctCount(), 1);
    // The next question appears only after this pause; until then the answered one stays current.
    advance(SpotView::answerPauseMs);
    EXPECT_EQ(view.currentQuestion()->translation, QStringLiteral("房子")) << "a word without letters is skipped";
    // The options are in no fixed order, so the real word has to be looked up.
    const int real = int(view.currentQuestion()->options.indexOf(QStringLiteral("дом")));
    view._selectAnswer(real);
    EXPECT_EQ(view.answeredCount(), 2);
    EXPECT_EQ(view.correctCount(), 1) << "tapping the real word is wrong";
    EXPECT_EQ(reports.last(), (std::pair{ 2, 1 }));
    const qint64 before = view._currentTime();
    advance(SpotView::tickMs);
    EXPECT_GT(view._currentTime(), before) << "the ticker moves the clock once a second";
    // The view's time is the one taken at its last tick, so it may lag behind the clock, but by
    // less than one tick.
    EXPECT_LT(clock->clock.nowMs() - view._currentTime(), SpotView::tickMs);
}

TEST_F(SmallGamesTest, MatchPairsLevelsOfSixWords)
{
    // A level takes up to six words and each word makes two cards. Eight words give a level of 6
    // words with 12 cards and then one of 2 words with 4; six words fill one level exactly and
    // must not leave an empty second one.
    const struct {
        int words;
        QList<int> cards;
    } cases[] = { { 12, { 12, 12 } }, { 8, { 12, 4 } }, { 6, { 12 } }, { 1, { 2 } } };
    for (const auto &k : cases) {
        setWords(someWords(k.words));
        MatchView view(words, false, {});
        view._initializeGame();
        for (int level = 1; level <= int(k.cards.size()); ++level) {
            // Levels count from 1, hence the index of level - 1 into the expected sizes.
            view._loadLevel(level);
            EXPECT_EQ(view.cards().size(), k.cards[level - 1]) << k.words << " words, level " << level;
        }
    }
}

TEST_F(SmallGamesTest, MatchPairsTurnsTwoCardsAndMatchesOnlyAWordWithItsTranslation)
{
    // Eight words are more than one level holds, so the moves below are played on a first level of
    // six pairs with a second still to come.
    setWords(someWords(8));
    std::tuple<int, int, int> last;
    MatchView view(words, false, [&](int l, int m, int matched) { last = { l, m, matched }; });
    view.setRandom(EffectRandom(9));
    view._initializeGame();
    // The indices found in this copy stay usable because the level does not change during the
    // test.
    const QList<MatchPairsGamePage::_GameCard> cards = view.cards();
    // The cards are shuffled, so a card is found by its pair id and its side. A result of -1 would
    // mean that the word is not on this level.
    auto find = [&](const QString &id, bool isWord) {
        for (int i = 0; i < cards.size(); ++i)
            if (cards[i].pairId == id && cards[i].isWord == isWord)
                return i;
        return -1;
    };
    const int w0 = find(QStringLiteral("w0"), true);
    const int t0 = find(QStringLiteral("w0"), false);
    const int w1 = find(QStringLiteral("w1"), true);
    const int t1 = find(QStringLiteral("w1"), false);

    view._handleCardTap(w0);
    view._handleCardTap(w1); // same side: never a pair
    // A move is counted when the second card is turned, not for each tap: two taps make one move.
    EXPECT_EQ(view.levelMoves(), 1);
    view._handleCardTap(t1); // third card while two wait: spoken, not turned
    EXPECT_EQ(view.secondSelected(), w1);
    EXPECT_EQ(view.levelMoves(), 1);
    // The two unmatched cards stay selected for this pause, and only then can a new pair be
    // started.
    advance(MatchView::missDelayMs);
    EXPECT_FALSE(view.firstSelected().has_value());

    view._handleCardTap(w0);
    view._handleCardTap(t0);
    EXPECT_EQ(view.matchedIndices(), (QSet<int>{ w0, t0 }));
    // Level 1, two moves (the miss and the hit) and 2 matched, which counts cards and not pairs.
    EXPECT_EQ(last, (std::tuple{ 1, 2, 2 }));
    // Waits until the pair's selection is cleared, so that a selected card after the next tap
    // could only come from that tap.
    advance(MatchView::hitDelayMs);
    view._handleCardTap(w0); // matched: nothing
    EXPECT_FALSE(view.firstSelected().has_value());
}

TEST_F(SmallGamesTest, PuzzleHintUndoAndChecking)
{
    setWords({ { QStringLiteral("1"), QStringLiteral("Мама"), QStringLiteral("妈妈") },
        { QStringLiteral("2"), QStringLiteral("да"), QStringLiteral("是") } });
    QList<std::pair<int, int>> reports;
    PuzzleView view(words, false, [&](int done, int hints) { reports << std::pair{ done, hints }; });
    view._initializeGame();
    ASSERT_TRUE(view.currentWord().has_value());
    QStringList pool = view.shuffledLetters();
    // Sorting removes the shuffle and leaves code point order, in which the capital М comes before
    // the small letters. Both cases are in the pool as separate tiles.
    std::sort(pool.begin(), pool.end());
    EXPECT_EQ(
        pool, (QStringList{ QStringLiteral("М"), QStringLiteral("а"), QStringLiteral("а"), QStringLiteral("м") }));
    EXPECT_FALSE(view.undoButton()->isEnabled());

    // Undo puts the last pick at the end of the pool.
    view._selectLetter(0);
    // Which letter was at index 0 depends on the shuffle, so it is remembered here to be
    // recognised after the undo.
    const QString picked = view.selectedLetters().last();
    EXPECT_TRUE(view.undoButton()->isEnabled());
    view._removeLastLetter();
    EXPECT_TRUE(view.selectedLetters().isEmpty());
    EXPECT_EQ(view.shuffledLetters().last(), picked);

    // Hints place the right next letters; the capital first.
    view._useHint();
    EXPECT_EQ(view.selectedLetters(), QStringList{ QStringLiteral("М") });
    EXPECT_EQ(view.hintsUsed(), 1);
    view._useHint();
    view._useHint();
    // The fourth hint fills the fourth and last place of "Мама", and the word is then checked just
    // as if the player had picked the last tile.
    view._useHint();
    EXPECT_EQ(view.completedCount(), 1) << "a hint that places the last letter solves the word";
    EXPECT_EQ(view.feedback(), QStringLiteral("✅ 正确！"));
    // Falls in the feedback pause, before the next word is loaded, when there is no tile left to
    // place.
    view._useHint();
    EXPECT_EQ(view.hintsUsed(), 4) << "a hint with every tile picked is not counted";
    EXPECT_EQ(reports.last(), (std::pair{ 1, 4 }));
    advance(PuzzleView::feedbackDelayMs);
    ASSERT_EQ(view.currentWord()->word, QStringLiteral("да"));

    // A wrong full answer is reshuffled and picked again.
    const int a = int(view.shuffledLetters().indexOf(QStringLiteral("а")));
    // Taking "а" first leaves "д" alone at index 0, so the next pick spells "ад". This is wrong
    // for "да" however the tiles were shuffled.
    view._selectLetter(a);
    view._selectLetter(0);
    EXPECT_EQ(view.feedback(), QStringLiteral("❌ 错误，请重试"));
    // After a wrong answer the same pause hands the tiles back instead of going on to the next
    // word, so the pool holds both letters again and the completed count stays at 1.
    advance(PuzzleView::feedbackDelayMs);
    EXPECT_TRUE(view.selectedLetters().isEmpty());
    EXPECT_EQ(view.shuffledLetters().size(), 2);
    EXPECT_EQ(view.completedCount(), 1);
}

TEST_F(SmallGamesTest, WordChainComparesTrimmedAndCaseFoldedOnly)
{
    // Space is removed at the ends only, so a tab there is fine and a gap inside the word is not.
    // The fifth entry ends in a Latin "a", which looks the same but is another character, and ё is
    // not accepted for о.
    const struct {
        const char *typed;
        bool right;
    } cases[] = { { "москва", true }, { "МОСКВА", true }, { "  Москва  ", true }, { "Моск ва", false },
        { "Москвa", false }, { "Москва\t", true }, { "Мёсква", false } };
    for (const auto &k : cases)
        EXPECT_EQ(ChainView::isRightAnswer(QString::fromUtf8(k.typed), QStringLiteral("Москва")), k.right) << k.typed;
}

TEST_F(SmallGamesTest, WordChainAsksEachWordOnceWithItsHint)
{
    setWords({ { QStringLiteral("1"), QStringLiteral("кот"), QStringLiteral("猫") },
        { QStringLiteral("2"), QStringLiteral("дом"), QStringLiteral("房子") } });
    ChainView view(words, false, {});
    view._initializeGame();
    // The first word has none before it, so its hint can only be its own first letter.
    EXPECT_EQ(view.currentQuestion()->hint, QStringLiteral("首字母: к"));
    view.answerInput()->setText(QStringLiteral("   "));
    view._submitAnswer();
    EXPECT_FALSE(view.isAnswered()) << "a blank answer does nothing";
    view.answerInput()->setText(QStringLiteral(" КОТ "));
    // Submits with the Return key instead of a call, which also checks that the key is connected.
    // The spaces and capitals must not matter.
    QTest::keyClick(view.answerInput(), Qt::Key_Return);
    EXPECT_TRUE(view.isAnswered());
    EXPECT_EQ(view.correctCount(), 1);
    EXPECT_EQ(view.resultText(), QStringLiteral("正确！答案是: кот"));
    // The input is locked during the pause, so a second answer cannot be typed for the same
    // question.
    EXPECT_FALSE(view.answerInput()->isEnabled());
    EXPECT_EQ(view.submitButton()->text(), QStringLiteral("下一题..."));
    advance(ChainView::answerPauseMs);
    const QString hint = view.currentQuestion()->hint;
    // From the second word on, either kind of hint may come: the first letter of "дом", or the
    // last letter of the word before it, "кот".
    EXPECT_TRUE(hint == QStringLiteral("首字母: д") || hint == QStringLiteral("前一个单词尾字母: т"))
        << hint.toStdString();
    view.answerInput()->setText(QStringLiteral("дым"));
    view._submitAnswer();
    // A wrong answer also ends the question: it counts as answered but not as correct, and the
    // right word is shown.
    EXPECT_EQ(view.resultText(), QStringLiteral("错误，正确答案是: дом"));
    EXPECT_EQ(view.answeredCount(), 2);
    EXPECT_EQ(view.correctCount(), 1);
}

TEST_F(SmallGamesTest, NothingRunsOnceTheViewIsGone)
{
    setWords(someWords(2));
    // Made on the heap so that it can be deleted while the timer of its pause is still waiting.
    auto *view = new ChainView(words, false, {});
    view->_initializeGame();
    view->answerInput()->setText(QStringLiteral("x"));
    // A wrong answer starts the pause as well, so there is a timer to outlive the view.
    view->_submitAnswer();
    const int pending = clock->clock.pendingTimers();
    EXPECT_GE(pending, 1);
    delete view;
    advance(5000); // the pause's step finds no view and does nothing
    // The timer has fired or been dropped, and none was started again by a view that no longer
    // exists.
    EXPECT_EQ(clock->clock.pendingTimers(), 0);
    auto *spot = new SpotView(words, false, {});
    spot->_initializeGame();
    advance(SpotView::tickMs);
    // A tick has already passed here, so a waiting timer shows that the ticker goes on after its
    // first tick.
    EXPECT_GE(clock->clock.pendingTimers(), 1) << "the ticker runs while its view lives";
    delete spot;
    advance(5000);
    EXPECT_EQ(clock->clock.pendingTimers(), 0) << "and stops with it";
}

TEST_F(SmallGamesTest, MatchCardsBlendTheirFramesToEachNewLookOverTwoHundredMs)
{
    setWords(someWords(6));
    MatchView view(words, false, {});
    view.setRandom(EffectRandom(9));
    view._initializeGame();
    const QList<MatchPairsGamePage::_GameCard> cards = view.cards();
    auto find = [&](const QString &id, bool isWord) {
        for (int i = 0; i < cards.size(); ++i)
            if (cards[i].pairId == id && cards[i].isWord == isWord)
                return i;
        return -1;
    };
    const int w0 = find(QStringLiteral("w0"), true), t0 = find(QStringLiteral("w0"), false);
    const int w1 = find(QStringLiteral("w1"), true);
    const QColor primary = DesignTokens::primary(), green = WordGamesStyle::green();
    // The three looks a card can have: plain with a frame 1 wide, selected in the primary colour,
    // and matched in green, the last two with a frame 2 wide.
    ElementLook plain{ DesignTokens::cardColor(false), DesignTokens::getThemeBorderColor(false) };
    plain.borderWidth = 1;
    // The tints lie on the card's colour; the shadows take the frame's colour.
    ElementLook selected{ SelectionBlend::mix(plain.fill, primary, 0.12), primary };
    selected.borderWidth = 2;
    ElementLook matched{ SelectionBlend::mix(plain.fill, green, 0.15), green };
    matched.borderWidth = 2;
    // Half of the 200 ms blend, where the shown look must be an even mix of both ends.
    const int half = 100;
    // Card `card` drawn as the blend from `from` to `to` at `t`.
    auto expectBlend = [&](int card, const ElementLook &from, const ElementLook &to, qreal t) {
        // The expected look is worked out with the same mixing function, so the check is about
        // which two looks are blended and how far, not about the mixing itself.
        const ElementLook shown = view.cardLook(card);
        const ElementLook expected = ElementLook::mix(from, to, t);
        EXPECT_TRUE(sameColour(shown.fill, expected.fill)) << "card " << card << " at " << t;
        EXPECT_TRUE(sameColour(shown.border, expected.border)) << "card " << card << " at " << t;
        EXPECT_NEAR(shown.borderWidth, expected.borderWidth, 0.001) << "card " << card << " at " << t;
    };
    // From here on blends move only by step. A step of 0 after each change lets the new blend
    // begin before any time is counted.
    testsupport::SteppedAnimationClock animations;
    expectBlend(w0, plain, plain, 0);

    view._handleCardTap(w0);
    animations.step(0);
    expectBlend(w0, plain, selected, 0);
    animations.step(half);
    expectBlend(w0, plain, selected, 0.5);
    animations.step(half);
    expectBlend(w0, plain, selected, 1);

    // No pair: the second card turns, then both turn back after the pause, each over 200 ms.
    view._handleCardTap(w1);
    animations.step(0);
    animations.step(half);
    expectBlend(w1, plain, selected, 0.5);
    // Both ends are the same look, which states that the first card stays fully selected while the
    // second one turns.
    expectBlend(w0, selected, selected, 0);
    animations.step(half);
    // Only the virtual clock moves here. It ends the pause and has the cards turn back, and the
    // steps after it run the blend.
    advance(MatchView::missDelayMs);
    animations.step(0);
    animations.step(half);
    expectBlend(w0, selected, plain, 0.5);
    expectBlend(w1, selected, plain, 0.5);
    animations.step(half);
    expectBlend(w0, plain, plain, 0);

    // A pair: the word, selected first, and its translation both blend to the matched look.
    view._handleCardTap(w0);
    animations.step(0);
    animations.step(half);
    view._handleCardTap(t0);
    ASSERT_EQ(view.matchedIndices(), (QSet<int>{ w0, t0 }));
    // The second tap comes 100 ms into the first card's blend, when its frame is 1.5 wide. The
    // blend to the matched look has to start from there, so halfway the frame is 1.75 wide; a
    // restart from the selected look would show 2.
    const ElementLook wordHalfway = ElementLook::mix(plain, selected, 0.5);
    animations.step(0);
    // A change in the middle of a blend goes on from where the card stands.
    expectBlend(w0, wordHalfway, matched, 0);
    animations.step(half);
    expectBlend(w0, wordHalfway, matched, 0.5);
    // The translation was never shown as selected: its tap completes the pair at once, so it goes
    // from plain straight to matched.
    expectBlend(t0, plain, matched, 0.5);
    animations.step(half);
    expectBlend(w0, matched, matched, 0);
    expectBlend(t0, matched, matched, 0);
}

TEST_F(SmallGamesTest, WordSpotRowsBlendToTheAnswerAndTheTappedOneGrowsOverThreeHundredMs)
{
    setWords(someWords(3));
    SpotView view(words, false, {});
    view.setRandom(EffectRandom(5));
    view._initializeGame();
    ASSERT_TRUE(view.currentQuestion().has_value());
    const WordSpotGamePage::_SpotQuestion q = *view.currentQuestion();
    const int tapped = q.wrongIndices.first();
    int real = -1;
    for (int i = 0; i < q.options.size(); ++i)
        if (!q.wrongIndices.contains(i))
            real = i;
    const QColor red = WordGamesStyle::red(), green = WordGamesStyle::green();
    const QColor card = DesignTokens::cardColor(false), text = DesignTokens::mainText(false);
    testsupport::SteppedAnimationClock animations;

    view._selectAnswer(tapped);
    animations.step(0);
    ASSERT_EQ(view.optionRows().size(), 4);
    // At the start of the blend no row may have jumped to its answered look, not even the tapped
    // one.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(view.rowText(i), q.options[i]);
        EXPECT_TRUE(sameColour(view.rowLook(i).fill, card)) << "row " << i << " starts plain";
        EXPECT_EQ(view.rowLook(i).scale, 1.0);
    }
    // Half of the 300 ms blend: the scale goes from 1 to 1.02, so it stands at 1.01 here.
    const int half = 150;
    animations.step(half);
    EXPECT_NEAR(view.rowLook(tapped).scale, 1.01, 0.0001);
    EXPECT_NEAR(view.rowLook(tapped).borderWidth, 2.25, 0.001);
    EXPECT_TRUE(
        sameColour(view.rowLook(tapped).fill, SelectionBlend::mix(card, WordGamesStyle::withAlpha(red, 0.15), 0.5)));
    EXPECT_TRUE(sameColour(view.rowLook(tapped).text, SelectionBlend::mix(text, red, 0.5)));
    EXPECT_TRUE(
        sameColour(view.rowLook(real).fill, SelectionBlend::mix(card, WordGamesStyle::withAlpha(green, 0.15), 0.5)));
    // The inner colour goes from a faint primary tint to full green, unlike the row's fill, which
    // ends in a green of only 0.15 alpha.
    EXPECT_TRUE(sameColour(view.rowLook(real).inner,
        SelectionBlend::mix(WordGamesStyle::withAlpha(DesignTokens::primary(), 0.12), green, 0.5)));
    EXPECT_EQ(view.rowLook(real).scale, 1.0) << "only the tapped row grows";
    animations.step(half);
    EXPECT_EQ(view.rowLook(tapped).scale, 1.02);
    EXPECT_TRUE(sameColour(view.rowLook(tapped).border, red));
    EXPECT_TRUE(sameColour(view.rowLook(real).border, green));
    // The text turns red on the misspellings that were not tapped too, so the player sees all
    // three.
    for (int i : q.wrongIndices)
        EXPECT_TRUE(sameColour(view.rowLook(i).text, red)) << "every misspelling turns red";
}

TEST_F(SmallGamesTest, TheTappedWordSpotRowIsDrawnLargerThanTheOthers)
{
    setWords(someWords(3));
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        SpotView view(words, dark, {});
        view.setRandom(EffectRandom(5));
        // This test measures painted pixels, so the view needs a real size and has to be shown and
        // laid out before the rows' positions mean anything.
        view.resize(700, 900);
        view.show();
        view._initializeGame();
        testsupport::spinEvents(0);
        const WordSpotGamePage::_SpotQuestion q = *view.currentQuestion();
        ASSERT_GE(q.wrongIndices.size(), 2);
        // Both rows are misspellings and get the same red frame, so the growth of the tapped one
        // is the only difference between their outer edges.
        const int tapped = q.wrongIndices[0], other = q.wrongIndices[1];
        testsupport::SteppedAnimationClock animations;
        view._selectAnswer(tapped);
        animations.step(0);
        // Runs the blend to its end, so that the full 102 % is measured.
        animations.step(300);
        testsupport::spinEvents(0);
        const QImage image = view.grab().toImage();
        testenv::savePng(image,
            testenv::artefactDir(QStringLiteral("word_games"))
                + QStringLiteral("/word_spot_answered_700_%1.png").arg(dark ? "dark" : "light"));
        // The frame's outer columns in the red of the misspellings, within one row.
        auto redSpan = [&](int index) {
            // The row's rectangle in the view's coordinates, used directly as image pixels. The
            // scan stays inside it, so red from a neighbouring row is not counted.
            const QRect row(view.optionRows()[index]->mapTo(&view, QPoint(0, 0)), view.optionRows()[index]->size());
            // Start values beyond both ends: a row without any red keeps right at -1, which the
            // assertion below relies on.
            int left = image.width(), right = -1;
            const QColor red = WordGamesStyle::red();
            for (int y = row.top(); y <= row.bottom(); ++y)
                for (int x = row.left(); x <= row.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // The tolerance on each channel also accepts pixels slightly blended at the
                    // frame's edge, but not the pale red of the fill.
                    if (qAbs(c.red() - red.red()) < 24 && qAbs(c.green() - red.green()) < 24
                        && qAbs(c.blue() - red.blue()) < 24) {
                        left = qMin(left, x);
                        right = qMax(right, x);
                    }
                }
            return std::pair{ left, right };
        };
        const auto [tappedLeft, tappedRight] = redSpan(tapped);
        const auto [otherLeft, otherRight] = redSpan(other);
        ASSERT_GE(otherRight, 0) << "a misspelled row shows its red frame";
        const int width = otherRight - otherLeft;
        // 102 %: about 1 % of the row's width further out on each side.
        EXPECT_NEAR(otherLeft - tappedLeft, width * 0.01, 3);
        EXPECT_NEAR(tappedRight - otherRight, width * 0.01, 3);
    }
}

namespace {

/// The first card `view` shows (one it replaced may still wait for its deletion).
GameUi::Card *shownCard(QWidget *view)
{
    // Visibility is asked relative to the view, because isVisible would be false for each card of
    // a view that was never shown. The card belongs to the view, and a rebuild may replace it, so
    // callers fetch it again after a switch.
    for (GameUi::Card *card : view->findChildren<GameUi::Card *>())
        if (card->isVisibleTo(view))
            return card;
    return nullptr;
}

} // namespace

// A theme switch in the middle of a game draws the game as it stands in the new theme's colours,
// at once: nothing played is undone, nothing typed is lost, no blend starts over.
TEST_F(SmallGamesTest, ASwitchMidGameDrawsTheGameWhereItStandsInTheNewColours)
{
    // Each block starts in the light theme, makes its view with dark set to false, switches, and
    // sets the theme back for the next block.
    setDark(false);
    testsupport::SteppedAnimationClock animations;
    const QColor darkCard = DesignTokens::cardColor(true);
    {
        SCOPED_TRACE("match pairs: one pair found");
        setWords(someWords(4));
        MatchView view(words, false, {});
        view.setRandom(EffectRandom(9));
        view._initializeGame();
        const QList<MatchPairsGamePage::_GameCard> cards = view.cards();
        int pair = 1;
        // Ends without a bounds check because the partner of card 0 is on the same level.
        while (cards[pair].pairId != cards[0].pairId)
            ++pair;
        // Some card that is neither 0 nor its partner: if the partner is card 1 this takes 2,
        // otherwise 1.
        const int faceDown = pair == 1 ? 2 : 1;
        view._handleCardTap(0);
        view._handleCardTap(pair);
        animations.step(0);
        // Finishes the blend to green first, so the colours after the switch are those of a card
        // at rest.
        animations.step(200);
        setDark(true);
        // No animation time passes here, so the dark colours must be in place without a blend.
        animations.step(0);
        EXPECT_EQ(view.matchedIndices(), (QSet<int>{ 0, pair }));
        EXPECT_TRUE(sameColour(view.cardLook(0).fill, SelectionBlend::mix(darkCard, WordGamesStyle::green(), 0.15)));
        EXPECT_EQ(view.cardLook(0).borderWidth, 2);
        EXPECT_TRUE(sameColour(view.cardLook(faceDown).fill, darkCard));
        EXPECT_TRUE(sameColour(view.cardLook(faceDown).border, DesignTokens::getThemeBorderColor(true)));
        setDark(false);
    }
    {
        SCOPED_TRACE("puzzle: two tiles placed");
        setWords(someWords(2));
        PuzzleView view(words, false, {});
        view._initializeGame();
        view._selectLetter(0);
        // Index 0 again, because the first tile has left the pool and the others have moved up.
        view._selectLetter(0);
        const QStringList placed = view.selectedLetters();
        setDark(true);
        EXPECT_EQ(view.selectedLetters(), placed);
        // Two of the word's three letters are placed, so one tile is left to show the new colour.
        ASSERT_EQ(view.poolTiles().size(), 1);
        EXPECT_TRUE(view.poolTiles()[0]->styleSheet().contains(WordGamesStyle::darkGrey().name(QColor::HexArgb)))
            << view.poolTiles()[0]->styleSheet().toStdString();
        ASSERT_NE(shownCard(&view), nullptr);
        EXPECT_TRUE(sameColour(shownCard(&view)->fill(), darkCard));
        setDark(false);
    }
    {
        SCOPED_TRACE("word chain: an answer half typed");
        setWords(someWords(2));
        ChainView view(words, false, {});
        view._initializeGame();
        view.answerInput()->setText(QStringLiteral("дм"));
        // Puts the cursor between the two letters. Setting the text alone moves the cursor to the
        // end, so a field rebuilt with only its text would fail here.
        view.answerInput()->setCursorPosition(1);
        setDark(true);
        // The input is fetched again after the switch instead of being kept in a variable, since
        // the view may have made a new one.
        ASSERT_NE(view.answerInput(), nullptr);
        EXPECT_EQ(view.answerInput()->text(), QStringLiteral("дм"));
        EXPECT_EQ(view.answerInput()->cursorPosition(), 1);
        EXPECT_TRUE(view.answerInput()->styleSheet().contains(DesignTokens::mainText(true).name()))
            << view.answerInput()->styleSheet().toStdString();
        ASSERT_NE(shownCard(&view), nullptr);
        EXPECT_TRUE(sameColour(shownCard(&view)->fill(), darkCard));
        setDark(false);
    }
    {
        SCOPED_TRACE("word spot: a question answered, its pause running");
        setWords(someWords(3));
        SpotView view(words, false, {});
        view.setRandom(EffectRandom(5));
        view._initializeGame();
        const int tapped = view.currentQuestion()->wrongIndices.first();
        view._selectAnswer(tapped);
        animations.step(0);
        // Ends the blend while the answer pause, which runs on the virtual clock, has not moved at
        // all.
        animations.step(300);
        setDark(true);
        animations.step(0);
        EXPECT_TRUE(view.isAnswered());
        EXPECT_EQ(view.answeredCount(), 1);
        EXPECT_EQ(view.rowLook(tapped).scale, 1.02) << "the answer shows at once, not blended again";
        EXPECT_TRUE(sameColour(view.rowLook(tapped).border, WordGamesStyle::red()));
        ASSERT_NE(shownCard(&view), nullptr);
        EXPECT_TRUE(sameColour(shownCard(&view)->fill(), darkCard));
        // The pause was started before the switch and must still lead to the next question, once
        // and after its usual length.
        advance(SpotView::answerPauseMs);
        EXPECT_EQ(view.currentQuestionIndex(), 1) << "the pause goes on as it was";
        setDark(false);
    }
}
