/*
 * Checks the controller that lists, searches, selects and removes the words of one wordbook, with
 * a test server that computes pages of 20 words from each request body. A test opens the
 * controller for a book of a given size and visibility, waits for the first page, acts, and
 * compares the requests with the state held. The loaded words and the book's total are separate:
 * removals lower both, further pages only lengthen the list. Some answers are delayed on purpose,
 * because which page load wins is part of the behaviour, so settle has to come before the words
 * are read.
 */
#include "custom_fixture.h"

#include "modules/custom_wordbook/manage_words/custom_wordbook_manage_words_controller.h"

namespace {

using namespace customtest;

/// A page of the book's words: `total` words "w1".."wN" (a keyword gives the words "<kw>1".."<kw>3").
QByteArray managePage(int page, int total, const QString &prefix = QStringLiteral("w"))
{
    Json list = Json::array();
    // Page 3 of 45 words runs from 41 to 45, and a page past the end comes out empty. Only the id
    // carries the prefix, so tests tell by wordId which list a word came from.
    for (int n = (page - 1) * 20 + 1; n <= std::min(total, page * 20); ++n)
        list.push_back(Json{ { "wordId", QStringLiteral("%1%2").arg(prefix).arg(n).toStdString() },
            { "word", QStringLiteral("слово%1").arg(n).toStdString() }, { "translation", "词" } });
    // Rounds up, so 45 words make (45 + 19) / 20 = 3 pages; an empty book still reports one.
    const int pages = std::max(1, (total + 19) / 20);
    Json data{ { "words", list }, { "totalCount", total }, { "currentPage", page }, { "totalPages", pages } };
    return envelope(data);
}

class ManageWordsControllerTest : public CustomFixture {
protected:
    void SetUp() override
    {
        CustomFixture::SetUp();
        captureToastsWithoutWindow();
        server->on("POST", kRemovePath, Response::json(envelope(nullptr)));
        server->on("POST", kUpdatePath, Response::json(envelope(nullptr)));
        answerPages(45);
        // open() puts the controller into the shared container, so it has to be taken out again or
        // it would live on into the next test.
        atTearDown([] { fw::Container::instance().remove<CustomWordbookManageWordsController>({}, true); });
    }

    /// The book of `total` words; a keyword finds 25 words of its own, "<kw>1".."<kw>25".
    void answerPages(int total, int delayMs = 0)
    {
        // The numbers are captured by value because the handler is called long after this method
        // has returned.
        server->onHandler("POST", kWordsPath, [total, delayMs](const testsupport::Request &r) {
            const Json body = bodyOf(r);
            const int page = int(body.value("page", 1));
            // A keyword list has 25 words whatever the book's size, which makes exactly two pages:
            // 20 and 5.
            if (body.contains("keyword"))
                return Response::json(managePage(page, 25, QString::fromStdString(body["keyword"].get<std::string>())))
                    .withDelay(delayMs);
            return Response::json(managePage(page, total)).withDelay(delayMs);
        });
    }

    // Registers a controller for book "b1" and returns it once its first page is loaded. The size
    // given here is the book's own count and independent of answerPages, so the two may differ.
    // The reference is valid only until the controller is removed from the container.
    CustomWordbookManageWordsController &open(int words, int isPublic)
    {
        const CustomWordbook b = book(QStringLiteral("b1"), words, isPublic);
        // The controller is built on the first find below, not here, so the book is copied into
        // the factory.
        fw::Container::instance().lazyPut<CustomWordbookManageWordsController>(
            [b] { return std::make_unique<CustomWordbookManageWordsController>(b); }, {}, false);
        auto &c = find<CustomWordbookManageWordsController>();
        EXPECT_TRUE(settle(c));
        return c;
    }

    static bool settle(CustomWordbookManageWordsController &c)
    {
        // Both kinds of loading must be over. This is also true when nothing has started yet, so
        // it cannot prove that a load took place.
        return testsupport::waitUntil([&] { return !c.isLoading() && !c.isLoadingMore(); });
    }

    QList<Json> pageRequests() const
    {
        QList<Json> out;
        for (const testsupport::Request &r : server->requests("POST", kWordsPath))
            out << bodyOf(r);
        return out;
    }

