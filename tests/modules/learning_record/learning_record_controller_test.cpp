/*
 * Runs the learning record controller and its API class against a fake HTTP server and a clock
 * moved by hand, and checks both the request bodies sent and the state left behind. A typical test
 * scripts the server's answers, calls open() to register a controller and wait out its first load,
 * changes a filter or asks for a page, then waits with settle(). The number given to settle() is a
 * running total that includes the first load, so one change after open() means 2. Tests that open
 * several controllers in a loop remove each one before the next open(). The overlap tests delay
 * chosen answers so that an older one arrives during or after a newer one.
 */
#include "learning_record_fixture.h"

#include "support/http_answers.h"
#include "support/log_capture.h"
#include "utils/sp_service.h"

#include <QPointer>
#include <QVariantMap>

namespace {

using namespace recordtest;

class LearningRecordControllerTest : public RecordFixture { };

TEST_F(LearningRecordControllerTest, AFurtherPageAsksForThePageAfterTheLastUnderThePresentFilters)
{
    // 45 words at 20 to a page make pages of 20, 20 and 5, so hasNext is true after pages 1 and 2
    // and false after page 3.
    answerPages(45);
    LearningRecordController &c = open();
    c.setReviewOnly(true);
    // The first load is request 1 and the reload caused by the filter is request 2; loadMore()
    // then makes 3.
    ASSERT_TRUE(settle(c, 2));
    ASSERT_TRUE(c.hasNext());
    runTask(c.loadMore());

    ASSERT_EQ(requests(), 3);
    // Keys in their order; no filter keys while the filters are unset.
    EXPECT_EQ(server->lastRequest().body,
        QByteArray(R"({"masteredOnly":false,"reviewOnly":true,"page":2,"pageSize":20,)"
                   R"("sortBy":"lastLearnedAt","sortOrder":"desc"})"));
    EXPECT_EQ(c.learnedWords.size(), 40);
    EXPECT_EQ(c.currentPage(), 2);
    EXPECT_EQ(c.totalCount(), 45);
    // Page 2 starts at word (2 - 1) * 20 + 1 = 21, so index 20 holding w21 shows that the page was
    // appended and did not replace the first.
    EXPECT_EQ(c.learnedWords()[20].wordId, QStringLiteral("w21"));

    runTask(c.loadMore());
    EXPECT_EQ(c.learnedWords.size(), 45);
    EXPECT_FALSE(c.hasNext());
    runTask(c.loadMore()); // nothing further: no request
    EXPECT_EQ(requests(), 4);
}

TEST_F(LearningRecordControllerTest, APageOfFarMoreWordsThanAskedForIsCutAndTheCutLogged)
{
    constexpr int bound = int(LearningRecordController::maxWordsPerPage);
    const struct Case {
        int sent;
        int kept;
        bool logged;
    } cases[] = { { 20, 20, false }, { bound, bound, false }, { bound + 1, bound, true }, { 5000, bound, true } };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.sent);
        // The page size equals the number sent, so the whole list comes as one page: 5000 words
        // arrive in a single answer although 20 were asked for.
        server->on("POST", path, Response::json(envelope(page(1, tc.sent, tc.sent))));
        // Made anew in each turn and before open(), so it sees the line logged by this case's load
        // and none from an earlier case.
        LogCapture log;
        LearningRecordController &c = open();
        ASSERT_EQ(c.learnedWords.size(), tc.kept);
        // Words are numbered from 1, so the last one kept carries the number kept. A cut that
        // dropped words from the front would end on a higher number.
        EXPECT_EQ(c.learnedWords().last().wordId, QStringLiteral("w%1").arg(tc.kept));
        EXPECT_EQ(log.anyContains(QStringLiteral("只显示前")), tc.logged);
        // The next turn registers a new controller of the same type, and its first load has to
        // start from nothing.
        fw::Container::instance().remove<LearningRecordController>({}, true);
    }
}

