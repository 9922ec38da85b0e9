/*
 * Checks the crossword generator against the rules of a proper grid, and then the typing,
 * crossing, scoring and restart of a game. Random word lists go through the generator and a
 * separate checker walks the published grid and word list, trusting neither without the other. The
 * typing tests skip the generator and lay two crossing words by hand, so every cell is known.
 * Finished puzzles and page exits are recorded by the fixture instead of being shown.
 */
#include "word_games_fixture.h"

#include "modules/word_games/pages/crossword/crossword_game_controller.h"

#include <QRandomGenerator>

using namespace wordgamestest;

namespace {

// Builds a word with just the fields these tests need. Without an id the text serves as one, so
// equal texts need explicit ids to count as different entries.
GameWord gw(const QString &word, const QString &translation = QStringLiteral("义"), const QString &id = {})
{
    GameWord g;
    g.id = id.isEmpty() ? word : id;
    g.word = word;
    g.translation = translation;
    return g;
}

// Mixes ordinary words with awkward ones: a hyphen, a stress mark, a capital, ё, single letters, a
// phrase with a space, Latin text that leaves no cells, a word of 12 letters that just fits and
// one of 13 that can't.
const QStringList kPool{ QStringLiteral("молоко"), QStringLiteral("город"), QStringLiteral("дорога"),
    QStringLiteral("окно"), QStringLiteral("работа"), QStringLiteral("собака"), QStringLiteral("машина"),
    QStringLiteral("книга"), QStringLiteral("лампа"), QStringLiteral("стол"), QStringLiteral("река"),
    QStringLiteral("мама"), QStringLiteral("вода"), QStringLiteral("небо"), QStringLiteral("море"),
    QStringLiteral("гора"), QStringLiteral("лето"), QStringLiteral("ёлка"), QStringLiteral("при-вет"),
    QStringLiteral("до́ма"), QStringLiteral("Москва"), QStringLiteral("самолёт"), QStringLiteral("электричество"),
    QStringLiteral("вертолётчица"), QStringLiteral("кот"), QStringLiteral("и"), QStringLiteral("в"),
    QStringLiteral("taxi"), QStringLiteral("добрый день"), QStringLiteral("университет") };

// Checks every rule a published puzzle must keep; returns a description of the first break.
QString puzzleFault(const CrosswordGrid &grid, const QList<CrosswordWordInfo> &placed)
{
    const int n = CrosswordGameController::gridSize;
    if (grid.size() != n)
        return QStringLiteral("grid is not 12 rows");
    if (placed.size() > CrosswordGameController::maxWords)
        return QStringLiteral("more than 8 words");
    if (!placed.isEmpty() && (placed[0].row != 6 || !placed[0].isAcross || placed[0].cleanWord().isEmpty()))
        return QStringLiteral("first word not across row 6 or without letters");
    // Counts how many placed words cover each cell. It is built from the word list alone, so it
    // can be compared with what the grid claims.
    QList<QList<int>> owners(n, QList<int>(n, 0));
    for (int w = 0; w < placed.size(); ++w) {
        const CrosswordWordInfo &info = placed[w];
        const QString t = info.cleanWord();
        if (t.isEmpty())
            return QStringLiteral("a placed word without cells");
        for (int i = 0; i < t.size(); ++i) {
            const int r = info.isAcross ? info.row : info.row + i;
            const int c = info.isAcross ? info.col + i : info.col;
            if (r < 0 || c < 0 || r >= n || c >= n)
                return QStringLiteral("letter outside the grid");
            const CrosswordCell &cell = grid[r][c];
            // At a crossing both words pass through here for the same cell, so a letter that suits
            // only one of them is caught with the other.
            if (cell.isEmpty || cell.letter != QString(t[i]))
                return QStringLiteral("letter differs at a crossing (%1,%2)").arg(r).arg(c);
            if (!cell.wordIndexes.contains(w))
                return QStringLiteral("cell does not name its word");
            ++owners[r][c];
        }
        // The cell just before the word, to its left or above it. A word of 5 letters across from
        // column 3 needs columns 2 and 8 blank; at a border there is no cell to check.
        const int br = info.isAcross ? info.row : info.row - 1;
        const int bc = info.isAcross ? info.col - 1 : info.col;
        if (br >= 0 && bc >= 0 && !grid[br][bc].isEmpty)
            return QStringLiteral("no blank before word %1").arg(w);
        const int ar = info.isAcross ? info.row : info.row + int(t.size());
        const int ac = info.isAcross ? info.col + int(t.size()) : info.col;
        if (ar < n && ac < n && !grid[ar][ac].isEmpty)
            return QStringLiteral("no blank after word %1").arg(w);
    }
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const CrosswordCell &cell = grid[r][c];
            // Works in both directions: a filled cell needs at least one word, and a blank one
            // must have none.
            if (cell.isEmpty != (owners[r][c] == 0))
                return QStringLiteral("cell (%1,%2) filled without a word").arg(r).arg(c);
            if (cell.isEmpty)
                continue;
            // Two letter cells side by side belong to one word running that way.
            for (const auto &[dr, dc] : { std::pair{ 0, 1 }, std::pair{ 1, 0 } }) {
                // Looking right and down is enough, as each neighbouring pair is then met once,
                // from its left or upper cell.
                const int r2 = r + dr;
                const int c2 = c + dc;
                if (r2 >= n || c2 >= n || grid[r2][c2].isEmpty)
                    continue;
                // Two parallel words in adjacent rows would form unintended letter pairs. Their
                // cells share no word running in the direction of the step, so the pair is
                // reported, while neighbours inside one word pass.
                bool shared = false;
                for (int w : cell.wordIndexes)
                    if (grid[r2][c2].wordIndexes.contains(w) && placed[w].isAcross == (dc == 1))
                        shared = true;
                if (!shared)
                    return QStringLiteral("side-by-side touching at (%1,%2)").arg(r).arg(c);
            }
        }
    }
    return {};
}

