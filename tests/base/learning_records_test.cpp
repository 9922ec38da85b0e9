// Learning statistics, learning records, wordbooks and the invitation ranking.
#include "base/api/model_factories.h"
#include "base/bean/invite_ranking_dto.h"
#include "base/bean/learning_achievement.h"
#include "base/bean/learning_record_bean.h"
#include "base/bean/learning_statistics_dto.h"
#include "base/bean/leaderboard_user_dto.h"
#include "base/bean/sensible_count.h"
#include "base/bean/wordbooks_bean.h"

#include <gtest/gtest.h>

namespace {

// Turns the outcome of a decode into a bool, so the table-driven tests can assert refusal in one
// line and stream the offending input as the message. The decoded object is thrown away.
// JsonDecodeError is the one exception caught: any other kind leaves the function and is not
// counted as a refusal.
template <class T>
bool decodes(const Json &json)
{
    try {
        T::fromJson(json);
        return true;
    } catch (const JsonDecodeError &) {
        return false;
    }
}

// Baseline with all eleven top-level members set. Each list holds one element, so paths such as
// /memoryCurve/0/stage resolve, and it must stay that way for the tests that patch it. Two values
// are deliberately uneven: the percentage 12 is an integer going into a floating-point field, and
// the calendar day carries nothing but its date.
Json fullStatistics()
{
    return Json::parse(R"({"totalLearnedWords": 120, "totalReviewWords": 30, "totalMasteredWords": 9,
        "todayLearnedWords": 5, "totalLearningMinutes": 600, "todayLearningMinutes": 15,
        "recentSevenDays": [{"date": "2024-05-06", "wordCount": 5, "durationMinutes": 15, "hasLearned": true}],
        "memoryCurve": [{"stage": 1, "stageName": "初识", "wordCount": 10, "percentage": 33.5}],
        "timeSlotDistribution": [{"timeSlot": "morning", "count": 2, "wordCount": 7, "percentage": 12}],
        "learningCalendar": [{"date": "2024-05-05"}],
        "continuousLearningDays": 4})");
}

// Shared sample that mixes JSON kinds on purpose: updatedAt, difficulty and wordbookId are numbers
// although they are held as text, and isAdded is 1 rather than true. Changing a kind here changes
// what the round-trip and nesting tests prove.
Json fullWordbook()
{
    return Json::parse(R"({"title": "考研词汇", "isPublic": 1, "createdAt": "2024-01-01", "updatedAt": 1714000000,
        "wordCount": 3500, "authorName": "官方", "difficulty": 3, "wordbookId": 15, "description": "d",
        "coverImageUrl": {"small": "a.png"}, "category": "exam", "reviewStatus": 1, "wordIds": ["1", "2"],
        "userId": "u", "isAdded": 1})");
}

} // namespace

TEST(LearningStatisticsDto, DefaultsAndRoundTrip)
{
    const LearningStatisticsDto s = LearningStatisticsDto::fromJson(fullStatistics());
    EXPECT_EQ(s.totalLearnedWords, 120);
    ASSERT_EQ(s.timeSlotDistribution.size(), 1);
    EXPECT_EQ(s.timeSlotDistribution[0].percentage, 12.0);
    ASSERT_EQ(s.learningCalendar.size(), 1);
    // The sample day has only a date, so word count, minutes and the learned flag must come out as
    // 0, 0 and false.
    EXPECT_EQ(s.learningCalendar[0], (LearningDayRecordDto{"2024-05-05", 0, 0, false}));
    EXPECT_EQ(LearningStatisticsDto::fromJson(s.toJson()), s);
    // The dumped text shows the number kind, which comparing values would hide: the integer 12
    // went in, and a floating-point 12.0 comes out.
    EXPECT_EQ(s.toJson()["timeSlotDistribution"][0]["percentage"].dump(), "12.0");
    EXPECT_EQ(s.toJson().size(), 11u);

    // Null and absent are meant to behave alike: todayLearnedWords and recentSevenDays are null
    // here, memoryCurve is missing, and all of them end at zero or an empty list.
    const LearningStatisticsDto sparse =
        LearningStatisticsDto::fromJson(Json::parse(R"({"todayLearnedWords": null, "recentSevenDays": null})"));
    EXPECT_EQ(sparse.todayLearnedWords, 0);
    EXPECT_TRUE(sparse.memoryCurve.isEmpty());
    EXPECT_TRUE(sparse.recentSevenDays.isEmpty());
    // An empty list is written as an array, not as null.
    EXPECT_TRUE(sparse.toJson()["memoryCurve"].is_array());
}

