/*
 * Drives the word search of the custom wordbook controller against a test server and a hand-moved
 * clock, then checks the requests sent, the state left behind and the toasts captured. Typed text
 * goes through searchRerororWords and a debounce that ends only when a test advances the clock,
 * while batch text is placed in batchInputController and searched by performBatchSearch. Both
 * paths fill searchResults, from which words go into selectedWords and are sent by
 * addSelectedWordsToWordbook. Answers must be set on the server before the call that triggers the
 * request, and state is read only after the pending work has settled.
 */
#include "custom_fixture.h"

#include "modules/custom_wordbook/wordbook_input_validator.h"
#include "support/http_answers.h"

namespace {

using namespace customtest;

class CustomWordbookSearchTest : public CustomFixture {
protected:
    void SetUp() override
    {
        CustomFixture::SetUp();
        captureToastsWithoutWindow();
    }

    /// Moves the clock past the debounce and waits for the search it sent.
    void fireDebounce(CustomWordbookController &c)
    {
        // The advance has to come before the wait: until the clock reaches the debounce no search
        // is sent, so there would be no answer to wait for.
        clock->clock.advance(CustomWordbookController::searchDebounceMs);
        EXPECT_TRUE(settle(c));
    }

    void batch(CustomWordbookController &c, const QString &text)
    {
        // performBatchSearch takes no text of its own; it reads the input controller, so the text
        // must be set first.
        c.batchInputController.set(text);
        runTask(c.performBatchSearch());
    }
};

TEST(WordbookInputValidator, ClassifiesByScriptAndIgnoresLatinForTheType)
{
    // Cyrillic alone gives "reroror", Chinese characters alone "chinese", both together "mixed"
    // and neither "invalid". Latin letters change neither the type nor the validity: "приvet" is
    // still valid and "reroror", and only containsEnglish reports the rest. A caller that wants to
    // refuse Latin text has to ask for that separately.
    const struct {
        const char *text;
        bool valid;
        const char *type;
        bool english;
    } cases[] = {
        { "привет", true, "reroror", false },
        { "你好", true, "chinese", false },
        { "привет 你好", true, "mixed", false },
        { "ёлка", true, "reroror", false },
        { "-", false, "invalid", false },
        { "   ", false, "invalid", false },
        { "hello", false, "invalid", true },
        { "приvet", true, "reroror", true },
        { " 猫 ", true, "chinese", false },
        { "123 😀", false, "invalid", false },
    };
    for (const auto &t : cases) {
        const QString text = QString::fromUtf8(t.text);
        EXPECT_EQ(WordbookInputValidator::isValidInput(text), t.valid) << t.text;
        EXPECT_EQ(WordbookInputValidator::getInputType(text), QString::fromUtf8(t.type)) << t.text;
        EXPECT_EQ(WordbookInputValidator::containsEnglish(text), t.english) << t.text;
    }
}

TEST_F(CustomWordbookSearchTest, TypingWithinASecondSendsOneSearchForTheLastText)
{
    CustomWordbookController &c = open();
    c.searchRerororWords(QStringLiteral("при"));
    EXPECT_TRUE(c.isSearching());
    clock->clock.advance(600);
    c.searchRerororWords(QStringLiteral("прив "));
    // Now 1200 ms have passed since the first text but only 600 since the second. A debounce that
    // the second call did not restart would have fired by now.
    clock->clock.advance(600);
    // Gives a search sent too early the chance to reach the server; without it the zero below
    // could be read before the request arrived.
    testsupport::spinEvents(20);
    EXPECT_EQ(count(kSearchPath), 0);
    fireDebounce(c);
    // The request carries the trimmed keyword, while searchKeyword keeps the text as typed,
    // trailing space included.
    EXPECT_EQ(searchedKeywords(), QStringList{ QStringLiteral("прив") });
    EXPECT_EQ(c.searchKeyword(), QStringLiteral("прив "));
    EXPECT_EQ(wordsOf(c.searchResults.value()), QStringList{ QStringLiteral("прив") });
    // Comparing the whole serialized body makes an additional or missing field fail too, not just
    // a wrong value.
    EXPECT_EQ(bodyOf(server->lastRequest()).dump(), Json({ { "keyword", "прив" }, { "chinese", false } }).dump());
}

TEST_F(CustomWordbookSearchTest, ClearingOrSwitchingModeCancelsTheScheduledSearch)
{
    // Clearing and switching to batch mode must both cancel a search that is scheduled but not yet
    // sent, so the same steps run once for each.
    for (const bool viaModeSwitch : { false, true }) {
        SCOPED_TRACE(viaModeSwitch);
        CustomWordbookController &c = open();
        c.searchRerororWords(QStringLiteral("кот"));
        clock->clock.advance(500);
        if (viaModeSwitch)
            c.setBatchMode(true);
        else
            c.clearSearchResults();
        EXPECT_FALSE(c.isSearching());
        // Together with the 500 ms above this is 2500 ms after typing, well past the debounce, so
        // a timer left running would show up as a request.
        clock->clock.advance(2000);
        testsupport::spinEvents(30);
        EXPECT_EQ(count(kSearchPath), 0);
        EXPECT_TRUE(c.searchResults.isEmpty());
        // Takes the controller out of the container so that the second round cannot start from the
        // state the first one left.
        fw::Container::instance().remove<CustomWordbookController>({}, true);
    }
}

TEST_F(CustomWordbookSearchTest, AnswersOfSearchesOvertakenBySomethingNewerAreDropped)
{
    CustomWordbookController &c = open();
    // A slow answer for "кот", then a quick one for "пёс": the late "кот" must not land.
    server->onHandler("POST", kSearchPath, [](const testsupport::Request &r) {
        const std::string keyword = bodyOf(r).value("keyword", std::string());
        return Response::json(
            envelope(
                Json::array({ wordJson(QString::fromStdString("id-" + keyword), QString::fromStdString(keyword)) })))
            .withDelay(keyword == "кот" ? 250 : 0);
    });
    c.searchRerororWords(QStringLiteral("кот"));
    clock->clock.advance(1000);
    // "кот" must have reached the server before it is overtaken, otherwise the test would only
    // show a cancelled debounce. The awaited number covers the list requests made on opening as
    // well, hence the sum.
    ASSERT_TRUE(server->waitForRequests(1 + count(kListPath)));
    c.searchRerororWords(QStringLiteral("пёс"));
    fireDebounce(c);
    // The state can already be settled after the quick "пёс" while "кот" is still held back for
    // 250 ms. Only once HTTP is idle has the late answer had its chance to overwrite the results.
    ASSERT_TRUE(testsupport::waitForHttpIdle()) << "both searches answered";
    EXPECT_EQ(wordsOf(c.searchResults.value()), QStringList{ QStringLiteral("пёс") });

    // A search answered after clearing leaves the results empty.
    c.searchRerororWords(QStringLiteral("кот"));
    clock->clock.advance(1000);
    // Clearing before the request is under way would merely cancel the debounce, which another
    // test covers; here the answer itself has to be ignored.
    ASSERT_TRUE(testsupport::waitUntil([] { return HttpUtils::instance().pendingRequestCount() > 0; }))
        << "the search is on its way";
    c.clearSearchResults();
    ASSERT_TRUE(testsupport::waitForHttpIdle()) << "its answer arrived";
    EXPECT_TRUE(c.searchResults.isEmpty());
    EXPECT_FALSE(c.isSearching());
}

TEST_F(CustomWordbookSearchTest, ABatchSearchesTheFirstFiftyNonBlankLinesInOrder)
{
    CustomWordbookController &c = open();
    QStringList lines;
    QStringList expected;
    for (int i = 1; i <= 60; ++i) {
        if (i % 12 == 0) {
            lines << QStringLiteral("   ");
            continue;
        }
        // The leading space and the carriage return stand for text pasted with CRLF line ends;
        // both must be gone from the keywords sent.
        lines << QStringLiteral(" слово%1\r").arg(i);
        if (expected.size() < 50)
            expected << QStringLiteral("слово%1").arg(i);
    }
    batch(c, lines.join(QLatin1Char('\n')));
    EXPECT_EQ(searchedKeywords(), expected);
    // The total in the toast is 55 and not 60, because blank lines are dropped before the words
    // are counted and cut to 50.
    EXPECT_EQ(
        toastsWithoutWindowSaying(QStringLiteral("单次批量搜索最多支持 50 个单词\n已自动处理前 50 个单词，共 55 个")),
        1);
    EXPECT_EQ(c.searchResults.size(), 50);
    EXPECT_FALSE(c.isSearching() || c.isLoading());
}

TEST_F(CustomWordbookSearchTest, BatchResultsKeepOneWordPerIdAtItsFirstPosition)
{
    CustomWordbookController &c = open();
    // The answers hold one word for each part between bars. The four lines therefore bring a, b,
    // then c, then b, a, d, then c: seven hits, of which the third line adds only d and the last
    // one nothing. The toast counts the four words kept, not the hits.
    batch(c, QStringLiteral("a|b\nc\nb|a|d\nc"));
    EXPECT_EQ(wordsOf(c.searchResults.value()), (QStringList{ "a", "b", "c", "d" }));
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("批量搜索完成，找到 4 个单词")), 1);
}

