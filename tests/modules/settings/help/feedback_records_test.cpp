/*
 * Checks how feedback requests and answers are written to and read from JSON, and how the
 * controller's static helpers format dates and pick status colours. No window or server is
 * involved: requests are compared as text, and answers are parsed from literals that must either
 * decode or throw. The tests share no state and can run in any order.
 */
#include "base/bean/feedback_create_request.h"
#include "base/bean/result_response.h"
#include "modules/settings/help/feedback/feedback_controller.h"
#include "modules/settings/help/models/feedback_category.h"

#include <gtest/gtest.h>

namespace {

// Comparing the dumped text rather than the values makes the order of the keys part of the check.
QString dump(const Json &json)
{
    return toQString(json.dump());
}

} // namespace

TEST(FeedbackRecords, RequestsAlwaysCarrySixKeysInOrder)
{
    // Only the content is set: the five optional fields must still be written, as null, and not
    // left out.
    FeedbackCreateRequest bare;
    bare.content = QStringLiteral("无法播放");
    EXPECT_EQ(dump(bare.toJson()),
              QStringLiteral(R"({"content":"无法播放","category":null,"contactInfo":null,"username":null,"device":null,"version":null})"));
    // The fields are filled by position, so a member added in the middle or moved would shift the
    // values after it.
    FeedbackCreateRequest full{QStringLiteral("x"), QStringLiteral("bug"), QStringLiteral("a@b.cn"), QStringLiteral("小李"),
                               QStringLiteral("Linux"), QStringLiteral("2.1.0")};
    EXPECT_EQ(dump(full.toJson()),
              QStringLiteral(R"({"content":"x","category":"bug","contactInfo":"a@b.cn","username":"小李","device":"Linux","version":"2.1.0"})"));
    // Both lists follow the order of allFeedbackCategories(); index 2, for example, must give
    // \"bug\" and its label.
    const QStringList values{QStringLiteral("question"), QStringLiteral("suggestion"), QStringLiteral("bug"), QStringLiteral("other")};
    const QStringList labels{QStringLiteral("问题反馈"), QStringLiteral("功能建议"), QStringLiteral("Bug 反馈"), QStringLiteral("其他")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(feedbackCategoryValue(allFeedbackCategories().at(i)), values.at(i));
        EXPECT_EQ(feedbackCategoryLabel(allFeedbackCategories().at(i)), labels.at(i));
    }
}

TEST(FeedbackRecords, EnvelopesDecodeStrictlyAndApplyTheSuccessRule)
{
    struct Case {
        const char *body;
        bool decodes;
        bool success;
        qint64 code;
        bool hasData;
    };
    // Success needs both the flag and a code of 0 or 2000: the flag alone leaves the code at -1
    // and fails, and a code of 2000 without the flag fails too. A null data counts as absent.
    // Wrong types are not converted, so the text \"0\" throws. In the throwing rows the last three
    // values are fillers that are not read.
    const Case cases[] = {
        {R"({"success":true,"code":0})", true, true, 0, false},
        {R"({"success":true,"code":2000,"message":"ok"})", true, true, 2000, false},
        {R"({"success":true})", true, false, -1, false},
        {R"({"code":2000})", true, false, 2000, false},
        {R"({"success":false,"code":0})", true, false, 0, false},
        {R"({"success":true,"code":0,"extra":{"t":1}})", true, true, 0, false},
        {R"({"success":true,"code":0,"data":null,"message":null})", true, true, 0, false},
        {R"({"success":true,"code":0,"data":{"objectId":"f1","status":"pending"}})", true, true, 0, true},
        {R"({"success":true,"code":0,"extra":[1]})", false, false, 0, false},
        {R"({"success":"true","code":0})", false, false, 0, false},
        {R"({"success":true,"code":"0"})", false, false, 0, false},
        {R"({"success":true,"code":0,"message":7})", false, false, 0, false},
        {R"({"success":true,"code":0,"data":{"userId":5}})", false, false, 0, false},
        {R"([1,2])", false, false, 0, false},
    };
    for (const Case &c : cases) {
        // Each body is valid JSON, even the bare array, so the expected error comes from the
        // decoding step and not from the parser.
        const Json json = Json::parse(c.body);
        if (!c.decodes) {
            EXPECT_THROW(ResultResponseUserFeedback::fromJson(json), JsonDecodeError) << c.body;
            continue;
        }
        const ResultResponseUserFeedback r = ResultResponseUserFeedback::fromJson(json);
        EXPECT_EQ(r.isSuccess(), c.success) << c.body;
        EXPECT_EQ(r.code, c.code) << c.body;
        EXPECT_EQ(r.data.has_value(), c.hasData) << c.body;
    }
}