TEST(LearningStatisticsDto, WrongTypesFailTheWholeRecord)
{
    // Each row replaces one value, addressed by JSON pointer, with one of the wrong kind. The
    // number rules are the subtle part: 1.0 is refused for totalLearnedWords although it is whole,
    // because a count must be a JSON integer, while a percentage accepts an integer and refuses
    // the text "12".
    struct Case {
        const char *path;
        Json value;
    } cases[] = {
        {"/timeSlotDistribution/0/percentage", "12"},
        {"/memoryCurve/0/stage", 1.5},
        {"/memoryCurve", Json::object()},
        {"/recentSevenDays/0", 5},
        {"/recentSevenDays/0/hasLearned", "true"},
        {"/learningCalendar/0/date", 20240505},
        {"/totalLearnedWords", 1.0},
        {"/continuousLearningDays", "4"},
    };
    for (const Case &c : cases) {
        // A fresh copy for each row, so that one bad value cannot make the following rows fail as
        // well.
        Json j = fullStatistics();
        j[Json::json_pointer(c.path)] = c.value;
        EXPECT_FALSE(decodes<LearningStatisticsDto>(j)) << c.path;
    }
    // Control case: the untouched sample decodes, so each refusal above comes from its one
    // replaced value.
    EXPECT_TRUE(decodes<LearningStatisticsDto>(fullStatistics()));
}

TEST(Wordbook, LenientMembers)
{
    // Three members with three rules. The id takes a number, text or bool and keeps it as text, so
    // 1.5 becomes "1.5". The flag is set by true or a number equal to 1, and the text "1" or the
    // number 2 leaves it false. The word ids come from an array, or from text that itself holds a
    // JSON array, with elements turned to text: ["a", 2, null] gives "a", "2", "null".
    struct Case {
        const char *member; // merged into an otherwise empty wordbook
        std::optional<QString> wordbookId;
        bool isAdded;
        // nullopt and an empty list are different results: "abc" is text that yields no array and
        // gives an empty list, whereas "", 5, an object and null give no list at all.
        std::optional<QStringList> wordIds;
    } cases[] = {
        {R"({"wordbookId": 15})", "15", false, std::nullopt},
        {R"({"wordbookId": "15"})", "15", false, std::nullopt},
        {R"({"wordbookId": 1.5})", "1.5", false, std::nullopt},
        {R"({"wordbookId": true})", "true", false, std::nullopt},
        {R"({"isAdded": 1})", std::nullopt, true, std::nullopt},
        {R"({"isAdded": 1.0})", std::nullopt, true, std::nullopt},
        {R"({"isAdded": true})", std::nullopt, true, std::nullopt},
        {R"({"isAdded": "1"})", std::nullopt, false, std::nullopt},
        {R"({"isAdded": 2})", std::nullopt, false, std::nullopt},
        {R"({"isAdded": false})", std::nullopt, false, std::nullopt},
        {R"({"wordIds": ["a", 2, null]})", std::nullopt, false, QStringList{"a", "2", "null"}},
        {R"({"wordIds": "[\"a\",\"b\"]"})", std::nullopt, false, QStringList{"a", "b"}},
        {R"({"wordIds": "[3, 4]"})", std::nullopt, false, QStringList{"3", "4"}},
        {R"({"wordIds": "abc"})", std::nullopt, false, QStringList{}},
        {R"({"wordIds": "{\"a\": 1}"})", std::nullopt, false, QStringList{}},
        {R"({"wordIds": ""})", std::nullopt, false, std::nullopt},
        {R"({"wordIds": 5})", std::nullopt, false, std::nullopt},
        {R"({"wordIds": {"a": 1}})", std::nullopt, false, std::nullopt},
        {R"({"wordIds": null})", std::nullopt, false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.member);
        const Wordbook w = Wordbook::fromJson(Json::parse(c.member));
        EXPECT_EQ(w.wordbookId, c.wordbookId);
        EXPECT_EQ(w.isAdded, c.isAdded);
        EXPECT_EQ(w.wordIds, c.wordIds);
    }
}