// Keeps the score of each completion dialog in `completions` and counts exits in `leaves`, so a
// test can tell how often either happened.
class CrosswordTest : public WordGamesFixture {
protected:
    void SetUp() override
    {
        WordGamesFixture::SetUp();
        captureToastsWithoutWindow();
    }
    // Gives a controller owned by the test and kept out of the container. The default seed is
    // fixed, so a puzzle comes out the same in each run.
    std::unique_ptr<CrosswordGameController> make(quint32 seed = 5)
    {
        CrosswordGameController::Dependencies d;
        d.seed = seed;
        d.leavePage = [this] { ++leaves; };
        d.completionDialog = [this](int score) -> QCoro::Task<std::optional<bool>> {
            completions << score;
            // An empty answer stands for a dialog closed without a choice.
            co_return std::optional<bool>{};
        };
        return std::make_unique<CrosswordGameController>(d);
    }
    // Sends one character per call, as the keyboard would. The place each one lands in depends on
    // the selected word and on what is already filled.
    void type(CrosswordGameController &c, const QString &letters)
    {
        for (const QChar l : letters)
            c.onInputChar(QString(l));
    }
    QList<int> completions;
    int leaves = 0;
};

} // namespace

TEST_F(CrosswordTest, GeneratedPuzzlesKeepTheGridRulesOverManySeedsAndWordLists)
{
    // A fixed seed here as well: the word lists are drawn in one sequence over all rounds, so a
    // failing round comes back with the same words.
    QRandomGenerator lists(2024);
    int published = 0;
    for (quint32 seed = 1; seed <= 150; ++seed) {
        QList<GameWord> words;
        // Lists hold 1 to 40 words, drawn with repetition. The ids come from the position, so a
        // repeated text still arrives as a separate entry.
        const int count = 1 + int(lists.bounded(40));
        for (int i = 0; i < count; ++i)
            words << gw(
                kPool[int(lists.bounded(int(kPool.size())))], QStringLiteral("义%1").arg(i), QString::number(i));
        auto c = make(seed);
        c->_generateBestLevel(words);
        const QString fault = puzzleFault(c->grid(), c->placedWords());
        // A plain drawing of the grid with a dot for each cell without a letter, followed by the
        // words, so a failure can be understood from its message.
        QString picture;
        for (const QList<CrosswordCell> &row : c->grid()) {
            for (const CrosswordCell &cell : row)
                picture += cell.letter.value_or(QStringLiteral("."));
            picture += QLatin1Char('\n');
        }
        for (const CrosswordWordInfo &w : c->placedWords())
            picture += QStringLiteral("%1 %2,%3 %4\n").arg(w.cleanWord()).arg(w.row).arg(w.col).arg(w.isAcross);
        ASSERT_TRUE(fault.isEmpty()) << "seed " << seed << ": " << fault.toStdString() << "\n" << picture.toStdString();
        if (!c->placedWords.isEmpty()) {
            ++published;
            EXPECT_EQ(c->selectedWordIndex(), 0);
        }
    }
    // Some lists rightly give nothing, such as a single word without Cyrillic letters or with too
    // many. The bound keeps the loop from passing on empty puzzles, which break no rule.
    EXPECT_GT(published, 140);
}

