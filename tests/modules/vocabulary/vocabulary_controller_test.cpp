/*
 * Drives VocabularyController and VocabularyApi against a fake HTTP server and a hand-moved clock,
 * checking the request bodies sent and the lists, progress, toasts and routes that follow. Helpers
 * build JSON answers in the server's envelope, and the fixture hands them out by the learning mode
 * named in the request. A test sets the answer, starts a controller task, moves the clock past the
 * debounce where one applies, then runs the task to its end. Order matters: a task that waits on
 * the clock must be started before the clock is advanced. The preview page is replaced by a static
 * hook that records its words and its start callback.
 */
#include "support/controller_harness.h"

#include "base/api/vocabulary_api.h"
#include "config/routes.h"
#include "global/services/study_settings_controller.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"
#include "support/http_answers.h"
#include "utils/sp_service.h"

namespace {

using testsupport::Response;

// One plan record: `learned` of `total` learned, `due` due for review.
Json planRecord(const QString &id, const QString &title, int learned, int total, int due)
{
    // The id and the total are written twice, on the record and inside its wordbook, so
    // planRecord("b1", ..., 120, 300, 15) has 300 as both totalCount and wordCount.
    return Json{ { "wordbookId", toStdString(id) }, { "totalCount", total }, { "learnedWordCount", learned },
        { "todayReviewCount", due }, { "updatedAt", "2024-01-02 03:04:05" },
        { "wordbook",
            Json{ { "wordbookId", toStdString(id) }, { "title", toStdString(title) }, { "wordCount", total } } } };
}

// Success follows from the code, so 2000 gives true and 5000 gives false with no separate flag to
// keep in step. A default Json() as data is sent as null, which is how the refusals below are
// built.
QByteArray envelope(const Json &data, int code = 2000, const char *message = "ok")
{
    return QByteArray::fromStdString(
        Json{ { "success", code == 2000 }, { "code", code }, { "message", message }, { "data", data } }.dump());
}

QByteArray plan(std::initializer_list<Json> records)
{
    // Starting from an explicit array makes an empty plan go out as [] and not as null.
    Json list = Json::array();
    for (const Json &r : records)
        list.push_back(r);
    return envelope(list);
}

// Parsing and dumping again keeps the order of the keys, since the checks below expect wordbookId
// ahead of learningMode, which is not alphabetical.
Json bodyOf(const testsupport::Request &request)
{
    return Json::parse(request.body.toStdString());
}

// Reads the wordbook of each record without a check, so use it just for lists whose records all
// have one. The test that holds a record without a wordbook compares the list's size instead.
QStringList titles(const VocabularyController &c)
{
    QStringList out;
    for (const LearningRecordBean &r : c.learningRecords.value())
        out << r.wordbook->title.value_or(QString());
    return out;
}

// GoogleTest builds the fixture's members before SetUp runs, so the controller already exists when
// the routes are registered and the user is signed in.
class VocabularyControllerTest : public ControllerHarness {
protected:
    void SetUp() override
    {
        ControllerHarness::SetUp();
        standInRoutes({ Routes::traditionalLearning, Routes::flashcardLearning, Routes::progressiveLearning });
        VocabularyController::setPreviewOpener([this](QList<TodayWordDto> words, std::function<void()> onStart) {
            previewWords = words;
            startPreviewed = std::move(onStart);
        });
        // Both hooks are static and outlive the fixture. The opener holds `this`, so leaving it
        // set would let a later test call into a destroyed object. The probe is set by one test
        // and is reset here for all of them.
        atTearDown([] {
            VocabularyController::setPreviewOpener({});
            VocabularyController::setSamePageProbe(Routes::progressiveLearning, {});
        });
        signIn({ .userId = QStringLiteral("u1") });
    }

