// Adding a store wordbook with its toasts, and the category, colour and review-state mappers.
#include "global/upload/upload_fixture.h"

#include "base/bean/wordbook.h"
#include "modules/wordbook_store/vocabulary_api_utils.h"
#include "widgets/learning/vocabulary_mapper_utils.h"

using namespace uploadtest;

namespace {

// Runs the add tests on the upload fixture, whose fake server, manual clock and toast list they
// read directly.
class AddWordbookTest : public UploadFixture { };

// Each row scripts one answer to the same POST and checks that the return value, the callbacks and
// the toast agree on it.
TEST_F(AddWordbookTest, CallsBackAndToastsByTheEnvelope)
{
    struct AddCase {
        const char *what;
        Response response;
        bool result;
        QString message; ///< the callback's and the toast's text
    };
    // The refused row shows a server message passed on unchanged. Without a usable message the
    // text is 添加词书失败, even for a 500 whose body is valid JSON. A body that cannot be parsed, or a
    // code sent as a string, gets the text that asks to retry later.
    const AddCase cases[] = {
        { "added", Response::json(R"({"success":true,"code":2000,"message":"ok"})"), true,
            QStringLiteral("词书已添加到我的词书") },
        { "refused", Response::json(R"({"success":false,"code":4002,"message":"词书已在列表中"})"), false,
            QStringLiteral("词书已在列表中") },
        { "no message", Response::json(R"({"success":false,"code":4002})"), false, QStringLiteral("添加词书失败") },
        { "no body", Response::json(200, ""), false, QStringLiteral("添加词书失败") },
        { "server error", Response::json(500, R"({"code":5000})"), false, QStringLiteral("添加词书失败") },
        { "not json", Response::text(502, "bad gateway"), false, QStringLiteral("添加词书失败，请稍后重试") },
        // A wrong-typed envelope cannot be read at all: the failure path.
        { "broken envelope", Response::json(R"({"code":"2000"})"), false, QStringLiteral("添加词书失败，请稍后重试") },
    };
    for (const AddCase &c : cases) {
        // The toast guard drops a repeat of the same title, message and kind within 5 s. Three
        // rows in succession expect 添加词书失败, so 10 s of manual time separates them.
        clock->clock.advance(10'000);
        // Makes the request count below cover this row alone.
        server->clearRequests();
        server->on("POST", QStringLiteral("/api/wordbooks/add"), c.response);
        int successes = 0;
        QStringList errors;
        // The callbacks capture locals by reference, which works because runTask returns the
        // result only once the task is done.
        const bool result = runTask(VocabularyApiUtils::addWordbook(
            QStringLiteral("wb-7"), [&](const QString &m) { errors << m; }, [&] { ++successes; }));
        EXPECT_EQ(result, c.result) << c.what;
        // The two callbacks exclude each other: one success and no error, or no success and
        // exactly one error.
        EXPECT_EQ(successes, c.result ? 1 : 0) << c.what;
        EXPECT_EQ(errors, c.result ? QStringList() : QStringList{ c.message }) << c.what;
        // With no toast at all the index is -1 and value() returns an empty string, so the
        // comparison fails instead of reading out of range.
        EXPECT_EQ(toastMessages().value(toastMessages().size() - 1), c.message) << c.what;
        // Fatal on failure, because lastRequest() is read next.
        ASSERT_EQ(server->requestCount("POST", QStringLiteral("/api/wordbooks/add")), 1) << c.what;
        // Both sides are parsed, so spacing in the body does not matter.
        EXPECT_EQ(Json::parse(server->lastRequest().body.toStdString()), Json::parse(R"({"wordbookId":"wb-7"})"))
            << c.what;
    }
}

// The answer carries neither success nor message, and code 2000 alone still counts as added. The
// null error callback is accepted, and the exception from the success callback must not reach the
// caller, turn the result to false or add a failure toast.
TEST_F(AddWordbookTest, ThrowingCallbacksDoNotChangeTheOutcome)
{
    server->on("POST", QStringLiteral("/api/wordbooks/add"), Response::json(R"({"code":2000})"));
    const bool result = runTask(VocabularyApiUtils::addWordbook(
        QStringLiteral("wb-1"), nullptr, [] { throw std::runtime_error("screen gone"); }));
    EXPECT_TRUE(result);
    EXPECT_EQ(toastMessages(), QStringList{ QStringLiteral("词书已添加到我的词书") });
}

// Matching is by substring after trimming, and the order decides when two words fit: 商业高中词汇
// contains both 商业 and 高中 and must come out as business. A space inside 基础 俄语 breaks the match,
// and the English word Business is not recognised.
TEST(VocabularyMapperUtils, MapsCategoryNamesInTestOrder)
{
    struct CategoryCase {
        std::optional<QString> name;
        VocabularyCategory category;
        QRgb colour;
    };
    const CategoryCase cases[] = {
        { QStringLiteral("  基础俄语  "), VocabularyCategory::basicReroror, 0xFF6C5CE7 },
        { QStringLiteral("商业高中词汇"), VocabularyCategory::business, 0xFF9C27B0 },
        { QStringLiteral("初中必备"), VocabularyCategory::juniorHigh, 0xFFFF9800 },
        { QStringLiteral("高中"), VocabularyCategory::juniorHigh, 0xFFFF9800 },
        { QStringLiteral("Business"), VocabularyCategory::other, 0xFF2196F3 },
        { QString(), VocabularyCategory::other, 0xFF2196F3 },
        { std::nullopt, VocabularyCategory::other, 0xFF2196F3 },
        { QStringLiteral("基础 俄语"), VocabularyCategory::other, 0xFF2196F3 },
    };
    for (const CategoryCase &c : cases) {
        // Used in failure output only; it keeps an absent name apart from an empty one.
        const QString label = c.name.value_or(QStringLiteral("<none>"));
        EXPECT_EQ(VocabularyMapperUtils::mapCategory(c.name), c.category) << label.toStdString();
        // mapThemeColor gets the name, not the category, so it has to sort names the same way as
        // mapCategory. An absent name is passed as an empty string and takes the colour of other.
        EXPECT_EQ(VocabularyMapperUtils::mapThemeColor(c.name.value_or(QString())).rgba(), c.colour)
            << label.toStdString();
    }
}

// Outer spaces and letter case are ignored, but the whole word must match: Passed is approved
// while approve is pending. Unknown, empty and absent states all fall to pending.
TEST(VocabularyMapperUtils, NormalizesReviewStatesToTwoValues)
{
    struct StatusCase {
        std::optional<QString> status;
        bool approved;
    };
    const StatusCase cases[] = {
        { QStringLiteral(" Approved "), true },
        { QStringLiteral("APPROVED"), true },
        { QStringLiteral("1"), true },
        { QStringLiteral("pass"), true },
        { QStringLiteral("Passed"), true },
        { QStringLiteral("TRUE"), true },
        { QStringLiteral("通过"), true },
        { QStringLiteral(" 已审核"), true },
        { QStringLiteral("0"), false },
        { QStringLiteral("pending"), false },
        { QStringLiteral("approve"), false },
        { QString(), false },
        { std::nullopt, false },
    };
    for (const StatusCase &c : cases) {
        const std::string label = c.status.value_or(QStringLiteral("<none>")).toStdString();
        EXPECT_EQ(VocabularyMapperUtils::normalizeReviewStatus(c.status),
            c.approved ? QStringLiteral("approved") : QStringLiteral("pending"))
            << label;
        // Must agree with the normalised state for every row.
        EXPECT_EQ(VocabularyMapperUtils::isReviewed(c.status), c.approved) << label;
    }
}

TEST(VocabularyMapperUtils, SafeToStringTrimsOrFallsBack)
{
    // Only an absent value yields 其它; an empty string stays empty, as the last check shows.
    EXPECT_EQ(VocabularyMapperUtils::safeToString(std::nullopt), QStringLiteral("其它"));
    EXPECT_EQ(VocabularyMapperUtils::safeToString(QStringLiteral("  商业 ")), QStringLiteral("商业"));
    EXPECT_EQ(VocabularyMapperUtils::safeToString(QString()), QString());
}

// The flag has to change in the object and in the JSON it writes, and survive being read back.
TEST(Wordbook, SetAddedShowsInItsJson)
{
    Wordbook book = Wordbook::fromJson(Json::parse(R"({"wordbookId":"w1","title":"基础俄语","isAdded":false})"));
    EXPECT_FALSE(book.isAdded);
    book.setAdded(true);
    EXPECT_TRUE(book.isAdded);
    EXPECT_EQ(book.toJson()["isAdded"], true);
    EXPECT_TRUE(Wordbook::fromJson(book.toJson()).isAdded);
}

} // namespace