TEST_F(LearningRecordControllerTest, TheLearningModeFilterIsSentAndClearFiltersDropsIt)
{
    answerPages(5);
    LearningRecordController &c = open();
    c.setLearningModeFilter(QStringLiteral("flashcard"));
    ASSERT_TRUE(settle(c, 2));
    EXPECT_EQ(bodyOf(server->lastRequest()).value("learningMode", ""), "flashcard");
    // Key order is part of what is checked: the optional mode key goes in front of the fixed ones.
    EXPECT_EQ(bodyOf(server->lastRequest()).begin().key(), "learningMode");

    c.setLearningModeFilter(QString()); // empty: no key
    ASSERT_TRUE(settle(c, 3));
    EXPECT_FALSE(bodyOf(server->lastRequest()).contains("learningMode"));

    c.setMasteredOnly(true);
    c.clearFilters();
    // setMasteredOnly() and clearFilters() each send a request without waiting for the other, 3 +
    // 2 = 5, and the last body is the cleared one.
    ASSERT_TRUE(settle(c, 5));
    const Json body = bodyOf(server->lastRequest());
    EXPECT_FALSE(body.contains("learningMode"));
    EXPECT_FALSE(body.contains("wordbookId"));
    EXPECT_EQ(body["masteredOnly"], false);
    EXPECT_FALSE(c.learningModeFilter().has_value());
}

TEST_F(LearningRecordControllerTest, MasteredAndReviewOnlyExcludeEachOtherAndEveryChangeReloads)
{
    answerPages(5);
    LearningRecordController &c = open();
    // The flags are read straight after each setter, before any answer is in: they change at once
    // and the reload follows on its own.
    c.setReviewOnly(true);
    c.setMasteredOnly(true);
    EXPECT_TRUE(c.masteredOnly());
    EXPECT_FALSE(c.reviewOnly());
    c.setReviewOnly(true);
    EXPECT_FALSE(c.masteredOnly());
    c.setMasteredOnly(false); // false leaves the other as it is
    EXPECT_TRUE(c.reviewOnly());
    c.clearMasteredAndReviewFilters();
    EXPECT_FALSE(c.reviewOnly());
    ASSERT_TRUE(settle(c, 6));
    // Five calls after the first load give 1 + 5 = 6. setMasteredOnly(false) is one of them
    // although the flag was already false by then, so a setter reloads even when its value stays
    // the same.
    EXPECT_EQ(requests(), 6); // the first load and one per change
}

TEST_F(LearningRecordControllerTest, BadPagesFailTheLoadAndKeepWhatWasLoaded)
{
    struct Case {
        const char *name;
        QByteArray body;
        int status;
    };
    // Each variant spoils one field of an otherwise good page. A single wrong type in one word
    // fails the whole page; the word is not skipped and the value is not converted.
    Json numberId = page(1, 3);
    numberId["learnedWords"][1]["wordId"] = 5;
    Json textCount = page(1, 3);
    textCount["totalCount"] = "3";
    // 2.0 is a JSON real, and a stage has to be a JSON integer even when the real has no fraction.
    Json realStage = page(1, 3);
    realStage["learnedWords"][0]["memoryStage"] = 2.0;
    Json numberFlag = page(1, 3);
    numberFlag["hasNext"] = 1;
    Json numberTags = page(1, 3);
    numberTags["learnedWords"][2]["tags"] = Json::array({ 1 });
    const QList<Case> cases{
        { "a number as word id", envelope(numberId), 200 },
        { "a text as count", envelope(textCount), 200 },
        { "a real as stage", envelope(realStage), 200 },
        { "a number as flag", envelope(numberFlag), 200 },
        { "numbers as tags", envelope(numberTags), 200 },
        { "code 2000 without success",
            QByteArray::fromStdString(Json{ { "code", 2000 }, { "message", "ok" }, { "data", page(1, 3) } }.dump()),
            200 },
        { "success false", envelope(page(1, 3), false), 200 },
        { "not JSON", QByteArray("<html>oops</html>"), 200 },
        { "a server error", envelope(page(1, 3)), 500 },
        { "no such page", QByteArray("{}"), 404 },
        { "an empty body", QByteArray(), 200 },
    };
    // The good first load leaves three words and a count of 3, which each bad answer below must
    // leave untouched.
    answerPages(3);
    LearningRecordController &c = open();
    ASSERT_EQ(c.learnedWords.size(), 3);
    int sent = requests();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Registering an answer for the same path again replaces the one before, so each case is
        // served its own body and status.
        server->on("POST", path, Response::json(k.status, k.body));
        runTask(c.refreshData());
        sent = requests();
        EXPECT_TRUE(c.hasError());
        EXPECT_EQ(c.errorMessage(), LearningRecordController::failedText);
        EXPECT_EQ(c.learnedWords.size(), 3);
        EXPECT_EQ(c.totalCount(), 3);
        EXPECT_FALSE(c.isLoading());
    }
    // One request for the first load and one for each of the 11 cases, 12 in all: a failed load,
    // the 500 included, is not tried again.
    EXPECT_EQ(sent, 1 + int(cases.size()));
    answerPages(3);
    runTask(c.refreshData()); // a good answer clears the error
    EXPECT_FALSE(c.hasError());
    EXPECT_TRUE(c.errorMessage().isEmpty());
}

