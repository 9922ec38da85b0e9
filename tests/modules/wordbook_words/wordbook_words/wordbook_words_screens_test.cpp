/*
 * Shows the word list and the quick review in a real window over the fake server, checks what the
 * widgets display and saves screenshots in both themes. The route's binding puts the controller
 * into the container, so a test can fetch with find() the controller its page uses and steer it
 * directly. Loads, layout and the way back take time, so steps are followed by a wait or a spin of
 * the event loop before anything is read.
 */
#include "words_fixture.h"

#include "config/routes.h"
#include "modules/word_actions/word_pronunciation_tab.h"
#include "modules/wordbook_words/quick_review_page.h"
#include "modules/wordbook_words/quick_review_views.h"
#include "modules/wordbook_words/wordbook_words_page.h"
#include "modules/wordbook_words/wordbook_words_views.h"
#include "widgets/scroll_controller.h"
#include "widgets/unified_app_bar_button.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

using namespace wordstest;

class WordbookWordsScreensTest : public WordsFixture {
protected:
    void SetUp() override
    {
        WordsFixture::SetUp();
        // These tests do not go through open(), so the fake speech is created here, before the
        // binding below takes its copy.
        speech = std::make_shared<FakeSpeech>();
        fw::RoutePage words;
        words.name = Routes::wordbookWords;
        words.page = [](const fw::RouteContext &) -> QWidget * { return new WordbookWordsPage; };
        auto shared = speech;
        words.bindings = { [shared](const fw::RouteContext &context) {
            // The arguments are copied out of the context because the factory is lazy and may run
            // after this call has returned.
            const QVariant args = context.arguments;
            fw::Container::instance().lazyPut<WordbookWordsController>(
                [args, shared] { return std::make_unique<WordbookWordsController>(args, nullptr, shared); }, {}, false);
        } };
        showWindow({ words }, QSize(420, 860));
    }

    // Opens the list and waits for its first page of cards: 20 for a total of 45, 5 for a total of
    // 5. The checks here do not stop the test, so callers must test the result for null.
    WordbookWordsPage *openPage(int total)
    {
        answerBook(total);
        push(Routes::wordbookWords, QVariantMap{ { QStringLiteral("wordbookId"), QStringLiteral("b1") } });
        auto *page = currentPage<WordbookWordsPage>();
        EXPECT_NE(page, nullptr);
        EXPECT_TRUE(testsupport::waitUntil([&] { return page && page->cards().size() == std::min(total, 20); }));
        // Lets the layout of the new cards settle before positions or pictures are taken.
        testsupport::spinEvents(40);
        return page;
    }

    static QString theme(bool dark) { return dark ? QStringLiteral("dark") : QStringLiteral("light"); }
};

TEST_F(WordbookWordsScreensTest, ListHeaderAndCardsInBothThemes)
{
    WordbookWordsPage *page = openPage(45);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->bodyState(), QStringLiteral("list"));
    EXPECT_TRUE(page->exportButton()->isEnabled());
    EXPECT_TRUE(page->quickReviewLooksActive());
    // Card 1 is word 2. The fixture gives examples to even numbers only, so this card has the box
    // and card 0, word 1, has none.
    const WordItemCard *second = page->cards().at(1);
    EXPECT_TRUE(second->hasExampleBox());
    EXPECT_FALSE(page->cards().at(0)->hasExampleBox());
    auto *header = page->findChild<WordbookInfoHeader *>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->difficultyLabel(), QStringLiteral("初级"));
    page->cards().at(0)->tapPlay();
    testsupport::spinEvents(30);
    EXPECT_TRUE(page->cards().at(0)->isPlaying());
    for (const bool dark : { false, true }) {
        setDark(dark);
        testsupport::spinEvents(40);
        screenshot(QStringLiteral("wordbook_words"), QStringLiteral("word_list_") + theme(dark));
    }
}

TEST_F(WordbookWordsScreensTest, EmptyBookShowsTheEmptyViewAndNoExport)
{
    // openPage() would not do here: with a total of 0 its wait for zero cards could be over before
    // the answer arrives. This test waits for the body state instead.
    answerBook(0);
    push(Routes::wordbookWords, QVariantMap{ { QStringLiteral("wordbookId"), QStringLiteral("b1") } });
    auto *page = currentPage<WordbookWordsPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->bodyState() == QStringLiteral("empty"); }));
    EXPECT_FALSE(page->exportButton()->isEnabled());
    EXPECT_FALSE(page->quickReviewLooksActive());
    screenshot(QStringLiteral("wordbook_words"), QStringLiteral("word_list_empty_light"));
}

