/*
 * Runs the wordbook store page in a window against a fake server and checks what it shows at
 * several widths, in both themes, signed in and signed out. The fixture registers the catalogue
 * answer first and then opens the window; each page test signs in if it needs books and calls
 * `openStore`, which waits until the controller has stopped loading. After a resize or a change of
 * category the tests let the event loop run before they read the page, since cards and chips
 * follow the controller with a delay. One test leaves the page aside and builds a single choice
 * widget to follow its blend.
 */
#include "store_fixture.h"

#include "config/routes.h"
#include "modules/wordbook_store/vocabulary_store_card.h"
#include "modules/wordbook_store/vocabulary_store_page.h"
#include "modules/wordbook_store/vocabulary_store_views.h"

#include <QLabel>
#include <QScrollArea>

namespace {

using namespace storetest;

// Three groups of 4, 2 and 1 books, so 7 cards when all are shown; the card counts in the tests
// below come from these numbers. The second title of the first group is long on purpose of layout,
// and the group order here is not the order the chips show.
Json storeCatalogue()
{
    Json basic = Json::array();
    const char *titles[]
        = { "基础俄语入门词汇", "基础俄语进阶：日常会话与场景表达", "俄语字母与发音", "常用动词一百个" };
    for (int i = 0; i < 4; ++i)
        basic.push_back(book(QStringLiteral("k%1").arg(i), QString::fromUtf8(titles[i])));
    Json business = Json::array({ book("m1", "商务会谈常用语"), book("m2", "外贸函电词汇") });
    Json other = Json::array({ book("o1", "旅行俄语") });
    // The only book of the last group has no author, so a catalogue entry without that key is part
    // of every signed-in run.
    other[0].erase("authorName");
    return Json::array({ group("基础俄语", basic), group("商务俄语", business), group("其它", other) });
}

class VocabularyStoreScreensTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The answer has to be in place before a test opens the store, because the page asks for
        // its books as it loads.
        server->on("POST", kAllPath, Response::json(catalogue(storeCatalogue())));
        fw::RoutePage store;
        store.name = Routes::vocabularyStore;
        store.page = [](const fw::RouteContext &) -> QWidget * { return new VocabularyStorePage; };
        store.bindings = { &VocabularyStoreBinding::dependencies };
        // The login and words routes lead to stubs, so a test can navigate there without those
        // screens. 599 is the widest phone layout, the one each test starts in.
        showWindow({ store, stubRoute(Routes::login, QStringLiteral("LoginStub")),
                       stubRoute(Routes::wordbookWords, QStringLiteral("WordsStub")) },
            QSize(599, 820));
    }

    // Sign in before calling this if books are wanted; without a user the page settles with no
    // request at all. It returns a value, so it can only use EXPECT, as gtest's ASSERT macros need
    // a void function. The caller must therefore check the pointer for null.
    VocabularyStorePage *openStore()
    {
        push(Routes::vocabularyStore);
        auto *page = currentPage<VocabularyStorePage>();
        EXPECT_NE(page, nullptr);
        VocabularyStoreController &c = find<VocabularyStoreController>();
        // Both flags have to clear: waiting on one alone could let a test read the page halfway
        // through its load. The short spin afterwards gives the page time to build its widgets
        // from the result.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !c.isLoadingInitialData && !c.isLoading(); }));
        testsupport::spinEvents(30);
        return page;
    }
};