TEST_F(LearningRecordControllerTest, APageIsReadFromDataOrFromTheEnvelopeItself)
{
    struct Case {
        const char *name;
        Json body;
        int words;
        qint64 total;
    };
    // The page's own fields lie beside success and code, with no data object around them.
    Json topLevel = page(1, 2);
    topLevel["success"] = true;
    topLevel["code"] = 2000;
    Json bare = page(1, 2);
    // A date that cannot be read is milder than a wrong type: the field is left unset and the page
    // still loads.
    bare["learnedWords"][0]["nextReviewDate"] = "next tuesday";
    const QList<Case> cases{
        { "data", Json{ { "success", true }, { "data", page(1, 2) } }, 2, 2 },
        { "page on top", topLevel, 2, 2 },
        { "neither: an empty page", Json{ { "success", true }, { "code", 2000 } }, 0, 0 },
        { "empty list", Json{ { "success", true }, { "data", { { "learnedWords", Json::array() } } } }, 0, 0 },
        { "an unreadable date", Json{ { "success", true }, { "data", bare } }, 2, 2 },
    };
    // The API is called directly, so the parsed answer is checked without a controller in between.
    LearningRecordApi api;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        server->on("POST", path, Response::json(QByteArray::fromStdString(k.body.dump())));
        const std::optional<LearnedWordsResponseDto> got = runTask(api.getLearnedWords(LearnedWordsRequestDto{}));
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->learnedWords.size(), k.words);
        EXPECT_EQ(got->totalCount, k.total);
        // Holds as well for the two cases whose answers carry no pageSize, where 20 is the value
        // used when the key is absent.
        EXPECT_EQ(got->pageSize, 20);
        // word() gives every word a review date, so the first word may lack one only in the case
        // that overwrote it. The name is made a std::string so that the text is compared and not
        // the pointer.
        if (k.words > 0)
            EXPECT_EQ(got->learnedWords[0].nextReviewDate.has_value(), std::string(k.name) != "an unreadable date");
    }
}

TEST_F(LearningRecordControllerTest, ARecordKeepsItsFieldsThroughItsJsonForm)
{
    const LearnedWordDto w = LearnedWordDto::fromJson(word(7, true, 4));
    EXPECT_EQ(w.wordId, QStringLiteral("w7"));
    EXPECT_EQ(w.tags, QStringList{ QStringLiteral("A1") });
    EXPECT_FALSE(w.imageUrl.has_value());
    // The trailing Z of the text has to survive as UTC; read as local time, the due moment would
    // move with the machine's time zone.
    EXPECT_EQ(w.nextReviewDate->timeSpec(), Qt::UTC);
    const Json back = w.toJson();
    // As many keys as word() writes, the null imageUrl among them.
    EXPECT_EQ(back.size(), 18u);
    EXPECT_EQ(back.begin().key(), "wordId");
    EXPECT_EQ(LearnedWordDto::fromJson(back), w);
    // The text is not returned letter for letter: 20:00:00Z comes in and 20:00:00.000Z goes out,
    // the same moment with milliseconds added.
    EXPECT_EQ(back["lastLearnedAt"], "2023-11-14T20:00:00.000Z");
    // Missing keys take defaults, unlike keys of a wrong type, which make a load fail.
    const LearnedWordDto empty = LearnedWordDto::fromJson(Json::object());
    EXPECT_EQ(empty.memoryStage, 0);
    EXPECT_FALSE(empty.isMastered);
    EXPECT_TRUE(empty.tags.isEmpty());
}