    // Sets the answer for one mode and leaves those of the other modes alone. The handler is
    // registered again on every call, which also puts it back after a test has given the same path
    // a fixed answer with server->on.
    void serveMode(const char *wire, const QByteArray &answer)
    {
        recordsAnswers[wire] = answer;
        // The map is read when a request arrives, not when the handler is registered, so a later
        // serveMode call changes what the next request gets. A mode with no entry gets an empty
        // plan.
        server->onHandler("POST", QStringLiteral("/api/learning/records"), [this](const testsupport::Request &r) {
            const std::string mode = bodyOf(r)["learningMode"].get<std::string>();
            return Response::json(recordsAnswers.value(mode.c_str(), envelope(Json::array())));
        });
    }
    // Counts the requests of all modes together, so tests compare it with a number taken earlier.
    int recordsRequests() const { return server->requestCount("POST", QStringLiteral("/api/learning/records")); }

    fw::ManualClock &manual() { return clock->clock; }

    VocabularyController controller;
    QMap<QByteArray, QByteArray> recordsAnswers;
    // Stays empty as long as no preview opens, which is what the test without preview words relies
    // on.
    QList<TodayWordDto> previewWords;
    std::function<void()> startPreviewed;
};

} // namespace

// Compares raw bytes and not parsed JSON, so a key that moves or an extra optional key fails the
// test.
TEST_F(VocabularyControllerTest, ApiBodiesKeepTheServersKeyOrder)
{
    server->on("POST", QStringLiteral("/api/learning/words"), Response::json(envelope(Json::array())));
    server->on("POST", QStringLiteral("/api/wordbooks/words"), Response::json(R"({"code":2000})"));
    server->on("POST", QStringLiteral("/api/wordbooks/userWordbooks"), Response::json(envelope(Json::array())));
    VocabularyApi api;
    // The first two calls differ just in the review flag: true adds reviewByToday at the end of
    // the body, false leaves that key out altogether.
    runTask(api.getLearningWords(QStringLiteral("b1"), QStringLiteral("progressive"), 20, false, false));
    runTask(api.getLearningWords(QStringLiteral("b1"), QStringLiteral("progressive"), 20, true, false));
    // Without the fifth argument the body says randomMode true, while the calls above pass false
    // for it.
    runTask(api.getLearningWords(QStringLiteral("b1"), QStringLiteral("combined"), 9999, false));
    runTask(api.getWordbookWords(QStringLiteral("b1"), 1, 20, QString()));
    runTask(api.getWordbookWords(QStringLiteral("b1"), 2, 50, QStringLiteral("дом")));
    runTask(api.getUserWordbooks());
    const QList<testsupport::Request> sent = server->requests();
    // Must be an ASSERT, because the loop below indexes six requests and would run past the end of
    // a shorter list.
    ASSERT_EQ(sent.size(), 6);
    const QByteArray expected[] = {
        R"({"wordbookId":"b1","learningMode":"progressive","learningGoal":20,"review":false,"randomMode":false})",
        R"({"wordbookId":"b1","learningMode":"progressive","learningGoal":20,"review":true,"randomMode":false,"reviewByToday":true})",
        R"({"wordbookId":"b1","learningMode":"combined","learningGoal":9999,"review":false,"randomMode":true})",
        R"({"wordbookId":"b1","page":1,"pageSize":20})",
        R"({"wordbookId":"b1","page":2,"pageSize":50,"keyword":"дом"})",
        R"({})",
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sent[i].body, expected[i]) << i;
}

TEST_F(VocabularyControllerTest, RefreshShowsBooksWithProgressOfTheCurrentMode)
{
    // The second record has no wordbook. It counts in the list but adds no book that could be
    // looked up by id.
    serveMode("traditional", plan({ planRecord("b1", "基础词汇", 120, 300, 15), Json{ { "learningId", 3 } } }));
    runTask(controller.refreshData());
    EXPECT_EQ(bodyOf(server->lastRequest()).dump(), R"({"learningMode":"traditional"})");
    ASSERT_EQ(controller.learningRecords.size(), 2) << "a record without wordbook stays in the list";
    // The three numbers come from learnedWordCount, the total and todayReviewCount. The record's
    // total and the wordbook's word count are both 300, so this does not tell which of them is
    // used.
    const std::optional<LearningProgress> p = controller.getBookProgress(QStringLiteral("b1"));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->learnedWords, 120);
    EXPECT_EQ(p->totalWords, 300);
    EXPECT_EQ(p->wordReviewCount, 15);
    EXPECT_FALSE(controller.isLoading.value());
    EXPECT_TRUE(controller.hasCache(LearningMode::traditional));
}

