/*
 * Drives the store controller against a fake server and checks what it shows after loading,
 * paging, searching, adding a book or changing the user. The usual path is to register a
 * catalogue, sign in, open the controller, act, and wait for its loading flags before reading its
 * lists. Request counts matter as much as the lists: pages, searches and categories are served
 * from the catalogue already fetched, so the count stays at one until the user changes. Books
 * reach the screen in a shuffled order, so tests about which books appear sort the ids first.
 */
#include "store_fixture.h"

#include "global/user_manager.h"
#include "support/http_answers.h"
#include "widgets/scroll_controller.h"

#include <QSet>

namespace {

using namespace storetest;

class VocabularyStoreControllerTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        captureToastsWithoutWindow();
    }
};

TEST_F(VocabularyStoreControllerTest, OnlyIntegerPublicAndReviewedBooksAreShown)
{
    // Status is compared without outer spaces or case, and "已审核" and "1" pass like "approved". The
    // flag must be the integer 1: 1.0, 0 and a missing flag all drop the book, as do a missing or
    // pending status. Eight books go in and three come out.
    Json first = Json::array({
        book("shown-caps", "A", 1, "  APPROVED  "),
        book("shown-cn", "B", 1, "已审核"),
        book("shown-one", "C", 1, "1"),
        book("no-status", "D", 1, nullptr),
        book("pending", "E", 1, "pending"),
        book("real-one", "F", 1.0, "approved"),
        book("private", "G", 0, "approved"),
        book("no-flag", "H", nullptr, "approved"),
    });
    // A boolean flag makes its whole group unreadable; the other groups still load.
    Json boolean = Json::array({ book("bool-true", "I", true, "approved") });
    server->on(
        "POST", kAllPath, Response::json(catalogue(Json::array({ group("基础俄语", first), group("商务", boolean) }))));
    signInUser();
    VocabularyStoreController &c = open();
    selectCategoryByNameAndWait(c, QStringLiteral("基础俄语"));
    QStringList ids = bookIdsOf(c.vocabularyBooks());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QStringList{ "shown-caps", "shown-cn", "shown-one" }));
    // "商务" is absent because its only book could not be read, so the group adds no category.
    EXPECT_EQ(c.categories(), QStringList{ "基础俄语" });
}

TEST_F(VocabularyStoreControllerTest, PagesOfTwentyEndWhenAPageIsShort)
{
    // A page shorter than 20 ends the paging. With 45 books the third page brings 5 and stops.
    // With 40 the second page is full, so the end shows only when a third load adds 0. With 3 the
    // first page is already short and no further load is made.
    const struct {
        int books;
        QList<int> pageSizes;
        QList<bool> hasMoreAfter;
    } cases[] = {
        { 45, { 20, 20, 5 }, { true, true, false } },
        { 40, { 20, 20, 0 }, { true, true, false } },
        { 3, { 3 }, { false } },
    };
    signInUser();
    for (const auto &t : cases) {
        SCOPED_TRACE(t.books);
        server->on("POST", kAllPath, Response::json(catalogue(Json::array({ books(t.books) }))));
        VocabularyStoreController &c = open();
        // The first entry in both lists is the state after `open`; each pass of the loop then adds
        // one more.
        QList<int> sizes{ int(c.vocabularyBooks.size()) };
        QList<bool> more{ c.hasMoreData() };
        while (c.hasMoreData()) {
            const qsizetype before = c.vocabularyBooks.size();
            runTask(c.loadMoreVocabularyBooks());
            sizes << int(c.vocabularyBooks.size() - before);
            more << c.hasMoreData();
        }
        EXPECT_EQ(sizes, t.pageSizes);
        EXPECT_EQ(more, t.hasMoreAfter);
        // "全部" pages over one shuffled order: every book exactly once.
        const QStringList ids = bookIdsOf(c.vocabularyBooks());
        // The set catches a book shown twice, and the list size below catches one left out or
        // repeated.
        EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), t.books);
        EXPECT_EQ(ids.size(), t.books);
        EXPECT_EQ(count(kAllPath), 1);
        // Without the removal the next `open` could find this controller with its old books;
        // clearing the requests lets the next case expect a count of 1 again.
        fw::Container::instance().remove<VocabularyStoreController>({}, true);
        server->clearRequests();
    }
}

