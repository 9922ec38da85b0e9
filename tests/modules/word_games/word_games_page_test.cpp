/*
 * Drives the word games hub and its six games through clicks and key presses on a window, with
 * word lists answered by a stub server and time moved by the tests. The usual order is to prepare
 * the server's words, open the hub, pick a book in the selector sheet and then open a game from
 * its row. Game pauses are passed by advancing the shared test clock and spinning the event loop,
 * while page changes, loads and dialogs are awaited with pump. Results are read both from the
 * widgets' or controllers' state and from what the window shows.
 */
#include "word_games_fixture.h"

#include "design/design_tokens.h"

#include "framework/back_guard.h"
#include "modules/study_plan/wordbook_selector_page.h"
#include "modules/word_games/pages/adventure/adventure_game_controller.h"
#include "modules/word_games/pages/adventure/adventure_game_page.h"
#include "modules/word_games/pages/crossword/crossword_game_controller.h"
#include "modules/word_games/pages/crossword/crossword_game_page.h"
#include "modules/word_games/pages/match_pairs_game_page.h"
#include "modules/word_games/pages/puzzle_game_page.h"
#include "modules/word_games/pages/word_chain_game_page.h"
#include "modules/word_games/pages/word_spot_game_page.h"
#include "modules/word_games/views/word_games_style.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>

using namespace wordgamestest;

namespace {

// The parameter is the window width and whether the theme is dark. It exists only in the TEST_P
// case: the TEST_F cases on the same class have no parameter and must not call GetParam(), so they
// use openHub's defaults or pass a width themselves.
class WordGamesPageTest : public WordGamesFixture, public ::testing::WithParamInterface<std::pair<int, bool>> {
protected:
    void SetUp() override { WordGamesFixture::SetUp(); }

    /// The hub on a `width` wide window; the selector sheet that opens by itself is left open.
    WordGamesPage *openHub(int width = 700, bool dark = false)
    {
        // The theme is set before the window is shown, so the hub is built in its final colours
        // and no switch is running during the first shot.
        if (dark)
            setDark(true);
        showWindow({ hubRoute(), stubRoute(QStringLiteral("/study-settings")) }, QSize(width, 860));
        push(QStringLiteral("/word-games"));
        // Both the sheet and its cards are awaited, because the sheet can be up before it has
        // books to show. pickBook indexes the cards without a check and needs this wait.
        EXPECT_TRUE(pump([&] { return selectorSheet() && !selectorSheet()->bookCards().isEmpty(); }));
        return currentPage<WordGamesPage>();
    }
    WordbookSelectorPage *selectorSheet() const
    {
        // Yields null when nothing is open, and also when the top content is something other than
        // the selector, so callers can use it directly as a wait condition.
        return qobject_cast<WordbookSelectorPage *>(window->modalLayer()->topContent());
    }
    /// Picks book `index` in the open sheet.
    void pickBook(int index)
    {
        // The sheet must be open and hold more than `index` books. Source and mode have to be
        // chosen before this call, since picking a book closes the sheet.
        click(selectorSheet()->bookCards()[index]);
        EXPECT_TRUE(pump([&] { return !window->modalLayer()->hasOpen(); }));
        settle(); // let the body rebuild
    }
    WordGamesController &hub() { return find<WordGamesController>(); }
    QWidget *rowOf(WordGamesPage *page, GameType type)
    {
        // Rows are recognised by their dynamic "gameType" property, not by position, so reordering
        // the hub does not send a click to the wrong game. Null means that no row carries the
        // type.
        for (QWidget *row : page->gameRows())
            if (row->property("gameType").toInt() == int(type))
                return row;
        return nullptr;
    }
    // Clicks the row and waits until a page of type Page is on top, which includes the time the
    // words take to load. The wait is a non-fatal check, so after a failure the result is null and
    // the test goes on.
    template <typename Page> Page *openGame(WordGamesPage *hubPage, GameType type)
    {
        click(rowOf(hubPage, type));
        EXPECT_TRUE(pump([&] { return currentPage<Page>() != nullptr; }));
        settle();
        return currentPage<Page>();
    }
    bool settle(int turns = 10)
    {
        // Alternates event processing with 20 ms steps of the test clock, so work that one step
        // starts can go on in the next. The default 10 turns move the clock by 200 ms, settle(50)
        // by a full second.
        for (int i = 0; i < turns; ++i) {
            testsupport::spinEvents(1);
            clock->clock.advance(20);
        }
        return true;
    }
    bool waitDialog(const QString &button)
    {
        // A dialog is identified by the text of one of its buttons, so the label must be one that
        // the page behind it does not also offer through dialogButton.
        return pump([&] { return dialogButton(button) != nullptr; });
    }
    /// A screenshot that shows more than one colour (a blank grab fails).
    void shot(const QString &name)
    {
        const QString path = screenshot(QStringLiteral("word_games"), name);
        QImage image(path);
        // A fatal check in a helper leaves only the helper: the calling test continues after a
        // failed shot, here and in tapOutside.
        ASSERT_FALSE(image.isNull()) << path.toStdString();
        QSet<QRgb> colours;
        // Samples every 17th pixel in both directions, which keeps the check quick: an image of
        // 700 by 860 pixels gives 42 x 51 = 2142 samples. At least nine different colours must
        // turn up among them.
        for (int y = 0; y < image.height(); y += 17)
            for (int x = 0; x < image.width(); x += 17)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 8) << name.toStdString();
    }
    /// A tap on the scrim, away from the dialog card.
    void tapOutside()
    {
        QWidget *layer = window->modalLayer();
        // childAt finds the widget that really lies under the point, and the click is then mapped
        // into that widget's own coordinates. The corner point works as long as no dialog card
        // reaches it.
        QWidget *scrim = layer->childAt(QPoint(3, 3));
        ASSERT_NE(scrim, nullptr);
        QTest::mouseClick(scrim, Qt::LeftButton, {}, scrim->mapFrom(layer, QPoint(3, 3)));
        settle();
    }
    // Counts the word loads the server has recorded. Tests that care about one particular load
    // call server->clearRequests() first, or compare with a count taken earlier.
    int wordRequests() const { return server->requestCount("POST", QStringLiteral("/api/learning/words")); }
    // Reads the newest request whatever its address, so it is meaningful only while a words load
    // is the last thing that was sent.
    int lastGoal() const { return Json::parse(server->lastRequest().body.toStdString())["learningGoal"].get<int>(); }
};

} // namespace