TEST(Wordbook, RoundTripAndStrictMembers)
{
    const Wordbook w = Wordbook::fromJson(fullWordbook());
    EXPECT_EQ(w.updatedAt, "1714000000");
    EXPECT_EQ(w.difficulty, "3");
    EXPECT_EQ(w.coverImageUrl, Json::parse(R"({"small": "a.png"})"));
    // The count is held as floating point here, yet it is dumped below as 3500 without a fraction,
    // unlike the percentage in the statistics, which keeps its ".0".
    EXPECT_EQ(w.wordCount, 3500.0);
    EXPECT_EQ(Wordbook::fromJson(w.toJson()), w);
    EXPECT_EQ(w.toJson()["wordCount"].dump(), "3500");
    // The flag arrives as 1 and leaves as true, so the output is normalised rather than a copy of
    // the input.
    EXPECT_EQ(w.toJson()["isAdded"], true);
    // An unset list must not come out as an empty array, or the difference between no list and an
    // empty one would be lost in the output.
    EXPECT_TRUE(Wordbook{}.toJson()["wordIds"].is_null());

    // The leniency stops at certain members: a numeric authorName is refused although a numeric
    // wordbookId is accepted, isPublic refuses the text "1", and a top-level array is no wordbook.
    for (const char *text : {R"({"authorName": 5})", R"({"isPublic": "1"})", R"({"wordCount": "10"})", R"([])"})
        EXPECT_FALSE(decodes<Wordbook>(Json::parse(text))) << text;
}

TEST(LearningRecordBean, ReviewIdsAndOptionalWordbook)
{
    // Leaves out the review ids and the wordbook, and gives two text members as numbers: 42 and 1
    // must be held as "42" and "1".
    const LearningRecordBean bare =
        LearningRecordBean::fromJson(Json::parse(R"({"learningId": 3, "userid": 42, "learningMode": 1})"));
    EXPECT_TRUE(bare.reviewWordIds.isEmpty());
    EXPECT_FALSE(bare.wordbook);
    EXPECT_EQ(bare.userid, "42");
    EXPECT_EQ(bare.learningMode, "1");
    const Json bareOut = bare.toJson();
    // The two absent members are written differently: the wordbook key is left out, while the
    // review ids appear as an empty array.
    EXPECT_FALSE(bareOut.contains("wordbook"));
    EXPECT_EQ(bareOut["reviewWordIds"], Json::array());
    // The key is spelled "userid" in lower case, and JSON keys are case-sensitive, so the
    // camel-case spelling must not slip into the output.
    EXPECT_FALSE(bareOut.contains("userId"));

    Json in = Json::parse(R"({"learningId": 3, "userid": "u", "wordbookId": "15", "reviewWordIds": ["7", "8"],
        "totalCount": 100, "createdAt": "2024", "todayLearnedCount": 1, "todayReviewCount": 2, "learnedWordCount": 3})");
    in["wordbook"] = fullWordbook();
    const LearningRecordBean full = LearningRecordBean::fromJson(in);
    ASSERT_TRUE(full.wordbook);
    EXPECT_EQ(full.wordbook->wordbookId, "15");
    const Json out = full.toJson();
    // Stepping back from end() gives the last key written, which works because this Json type
    // keeps insertion order. The nested wordbook has to come after the plain members.
    EXPECT_EQ((--out.end()).key(), "wordbook");
    EXPECT_EQ(LearningRecordBean::fromJson(out), full);

    // Review ids must already be strings in an array: [1] and "7,8" are refused, though a
    // wordbook's own wordIds would accept a number in its array. The last row shows an error
    // inside the nested wordbook failing the whole record.
    for (const char *text : {R"({"reviewWordIds": [1]})", R"({"reviewWordIds": "7,8"})", R"({"wordbook": "15"})",
                             R"({"learningId": "3"})", R"({"totalCount": 1.0})", R"({"wordbook": {"authorName": 1}})"})
        EXPECT_FALSE(decodes<LearningRecordBean>(Json::parse(text))) << text;
}

