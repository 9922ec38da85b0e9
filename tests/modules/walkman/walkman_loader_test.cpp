/*
 * Drives the walkman's word loading against a scripted server and checks the word list, toasts and
 * paging state that result. Each test makes its controller through the fixture, scripts the
 * server's answer, then runs the load and reads the outcome from the controller and the loader.
 * Pages come from `/api/learning/words`, or from `/api/wordbooks/words` when `dataSource` is
 * `allWords`, and the two treat bad answers differently. Tasks that overlap are held in local
 * variables and finished with `runTask`, while pauses between preloaded pages need the fake clock
 * moved on.
 */
#include "walkman_fixture.h"

#include "support/clock_pump.h"

#include "framework/modal_layer.h"
#include "modules/study_plan/wordbook_selector_controller.h"
#include "utils/log_utils.h"
#include "widgets/dialogs/dialog_card.h"

namespace {

using testsupport::Response;

class WalkmanLoaderTest : public WalkmanFixture {
protected:
    // Goes through `controller`, so it is valid only after `makeController()` and no longer once a
    // test has removed the controller.
    WalkmanDataLoader &loader() { return *controller->dataLoader(); }
    // Makes the loader's selector answer at once, without a dialog. The lambda holds its own copy
    // of `selection` because it is called after this method has returned.
    void chooseInSelector(std::optional<WordbookSelection> selection)
    {
        loader().setSelectorOpener([selection]() -> QCoro::Task<std::optional<QVariantMap>> {
            if (!selection)
                co_return std::nullopt;
            co_return selection->toMap();
        });
    }
    // Counts from the start of the test, the first load included, and leaves out pages of the
    // `allWords` source, which use another path.
    int wordRequests() const { return server->requestCount("POST", QStringLiteral("/api/learning/words")); }
};

} // namespace

TEST_F(WalkmanLoaderTest, WithoutABookTheSelectorChoosesOrTheUserIsAskedForOne)
{
    WalkmanController &c = makeController();
    EXPECT_EQ(toastsSaying(QStringLiteral("请先选择词书")), 1) << "no route book and no window: nothing chosen";
    EXPECT_EQ(wordRequests(), 0);

    answerWords(wordsAnswer(2));
    chooseInSelector(WordbookSelection{
        QStringLiteral("b9"), QStringLiteral("商务"), LearningMode::progressive, DataSourceType::review });
    // `makeController()` has already run this flow once without a book; the second run finds the
    // opener set above and goes on to load.
    runTask(c.initDataFlow());
    // The body is compared as text, so the order of the keys matters as well as their values. The
    // chosen source shows up as `"review":true`, the chosen mode as `progressive`.
    EXPECT_EQ(server->lastRequest().body,
        R"({"wordbookId":"b9","learningMode":"progressive","learningGoal":20,)"
        R"("review":true,"randomMode":true,"reviewByToday":true})");
    EXPECT_EQ(c.words.size(), 2);
    // A word's mode follows the data source here, not the `progressive` mode that was chosen with
    // the book.
    EXPECT_EQ(c.words.value()[0].learningMode, QStringLiteral("review"));
    EXPECT_EQ(c.words.value()[0].wordbookTitle, QStringLiteral("商务"));
    EXPECT_EQ(c.dataSourceLabel(), QStringLiteral("复习词"));
    EXPECT_EQ(c.learningModeLabel(), QStringLiteral("渐进"));
}

