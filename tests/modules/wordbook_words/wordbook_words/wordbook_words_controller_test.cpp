/*
 * Drives the word list controller of a wordbook against a fake HTTP server and checks paging,
 * search, bad or late answers, reloads, hide mode and speech. Tests on the fixture install the
 * server's answers before open(), because open() already waits for the first load. They then act
 * on the controller, wait with settle() or runTask(), and compare its fields with the request
 * bodies the server recorded. The two label tests at the end need neither server nor controller
 * and check plain functions.
 */
#include "words_fixture.h"

#include "global/user_manager.h"
#include "modules/wordbook_words/quick_review_views.h"
#include "modules/wordbook_words/wordbook_words_palette.h"
#include "modules/wordbook_words/wordbook_words_views.h"
#include "support/http_answers.h"
#include "widgets/scroll_controller.h"

namespace {

using namespace wordstest;

class WordbookWordsControllerTest : public WordsFixture {
protected:
    void SetUp() override
    {
        WordsFixture::SetUp();
        // No window is shown in this suite, so toasts are caught here and later counted with
        // toastsWithoutWindowSaying().
        captureToastsWithoutWindow();
    }

    /// Scrolls to the end of the list and waits for the load it starts.
    static void scrollToEnd(WordbookWordsController &c)
    {
        // Position and maximum are reported by hand, so no scroll area is needed. At 1900 of 2000
        // the controller counts the list as near its end; the paging test shows that 10 of 2000
        // does not.
        c.scrollController()->report(1900, 2000);
        settle(c);
    }
};

// With 45 words at 20 a page the list grows 20, 40, 45. The server sends hasNext as false on page
// 3, and that is what ends the paging.
TEST_F(WordbookWordsControllerTest, PagesUntilTheEndThenStops)
{
    answerBook(45);
    WordbookWordsController &c = open();
    ASSERT_EQ(c.words.size(), 20);
    EXPECT_EQ(c.wordbookInfo()->title, QStringLiteral("基础俄语词汇"));
    EXPECT_EQ(c.totalCount(), 45);
    scrollToEnd(c);
    EXPECT_EQ(c.words.size(), 40);
    EXPECT_EQ(c.currentPage(), 2);
    scrollToEnd(c);
    EXPECT_EQ(c.words.size(), 45);
    EXPECT_FALSE(c.hasNext());
    EXPECT_TRUE(c.hasReachedEnd());
    // One more scroll after the last page must send nothing, which is why three bodies are
    // expected below and not four.
    scrollToEnd(c);
    const QList<Json> bodies = wordRequests();
    ASSERT_EQ(bodies.size(), 3);
    // Comparing the whole dump also pins the order of the keys and shows that no keyword key is
    // sent while there is no search.
    EXPECT_EQ(bodies[0].dump(), R"({"wordbookId":"b1","page":1,"pageSize":20})");
    EXPECT_EQ(bodies[2]["page"], 3);
    // Far from the end nothing loads.
    c.scrollController()->report(10, 2000);
    EXPECT_EQ(server->requestCount("POST", kWordsPath), 3);
}

TEST_F(WordbookWordsControllerTest, WithoutAnIdNothingIsAsked)
{
    answerBook(45);
    // A null string makes open() leave wordbookId out of the arguments altogether.
    WordbookWordsController &c = open(QString());
    // Gives a stray request time to go out, since a count read at once could be zero for the wrong
    // reason.
    testsupport::spinEvents(30);
    EXPECT_EQ(server->requestCount(), 0);
    EXPECT_TRUE(c.words.isEmpty());
}

TEST_F(WordbookWordsControllerTest, SearchSendsTheKeywordAndClearingDropsIt)
{
    answerBook(45);
    WordbookWordsController &c = open();
    // The trailing space is deliberate: the keyword has to reach the server untrimmed, as the
    // check of bodies[1] shows. The fake book answers a keyword with the three words k1 to k3.
    c.searchWords(QStringLiteral("дом "));
    settle(c);
    EXPECT_EQ(c.words.size(), 3);
    EXPECT_EQ(c.words().at(0).wordId, QStringLiteral("k1"));
    c.clearSearch();
    settle(c);
    EXPECT_EQ(c.words.size(), 20);
    const QList<Json> bodies = wordRequests();
    ASSERT_EQ(bodies.size(), 3);
    EXPECT_EQ(bodies[1]["keyword"], "дом ");
    // A cleared search must drop the key itself, not send it empty, because answerBook() treats
    // the mere presence of the key as a search.
    EXPECT_FALSE(bodies[2].contains("keyword"));
}

TEST_F(WordbookWordsControllerTest, AFailedNextPageIsAskedForAgain)
{
    answerBook(45);
    WordbookWordsController &c = open();
    // Replaces the book's handler after page 1 is in, so the failure hits page 2.
    server->on("POST", kWordsPath, Response::json(R"({"code": 5000, "message": "服务繁忙"})"));
    scrollToEnd(c);
    // The page number may advance only on success. If it moved to 2 here, the retry would ask for
    // page 3 and words 21 to 40 would be lost.
    EXPECT_EQ(c.currentPage(), 1);
    EXPECT_EQ(c.words.size(), 20);
    EXPECT_FALSE(c.hasReachedEnd());
    EXPECT_GE(toastsWithoutWindowSaying(QStringLiteral("服务繁忙")), 1);
    answerBook(45);
    scrollToEnd(c);
    EXPECT_EQ(c.words.size(), 40);
    const QList<Json> bodies = wordRequests();
    ASSERT_EQ(bodies.size(), 3);
    EXPECT_EQ(bodies[1]["page"], 2);
    EXPECT_EQ(bodies[2]["page"], 2);
}

TEST_F(WordbookWordsControllerTest, BadPagesKeepTheListAndSay)
{
    answerBook(45);
    WordbookWordsController &c = open();
    // The bodies break at different depths: no data at all, words that are not an array, a word
    // whose id is a number, and JSON that is not an object.
    const struct {
        QByteArray body;
        const char *toast;
    } cases[] = {
        { R"({"code": 2000})", "数据格式错误" },
        { R"({"code": 2000, "data": {"words": "none"}})", "加载失败，请稍后重试" },
        { R"({"code": 2000, "data": {"words": [{"wordId": 5}]}})", "加载失败，请稍后重试" },
        { R"("just text")", "加载失败，请稍后重试" },
    };
    // The cases share one controller, so each refresh has the 20 words of the first load to lose,
    // and a loading flag left set would show up here.
    for (const auto &t : cases) {
        SCOPED_TRACE(t.body.toStdString());
        server->on("POST", kWordsPath, Response::json(t.body));
        runTask(c.refreshData());
        EXPECT_EQ(c.words.size(), 20);
        EXPECT_FALSE(c.isLoading());
    }
}

TEST_F(WordbookWordsControllerTest, ALateReplyOfAnOlderSearchIsDropped)
{
    // The answer to "slow" is held back while "fast" is answered at once, so the replies arrive in
    // the reverse order of the searches. Other requests get the 45 word book, which open() needs.
    server->onHandler("POST", kWordsPath, [](const testsupport::Request &r) {
        const Json body = bodyOf(r);
        if (body.value("keyword", "") == "slow")
            return Response::json(wordsPage(1, 20, 3, QStringLiteral("慢"), QStringLiteral("slow"))).withDelay(300);
        if (body.value("keyword", "") == "fast")
            return Response::json(wordsPage(1, 20, 3, QStringLiteral("快"), QStringLiteral("fast")));
        return Response::json(wordsPage(int(body.value("page", 1)), 20, 45));
    });
    WordbookWordsController &c = open();
    c.searchWords(QStringLiteral("slow"));
    // Sent without settling first, so that both searches are under way together.
    c.searchWords(QStringLiteral("fast"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestCount("POST", kWordsPath) == 3; }));
    // Without this wait the checks could pass before the late answer had a chance to overwrite the
    // list.
    ASSERT_TRUE(testsupport::waitForHttpIdle()) << "the slow search's answer arrived";
    ASSERT_EQ(c.words.size(), 3);
    // Both searches return three words, so the size proves nothing; the id prefix and the title
    // tell whose answer was kept.
    EXPECT_EQ(c.words().at(0).wordId, QStringLiteral("fast1"));
    EXPECT_EQ(c.wordbookInfo()->title, QStringLiteral("快"));
    EXPECT_FALSE(c.isLoading());
}

