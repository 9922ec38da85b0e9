/*
 * Checks the quick review of the words controller without a window: starting on a given word,
 * loading further batches, failing to start, and going back to the list. The review and the list
 * share the controller's `words` and paging, which is why a test saves the state before the review
 * and restores it afterwards. The fake server hands out pages of 20 words, and the tests delay
 * some of them to keep a load in flight while the next call arrives.
 */
#include "words_fixture.h"

#include "support/http_answers.h"
#include "widgets/scroll_controller.h"

namespace {

using namespace wordstest;

class QuickReviewTest : public WordsFixture {
protected:
    void SetUp() override
    {
        WordsFixture::SetUp();
        // No window is open to show toasts, so they are captured here for the failure test to
        // read.
        captureToastsWithoutWindow();
    }
};

TEST_F(QuickReviewTest, OpensOnTheTappedWordOfPageOneOrTwo)
{
    // 45 words make pages of 20, 20 and 5.
    answerBook(45);
    WordbookWordsController &c = open();
    // The seventh word has index 6 and sits on page 1, so one page of 20 is enough.
    runTask(c.startQuickReview(QStringLiteral("w7")));
    EXPECT_TRUE(c.isQuickReviewMode());
    EXPECT_EQ(c.currentQuickIndex(), 6);
    EXPECT_EQ(c.quickReviewWords.size(), 20);
    // Stops the test here if there is no word, since the next line dereferences the optional.
    ASSERT_TRUE(c.currentQuickWord());
    EXPECT_EQ(c.currentQuickWord()->wordId, QStringLiteral("w7"));

    // A word of page 2: the review loads on to it.
    runTask(c.startQuickReview(QStringLiteral("w25")));
    // Index 24 lies past the first 20 words, so page 2 is appended and the count reaches 40. Five
    // words are left for page 3, hence `hasNext`.
    EXPECT_EQ(c.quickReviewWords.size(), 40);
    EXPECT_EQ(c.currentQuickIndex(), 24);
    EXPECT_EQ(c.currentPage(), 2);
    EXPECT_TRUE(c.hasNext());

    // An unknown word starts at the first one.
    runTask(c.startQuickReview(QStringLiteral("nope")));
    EXPECT_EQ(c.currentQuickIndex(), 0);
}

TEST_F(QuickReviewTest, NextBatchLoadsOnceAtFiveRemaining)
{
    // Pages after the first take 150 ms, so the later page changes below arrive while page 2 is
    // still loading.
    server->onHandler("POST", kWordsPath, [](const testsupport::Request &r) {
        const int page = int(bodyOf(r).value("page", 1));
        return Response::json(wordsPage(page, 20, 45)).withDelay(page > 1 ? 150 : 0);
    });
    WordbookWordsController &c = open();
    runTask(c.startQuickReview());
    const int before = server->requestCount("POST", kWordsPath);
    // Remaining means words after the current one: with 20 loaded, index 13 leaves 20 - 1 - 13 = 6
    // and index 14 leaves 5, which starts the load.
    c.onQuickPageChanged(13); // six remaining
    testsupport::spinEvents(20);
    EXPECT_EQ(server->requestCount("POST", kWordsPath), before);
    c.onQuickPageChanged(14); // five remaining
    // These two are also within the limit, but a load is already running and they must not start
    // another.
    c.onQuickPageChanged(15);
    c.onQuickPageChanged(16);
    EXPECT_TRUE(c.isLoadingMore());
    settle(c);
    EXPECT_EQ(server->requestCount("POST", kWordsPath), before + 1);
    EXPECT_EQ(c.quickReviewWords.size(), 40);
    EXPECT_EQ(wordRequests().last()["page"], 2);
}

TEST_F(QuickReviewTest, AnEmptyNextPageEndsTheBatches)
{
    server->onHandler("POST", kWordsPath, [](const testsupport::Request &r) {
        const int page = int(bodyOf(r).value("page", 1));
        if (page == 1)
            return Response::json(wordsPage(1, 20, 45));
        // The page has no words yet claims that more follow. The empty list has to win, or the
        // review would keep asking.
        return Response::json(R"({"code": 2000, "data": {"words": [], "hasNext": true}})");
    });
    WordbookWordsController &c = open();
    runTask(c.startQuickReview());
    runTask(c.loadMoreQuickReviewWords());
    EXPECT_TRUE(c.hasReachedEnd());
    // Once the end is reached, a further call must return without a request.
    const int count = server->requestCount("POST", kWordsPath);
    runTask(c.loadMoreQuickReviewWords());
    EXPECT_EQ(server->requestCount("POST", kWordsPath), count);
}

TEST_F(QuickReviewTest, StartFailuresSayWhyAndKeepTheLastWords)
{
    answerBook(45);
    WordbookWordsController &c = open();
    runTask(c.startQuickReview());
    ASSERT_EQ(c.quickReviewWords.size(), 20);
    // The book now answers with no words. The failed start has to leave the 20 words of the
    // earlier review alone.
    server->on("POST", kWordsPath, Response::json(R"({"code": 2000, "data": {"words": []}})"));
    runTask(c.startQuickReview());
    EXPECT_EQ(c.quickReviewWords.size(), 20);
    EXPECT_GE(toastsWithoutWindowSaying(QStringLiteral("没有单词可以刷词")), 1);
    c.stopQuickReview();
    EXPECT_FALSE(c.currentQuickWord().has_value());
}

TEST_F(QuickReviewTest, BackPutsListPageOffsetAndPagingBack)
{
    server->onHandler("POST", kWordsPath, [](const testsupport::Request &r) {
        const int page = int(bodyOf(r).value("page", 1));
        // Page 3 is slow, so a batch asked for during the review can still be under way when the
        // list comes back.
        return Response::json(wordsPage(page, 20, 45)).withDelay(page == 3 ? 200 : 0);
    });
    WordbookWordsController &c = open();
    // Position 1900 of 2000 is near enough to the end for the list to load page 2.
    c.scrollController()->report(1900, 2000);
    settle(c);
    ASSERT_EQ(c.words.size(), 40);
    // The list's scroll position as a page would report it.
    c.saveCurrentState();
    EXPECT_EQ(c.savedPage, 2);

    runTask(c.startQuickReview());
    // The review has started again from page 1 and replaced the list's 40 words, so only the saved
    // state can bring them back.
    EXPECT_EQ(c.words.size(), 20);
    // A batch still on its way when the review ends must not land on the restored list.
    c.onQuickPageChanged(15);
    c.onQuickPageChanged(16);
    fw::fireAndForget(c.loadMoreQuickReviewWords(), QStringLiteral("t"));
    auto restoring = c.restoreSavedState();
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return c.words.size() == 40 && !c.isLoadingMore(); }));
    // The counts are read only after all requests are done; otherwise a late batch could arrive
    // after the checks and go unnoticed.
    ASSERT_TRUE(testsupport::waitForHttpIdle()) << "the late batch arrived";
    EXPECT_EQ(c.words.size(), 40);
    EXPECT_EQ(c.currentPage(), 2);
    EXPECT_TRUE(c.hasNext());
    EXPECT_FALSE(c.hasReachedEnd());
    // Paging goes on from page 3.
    c.scrollController()->report(3900, 4000);
    // 40 restored words plus the 5 of page 3. The request must name page 3, which shows that the
    // page number was restored along with the words.
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.words.size() == 45; }));
    EXPECT_EQ(wordRequests().last()["page"], 3);
}

TEST_F(QuickReviewTest, RestoringWithoutASnapshotDoesNothing)
{
    answerBook(5);
    WordbookWordsController &c = open();
    // Nothing was saved before this call, so the five words must stay as they are.
    runTask(c.restoreSavedState());
    EXPECT_EQ(c.words.size(), 5);
    EXPECT_FALSE(c.hasSavedState());
}

} // namespace
