/*
 * Runs the dictionary controller against scripted HTTP answers. A test registers answers on the
 * search and favourites server or on the morphology server, drives a controller coroutine to its
 * end, then checks the controller's state, the toasts and the number of requests sent. Follow-up
 * work such as analyses, favourite checks and case relations can outlast the coroutine, so its
 * results are polled with waitUntil or settle before they are checked. Answers have to be
 * registered before the call that asks for them, and a later registration for the same path
 * replaces the earlier one. Two tests use the query stack and the history manager directly,
 * without a controller.
 */
#include "modules/dictionary/dictionary_fixture.h"

#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "modules/favorites/services/favorite_word_service.h"
#include "support/http_answers.h"
#include "utils/sp_service.h"
#include "widgets/favorite_category_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVariantMap>

namespace {

using testsupport::dictAnswer;
using testsupport::dictItem;
using testsupport::Response;

// Both paths are asked with GET on the morphology server, so their requests do not count in
// searches().
const QString kSmartPath = QStringLiteral("/api/morph/smart-analysis");
const QString kSpellPath = QStringLiteral("/api/morph/spell-check");

// Builds count hits with the ids 1 to count, each carrying contentJson. The word table has seven
// entries, so count must not exceed 7; the largest used here is 6.
Json dictHits(int count)
{
    static const char *const words[] = { "книга", "книги", "книгу", "книгой", "книге", "книжка", "книжный" };
    Json data = Json::array();
    for (int i = 0; i < count; ++i)
        data.push_back(dictItem(words[i], "书", { { "id", i + 1 }, { "contentJson", { { "type", "word" } } } }));
    return data;
}

// Echoes the word both as the input and as its only normal form, so a test can tell which entry an
// analysis belongs to, in the controller's state and in the exported text.
QByteArray smartFor(const char *word, const char *pos)
{
    // normal_forms is nested twice on purpose: the outer one is an object, the inner one is the
    // list of words.
    return QByteArray::fromStdString(
        Json({ { "input", word }, { "primary_pos", pos },
                 { "analysis", { { "normal_forms", { { "normal_forms", Json::array({ word }) } } } } } })
            .dump());
}

class DictionaryControllerTest : public testsupport::DictionaryTest {
protected:
    // Waits until the search flag drops, then turns the event loop a little longer so that work
    // queued by the finished search can run. The result of the wait is not checked here, so a
    // search that hangs shows up only in the expectations that follow.
    void settle()
    {
        testsupport::waitUntil([this] { return !controller().isSearching(); });
        testsupport::spinEvents(20);
    }
};

// One hit opens the entry alone, three open the entry and also fill the list, six show the list
// alone. The switch from both to list only therefore lies between three and six hits; its exact
// place is not pinned here.
TEST_F(DictionaryControllerTest, HitCountDecidesBetweenEntryListAndBoth)
{
    struct Case {
        int hits;
        bool list;
        bool entry;
    };
    const Case cases[] = { { 1, false, true }, { 3, true, true }, { 6, true, false } };
    DictionaryController &c = controller();
    // One controller serves the three cases in turn, so each search must also clear what the one
    // before left: the six-hit case fails if the entry opened by the three-hit case is still
    // there.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.hits);
        answerSearch(dictHits(k.hits));
        c.updateSearchQuery(QStringLiteral(u"книга"));
        runTask(c.searchDictionary());
        settle();
        EXPECT_FALSE(c.isSearching());
        EXPECT_FALSE(c.showInitialView());
        EXPECT_EQ(c.showingSearchResults(), k.list);
        EXPECT_EQ(c.searchResults.size(), k.hits);
        // Asserted, not just expected, because the next check reads through the pointer.
        ASSERT_EQ(bool(c.dictionaryData()), k.entry);
        if (k.entry) {
            EXPECT_EQ(c.dictionaryData()->query, QStringLiteral(u"книга"));
        }
    }
    // Hits with content are answered from the search's cache: one request per search.
    EXPECT_EQ(searches(), 3);
    // The same word was searched three times and is kept once.
    EXPECT_EQ(c.searchHistory()(), QStringList{ QStringLiteral(u"книга") });
}