TEST_F(WordGamesPageTest, TheHubOpensTheSelectorShowsTheBookAndTheSixGames)
{
    answerWords(someWords(12));
    WordGamesPage *page = openHub();
    ASSERT_NE(page, nullptr);
    // The sheet opened by itself with the hub. Closing it without a choice is the way to reach the
    // empty state, whose own button must then be able to bring the sheet back.
    window->modalLayer()->dismissTop();
    settle();
    EXPECT_TRUE(page->showsEmptyState()) << "a dismissed sheet leaves the empty state";
    shot(QStringLiteral("hub_empty_700_light"));

    click(page->findChild<QPushButton *>(QStringLiteral("emptyChooseWordbook")));
    ASSERT_TRUE(pump([&] { return selectorSheet() && !selectorSheet()->bookCards().isEmpty(); }));
    // The option lists are indexed by enum value, so the order of the options on screen and the
    // order of the enumerators have to agree.
    click(selectorSheet()->sourceOptions()[int(DataSourceType::review)]);
    click(selectorSheet()->modeOptions()[int(LearningMode::sentenceFlashcard)]);
    pickBook(1);
    ASSERT_FALSE(page->showsEmptyState());
    QStringList titles;
    for (QWidget *row : page->gameRows())
        titles << row->findChild<QLabel *>(QStringLiteral("gameTitle"))->text();
    // Compared as ordered lists: a swapped pair of rows fails just as a missing game does.
    EXPECT_EQ(titles,
        (QStringList{ QStringLiteral("俄语大冒险"), QStringLiteral("连连看"), QStringLiteral("单词拼图"),
            QStringLiteral("单词接龙"), QStringLiteral("单词找茬"), QStringLiteral("填词游戏") }));
    QStringList tags;
    for (QLabel *tag : page->findChildren<QLabel *>(QStringLiteral("wordbookTag")))
        tags << tag->text();
    // The mode's tag comes first and the source's second, matching the two options clicked in the
    // sheet.
    EXPECT_EQ(tags, (QStringList{ QStringLiteral("句子闪卡"), QStringLiteral("复习词") }));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("wordbookName"))->text(), QStringLiteral("旅游俄语"));
    shot(QStringLiteral("hub_book_700_light"));

    openGame<MatchPairsGamePage>(page, GameType::matchPairs);
    // Opening the game is what loads the words, so the last request is that load. The chosen
    // review source arrives as "review": true, while the sentence flashcard mode is sent as
    // "combined" and not under its own name.
    const Json body = Json::parse(server->lastRequest().body.toStdString());
    EXPECT_EQ(body["learningMode"], "combined");
    EXPECT_EQ(body["review"], true);
    EXPECT_EQ(body["learningGoal"], 12);
}

TEST_F(WordGamesPageTest, TapsWhileWordsLoadOpenOneGameAndAFailureStaysOnTheHub)
{
    WordGamesPage *page = openHub();
    pickBook(0);
    // The delay keeps the first load running while the second row is tapped. With an immediate
    // answer the first game could already cover the hub, and the second tap would test nothing.
    server->on(
        "POST", QStringLiteral("/api/learning/words"), Response::json(wordsEnvelope(someWords(10))).withDelay(150));
    click(rowOf(page, GameType::puzzle));
    click(rowOf(page, GameType::wordChain));
    ASSERT_TRUE(pump([&] { return currentPage<PuzzleGamePage>() != nullptr; }));
    // Gives a second game 400 ms of clock time to appear, so that the counts below would catch one
    // that opens late.
    settle(20);
    // One game opened for the two taps: one game page, right above the hub.
    const QStringList stack = nav().stackNames();
    EXPECT_EQ(stack.count(QStringLiteral("/word-games/game")), 1) << stack.join(QStringLiteral(",")).toStdString();
    // The last two stack entries are compared rather than the whole stack, so whatever lies below
    // the hub does not matter.
    EXPECT_EQ(stack.mid(stack.size() - 2),
        (QStringList{ QStringLiteral("/word-games"), QStringLiteral("/word-games/game") }));
    EXPECT_EQ(wordRequests(), 1);

    // nav().back() leaves a game at once. The exit question belongs to Escape and Alt+Left, which
    // the later tests press.
    nav().back();
    settle();
    // A short timeout lets the request that is never answered fail within the test's patience.
    // HttpUtils is one shared instance, so the default is put back at teardown. Registering that
    // right after the change covers an early return from a failed ASSERT too.
    HttpUtils::instance().setTimeoutMs(200);
    atTearDown([] { HttpUtils::instance().setTimeoutMs(HttpUtils::defaultTimeoutMs); });
    server->on("POST", QStringLiteral("/api/learning/words"), Response::neverAnswer());
    ToastUtils::forgetLastToast();
    click(rowOf(page, GameType::wordSpot));
    ASSERT_TRUE(pump([&] { return toastMessages().contains(QStringLiteral("加载单词失败")); }));
    EXPECT_EQ(currentPage<WordGamesPage>(), page) << "the hub stays and takes taps again";
    EXPECT_FALSE(hub().isLoading());
}

TEST_F(WordGamesPageTest, WordSpotPlaysToItsDialogRestartsOnTheSameWordsAndAsksBeforeLeaving)
{
    answerWords(someWords(3));
    WordGamesPage *hubPage = openHub();
    pickBook(0);
    WordSpotGamePage *page = openGame<WordSpotGamePage>(hubPage, GameType::wordSpot);
    ASSERT_NE(page, nullptr);
    auto *view = static_cast<WordSpotGamePage::_WordSpotGameWidget *>(page->gameView());
    ASSERT_NE(view, nullptr);
    // The chips read answered/total, number correct, accuracy and elapsed time. The third value is
    // 0% before the first answer, where there is nothing yet to divide by.
    EXPECT_EQ(page->chipTexts(),
        (QStringList{ QStringLiteral("0/3"), QStringLiteral("0"), QStringLiteral("0%"), QStringLiteral("00:00") }));
    shot(QStringLiteral("word_spot_700_light"));
    const int requests = wordRequests();
    for (int q = 0; q < 3; ++q) {
        ASSERT_TRUE(view->currentQuestion().has_value());
        // The aim is to spot a wrong row, so picking one of wrongIndices counts as correct.
        // Questions 0 and 1 do that; question 2 picks the genuine word and so counts as a miss.
        const int pick = q == 2 ? int(view->currentQuestion()->options.indexOf(hub().gameWords()[q].word))
                                : view->currentQuestion()->wrongIndices.first();
        click(view->optionRows()[pick]);
        EXPECT_EQ(view->answeredCount(), q + 1);
        // The next question, or the dialog after the last one, comes when this pause is over.
        // Without the advance the following turn would click on a question that is already
        // answered.
        clock->clock.advance(WordSpotGamePage::_WordSpotGameWidget::answerPauseMs);
        testsupport::spinEvents(0);
    }
    ASSERT_TRUE(waitDialog(QStringLiteral("再来一局")));
    const QStringList texts = dialogTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("🎉 游戏完成！")));
    EXPECT_TRUE(texts.contains(QStringLiteral("完成题目: 3")));
    EXPECT_TRUE(texts.contains(QStringLiteral("正确数: 2")));
    // Two of three is 66.67%, and the fraction is cut off, not rounded to 67.
    EXPECT_TRUE(texts.contains(QStringLiteral("准确率: 66%")));
    shot(QStringLiteral("completion_dialog_700_light"));
    click(dialogButton(QStringLiteral("再来一局")));
    settle();
    // The same view object is used after the restart, so the pointer taken at the start of the
    // test stays good and must show fresh counts.
    EXPECT_EQ(view->answeredCount(), 0);
    EXPECT_EQ(page->chipTexts().first(), QStringLiteral("0/3"));
    EXPECT_EQ(page->chipTexts().last(), QStringLiteral("00:00"));
    EXPECT_EQ(wordRequests(), requests) << "a restart asks the server nothing";

    // Escape and Alt+Left are both ways back and must raise the same question. The first is
    // cancelled to show that the page survives, the second confirmed to show that it goes.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitDialog(QStringLiteral("确认退出")));
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("确定要退出游戏吗？当前进度将会丢失。")));
    click(dialogButton(QStringLiteral("取消")));
    settle();
    EXPECT_EQ(currentPage<WordSpotGamePage>(), page);
    QTest::keyClick(window.get(), Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(waitDialog(QStringLiteral("确认退出")));
    click(dialogButton(QStringLiteral("确认退出")));
    ASSERT_TRUE(pump([&] { return currentPage<WordGamesPage>() != nullptr; }));
}