TEST_F(WalkmanLoaderTest, FirstLoadsReportEachKindOfAnswer)
{
    struct Case {
        const char *name;
        DataSourceType source;
        Response answer;
        // Empty means that the case expects no toast.
        QString toast;
        int words;
    } cases[] = {
        { "no review words", DataSourceType::review, Response::json(wordsAnswer(0)), QStringLiteral("暂无可复习的单词"),
            0 },
        { "not JSON", DataSourceType::review, Response::json("<html>"), QStringLiteral("暂无可复习的单词"), 0 },
        { "all words", DataSourceType::allWords,
            Response::json(R"({"code":2000,"data":{"words":[{"wordId":"a","word":"да","translation":"是"}],)"
                           R"("totalCount":40,"hasNext":true}})"),
            QStringLiteral("已加载 1 个单词/共 40"), 1 },
        { "error code with message", DataSourceType::allWords,
            Response::json(R"({"code":4001,"message":"词书不存在"})"), QStringLiteral("词书不存在"), 0 },
        { "error code without message", DataSourceType::allWords, Response::json(R"({"code":5000})"),
            QStringLiteral("加载失败"), 0 },
        { "no data", DataSourceType::allWords, Response::json(R"({"code":2000})"), QStringLiteral("数据格式错误"), 0 },
        { "empty book", DataSourceType::allWords, Response::json(R"({"code":2000,"data":{"words":[],"totalCount":0}})"),
            QStringLiteral("词书暂无单词"), 0 },
        { "wrongly shaped data", DataSourceType::allWords, Response::json(R"({"code":2000,"data":{"words":"none"}})"),
            QStringLiteral("加载失败，请重试"), 0 },
        // No toast at all.
        { "all words, not JSON", DataSourceType::allWords, Response::json("<html>"), QString(), 0 },
        { "all words, a JSON list", DataSourceType::allWords, Response::json("[1]"), QString(), 0 },
        { "all words, JSON null", DataSourceType::allWords, Response::json("null"), QString(), 0 },
        { "all words, no body", DataSourceType::allWords, Response::json(""), QStringLiteral("加载失败"), 0 },
    };
    WalkmanController &c = makeController();
    for (const Case &kase : cases) {
        // Without this, words from the case before would count towards this one.
        c.words.clear();
        server->on("POST", QStringLiteral("/api/learning/words"), kase.answer);
        // Both paths get the same answer, since the source of the case decides which one is asked.
        // The same unreadable body gives the "nothing to review" toast on one and no toast on the
        // other.
        server->on("POST", QStringLiteral("/api/wordbooks/words"), kase.answer);
        loader().bookId = QStringLiteral("b1");
        loader().dataSource = kase.source;
        // A toast nobody sees is only logged, and the log drops a repeated line.
        LogUtils::resetFilters();
        // Several cases share a toast text, so only a rise over this count shows that the present
        // case raised it.
        const int toastsBefore = toastsSaying(kase.toast);
        runTask(loader().loadWords());
        if (kase.toast.isEmpty())
            EXPECT_EQ(toastsSaying(kase.toast), toastsBefore) << kase.name << ": no toast at all";
        else
            EXPECT_GT(toastsSaying(kase.toast), toastsBefore) << kase.name;
        EXPECT_EQ(c.words.size(), kase.words) << kase.name;
        // The loading flag has to drop on every way out, failures included.
        EXPECT_FALSE(c.isLoadingWords.value()) << kase.name;
    }
}

TEST_F(WalkmanLoaderTest, NoNewWordsOffersReviewInsteadOfAToast)
{
    WalkmanController &c = makeController();
    // The dialog needs a window to open in. It comes after `makeController()`, whose first load
    // has no book.
    showBareWindow(QSize(800, 600));
    answerWords(wordsAnswer(0));
    loader().bookId = QStringLiteral("b1");
    runTask(loader().loadWords());
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->modalLayer()->hasOpen(); }));
    EXPECT_EQ(window->modalLayer()->topContent()->objectName(), QStringLiteral("switchToReviewDialog"));
    // Has to be in place before the confirmation, which starts the load from the review source.
    answerWords(wordsAnswer(2));
    auto *dialog = qobject_cast<DialogCard *>(window->modalLayer()->topContent());
    ASSERT_NE(dialog, nullptr);
    Q_EMIT dialog->confirmed();
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.words.size() == 2; }));
    EXPECT_EQ(loader().dataSource, DataSourceType::review);
    EXPECT_EQ(c.words.value()[0].learningMode, QStringLiteral("review"));
}

TEST_F(WalkmanLoaderTest, CheckPreloadAsksAheadAtTheFifteenthWordAndNearTheEnd)
{
    makeController();
    loadBook(wordsAnswer(20, 100));
    loader().pageSize = 20;
    // With a page size of 20, indexes 14 and 34 are both the fifteenth word of their page (34 - 20
    // = 14). Index 56 is not, but only three words follow it out of 60. Indexes 20 and 40 open a
    // page and are far from the end.
    const std::pair<int, bool> cases[] = { { 14, true }, { 34, true }, { 20, false }, { 56, true }, { 40, false } };
    for (const auto &[index, asks] : cases) {
        const int before = wordRequests();
        answerWords(wordsAnswer(0));
        // The empty answer to an earlier case ends the paging, so the flag is raised again for
        // each case.
        loader().hasMoreData = true;
        loader().checkPreload(index, 60);
        // `checkPreload` is not awaited, so the flag tells when its page is done. Where nothing
        // was asked for, the wait ends at once.
        testsupport::waitUntil([&] { return !loader().isLoadingNextPage; });
        EXPECT_EQ(wordRequests() - before, asks ? 1 : 0) << index;
    }
}