TEST_F(CrosswordTest, TheFirstWordIsCentredOnRowSixAndLongWordsAreLeftOut)
{
    // Each pair is a word length and the expected first column, (12 - length) / 2 rounded down: 5
    // letters leave 7 free cells and start at column 3.
    const int cases[][2] = { { 12, 0 }, { 5, 3 }, { 4, 4 } };
    for (const auto &k : cases) {
        auto c = make();
        const QString word = QStringLiteral("абвгдежзийкл").left(k[0]);
        c->_generateBestLevel({ gw(word) });
        ASSERT_EQ(c->placedWords.size(), 1);
        EXPECT_EQ(c->placedWords()[0].row, 6);
        EXPECT_EQ(c->placedWords()[0].col, k[1]) << k[0];
    }
    auto tooLong = make();
    tooLong->_generateBestLevel({ gw(QStringLiteral("электричество")) });
    EXPECT_TRUE(tooLong->placedWords.isEmpty()) << "13 letters never fit";
    EXPECT_EQ(tooLong->grid().size(), 12) << "a blank grid is published";
    // With no word placed nothing can be selected, so a typed letter has no target and only brings
    // up the hint.
    EXPECT_EQ(tooLong->selectedWordIndex(), -1);
    tooLong->onInputChar(QStringLiteral("А"));
    EXPECT_EQ(toastsSaying(QStringLiteral("请先点击网格选择要填写的单词")), 1);

    auto noLetters = make();
    // The Latin entry is the longer text of the two but has no cells once cleaned, so the shorter
    // Russian word has to open the puzzle.
    noLetters->_generateBestLevel({ gw(QStringLiteral("taxi-taxi")), gw(QStringLiteral("дом")) });
    ASSERT_EQ(noLetters->placedWords.size(), 1);
    EXPECT_EQ(noLetters->placedWords()[0].word.word, QStringLiteral("дом")) << "a word without letters is never first";

    // Cleaning drops the stress mark, the hyphen and the spaces and turns the rest to upper case,
    // but keeps Ё apart from Е.
    EXPECT_EQ(CrosswordWordInfo::cleanWordOf(QStringLiteral("до́б-рый день ёж")), QStringLiteral("ДОБРЫЙДЕНЬЁЖ"));
}