TEST_F(VocabularyStoreControllerTest, AllIsShuffledOncePerCatalogueOrCategory)
{
    server->on("POST", kAllPath, Response::json(catalogue(Json::array({ books(30) }))));
    signInUser();
    VocabularyStoreController &c = open();
    // Only the first page is compared here, 20 of the 30 books.
    const QStringList firstOrder = bookIdsOf(c.vocabularyBooks());
    QStringList sorted = firstOrder;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NE(firstOrder, sorted) << "seeded shuffle left the catalogue order";

    // A search keeps the order; only a category change draws a new one.
    c.updateSearchQuery(QStringLiteral("词书"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.isLoading(); }));
    // Each title made by `books` contains "词书", so the search drops nothing and the two first
    // pages can be compared directly.
    EXPECT_EQ(bookIdsOf(c.vocabularyBooks()), firstOrder);
    c.updateSearchQuery(QString());
    // Called without a category this selects all books again, and it draws a new order even though
    // all were selected before.
    c.selectCategory();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.isLoading(); }));
    EXPECT_NE(bookIdsOf(c.vocabularyBooks()), firstOrder);
}

TEST_F(VocabularyStoreControllerTest, CategoriesSearchAndTheScrollTrigger)
{
    // This group gets no category below. "own-none" has none either and falls under "其它", while
    // "own-biz" brings its own.
    Json own = Json::array(
        { book("own-none", "无分类", 1, "approved"), book("own-biz", "Trade Words", 1, "approved", "商业俄语") });
    server->on("POST", kAllPath,
        Response::json(catalogue(Json::array({ group("其它", Json::array({ book("o1", "杂项") })),
            group("商务俄语", Json::array({ book("m1", "Meeting phrases") })), books(25, "基础俄语", 100),
            group(nullptr, own) }))));
    signInUser();
    VocabularyStoreController &c = open();
    // "其它" comes last although the server sent it first, and the category held only by "own-biz"
    // is not listed.
    EXPECT_EQ(c.categories(), (QStringList{ "商务俄语", "基础俄语", "其它" }));

    selectCategoryByNameAndWait(c, QStringLiteral("其它"));
    QStringList ids = bookIdsOf(c.vocabularyBooks());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QStringList{ "o1", "own-none" }));
    EXPECT_EQ(c.selectedCategory(), VocabularyCategory::other);

    // Capitals find small letters; the category text is searched too.
    c.selectCategory();
    c.updateSearchQuery(QStringLiteral("MEETING"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.isLoading(); }));
    EXPECT_EQ(bookIdsOf(c.vocabularyBooks()), QStringList{ "m1" });
    c.updateSearchQuery(QStringLiteral("商业"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.isLoading(); }));
    // The title "Trade Words" does not match, so the hit comes from the category "商业俄语". "商务俄语"
    // does not contain "商业", which keeps "m1" out.
    EXPECT_EQ(bookIdsOf(c.vocabularyBooks()), QStringList{ "own-biz" });

    // The enum filter maps the book's own category when the group has none.
    EXPECT_EQ(bookIdsOf(c.getVocabularyBooks(VocabularyCategory::business, std::nullopt, 1, 20, std::nullopt)),
        (QStringList{ "own-biz" }));

    c.updateSearchQuery(QString());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.isLoading(); }));
    // The catalogue holds 1 + 1 + 25 + 2 = 29 books, so the first page takes 20 and leaves 9.
    ASSERT_EQ(c.vocabularyBooks.size(), 20);
    c.scrollController()->report(100, 900); // far from the end
    EXPECT_EQ(c.vocabularyBooks.size(), 20);
    // This position is 150 short of the end, near enough to load the next page; the one before was
    // 800 short.
    c.scrollController()->report(750, 900);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.isLoadingMore(); }));
    EXPECT_EQ(c.vocabularyBooks.size(), 29);
    EXPECT_FALSE(c.hasMoreData());
    EXPECT_EQ(count(kAllPath), 1);
}