TEST_F(WordGamesPageTest, MatchPairsPuzzleAndChainPlayToTheirDialogs)
{
    // Seven words are enough to spread match pairs over two levels, and they make the accuracy in
    // the chain game a value with a fraction.
    answerWords(someWords(7));
    WordGamesPage *hubPage = openHub();
    pickBook(0);

    auto *match = openGame<MatchPairsGamePage>(hubPage, GameType::matchPairs);
    auto *mv = static_cast<MatchPairsGamePage::_MatchPairsGameWidget *>(match->gameView());
    shot(QStringLiteral("match_pairs_700_light"));
    for (int level = 1; level <= 2; ++level) {
        // A copy of the level's cards, taken anew for each level. Its indexes go with those of
        // cardWidgets(), which is how a pair found in the data becomes two clicks on the board.
        const auto cards = mv->cards();
        for (int i = 0; i < cards.size(); ++i) {
            if (!cards[i].isWord)
                continue;
            for (int j = 0; j < cards.size(); ++j) {
                if (!cards[j].isWord && cards[j].pairId == cards[i].pairId) {
                    click(mv->cardWidgets()[i]);
                    click(mv->cardWidgets()[j]);
                    // Moves past the delay that follows a hit before the next pair is turned, so
                    // that no card is clicked while the previous pair is still being settled.
                    clock->clock.advance(MatchPairsGamePage::_MatchPairsGameWidget::hitDelayMs);
                    testsupport::spinEvents(0);
                }
            }
        }
        // The dialog after the last level offers "完成" in place of "下一关", and a summary dialog with
        // the totals follows it.
        const QString button = level == 1 ? QStringLiteral("下一关") : QStringLiteral("完成");
        ASSERT_TRUE(waitDialog(button)) << level;
        EXPECT_TRUE(dialogTexts().contains(QStringLiteral("🎉 第 %1 关完成！").arg(level)));
        tapOutside();
        EXPECT_TRUE(dialogButton(button)) << "a tap outside does not close the level dialog";
        click(dialogButton(button));
        settle();
    }
    ASSERT_TRUE(waitDialog(QStringLiteral("返回")));
    // A move is a pair of turned cards, not a click: seven pairs, each found at the first try,
    // make 7 moves from 14 clicks.
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("总移动次数: 7")));
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("完成关卡数: 2")));
    click(dialogButton(QStringLiteral("返回")));
    ASSERT_TRUE(pump([&] { return currentPage<WordGamesPage>() != nullptr; }));

    auto *puzzle = openGame<PuzzleGamePage>(hubPage, GameType::puzzle);
    auto *pv = static_cast<PuzzleGamePage::_PuzzleGameWidget *>(puzzle->gameView());
    shot(QStringLiteral("puzzle_700_light"));
    for (int w = 0; w < 7; ++w) {
        // Hints alone can solve a word. The index steps on as soon as the word is complete, before
        // the feedback pause ends, and that is what stops this loop.
        while (pv->currentWordIndex() == w)
            click(pv->hintButton());
        clock->clock.advance(PuzzleGamePage::_PuzzleGameWidget::feedbackDelayMs);
        testsupport::spinEvents(0);
    }
    ASSERT_TRUE(waitDialog(QStringLiteral("再来一局")));
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("完成单词: 7")));
    // The number of hints depends on the letters of the words, so it is taken from the view and
    // not written as a fixed number.
    EXPECT_EQ(puzzle->chipTexts(), (QStringList{ QStringLiteral("7/7"), QString::number(pv->hintsUsed()) }));
    click(dialogButton(QStringLiteral("返回")));
    ASSERT_TRUE(pump([&] { return currentPage<WordGamesPage>() != nullptr; }));

    auto *chain = openGame<WordChainGamePage>(hubPage, GameType::wordChain);
    auto *cv = static_cast<WordChainGamePage::_WordChainGameWidget *>(chain->gameView());
    // This text is only for the screenshot; the first turn of the loop replaces it before anything
    // is submitted.
    cv->answerInput()->setText(QStringLiteral("дом"));
    shot(QStringLiteral("word_chain_700_light"));
    for (int q = 0; q < 7; ++q) {
        // Only the first answer is wrong, so six of seven are right: 85.71%, shown as 85% because
        // the fraction is dropped.
        cv->answerInput()->setText(q == 0 ? QStringLiteral("неправильно") : cv->currentQuestion()->answer);
        QTest::keyClick(cv->answerInput(), Qt::Key_Return);
        clock->clock.advance(WordChainGamePage::_WordChainGameWidget::answerPauseMs);
        testsupport::spinEvents(0);
    }
    ASSERT_TRUE(waitDialog(QStringLiteral("再来一局")));
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("准确率: 85%")));
    EXPECT_EQ(chain->chipTexts(), (QStringList{ QStringLiteral("7/7"), QStringLiteral("6"), QStringLiteral("85%") }));
    click(dialogButton(QStringLiteral("再来一局")));
    settle();
    EXPECT_EQ(chain->chipTexts().first(), QStringLiteral("0/7"));
}