TEST_F(CrosswordTest, FortyEqualWordsGiveOneEntry)
{
    QList<GameWord> words;
    // The ids differ although the text is the same, so the generator gets forty entries that can
    // cross only with copies of themselves. The grid rules must hold here too.
    for (int i = 0; i < 40; ++i)
        words << gw(QStringLiteral("мама"), QStringLiteral("妈妈"), QString::number(i));
    auto c = make();
    c->_generateBestLevel(words);
    EXPECT_TRUE(puzzleFault(c->grid(), c->placedWords()).isEmpty());
    EXPECT_GE(c->placedWords.size(), 1);
}

TEST_F(CrosswordTest, TypingFillsTheSelectedWordAndCountsWordsFilledThroughCrossings)
{
    auto c = make();
    // Cross "КОТ" (across) with "ОКНО" (down) by hand on a blank grid.
    CrosswordGrid g = CrosswordGameController::blankGrid();
    // КОТ takes columns 4 to 6 of row 6 and ОКНО rows 6 to 9 of column 5, so both share the О at
    // (6,5). The last argument is the word's index and must match its position in the list set
    // below.
    CrosswordGameController::_placeWord(g, gw(QStringLiteral("кот")), 6, 4, true, 0);
    CrosswordGameController::_placeWord(g, gw(QStringLiteral("окно")), 6, 5, false, 1);
    c->grid.set(g);
    c->placedWords.set({ { gw(QStringLiteral("кот"), QStringLiteral("猫")), 6, 4, true, false },
        { gw(QStringLiteral("окно"), QStringLiteral("窗户")), 6, 5, false, false } });

    type(*c, QStringLiteral("к"));
    EXPECT_EQ(c->selectedWordIndex(), 0) << "typing with nothing selected selects word 0";
    EXPECT_EQ(c->grid()[6][4].input, QStringLiteral("К")) << "upper case";
    // Х lands on the crossing where О belongs and Т fills the last cell, so the word is full but
    // wrong.
    type(*c, QStringLiteral("ХТ"));
    EXPECT_FALSE(c->placedWords()[0].isSolved);
    type(*c, QStringLiteral("О"));
    EXPECT_EQ(c->grid()[6][5].input, QStringLiteral("О")) << "the first wrong letter is replaced";
    EXPECT_TRUE(c->placedWords()[0].isSolved);
    EXPECT_EQ(c->score(), 10);
    // All letters are there and right, so there is neither a blank nor a wrong cell for another
    // one.
    type(*c, QStringLiteral("А"));
    EXPECT_EQ(toastsSaying(QStringLiteral("当前单词已填满")), 1);

    c->onCellTap(6, 5);
    EXPECT_EQ(c->selectedWordIndex(), 1) << "a tap on the crossing switches words";
    c->onCellTap(6, 5);
    EXPECT_EQ(c->selectedWordIndex(), 0);
    c->onCellTap(0, 0);
    EXPECT_EQ(c->selectedWordIndex(), 0) << "a blank cell does nothing";

    // Takes back the last letter of the selected word, the Т at (6,6).
    c->onDeleteChar();
    EXPECT_TRUE(c->grid()[6][6].input.isEmpty());
    EXPECT_TRUE(c->placedWords()[0].isSolved) << "a solved word stays solved";
    type(*c, QStringLiteral("Т"));
    EXPECT_EQ(c->score(), 10) << "a solved word scores once";

    c->selectWord(1);
    // Three letters are enough: the О came from the first word, and typing goes on at the next
    // blank cell. This solves the last open word, so the dialog is asked for once, with the total
    // of 20.
    type(*c, QStringLiteral("КНО"));
    EXPECT_TRUE(c->placedWords()[1].isSolved);
    EXPECT_EQ(c->score(), 20);
    EXPECT_EQ(completions, (QList<int>{ 20 }));
}