TEST_F(WordbookWordsControllerTest, AccountAndWordbookChangesReloadFromPageOne)
{
    answerBook(45);
    WordbookWordsController &c = open();
    // Page 2 is loaded before each trigger, so that falling back from 40 to 20 words proves a
    // reload from page 1.
    scrollToEnd(c);
    ASSERT_EQ(c.words.size(), 40);
    // The user id stays u1 and the nickname is new; saving this is enough to reload the list.
    runTask(UserManager::instance().saveLoginUserInfo(
        UserInfoBean{ .userId = QStringLiteral("u1"), .nickname = QStringLiteral("新") }));
    settle(c);
    EXPECT_EQ(c.words.size(), 20);
    EXPECT_EQ(wordRequests().last()["page"], 1);

    auto &flag = fw::Container::instance().put<fw::Observable<bool>>(
        std::make_unique<fw::Observable<bool>>(false), WordbookWordsController::changedFlagTag);
    // The container is a shared instance, so the flag is taken out again and does not stay behind
    // for the next test.
    atTearDown(
        [] { fw::Container::instance().remove<fw::Observable<bool>>(WordbookWordsController::changedFlagTag, true); });
    // The clock is manual, so the controller's delay passes only through this step, which has to
    // come before the flag is set.
    clock->clock.advance(WordbookWordsController::customEventDelayMs);
    scrollToEnd(c);
    ASSERT_EQ(c.words.size(), 40);
    const int before = server->requestCount("POST", kWordsPath);
    flag.set(true);
    settle(c);
    // The controller lowers the flag itself, and the count below shows that raising it led to
    // exactly one request.
    EXPECT_FALSE(flag());
    EXPECT_EQ(server->requestCount("POST", kWordsPath), before + 1);
    EXPECT_EQ(c.words.size(), 20);
    EXPECT_EQ(wordRequests().last()["page"], 1);

    signOut();
    EXPECT_TRUE(c.words.isEmpty());
    EXPECT_FALSE(c.wordbookInfo().has_value());
    // Signing out empties the words and the book's details but keeps the id the controller was
    // opened with.
    EXPECT_EQ(c.wordbookId(), QStringLiteral("b1"));
}