TEST_F(WalkmanLoaderTest, LaterBatchesOnlyAppendUnseenWordsAndFailuresStepThePageBack)
{
    WalkmanController &c = makeController();
    loadBook(wordsAnswer(3, 10));
    // Set to the last loaded word, to show that appending leaves the playing position alone.
    c.currentIndex.set(2);
    ASSERT_TRUE(c.hasMoreData());
    answerWords(wordsAnswer(6, 10, 1)); // id1..id6: a longer batch that overlaps
    runTask(c.loadMoreWords());
    QStringList ids;
    for (const WalkmanWord &w : c.words.value())
        ids << w.wordId;
    // Of the six words that came, id1 and id2 were already there, so 3 + 4 = 7 remain, in their
    // old order with the new ones behind.
    EXPECT_EQ(ids, QStringList({ "id0", "id1", "id2", "id3", "id4", "id5", "id6" }));
    EXPECT_EQ(c.currentIndex.value(), 2);
    EXPECT_EQ(loader().currentPage, 2);

    server->on("POST", QStringLiteral("/api/learning/words"), Response::closeWithoutAnswer());
    runTask(c.loadMoreWords());
    EXPECT_EQ(c.words.size(), 7);
    EXPECT_FALSE(loader().hasMoreData) << "the study plan turns a lost answer into an empty page: the end";

    // All words of the book: a page that cannot be read is asked again next time.
    loader().dataSource = DataSourceType::allWords;
    // The empty page above ended the paging; raised again so that the second source can be asked.
    loader().hasMoreData = true;
    server->on("POST", QStringLiteral("/api/wordbooks/words"),
        Response::json(R"({"code":2000,"data":{"words":[{"wordId":7}],"totalCount":"x"}})"));
    // A failed page must leave this number as it was, or the next attempt would skip that page's
    // words.
    const int page = loader().currentPage;
    runTask(c.loadMoreWords());
    EXPECT_EQ(loader().currentPage, page);
    EXPECT_TRUE(loader().hasMoreData);
    server->on("POST", QStringLiteral("/api/wordbooks/words"),
        Response::json(R"({"code":2000,"data":{"words":[{"wordId":"n1","word":"нет","translation":"不"}],)"
                       R"("totalCount":8,"hasNext":false}})"));
    runTask(c.loadMoreWords());
    EXPECT_EQ(c.words.size(), 8);
    EXPECT_EQ(c.words.value().last().learningMode, QStringLiteral("all"));
    EXPECT_FALSE(loader().hasMoreData) << "all words follow the server's hasNext";
    EXPECT_FALSE(loader().isLoadingNextPage);
}

TEST_F(WalkmanLoaderTest, PreloadAllWordsIsSingleFlightAndEndsWhenAPageAddsNothing)
{
    WalkmanController &c = makeController();
    loadBook(wordsAnswer(3, 100));
    // The study plan repeats the same words for ever and keeps reporting more.
    answerWords(wordsAnswer(3, 100));
    // A QCoro task starts running when it is called, so the first preload is already under way
    // when the second one is requested.
    QCoro::Task<> first = c.preloadAllWords();
    QCoro::Task<> second = c.preloadAllWords();
    runTask(std::move(second));
    runTask(std::move(first));
    EXPECT_FALSE(c.isPreloadingAll());
    EXPECT_EQ(wordRequests(), 2) << "the first load and one repeat page";
    // The loop stops because id0 to id2 are all known already, not because the book is finished: 3
    // of 100 words are loaded.
    EXPECT_TRUE(c.hasMoreData());
    runTask(c.jumpToWord(50));
    EXPECT_EQ(c.currentIndex.value(), 0) << "beyond what exists only logs";
}