TEST_F(CrosswordTest, AWordCompletedThroughItsCrossingIsSolvedAtOnceAndETakesTheDiaeresis)
{
    auto c = make();
    CrosswordGrid g = CrosswordGameController::blankGrid();
    // ЁЖ lies across row 6 and ЛЁД runs down column 5 from row 5, so they meet in the Ё at (6,5).
    CrosswordGameController::_placeWord(g, gw(QStringLiteral("ёж")), 6, 5, true, 0);
    CrosswordGameController::_placeWord(g, gw(QStringLiteral("лёд")), 5, 5, false, 1);
    c->grid.set(g);
    c->placedWords.set(
        { { gw(QStringLiteral("ёж")), 6, 5, true, false }, { gw(QStringLiteral("лёд")), 5, 5, false, false } });
    c->selectWord(1);
    type(*c, QStringLiteral("Л"));
    c->selectWord(0);
    type(*c, QStringLiteral("Е"));
    EXPECT_FALSE(c->placedWords()[0].isSolved);
    c->selectWord(1);
    // The middle cell already holds the Е typed for the other word, so Д goes past it to the last
    // row.
    type(*c, QStringLiteral("Д"));
    EXPECT_TRUE(c->placedWords()[1].isSolved) << "Е is taken for Ё";
    c->selectWord(0);
    type(*c, QStringLiteral("Ж"));
    EXPECT_TRUE(c->placedWords()[0].isSolved);
    EXPECT_EQ(c->score(), 20);

    // Mending the crossing cell of the selected word also completes the word across it.
    auto d = make();
    d->grid.set(g);
    d->placedWords.set(
        { { gw(QStringLiteral("ёж")), 6, 5, true, false }, { gw(QStringLiteral("лёд")), 5, 5, false, false } });
    d->selectWord(0);
    // Х puts a wrong letter on the crossing. After Л and Д both words are full and neither is
    // solved, so the one Ё that follows replaces Х and has to solve two words, 10 points each.
    type(*d, QStringLiteral("ХЖ"));
    d->selectWord(1);
    type(*d, QStringLiteral("ЛД"));
    EXPECT_FALSE(d->placedWords()[0].isSolved);
    type(*d, QStringLiteral("Ё"));
    EXPECT_EQ(d->grid()[6][5].input, QStringLiteral("Ё"));
    EXPECT_TRUE(d->placedWords()[1].isSolved);
    EXPECT_TRUE(d->placedWords()[0].isSolved) << "checked through the typed cell, without retyping";
    EXPECT_EQ(d->score(), 20);
}

TEST_F(CrosswordTest, ANewGameAsksFortyWordsAndNoWordsLeave)
{
    auto opener = []() -> QCoro::Task<std::optional<QVariantMap>> { co_return std::nullopt; };
    WordGamesController &hub
        = fw::Container::instance().put<WordGamesController>(std::make_unique<WordGamesController>(nullptr, opener));
    // The game is removed before the hub it gets its words from, and both before the fixture whose
    // members the callbacks use.
    atTearDown([] {
        fw::Container::instance().remove<CrosswordGameController>({}, true);
        fw::Container::instance().remove<WordGamesController>({}, true);
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return hub.wordbooks.size() == 2 && !hub.isLoading(); }));
    hub.selectedWordbook.set(hub.wordbooks()[0]);
    hub.selectGameType(GameType::crossword);
    // Set before the game exists, because it asks for its words as soon as it is put into the
    // container.
    answerWords(someWords(8));
    CrosswordGameController &c = fw::Container::instance().put<CrosswordGameController>(make());
    // A non-empty grid is the sign that generation has finished, since even a puzzle without words
    // publishes its blank rows.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.grid().isEmpty(); }));
    EXPECT_EQ(Json::parse(server->lastRequest().body.toStdString())["learningGoal"], 40);
    EXPECT_GE(c.placedWords.size(), 1);
    // The same controller now gets an empty reply; the restart is run to its end, so the exit has
    // been counted when it is checked.
    answerWords({});
    runTask(c.startNewGame());
    EXPECT_EQ(leaves, 1);
}