// Refused input is tried through both ways in, the search and the direct lookup, and each must
// show the same toast and send nothing.
TEST_F(DictionaryControllerTest, InputChecksRefuseBeforeAnyRequest)
{
    struct Case {
        QString input;
        const char16_t *toast;
    };
    // The last row puts one Cyrillic letter behind 2000 Chinese characters, so a check that looked
    // only at the start of the text would miss the mix.
    const Case cases[] = {
        { QStringLiteral(u"书книга"), u"不能同时输入中文和俄语\n请只输入中文或只输入俄语" },
        { QStringLiteral("ni hao"), u"检测到拼音输入\n请选择中文后再搜索" },
        { QStringLiteral("123"), u"请输入中文或俄语进行查询\n仅支持中文、俄语字符和基本标点符号" },
        { QStringLiteral("   "), u"请输入查询内容" },
        { QString(QStringLiteral(u"书")).repeated(2000) + QStringLiteral(u"д"),
            u"不能同时输入中文和俄语\n请只输入中文或只输入俄语" },
    };
    DictionaryController &c = controller();
    for (const Case &k : cases) {
        // Counted relative to the start of each case because the first and last rows share a
        // toast: the first leaves the count at 2, and the last takes it to 3 and then 4.
        const int before = toasts(QString::fromUtf16(k.toast));
        c.updateSearchQuery(k.input);
        runTask(c.searchDictionary());
        EXPECT_FALSE(c.isSearching());
        // Only the first 20 characters go into the failure message, which keeps the 2001-character
        // input out of the log.
        EXPECT_EQ(toasts(QString::fromUtf16(k.toast)), before + 1) << k.input.left(20).toStdString();
        runTask(c.queryContent(k.input));
        EXPECT_EQ(toasts(QString::fromUtf16(k.toast)), before + 2) << k.input.left(20).toStdString();
    }
    EXPECT_EQ(searches(), 0);
}

// Each kind of failure must end the search, leave no entry and no list, and show one toast.
// searchFailure tells an error apart from a search that worked but found nothing: it stays empty
// for the latter.
TEST_F(DictionaryControllerTest, FailuresShowTheirToastAndClearSearching)
{
    struct Case {
        const char *name;
        Response response;
        const char16_t *toast;
        const char16_t *failure; // what the page shows instead of "未找到相关结果"; empty: a real no-result
    };
    // Without a message the app's own long text is shown and only its first line becomes the
    // page's failure; a message sent by the server is used for both.
    const Case cases[] = {
        { "success false without message", Response::json(R"({"success":false})"),
            u"抱歉，服务暂时不可用\n\n可能原因：\n• 服务正在维护\n• 网络连接不稳定\n• 服务器负载过高\n\n建议：\n• "
            u"稍后再试\n• 或搜索常用词汇",
            u"抱歉，服务暂时不可用" },
        { "server message", Response::json(R"({"success":false,"message":"词库升级"})"), u"词库升级", u"词库升级" },
        // The app's network text, once, never the transport's English.
        { "dropped connection", Response::closeWithoutAnswer(), u"网络连接异常，请稍后重试",
            u"网络连接异常，请稍后重试" },
        { "chinese without hits", Response::json(dictAnswer(Json::array())),
            u"抱歉，暂时没有找到\"书\"的俄语翻译，请尝试其他词汇", u"" },
    };
    DictionaryController &c = controller();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        server->on("POST", DictionaryService::searchPath, k.response);
        // The row's name picks the query. The no-hit row needs a Chinese word, because its toast
        // quotes that word and because a Russian word without hits goes on to the spelling check.
        c.updateSearchQuery(
            QString::fromUtf8(k.name).startsWith("chinese") ? QStringLiteral(u"书") : QStringLiteral(u"книга"));
        runTask(c.searchDictionary());
        settle();
        EXPECT_FALSE(c.isSearching());
        EXPECT_FALSE(c.dictionaryData());
        EXPECT_FALSE(c.showingSearchResults());
        // The toast texts differ from row to row, so an absolute count of 1 works although the
        // controller is shared.
        EXPECT_EQ(toasts(QString::fromUtf16(k.toast)), 1);
        EXPECT_EQ(c.searchFailure(), QString::fromUtf16(k.failure));
    }
    // A detail lookup that finds nothing, and one whose connection drops: only the first is "not found".
    server->on("POST", DictionaryService::searchPath, Response::json(dictAnswer(Json::array())));
    runTask(c.queryContent(QStringLiteral(u"книга")));
    EXPECT_FALSE(c.isSearching());
    EXPECT_EQ(toasts(QStringLiteral(u"未找到该词的详细信息")), 1);
    EXPECT_EQ(c.searchFailure(), QString());
    server->on("POST", DictionaryService::searchPath, Response::closeWithoutAnswer());
    runTask(c.queryContent(QStringLiteral(u"книга")));
    EXPECT_FALSE(c.isSearching());
    // Still 1 from the lookup before: a dropped connection must not be reported as a missing word.
    EXPECT_EQ(toasts(QStringLiteral(u"未找到该词的详细信息")), 1);
    // One of the two comes from the dropped search in the table, the other from this lookup.
    EXPECT_EQ(toasts(QStringLiteral(u"网络连接异常，请稍后重试")), 2);
    EXPECT_EQ(c.searchFailure(), QStringLiteral(u"网络连接异常，请稍后重试"));
    // Goes through the toasts of the whole test, so raw exception or transport text from an
    // earlier step is caught as well.
    for (const QString &shown : allToasts())
        EXPECT_FALSE(shown.contains(QStringLiteral("Exception")) || shown.contains(QStringLiteral("Can not")))
            << shown.toStdString();
}