TEST_F(WordbookWordsScreensTest, QuickReviewFromASecondPageCardAndBack)
{
    WordbookWordsPage *page = openPage(45);
    ASSERT_NE(page, nullptr);
    WordbookWordsController &c = find<WordbookWordsController>();
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    // The scroll range grows with the layout, so its maximum is of use only once the cards have
    // been laid out.
    ASSERT_TRUE(testsupport::waitUntil([&] { return bar->maximum() > 1000; }));
    // Reporting the very end to the scroll controller starts the load of page 2 without moving the
    // bar.
    c.scrollController()->report(bar->maximum(), bar->maximum());
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->cards().size() == 40 && !c.isLoadingMore(); }))
        << page->cards().size() << " loadingMore=" << c.isLoadingMore() << " end=" << c.hasReachedEnd()
        << " next=" << c.hasNext() << " page=" << c.currentPage() << " max=" << bar->maximum();
    ASSERT_TRUE(testsupport::waitUntil([&] { return bar->maximum() > 1000; }));
    // Somewhere in the middle of the list, far from the end that would load the next page.
    const int offset = bar->maximum() / 2;
    bar->setValue(offset);
    testsupport::spinEvents(20);
    ASSERT_EQ(bar->value(), offset);
    c.saveCurrentState();
    // Kept as a plain number, to compare with the page the controller is on after the return.
    const int savedPage = c.savedPage;

    page->cards().at(22)->tap(); // the 23rd word, on page 2
    ASSERT_TRUE(testsupport::waitUntil([] { return currentPage<QuickReviewPage>() != nullptr; }, 8000));
    auto *review = currentPage<QuickReviewPage>();
    testsupport::spinEvents(40);
    EXPECT_EQ(review->currentIndex(), 22);
    // The index counts from zero and the text from one, so index 22 reads 23. The 40 is the number
    // of words loaded, not the 45 in the book.
    EXPECT_EQ(review->progressText(), QStringLiteral("23/40"));
    ASSERT_NE(review->wordPage(), nullptr);
    EXPECT_EQ(review->wordPage()->word().wordId, QStringLiteral("w23"));

    for (const bool dark : { false, true }) {
        setDark(dark);
        // Word 23 is odd and has no example, so whatever is hidden in the two hiding modes comes
        // from the rest of the page.
        for (const char *mode : { "none", "chinese", "reroror" }) {
            c.setHideMode(QString::fromUtf8(mode));
            testsupport::spinEvents(60);
            ASSERT_NE(review->wordPage(), nullptr);
            const int hidden = int(review->wordPage()->hiddenViews().size());
            if (QString::fromUtf8(mode) == QStringLiteral("none"))
                EXPECT_EQ(hidden, 0);
            else
                EXPECT_GE(hidden, 1) << mode;
            screenshot(QStringLiteral("wordbook_words"),
                QStringLiteral("quick_review_%1_%2").arg(QString::fromUtf8(mode), theme(dark)));
        }
    }
    // The recordings' empty view is shown whole, not scrolled inside its box.
    auto *tab = review->wordPage()->findChild<WordPronunciationTab *>();
    ASSERT_NE(tab, nullptr);
    // The tab reaches its empty state some time after the page is shown, and measuring earlier
    // would measure another state.
    ASSERT_TRUE(testsupport::waitUntil([tab] { return tab->contentState() == QStringLiteral("empty"); }));
    testsupport::spinEvents(40);
    auto *inner = tab->findChild<QScrollArea *>();
    ASSERT_NE(inner, nullptr);
    // A maximum of 0 means the inner area has nothing to scroll.
    EXPECT_EQ(inner->verticalScrollBar()->maximum(), 0);
    EXPECT_GE(tab->parentWidget()->height(), 280);

    // The loop ended in "reroror" and in the dark theme, so the mode is set again here and the
    // picture's name says dark.
    c.setHideMode(QStringLiteral("chinese"));
    testsupport::spinEvents(30);
    QuickReviewHiddenView *hidden = review->wordPage()->hiddenViews().first();
    EXPECT_FALSE(hidden->revealed());
    hidden->toggle();
    EXPECT_TRUE(hidden->revealed());
    screenshot(QStringLiteral("wordbook_words"), QStringLiteral("quick_review_revealed_dark"));

    // showPage() counts from zero as well: 23 is the 24th word.
    review->showPage(23);
    testsupport::spinEvents(20);
    EXPECT_EQ(review->progressText(), QStringLiteral("24/40"));

    review->backFromAppBar();
    // The clock is manual, so the wait has to pump it for timed steps of the return to run.
    // Comparing with page proves that the same list widget is back, not a new one.
    ASSERT_TRUE(testsupport::pumpUntil(
        clock->clock, [&] { return currentPage<WordbookWordsPage>() == page && c.words.size() == 40; }));
    // The condition is never true, so this pumps for its whole span and gives late scrolling or
    // loading the chance to spoil the checks below.
    testsupport::pumpUntil(
        clock->clock, [] { return false; }, 300);
    // The list comes back at page 2, scrolled where it was left.
    EXPECT_EQ(c.currentPage(), savedPage);
    EXPECT_EQ(c.words.size(), 40);
    EXPECT_EQ(page->cards().size(), 40);
    EXPECT_EQ(page->scrollArea()->verticalScrollBar()->value(), offset);
    EXPECT_FALSE(c.isQuickReviewMode());
}

TEST_F(WordbookWordsScreensTest, TheQuickReviewButtonIsGuardedWhileLoading)
{
    WordbookWordsPage *page = openPage(45);
    ASSERT_NE(page, nullptr);
    WordbookWordsController &c = find<WordbookWordsController>();
    // Raised by hand to imitate a load in progress, which leaves no race with a real answer; the
    // tap must then give the waiting message.
    c.isQuickReviewLoading.set(true);
    page->tapQuickReview();
    testsupport::spinEvents(20);
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("正在加载单词，请稍候...")));
    c.isQuickReviewLoading.set(false);
}

} // namespace