TEST_F(CustomWordbookSearchTest, BatchFailuresAndBlankInputs)
{
    CustomWordbookController &c = open();
    const struct {
        const char *text;
        const char *toast;
        int requests;
    } cases[] = {
        { "  \n ", "请输入要搜索的单词", 0 },
        { "", "请输入要搜索的单词", 0 },
    };
    for (const auto &t : cases) {
        ToastUtils::forgetLastToast();
        batch(c, QString::fromUtf8(t.text));
        EXPECT_EQ(toastsWithoutWindowSaying(QString::fromUtf8(t.toast)), 1) << t.text;
    }
    // Blank input is turned away before any request, for both rows above.
    EXPECT_EQ(count(kSearchPath), 0);
    // Every line fails in its own way: a refusal, a 500, a wrong-typed answer, a closed socket.
    server->onSequence("POST", kSearchPath,
        { Response::json(envelope(nullptr, 4000, false, "坏")), Response::json(500, envelope(nullptr)),
            Response::json(QByteArray(R"({"code":2000,"success":true,"data":{"word":1}})")),
            Response::json(QByteArray("not json")) });
    ToastUtils::forgetLastToast();
    batch(c, QStringLiteral("a\nb\nc\nd"));
    // A failed line does not end the batch: all four are sent, one per prepared answer.
    EXPECT_EQ(count(kSearchPath), 4);
    EXPECT_TRUE(c.searchResults.isEmpty());
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("未找到匹配的单词，请检查输入内容")), 1);
    // The server's own message for a single line is swallowed; the user sees one general toast for
    // the whole batch.
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("坏")), 0);
}