TEST_F(LearningRecordControllerTest, TheRouteArgumentTurnsOnlyTheReviewFilterOn)
{
    answerPages(2);
    struct Case {
        const char *name;
        QVariant arguments;
        bool reviewOnly;
    };
    // The argument counts only as a map whose "filter" entry is "review". The same word as a bare
    // text, another filter name or no argument leave the filter off.
    const QList<Case> cases{
        { "review", QVariantMap{ { QStringLiteral("filter"), QStringLiteral("review") } }, true },
        { "mastered", QVariantMap{ { QStringLiteral("filter"), QStringLiteral("mastered") } }, false },
        { "a bare text", QVariant(QStringLiteral("review")), false },
        { "none", QVariant(), false },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        LearningRecordController &c = open(k.arguments);
        EXPECT_EQ(c.reviewOnly(), k.reviewOnly);
        // open() waits for the first load alone, so this body is that load's: the argument is
        // taken in before the first request and needs no second one.
        EXPECT_EQ(bodyOf(server->lastRequest())["reviewOnly"], k.reviewOnly);
        fw::Container::instance().remove<LearningRecordController>({}, true);
    }
}

TEST_F(LearningRecordControllerTest, TheHideModeIsReadStoredAndCycled)
{
    answerPages(2);
    struct Case {
        QString stored;
        QString opens;
    };
    // A stored mode has to match exactly, letter case included. Anything else, the empty text too,
    // opens as "none".
    const QList<Case> cases{ { QStringLiteral("chinese"), QStringLiteral("chinese") },
        { QStringLiteral("reroror"), QStringLiteral("reroror") }, { QStringLiteral("CHINESE"), QStringLiteral("none") },
        { QString(), QStringLiteral("none") } };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.stored.toStdString());
        // Stored before open(), because a new controller takes its mode from the preferences.
        runTask(sp->setString(LearningRecordController::hideModeKey, k.stored));
        LearningRecordController &c = open();
        EXPECT_EQ(c.hideMode(), k.opens);
        fw::Container::instance().remove<LearningRecordController>({}, true);
    }

    // The last case stored an empty text, so this controller starts at "none".
    LearningRecordController &c = open();
    runTask(c.setHideMode(QStringLiteral("reroror")));
    runTask(c.setHideMode(QStringLiteral("all"))); // not a mode: nothing changes, nothing stored
    EXPECT_EQ(c.hideMode(), QStringLiteral("reroror"));
    // Read through reopened preferences, so the value must have been stored and not merely held by
    // the controller.
    EXPECT_EQ(reopenPrefs().getString(LearningRecordController::hideModeKey), QStringLiteral("reroror"));
    // The mode is "reroror" here, so the first toggle wraps round to "none", and three toggles
    // pass through the whole ring back to the start.
    const QStringList cycle{ QStringLiteral("none"), QStringLiteral("chinese"), QStringLiteral("reroror") };
    for (const QString &expected : cycle) {
        runTask(c.toggleHideMode());
        EXPECT_EQ(c.hideMode(), expected);
        EXPECT_EQ(c.hideTranslation(), expected == QStringLiteral("chinese"));
    }
}

TEST_F(LearningRecordControllerTest, TheCurrentWordStaysWithinTheList)
{
    answerPages(20);
    LearningRecordController &c = open();
    // Twenty words make 0 to 19 the valid indexes. A value outside leaves the index as it was and
    // is not clamped to the nearest end.
    c.setCurrentWordIndex(20); // the length: ignored
    c.setCurrentWordIndex(-1);
    EXPECT_EQ(c.currentWordIndex(), 0);
    c.setCurrentWordIndex(15);
    EXPECT_EQ(c.getCurrentWord()->wordId, QStringLiteral("w16"));
    // After the refresh four words remain, so the kept index 15 points past the end and
    // getCurrentWord() has to answer with nothing instead of reading there.
    answerPages(4);
    runTask(c.refreshData()); // the index is kept, the word is gone
    EXPECT_EQ(c.currentWordIndex(), 15);
    EXPECT_FALSE(c.getCurrentWord().has_value());
}