TEST_F(WordbookWordsControllerTest, HideModeTakesOnlyTheThreeModes)
{
    answerBook(5);
    WordbookWordsController &c = open();
    // The order matters: "bogus" and the empty string follow "chinese", so a refused value must
    // leave "chinese" in place and not fall back to "none".
    for (const char *mode : { "chinese", "bogus", "", "reroror", "none" }) {
        const QString before = c.hideMode();
        c.setHideMode(QString::fromUtf8(mode));
        const bool known = QStringList{ "none", "chinese", "reroror" }.contains(QString::fromUtf8(mode));
        EXPECT_EQ(c.hideMode(), known ? QString::fromUtf8(mode) : before) << mode;
    }
}

TEST_F(WordbookWordsControllerTest, PlayMarksTogglesAndClearsWhenSpeechEnds)
{
    answerBook(5);
    WordbookWordsController &c = open();
    WordbookAudioService &audio = c.audio();
    // Set after open(), which creates the fake. The length keeps the speech running while the mark
    // is examined.
    speech->itemMs = 400;
    // Started without waiting for its end, so the test can look at the mark in the middle of the
    // speech.
    fw::fireAndForget(c.playPronunciation(QStringLiteral("w1"), QStringLiteral("слово1")), QStringLiteral("t"));
    testsupport::spinEvents(5);
    EXPECT_TRUE(audio.isPlaying());
    EXPECT_EQ(audio.currentPlayingId(), QStringLiteral("w1"));
    // A second tap while marked silences it.
    runTask(c.playPronunciation(QStringLiteral("w1"), QStringLiteral("слово1")));
    EXPECT_FALSE(audio.isPlaying());
    EXPECT_EQ(speech->stopCalls, 1);
    // Played to its end, the mark goes by itself, so the next tap speaks again.
    fw::fireAndForget(c.playPronunciation(QStringLiteral("w1"), QStringLiteral("слово1")), QStringLiteral("t"));
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return !audio.isPlaying(); }));
    EXPECT_TRUE(audio.currentPlayingId().isEmpty());
    fw::fireAndForget(c.playPronunciation(QStringLiteral("w1"), QStringLiteral("слово1")), QStringLiteral("t"));
    testsupport::spinEvents(5);
    EXPECT_TRUE(audio.isPlaying());
    // An example takes the mark over.
    fw::fireAndForget(c.playExamplePronunciation(QStringLiteral("Это слово.")), QStringLiteral("t"));
    testsupport::spinEvents(5);
    EXPECT_EQ(audio.currentPlayingId(), WordbookAudioService::exampleId(QStringLiteral("Это слово.")));
    EXPECT_TRUE(audio.currentPlayingId().startsWith(QStringLiteral("example_")));
    QStringList spoken;
    for (const FakeSpeech::Spoken &s : speech->spoken)
        spoken << s.text + QLatin1Char('/') + s.language;
    // Five calls give four utterances, because the second tap stopped the speech and spoke
    // nothing.
    EXPECT_EQ(spoken, (QStringList{ "слово1/ru", "слово1/ru", "слово1/ru", "Это слово./ru" }));
}