TEST_F(CustomWordbookSearchTest, ANewerBatchOrAClearingStopsAnOlderBatch)
{
    CustomWordbookController &c = open();
    answerSearchesByKeyword(80);
    c.batchInputController.set(QStringLiteral("old1\nold2\nold3"));
    // The task runs up to its first wait as soon as it is called, so it is kept here unfinished
    // while something newer starts.
    QCoro::Task<> older = c.performBatchSearch();
    // From here "old1" is at the server and unanswered. Lines are sent one after another, so
    // "old2" has not gone out yet.
    ASSERT_TRUE(testsupport::waitUntil([&] { return count(kSearchPath) == 1; }));
    batch(c, QStringLiteral("new1\nnew2"));
    // The older batch is run to its end before the checks, so that anything it still wrote to the
    // results would be seen.
    runTask(std::move(older));
    EXPECT_EQ(wordsOf(c.searchResults.value()), (QStringList{ "new1", "new2" }));
    // The older batch stops at the answer it was waiting for: "old2" and "old3" are never sent,
    // and the result of "old1" is discarded.
    EXPECT_EQ(searchedKeywords(), (QStringList{ "old1", "new1", "new2" }));
    EXPECT_FALSE(c.isLoading() || c.isSearching());

    // Starts the request count afresh, so that the wait below is for "x1" and not met by the
    // earlier searches.
    server->clearRequests();
    c.batchInputController.set(QStringLiteral("x1\nx2"));
    QCoro::Task<> cleared = c.performBatchSearch();
    ASSERT_TRUE(testsupport::waitUntil([&] { return count(kSearchPath) == 1; }));
    c.clearSearchResults();
    runTask(std::move(cleared));
    EXPECT_TRUE(c.searchResults.isEmpty());
    EXPECT_EQ(count(kSearchPath), 1);
    // Abandoning a batch must still lower both flags, or the controller would look busy for good.
    EXPECT_FALSE(c.isLoading() || c.isSearching());
}