TEST_F(VocabularyStoreScreensTest, LayoutFollowsTheWidthInBothThemes)
{
    signInUser();
    VocabularyStorePage *page = openStore();
    ASSERT_NE(page, nullptr);
    // 599 and 600 stand on the two sides of the phone limit; 1200 already has three columns.
    const struct {
        int width;
        VocabularyStorePage::Layout layout;
        int columns;
    } widths[] = {
        { 599, VocabularyStorePage::Layout::mobile, 1 },
        { 600, VocabularyStorePage::Layout::tablet, 2 },
        { 1200, VocabularyStorePage::Layout::desktop, 3 },
    };
    // The second theme starts by going from 1200 back to 599, so the page is also checked while
    // shrinking from desktop to phone.
    for (const bool dark : { false, true }) {
        setDark(dark);
        for (const auto &w : widths) {
            SCOPED_TRACE(w.width);
            window->resize(w.width, 820);
            testsupport::spinEvents(60);
            EXPECT_EQ(page->layoutKind(), w.layout);
            EXPECT_EQ(page->columns(), w.columns);
            const bool phone = w.layout == VocabularyStorePage::Layout::mobile;
            // Chips and sidebar exclude each other: the phone has only the chips, the wider
            // layouts only the sidebar. The one not in use must be gone from the widget tree, not
            // merely hidden, as `findChild` finds hidden widgets too.
            EXPECT_EQ(page->findChild<DynamicFilterChipsWidget *>() != nullptr, phone);
            EXPECT_EQ(page->findChild<VocabularyStoreSidebar *>() != nullptr, !phone);
            const QList<VocabularyStoreCard *> cards = page->cards();
            ASSERT_EQ(cards.size(), 7);
            for (VocabularyStoreCard *card : cards)
                EXPECT_EQ(card->isGrid(), !phone);
            screenshot(QStringLiteral("vocabulary_store"),
                QStringLiteral("store_%1_%2")
                    .arg(w.width)
                    .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
    }
}

TEST_F(VocabularyStoreScreensTest, ChoosingACategoryMovesTheSelection)
{
    signInUser();
    VocabularyStorePage *page = openStore();
    ASSERT_NE(page, nullptr);
    auto *chips = page->findChild<DynamicFilterChipsWidget *>();
    ASSERT_NE(chips, nullptr);
    // "全部" is added in front of the server's groups, and "商务俄语" comes before "基础俄语" although the
    // catalogue lists them the other way round.
    EXPECT_EQ(chips->chipNames(), (QStringList{ "全部", "商务俄语", "基础俄语", "其它" }));
    EXPECT_EQ(chips->selectedChip(), QStringLiteral("全部"));
    vocabularyStoreSelect(&find<VocabularyStoreController>(), QStringLiteral("商务俄语"));
    // The chips blend into their new look rather than switch at once. A rebuilt strip shows on
    // the turn after it is laid out, so a chip is looked for only among the visible ones.
    const auto choice = [&](const char *name) -> VocabularyStoreChoice * {
        // Looked up anew on each call, since a rebuild can replace the chips and leave an older
        // pointer dangling. The name is read from the last label in the chip.
        for (auto *c : chips->findChildren<VocabularyStoreChoice *>())
            if (c->isVisible() && c->findChild<QLabel *>() && c->findChildren<QLabel *>().last()->text() == name)
                return c;
        return nullptr;
    };
    // -1 lies outside the blend's range of 0 to 1, so a chip that is not there yet matches neither
    // end and the waits below go on.
    const auto selectionOf = [&](const char *name) {
        VocabularyStoreChoice *c = choice(name);
        return c ? c->selection() : -1.0;
    };
    // First wait until the new strip is selected and visible; only then do the blend values belong
    // to the new choice.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return chips->selectedChip() == QStringLiteral("商务俄语") && choice("商务俄语") != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return selectionOf("商务俄语") == 1.0; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return selectionOf("全部") == 0.0; }));
    // This chip was unselected before and after, so its blend has nowhere to go and must rest at
    // 0.
    EXPECT_EQ(selectionOf("其它"), 0.0);
    // "商务俄语" holds two of the seven books.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->cards().size() == 2; }));
    testsupport::spinEvents(20);
    EXPECT_EQ(chips->selectedChip(), QStringLiteral("商务俄语"));
    EXPECT_EQ(chips->badgeText(), QStringLiteral("商务俄语"));

    // 900 is a tablet width, so the sidebar takes the place of the chips and must take over the
    // chosen category. `chips` must not be used from here on, as the strip is gone in this layout.
    window->resize(900, 820);
    testsupport::spinEvents(60);
    auto *sidebar = page->findChild<VocabularyStoreSidebar *>();
    ASSERT_NE(sidebar, nullptr);
    EXPECT_EQ(sidebar->selectedRow(), QStringLiteral("商务俄语"));
    vocabularyStoreSelect(&find<VocabularyStoreController>(), QStringLiteral("全部"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->cards().size() == 7; }));
    testsupport::spinEvents(20);
    EXPECT_EQ(sidebar->selectedRow(), QStringLiteral("全部"));
}

TEST_F(VocabularyStoreScreensTest, GridCellsFollowTheViewportAndTheGridCoverIsSmaller)
{
    signInUser();
    VocabularyStorePage *page = openStore();
    ASSERT_NE(page, nullptr);
    // Climbs from a card to the nearest scroll area around it. The viewport is the width the cells
    // really share, which is less than the window's when a sidebar stands beside it.
    const auto viewportOf = [](QWidget *w) -> QWidget * {
        for (; w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w))
                return area->viewport();
        return nullptr;
    };
    // Within one layout too: 700 and 1100 are both two columns, 20 px apart.
    const struct {
        int width;
        int columns;
    } widths[] = { { 700, 2 }, { 1100, 2 }, { 1300, 3 }, { 1250, 3 } };
    for (const auto &w : widths) {
        SCOPED_TRACE(w.width);
        window->resize(w.width, 820);
        testsupport::spinEvents(60);
        const QList<VocabularyStoreCard *> cards = page->cards();
        ASSERT_EQ(cards.size(), 7);
        QWidget *viewport = viewportOf(cards.first());
        ASSERT_NE(viewport, nullptr);
        // 40 px come off once and 20 px for each gap between columns, then the division drops the
        // remainder. A viewport of 700 with two columns gives (700 - 40 - 20) / 2 = 320; one of
        // 1000 with three gives (1000 - 40 - 40) / 3 = 306.
        const int expected = (viewport->width() - 40 - 20 * (w.columns - 1)) / w.columns;
        for (VocabularyStoreCard *card : cards) {
            EXPECT_EQ(card->width(), expected);
            auto *cover = card->findChild<QWidget *>(QStringLiteral("bookCover"));
            ASSERT_NE(cover, nullptr);
            EXPECT_EQ(cover->size(), QSize(72, 90));
        }
    }
    // Back in the phone list the same book has the larger cover, 80 x 100 against 72 x 90 in the
    // grid.
    window->resize(599, 820);
    testsupport::spinEvents(60);
    ASSERT_FALSE(page->cards().isEmpty());
    EXPECT_EQ(page->cards().first()->findChild<QWidget *>(QStringLiteral("bookCover"))->size(), QSize(80, 100));
}