TEST_F(WordGamesPageTest, AdventureAndCrosswordReloadTheirWordsAndEndInTheirDialogs)
{
    answerWords(someWords(8));
    WordGamesPage *hubPage = openHub();
    pickBook(0);

    auto *adventure = openGame<AdventureGamePage>(hubPage, GameType::adventure);
    // The page is on top before its controller has a word, so the first word is awaited before
    // options are touched.
    ASSERT_TRUE(pump([&] { return adventure->controller()->currentWord().has_value(); }));
    EXPECT_EQ(lastGoal(), 30) << "the adventure loads its own 30 words";
    AdventureGameController *a = adventure->controller();
    // correctIndex() is read at the moment of each click, because every new word can have its
    // right option somewhere else.
    click(adventure->optionButtons()[a->correctIndex()]);
    settle(30);
    click(adventure->optionButtons()[a->correctIndex()]);
    settle(50);
    EXPECT_EQ(adventure->comboText(), QStringLiteral("COMBO x2!"));
    EXPECT_EQ(adventure->badgeText(), QStringLiteral("Lv.2 | 得分: 55"));
    // Taps the first option that is not the right one: option 0, or option 1 when 0 is right. The
    // break keeps it to a single wrong answer.
    for (int i = 0; i < 4; ++i)
        if (i != a->correctIndex()) {
            click(adventure->optionButtons()[i]);
            break;
        }
    settle(15);
    shot(QStringLiteral("adventure_700_light"));
    // Lowers the hero's health so far that the next wrong answer ends the game, which saves
    // playing through a whole defeat.
    a->hero->hp.set(5);
    // Options already tried are passed over as well, so this tap is a new wrong answer. With the
    // right option at 0 and option 1 tried before, it lands on 2.
    for (int i = 0; i < 4; ++i)
        if (i != a->correctIndex() && !a->wrongIndexes().contains(i)) {
            click(adventure->optionButtons()[i]);
            break;
        }
    ASSERT_TRUE(waitDialog(QStringLiteral("重试")));
    tapOutside();
    // The end dialog has to withstand both ways of dismissing it, the tap on the scrim and the
    // layer's own back handling.
    window->modalLayer()->handleBack();
    settle();
    EXPECT_TRUE(dialogButton(QStringLiteral("重试"))) << "the end dialog is not dismissible";
    // From here the count starts at zero, so wordRequests() == 1 below means that the retry loaded
    // its words once and did not reuse the old ones.
    server->clearRequests();
    click(dialogButton(QStringLiteral("重试")));
    ASSERT_TRUE(pump([&] { return !a->isGameOver() && a->currentWord().has_value() && wordRequests() == 1; }));
    EXPECT_EQ(lastGoal(), 30);
    nav().back();
    ASSERT_TRUE(pump([&] { return currentPage<WordGamesPage>() != nullptr; }));
    // The controller may be unregistered a little after the page change, so this is awaited too.
    // One left behind would carry the old game into the next adventure.
    EXPECT_TRUE(pump([] { return !fw::Container::instance().isRegistered<AdventureGameController>(); }))
        << "the controller goes with its page";

    auto *crossword = openGame<CrosswordGamePage>(hubPage, GameType::crossword);
    ASSERT_TRUE(pump([&] { return !crossword->controller()->grid().isEmpty(); }));
    EXPECT_EQ(lastGoal(), 40);
    CrosswordGameController *c = crossword->controller();
    ASSERT_GE(c->placedWords.size(), 1);
    EXPECT_TRUE(crossword->hintText().contains(c->placedWords()[0].word.translation));
    EXPECT_EQ(crossword->letterKeys().size(), 32);
    // A (row, column) pair. The key taps below are expected in this cell, since the first word is
    // selected and its first cell is current when the puzzle opens.
    const auto first = c->cellsOf(0).first();
    click(crossword->letterKeys()[0]);
    EXPECT_EQ(c->grid()[first.first][first.second].input, QStringLiteral("Й"));
    // Clearing the cell also matters for the solving loop below: it skips filled cells, so a
    // letter left here would stay in the first word.
    click(crossword->deleteKey());
    EXPECT_TRUE(c->grid()[first.first][first.second].input.isEmpty());
    shot(QStringLiteral("crossword_700_light"));
    // Solves the words one after another. Cells that a crossing word has filled are not typed
    // again, which relies on the controller's input position passing over them in the same way.
    for (int w = 0; w < c->placedWords.size(); ++w) {
        c->selectWord(w);
        const QString letters = c->placedWords()[w].cleanWord();
        const auto cells = c->cellsOf(w);
        for (int i = 0; i < cells.size(); ++i)
            if (c->grid()[cells[i].first][cells[i].second].input.isEmpty())
                c->onInputChar(QString(letters[i]));
    }
    ASSERT_TRUE(waitDialog(QStringLiteral("下一关")));
    // Each solved word is worth 10 points, so a grid with five words ends at 50.
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("得分: %1").arg(10 * c->placedWords.size())));
    server->clearRequests();
    click(dialogButton(QStringLiteral("下一关")));
    ASSERT_TRUE(pump([&] { return wordRequests() == 1 && !window->modalLayer()->hasOpen(); }));
    EXPECT_EQ(lastGoal(), 40);
}

TEST_P(WordGamesPageTest, ScreenshotsOfEveryScreen)
{
    const auto [width, dark] = GetParam();
    // Width and theme go into every file name, for example "_1400_dark", so the four runs do not
    // overwrite each other's images.
    const QString suffix
        = QStringLiteral("_%1_%2").arg(width).arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    // Fixed words keep the shots comparable from run to run. They include an entry with an
    // additional meaning and a phrase with a space, "добрый день", besides plain single words.
    answerWords({ { QStringLiteral("1"), QStringLiteral("молоко"), QStringLiteral("牛奶"),
                      QStringList{ QStringLiteral("水") } },
        { QStringLiteral("2"), QStringLiteral("город"), QStringLiteral("城市") },
        { QStringLiteral("3"), QStringLiteral("дорога"), QStringLiteral("道路") },
        { QStringLiteral("4"), QStringLiteral("окно"), QStringLiteral("窗户") },
        { QStringLiteral("5"), QStringLiteral("добрый день"), QStringLiteral("你好") },
        { QStringLiteral("6"), QStringLiteral("кот"), QStringLiteral("猫") },
        { QStringLiteral("7"), QStringLiteral("книга"), QStringLiteral("书") },
        { QStringLiteral("8"), QStringLiteral("работа"), QStringLiteral("工作") } });
    WordGamesPage *hubPage = openHub(width, dark);
    window->modalLayer()->dismissTop();
    settle();
    shot(QStringLiteral("hub_empty") + suffix);
    // Sets the chosen book on the controller directly. The sheet was dismissed for the empty shot,
    // so pickBook has nothing to click.
    hub().selectedWordbook.set(hub().wordbooks()[0]);
    settle();
    shot(QStringLiteral("hub_book") + suffix);
    const QList<std::pair<GameType, QString>> games{ { GameType::matchPairs, QStringLiteral("match_pairs") },
        { GameType::puzzle, QStringLiteral("puzzle") }, { GameType::wordChain, QStringLiteral("word_chain") },
        { GameType::wordSpot, QStringLiteral("word_spot") }, { GameType::crossword, QStringLiteral("crossword") },
        { GameType::adventure, QStringLiteral("adventure") } };
    // All games are opened in turn from the same hub. Each turn therefore has to end back on the
    // hub, or the next row click would miss.
    for (const auto &[type, name] : games) {
        SCOPED_TRACE(name.toStdString());
        click(rowOf(hubPage, type));
        // The game above the hub, whatever lies below the hub.
        ASSERT_TRUE(pump([&] { return nav().stackNames().endsWith(QStringLiteral("/word-games/game")); }));
        settle(15);
        if (type == GameType::matchPairs) {
            auto *mv = static_cast<MatchPairsGamePage::_MatchPairsGameWidget *>(
                currentPage<MatchPairsGamePage>()->gameView());
            click(mv->cardWidgets()[0]);
            settle(2);
            // The shot shows the turned card at the end of its blend.
            EXPECT_TRUE(pump([&] { return mv->cardLook(0).borderWidth == 2; }));
            // rgb() leaves the alpha out of the comparison, so only the colour itself has to
            // match.
            EXPECT_EQ(mv->cardLook(0).border.rgb(), DesignTokens::primary().rgb());
        } else if (type == GameType::crossword) {
            auto *cw = currentPage<CrosswordGamePage>();
            ASSERT_TRUE(pump([&] { return !cw->controller()->grid().isEmpty(); }));
            // Puts one right letter into the grid, so the shot shows a filled cell beside the
            // empty ones.
            cw->controller()->onInputChar(cw->controller()->placedWords()[0].cleanWord().left(1));
            settle(2);
        } else if (type == GameType::adventure) {
            auto *ap = currentPage<AdventureGamePage>();
            ASSERT_TRUE(pump([&] { return ap->controller()->currentWord().has_value(); }));
            click(ap->optionButtons()[ap->controller()->correctIndex()]);
            settle(30);
        }
        shot(name + suffix);
        // The cast tells which pages share the small games' exit dialog. Those are left through
        // it, the others by a direct step back, so neither kind waits on a question nobody
        // answers.
        if (auto *small = qobject_cast<SmallGamePage *>(nav().currentPage())) {
            small->_showExitDialog();
            ASSERT_TRUE(waitDialog(QStringLiteral("确认退出")));
            // One shot of the exit dialog per width and theme is enough, so it is taken in the
            // puzzle only.
            if (type == GameType::puzzle)
                shot(QStringLiteral("exit_dialog") + suffix);
            click(dialogButton(QStringLiteral("确认退出")));
        } else {
            nav().back();
        }
        ASSERT_TRUE(pump([&] { return currentPage<WordGamesPage>() != nullptr; }));
    }
}