TEST_F(LearningRecordControllerTest, AFinishedLearningRunReloadsOnceAfterTheFirstSecond)
{
    answerPages(3);
    LogCapture log(LearningRecordController::tag);
    LearningRecordController &c = open();
    learningCompleted().set(true); // before the subscription: missed
    // The controller subscribes only after this delay, and its timer runs on the manual clock, so
    // nothing is heard until the test moves the time.
    clock->clock.advance(LearningRecordController::learningEventsDelayMs);
    EXPECT_TRUE(c.isListeningToLearningEvents());
    EXPECT_EQ(log.countStartingWith(QStringLiteral("学习完成事件监听已设置")), 1);
    learningCompleted().set(true); // no change: nothing
    // A request that should not happen can be ruled out only once the network is idle; counting
    // straight away would pass too early.
    ASSERT_TRUE(testsupport::waitForHttpIdle());
    EXPECT_EQ(requests(), 1);
    // The flag has to fall before it can rise again. The fall causes no reload and the rise causes
    // one, which makes 2 requests with the first load.
    learningCompleted().set(false);
    learningCompleted().set(true);
    ASSERT_TRUE(settle(c, 2));
    EXPECT_EQ(requests(), 2);
    EXPECT_EQ(bodyOf(server->lastRequest())["page"], 1);
}

TEST_F(LearningRecordControllerTest, NoSubscriptionIsMadeByAControllerClosedWithinTheFirstSecond)
{
    answerPages(3);
    LearningRecordController &c = open();
    // A QPointer turns null when its QObject is destroyed, so the test can ask about the
    // controller after the reference has become invalid.
    QPointer<LearningRecordController> guard(&c);
    fw::Container::instance().remove<LearningRecordController>({}, true);
    // Moves past the moment at which the subscription would have been made, now with no controller
    // left to make it.
    clock->clock.advance(LearningRecordController::learningEventsDelayMs);
    EXPECT_TRUE(guard.isNull());
    learningCompleted().set(true);
    ASSERT_TRUE(testsupport::waitForHttpIdle());
    EXPECT_EQ(requests(), 1);
}

TEST_F(LearningRecordControllerTest, WithoutTheFlagTheControllerSaysSoAndListensToNothing)
{
    answerPages(3);
    // SetUp() registers the flag for every test, so it is taken out before the controller looks
    // for it.
    fw::Container::instance().remove<fw::Observable<bool>>(Global::learningCompletedTag, true);
    LogCapture log(LearningRecordController::tag);
    LearningRecordController &c = open();
    clock->clock.advance(LearningRecordController::learningEventsDelayMs);
    EXPECT_FALSE(c.isListeningToLearningEvents());
    EXPECT_EQ(log.countStartingWith(QStringLiteral("learning_completed 事件未注册，跳过监听")), 1);
}

TEST_F(LearningRecordControllerTest, OnlyTheNewestReloadIsAppliedAndAnOlderFurtherPageIsDropped)
{
    // Unfiltered answers come late; the mastered-only answer comes at once.
    server->onHandler("POST", path, [](const Request &r) {
        const Json body = bodyOf(r);
        if (body["masteredOnly"] == true)
            return Response::json(envelope(page(1, 2)));
        const int pageNo = int(body.value("page", 1));
        // Page 1 answers at once so that open() is not held up. A further page waits 400 ms, long
        // enough for the filter change to overtake it.
        return Response::json(envelope(page(pageNo, 45))).withDelay(pageNo == 1 ? 0 : 400);
    });
    LearningRecordController &c = open();
    ASSERT_EQ(c.learnedWords.size(), 20);
    // Started without waiting, since runTask() would block until page 2 was in and nothing would
    // overlap.
    fw::fireAndForget(c.loadMore(), QStringLiteral("test")); // page 2, slow
    // Page 2 must have reached the server before the filter changes, or it would not be the older
    // of the two requests.
    ASSERT_TRUE(server->waitForRequests(2));
    c.setMasteredOnly(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.isLoading(); }));
    EXPECT_EQ(c.learnedWords.size(), 2);
    ASSERT_TRUE(testsupport::waitForHttpIdle()) << "the old page 2 arrives and is dropped";
    EXPECT_EQ(c.learnedWords.size(), 2);
    EXPECT_EQ(c.totalCount(), 2);
    EXPECT_FALSE(c.isLoadingMore());
    // The mastered list has 2 words on one page. The dropped page 2 of 45 words would have set
    // this to true, as a third page follows it.
    EXPECT_FALSE(c.hasNext());
}