    // Returns a copy, so the word stays usable while a removal changes the list it came from. The
    // index must lie within the loaded words.
    static RerororWord wordAt(CustomWordbookManageWordsController &c, int i) { return c.words.value()[i]; }
};

TEST_F(ManageWordsControllerTest, APublicBookFallingUnderThirtyIsMadePrivateOnce)
{
    CustomWordbookManageWordsController &c = open(30, 1);
    ASSERT_EQ(c.words.size(), 20);
    // The total comes from the book passed to open(): the server's pages report 45 here, yet the
    // controller counts from 30.
    EXPECT_EQ(c.totalWordCount(), 30);
    ASSERT_TRUE(runTask(c.deleteSingleWord(wordAt(c, 0))));
    const QList<testsupport::Request> updates = server->requests("POST", kUpdatePath);
    ASSERT_EQ(updates.size(), 1);
    // The removal takes the book from 30 to 29, the first count under the limit, and that alone
    // triggers the switch.
    EXPECT_EQ(bodyOf(updates[0]).dump(), Json({ { "wordbookId", "b1" }, { "isPublic", 0 } }).dump());
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("词书单词数少于30个，已自动切换为私有")), 1);
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("已删除单词 \"слово1\"")), 1);
    EXPECT_EQ(c.totalWordCount(), 29);
    EXPECT_EQ(c.words.size(), 19);
    ASSERT_TRUE(runTask(c.deleteSingleWord(wordAt(c, 0))));
    // At 28 words the book is already private, so no second switch is sent.
    EXPECT_EQ(server->requestCount("POST", kUpdatePath), 1);
    EXPECT_FALSE(c.isWordbookCurrentlyPublic());
}

TEST_F(ManageWordsControllerTest, VisibilityRuleByBookAndAnswer)
{
    const struct {
        const char *name;
        int words;
        int isPublic;
        QList<Response> switchAnswers;
        // The book of 40 ends at 38 and stays public. The book of 10 switches at 9 and is private
        // by the second removal. If the switch at 9 fails the book remains public, so the removal
        // down to 8 sends it again, which makes two.
        int expectedSwitches; // after two removals
    } cases[] = {
        { "private book never switches", 25, 0, {}, 0 },
        { "public book over thirty after removal", 40, 1, {}, 0 },
        { "public book under thirty switches at once", 10, 1, { Response::json(envelope(nullptr)) }, 1 },
        { "a failed switch is tried again", 10, 1,
            { Response::json(envelope(nullptr, 5000, false, "忙")), Response::json(envelope(nullptr)) }, 2 },
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        server->clearRequests();
        if (!t.switchAnswers.isEmpty())
            server->onSequence("POST", kUpdatePath, t.switchAnswers);
        CustomWordbookManageWordsController &c = open(t.words, t.isPublic);
        // The removal reports success even in the row where the switch is refused: the word is
        // gone, whatever becomes of the visibility.
        ASSERT_TRUE(runTask(c.deleteSingleWord(wordAt(c, 0))));
        ASSERT_TRUE(runTask(c.deleteSingleWord(wordAt(c, 0))));
        EXPECT_EQ(server->requestCount("POST", kUpdatePath), t.expectedSwitches);
        // Size and visibility are fixed when the controller is built, so each row needs a new one.
        fw::Container::instance().remove<CustomWordbookManageWordsController>({}, true);
    }
}

TEST_F(ManageWordsControllerTest, BatchRemovalCountsSelectedIdsAndNeverGoesBelowZero)
{
    answerPages(2);
    CustomWordbookManageWordsController &c = open(2, 0);
    c.enterSelectionMode();
    // The book holds only "w1" and "w2". The third id makes the subtraction 2 - 3, which must stop
    // at zero, while the request and the toast still speak of three.
    for (const char *id : { "w1", "w2", "w3" })
        c.toggleWordSelection(QString::fromLatin1(id));
    ASSERT_TRUE(runTask(c.deleteSelectedWords()));
    const Json body = bodyOf(server->requests("POST", kRemovePath).last());
    EXPECT_EQ(body.dump(), Json({ { "wordbookId", "b1" }, { "wordIds", { "w1", "w2", "w3" } } }).dump());
    EXPECT_EQ(c.totalWordCount(), 0);
    EXPECT_TRUE(c.words.isEmpty());
    EXPECT_TRUE(c.selectedWordIds.isEmpty());
    EXPECT_TRUE(c.isSelectionMode());
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("已删除 3 个单词")), 1);

    // The removal emptied the selection but left selection mode on, so a second call finds nothing
    // to delete, returns false and sends no request.
    EXPECT_FALSE(runTask(c.deleteSelectedWords()));
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("请先选择要删除的单词")), 1);
    EXPECT_EQ(server->requestCount("POST", kRemovePath), 1);
}

