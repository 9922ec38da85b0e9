#include "word_games_fixture.h"

#include "modules/study_plan/wordbook_selector_controller.h"

using namespace wordgamestest;

namespace {

class WordGamesControllerTest : public WordGamesFixture {
protected:
    // The base class goes first because it sets up the app and the fake server. The controller
    // sits in a shared container, so it is removed at teardown; otherwise the next test would find
    // it there.
    void SetUp() override
    {
        WordGamesFixture::SetUp();
        captureToastsWithoutWindow();
        atTearDown([] { fw::Container::instance().remove<WordGamesController>({}, true); });
    }

    /// The hub's controller whose selector answers `answer` (nothing: dismissed).
    WordGamesController &open(std::optional<QVariantMap> answer = std::nullopt)
    {
        // The answer must be in place before the controller exists, because the hub opens the
        // selector by itself once it is ready.
        selectorAnswer = std::move(answer);
        // The lambda reads the member when it runs, not when it is created, so choose() can change
        // the answer later. The counter lets a test check how often the selector was opened.
        auto opener = [this]() -> QCoro::Task<std::optional<QVariantMap>> {
            ++selectorOpened;
            co_return selectorAnswer;
        };
        WordGamesController &c = fw::Container::instance().put<WordGamesController>(
            std::make_unique<WordGamesController>(nullptr, opener));
        // The two books are those in kBooks, which the fixture serves. Waiting for them matters
        // because a choice is looked up in this list.
        EXPECT_TRUE(testsupport::waitUntil([&] { return c.wordbooks.size() == 2 && !c.isLoading(); }));
        // Gives the selector's automatic opening a chance to run, so that it cannot mix with a
        // choice the test makes next.
        testsupport::spinEvents(0);
        // The container owns the controller, so the reference is usable until the teardown step
        // removes it.
        return c;
    }
    static QVariantMap pick(const QString &bookId, std::optional<LearningMode> mode = std::nullopt,
        std::optional<DataSourceType> source = std::nullopt)
    {
        // The name is deliberately not the book's title, which shows whether the controller takes
        // the name from its own list. Mode and source are left out of the map when not given, so
        // the defaults can be tested.
        QVariantMap map{ { QStringLiteral("bookId"), bookId }, { QStringLiteral("bookName"), QStringLiteral("x") } };
        if (mode)
            map[QStringLiteral("learningMode")] = QVariant::fromValue(*mode);
        if (source)
            map[QStringLiteral("dataSource")] = QVariant::fromValue(*source);
        return map;
    }
    /// Chooses `bookId` with `mode` and `source` through the selector.
    void choose(WordGamesController &c, const QString &bookId, std::optional<LearningMode> mode = std::nullopt,
        std::optional<DataSourceType> source = std::nullopt)
    {
        selectorAnswer = pick(bookId, mode, source);
        // Waits for the selector's task to finish, so the choice has been applied or ignored when
        // this returns.
        runTask(c.openWordbookSelector());
    }
    Json lastWordsBody() const
    {
        // Needs at least one earlier request for words, as it reads the last one recorded.
        return Json::parse(server->requests("POST", QStringLiteral("/api/learning/words")).last().body.toStdString());
    }

    std::optional<QVariantMap> selectorAnswer;
    int selectorOpened = 0;
};

} // namespace

TEST_F(WordGamesControllerTest, TheSelectorOpensOnceTheHubShowsAndAChoiceNeedsABookOfTheList)
{
    WordGamesController &c = open(std::nullopt);
    EXPECT_EQ(selectorOpened, 1) << "no book chosen yet: the selector opens after the first frame";
    EXPECT_FALSE(c.selectedWordbook().has_value()) << "a dismissed sheet changes nothing";

    // The mode is given here so that the check below can show that an unknown book discards the
    // whole answer, not just the book.
    choose(c, QStringLiteral("unknown"), LearningMode::progressive);
    EXPECT_FALSE(c.selectedWordbook().has_value()) << "a book that is not in the list is ignored";
    EXPECT_EQ(c.learningMode(), LearningMode::traditional);

    choose(c, QStringLiteral("b2"));
    ASSERT_TRUE(c.selectedWordbook().has_value());
    // The title comes from the loaded book list, not the x that pick() puts in the answer.
    EXPECT_EQ(c.selectedWordbook()->bookName, QStringLiteral("旅游俄语"));
    EXPECT_EQ(c.learningMode(), LearningMode::traditional) << "no mode in the answer: traditional";
    EXPECT_EQ(c.dataSource(), DataSourceType::newWords) << "no source in the answer: new words";

    // A second choice replaces book, mode and source together.
    choose(c, QStringLiteral("b1"), LearningMode::wordFlashcard, DataSourceType::review);
    EXPECT_EQ(c.selectedWordbook()->bookId, QStringLiteral("b1"));
    EXPECT_EQ(c.learningMode(), LearningMode::wordFlashcard);
    EXPECT_EQ(c.dataSource(), DataSourceType::review);
}

