/*
 * Checks how StudyPlanApi turns server answers into words and word books, using the harness's fake
 * server. Each test installs a canned answer for one of two POST paths, runs the call to its end
 * with runTask, then looks at the request body, the returned records or the log. The answer has to
 * be installed before the call, since the request goes out while runTask is running. The last
 * tests leave the mapping aside and measure what a large page costs, in resident memory and in
 * allocations on the UI thread.
 */
#include "support/controller_harness.h"

#include "modules/study_plan/study_plan_api.h"
#include "support/resident_memory.h"
#include "support/thread_allocations.h"

namespace {

using testsupport::Response;

// Success follows from the code, so any code but 2000 makes a refused envelope. The code belongs
// to the body and is independent of the HTTP status: a test can pair 5001 with an ordinary answer
// or 5000 with a 500.
QByteArray envelope(const Json &data, int code = 2000)
{
    Json e{ { "success", code == 2000 }, { "code", code }, { "message", "ok" } };
    // A null value leaves the key out altogether, so envelope(Json()) is an answer without data,
    // while an empty array or object is still sent as data.
    if (!data.is_null())
        e["data"] = data;
    return QByteArray::fromStdString(e.dump());
}

class StudyPlanApiTest : public ControllerHarness {
protected:
    // Tables of cases call this once per row, so they rely on a later answer taking the place of
    // the earlier one for the same path.
    void answerWords(const Response &answer) { server->on("POST", QStringLiteral("/api/learning/words"), answer); }
    void answerBooks(const Response &answer)
    {
        server->on("POST", QStringLiteral("/api/wordbooks/userWordbooks"), answer);
    }
    StudyPlanApi api;
};

} // namespace