// Follows the age of two caches on one clock. The flashcard list is loaded first and the
// traditional one 300 ms later. After 10 minutes a cache is still fresh, after 31 it is stale, so
// the limit lies somewhere between.
TEST_F(VocabularyControllerTest, CachedModesShowAtOnceAndStaleOnesReloadAfterTheDebounce)
{
    serveMode("flashcard", plan({ planRecord("f1", "闪卡书", 1, 10, 0) }));
    serveMode("traditional", plan({ planRecord("t1", "传统书", 1, 10, 0) }));
    // The task is kept and not run at once: it is waiting for the debounce, and running it before
    // the clock moves would wait for time that nobody advances.
    QCoro::Task<> uncached = controller.switchLearningMode(LearningMode::wordFlashcard);
    manual().advance(300); // uncached: the load waits for the debounce
    runTask(std::move(uncached));
    ASSERT_EQ(titles(controller), QStringList{ QStringLiteral("闪卡书") });
    QCoro::Task<> back = controller.switchLearningMode(LearningMode::traditional);
    manual().advance(300);
    runTask(std::move(back));
    ASSERT_EQ(titles(controller), QStringList{ QStringLiteral("传统书") });
    const int before = recordsRequests();

    manual().advance(10 * 60 * 1000);
    runTask(controller.switchLearningMode(LearningMode::wordFlashcard));
    EXPECT_EQ(titles(controller), QStringList{ QStringLiteral("闪卡书") });
    // Goes well past the 300 ms debounce, so a reload that had been scheduled by mistake would
    // have been sent before the count is compared.
    manual().advance(1000);
    ASSERT_TRUE(testsupport::waitForHttpIdle());
    EXPECT_EQ(recordsRequests(), before) << "a 10-minute-old cache asks nothing";

    // The new answer has two books where the cache has one, so the list's size tells cached data
    // from reloaded data.
    serveMode("traditional", plan({ planRecord("t1", "传统书", 1, 10, 0), planRecord("t2", "新书", 0, 10, 0) }));
    manual().advance(21 * 60 * 1000); // the traditional cache is now 31 minutes old
    runTask(controller.switchLearningMode(LearningMode::traditional));
    EXPECT_EQ(titles(controller), QStringList{ QStringLiteral("传统书") }) << "the stale cache shows at once";
    EXPECT_FALSE(controller.isLoading.value());
    // One millisecond short of the debounce: no request may be out yet. The single millisecond
    // further down completes the 300.
    manual().advance(299);
    ASSERT_TRUE(testsupport::waitForHttpIdle());
    EXPECT_EQ(recordsRequests(), before);
    manual().advance(1);
    ASSERT_TRUE(server->waitForRequests(before + 1));
    // The request reaching the server does not mean that its answer has been applied, so the list
    // is awaited separately.
    EXPECT_TRUE(testsupport::waitUntil([this] { return controller.learningRecords.size() == 2; }));
    EXPECT_EQ(recordsRequests(), before + 1);
}

// The traditional list is filled first, so the empty list seen right after the switch shows that
// the old books were taken away and not that there were none.
TEST_F(VocabularyControllerTest, AnUncachedSwitchLoadsWithTheIndicatorAndSameModeDoesNothing)
{
    serveMode("traditional", plan({ planRecord("t1", "传统书", 1, 10, 0) }));
    runTask(controller.refreshData());
    serveMode("progressive", plan({ planRecord("p1", "渐进书", 1, 10, 0) }));
    QCoro::Task<> sw = controller.switchLearningMode(LearningMode::progressive);
    // Checked before the clock moves: the indicator is on during the debounce already, not just
    // from the moment the request is sent.
    EXPECT_TRUE(controller.isLoading.value());
    EXPECT_TRUE(controller.learningRecords.isEmpty());
    manual().advance(300);
    runTask(std::move(sw));
    EXPECT_FALSE(controller.isLoading.value());
    EXPECT_EQ(titles(controller), QStringList{ QStringLiteral("渐进书") });

    // Counts requests to any path, so a repeated switch to the mode already shown may not cause
    // traffic of another kind either.
    const int before = server->requestCount();
    runTask(controller.switchLearningMode(LearningMode::progressive));
    manual().advance(1000);
    ASSERT_TRUE(testsupport::waitForHttpIdle());
    EXPECT_EQ(server->requestCount(), before);
}