// A Russian word without hits is sent to the spelling check, whose suggestions take the place of
// the result list. Neither the misspelt word nor the suggestion picked afterwards enters the
// history.
TEST_F(DictionaryControllerTest, SpellingSuggestionsFillTheListAndAPickAddsNoHistory)
{
    server->on("POST", DictionaryService::searchPath, Response::json(dictAnswer(Json::array())));
    morph->on(
        "GET", kSpellPath, Response::json(R"({"input":"кнага","is_known":false,"suggestions":["книга","нога"]})"));
    DictionaryController &c = controller();
    c.updateSearchQuery(QStringLiteral(u"кнага"));
    runTask(c.searchDictionary());
    // The suggestions may come in after the search coroutine has ended, so the list is polled.
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.searchResults.size() == 2; }));
    EXPECT_TRUE(c.showingSearchResults());
    EXPECT_TRUE(c.searchResults()[0].isSpellSuggestion);
    EXPECT_EQ(c.searchResults()[0].translation, QStringLiteral(u"拼写建议"));
    EXPECT_EQ(toasts(QStringLiteral(u"未找到结果，已为您显示拼写建议")), 1);
    EXPECT_TRUE(c.searchHistory()().isEmpty());

    // From here the search server knows the suggested word, so the pick can open an entry.
    answerSearch(Json::array({ dictItem("книга", "书") }));
    runTask(c.selectSearchResult(c.searchResults()[0]));
    ASSERT_TRUE(c.dictionaryData());
    EXPECT_EQ(c.dictionaryData()->query, QStringLiteral(u"книга"));
    EXPECT_FALSE(c.showingSearchResults());
    // Picking hides the list but keeps its two suggestions.
    EXPECT_EQ(c.searchResults.size(), 2);
    EXPECT_TRUE(c.searchHistory()().isEmpty());

    // A known word or no suggestions: the not-found toast.
    morph->on("GET", kSpellPath, Response::json(R"({"input":"кнага","is_known":true,"suggestions":["книга"]})"));
    server->on("POST", DictionaryService::searchPath, Response::json(dictAnswer(Json::array())));
    // The query is not set again after the pick, yet the toast quotes the misspelt word: opening a
    // suggestion leaves the search text as it was typed. The answer carries a suggestion, but
    // is_known keeps it from being shown.
    runTask(c.searchDictionary());
    EXPECT_TRUE(testsupport::waitUntil([this] {
        return toasts(QStringLiteral(u"抱歉，暂时没有找到\"кнага\"的中文翻译，请检查拼写或尝试其他词汇")) == 1;
    }));
}