TEST_F(StudyPlanApiTest, TodaysWordsAreAskedWithTheGoalAndMappedFieldByField)
{
    LogCapture log(QStringLiteral("StudyPlanApi"));
    answerWords(Response::json(envelope(Json::parse(R"({"totalCount": 42, "words": [
        {"wordId": "w1", "word": "дом", "translation": "房子", "pronunciation": "dom", "partOfSpeech": "名词",
         "examples": "Мой дом.", "exampleTranslation": "我的家。", "distractors": ["猫", "狗"]},
        {"wordId": "w2", "word": "кот", "translation": "猫"}]})"))));

    const TodayWordsPage page = runTask(api.getWords(QStringLiteral("b1"), false, QStringLiteral("combined"), 3, 15));

    // The body is compared as text, so key order and the lack of spaces count as well as the
    // values.
    EXPECT_EQ(server->lastRequest().body,
        R"({"wordbookId":"b1","learningMode":"combined","learningGoal":15,"review":false,"randomMode":true})")
        << "the page number is not sent";
    // The total is the server's own figure, not a count of the words received: 42 here beside two
    // words.
    EXPECT_EQ(page.total, 42);
    ASSERT_EQ(page.words.size(), 2);
    const TodayWordDto &full = page.words[0];
    EXPECT_EQ(full.id, QStringLiteral("w1"));
    EXPECT_EQ(full.word, QStringLiteral("дом"));
    EXPECT_EQ(full.translation, QStringLiteral("房子"));
    EXPECT_EQ(full.pronunciation, QStringLiteral("dom"));
    EXPECT_EQ(full.exampleSentence, QStringLiteral("Мой дом."));
    EXPECT_EQ(full.exampleTranslation, QStringLiteral("我的家。"));
    EXPECT_EQ(full.partOfSpeech, QStringLiteral("名词"));
    EXPECT_EQ(full.distractors, (QStringList{ QStringLiteral("猫"), QStringLiteral("狗") }));
    const TodayWordDto &bare = page.words[1];
    EXPECT_TRUE(bare.pronunciation.isEmpty());
    EXPECT_TRUE(bare.exampleSentence.isEmpty());
    EXPECT_TRUE(bare.exampleTranslation.isEmpty());
    EXPECT_FALSE(bare.partOfSpeech.has_value());
    EXPECT_FALSE(bare.distractors.has_value()) << "no distractors sent is not an empty list";
    // The whole list is compared, so an extra line under this tag would fail the test too. The
    // page number asked for, 3, shows up here although the body lacks it.
    EXPECT_EQ(log.messages(),
        (QStringList{ QStringLiteral("请求新学词: bookId=b1, mode=combined, goal=15, page=3"),
            QStringLiteral("服务返回: total=42, 本次条数=2") }));
}

TEST_F(StudyPlanApiTest, AWordOfThePageHoldsItsSixTextsInOneBlock)
{
    // Each short text in a block of its own cost a word of a large page three times its texts.
    answerWords(Response::json(envelope(Json::parse(R"({"words": [{"wordId": "w1", "word": "дом",
        "translation": "房子", "pronunciation": "dom", "partOfSpeech": "名词", "examples": "Мой дом.",
        "exampleTranslation": "我的家。"}]})"))));
    const TodayWordsPage page = runTask(api.getWords(QStringLiteral("b1"), false, QStringLiteral("combined"), 1, 15));
    ASSERT_EQ(page.words.size(), 1);
    // Copying a QString shares its block, so the copy still points at the blocks the page holds.
    TodayWordDto word = page.words[0];
    // Equal headers mean one allocation. The id and the five texts below make up the six; the part
    // of speech is optional and is not compared.
    const QArrayData *block = word.id.data_ptr().d_ptr();
    for (QString *text :
        { &word.word, &word.translation, &word.pronunciation, &word.exampleSentence, &word.exampleTranslation })
        EXPECT_EQ(text->data_ptr().d_ptr(), block) << text->toStdString();
    EXPECT_EQ(word, page.words[0]);
    EXPECT_EQ(word.exampleTranslation, QStringLiteral("我的家。"));
}

// Compared with new words, the body turns review on and gains reviewByToday. The answer's data is
// a bare array, and the page made from it is not looked at.
TEST_F(StudyPlanApiTest, ReviewWordsAskForTodaysReviews)
{
    LogCapture log(QStringLiteral("StudyPlanApi"));
    answerWords(Response::json(envelope(Json::array())));
    runTask(api.getWords(QStringLiteral("b2"), true, QStringLiteral("traditional"), 1, 20));
    EXPECT_EQ(server->lastRequest().body,
        R"({"wordbookId":"b2","learningMode":"traditional","learningGoal":20,)"
        R"("review":true,"randomMode":true,"reviewByToday":true})");
    EXPECT_EQ(log.countStartingWith(QStringLiteral("请求复习词: bookId=b2")), 1);
}

TEST_F(StudyPlanApiTest, BadAnswersGiveAnEmptyPageAndNeverThrow)
{
    // Total and word count differ, 7 against 1, so a mix-up of the two would show in the rows that
    // expect data.
    const Json oneWord
        = Json::parse(R"({"totalCount": 7, "words": [{"wordId": "w1", "word": "да", "translation": "是"}]})");
    struct Case {
        const char *name;
        Response answer;
        int total;
        int words;
    } cases[] = {
        { "error code with data: the data is taken", Response::json(envelope(oneWord, 5001)), 7, 1 },
        { "envelope without data", Response::json(envelope(Json())), 0, 0 },
        { "not JSON", Response::json("<html>oops"), 0, 0 },
        { "data of the wrong shape", Response::json(envelope(Json("words"))), 0, 0 },
        { "server error", Response::json(500, envelope(oneWord, 5000)), 7, 1 },
        { "connection closed", Response::closeWithoutAnswer(), 0, 0 },
        { "empty body", Response::json(""), 0, 0 },
    };
    // What decides is whether usable data arrives, not the code or the HTTP status: both error
    // rows that carry oneWord still give 7 and 1, and the rest give zeros.
    for (const Case &c : cases) {
        answerWords(c.answer);
        const TodayWordsPage page
            = runTask(api.getWords(QStringLiteral("b1"), false, QStringLiteral("traditional"), 1, 20));
        EXPECT_EQ(page.total, c.total) << c.name;
        EXPECT_EQ(page.words.size(), c.words) << c.name;
    }
}

TEST_F(StudyPlanApiTest, UserWordbooksKeepServerOrderAndDropBooksWithoutId)
{
    answerBooks(Response::json(envelope(Json::parse(R"([
        {"wordbookId": "b2", "title": "商务俄语", "category": "商务"},
        {"title": "没有编号"},
        {"wordbookId": "", "title": "空编号"},
        {"wordbookId": "b1"}])"))));
    const QList<WordbookBrief> books = runTask(api.getUserWordbooks());
    EXPECT_EQ(server->lastRequest().body, "{}");
    ASSERT_EQ(books.size(), 2);
    EXPECT_EQ(books[0], (WordbookBrief{ QStringLiteral("b2"), QStringLiteral("商务俄语"), QStringLiteral("商务") }));
    // An id alone is enough to keep a book: a missing title becomes an empty string, a missing
    // category stays unset.
    EXPECT_EQ(books[1], (WordbookBrief{ QStringLiteral("b1"), QString(), std::nullopt }));
}

// The four answers are an envelope without data, broken JSON, an object where a list belongs, and
// a dropped connection. The caller sees the same empty list for each.
TEST_F(StudyPlanApiTest, UserWordbooksFailuresGiveAnEmptyList)
{
    const Response answers[] = { Response::json(envelope(Json())), Response::json("[not json"),
        Response::json(envelope(Json::object())), Response::closeWithoutAnswer() };
    for (const Response &answer : answers) {
        answerBooks(answer);
        EXPECT_TRUE(runTask(api.getUserWordbooks()).isEmpty());
    }
}

// An empty page can mean either case, so the failed flag has to tell them apart: an empty words
// list in a successful envelope leaves it false, a refusal without data sets it.
TEST_F(StudyPlanApiTest, AFailedRequestIsToldFromABookWithoutWords)
{
    struct Case {
        const char *name;
        Response answer;
        bool failed;
    } cases[] = {
        { "no words today", Response::json(envelope(Json::parse(R"({"totalCount": 0, "words": []})"))), false },
        { "words", Response::json(envelope(Json::parse(R"({"words": [{"wordId": "w", "word": "да"}]})"))), false },
        { "refused envelope", Response::json(envelope(Json(), 5001)), true },
        { "server error without words", Response::json(500, envelope(Json(), 5000)), true },
        { "not JSON", Response::json("<html>oops"), true },
        { "connection closed", Response::closeWithoutAnswer(), true },
    };
    for (const Case &c : cases) {
        answerWords(c.answer);
        const TodayWordsPage page
            = runTask(api.getWords(QStringLiteral("b1"), false, QStringLiteral("traditional"), 1, 20));
        EXPECT_EQ(page.failed, c.failed) << c.name;
    }
}

TEST_F(StudyPlanApiTest, ALargePageOfWordsIsHeldOnceAsThePagesRecords)
{
    // As learning words and again as the page's records, and as one tree before that, the words held
    // eight times the answer.
    const std::string word = R"({"wordId":"w123456","word":"слово","translation":"词","pronunciation":"слóво",)"
                             R"("partOfSpeech":"noun","examples":"Это слово.","exampleTranslation":"这是词。"},)";
    // The answer is put together as text because a Json tree of this size would raise the test's
    // own memory use.
    std::string text = R"({"code":2000,"success":true,"message":"ok","data":{"totalCount":5,"words":[)";
    const std::size_t size = 16 * 1024 * 1024;
    // The loop overshoots the size by less than one word and the closing braces add two bytes, so
    // the text does not have to grow again.
    text.reserve(size + word.size() + 8);
    int words = 0;
    for (; text.size() < size; ++words)
        text += word;
    // Each word ends in a comma; the last one becomes the bracket that closes the list.
    text.back() = ']';
    text += "}}";
    answerWords(Response::json(QByteArray::fromStdString(text)));
    text = {};
    if (!testsupport::resetPeakResident() || testsupport::peakResidentKb() < 0)
        GTEST_SKIP() << "no resident-set peak on this system";
    // Read after the reset, so that the peak of building the answer does not hide the growth
    // during the request.
    const long base = testsupport::peakResidentKb();
    TodayWordsPage page = runTask(api.getWords(QStringLiteral("b1"), false, QStringLiteral("traditional"), 1, 20));
    // Counted in kB: for 16 MB the limit below is 5 * 16 * 1024 = 81920 kB, or 80 MB.
    const long grown = testsupport::peakResidentKb() - base;
    ASSERT_EQ(page.words.size(), words);
    EXPECT_EQ(page.total, 5);
    EXPECT_EQ(page.words.last().exampleTranslation, QStringLiteral(u"这是词。"));
    EXPECT_EQ(page.words.last().partOfSpeech, QStringLiteral("noun"));
    // The body, the fake server's copy on its way out and the page's records.
    EXPECT_LT(grown, long(5 * size / 1024)) << grown / 1024 << " MB for an answer of " << size / (1024 * 1024) << " MB";
}

TEST_F(StudyPlanApiTest, TheWordsOfALargePageAreMadeBesideTheUiThread)
{
    // The UI thread's allocations stay the same however many words the page brings.
    const auto uiBlocksFor = [this](int words) {
        std::string text = R"({"code":2000,"success":true,"message":"ok","data":{"totalCount":5,"words":[)";
        for (int i = 0; i < words; ++i)
            text += std::string(i ? "," : "") + R"({"wordId":"w)" + std::to_string(i)
                + R"(","word":"слово","translation":"词","partOfSpeech":"noun","examples":"Это слово."})";
        text += "]}}";
        answerWords(Response::json(QByteArray::fromStdString(text)));
        // Counting begins once the answer is installed and stops before the checks, so neither
        // building the text nor comparing the ids is counted.
        testsupport::ThreadAllocations allocations;
        const TodayWordsPage page
            = runTask(api.getWords(QStringLiteral("b1"), false, QStringLiteral("traditional"), 1, 20));
        allocations.stop();
        EXPECT_EQ(page.words.size(), words);
        // Ids count from zero, so 4,000 words end at w3999.
        EXPECT_EQ(page.words.last().id, QStringLiteral("w%1").arg(words - 1));
        return allocations.blocks();
    };
    // Both answers are read on a worker (past HttpUtils::parseOnWorkerBytes).
    const qint64 few = uiBlocksFor(4000);
    // The second page has 36,000 more words, so even one block per word on the UI thread would go
    // far past the 4,000 allowed. Taking the difference cancels the fixed cost of a request.
    const qint64 many = uiBlocksFor(40000);
    EXPECT_LT(many - few, 4000) << few << " blocks on the UI thread for 4,000 words, " << many << " for 40,000";
}