// Two widths in two themes give four runs of the screenshot test; the TEST_F cases are not
// multiplied by this.
INSTANTIATE_TEST_SUITE_P(Sizes, WordGamesPageTest,
    ::testing::Values(
        std::pair{ 700, false }, std::pair{ 1400, false }, std::pair{ 700, true }, std::pair{ 1400, true }));

TEST_F(WordGamesPageTest, EveryChainQuestionAndEveryNewChainGameOpensWithAnEmptyInput)
{
    answerWords(someWords(3));
    WordGamesPage *hubPage = openHub();
    pickBook(0);
    auto *chain = openGame<WordChainGamePage>(hubPage, GameType::wordChain);
    auto *cv = static_cast<WordChainGamePage::_WordChainGameWidget *>(chain->gameView());
    for (int q = 0; q < 3; ++q) {
        SCOPED_TRACE(q);
        ASSERT_TRUE(cv->answerInput()->text().isEmpty()) << cv->answerInput()->text().toStdString();
        // Types the answer key by key as a player would, so what is left in the input afterwards
        // comes from real editing.
        typeText(cv->answerInput(), cv->currentQuestion()->answer);
        QTest::keyClick(cv->answerInput(), Qt::Key_Return);
        ASSERT_EQ(cv->answeredCount(), q + 1);
        // The question is still the answered one until the pause is over, so its answer and the
        // input must agree here.
        EXPECT_EQ(cv->answerInput()->text(), cv->currentQuestion()->answer) << "the answer stays during the pause";
        clock->clock.advance(WordChainGamePage::_WordChainGameWidget::answerPauseMs);
        testsupport::spinEvents(0);
        // Left out after the last question, where the completion dialog follows and there is no
        // new question to press Enter on.
        if (q < 2) {
            // Enter at once on the new question submits nothing.
            QTest::keyClick(cv->answerInput(), Qt::Key_Return);
            EXPECT_FALSE(cv->isAnswered());
            EXPECT_EQ(cv->answeredCount(), q + 1);
        }
    }
    ASSERT_TRUE(waitDialog(QStringLiteral("再来一局")));
    click(dialogButton(QStringLiteral("再来一局")));
    settle();
    EXPECT_TRUE(cv->answerInput()->text().isEmpty()) << cv->answerInput()->text().toStdString();
    // An input that kept the previous game's last word would submit it with this Enter and count
    // an answer nobody gave.
    QTest::keyClick(cv->answerInput(), Qt::Key_Return);
    EXPECT_EQ(cv->answeredCount(), 0) << "the new game does not answer with the last word";
}

TEST_F(WordGamesPageTest, ASolvedPuzzleWordTakesNoMoreInputAndTheGameCompletesOnce)
{
    answerWords(someWords(2));
    WordGamesPage *hubPage = openHub();
    pickBook(0);
    auto *puzzle = openGame<PuzzleGamePage>(hubPage, GameType::puzzle);
    auto *pv = static_cast<PuzzleGamePage::_PuzzleGameWidget *>(puzzle->gameView());
    const QList<GameWord> words = hub().gameWords();
    ASSERT_EQ(words.size(), 2);
    // Spells a word by clicking tiles. The pool is read again for each letter because every pick
    // changes the board, and if several tiles show the same letter the last one found is used. A
    // missing tile ends only this lambda, not the test.
    auto spell = [&](const QString &word) {
        for (const QChar c : word) {
            QPushButton *tile = nullptr;
            for (QPushButton *t : pv->poolTiles())
                if (t->text() == QString(c))
                    tile = t;
            ASSERT_NE(tile, nullptr);
            click(tile);
            settle(1);
        }
    };
    for (int w = 0; w < 2; ++w) {
        SCOPED_TRACE(w);
        ASSERT_EQ(pv->currentWord()->word, words[w].word) << "no word is skipped";
        spell(words[w].word);
        // The word counts as completed with its last letter, while the board shows it until the
        // feedback pause ends. The steps below all act inside that gap.
        ASSERT_EQ(pv->completedCount(), w + 1);
        // Undo and a re-pick during the pause change nothing.
        EXPECT_FALSE(pv->undoButton()->isEnabled());
        click(pv->undoButton());
        settle(1);
        EXPECT_EQ(pv->selectedLetters().join(QString()), words[w].word);
        for (QPushButton *t : pv->poolTiles())
            click(t);
        // The hint is a third way to place a letter, next to the tiles and undo, and must be
        // ignored on a solved word too.
        click(pv->hintButton());
        settle(1);
        EXPECT_EQ(pv->completedCount(), w + 1);
        // The index is already one ahead during the pause: after the first word it reads 1, though
        // that word is still on the board.
        EXPECT_EQ(pv->currentWordIndex(), w + 1);
        EXPECT_EQ(puzzle->chipTexts().first(), QStringLiteral("%1/2").arg(w + 1));
        clock->clock.advance(PuzzleGamePage::_PuzzleGameWidget::feedbackDelayMs);
        testsupport::spinEvents(0);
    }
    ASSERT_TRUE(waitDialog(QStringLiteral("再来一局")));
    // Calls the end-of-game step directly a second time, as a late timer could. The 800 ms that
    // follow give a second dialog time to open before the count is checked.
    pv->_loadNextWord(); // a second end of the same game
    settle(40);
    EXPECT_EQ(window->modalLayer()->openCount(), 1) << "one completion dialog";
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("完成单词: 2")));
    click(dialogButton(QStringLiteral("再来一局")));
    settle();
    ASSERT_EQ(pv->currentWord()->word, words[0].word);
    spell(words[0].word);
    spell(QString());
    // Two words were completed before the restart, so a counter carried over would read 3 here.
    EXPECT_EQ(pv->completedCount(), 1) << "the new game counts from zero";
}

TEST_F(WordGamesPageTest, AdventureTapsDuringARestartsLoadBelongToNoGame)
{
    answerWords(someWords(8));
    WordGamesPage *hubPage = openHub();
    pickBook(0);
    auto *adventure = openGame<AdventureGamePage>(hubPage, GameType::adventure);
    ASSERT_TRUE(pump([&] { return adventure->controller()->currentWord().has_value(); }));
    AdventureGameController *a = adventure->controller();
    a->hero->hp.set(5); // one more hit ends the game
    const int scoreBefore = a->score();

    // Set after the first load, so it slows only the restart's request. The delay is long enough
    // to keep the words outstanding during the taps and the 600 ms of clock time below.
    server->on(
        "POST", QStringLiteral("/api/learning/words"), Response::json(wordsEnvelope(someWords(8))).withDelay(1500));
    click(adventure->findChild<QWidget *>(QStringLiteral("adventureRestart")));
    settle(2);
    ASSERT_TRUE(a->isLoadingWords());
    // The old turn's buttons are still on screen: a wrong and a right tap while the words load.
    for (int i = 0; i < 4; ++i)
        if (i != a->correctIndex()) {
            click(adventure->optionButtons()[i]);
            break;
        }
    click(adventure->optionButtons()[a->correctIndex()]);
    for (int i = 0; i < 30; ++i) {
        clock->clock.advance(20);
        testsupport::spinEvents(0);
    }
    EXPECT_EQ(a->hero->hp(), 5) << "no hit against the old monster";
    EXPECT_EQ(a->score(), scoreBefore);
    EXPECT_FALSE(a->isGameOver());
    EXPECT_FALSE(window->modalLayer()->hasOpen()) << "no \"游戏结束\" while the new game starts";

    // The health, level and dialog count are read only after the load, when the new game has
    // replaced the old one's values.
    ASSERT_TRUE(pump([&] { return !a->isLoadingWords(); }));
    settle();
    EXPECT_EQ(a->hero->hp(), AdventureGameController::heroHp);
    EXPECT_EQ(a->level(), 1);
    EXPECT_EQ(a->dialogsShown(), 0);
    click(adventure->optionButtons()[a->correctIndex()]);
    settle(15);
    // Exactly one right answer's worth at level 1. Points from the taps made during the load would
    // show up as a higher score.
    EXPECT_EQ(a->score(), AdventureGameController::rightAnswerDamage(1)) << "the new game takes taps";
}