// A word passed by the route is looked up after a delay of 120 ms, and the same route word is not
// looked up a second time. The word can come as the searchWord argument or as the q parameter of
// the address.
TEST_F(DictionaryControllerTest, RouteWordIsLookedUpOncePer120ms)
{
    QList<fw::RoutePage> routes = { stubRoute(QStringLiteral("/dictionary")) };
    useNavigatorWithoutWindow(routes);
    // Registered once for both lookups below; the entry opened must be the one whose word the
    // route carried, as the last check shows.
    answerSearch(Json::array({ dictItem("книга", "书"), dictItem("дом", "房子") }));
    DictionaryController &c = controller();
    push(QStringLiteral("/dictionary"), QVariantMap{ { QStringLiteral("searchWord"), QStringLiteral(u" книга ") } });
    c._triggerAutoSearchFromRoute();
    // The manual clock puts the test on the edge of the delay: at 119 ms nothing may have been
    // sent, and one more millisecond starts the lookup.
    clock->clock.advance(119);
    testsupport::spinEvents(5);
    EXPECT_EQ(searches(), 0);
    clock->clock.advance(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.dictionaryData() != nullptr; }));
    // The argument had a space on either side, so the word is trimmed before it is used.
    EXPECT_EQ(c.searchQuery(), QStringLiteral(u"книга"));
    EXPECT_EQ(searches(), 1);
    // The lookup leaves the welcome view, so the entry shows.
    EXPECT_FALSE(c.showInitialView());

    c._triggerAutoSearchFromRoute();
    // 200 ms is well past the 120 ms delay, so the count staying at 1 means the repeat was dropped
    // and not merely still waiting.
    clock->clock.advance(200);
    settle();
    EXPECT_EQ(searches(), 1);

    // The parameter is дом in percent-encoded UTF-8. A different word makes the controller search
    // again, which brings the count to 2.
    push(QStringLiteral("/dictionary?q=%D0%B4%D0%BE%D0%BC"));
    c._triggerAutoSearchFromRoute();
    clock->clock.advance(120);
    ASSERT_TRUE(testsupport::waitUntil([&] { return searches() == 2; }));
    settle();
    EXPECT_EQ(c.dictionaryData()->query, QStringLiteral(u"дом"));
}

// Looks up three words, then walks the query stack back and forward. Each entry must bring back
// its own analysis and case relations without new requests, and its own favourite mark.
TEST_F(DictionaryControllerTest, BackAndForwardRestoreEachEntryWithItsOwnAnalysisAndFavourite)
{
    signInUser();
    const char *const words[] = { "книга", "читать", "дом" };
    Json data = Json::array();
    // The ids are 10, 11 and 12, and only the middle word is a verb. That makes читать the one
    // entry with case relations, and the check handler below makes it the one favourite.
    for (int i = 0; i < 3; ++i)
        data.push_back(dictItem(words[i], "译", { { "id", 10 + i }, { "partOfSpeech", i == 1 ? "动词" : "名词" } }));
    answerSearch(data);
    morph->onHandler("GET", kSmartPath, [](const testsupport::Request &r) {
        const QString word = r.queryValue(QStringLiteral("word"));
        return Response::json(smartFor(word.toUtf8().constData(), "NOUN"));
    });
    // wordId is compared as text, so the controller has to send the id as a JSON string: value()
    // with a string default throws on a number.
    server->onHandler("POST", QStringLiteral("/api/favorites/words/check"), [](const testsupport::Request &r) {
        const bool fav = Json::parse(r.body.toStdString()).value("wordId", "") == "11";
        return Response::json(dictAnswer(Json({ { "favorited", fav } })));
    });
    server->on("POST", DictionaryService::caseRelationPath,
        Response::json(R"({"success":true,"code":2000,"message":"","data":[{"caseDescription":"四格"}]})"));
    fw::Container::instance().put<FavoriteWordService>(std::make_unique<FavoriteWordService>());
    DictionaryController &c = controller();
    for (const char *w : words) {
        runTask(c.queryContent(QString::fromUtf8(w)));
        // The analysis is compared with the word asked for, because one left from the entry before
        // would also be non-null. The favourite check must have ended too, so that the next lookup
        // does not overtake it.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return c.morphologyAnalysis()() && c.morphologyAnalysis()()->input == QString::fromUtf8(w)
                && !c.isCheckingFavorite()();
        }));
        settle();
    }
    const int smartCalls = morph->requestCount("GET", kSmartPath);
    ASSERT_EQ(smartCalls, 3);
    // Three lookups but one relation request: the two nouns do not ask.
    EXPECT_EQ(server->requestCount("POST", DictionaryService::caseRelationPath), 1);

    // Entry, search text, analysis and relations are checked straight after the call, with no
    // wait, so going back must restore them synchronously. Only the favourite mark is waited for.
    c.goBackToPreviousQuery();
    EXPECT_EQ(c.dictionaryData()->query, QStringLiteral(u"читать"));
    EXPECT_EQ(c.searchQuery(), QStringLiteral(u"читать"));
    ASSERT_TRUE(c.morphologyAnalysis()());
    EXPECT_EQ(c.morphologyAnalysis()()->input, QStringLiteral(u"читать"));
    ASSERT_TRUE(c.caseRelationResult());
    EXPECT_EQ(c.caseRelationResult()->caseRelations.size(), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.isCheckingFavorite()(); }));
    EXPECT_TRUE(c.isFavorited()());

    c.goBackToPreviousQuery();
    EXPECT_EQ(c.morphologyAnalysis()()->input, QStringLiteral(u"книга"));
    // The verb's relations were on show a step earlier; they must not stay behind on a noun that
    // has none.
    EXPECT_FALSE(c.caseRelationResult());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.isCheckingFavorite()(); }));
    EXPECT_FALSE(c.isFavorited()());
    EXPECT_FALSE(c.canGoBack());

    c.goForwardToNextQuery();
    settle();
    EXPECT_EQ(c.morphologyAnalysis()()->input, QStringLiteral(u"читать"));
    // Kept analyses are restored, never asked again.
    EXPECT_EQ(morph->requestCount("GET", kSmartPath), smartCalls);
    EXPECT_EQ(server->requestCount("POST", DictionaryService::caseRelationPath), 1);

    // The export of a restored entry carries its own analysis.
    runTask(c.copyAllContent());
    // The original form printed in the text comes from the analysis, so this line would show
    // another word if the analysis of a different entry were still in place.
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(QStringLiteral(u"单词: читать")));
    EXPECT_TRUE(copied.contains(QStringLiteral(u"原形: читать")));

    // A new lookup drops the forward part.
    runTask(c.queryContent(QStringLiteral(u"дом")));
    // The walk stopped at index 1 of 3. The lookup keeps the first two entries, drops the third
    // and adds the new one, which gives 3 again, so the size alone proves little and the next
    // check is the one that shows the cut.
    EXPECT_EQ(c.queryStackManager->queryStack.size(), 3);
    EXPECT_FALSE(c.canGoForward());
}