TEST_F(ManageWordsControllerTest, RefusedRemovalsChangeNothing)
{
    const struct {
        const char *name;
        Response answer;
        const char *toast;
    } cases[] = {
        { "HTTP 500", Response::json(500, envelope(nullptr)), "删除失败，请稍后重试" },
        { "refused", Response::json(envelope(nullptr, 4004, false, "单词不在词书中")), "单词不在词书中" },
        { "refused without message", Response::json(envelope(nullptr, 4004, false)), "删除失败" },
        // Not a success, whichever way the client reports it.
        { "success flag of another type", Response::json(QByteArray(R"({"code":2000,"success":"yes"})")), nullptr },
    };
    CustomWordbookManageWordsController &c = open(45, 1);
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        ToastUtils::forgetLastToast();
        server->on("POST", kRemovePath, t.answer);
        // Only the growth is compared, since the short "删除失败" is also the beginning of the toast
        // from the HTTP 500 row.
        const int before = t.toast ? toastsWithoutWindowSaying(QString::fromUtf8(t.toast)) : 0;
        EXPECT_FALSE(runTask(c.deleteSingleWord(wordAt(c, 0))));
        // Words leave the list and the total only after the server has agreed; a refusal must not
        // touch either.
        EXPECT_EQ(c.words.size(), 20);
        EXPECT_EQ(c.totalWordCount(), 45);
        if (t.toast)
            EXPECT_EQ(toastsWithoutWindowSaying(QString::fromUtf8(t.toast)) - before, 1);
    }
    EXPECT_EQ(server->requestCount("POST", kUpdatePath), 0);
}

TEST_F(ManageWordsControllerTest, FurtherPagesKeepTheShownKeywordAndStopAtTheLastPage)
{
    CustomWordbookManageWordsController &c = open(45, 0);
    // Two further pages take the list from 20 to 40 and then to 45, the last one being short.
    runTask(c.loadMoreWords());
    runTask(c.loadMoreWords());
    EXPECT_EQ(c.words.size(), 45);
    EXPECT_FALSE(c.hasMore());
    const int before = int(pageRequests().size());
    // On the last page the call returns without a request, so scrolling at the end of the list
    // costs nothing.
    runTask(c.loadMoreWords());
    EXPECT_EQ(pageRequests().size(), before);

    c.searchController.set(QStringLiteral("  кот "));
    c.searchWords(c.searchController());
    ASSERT_TRUE(settle(c));
    EXPECT_EQ(pageRequests().last()["keyword"], "кот");
    // The field changes again but its first page is not shown yet: the next page still follows
    // the list on screen.
    c.searchController.set(QStringLiteral("собака"));
    runTask(c.loadMoreWords());
    EXPECT_EQ(pageRequests().last()["keyword"], "кот");
    EXPECT_EQ(pageRequests().last()["page"], 2);
    // 20 words of the first page and 5 of the second, all for "кот"; mixing in "собака" would join
    // two different lists.
    EXPECT_EQ(c.words.size(), 25);

    // Spaces only: no keyword at all.
    c.searchWords(QStringLiteral("   "));
    ASSERT_TRUE(settle(c));
    EXPECT_FALSE(pageRequests().last().contains("keyword"));
}