TEST_F(VocabularyStoreControllerTest, SignedOutSendsNothingAndSigningInLoads)
{
    server->on("POST", kAllPath, Response::json(catalogue(Json::array({ books(5) }))));
    VocabularyStoreController &c = open();
    // The count covers all paths, so opening the store while signed out must send no request
    // whatsoever.
    EXPECT_EQ(server->requestCount(), 0);
    EXPECT_TRUE(c.vocabularyBooks.isEmpty() && c.categories.isEmpty() && c.wordBookBeans.isEmpty());

    signInUser();
    // The flag alone would not do: it is already clear before the sign-in starts a load, so the
    // wait also asks for the five books.
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.vocabularyBooks.size() == 5 && !c.isLoadingInitialData; }));
    EXPECT_EQ(count(kAllPath), 1);

    // A category is chosen first so that signing out has a selection to reset. The checks after
    // `signOut` do not wait, so the lists must be empty as soon as it returns.
    selectCategoryByNameAndWait(c, QStringLiteral("基础俄语"));
    signOut();
    EXPECT_TRUE(c.vocabularyBooks.isEmpty() && c.categories.isEmpty());
    EXPECT_TRUE(c.selectedCategoryName().isEmpty());
    EXPECT_EQ(c.selectedCategory(), VocabularyCategory::other);
}

TEST_F(VocabularyStoreControllerTest, AnotherUserReloadsTheSameUserDoesNot)
{
    server->on("POST", kAllPath, Response::json(catalogue(Json::array({ books(5) }))));
    signInUser(QStringLiteral("u1"));
    VocabularyStoreController &c = open();
    ASSERT_EQ(count(kAllPath), 1);
    // The id stays "u1" and only the nickname changes, which must not trigger a reload.
    runTask(UserManager::instance().saveLoginUserInfo(
        UserInfoBean{ .userId = QStringLiteral("u1"), .nickname = QStringLiteral("改名") }));
    // Waiting for idle HTTP gives an unwanted reload time to reach the server before the count is
    // read.
    ASSERT_TRUE(testsupport::waitForHttpIdle());
    EXPECT_EQ(count(kAllPath), 1);
    runTask(UserManager::instance().saveLoginUserInfo(UserInfoBean{ .userId = QStringLiteral("u2") }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return count(kAllPath) == 2 && !c.isLoadingInitialData; }));
}

TEST_F(VocabularyStoreControllerTest, AddingRunsOnceAndMarksTheBook)
{
    server->on("POST", kAllPath, Response::json(catalogue(Json::array({ books(3) }))));
    // The delay keeps the first add in flight while the second call for the same book is made.
    server->on("POST", kAddPath, Response::json(R"({"code": 2000, "success": true, "message": "ok"})").withDelay(150));
    signInUser();
    VocabularyStoreController &c = open();
    fw::fireAndForget(c.addVocabularyBook(QStringLiteral("b2")), QStringLiteral("test"));
    // No wait comes before this check: the book must be marked as being added before the first
    // call suspends, or the second call would send its own request.
    EXPECT_TRUE(c.isBookAdding(QStringLiteral("b2")));
    fw::fireAndForget(c.addVocabularyBook(QStringLiteral("b2")), QStringLiteral("test"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.isBookAdding(QStringLiteral("b2")); }));
    EXPECT_EQ(count(kAddPath), 1);
    // As the last request is still the add, this also shows that no catalogue reload has followed
    // it.
    EXPECT_EQ(server->lastRequest().body, QByteArray(R"({"wordbookId":"b2"})"));
    // A book missing from the list counts as not added, so the checks below also fail if "b2"
    // disappears.
    auto added = [](const QList<Wordbook> &list) {
        for (const Wordbook &b : list)
            if (b.wordbookId == QStringLiteral("b2"))
                return b.isAdded;
        return false;
    };
    EXPECT_TRUE(added(c.vocabularyBooks()));
    // The catalogue copy is marked too, so another category still shows it added.
    selectCategoryByNameAndWait(c, QStringLiteral("基础俄语"));
    EXPECT_TRUE(added(c.vocabularyBooks()));
}