// Covers two kinds of late answer: a slow search overtaken by a newer one, and a case-relation
// answer that arrives after another entry has been opened.
TEST_F(DictionaryControllerTest, LateAnswersForAnEntryNoLongerAskedForAreDropped)
{
    // Answers with the word that was asked for, and delays only медленно, so the second lookup
    // finishes first.
    server->onHandler("POST", DictionaryService::searchPath, [](const testsupport::Request &r) {
        const std::string word = Json::parse(r.body.toStdString()).value("keyword", "");
        Response answer = Response::json(dictAnswer(Json::array({ dictItem(word.c_str(), "译", { { "id", 1 } }) })));
        return word == "медленно" ? answer.withDelay(300) : answer;
    });
    // The long delay keeps this answer under way until the next entry is open.
    server->on("POST", DictionaryService::caseRelationPath,
        Response::json(R"({"success":true,"code":2000,"message":"","data":[{"caseDescription":"x"}]})").withDelay(800));
    // Records arriving answers, so the end of the test can be sure the late one has come in;
    // without it the closing checks could pass too early.
    testsupport::HttpAnswers answers;
    DictionaryController &c = controller();
    // A QCoro task runs as soon as it is called, up to its first suspension, so this request is
    // already under way when the second lookup starts.
    QCoro::Task<> slow = c.queryContent(QStringLiteral(u"медленно"));
    runTask(c.queryContent(QStringLiteral(u"быстро")));
    // The newer lookup is done but the older one is still open, and the flag stays up until that
    // has ended as well.
    EXPECT_TRUE(c.isSearching());
    runTask(std::move(slow));
    EXPECT_FALSE(c.isSearching());
    ASSERT_TRUE(c.dictionaryData());
    // The overtaken word leaves no trace: not as the entry shown, not in the query stack and not
    // in the history.
    EXPECT_EQ(c.dictionaryData()->query, QStringLiteral(u"быстро"));
    EXPECT_EQ(c.queryStackManager->queryStack.size(), 1);
    EXPECT_EQ(c.searchHistory()(), QStringList{ QStringLiteral(u"быстро") });

    // A case-relation answer for an entry left behind does not land on the new one.
    testsupport::spinEvents(20);
    // Confirms that the relation request is really pending before the entry changes.
    EXPECT_TRUE(c.isLoadingCaseRelation());
    answerSearch(Json::array({ dictItem("стол", "桌子", { { "partOfSpeech", "名词" } }) }));
    runTask(c.queryContent(QStringLiteral(u"стол")));
    // Only the verb asked for its relations: the noun skips the lookup.
    ASSERT_EQ(server->requestCount("POST", DictionaryService::caseRelationPath), 1);
    ASSERT_TRUE(answers.waitFor(DictionaryService::caseRelationPath, 1)) << "the late answer arrived";
    EXPECT_FALSE(c.caseRelationResult());
    // Opening the noun has to clear the loading flag too, since the dropped answer will not do it
    // for the new entry.
    EXPECT_FALSE(c.isLoadingCaseRelation());
}