TEST(VocabularyStoreChoiceTest, TheLookBlendsFromTheLastBuildToThisOne)
{
    // `wasSelected` sets where the blend starts and `selected` where it ends. When both agree the
    // value stays put.
    const struct {
        bool selected;
        bool wasSelected;
        qreal start;
        qreal end;
    } cases[] = { { true, false, 0, 1 }, { false, true, 1, 0 }, { true, true, 1, 1 }, { false, false, 0, 0 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << ", was " << c.wasSelected);
        VocabularyStoreChoice choice({}, c.selected, c.wasSelected);
        // Read before the event loop runs again, so the animation has had no chance to move the
        // value from its start.
        EXPECT_EQ(choice.selection(), c.start);
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return choice.selection() == c.end; }, VocabularyStoreChoice::animationMs + 1000));
    }
}

TEST_F(VocabularyStoreScreensTest, AddButtonGoesThroughItsStatesAndCountsRead)
{
    // The 200 ms delay holds the request open long enough for the "添加中" state to be seen and
    // captured.
    server->on("POST", kAddPath, Response::json(R"({"code": 2000, "success": true})").withDelay(200));
    signInUser();
    VocabularyStorePage *page = openStore();
    ASSERT_NE(page, nullptr);
    VocabularyStoreController &c = find<VocabularyStoreController>();
    // Narrows the page to the one book of the last group, so `first()` is sure to be the card
    // under test.
    c.selectCategoryByName(QStringLiteral("其它"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->cards().size() == 1; }));
    testsupport::spinEvents(20);
    VocabularyStoreCard *card = page->cards().first();
    EXPECT_EQ(card->actionText(), QStringLiteral("添加"));
    // The flag only decides on the space between number and unit.
    EXPECT_EQ(VocabularyStoreCard::wordCountText(card->book(), false), QStringLiteral("120词"));
    EXPECT_EQ(VocabularyStoreCard::wordCountText(card->book(), true), QStringLiteral("120 词"));
    // `card` is not used after this tap. The waits ask the page for its cards each time, and check
    // for an empty list, because the state change may rebuild them.
    card->tapAction();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !page->cards().isEmpty() && page->cards().first()->actionText() == QStringLiteral("添加中"); }));
    screenshot(QStringLiteral("vocabulary_store"), QStringLiteral("store_adding"));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !page->cards().isEmpty() && page->cards().first()->actionText() == QStringLiteral("已添加"); }));
    // An added book's button opens the book like the rest of the card.
    page->cards().first()->tapAction();
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentName() == Routes::wordbookWords; }));
    // Still one request after two taps: the second one navigated and did not add the book again.
    EXPECT_EQ(server->requestCount("POST", kAddPath), 1);
}

TEST_F(VocabularyStoreScreensTest, SignedOutShowsThePromptAndPlaceholders)
{
    VocabularyStorePage *page = openStore();
    ASSERT_NE(page, nullptr);
    // No request of any kind may go out while signed out, the catalogue included.
    EXPECT_EQ(server->requestCount(), 0);
    EXPECT_NE(page->findChild<VocabularyStoreEmptyState *>(QStringLiteral("storeLoginPrompt")), nullptr);
    auto *chips = page->findChild<DynamicFilterChipsWidget *>();
    ASSERT_NE(chips, nullptr);
    // The strip itself is present at phone width, but it has no names to offer before a catalogue
    // is loaded.
    EXPECT_TRUE(chips->chipNames().isEmpty());
    for (const bool dark : { false, true }) {
        setDark(dark);
        testsupport::spinEvents(40);
        screenshot(QStringLiteral("vocabulary_store"),
            QStringLiteral("store_signed_out_%1").arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
}

} // namespace