TEST(WordbooksBean, GroupsThroughTheStoreFactory)
{
    Json body = Json::parse(R"({"success": true, "code": 2000, "message": "ok"})");
    Json group = Json::object();
    group["wordbooks"] = Json::array({fullWordbook(), fullWordbook()});
    group["category"] = "考试";
    // One full group, one with a null category and no wordbooks, and one whose wordbooks member is
    // a number. An unreadable group costs only itself, in contrast to the statistics, where one
    // bad list element fails everything.
    body["data"] = Json::array({group, Json::parse(R"({"category": null})"), Json::parse(R"({"wordbooks": 1})")});
    const auto r = WordbookModelFactory::fromJson(&body);
    ASSERT_TRUE(r.data);
    ASSERT_EQ(r.data->size(), 2); // the third group fails and is dropped
    ASSERT_TRUE(r.data->at(0).wordbooks);
    EXPECT_EQ(r.data->at(0).wordbooks->size(), 2);
    EXPECT_FALSE(r.data->at(1).wordbooks);

    const Json out = r.data->at(1).toJson();
    // Both members are unset here but are written differently: category stays as null and
    // wordbooks is omitted.
    EXPECT_EQ(out.dump(), R"({"category":null})");
    EXPECT_EQ(WordbooksBean::fromJson(r.data->at(0).toJson()), r.data->at(0));
}