// Adding a favourite waits for a category from the dialog; removing one does not ask. A removal
// the server refuses must leave the mark set, and a signed-out user is only told to sign in.
TEST_F(DictionaryControllerTest, FavouriteToggleGoesThroughTheCategoryPicker)
{
    signInUser();
    server->on("POST", QStringLiteral("/api/favorites/words/check"),
        Response::json(dictAnswer(Json({ { "favorited", false } }))));
    Json categories = Json::array({ Json({ { "id", 4 }, { "categoryName", "默认" }, { "wordCount", 0 } }) });
    server->on("POST", QStringLiteral("/api/favorites/categories/list"), Response::json(dictAnswer(categories)));
    server->on("POST", QStringLiteral("/api/favorites/words/favorite"), Response::json(dictAnswer(Json())));
    answerSearch(Json::array({ dictItem("книга", "书", { { "id", 77 } }) }));
    fw::Container::instance().put<FavoriteWordService>(std::make_unique<FavoriteWordService>());
    DictionaryController &c = controller();
    runTask(c.queryContent(QStringLiteral(u"книга")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.isCheckingFavorite()(); }));

    // Kept as a task and not run to its end here: it is suspended until the dialog is confirmed,
    // which the test does further down.
    QCoro::Task<> toggling = c.toggleFavorite();
    ASSERT_TRUE(testsupport::waitUntil([this] { return window->modalLayer()->hasOpen(); }));
    EXPECT_TRUE(c.isTogglingFavorite()());
    runTask(c.toggleFavorite()); // ignored while the first waits
    auto *chooser = qobject_cast<FavoriteCategoryDialog *>(window->modalLayer()->topContent());
    ASSERT_NE(chooser, nullptr);
    // Emitting the signal stands for the user's choice; 4 is the id of the one category registered
    // above.
    Q_EMIT chooser->confirmed(4);
    runTask(std::move(toggling));
    EXPECT_TRUE(c.isFavorited()());
    EXPECT_FALSE(c.isTogglingFavorite()());
    const QList<testsupport::Request> sent = server->requests("POST", QStringLiteral("/api/favorites/words/favorite"));
    ASSERT_EQ(sent.size(), 1);
    const Json body = Json::parse(sent[0].body.toStdString());
    // The hit's id is the number 77 but is sent as text.
    EXPECT_EQ(body.value("wordId", ""), "77");
    EXPECT_EQ(body.value("wordType", ""), "dictionary_cache");
    EXPECT_EQ(body.value("notes", ""), "词典查询收藏") << "a dictionary favourite carries its note";
    EXPECT_EQ(toasts(QStringLiteral(u"已添加到收藏")), 1);

    // Removal refused: the mark comes back.
    server->on(
        "POST", QStringLiteral("/api/favorites/words/unfavorite"), Response::json(R"({"success":false,"code":5000})"));
    server->on("POST", QStringLiteral("/api/favorites/words/list"), Response::json(dictAnswer(Json::array())));
    // No dialog is confirmed here, so the task can end only because removal skips the picker.
    runTask(c.toggleFavorite());
    EXPECT_TRUE(c.isFavorited()());
    EXPECT_FALSE(c.isTogglingFavorite()());
    EXPECT_EQ(toasts(QStringLiteral(u"取消收藏失败，请稍后重试")), 1);

    signOut();
    runTask(c.toggleFavorite());
    EXPECT_EQ(toasts(QStringLiteral(u"请先登录后再收藏单词")), 1);
}

// An id of 0 means there is nothing to mark: no favourite check is sent, and toggling ends in a
// toast. The picker still opens first, so the refusal comes only after a category has been chosen.
TEST_F(DictionaryControllerTest, EntryWithoutIdCannotBeMarked)
{
    signInUser();
    Json categories = Json::array({ Json({ { "id", 4 }, { "categoryName", "默认" }, { "wordCount", 0 } }) });
    server->on("POST", QStringLiteral("/api/favorites/categories/list"), Response::json(dictAnswer(categories)));
    answerSearch(Json::array({ dictItem("книга", "书", { { "id", 0 } }) }));
    fw::Container::instance().put<FavoriteWordService>(std::make_unique<FavoriteWordService>());
    DictionaryController &c = controller();
    runTask(c.queryContent(QStringLiteral(u"книга")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.isCheckingFavorite()(); }));
    EXPECT_FALSE(c.isFavorited()());
    EXPECT_EQ(server->requestCount("POST", QStringLiteral("/api/favorites/words/check")), 0);
    QCoro::Task<> toggling = c.toggleFavorite();
    ASSERT_TRUE(testsupport::waitUntil([this] { return window->modalLayer()->hasOpen(); }));
    auto *chooser = qobject_cast<FavoriteCategoryDialog *>(window->modalLayer()->topContent());
    ASSERT_NE(chooser, nullptr);
    Q_EMIT chooser->confirmed(4);
    runTask(std::move(toggling));
    EXPECT_EQ(toasts(QStringLiteral(u"当前单词数据异常，无法收藏")), 1);
    EXPECT_FALSE(c.isFavorited()());
}