TEST_F(WalkmanLoaderTest, PreloadAllWordsWaitsForAPageAlreadyLoadingAndThenGoesOn)
{
    WalkmanController &c = makeController();
    loadBook(wordsAnswer(3, 9));
    // Each later request brings three new words, slowly; the fourth finds none.
    int page = 0;
    // `page` counts from 1 here, as the first load came before this handler: page 1 brings id3 to
    // id5, page 2 id6 to id8, page 3 nothing.
    server->onHandler("POST", QStringLiteral("/api/learning/words"), [&page](const testsupport::Request &) {
        ++page;
        return Response::json(page < 3 ? wordsAnswer(3, 9, 3 * page) : wordsAnswer(0)).withDelay(30);
    });
    QCoro::Task<> running = c.loadMoreWords();
    // Makes sure the page is really on its way before the preload starts.
    ASSERT_TRUE(server->waitForRequests(2));
    QCoro::Task<> all = c.preloadAllWords();
    // Shorter than the answer's delay of 30, so the first page is still out when the count is
    // checked.
    testsupport::spinEvents(10);
    EXPECT_EQ(wordRequests(), 2) << "no second page while one is on its way";
    EXPECT_TRUE(c.isPreloadingAll());
    runTask(std::move(running));
    // The loop's pauses between pages run on the clock.
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return !c.isPreloadingAll(); }));
    runTask(std::move(all));
    EXPECT_EQ(c.words.size(), 9) << "after the running page, the loop went on to the end";
    // The first load, two pages with words and the empty one. Reaching the total of 9 does not end
    // the loop; the empty page does.
    EXPECT_EQ(wordRequests(), 4);
    EXPECT_FALSE(c.hasMoreData());
    EXPECT_FALSE(c.isPreloadingAll());
}

TEST_F(WalkmanLoaderTest, PreloadAllWordsEndsOnAFailedPageAndOnClose)
{
    WalkmanController &c = makeController();
    loader().bookId = QStringLiteral("b1");
    loader().dataSource = DataSourceType::allWords;
    server->on("POST", QStringLiteral("/api/wordbooks/words"),
        Response::json(R"({"code":2000,"data":{"words":[{"wordId":"a","word":"да","translation":"是"}],)"
                       R"("totalCount":40,"hasNext":true}})"));
    runTask(loader().loadWords());
    ASSERT_EQ(c.words.size(), 1);
    const auto pageRequests = [this] { return server->requestCount("POST", QStringLiteral("/api/wordbooks/words")); };

    // A page that cannot be read stays to be asked again later; the loop does not spin on it.
    server->on("POST", QStringLiteral("/api/wordbooks/words"),
        Response::json(R"({"code":2000,"data":{"words":[{"wordId":7}],"totalCount":"x"}})"));
    runTask(c.preloadAllWords());
    // One request for the first load and one for the unreadable page.
    EXPECT_EQ(pageRequests(), 2);
    EXPECT_TRUE(c.hasMoreData());
    EXPECT_FALSE(c.isPreloadingAll());

    // Every page adds a word; the controller closes while the second one is on its way.
    int next = 0;
    server->onHandler("POST", QStringLiteral("/api/wordbooks/words"), [&next](const testsupport::Request &) {
        const std::string id = "p" + std::to_string(++next);
        const Json body{ { "code", 2000 },
            { "data",
                { { "words", Json::array({ { { "wordId", id }, { "word", "слово" }, { "translation", "词" } } }) },
                    { "totalCount", 40 }, { "hasNext", true } } } };
        return Response::json(QByteArray::fromStdString(body.dump())).withDelay(30);
    });
    QCoro::Task<> all = c.preloadAllWords();
    // Requests 1 and 2 were made above, so the third brings p1 and the fourth, for p2, is still
    // delayed when the wait ends. The list then holds "a" and p1.
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return pageRequests() == 4; }));
    const int seen = pageRequests();
    EXPECT_EQ(c.words.size(), 2) << "the first page of the loop came, the second is on its way";
    // The preload is suspended in the middle of a page at this point. From here on `c` and
    // `loader()` must not be used, so the remaining checks ask only the server.
    fw::Container::instance().remove<WalkmanController>(QString(), true);
    controller = nullptr;
    // The task still has to finish once its controller is gone, rather than hang.
    runTask(std::move(all));
    // Gives a loop that had survived its chance to ask again: events run for the delayed answer,
    // and the clock moves 20 × 10 = 200 for the pause between pages.
    for (int i = 0; i < 20; ++i) {
        testsupport::spinEvents(10);
        clock->clock.advance(10);
    }
    EXPECT_EQ(pageRequests(), seen) << "no page is asked for after the close";
}