TEST_F(WordGamesPageTest, TheCrosswordTakesThePhysicalKeyboardAsItsOnScreenKeys)
{
    answerWords(someWords(8));
    WordGamesPage *hubPage = openHub();
    pickBook(0);
    auto *crossword = openGame<CrosswordGamePage>(hubPage, GameType::crossword);
    CrosswordGameController *c = crossword->controller();
    ASSERT_TRUE(pump([&] { return !c->grid().isEmpty() && !c->placedWords.isEmpty(); }));
    settle();
    const CrosswordWordInfo first = c->placedWords()[0];
    // The centre is given in the grid view's own coordinates, which are also what the click on
    // that view expects.
    const QPointF at = crossword->gridView()->cellCentre(first.row, first.col);
    QTest::mouseClick(crossword->gridView(), Qt::LeftButton, {}, at.toPoint());
    settle(2);
    // Two words can cross in the clicked cell, so the selection is read back instead of assuming
    // that it is word 0.
    const int selected = c->selectedWordIndex();
    ASSERT_GE(selected, 0);
    const CrosswordWordInfo word = c->placedWords()[selected];
    const QString answer = word.cleanWord();
    // Input of the i-th cell of the selected word. An across word moves along the columns, a down
    // word along the rows: one going down from row 2, column 3 has its second cell at row 3,
    // column 3.
    auto cellInput = [&](int i) {
        const int r = word.isAcross ? word.row : word.row + i;
        const int col = word.isAcross ? word.col + i : word.col;
        return c->grid()[r][col].input;
    };
    QWidget *focused = QApplication::focusWidget();
    ASSERT_EQ(focused, crossword) << "the page holds the keyboard focus";

    // Latin letters and digits are no keys of the board; a lower-case Cyrillic letter is.
    typeText(focused, QStringLiteral("a1"));
    EXPECT_TRUE(cellInput(0).isEmpty());
    typeText(focused, answer.left(1).toLower());
    // The board stores capitals whatever case was typed, hence the comparison with the upper-case
    // letter.
    EXPECT_EQ(cellInput(0), answer.left(1).toUpper());
    // A letter is accepted whether or not it fits the word, which gives Backspace something to
    // remove. The deletion also returns the input position to the second cell, where the rest of
    // the answer starts.
    typeText(focused, QStringLiteral("Ъ"));
    EXPECT_EQ(cellInput(1), QStringLiteral("Ъ"));
    QTest::keyClick(focused, Qt::Key_Backspace);
    EXPECT_TRUE(cellInput(1).isEmpty()) << "Backspace does what \"删除\" does";
    typeText(focused, answer.mid(1).toLower());
    EXPECT_TRUE(c->placedWords()[selected].isSolved);
    EXPECT_EQ(crossword->badgeText(), QStringLiteral("得分: 10"));
}

TEST_F(WordGamesPageTest, MatchPairsTakesItsColumnsFromTheWindowAndShadowsTurnedCards)
{
    answerWords(someWords(12));
    WordGamesPage *hubPage = openHub(700);
    pickBook(0);
    auto *match = openGame<MatchPairsGamePage>(hubPage, GameType::matchPairs);
    auto *mv = static_cast<MatchPairsGamePage::_MatchPairsGameWidget *>(match->gameView());
    // Counts the distinct left edges of the card widgets, which is the number of columns really
    // laid out, independent of what columns() reports.
    auto shownColumns = [&] {
        QSet<int> xs;
        for (QWidget *c : mv->cardWidgets())
            xs.insert(c->x());
        return int(xs.size());
    };
    // The pair 601 and 600 pins the limit: four columns above 600, three at 600 and below. 1400
    // shows that a wider window gets no fifth column.
    const struct {
        int width;
        int columns;
    } widths[] = { { 700, 4 }, { 601, 4 }, { 600, 3 }, { 500, 3 }, { 1400, 4 } };
    for (const auto &w : widths) {
        window->resize(w.width, 860);
        settle();
        EXPECT_EQ(mv->columns(), w.columns) << w.width;
        EXPECT_EQ(shownColumns(), w.columns) << w.width;
    }
    // A board given less room than a wide window still follows the window.
    window->resize(700, 860);
    settle();
    // 560 lies on the three-column side of the limit while the window is still 700 wide, so a
    // board that went by its own width would fall to three.
    mv->setMaximumWidth(560);
    settle();
    ASSERT_LE(mv->width(), 560);
    EXPECT_EQ(mv->columns(), 4);
    // QWIDGETSIZE_MAX is Qt's value for no limit, so the rest of the test runs on the normal
    // layout again.
    mv->setMaximumWidth(QWIDGETSIZE_MAX);
    settle();

    // The turned and the matched cards cast a soft shadow of their colour; a face-down one none.
    const auto cards = mv->cards();
    // Three cards are needed: a word, its own translation and one outside that pair, which stays
    // face down for comparison.
    int word = -1, translation = -1, other = -1;
    for (int i = 0; i < cards.size() && (translation < 0 || other < 0); ++i) {
        if (word < 0 && cards[i].isWord)
            word = i;
    }
    // Uses the word found above, so it has to run second. With cards word A, translation B,
    // translation A, the word is 0, the other card 1 and the translation 2.
    for (int i = 0; i < cards.size(); ++i) {
        if (!cards[i].isWord && cards[i].pairId == cards[word].pairId)
            translation = i;
        else if (i != word && other < 0)
            other = i;
    }
    ASSERT_GE(translation, 0);
    ASSERT_GE(other, 0);
    EXPECT_EQ(mv->cardLook(other).shadow.alpha(), 0);
    // Reads the window's colour 3 pixels under the middle of a card's lower edge, where a shadow
    // would fall. The grabbed image is in device pixels, so the point is scaled: at ratio 2, (100,
    // 50) is read at (200, 100).
    auto belowCard = [&](int index) {
        QWidget *card = mv->cardWidgets()[index];
        const QImage shot = window->grab().toImage();
        const QPoint p = card->mapTo(window.get(), QPoint(card->width() / 2, card->height() + 3));
        return shot.pixelColor(p * shot.devicePixelRatio());
    };
    // Taken before the card is turned, as the reference for both the selected and the matched
    // colour.
    const QColor plainGap = belowCard(word);
    click(mv->cardWidgets()[word]);
    ASSERT_TRUE(pump([&] { return mv->cardLook(word).borderWidth == 2 && !mv->cardBlending(word); }));
    EXPECT_TRUE(sameColour(QColor(mv->cardLook(word).shadow.rgb()), DesignTokens::primary()));
    EXPECT_GT(mv->cardLook(word).shadow.alpha(), 0);
    const QColor selectedGap = belowCard(word);
    EXPECT_FALSE(sameColour(selectedGap, plainGap)) << "the shadow shows in the gap under the card";
    // Compares blue minus red instead of blue alone, because a shadow also darkens the gap. The
    // difference shows the tint, and the green check below works the same way.
    EXPECT_GT(selectedGap.blue() - selectedGap.red(), plainGap.blue() - plainGap.red()) << "tinted with the primary";
    shot(QStringLiteral("match_pairs_selected_700_light"));
    click(mv->cardWidgets()[translation]);
    // Both cards of the pair turn green; the gap is read once the second one has, its blend (on
    // Qt's animation clock) at its end: part way its shadow may still be too faint to show.
    ASSERT_TRUE(pump([&] {
        return sameColour(QColor(mv->cardLook(word).shadow.rgb()), WordGamesStyle::green())
            && sameColour(QColor(mv->cardLook(translation).shadow.rgb()), WordGamesStyle::green())
            && !mv->cardBlending(word) && !mv->cardBlending(translation);
    }));
    EXPECT_GT(mv->cardLook(translation).shadow.alpha(), 0);
    const QColor matchedGap = belowCard(translation);
    EXPECT_GT(matchedGap.green() - matchedGap.red(), plainGap.green() - plainGap.red()) << "tinted green";
    shot(QStringLiteral("match_pairs_matched_700_light"));
}