TEST_F(LearningRecordControllerTest, OfTwoFullReloadsOnlyTheNewerAnswerIsApplied)
{
    // The "traditional" and the "flashcard" list differ in length; one of them answers late.
    struct Case {
        const char *name;
        int traditionalDelayMs;
        int flashcardDelayMs;
    };
    const QList<Case> cases{ { "the older answers last", 400, 0 }, { "the newer answers last", 0, 400 } };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        answerPages(3);
        LearningRecordController &c = open();
        // The handler is changed after open(), so the list starts with 3 words. An older answer
        // brings 7 and the newer 2, so the length alone tells which one was applied. The case is
        // captured by value because the handler stays registered after this turn.
        server->onHandler("POST", path, [k](const Request &r) {
            const bool traditional = bodyOf(r).value("learningMode", "") == "traditional";
            return Response::json(envelope(page(1, traditional ? 7 : 2)))
                .withDelay(traditional ? k.traditionalDelayMs : k.flashcardDelayMs);
        });
        // Requests add up over the cases, so the base is read again: 1 in the first turn, where 3
        // is awaited, and 4 in the second, where 6 is.
        const int sent = requests();
        testsupport::HttpAnswers answers;
        c.setLearningModeFilter(QStringLiteral("traditional"));
        c.setLearningModeFilter(QStringLiteral("flashcard"));
        ASSERT_TRUE(server->waitForRequests(sent + 2));
        ASSERT_TRUE(answers.waitFor(path, 1)) << "the quick answer is in";
        // The older answer has arrived here, yet it may neither end the loading state nor replace
        // the 3 words on show.
        if (k.flashcardDelayMs > 0) { // the newer is still out: still loading, nothing applied
            EXPECT_TRUE(c.isLoading());
            EXPECT_EQ(c.learnedWords.size(), 3);
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return !c.isLoading(); }));
        // In the first case the outdated answer is still on its way when loading ends. The checks
        // below count only after it has arrived too.
        ASSERT_TRUE(answers.waitFor(path, 2)) << "both have answered";
        EXPECT_FALSE(c.isLoading());
        EXPECT_EQ(c.learnedWords.size(), 2);
        EXPECT_EQ(c.totalCount(), 2);
        fw::Container::instance().remove<LearningRecordController>({}, true);
    }
}

TEST_F(LearningRecordControllerTest, AControllerClosedDuringALoadAppliesNothing)
{
    answerPages(3);
    LearningRecordController &c = open();
    // Replaces the quick answers once the first load is done, so that the next reload stays open
    // for 300 ms.
    answerPages(5, 300);
    c.setMasteredOnly(true);
    ASSERT_TRUE(server->waitForRequests(2));
    // Started after the first load, whose own display line would otherwise be counted below.
    LogCapture log(LearningRecordController::tag);
    QPointer<LearningRecordController> guard(&c);
    fw::Container::instance().remove<LearningRecordController>({}, true);
    ASSERT_TRUE(guard.isNull());
    ASSERT_TRUE(testsupport::waitForHttpIdle()) << "the answer arrives";
    // Runs the delayed subscription's moment and then raises the flag, so that a leftover timer or
    // listener would show up as a third request.
    clock->clock.advance(LearningRecordController::learningEventsDelayMs);
    learningCompleted().set(true);
    ASSERT_TRUE(testsupport::waitForHttpIdle());
    EXPECT_EQ(log.countStartingWith(QStringLiteral("📋 前端显示")), 0);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("加载学习记录异常")), 0);
    EXPECT_EQ(requests(), 2);
}

TEST_F(LearningRecordControllerTest, TheSummaryCountsDueWordsByTheClock)
{
    QList<LearnedWordDto> words;
    for (int n = 1; n <= 4; ++n)
        words << LearnedWordDto::fromJson(word(n, n == 1));
    words[2].nextReviewDate.reset();
    // One minute ahead of the clock, so this word is not due yet; the word before it has no date
    // and is never due.
    words[3].nextReviewDate = QDateTime::fromMSecsSinceEpoch(clock->clock.nowMs() + 60'000, Qt::UTC);
    const auto s = LearningRecordController::summarise(words, clock->clock.nowMs());
    EXPECT_EQ(s.mastered, 1);
    EXPECT_EQ(s.notMastered, 3);
    // Words 1 and 2 keep their past date. Word 1 is mastered and is counted all the same, so due
    // does not depend on mastery.
    EXPECT_EQ(s.due, 2); // the two dated in the past
}

} // namespace