// The traditional request goes out first but is answered 150 ms late, when flashcards are already
// the current mode. Its books must reach neither the list nor the progress map, yet they are kept
// in the cache of their own mode.
TEST_F(VocabularyControllerTest, AnAnswerOnlyReplacesTheListOfTheModeItWasAskedFor)
{
    server->onHandler("POST", QStringLiteral("/api/learning/records"), [](const testsupport::Request &r) {
        const bool slow = bodyOf(r)["learningMode"] == "traditional";
        Response answer
            = Response::json(plan({ planRecord(slow ? "t1" : "f1", slow ? "传统书" : "闪卡书", 1, 10, 0) }));
        return slow ? answer.withDelay(150) : answer;
    });
    QCoro::Task<> refresh = controller.refreshData(); // traditional, answered late
    QCoro::Task<> sw = controller.switchLearningMode(LearningMode::wordFlashcard);
    manual().advance(300);
    runTask(std::move(sw));
    runTask(std::move(refresh));
    EXPECT_EQ(titles(controller), QStringList{ QStringLiteral("闪卡书") });
    EXPECT_FALSE(controller.getBookProgress(QStringLiteral("t1")).has_value());
    EXPECT_TRUE(controller.hasCache(LearningMode::traditional)) << "the late answer still fills its own cache";
}

// The steps share one controller and their order counts. The first three run with no books held,
// where a failed load becomes an error. The last runs with a book held, where the same kind of
// refusal leaves the list and the error flag alone.
TEST_F(VocabularyControllerTest, EmptyMissingAndRefusedAnswers)
{
    serveMode("traditional", envelope(Json::array()));
    runTask(controller.refreshData());
    EXPECT_TRUE(controller.learningRecords.isEmpty());
    EXPECT_FALSE(controller.hasCache(LearningMode::traditional)) << "an empty answer makes no cache entry";
    EXPECT_FALSE(controller.hasNetworkError.value());

    // A dropped connection brings no message from the server, so the controller's own text is
    // expected. The refusal in the next step does bring one, and that text is shown.
    server->on("POST", QStringLiteral("/api/learning/records"), Response::closeWithoutAnswer());
    runTask(controller.refreshData());
    EXPECT_TRUE(controller.hasNetworkError.value());
    EXPECT_EQ(controller.networkErrorMessage.value(), VocabularyController::kConnectionFailed);

    server->on("POST", QStringLiteral("/api/learning/records"), Response::json(envelope(Json(), 5000, "服务器维护中")));
    runTask(controller.refreshData());
    EXPECT_TRUE(controller.hasNetworkError.value()) << "nothing held: a refused load is an error, not an empty plan";
    EXPECT_EQ(controller.networkErrorMessage.value(), QStringLiteral("服务器维护中"));

    serveMode("traditional", plan({ planRecord("t1", "传统书", 1, 10, 0) }));
    runTask(controller.refreshData());
    // A successful load also clears the error left by the step before it.
    EXPECT_FALSE(controller.hasNetworkError.value());
    server->on("POST", QStringLiteral("/api/learning/records"), Response::json(envelope(Json(), 5000, "x")));
    runTask(controller.refreshData());
    EXPECT_EQ(titles(controller), QStringList{ QStringLiteral("传统书") }) << "books held stay, no error shown";
    EXPECT_FALSE(controller.hasNetworkError.value());
}