namespace {

/// A key as the window's keyboard focus receives it.
void press(QWidget *window, Qt::Key key, const QString &text = {})
{
    // Falls back to the window itself when no widget in it holds the focus, so a key press still
    // has a receiver.
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    // sendEvent delivers the key before it returns, so callers can check most effects on the next
    // line. The text travels with the event, which lets tests send Cyrillic letters with
    // Key_unknown as the key.
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

} // namespace

TEST_F(WordGamesPageTest, TheGamesTakeTheirKeysAndEveryGameAsksBeforeItIsLeft)
{
    answerWords(someWords(8));
    WordGamesPage *hubPage = openHub();
    pickBook(0);

    // 单词找茬: a digit or a letter picks that row; the clock stands while leaving is asked.
    auto *spot = openGame<WordSpotGamePage>(hubPage, GameType::wordSpot);
    auto *sv = static_cast<WordSpotGamePage::_WordSpotGameWidget *>(spot->gameView());
    ASSERT_TRUE(sv && sv->currentQuestion());
    // Qt's digit keys are numbered in sequence, so adding the row's index gives its key: index 2
    // becomes Key_3.
    press(window.get(), Qt::Key(Qt::Key_1 + sv->currentQuestion()->wrongIndices.first()));
    EXPECT_EQ(sv->answeredCount(), 1);
    EXPECT_EQ(sv->correctCount(), 1);
    clock->clock.advance(WordSpotGamePage::_WordSpotGameWidget::answerPauseMs);
    settle();
    // The letter keys work the same way from A: index 1 gives Key_B, sent with the lower-case text
    // "b" to show that no Shift is needed.
    const QChar letter(u'A' + sv->currentQuestion()->wrongIndices.first());
    press(window.get(), Qt::Key(Qt::Key_A + sv->currentQuestion()->wrongIndices.first()), QString(letter).toLower());
    EXPECT_EQ(sv->answeredCount(), 2);
    press(window.get(), Qt::Key_5);
    EXPECT_EQ(sv->answeredCount(), 2) << "no fifth row";
    // Lets the answer pause run out and puts some seconds on the timer, so that a stopped clock
    // can be told from one that was reset.
    clock->clock.advance(4000);
    settle();
    const QString before = spot->chipTexts().last();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitDialog(QStringLiteral("确认退出")));
    for (int second = 0; second < 5; ++second) {
        clock->clock.advance(1000);
        settle(2);
    }
    EXPECT_EQ(spot->chipTexts().last(), before) << "the clock stands while the dialog is open";
    click(dialogButton(QStringLiteral("取消")));
    settle();
    clock->clock.advance(1000);
    settle(2);
    // Takes the seconds after the colon, so "00:04" gives 4. Slightly more than a second passes
    // after the cancel, hence the tolerance of one; if the five seconds under the dialog had
    // counted, the result would be far outside it.
    const int shown = before.section(u':', 1).toInt();
    EXPECT_NEAR(spot->chipTexts().last().section(u':', 1).toInt(), shown + 1, 1) << "and goes on from there";
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitDialog(QStringLiteral("确认退出")));
    click(dialogButton(QStringLiteral("确认退出")));
    ASSERT_TRUE(pump([&] { return currentPage<WordGamesPage>() != nullptr; }));

    // 单词拼图: typed letters place their tiles, Backspace takes the last one back.
    auto *puzzle = openGame<PuzzleGamePage>(hubPage, GameType::puzzle);
    auto *pv = static_cast<PuzzleGamePage::_PuzzleGameWidget *>(puzzle->gameView());
    ASSERT_TRUE(pv && pv->currentWord());
    const QString word = pv->currentWord()->word;
    // A capital is typed on purpose: it must find the tile all the same, and the letter placed is
    // the one from the word.
    press(window.get(), Qt::Key_unknown, word.left(1).toUpper());
    EXPECT_EQ(pv->selectedLetters(), QStringList{ word.left(1) });
    press(window.get(), Qt::Key_Backspace);
    EXPECT_TRUE(pv->selectedLetters().isEmpty());
    for (const QChar c : word)
        press(window.get(), Qt::Key_unknown, QString(c));
    EXPECT_EQ(pv->completedCount(), 1) << "the word typed out is solved";
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitDialog(QStringLiteral("确认退出")));
    click(dialogButton(QStringLiteral("确认退出")));
    ASSERT_TRUE(pump([&] { return currentPage<WordGamesPage>() != nullptr; }));

    // 俄语大冒险: a digit answers with that option.
    auto *adventure = openGame<AdventureGamePage>(hubPage, GameType::adventure);
    ASSERT_TRUE(pump([&] { return adventure->controller()->currentWord().has_value(); }));
    AdventureGameController *a = adventure->controller();
    press(window.get(), Qt::Key(Qt::Key_1 + a->correctIndex()));
    settle(30);
    EXPECT_GT(a->score(), 0);
    // The adventure is left directly, without a dialog to confirm.
    nav().back();
    ASSERT_TRUE(pump([&] { return currentPage<WordGamesPage>() != nullptr; }));

    // 填词游戏: its back asks first, like the others.
    auto *crossword = openGame<CrosswordGamePage>(hubPage, GameType::crossword);
    ASSERT_TRUE(pump([&] { return !crossword->controller()->grid().isEmpty(); }));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitDialog(QStringLiteral("确认退出")));
    click(dialogButton(QStringLiteral("取消")));
    settle();
    EXPECT_EQ(currentPage<CrosswordGamePage>(), crossword) << "the game and its score stay";
    QTest::keyClick(window.get(), Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(waitDialog(QStringLiteral("确认退出")));
    click(dialogButton(QStringLiteral("确认退出")));
    ASSERT_TRUE(pump([&] { return currentPage<WordGamesPage>() != nullptr; }));
}