TEST_F(WordGamesControllerTest, WordsAreAskedWithTheModesWireNameTheSourceAndTheCount)
{
    WordGamesController &c = open(std::nullopt);
    choose(c, QStringLiteral("b1"));
    answerWords(someWords(3));
    // Chosen once, before the loop. The later book choices must keep it, or startGame() would
    // refuse to run.
    c.selectGameType(GameType::puzzle);
    // The name sent to the server is not the enumerator's name: wordFlashcard goes out as
    // flashcard and sentenceFlashcard as combined. The review flag is true just for the review
    // source; new words and all words both send false.
    struct Case {
        LearningMode mode;
        DataSourceType source;
        const char *wire;
        bool review;
    } cases[] = {
        { LearningMode::traditional, DataSourceType::newWords, "traditional", false },
        { LearningMode::wordFlashcard, DataSourceType::newWords, "flashcard", false },
        { LearningMode::sentenceFlashcard, DataSourceType::allWords, "combined", false },
        { LearningMode::progressive, DataSourceType::review, "progressive", true },
    };
    for (const Case &k : cases) {
        choose(c, QStringLiteral("b1"), k.mode, k.source);
        EXPECT_TRUE(runTask(c.startGame(10)));
        const Json body = lastWordsBody();
        EXPECT_EQ(body["wordbookId"], "b1");
        EXPECT_EQ(body["learningMode"], k.wire) << k.wire;
        EXPECT_EQ(body["review"], k.review) << k.wire;
        EXPECT_EQ(body["learningGoal"], 10);
    }
    // Ten words were asked for and three came, so the server's answer sets the size. It is still 3
    // after four starts, which shows that a load replaces the words and does not add to them.
    ASSERT_EQ(c.gameWords.size(), 3);
    EXPECT_EQ(c.gameWords()[0].word, QStringLiteral("дом"));
    EXPECT_FALSE(c.gameWords()[0].exampleSentence.has_value());
    EXPECT_FALSE(c.isLoading());
}

TEST_F(WordGamesControllerTest, StartingNeedsABookAndAGame)
{
    WordGamesController &c = open(std::nullopt);
    // Neither a book nor a game is chosen here, and the toast asks for the book, so that check
    // comes first.
    EXPECT_FALSE(runTask(c.startGame(12)));
    EXPECT_EQ(toastsSaying(QStringLiteral("请先选择词书")), 1);
    choose(c, QStringLiteral("b1"));
    EXPECT_FALSE(runTask(c.startGame(12)));
    EXPECT_EQ(toastsSaying(QStringLiteral("请先选择游戏类型")), 1);
    // Both refusals happen before anything is sent.
    EXPECT_EQ(server->requestCount("POST", QStringLiteral("/api/learning/words")), 0);
}

TEST_F(WordGamesControllerTest, AnEmptyBookKeepsTheWordsAndAFailureIsNotAnEmptyBook)
{
    WordGamesController &c = open(std::nullopt);
    choose(c, QStringLiteral("b1"));
    c.selectGameType(GameType::wordChain);
    answerWords(someWords(2));
    // Loads two words first, so that the checks below can tell kept words from cleared ones.
    ASSERT_TRUE(runTask(c.startGame(15)));

    answerWords({});
    EXPECT_FALSE(runTask(c.startGame(15)));
    // The text depends on the chosen source: new words lead to this message, and the review source
    // to the one about words waiting for review further down.
    EXPECT_EQ(toastsSaying(QStringLiteral("该词书暂无每日学习单词，请选择其他词书或切换数据源")), 1);
    EXPECT_EQ(c.gameWords.size(), 2) << "the previous words stay";

    choose(c, QStringLiteral("b1"), LearningMode::traditional, DataSourceType::review);
    ToastUtils::forgetLastToast();
    EXPECT_FALSE(runTask(c.startGame(15)));
    EXPECT_EQ(toastsSaying(QStringLiteral("该词书暂无待复习单词，请选择其他词书或切换数据源")), 1);

    // A failed request is not an empty book: the failure toast, never the empty one.
    const int emptyToasts = toastsSaying(QStringLiteral("该词书暂无"));
    // Three ways to fail: the connection closes without an answer, the server reports an error,
    // and the body is not JSON.
    const Response failures[] = { Response::closeWithoutAnswer(), Response::json(500, "{}"), Response::json("<html>") };
    for (const Response &failure : failures) {
        server->on("POST", QStringLiteral("/api/learning/words"), failure);
        ToastUtils::forgetLastToast();
        EXPECT_FALSE(runTask(c.startGame(15)));
        EXPECT_EQ(c.gameWords.size(), 2);
        EXPECT_FALSE(c.isLoading());
    }
    EXPECT_GE(toastsSaying(QStringLiteral("加载单词失败")), 1);
    EXPECT_EQ(toastsSaying(QStringLiteral("该词书暂无")), emptyToasts);
}