TEST_F(VocabularyControllerTest, AUserSwitchDropsThePreviousUsersAnswer)
{
    server->on("POST", QStringLiteral("/api/learning/records"),
        Response::json(plan({ planRecord("old", "旧用户的书", 1, 10, 0) })).withDelay(150));
    QCoro::Task<> refresh = controller.refreshData();
    // Waits until the request has arrived, so the reset happens while the answer is still on its
    // way. Resetting earlier would not test a late answer.
    ASSERT_TRUE(server->waitForRequests(1));
    controller.resetForUserSwitch();
    runTask(std::move(refresh));
    // The list, the progress map and the mode cache are separate stores, and a late answer must
    // refill none of them.
    EXPECT_TRUE(controller.learningRecords.isEmpty());
    EXPECT_TRUE(controller.bookProgress.value().isEmpty());
    EXPECT_FALSE(controller.hasCache(LearningMode::traditional));
}

TEST_F(VocabularyControllerTest, RemovingABookRefusesASecondRemovalAndReportsEachOutcome)
{
    serveMode("traditional", plan({ planRecord("b1", "甲", 1, 10, 0), planRecord("b2", "乙", 1, 10, 0) }));
    runTask(controller.refreshData());
    // The delay keeps the first removal open long enough for the second to be tried.
    server->on("POST", QStringLiteral("/api/wordbooks/delete"), Response::json(envelope(Json())).withDelay(50));
    // The plan without b1 is in place before the removal starts, so a reload that follows it
    // agrees with the deletion.
    serveMode("traditional", plan({ planRecord("b2", "乙", 1, 10, 0) }));
    QCoro::Task<bool> first = controller.removeVocabularyBook(QStringLiteral("b1"));
    EXPECT_TRUE(controller.isRemovingBook.value());
    // The second call names another book and is refused all the same: the guard covers removal as
    // a whole, not one book. The request count below shows that it sent nothing.
    EXPECT_FALSE(runTask(controller.removeVocabularyBook(QStringLiteral("b2"))));
    EXPECT_TRUE(runTask(std::move(first)));
    ASSERT_EQ(server->requestCount("POST", QStringLiteral("/api/wordbooks/delete")), 1);
    EXPECT_EQ(bodyOf(server->requests("POST", QStringLiteral("/api/wordbooks/delete")).first()).dump(),
        R"({"wordbookId":"b1"})");
    EXPECT_EQ(titles(controller), QStringList{ QStringLiteral("乙") });
    EXPECT_EQ(toastsSaying(QStringLiteral("词书删除成功")), 1);
    EXPECT_FALSE(controller.isRemovingBook.value());

    // On a refusal the server's message becomes the toast, the call returns false and the book
    // stays in the list.
    server->on("POST", QStringLiteral("/api/wordbooks/delete"), Response::json(envelope(Json(), 4001, "不能删除")));
    EXPECT_FALSE(runTask(controller.removeVocabularyBook(QStringLiteral("b2"))));
    EXPECT_EQ(toastsSaying(QStringLiteral("不能删除")), 1);
    EXPECT_EQ(titles(controller), QStringList{ QStringLiteral("乙") });
}

TEST_F(VocabularyControllerTest, OneBooksProgressIsRefreshedInListAndCache)
{
    serveMode("traditional", plan({ planRecord("b1", "甲", 1, 10, 0) }));
    runTask(controller.refreshData());
    // This path answers with one record as data, not with an array as the full plan does.
    server->on("POST", QStringLiteral("/api/learning/records/single"),
        Response::json(envelope(planRecord("b1", "甲", 6, 10, 2))));
    runTask(controller.updateSingleBookProgress(QStringLiteral("b1")));
    EXPECT_EQ(bodyOf(server->lastRequest()).dump(), R"({"wordbookId":"b1","learningMode":"traditional"})");
    // Learned words go from 1 to 6 in two places, the progress map and the list's record, so an
    // update of just one of them fails here.
    EXPECT_EQ(controller.getBookProgress(QStringLiteral("b1"))->learnedWords, 6);
    EXPECT_EQ(controller.learningRecords.value().first().learnedWordCount, 6);

    server->on("POST", QStringLiteral("/api/learning/records/single"),
        Response::json(envelope(planRecord("x", "外", 3, 9, 0))));
    runTask(controller.updateSingleBookProgress(QStringLiteral("x")));
    EXPECT_EQ(controller.getBookProgress(QStringLiteral("x"))->learnedWords, 3);
    EXPECT_EQ(controller.learningRecords.size(), 1) << "a book outside the list only gets progress";
}