// Enter takes the step each game has after an answer, and the way on of its dialogs.
TEST_F(WordGamesPageTest, EnterGoesOnAfterAnAnswerAndTakesTheDialogsWayOn)
{
    answerWords(someWords(8));
    WordGamesPage *hubPage = openHub();
    pickBook(0);

    // 单词找茬: Enter before an answer does nothing; after one it goes on at once, and the pause
    // that was running moves nothing further.
    auto *spot = openGame<WordSpotGamePage>(hubPage, GameType::wordSpot);
    auto *sv = static_cast<WordSpotGamePage::_WordSpotGameWidget *>(spot->gameView());
    ASSERT_TRUE(sv && sv->currentQuestion());
    press(window.get(), Qt::Key_Return);
    EXPECT_EQ(sv->answeredCount(), 0);
    EXPECT_EQ(sv->currentQuestionIndex(), 0);
    // Row 1 may be right or wrong; the Enter that follows needs only an answered question.
    press(window.get(), Qt::Key_1);
    ASSERT_EQ(sv->answeredCount(), 1);
    press(window.get(), Qt::Key_Return);
    EXPECT_EQ(sv->currentQuestionIndex(), 1);
    EXPECT_FALSE(sv->isAnswered());
    // Runs past the end of the pause that Enter cut short. A timer still alive from it would move
    // the index on to 2.
    clock->clock.advance(WordSpotGamePage::_WordSpotGameWidget::answerPauseMs + 100);
    settle();
    EXPECT_EQ(sv->currentQuestionIndex(), 1) << "the next question waits for its own answer";
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitDialog(QStringLiteral("确认退出")));
    press(window.get(), Qt::Key_Return);
    ASSERT_TRUE(pump([&] { return currentPage<WordGamesPage>() != nullptr; })) << "Enter confirms the exit";

    // 单词拼图: Enter goes on to the next word after a solved one; after the last word, Enter
    // takes "再来一局" of the completion dialog.
    auto *puzzle = openGame<PuzzleGamePage>(hubPage, GameType::puzzle);
    auto *pv = static_cast<PuzzleGamePage::_PuzzleGameWidget *>(puzzle->gameView());
    ASSERT_TRUE(pv && pv->currentWord());
    const int words = int(hub().gameWords.size());
    for (int w = 0; w < words; ++w) {
        SCOPED_TRACE(w);
        ASSERT_TRUE(pv->currentWord());
        EXPECT_EQ(pv->currentWordIndex(), w);
        for (const QChar c : pv->currentWord()->word)
            press(window.get(), Qt::Key_unknown, QString(c));
        ASSERT_EQ(pv->completedCount(), w + 1);
        // Ends the feedback pause early. After the last word the same key leads to the completion
        // dialog, which is why the loop needs no special case.
        press(window.get(), Qt::Key_Return);
    }
    ASSERT_TRUE(waitDialog(QStringLiteral("再来一局")));
    press(window.get(), Qt::Key_Return);
    // The closed dialog alone would not prove a restart, so the count must be back at zero as
    // well.
    ASSERT_TRUE(pump([&] { return !window->modalLayer()->hasOpen() && pv->completedCount() == 0; }))
        << "the same words again";
    EXPECT_EQ(pv->currentWordIndex(), 0);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitDialog(QStringLiteral("确认退出")));
    click(dialogButton(QStringLiteral("确认退出")));
    ASSERT_TRUE(pump([&] { return currentPage<WordGamesPage>() != nullptr; }));

    // 俄语大冒险: Enter takes "重试" of the end dialog.
    auto *adventure = openGame<AdventureGamePage>(hubPage, GameType::adventure);
    ASSERT_TRUE(pump([&] { return adventure->controller()->currentWord().has_value(); }));
    AdventureGameController *a = adventure->controller();
    a->hero->hp.set(5);
    // The option after the right one, wrapping round: with the right answer at 3 this is (3 + 1) %
    // 4 = 0, so it is wrong in every case.
    press(window.get(), Qt::Key(Qt::Key_1 + (a->correctIndex() + 1) % 4));
    ASSERT_TRUE(waitDialog(QStringLiteral("重试")));
    press(window.get(), Qt::Key_Return);
    ASSERT_TRUE(pump([&] { return !window->modalLayer()->hasOpen() && !a->isGameOver(); }));
    nav().back();
    ASSERT_TRUE(pump([&] { return currentPage<WordGamesPage>() != nullptr; }));

    // 填词游戏: Enter moves on to the next word not yet solved, and takes "下一关" at the end.
    auto *crossword = openGame<CrosswordGamePage>(hubPage, GameType::crossword);
    ASSERT_TRUE(pump([&] { return !crossword->controller()->grid().isEmpty(); }));
    CrosswordGameController *c = crossword->controller();
    // The steps below need a solved word 0, an open word 1 and a last word that is neither of
    // them.
    ASSERT_GE(c->placedWords.size(), 3);
    c->selectWord(0);
    const QString first = c->placedWords()[0].cleanWord();
    for (const QChar letter : first)
        press(window.get(), Qt::Key_unknown, QString(letter).toLower());
    ASSERT_TRUE(c->placedWords()[0].isSolved);
    press(window.get(), Qt::Key_Return);
    EXPECT_EQ(c->selectedWordIndex(), 1);
    // Starts from the last word so that Enter has to wrap. Word 0 is already solved, so the search
    // must go past it and stop at 1.
    c->selectWord(int(c->placedWords.size()) - 1);
    press(window.get(), Qt::Key_Return);
    EXPECT_EQ(c->selectedWordIndex(), 1) << "round to the start, past the solved word";
    const auto allSolved = [c] {
        return std::all_of(c->placedWords().begin(), c->placedWords().end(),
            [](const CrosswordWordInfo &word) { return word.isSolved; });
    };
    // The limit of 20 turns ends the loop if the selection ever stops moving, where waiting for
    // allSolved() alone would hang the test.
    for (int turn = 0; turn < 20 && !allSolved(); ++turn) {
        const int w = c->selectedWordIndex();
        ASSERT_FALSE(c->placedWords()[w].isSolved) << "Enter left a solved word for an open one";
        const QString letters = c->placedWords()[w].cleanWord();
        const auto cells = c->cellsOf(w);
        // Solving one word can fill cells of others, so only the empty cells are typed, with the
        // letter that belongs to each position.
        for (int i = 0; i < cells.size(); ++i)
            if (c->grid()[cells[i].first][cells[i].second].input.isEmpty())
                press(window.get(), Qt::Key_unknown, QString(letters[i]));
        ASSERT_TRUE(c->placedWords()[w].isSolved);
        // No Enter after the last word: the dialog is on its way by then, and the key could take
        // "下一关" before the score is read.
        if (!allSolved())
            press(window.get(), Qt::Key_Return);
    }
    ASSERT_TRUE(waitDialog(QStringLiteral("下一关")));
    // Remembered before going on, because the next puzzle has to continue with these points and
    // not start again at 0.
    const int score = c->score();
    server->clearRequests();
    press(window.get(), Qt::Key_Return);
    ASSERT_TRUE(pump([&] { return wordRequests() == 1 && !window->modalLayer()->hasOpen(); }));
    EXPECT_EQ(c->score(), score) << "the next puzzle keeps the score";
}