TEST_F(WordGamesControllerTest, ASilentServerEndsInTheFailureToastWithinTheLimit)
{
    // A short limit keeps the wait brief. The HTTP helper is a single shared instance, so the
    // default is restored at teardown for the tests that follow.
    HttpUtils::instance().setTimeoutMs(200);
    atTearDown([] { HttpUtils::instance().setTimeoutMs(HttpUtils::defaultTimeoutMs); });
    WordGamesController &c = open(std::nullopt);
    choose(c, QStringLiteral("b1"));
    c.selectGameType(GameType::matchPairs);
    server->on("POST", QStringLiteral("/api/learning/words"), Response::neverAnswer());
    std::optional<bool> result;
    // The controller and the result are passed as parameters because a coroutine keeps its
    // parameters in its own frame, whereas captures live in the lambda object.
    auto run = [](WordGamesController *hub, std::optional<bool> *out) -> QCoro::Task<> {
        *out = co_await hub->startGame(12);
    };
    // Started without waiting, so that the test itself can move the clock on while the request
    // hangs.
    fw::fireAndForget(run(&c, &result), QStringLiteral("test.start"));
    ASSERT_TRUE(pump([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(toastsSaying(QStringLiteral("加载单词失败")), 1);
    EXPECT_FALSE(c.isLoading()) << "the hub is usable again";
    EXPECT_TRUE(c.gameWords.isEmpty());
}

TEST_F(WordGamesControllerTest, AStartDuringALoadSharesItsResult)
{
    WordGamesController &c = open(std::nullopt);
    choose(c, QStringLiteral("b1"));
    c.selectGameType(GameType::adventure);
    // The delay keeps the first load under way while the second start arrives.
    server->on(
        "POST", QStringLiteral("/api/learning/words"), Response::json(wordsEnvelope(someWords(4))).withDelay(100));
    std::optional<bool> first;
    std::optional<bool> second;
    auto run = [](WordGamesController *hub, std::optional<bool> *out) -> QCoro::Task<> {
        *out = co_await hub->startGame(30);
    };
    fw::fireAndForget(run(&c, &first), QStringLiteral("test.first"));
    fw::fireAndForget(run(&c, &second), QStringLiteral("test.second"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return first && second; }));
    EXPECT_TRUE(*first);
    EXPECT_TRUE(*second);
    // Both callers get true from a single request, so the second start joined the load in
    // progress.
    EXPECT_EQ(server->requestCount("POST", QStringLiteral("/api/learning/words")), 1);
    EXPECT_EQ(c.gameWords.size(), 4);
}

TEST(GameWordRecord, ComesFromTheStudyPlanWordFieldForField)
{
    TodayWordDto dto;
    dto.id = QStringLiteral("7");
    dto.word = QStringLiteral("при-вет");
    dto.translation = QStringLiteral("你好");
    dto.pronunciation = QStringLiteral("pri");
    // A null string stands for a missing example here; the real text set further down must come
    // through unchanged.
    dto.exampleSentence = QString();
    dto.exampleTranslation = QStringLiteral("不保留");
    dto.partOfSpeech = QStringLiteral("感叹词");
    dto.distractors = QStringList{ QStringLiteral("再见") };
    GameWord w = GameWord::fromTodayWordDto(dto);
    EXPECT_EQ(w.id, dto.id);
    EXPECT_EQ(w.word, dto.word);
    EXPECT_EQ(w.translation, dto.translation);
    EXPECT_EQ(w.pronunciation, dto.pronunciation);
    EXPECT_FALSE(w.exampleSentence.has_value()) << "an empty example becomes none";
    EXPECT_EQ(w.partOfSpeech, dto.partOfSpeech);
    EXPECT_EQ(w.distractors, dto.distractors);
    dto.exampleSentence = QStringLiteral("Привет!");
    EXPECT_EQ(GameWord::fromTodayWordDto(dto).exampleSentence, QStringLiteral("Привет!"));
    // The text carries the type's name before the enumerator, joined by a dot.
    EXPECT_EQ(gameTypeText(GameType::wordSpot), QStringLiteral("GameType.wordSpot"));
}