TEST_F(CustomWordbookSearchTest, SelectionFollowsObjectIdentityAndCountsOnly)
{
    CustomWordbookController &c = open();
    batch(c, QStringLiteral("a|b|c"));
    const QList<WordRef> first = c.searchResults.value();
    // The same object is added twice on purpose: the first call confirms the word, the second only
    // tells that it is already selected.
    c.addWordToSelection(first[0]);
    c.addWordToSelection(first[0]);
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("该单词已在选择列表中")), 1);
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("a 已添加到选择列表")), 1);
    // With one of three words selected this completes the selection instead of emptying it, and
    // the word already there is not added again.
    c.toggleSelectAll();
    EXPECT_TRUE(c.isAllSelected());
    EXPECT_EQ(c.selectedWords.size(), 3);
    // A new search gives new objects: equal words are not selected, the old selection stays, and
    // "all selected" compares counts only.
    c.setBatchMode(false);
    c.searchRerororWords(QStringLiteral("a|b|c"));
    fireDebounce(c);
    EXPECT_FALSE(c.isSelected(c.searchResults.value()[0]));
    EXPECT_EQ(c.selectedWords.size(), 3);
    // Three selected words against three results counts as all selected, although none of the new
    // result objects is in the selection. Removing one makes it two against three, and the answer
    // turns false.
    EXPECT_TRUE(c.isAllSelected());
    c.removeWordFromSelection(c.selectedWords.value()[0]);
    EXPECT_FALSE(c.isAllSelected());
    // A batch start empties the selection.
    batch(c, QStringLiteral("d"));
    EXPECT_TRUE(c.selectedWords.isEmpty());
}

// One round of the adding test: a selection taken from one search or two, and the ids expected in
// the request. Their order matters: selected words among the current results come first, in result
// order, followed by selected words that are no longer shown.
struct AddCase {
    const char *name;
    QStringList firstSearch; // results the selection is taken from (word texts = ids)
    QStringList selectFirst; // selected among them
    QStringList secondSearch; // then a second search (empty: none)
    QStringList selectSecond;
    QStringList expectedIds;
};

TEST_F(CustomWordbookSearchTest, AddingSendsEverySelectedWordOncePerId)
{
    const AddCase cases[] = {
        { "results in result order", { "a", "b", "c" }, { "c", "a" }, {}, {}, { "id-a", "id-c" } },
        { "kept across two searches", { "a", "b" }, { "a", "b" }, { "b", "c" }, { "c", "b" },
            { "id-b", "id-c", "id-a" } },
        { "selection off the results", { "a", "b" }, { "b" }, { "x" }, {}, { "id-b" } },
    };
    CustomWordbookController &c = open();
    for (const AddCase &t : cases) {
        SCOPED_TRACE(t.name);
        server->clearRequests();
        // The controller is shared by all rows, so a selection left by one would end up in the
        // request of the next.
        c.clearSelectedWords();
        c.searchRerororWords(t.firstSearch.join(QLatin1Char('|')));
        fireDebounce(c);
        // Walks the results rather than the names in the row, so words are selected in result
        // order however the row lists them.
        for (const WordRef &w : c.searchResults.value())
            if (t.selectFirst.contains(w->word))
                c.addWordToSelection(w);
        if (!t.secondSearch.isEmpty()) {
            c.searchRerororWords(t.secondSearch.join(QLatin1Char('|')));
            fireDebounce(c);
            for (const WordRef &w : c.searchResults.value())
                if (t.selectSecond.contains(w->word))
                    c.addWordToSelection(w);
        }
        const qsizetype confirmed = c.selectedWords.size();
        ToastUtils::forgetLastToast();
        runTask(c.addSelectedWordsToWordbook(QStringLiteral("b1")));
        const QList<testsupport::Request> sent = server->requests("POST", kAddWordsPath);
        ASSERT_EQ(sent.size(), 1);
        QStringList ids;
        const Json body = bodyOf(sent[0]);
        for (const Json &id : body["wordIds"])
            ids << QString::fromStdString(id.get<std::string>());
        EXPECT_EQ(ids, t.expectedIds);
        // The selection may be longer than the list sent. In the second row "b" is picked from
        // both searches as two different objects, so up to four selected words shrink to three
        // ids.
        EXPECT_GE(confirmed, ids.size());
        EXPECT_EQ(bodyOf(sent[0])["wordbookId"], "b1");
        EXPECT_TRUE(c.selectedWords.isEmpty());
        EXPECT_FALSE(c.isAllSelected());
        EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("单词添加成功！")), 1);
    }
    // A successful add raises the flag that tells other controllers to reload their words.
    ASSERT_NE(CustomWordbookChangedFlag::find(), nullptr);
    EXPECT_TRUE(CustomWordbookChangedFlag::find()->value());
}

