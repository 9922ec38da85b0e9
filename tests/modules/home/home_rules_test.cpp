// Rules without a screen: summaries, time texts, the records' decoding and the greeting table.

#include "base/bean/banner_model.h"
#include "framework/clock.h"
#include "modules/announcement/models/announcement.h"
#include "modules/announcement/models/announcement_dto.h"
#include "modules/feeds/feeds_controller.h"

#include <gtest/gtest.h>

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

TEST(AnnouncementSummary, MarkdownIsReducedToOnePlainLine)
{
    struct Case {
        const char *content;
        bool markdown;
        QString expected;
    };
    // One character over the limit of 120.
    const QString longText(121, QLatin1Char('a'));
    // Links keep their label and lose the address, fenced code is dropped with its content, and
    // inline code keeps its text. With the markdown flag off the markers stay, but line breaks and
    // repeated spaces still shrink to one space.
    const Case cases[] = {
        {"## New\n- item with [link](u) and `code`", true, QStringLiteral("New item with link and code")},
        {"# Title\n\n- **bold** and [site](https://x.test/a)", true, QStringLiteral("Title bold and site")},
        {"before\n```\nint x = 1;\n```\nafter", true, QStringLiteral("before after")},
        {"1. first\n2. second\n> quoted _word_", true, QStringLiteral("first second quoted word")},
        {"plain *stars* and __under__\n\n  spaced", false, QStringLiteral("plain *stars* and __under__ spaced")},
        {"", true, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Announcement::buildPlainSummary(QString::fromUtf8(c.content), c.markdown), c.expected) << c.content;

    // Exactly 120 characters stay uncut, without dots. One more is cut to 120 plus three dots,
    // which gives the 123 characters expected of the plain summary too.
    const QString exact(120, QLatin1Char('b'));
    EXPECT_EQ(Announcement::_buildSummary(exact), exact);
    EXPECT_EQ(Announcement::_buildSummary(longText), QString(120, QLatin1Char('a')) + QStringLiteral("..."));
    // Plain summaries are cut by the same limit.
    EXPECT_EQ(FeedsController::_buildPlainSummary(longText, false).size(), 123);
}

TEST(AnnouncementTime, AgeTextAndDisplayTime)
{
    fw::ScopedManualClock clock(QDateTime::fromString(QStringLiteral("2025-03-08T12:00:00Z"), Qt::ISODate).toMSecsSinceEpoch());
    // Puts local time at 20:00 while UTC is 12:00. This matters for the texts without a zone:
    // 19:30 local is 11:30 UTC, and so 30 minutes old.
    clock.clock.setUtcOffsetSeconds(8 * 3600);
    const QDateTime now = fw::Clock::instance().now();
    struct Case {
        const char *createdAt;
        const char *age;
    };
    // The rows sit on the borders of the rule: minutes below one hour, whole hours below one day,
    // and from 24 hours on the date without padding. An age of 59 min 59 s is still 59 minutes,
    // and one second more makes it an hour. A text that is no date comes back unchanged.
    const Case cases[] = {
        {"2025-03-08T11:30:00Z", "30分钟前"},
        {"2025-03-08T11:00:01Z", "59分钟前"},
        {"2025-03-08T11:00:00Z", "1小时前"},
        {"2025-03-07T12:01:00Z", "23小时前"},
        {"2025-03-07T12:00:00Z", "2025-3-7"},
        {"2025-03-08T19:30:00", "30分钟前"},   // local wall-clock time, UTC+8
        {"2025-03-08 19:30:00.123456", "29分钟前"}, // 29 min 59.877 s, truncated
        {"2025-03-09T12:00:00Z", "0分钟前"}, // ahead of now: never a negative age
        {"yesterday", "yesterday"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Announcement::ageText(QString::fromUtf8(c.createdAt), now), QString::fromUtf8(c.age)) << c.createdAt;

    Announcement a;
    a.createdAt = QStringLiteral("2025-03-07T09:05:00Z");
    EXPECT_EQ(a.formattedCreateTime(), QStringLiteral("2025-03-07 09:05")); // UTC clock time, not converted
    // The offset is not applied: the clock time written in the text is shown as it stands.
    a.createdAt = QStringLiteral("2025-03-07T09:05:00+03:00");
    EXPECT_EQ(a.formattedCreateTime(), QStringLiteral("2025-03-07 09:05"));
    a.createdAt = QStringLiteral("not a date");
    EXPECT_EQ(a.formattedCreateTime(), QStringLiteral("not a date"));
    a.createdAt.clear();
    EXPECT_EQ(a.formattedCreateTime(), QString());
}

TEST(AnnouncementRecords, DecodingRulesAndFailures)
{
    // The numeric id becomes text, and the images member, a string that itself contains JSON, is
    // decoded into an object. The content type and status are left out of the input to show their
    // defaults.
    const AnnouncementDto dto = AnnouncementDto::fromJson(
        parse(R"({"modelId":42,"title":"T","images":"{\"a\":1}","links":"[1,2]","priority":3})"));
    EXPECT_EQ(dto.modelId, QStringLiteral("42"));
    EXPECT_EQ(dto.contentType, QStringLiteral("markdown"));
    EXPECT_EQ(dto.status, QStringLiteral("published"));
    EXPECT_EQ(dto.priority, 3);
    // Stops the test here if the value is missing, because the next line dereferences it.
    ASSERT_TRUE(dto.images);
    EXPECT_EQ((*dto.images)["a"], 1);
    EXPECT_FALSE(dto.links); // the text of an array is not an object

    // Every body is valid JSON, so the expected exception comes from decoding the records and not
    // from the parser.
    const char *broken[] = {
        R"({"records":[{"title":5}]})",        // a text member holding a number
        R"({"records":[{"priority":"high"}]})", // an integer member holding text
        R"({"records":[{"viewCount":1.5}]})",
        R"({"records":{"a":1}})",              // records not a list
        R"({"records":[1]})",                  // an element that is no object
        R"({"records":[],"size":"10"})",
        R"("<html>not json</html>")",          // the body text of a non-JSON answer
    };
    for (const char *body : broken)
        EXPECT_THROW(PageAnnouncementResponseDto::fromJson(parse(body)), JsonDecodeError) << body;
    // A missing list of records is accepted and read as empty, unlike one of the wrong type.
    EXPECT_EQ(PageAnnouncementResponseDto::fromJson(parse(R"({"total":3})")).records.size(), 0);
}

TEST(BannerRecords, ListShapesAndStrictMembers)
{
    const Json two = parse(R"([{"id":"a","title":"A"},{"id":"b","sortOrder":2}])");
    // The same two banners are decoded once inside an envelope's data member and once as a bare
    // array, and both must give equal records.
    Json envelope = Json::object();
    envelope["code"] = 2000;
    envelope["data"] = two;
    const auto fromEnvelope = BannerModel::decodeList(&envelope);
    const auto fromArray = BannerModel::decodeList(&two);
    ASSERT_TRUE(fromEnvelope && fromArray);
    ASSERT_EQ(fromEnvelope->size(), 2);
    ASSERT_EQ(fromArray->size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(fromEnvelope->at(i).toJson(), fromArray->at(i).toJson());
    EXPECT_EQ(fromArray->at(1).sortOrder, 2);

    // Bodies that hold no list give a present but empty result. Only a null pointer, checked after
    // the loop, gives no result at all.
    const char *empty[] = {R"({"data":null})", R"({"data":{"id":"a"}})", R"("text")", "12", "null"};
    for (const char *body : empty) {
        const Json json = parse(body);
        const auto list = BannerModel::decodeList(&json);
        ASSERT_TRUE(list) << body;
        EXPECT_TRUE(list->isEmpty()) << body;
    }
    EXPECT_FALSE(BannerModel::decodeList(nullptr));

    // Once there is a list its elements are strict: a numeric id or an element that is no object
    // throws, where the shapes above were read as empty.
    const Json numericId = parse(R"([{"id":7}])");
    EXPECT_THROW(BannerModel::decodeList(&numericId), JsonDecodeError);
    const Json notObject = parse(R"({"data":["x"]})");
    EXPECT_THROW(BannerModel::decodeList(&notObject), JsonDecodeError);

    const Json onlyId = BannerModel::fromJson(parse(R"({"id":"x"})")).toJson();
    // Unset members are written as null and not left out: of the six members one is the id and the
    // other five are null.
    EXPECT_EQ(onlyId.size(), 6);
    int nulls = 0;
    for (const auto &item : onlyId.items())
        nulls += item.value().is_null() ? 1 : 0;
    EXPECT_EQ(nulls, 5);
}

TEST(Greeting, FollowsTheHourTable)
{
    // Holds both ends of each span: 5 to 11 is morning, 12 to 17 day, 18 to 22 evening, and 23 to
    // 4 night, which runs over midnight.
    const std::pair<int, const char *> table[] = {
        {4, "Доброй ночи"},  {5, "Доброе утро"},  {11, "Доброе утро"},  {12, "Добрый день"},
        {17, "Добрый день"}, {18, "Добрый вечер"}, {22, "Добрый вечер"}, {23, "Доброй ночи"},
        {0, "Доброй ночи"},
    };
    for (const auto &[hour, greeting] : table) {
        fw::ScopedManualClock clock(QDateTime(QDate(2025, 3, 7), QTime(hour, 30), Qt::UTC).toMSecsSinceEpoch());
        // With no offset the local hour equals the UTC hour from the table, whatever zone the
        // machine is in.
        clock.clock.setUtcOffsetSeconds(0);
        FeedsController controller;
        controller.updateWelcomeMessage();
        EXPECT_EQ(controller.welcomeData.value().greeting, QString::fromUtf8(greeting)) << hour;
        EXPECT_EQ(controller.welcomeData.value().subtitle, QStringLiteral("每日问候"));
        // Only membership in the list is checked, so the test does not depend on which motto is
        // chosen.
        EXPECT_TRUE(FeedsController::mottos().contains(controller.welcomeData.value().motto));
    }
}

} // namespace