TEST_F(VocabularyControllerTest, StartsOpenThePreviewWhenWordsExistThenTheRoute)
{
    Json words = Json::array();
    words.push_back(Json{ { "id", "w1" }, { "word", "дом" }, { "translation", "房子" } });
    // Here data is an object with a words array inside it.
    server->on("POST", QStringLiteral("/api/learning/words"), Response::json(envelope(Json{ { "words", words } })));
    // The goal and the random flag are stored before the start, and the body below carries them as
    // 25 and true.
    runTask(sp->setInt(QStringLiteral("daily_learning_goal"), 25));
    runTask(sp->setBool(StudySettingsController::keyFor(QStringLiteral("randomModeEnabled")), true));

    runTask(controller.startProgressiveLearning(QStringLiteral("b1"), false));
    EXPECT_EQ(bodyOf(server->lastRequest()).dump(),
        R"({"wordbookId":"b1","learningMode":"progressive","learningGoal":25,"review":false,"randomMode":true})");
    ASSERT_EQ(previewWords.size(), 1);
    EXPECT_EQ(previewWords[0].word, QStringLiteral("дом"));
    EXPECT_EQ(nav().currentName(), QStringLiteral("/blank")) << "the run waits for the preview";
    // Calling an empty std::function throws, so the test stops here if no preview was opened.
    ASSERT_TRUE(bool(startPreviewed));
    startPreviewed();
    ASSERT_TRUE(
        testsupport::waitUntil([] { return nav().currentRoute() == QStringLiteral("/progressive-learning/b1"); }));
    EXPECT_EQ(nav().arguments().toMap().value(QStringLiteral("isReviewMode")), false);

    // The same book and mode already open: nothing happens; review mode navigates.
    VocabularyController::setSamePageProbe(Routes::progressiveLearning, [](const QVariantMap &a) {
        return a.value(QStringLiteral("vocabularyBookId")) == QStringLiteral("b1")
            && !a.value(QStringLiteral("isReviewMode")).toBool();
    });
    // Emptied so that the one word found at the end must come from the last start.
    previewWords.clear();
    const int asked = server->requestCount();
    runTask(controller.startProgressiveLearning(QStringLiteral("b1"), false));
    EXPECT_EQ(server->requestCount(), asked);
    runTask(controller.startProgressiveLearning(QStringLiteral("b1"), true));
    EXPECT_EQ(previewWords.size(), 1);
}

TEST_F(VocabularyControllerTest, StartsGoStraightToTheRouteWithoutPreviewWords)
{
    server->on(
        "POST", QStringLiteral("/api/learning/words"), Response::json(envelope(Json{ { "words", Json::array() } })));
    runTask(controller.startTraditionalLearning(QStringLiteral("b1"), true));
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentName() == Routes::traditionalLearning; }));
    // The traditional route gets the book's id under bookId, while the probe for the progressive
    // route reads vocabularyBookId.
    EXPECT_EQ(nav().arguments().toMap().value(QStringLiteral("bookId")), QStringLiteral("b1"));
    EXPECT_TRUE(previewWords.isEmpty());
    EXPECT_FALSE(controller.isLoading.value());

    // Counted before the flashcard start, so an equal number afterwards proves that no words were
    // asked for.
    const int asked = server->requestCount();
    runTask(controller.startFlashcardLearning(QStringLiteral("b2"), false, true));
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentName() == Routes::flashcardLearning; }));
    EXPECT_EQ(server->requestCount(), asked) << "flashcards never preview";
    EXPECT_EQ(nav().arguments().toMap().value(QStringLiteral("isSentenceMode")), true);
}
