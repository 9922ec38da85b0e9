/*
 * Checks how the check-in records are decoded from JSON, how the response factories deal with
 * malformed envelopes, and which requests the API sends. The decoding tests work on literals and
 * need no server; the request tests use the fixture's server and read back the query and body it
 * received. Together they fix where decoding is strict and throws, where it is lenient and yields
 * null or a default, and how the factories turn a decoding failure into an ordinary result.
 */
#include "modules/check_in/check_in_fixture.h"

#include "modules/check_in/models/check_in_model_factories.h"
#include "support/log_capture.h"
#include "utils/api_throttle_utils.h"

namespace {

using testsupport::envelope;
using testsupport::Response;

Json parse(const char *text)
{
    return Json::parse(text);
}

// Adds nothing to its base but a suite name of its own: gtest does not allow TEST and TEST_F to
// share one, and the tests under CheckInRecords do without the fixture.
class CheckInRecordsTest : public testsupport::CheckInTest { };

TEST(CheckInRecords, DayStatusesAndPartStatusesFollowTheirCodes)
{
    // Day codes are matched exactly, capitals included. An unknown code such as "checked", a
    // missing one and null all end up as future, so a new server code would show as a future day.
    struct Case {
        const char *json;
        CheckInDayStatus status;
    } days[] = {
        { R"({"date":"2026-03-02","status":"CHECKED"})", CheckInDayStatus::checked },
        { R"({"date":"2026-03-02","status":"checked"})", CheckInDayStatus::future },
        { R"({"date":"2026-03-02","status":"MISSED"})", CheckInDayStatus::missed },
        { R"({"date":"2026-03-02","status":"PAST"})", CheckInDayStatus::past },
        { R"({"date":"2026-03-02"})", CheckInDayStatus::future },
        { R"({"date":"2026-03-02","status":null})", CheckInDayStatus::future },
    };
    for (const Case &c : days)
        EXPECT_EQ(CalendarDay::fromJson(parse(c.json)).status, c.status) << c.json;
    EXPECT_THROW(CalendarDay::fromJson(parse(R"({"status":5})")), JsonDecodeError) << "a code must be text";

    // Participation codes are matched regardless of case, but the underscore counts:
    // "join_completed" is recognised, while "joinCompleted" falls back to notJoin.
    struct Part {
        const char *json;
        PartStatus status;
    } parts[] = {
        { R"({"partStatus":"JOIN_COMPLETED"})", PartStatus::joinCompleted },
        { R"({"partStatus":"join_completed"})", PartStatus::joinCompleted },
        { R"({"partStatus":"joinCompleted"})", PartStatus::notJoin },
        { R"({"partStatus":"failed"})", PartStatus::failed },
        { R"({"partStatus":"CANCELLED"})", PartStatus::cancelled },
        { R"({})", PartStatus::notJoin },
    };
    for (const Part &p : parts)
        EXPECT_EQ(ActivityInfo::fromJson(parse(p.json)).partStatus, p.status) << p.json;
    // Takes a pointer so that an absent field can be passed as null, which counts as in progress.
    EXPECT_EQ(_parseChallengeStatus(nullptr), ChallengeStatus::inProgress);
    const Json completed = "completed";
    EXPECT_EQ(_parseChallengeStatus(&completed), ChallengeStatus::completed);
}

TEST(CheckInRecords, NumbersDefaultsAndDatesFollowTheirKinds)
{
    const CalendarDay day
        = CalendarDay::fromJson(parse(R"({"date":"2026-03-02","learnedWords":12.7,"learningMinutes":3})"));
    EXPECT_EQ(day.learnedWords, 12) << "a number is cut to an integer";
    EXPECT_EQ(day.learningMinutes, 3);
    EXPECT_FALSE(day.checkInTime);
    // For a calendar day a missing count stays null and does not become 0, which keeps "no data"
    // apart from "nothing learned". The recent check-in record further down uses 0 instead.
    EXPECT_FALSE(CalendarDay::fromJson(parse(R"({"date":"x"})")).learnedWords) << "missing stays null";
    EXPECT_THROW(CalendarDay::fromJson(parse(R"({"learnedWords":"12"})")), JsonDecodeError);

    const ActivityInfo defaults = ActivityInfo::fromJson(parse("{}"));
    // The two requirements have different defaults: 20 for the words but 0 for the minutes.
    EXPECT_EQ(defaults.dailyWordsRequired, 20);
    EXPECT_EQ(defaults.dailyTimesRequired, 0);
    EXPECT_EQ(defaults.activityName, QString());
    // Dates of an activity are strict and make the whole record fail, in contrast to the past
    // activities below, where an unreadable date merely becomes null.
    EXPECT_THROW(ActivityInfo::fromJson(parse(R"({"activityStartTime":"soon"})")), JsonDecodeError)
        << "a malformed date-time makes the record unreadable";
    EXPECT_THROW(ActivityInfo::fromJson(parse(R"({"dailyWordsRequired":"20"})")), JsonDecodeError);
    const ActivityInfo info
        = ActivityInfo::fromJson(parse(R"({"activityEndTime":"2026-03-05T12:00:00","posterUrl":7})"));
    EXPECT_EQ(info.activityEndTime->date(), QDate(2026, 3, 5));
    EXPECT_EQ(info.posterUrl, QStringLiteral("7")) << "the poster address takes the value's text";

    EXPECT_THROW(CheckInRecordModel::fromJson(parse(R"({"learnedWords":12.7})")), JsonDecodeError)
        << "a recent check-in needs whole numbers";
    const CheckInRecordModel record = CheckInRecordModel::fromJson(parse("{}"));
    EXPECT_EQ(record.makeUpType, QStringLiteral("NORMAL"));
    EXPECT_EQ(record.learnedWords, 0);

    // Three lenient cases in one record: null as a type becomes an empty text, and the unreadable
    // createdAt must not stop the valid end date from being read.
    const PastActivityStatus past = PastActivityStatus::fromJson(
        parse(R"({"startDate":"","endDate":"2026-02-28","activityType":null,"createdAt":"garbage"})"));
    EXPECT_FALSE(past.startDate) << "an empty date is not parsed";
    EXPECT_EQ(past.endDate, QDate(2026, 2, 28));
    EXPECT_EQ(past.activityType, QString());
    EXPECT_FALSE(PastActivityStatus::fromJson(parse(R"({"startDate":"not a date"})")).startDate)
        << "an unparsable lenient date gives null";

    // Progress is done / (done + remaining) in percent: 4 and 6 give 4 / 10 = 40, and 7 and 23
    // give 700 / 30, about 23.33. With 0 and 0 the result must be 0 and not a division by zero.
    struct Progress {
        int done;
        int remaining;
        double expected;
    } progress[] = { { 0, 0, 0.0 }, { 4, 6, 40.0 }, { 0, 30, 0.0 }, { 7, 23, 700.0 / 30.0 } };
    for (const Progress &p : progress) {
        ChallengeDetail d;
        d.totalCheckInDays = p.done;
        d.remainingDays = p.remaining;
        EXPECT_DOUBLE_EQ(d.calculatedProgress(), p.expected) << p.done << "/" << p.remaining;
    }
}

TEST(CheckInRecords, RecordsWriteTheirFieldsBack)
{
    const CalendarDay day = CalendarDay::fromJson(
        parse(R"({"date":"2026-03-02","status":"CHECKED","canMakeUp":false,"isMakeUp":true,"learnedWords":5})"));
    // Writing keeps absent values visible as null, here the learning minutes, and reading the
    // output again must give an equal record.
    const Json out = day.toJson();
    EXPECT_EQ(out["status"], "CHECKED");
    EXPECT_EQ(out["learnedWords"], 5);
    EXPECT_TRUE(out["learningMinutes"].is_null());
    EXPECT_EQ(CalendarDay::fromJson(out), day);
    const ActivityInfo info = ActivityInfo::fromJson(parse(R"({"partStatus":"JOIN_COMPLETED"})"));
    // Reading and writing use different spellings: JOIN_COMPLETED comes in and joinCompleted goes
    // out. The output is therefore not a substitute for the server's form.
    EXPECT_EQ(info.toJson()["partStatus"], "joinCompleted");
    EXPECT_TRUE(info.toJson()["activityStartTime"].is_null());
}

TEST(CheckInRecords, FactoriesFallBackOnEnvelopesOfTheWrongShape)
{
    LogCapture log;
    // A success that is not a boolean counts as false and the rest of the envelope is still read.
    // A code sent as text cannot be decoded: the message and -2 report it, while a readable
    // success flag is kept. An array has no fields at all, so success is false as well.
    struct Case {
        const char *body;
        bool success;
        QString message;
        double code;
    } cases[] = {
        { R"({"success":"yes","code":2000,"message":"ok","data":{}})", false, QStringLiteral("ok"), 2000 },
        { R"({"success":true,"code":"2000","data":{}})", true, QStringLiteral("数据解析失败"), -2 },
        { R"([1,2,3])", false, QStringLiteral("数据解析失败"), -2 },
    };
    for (const Case &c : cases) {
        const Json body = parse(c.body);
        const auto info = ActivityInfoModelFactory::fromJson(&body);
        EXPECT_EQ(info.success, c.success) << c.body;
        EXPECT_EQ(info.message, c.message) << c.body;
        EXPECT_EQ(info.code, c.code) << c.body;
        EXPECT_FALSE(info.data) << c.body;
        const auto days = CalendarDayListModelFactory::fromJson(&body);
        // Callers of the calendar can go through the list without a null check, even after a
        // failure; the activity factory leaves its data empty in the same cases.
        ASSERT_TRUE(days.data) << "calendar fall-backs carry an empty list";
        EXPECT_TRUE(days.data->isEmpty());
    }
    EXPECT_GE(log.countStartingWith(QStringLiteral("活动信息解析失败: ")), 1);
    EXPECT_GE(log.countStartingWith(QStringLiteral("日历数据解析失败: ")), 1);

    const auto none = ChallengeDetailModelFactory::fromJson(nullptr);
    EXPECT_EQ(none.success, false);
    EXPECT_EQ(none.message, QStringLiteral("响应数据为空"));
    // An absent body has its own code, -1, which separates it from the -2 of a body that could not
    // be decoded.
    EXPECT_EQ(none.code, -1);

    // A record that cannot be read leaves the envelope without data; a bad list item is dropped.
    const Json badDetail = parse(R"({"success":true,"code":2000,"data":{"recentCheckIns":[{"learnedWords":12.7}]}})");
    // The fraction 12.7 in a nested check-in spoils the whole detail, yet success stays true. A
    // caller has to test data as well as success.
    const auto detail = ChallengeDetailModelFactory::fromJson(&badDetail);
    EXPECT_EQ(detail.success, true);
    EXPECT_FALSE(detail.data);
    const Json mixed
        = parse(R"({"success":true,"code":2000,"data":[{"date":"2026-03-01"},{"date":5},{"date":"2026-03-03"}]})");
    const auto list = CalendarDayListModelFactory::fromJson(&mixed);
    ASSERT_TRUE(list.data);
    // Of three items, the one whose date is a number is skipped and the other two remain, so one
    // bad day does not empty the calendar.
    EXPECT_EQ(list.data->size(), 2);
    const Json notList = parse(R"({"success":true,"code":2000,"data":{"date":"2026-03-01"}})");
    EXPECT_TRUE(CalendarDayListModelFactory::fromJson(&notList).data->isEmpty());

    // A success envelope without data runs the record decoder over the envelope.
    const Json bare = parse(R"({"success":true,"code":2000,"message":"ok"})");
    const auto bareInfo = ActivityInfoModelFactory::fromJson(&bare);
    ASSERT_TRUE(bareInfo.data);
    // The envelope has none of the record's fields, so the result consists of defaults: notJoin
    // and 20 words. Data being present is thus no proof that the server sent any.
    EXPECT_EQ(bareInfo.data->partStatus, PartStatus::notJoin);
    EXPECT_EQ(bareInfo.data->dailyWordsRequired, 20);
}

// Each call is run to its end before lastRequest() is read, so the check sees the request of that
// call. Bodies and queries are compared as exact text, which also fixes the order of the fields.
TEST_F(CheckInRecordsTest, RequestsCarryTheirBodiesAndQueries)
{
    server->on(
        "POST", CheckInApi::createChallengePath, Response::json(envelope(Json::object({ { "challengeId", "c9" } }))));
    server->on("POST", CheckInApi::inviteMakeUpPath, Response::json(envelope(Json::object())));
    server->on("POST", CheckInApi::learningDataPath, Response::json(envelope(nullptr)));
    server->on("POST", CheckInApi::challengeDetailPath, Response::json(envelope(testsupport::challenge())));
    CheckInApi api;
    runTask(api.createChallenge());
    EXPECT_EQ(server->lastRequest().body, QByteArray(R"({"depositAmount":0.0,"paymentMethod":"MEMBERSHIP"})"))
        << "0.0 stays a real on the wire";
    runTask(api.generateInviteMakeUp(std::nullopt, QStringLiteral("2026-03-10")));
    // A challenge id that is not given is left out of the query entirely and not sent as an empty
    // value.
    EXPECT_EQ(server->lastRequest().rawQuery, QStringLiteral("makeUpDate=2026-03-10"));
    runTask(api.generateInviteMakeUp(QStringLiteral("c1"), QStringLiteral("2026-03-10")));
    EXPECT_EQ(server->lastRequest().rawQuery, QStringLiteral("challengeId=c1&makeUpDate=2026-03-10"));
    runTask(api.updateLearningData(std::nullopt, 4));
    // Just the delta that was given is sent; with neither, the body is still an empty object.
    EXPECT_EQ(server->lastRequest().body, QByteArray(R"({"learningMinutesDelta":4})"));
    runTask(api.updateLearningData(std::nullopt, std::nullopt));
    EXPECT_EQ(server->lastRequest().body, QByteArray("{}"));
    const auto detail = runTask(api.getChallengeDetail(QStringLiteral("c1")));
    EXPECT_EQ(server->lastRequest().queryValue(QStringLiteral("challengeId")), QStringLiteral("c1"));
    // Two levels have to be there: the outer data is the decoded envelope, and the data inside it
    // is the challenge.
    ASSERT_TRUE(detail.data && detail.data->data);
    EXPECT_EQ(detail.data->data->remainingDays, 23);
}

TEST_F(CheckInRecordsTest, CalendarCallsOfOneKeyShareTheirRequest)
{
    // The delay keeps the first request open while the second call is made; without it there might
    // be nothing left to share.
    server->on("POST", CheckInApi::calendarPath,
        Response::json(envelope(Json::array({ testsupport::day("2026-03-02", "CHECKED") }))).withDelay(150));
    server->on("POST", CheckInApi::calendarRangePath,
        Response::json(envelope(Json::array({ testsupport::day("2026-03-02", "CHECKED") }))).withDelay(150));
    CheckInApi api;
    auto first = api.getCheckInCalendar(2026, 3);
    // Both calls are made before either is awaited. The first is run to its end before the second
    // is waited for, so the second must have joined the request at the moment of the call.
    auto second = api.getCheckInCalendar(2026, 3);
    const auto a = runTask(std::move(first));
    const auto b = runTask(std::move(second));
    EXPECT_EQ(server->requestCount("POST", CheckInApi::calendarPath), 1);
    EXPECT_EQ(server->lastRequest().rawQuery, QStringLiteral("year=2026&month=3"));
    ASSERT_TRUE(a.data && b.data);
    EXPECT_EQ(a.data->data, b.data->data);
    // Sharing lasts as long as the request does. It is not a cache, so the finished answer is not
    // reused.
    runTask(api.getCheckInCalendar(2026, 3));
    EXPECT_EQ(server->requestCount("POST", CheckInApi::calendarPath), 2) << "a call after the first ended asks again";

    // The range call shares in the same way, counted on its own path.
    auto r1 = api.getCheckInCalendarRange(QStringLiteral("2026-02-14"), QStringLiteral("2026-03-15"));
    auto r2 = api.getCheckInCalendarRange(QStringLiteral("2026-02-14"), QStringLiteral("2026-03-15"));
    runTask(std::move(r1));
    runTask(std::move(r2));
    EXPECT_EQ(server->requestCount("POST", CheckInApi::calendarRangePath), 1);
    EXPECT_EQ(server->lastRequest().queryValue(QStringLiteral("startDate")), QStringLiteral("2026-02-14"));
    // The key consists of year and month without a leading zero, and it must be free again once
    // the calls are done, or later calls would wait on a finished request.
    EXPECT_FALSE(ApiThrottleUtils::isPending<CheckInApi::CalendarResponse>(QStringLiteral("check_in_calendar_2026_3")));
}

} // namespace