TEST_F(DictionaryControllerTest, HistorySurvivesARestart)
{
    // The single hit answers the search for дом as well, so both words count as found and enter
    // the history.
    answerSearch(Json::array({ dictItem("книга", "书") }));
    {
        // The block ends the life of the reference before the controller behind it is removed.
        DictionaryController &c = controller();
        for (const char *w : { "книга", "дом", "книга" }) {
            c.updateSearchQuery(QString::fromUtf8(w));
            runTask(c.searchDictionary());
            settle();
        }
        // The newest word comes first, and repeating a word does not move it: книга, then дом in
        // front of it, then книга again with no change.
        EXPECT_EQ(c.searchHistory()(), QStringList({ QStringLiteral(u"дом"), QStringLiteral(u"книга") }));
        // Turns the event loop before the controller goes, so that work still queued by the
        // searches can finish.
        testsupport::spinEvents(50);
    }
    fw::Container::instance().remove<DictionaryController>({}, true);
    restartServices();
    DictionaryController &again = controller();
    EXPECT_EQ(again.searchHistory()(), QStringList({ QStringLiteral(u"дом"), QStringLiteral(u"книга") }));
    EXPECT_EQ(again.historyManager->popularQueries.size(), 10);
    // Index 0 is дом, the newest. The stored list is read directly to show that a removal is
    // written to the preferences and not just made in memory.
    runTask(again.removeSearchHistoryAt(0));
    EXPECT_EQ(SpService::ready()->getList(DictionaryHistoryManager::prefKey), QStringList{ QStringLiteral(u"книга") });
}

TEST_F(DictionaryControllerTest, TabsUrlsHintsAndTips)
{
    DictionaryController &c = controller();
    EXPECT_TRUE(DictionaryController::dailyTips().contains(c.dailyTip()));
    EXPECT_EQ(DictionaryController::dailyTips().size(), 15);
    // Tab 2 is accepted while 3 and -1 are ignored, so the index stays at 2.
    c.switchTab(2);
    c.switchTab(3);
    c.switchTab(-1);
    EXPECT_EQ(c.selectedTabIndex(), 2);

    c.updateSearchQuery(QStringLiteral(u"书"));
    // A Chinese query gives the plain start pages; only the Russian word below is put into the
    // addresses.
    EXPECT_EQ(c.getBkrsUrl(), QStringLiteral("https://bkrs.example/"));
    EXPECT_EQ(c.getQianyiXUrl(), QStringLiteral("https://www.qianyix.example/"));
    EXPECT_EQ(c.searchHint(), QStringLiteral(u"正在搜索查询中..."));
    c.updateSearchQuery(QStringLiteral(u" книга "));
    // The word is trimmed first and then percent-encoded as UTF-8, two bytes for each Cyrillic
    // letter: к becomes %D0%BA.
    EXPECT_EQ(c.getBkrsUrl(), QStringLiteral("https://bkrs.example/slovo.php?ch=%D0%BA%D0%BD%D0%B8%D0%B3%D0%B0"));
    EXPECT_EQ(
        c.getQianyiXUrl(), QStringLiteral("https://search.qianyix.example/index.php?q=%D0%BA%D0%BD%D0%B8%D0%B3%D0%B0"));
    c.updateSearchQuery(QString());
    EXPECT_EQ(c.searchHint(), QStringLiteral(u"输入俄语单词、句子或中文"));
    c.updateSearchQuery(QStringLiteral("123"));
    EXPECT_EQ(c.searchHint(), QStringLiteral(u"正在搜索..."));
}