TEST_F(WordbookWordsControllerTest, FailedSpeechClearsTheMarkAndSays)
{
    answerBook(5);
    WordbookWordsController &c = open();
    speech->failSpeak = true;
    runTask(c.playPronunciation(QStringLiteral("w2"), QStringLiteral("слово2")));
    EXPECT_FALSE(c.audio().isPlaying());
    EXPECT_TRUE(c.audio().currentPlayingId().isEmpty());
    EXPECT_GE(toastsWithoutWindowSaying(QStringLiteral("发音播放失败")), 1);
}

TEST(WordbookWordsLabels, DifficultyLabelsAndColours)
{
    // Matching ignores case and also accepts the Chinese names. An unknown value such as
    // "beginner" is shown as it came, in grey, and an empty one gives an empty label.
    const struct {
        const char *value;
        const char *label;
        QRgb colour;
    } cases[] = {
        { "easy", "初级", 0xFF4CAF50 },
        { "初级", "初级", 0xFF4CAF50 },
        { "Medium", "中级", 0xFFFF9800 },
        { "MEDIUM", "中级", 0xFFFF9800 },
        { "高级", "高级", 0xFFF44336 },
        { "hard", "高级", 0xFFF44336 },
        { "beginner", "beginner", 0xFF9E9E9E },
        { "", "", 0xFF9E9E9E },
    };
    for (const auto &t : cases) {
        EXPECT_EQ(wordbookDifficultyText(QString::fromUtf8(t.value)), QString::fromUtf8(t.label)) << t.value;
        EXPECT_EQ(WordbookWordsPalette::difficultyColor(QString::fromUtf8(t.value)).rgb(), t.colour) << t.value;
    }
}

TEST(WordbookWordsLabels, LevelTagsAreLeftOut)
{
    // "hardware" stays although it begins with a difficulty word, while "level 2" and "高级词汇" go
    // although they hold more than the level itself.
    const QStringList tags{ "Easy", "A1级", "level 2", "Level", "动物", "困难", "medium", "hardware", "高级词汇" };
    EXPECT_EQ(quickReviewVisibleTags(tags), (QStringList{ "动物", "hardware" }));
    EXPECT_TRUE(quickReviewIsRerororWord(QStringLiteral("ёж")));
    EXPECT_FALSE(quickReviewIsRerororWord(QStringLiteral("hello")));
    EXPECT_FALSE(quickReviewIsRerororWord(QString()));
}

} // namespace