TEST(InviteRankingDto, CountTruncatesWithinItsRangeRankIsStrict)
{
    // The count accepts fractions and cuts them, so 3.7 gives 3; a negative value or one as huge
    // as 1e30 gives 0. The rank takes integers, with null or absence read as 0, and refuses even
    // 2.0.
    struct Case {
        const char *text;
        std::optional<qint64> inviteCount; // nullopt: the decode fails
        qint64 rank;
    } cases[] = {
        {R"({"inviteCount": 3.7, "rank": 2})", 3, 2},
        {R"({"inviteCount": -3.7})", 0, 0},
        {R"({"inviteCount": 5, "rank": null})", 5, 0},
        {R"({})", 0, 0},
        {R"({"inviteCount": 1e30})", 0, 0},
        {R"({"inviteCount": "3"})", std::nullopt, 0},
        {R"({"inviteCount": 3, "rank": 2.0})", std::nullopt, 0},
        {R"({"inviterNickname": 7})", std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Json j = Json::parse(c.text);
        // Rows without a count expect a refusal, so their rank column is filler and is not
        // compared.
        if (!c.inviteCount) {
            EXPECT_FALSE(decodes<InviteRankingDto>(j));
            continue;
        }
        const InviteRankingDto d = InviteRankingDto::fromJson(j);
        EXPECT_EQ(d.inviteCount, *c.inviteCount);
        EXPECT_EQ(d.rank, c.rank);
        EXPECT_EQ(d.inviterUserId, "");
    }

    // Built by position, so the order of the nine values must follow the member order; nine
    // members then give nine keys.
    const InviteRankingDto row{"u", "n", "a", 3, 1, "x,y", "p,q", "1,2", "e,f"};
    EXPECT_EQ(InviteRankingDto::fromJson(row.toJson()), row);
    EXPECT_EQ(row.toJson().size(), 9u);
}

TEST(ServerCounts, NegativeAndImpossibleFiguresReadAsNone)
{
    // The limit lies between neighbouring rows: 9999999 is kept and 10000000 becomes 0.
    // Out-of-range figures are replaced by 0, neither capped nor refused, so the rest of the
    // record still decodes.
    struct Case {
        const char *name;
        Json value;
        qint64 expected;
    } cases[] = {
        { "zero", Json(0), 0 },
        { "ordinary", Json(120), 120 },
        { "negative", Json(-5), 0 },
        { "largest sensible", Json(9999999), 9999999 },
        { "ten million", Json(10000000), 0 },
        { "largest 32-bit, a stand-in", Json(2147483647), 0 },
        { "2^31", Json(qint64(2147483648LL)), 0 },
        { "2^62", Json(qint64(1) << 62), 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json statistics = fullStatistics();
        for (const char *key : { "totalLearnedWords", "totalReviewWords", "totalMasteredWords", "todayLearnedWords",
                 "totalLearningMinutes", "todayLearningMinutes", "continuousLearningDays" })
            statistics[key] = c.value;
        // The counts inside a day go through the same limit as the totals, so they are overwritten
        // and checked too.
        statistics["recentSevenDays"][0]["wordCount"] = c.value;
        statistics["recentSevenDays"][0]["durationMinutes"] = c.value;
        const LearningStatisticsDto s = LearningStatisticsDto::fromJson(statistics);
        for (const qint64 figure : { s.totalLearnedWords, s.totalReviewWords, s.totalMasteredWords,
                 s.todayLearnedWords, s.totalLearningMinutes, s.todayLearningMinutes, s.continuousLearningDays,
                 s.recentSevenDays.at(0).wordCount, s.recentSevenDays.at(0).durationMinutes })
            EXPECT_EQ(figure, c.expected);

        // The same limit must hold in a second record type. The rank stays at 3 in each round,
        // which shows that a bad count does not disturb its neighbours.
        Json row = Json::object({ { "userid", "u" }, { "rank", 3 } });
        row["totalWordsLearned"] = c.value;
        row["continuousLearningDays"] = c.value;
        const LeaderboardUserDto u = LeaderboardUserDto::fromJson(row);
        EXPECT_EQ(u.totalWordsLearned, c.expected);
        EXPECT_EQ(u.continuousLearningDays, c.expected);
        EXPECT_EQ(u.rank, 3);
    }
}

TEST(ServerCounts, ScoresPrintWholeOrWithOneDecimalWithinABound)
{
    // Scores are rounded to one decimal and a zero decimal is dropped: 12.34 gives "12.3", 1500.04
    // gives "1500", and -0.01 gives "0" without a minus sign. Values beyond 999999999.9 in either
    // direction are held at that bound, including infinity, while NaN has no order to clamp by and
    // reads as "0".
    struct Case {
        double score;
        const char *text;
    } cases[] = {
        { 0, "0" },
        { 1500, "1500" },
        { 1500.04, "1500" },
        { -0.01, "0" },
        { 12.34, "12.3" },
        { -7.26, "-7.3" },
        { 999999999.9, "999999999.9" },
        { 1e308, "999999999.9" },
        { -1e308, "-999999999.9" },
        { std::numeric_limits<double>::infinity(), "999999999.9" },
        { std::numeric_limits<double>::quiet_NaN(), "0" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(sensible::scoreText(c.score), QString::fromLatin1(c.text));
    }
}

TEST(LearningAchievement, BuiltWithItsEightFields)
{
    const LearningAchievement a{"streak", "连续学习", "连续学习 7 天", "local_fire_department", 0xFFFF6B35u,
                                0xFFFFB38Au, true, "7 天"};
    // Colours are packed as alpha, red, green, blue, one byte each: 0xFFFFB38A splits into alpha
    // FF, red FF, green B3 and blue 8A. Leaving out the leading FF would make the colour fully
    // transparent.
    EXPECT_EQ(qAlpha(a.color), 0xFF);
    EXPECT_EQ(qRed(a.secondaryColor), 0xFF);
    EXPECT_EQ(qGreen(a.secondaryColor), 0xB3);
    EXPECT_TRUE(a.isAchieved);
}