// The stack keeps the newest 20 entries, and adding after going back cuts off what lay ahead.
TEST(DictionaryStack, KeepsTwentyAndDropsTheForwardPart)
{
    DictionaryQueryStackManager stack;
    EXPECT_FALSE(stack.canGoBack());
    EXPECT_FALSE(stack.canGoForward());
    // On an empty stack both moves return an empty result instead of failing.
    EXPECT_FALSE(stack.goBack());
    EXPECT_FALSE(stack.goForward());
    auto entry = [](const QString &q) {
        auto d = std::make_shared<DictionaryData>();
        d->query = q;
        return std::shared_ptr<const DictionaryData>(d);
    };
    // Adds 0 to 20, which is 21 entries: 0 falls out, 1 becomes the first and the last one sits at
    // index 19.
    for (int i = 0; i < 21; ++i)
        stack.addToStack(entry(QString::number(i)));
    EXPECT_EQ(stack.queryStack.size(), 20);
    EXPECT_EQ(stack.currentIndex(), 19);
    EXPECT_EQ(stack.queryStack()[0].data->query, QStringLiteral("1"));

    DictionaryQueryStackManager abc;
    for (const char *q : { "A", "B", "C" })
        abc.addToStack(entry(QString::fromLatin1(q)));
    EXPECT_EQ(abc.goBack()->data->query, QStringLiteral("B"));
    EXPECT_EQ(abc.goBack()->data->query, QStringLiteral("A"));
    EXPECT_FALSE(abc.canGoBack());
    // The stack stands on A with B and C ahead. Adding D drops both, leaving A and D with the
    // index on D.
    abc.addToStack(entry(QStringLiteral("D")));
    ASSERT_EQ(abc.queryStack.size(), 2);
    EXPECT_EQ(abc.queryStack()[1].data->query, QStringLiteral("D"));
    EXPECT_EQ(abc.currentIndex(), 1);
}

// Works on its own history manager, with no controller, but needs the fixture for the preferences
// the list is stored in.
TEST_F(DictionaryControllerTest, HistoryRules)
{
    DictionaryHistoryManager history;
    runTask(history.initialize(DictionaryService::getPopularQueries()));
    for (const char *w : { "a", "b", "a", " " })
        history.addToSearchHistory(QString::fromLatin1(w));
    // The blank is ignored and the second a changes nothing, so b stays in front.
    EXPECT_EQ(history.searchHistory(), QStringList({ QStringLiteral("b"), QStringLiteral("a") }));
    // Adds w0 to w10 to the two words there. With 13 candidates and a limit of 10, w10 to w1
    // remain and w0, b and a drop off the end.
    for (int i = 0; i < 11; ++i)
        history.addToSearchHistory(QStringLiteral("w%1").arg(i));
    EXPECT_EQ(history.searchHistory.size(), 10);
    EXPECT_EQ(history.searchHistory()[0], QStringLiteral("w10"));
    EXPECT_FALSE(history.searchHistory().contains(QStringLiteral("a")));
    // With ten entries the valid indexes are 0 to 9, so -1 and 10 lie just outside and must leave
    // the list alone.
    runTask(history.removeSearchHistoryAt(-1));
    runTask(history.removeSearchHistoryAt(10));
    EXPECT_EQ(history.searchHistory.size(), 10);
    runTask(history.clearSearchHistory());
    EXPECT_TRUE(history.searchHistory().isEmpty());
    // Clearing has to reach the stored list too, or the words would be back after a restart.
    EXPECT_TRUE(SpService::ready()->getList(DictionaryHistoryManager::prefKey).isEmpty());
}

} // namespace

namespace {

// A paste of 10 × 1024 = 10240 Cyrillic letters goes out whole in a single request. It finds
// nothing, so the spelling check is asked once, and the search must still come to an end.
TEST_F(DictionaryControllerTest, ALongPasteIsSentOnceAndEndsTheSearch)
{
    answerSearch(Json::array());
    morph->on("GET", kSpellPath, Response::json(R"({"input":"x","is_known":false,"suggestions":[]})"));
    DictionaryController &c = controller();
    const QString paste = QString(QStringLiteral(u"а")).repeated(10 * 1024);
    c.updateSearchQuery(paste);
    runTask(c.searchDictionary());
    EXPECT_FALSE(c.isSearching());
    EXPECT_EQ(searches(), 1);
    // The body is UTF-8, where each of these letters takes two bytes, so the keyword is turned
    // back into a QString before its length is compared.
    EXPECT_EQ(QString::fromStdString(Json::parse(server->lastRequest().body.toStdString()).value("keyword", "")).size(),
        paste.size());
    EXPECT_TRUE(testsupport::waitUntil([&] { return morph->requestCount("GET", kSpellPath) == 1; }));
    EXPECT_FALSE(c.dictionaryData());
}

} // namespace