TEST(FeedbackRecords, ListElementsKeepOrderNullsAndFailTheWholeListOnAWrongType)
{
    // The first element has an explicit null and the second has just two keys, so null and absent
    // fields are both covered.
    const Json body = Json::parse(R"({"success":true,"code":2000,"data":[
        {"objectId":"b","category":"bug","categoryDescription":"Bug 反馈","content":"闪退","status":"Pending","statusDescription":"待处理",
         "userId":"u1","createdAt":"2024-03-05T08:07:00Z","adminReply":"已修复","device":null},
        {"objectId":"a","status":"completed"}]})");
    const auto list = ResultResponseListFeedbackResponseDto::fromJson(body);
    ASSERT_TRUE(list.data);
    ASSERT_EQ(list.data->size(), 2);
    const FeedbackResponseDto &first = list.data->at(0);
    EXPECT_EQ(first.objectId, QStringLiteral("b"));
    EXPECT_EQ(first.adminReply, QStringLiteral("已修复"));
    EXPECT_FALSE(first.device);
    EXPECT_FALSE(list.data->at(1).contactInfo);
    EXPECT_EQ(list.data->at(1).content, QString()) << "missing texts read as empty";
    // Writing an element back fills it up: two keys go in and fifteen come out, with null for the
    // optional fields and empty text for the others.
    EXPECT_EQ(dump(list.data->at(1).toJson()),
              QStringLiteral(R"({"objectId":"a","category":"","categoryDescription":"","contactInfo":null,"content":"","username":null,)"
                             R"("adminReply":null,"status":"completed","statusDescription":"","userId":"","device":null,"version":null,)"
                             R"("createdAt":"","updatedAt":"","adminReplyAt":null})"));
    // An answer without data gives no list at all, which differs from an empty list.
    EXPECT_FALSE(ResultResponseListFeedbackResponseDto::fromJson(Json::parse(R"({"success":true,"code":0})")).data);
    EXPECT_THROW(ResultResponseListFeedbackResponseDto::fromJson(Json::parse(R"({"success":true,"code":0,"data":[{"userId":3}]})")),
                 JsonDecodeError);
    EXPECT_THROW(ResultResponseListFeedbackResponseDto::fromJson(Json::parse(R"({"success":true,"code":0,"data":["x"]})")),
                 JsonDecodeError);
    // An object where the array belongs is an error, not an empty list.
    EXPECT_THROW(ResultResponseListFeedbackResponseDto::fromJson(Json::parse(R"({"success":true,"code":0,"data":{}})")),
                 JsonDecodeError);
}

TEST(FeedbackRecords, DateTimesShowAsWrittenOrInUtc)
{
    // Times with an offset are moved to UTC: 16:07:59 at +08:00 becomes 08:07, with the seconds
    // cut, not rounded, and 00:30 at -02:00 becomes 02:30. Without an offset the time stays as
    // written. Text that is no valid date, such as month 13, comes back unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"2024-03-05T08:07:00Z", "2024-03-05 08:07"},
        {"2024-03-05T16:07:59+08:00", "2024-03-05 08:07"},
        {"2024-03-05T00:30:00-02:00", "2024-03-05 02:30"},
        {"2024-12-31T23:59:30.123", "2024-12-31 23:59"},
        {"2024-01-02 03:04:05", "2024-01-02 03:04"},
        {"", ""},
        {"昨天", "昨天"},
        {"2024-13-01T00:00:00Z", "2024-13-01T00:00:00Z"},
    };
    for (const auto &[text, shown] : cases)
        EXPECT_EQ(FeedbackController::formatDateTime(QString::fromUtf8(text)), QString::fromUtf8(shown)) << text;
}

TEST(FeedbackRecords, StatusColoursIgnoreCase)
{
    // The values are in QRgb order, alpha first, so full opacity is checked too. An empty status
    // gets the same grey as \"closed\".
    const std::pair<const char *, QRgb> cases[] = {
        {"pending", 0xFFFF9800}, {"Pending", 0xFFFF9800}, {"PROCESSING", 0xFF2196F3},
        {"rejected", 0xFFF44336}, {"completed", 0xFF4CAF50}, {"closed", 0xFF9E9E9E}, {"", 0xFF9E9E9E},
    };
    for (const auto &[status, rgb] : cases)
        EXPECT_EQ(FeedbackController::getStatusColor(QString::fromLatin1(status)).rgba(), rgb) << status;
}