TEST_F(CustomWordbookSearchTest, ARefusedOrDoubledAddKeepsTheSelectionAndSendsOnce)
{
    CustomWordbookController &c = open();
    // With nothing selected the call ends in a toast; the request count further down proves that
    // it sent nothing.
    runTask(c.addSelectedWordsToWordbook(QStringLiteral("b1")));
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("请先选择要添加的单词")), 1);
    batch(c, QStringLiteral("a|b"));
    c.toggleSelectAll();
    server->on("POST", kAddWordsPath, Response::json(envelope(nullptr, 4003, false, "词书已满")).withDelay(100));
    QCoro::Task<> first = c.addSelectedWordsToWordbook(QStringLiteral("b1"));
    // The adding flag is up before the answer arrives, and this is what turns away the second call
    // while the first waits out its 100 ms.
    EXPECT_TRUE(c.isAdding());
    runTask(c.addSelectedWordsToWordbook(QStringLiteral("b1")));
    runTask(std::move(first));
    EXPECT_EQ(count(kAddWordsPath), 1);
    // A refusal keeps the selection, so the user can try again or choose another book.
    EXPECT_EQ(c.selectedWords.size(), 2);
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("词书已满")), 1);
    EXPECT_FALSE(c.isAdding() || c.isLoading());
    // Nothing was added, so the changed flag must not even exist.
    EXPECT_EQ(CustomWordbookChangedFlag::find(), nullptr);
}

} // namespace

namespace {

using namespace customtest;

class CustomWordbookBadInputTest : public CustomFixture {
protected:
    void SetUp() override
    {
        CustomFixture::SetUp();
        captureToastsWithoutWindow();
    }
};

TEST_F(CustomWordbookBadInputTest, AHugePastedListSearchesOnlyItsFirstFiftyLines)
{
    CustomWordbookController &c = open();
    QStringList lines;
    for (int i = 0; i < 10000; ++i)
        lines << (i % 3 == 0 ? QStringLiteral("😀%1").arg(i) : QStringLiteral("кот%1").arg(i));
    c.batchInputController.set(lines.join(QLatin1Char('\n')));
    runTask(c.performBatchSearch());
    EXPECT_EQ(count(kSearchPath), 50);
    EXPECT_EQ(searchedKeywords().first(), QStringLiteral("😀0"));
    EXPECT_EQ(searchedKeywords().last(), QStringLiteral("кот49"));
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("已自动处理前 50 个单词，共 10000 个")), 1);
}

TEST_F(CustomWordbookBadInputTest, TypedTextOutsideTheScriptsNeverSearches)
{
    CustomWordbookController &c = open();
    // Latin letters are checked before validity: "hello" gets the toast about English, not the
    // general one. "кот cat" is refused as well, although its Cyrillic part alone would make it
    // valid. Blank text has no toast to expect.
    const struct {
        const char *typed;
        const char *submitToast;
    } cases[] = {
        { "hello", "不支持英文搜索，请输入俄语或中文" },
        { "кот cat", "不支持英文搜索，请输入俄语或中文" },
        { "- -", "请输入有效的俄语或中文内容" },
        { "😀", "请输入有效的俄语或中文内容" },
        { "   ", nullptr },
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.typed);
        ToastUtils::forgetLastToast();
        c.onSearchTextChanged(QString::fromUtf8(t.typed));
        // Refused text must not even schedule a search, so the flag stays down right after typing.
        EXPECT_FALSE(c.isSearching());
        c.submitSearch();
        if (t.submitToast)
            EXPECT_GE(toastsWithoutWindowSaying(QString::fromUtf8(t.submitToast)), 1);
        EXPECT_EQ(c.searchKeyword(), QString::fromUtf8(t.typed)) << "the hint can still say why";
    }
    // Far beyond the debounce, so a search scheduled by one of the rows would have been sent by
    // now.
    clock->clock.advance(3000);
    testsupport::spinEvents(30);
    EXPECT_EQ(count(kSearchPath), 0);
}

TEST_F(CustomWordbookBadInputTest, SingleAnswersOfWrongTypesLeaveNoResults)
{
    CustomWordbookController &c = open();
    // Each answer is valid JSON with one wrong type: text where the word list belongs, a number as
    // the word id, the code as text, and an array in place of the whole envelope.
    const char *answers[] = {
        R"({"code":2000,"success":true,"data":"кот"})",
        R"({"code":2000,"success":true,"data":[{"wordId":7,"word":"кот"}]})",
        R"({"code":"2000","success":true,"data":[]})",
        R"([1,2,3])",
    };
    for (const char *answer : answers) {
        SCOPED_TRACE(answer);
        server->on("POST", kSearchPath, Response::json(QByteArray(answer)));
        c.searchRerororWords(QStringLiteral("кот"));
        clock->clock.advance(1000);
        // The search has to come to an end even when its answer cannot be used; otherwise the
        // controller would stay in its searching state.
        ASSERT_TRUE(settle(c));
        EXPECT_TRUE(c.searchResults.isEmpty());
    }
}

} // namespace