TEST_F(VocabularyStoreControllerTest, AFailedAddLeavesTheBookAddable)
{
    server->on("POST", kAllPath, Response::json(catalogue(Json::array({ books(2) }))));
    server->on("POST", kAddPath, Response::json(R"({"code": 4001, "success": false, "message": "词书已满"})"));
    signInUser();
    VocabularyStoreController &c = open();
    runTask(c.addVocabularyBook(QStringLiteral("b1")));
    // The mark must clear after a refusal too, otherwise the book would stay busy and could not be
    // added again.
    EXPECT_FALSE(c.isBookAdding(QStringLiteral("b1")));
    for (const Wordbook &b : c.vocabularyBooks())
        EXPECT_FALSE(b.isAdded);
    EXPECT_GE(toastsWithoutWindowSaying(QStringLiteral("词书已满")), 1);
}

TEST_F(VocabularyStoreControllerTest, BadCataloguesLeaveAnEmptyStoreWithoutACrash)
{
    // The bodies break at different depths: `data` is an object, its entries are not usable
    // groups, `code` is a string, the top level is an array, and the text is not JSON at all.
    const QByteArray bodies[] = {
        R"({"code": 2000, "data": {"category": "x"}})",
        R"({"code": 2000, "data": [1, "two", {"wordbooks": "none"}]})",
        R"({"code": "2000", "data": []})",
        R"([1, 2, 3])",
        R"(not json)",
    };
    signInUser();
    for (const QByteArray &body : bodies) {
        SCOPED_TRACE(body.toStdString());
        server->on("POST", kAllPath, Response::json(body));
        VocabularyStoreController &c = open();
        EXPECT_TRUE(c.vocabularyBooks.isEmpty());
        EXPECT_FALSE(c.isLoading());
        // Each body needs a newly built controller, so that `open` loads again and nothing carries
        // over.
        fw::Container::instance().remove<VocabularyStoreController>({}, true);
    }
    // Books without id or title still list; the page shows them with empty texts.
    Json odd = Json::array({ Json{ { "isPublic", 1 }, { "reviewStatus", "approved" } } });
    server->on("POST", kAllPath, Response::json(catalogue(Json::array({ group("其它", odd) }))));
    VocabularyStoreController &c = open();
    // An assert, because `at(0)` on the next line needs a book to be there.
    ASSERT_EQ(c.vocabularyBooks.size(), 1);
    EXPECT_FALSE(c.vocabularyBooks().at(0).wordbookId.has_value());
}

TEST_F(VocabularyStoreControllerTest, AFailingCatalogueRequestToastsAndKeepsTheBooks)
{
    server->on("POST", kAllPath, Response::json(catalogue(Json::array({ books(4) }))));
    signInUser();
    VocabularyStoreController &c = open();
    ASSERT_EQ(c.vocabularyBooks.size(), 4);
    // A code of the wrong type makes the envelope decoder throw.
    server->on("POST", kAllPath, Response::json(R"({"code": [2000]})"));
    runTask(c.refreshData());
    // The toast is the controller's own text, since this reply carries no message.
    EXPECT_GE(toastsWithoutWindowSaying(QStringLiteral("加载数据失败，请稍后重试")), 1);
    EXPECT_TRUE(c.categories.isEmpty());
    // `wordBookBeans` counts groups, not books: the four books came in one group, and that group
    // survives the failed refresh while the categories are cleared.
    EXPECT_EQ(c.wordBookBeans.size(), 1);
    EXPECT_FALSE(c.isLoading());
}

} // namespace