TEST_F(ManageWordsControllerTest, TypingDuringAFirstPageLoadEndsWithTheFieldsList)
{
    CustomWordbookManageWordsController &c = open(45, 0);
    // Slowing the answers only after opening keeps the first keyword's page in flight while the
    // other two texts are typed.
    answerPages(45, 120);
    server->clearRequests();
    for (const char *text : { "к", "ко", "кот" }) {
        c.searchController.set(QString::fromUtf8(text));
        c.searchWords(c.searchController());
    }
    // Loading may pause between the two first pages, so the number of requests is awaited together
    // with the flag.
    ASSERT_TRUE(testsupport::waitUntil([&] { return pageRequests().size() == 2 && !c.isLoading(); }, 3000));
    ASSERT_TRUE(settle(c));
    const QList<Json> sent = pageRequests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0]["keyword"], "к");
    // Texts typed during a load are not queued. When the page for "к" is done, the field is
    // compared once and its current text loaded, so "ко" is never requested.
    EXPECT_EQ(sent[1]["keyword"], "кот");
    ASSERT_FALSE(c.words.isEmpty());
    EXPECT_EQ(c.words.value()[0].wordId, QStringLiteral("кот1"));
}

TEST_F(ManageWordsControllerTest, AFurtherPageOvertakenByAFirstPageIsDropped)
{
    CustomWordbookManageWordsController &c = open(45, 0);
    answerPages(45, 150);
    QCoro::Task<> more = c.loadMoreWords();
    // The further page has to be under way before the search starts, otherwise there would be
    // nothing to overtake.
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.isLoadingMore(); }));
    c.searchWords(QStringLiteral("кот"));
    runTask(std::move(more));
    ASSERT_TRUE(settle(c));
    // 20 and not 40: the second page of the unfiltered list arrives but must not be appended to
    // the words for "кот".
    EXPECT_EQ(c.words.size(), 20);
    for (const RerororWord &w : c.words.value())
        EXPECT_TRUE(w.wordId.startsWith(QStringLiteral("кот"))) << w.wordId.toStdString();
}

TEST_F(ManageWordsControllerTest, SelectAllTakesTheLoadedWordsOrEmptiesTheSelection)
{
    CustomWordbookManageWordsController &c = open(45, 0);
    c.toggleWordSelection(QStringLiteral("w3"));
    // Takes the 20 loaded words, not all 45 of the book, in list order: "w1" comes first although
    // "w3" was selected before it. With everything loaded already selected, the next call empties
    // the selection instead.
    c.selectAll();
    EXPECT_EQ(c.selectedWordIds.size(), 20);
    EXPECT_EQ(c.selectedWordIds.value().first(), QStringLiteral("w1"));
    c.selectAll();
    EXPECT_TRUE(c.selectedWordIds.isEmpty());
    c.toggleWordSelection(QStringLiteral("w3"));
    c.exitSelectionMode();
    EXPECT_TRUE(c.selectedWordIds.isEmpty());
}

TEST_F(ManageWordsControllerTest, TheChangedFlagReloadsTheUnfilteredFirstPageAndSignOutClears)
{
    CustomFixture::open(); // the shared controller raises the flag on an add
    CustomWordbookChangedFlag::raise(QStringLiteral("Test"));
    // The flag now exists but is down before the controller opens, so the later raise is a real
    // change from false to true.
    CustomWordbookChangedFlag::find()->set(false);
    CustomWordbookManageWordsController &c = open(45, 0);
    clock->clock.advance(CustomWordbookManageWordsController::customEventDelayMs);
    c.searchController.set(QStringLiteral("кот"));
    c.searchWords(c.searchController());
    ASSERT_TRUE(settle(c));
    CustomWordbookChangedFlag::raise(QStringLiteral("Test"));
    // The last request of the search carried a keyword, so a last request without one can only be
    // the reload.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !pageRequests().last().contains("keyword") && !c.isLoading(); }));
    // The controller lowers the flag once it has reacted, which lets the next change raise it
    // again.
    EXPECT_FALSE(CustomWordbookChangedFlag::find()->value());
    // The reload ignores the field but does not clear it: "кот" still stands there while the list
    // shows the whole book.
    EXPECT_EQ(c.searchController(), QStringLiteral("кот"));
    EXPECT_EQ(c.words.value()[0].wordId, QStringLiteral("w1"));

    c.enterSelectionMode();
    c.toggleWordSelection(QStringLiteral("w1"));
    // Words, selection, mode, total and search text all belong to the account, so none of them may
    // outlast signing out.
    signOut();
    EXPECT_TRUE(c.words.isEmpty() && c.selectedWordIds.isEmpty());
    EXPECT_FALSE(c.isSelectionMode());
    EXPECT_EQ(c.totalWordCount(), 0);
    EXPECT_TRUE(c.searchController().isEmpty());
}

} // namespace
