/*
 * Checks the learning statistics service from two sides. The fixture tests run its fetch against a
 * fake server, a manual clock and an optional check-in calendar, and judge it by the returned
 * record, the number of requests and what lands in local storage. The badge, format and colour
 * tests call static functions on hand-built values and need no harness. In the fetch tests the
 * answer and the calendar have to be set before the task is created, because a task starts running
 * as soon as it is called.
 */
#include "global/services/statistics/statistics_fixture.h"

#include "base/bean/learning_achievement.h"
#include "framework/container.h"

#include <QHash>

namespace testsupport {
namespace {

class LearningStatisticsServiceTest : public StatisticsServicesTest {
protected:
    LearningStatisticsService &service() { return LearningStatisticsService::instance(); }

    // Sets what the server answers from now on. Tests call it again midway to change the answer,
    // as when 120 words become 7 for a second user.
    void answerStatistics(const Json &data = statisticsJson())
    {
        server->on("GET", LearningStatisticsService::statisticsPath, Response::json(statsEnvelope(data)));
    }

    /// A check-in calendar answering `days` (or unreadable when none), counting its calls.
    void installCalendar(std::optional<QList<LearningStatisticsService::CheckInDay>> days)
    {
        // The result and the counters are reset together, so `s_calls` and `s_lastRange` describe
        // only the calendar installed last.
        s_days = std::move(days);
        s_calls = 0;
        s_lastRange.clear();
        // The lambda captures nothing and works on static members, so it holds no pointer to the
        // test object and its coroutine has no captures that could die before it ends. `s_days` is
        // read when the service asks, not at installation. The fixture's teardown removes the
        // source again.
        LearningStatisticsService::setCheckInCalendarSource(
            [](QString start, QString end) -> QCoro::Task<std::optional<QList<LearningStatisticsService::CheckInDay>>> {
                ++s_calls;
                s_lastRange = start + QLatin1Char('/') + end;
                co_return s_days;
            });
    }

    // Leaving out `words` or `minutes` means the calendar has no figure for that day, which is a
    // different input from an explicit 0.
    static LearningStatisticsService::CheckInDay checkIn(const QString &date, bool checked,
        std::optional<qint64> words = std::nullopt, std::optional<qint64> minutes = std::nullopt)
    {
        return LearningStatisticsService::CheckInDay{ date, checked, words, minutes };
    }

    static inline std::optional<QList<LearningStatisticsService::CheckInDay>> s_days;
    static inline int s_calls = 0;
    static inline QString s_lastRange;
};

TEST_F(LearningStatisticsServiceTest, ARecordIsReusedForUnderThreeHundredSecondsThenFetchedAgain)
{
    answerStatistics();
    ASSERT_TRUE(runTask(service().getLearningStatistics()).has_value());
    EXPECT_EQ(statisticsRequests(), 1);

    // 299 s is still inside the limit. The further 1 s below makes the age exactly 300 s, which
    // already counts as expired.
    manual().advance(299'000);
    const std::optional<LearningStatisticsDto> cached = runTask(service().getLearningStatistics());
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->totalLearnedWords, 120);
    EXPECT_EQ(statisticsRequests(), 1);

    manual().advance(1'000);
    ASSERT_TRUE(runTask(service().getLearningStatistics()).has_value());
    EXPECT_EQ(statisticsRequests(), 2);
}

TEST_F(LearningStatisticsServiceTest, ASecondCallWhileTheFirstRunsGetsNoneWithoutARequest)
{
    answerStatistics();
    // Calling the coroutine runs it up to its first suspension, so the in-flight mark is set
    // before anything waits on the task. The task is kept and finished later to show that the
    // refused second call does not disturb it.
    QCoro::Task<std::optional<LearningStatisticsDto>> first = service().getLearningStatistics();
    EXPECT_TRUE(service().isRequestInFlight());
    // Answered at once, before the event loop could run.
    const std::optional<LearningStatisticsDto> second = runTask(service().getLearningStatistics());
    EXPECT_FALSE(second.has_value());
    const std::optional<LearningStatisticsDto> got = runTask(std::move(first));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(statisticsRequests(), 1);
    EXPECT_FALSE(service().isRequestInFlight());
}

TEST_F(LearningStatisticsServiceTest, SignedOutGivesNoneWithoutARequest)
{
    answerStatistics();
    // The answer stays registered, so a count of zero shows that the service held back and not
    // that the server had nothing to give.
    signOut();
    EXPECT_FALSE(runTask(service().getLearningStatistics()).has_value());
    EXPECT_EQ(statisticsRequests(), 0);
}

TEST_F(LearningStatisticsServiceTest, AFailedRefreshGivesTheEarlierRecordAndKeepsItsAge)
{
    // 300 differs from the default 120, so the value seen after each failure can only be this
    // first record.
    answerStatistics(statisticsJson(300));
    ASSERT_TRUE(runTask(service().getLearningStatistics()).has_value());
    struct Case {
        const char *name;
        Response answer;
    };
    // Each entry breaks a different stage: the HTTP status, the envelope's code, its data, the
    // JSON syntax, the type of a field, and the shape of the whole body.
    const QList<Case> failures{
        { "server error", Response::json(500, "{}") },
        { "business error", Response::json(statsEnvelope(Json(), 5000, false)) },
        { "no data", Response::json(statsEnvelope(Json())) },
        { "not JSON", Response::text("<html>oops</html>") },
        { "wrong kinds", Response::json(statsEnvelope(Json::object({ { "totalLearnedWords", "many" } }))) },
        { "array body", Response::json("[1,2,3]") },
    };
    // Starts at 1 for the successful fetch above; the six failures take it to 7.
    int expected = 1;
    for (const Case &c : failures) {
        SCOPED_TRACE(c.name);
        // 301 s puts the record past its limit in each round, even if the failure before had
        // renewed its age. The loop therefore proves only the fallback; that the age is kept is
        // shown by the call after it, made without moving the clock.
        manual().advance(301'000);
        server->on("GET", LearningStatisticsService::statisticsPath, c.answer);
        const std::optional<LearningStatisticsDto> got = runTask(service().getLearningStatistics());
        ++expected;
        EXPECT_EQ(statisticsRequests(), expected); // one request each, no retry loop
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->totalLearnedWords, 300);
    }
    // The cache time was not renewed by the failures: the next call asks again.
    answerStatistics(statisticsJson(310));
    const std::optional<LearningStatisticsDto> fresh = runTask(service().getLearningStatistics());
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(fresh->totalLearnedWords, 310);
}

TEST_F(LearningStatisticsServiceTest, WithNothingCachedAFailureGivesNone)
{
    server->on("GET", LearningStatisticsService::statisticsPath, Response::text("not json at all"));
    EXPECT_FALSE(runTask(service().getLearningStatistics()).has_value());
    EXPECT_EQ(statisticsRequests(), 1);
}

TEST_F(LearningStatisticsServiceTest, TheCheckInCalendarRebuildsTheDayPanelsAndTheStreakComesFromTheUser)
{
    answerStatistics();
    // Four kinds of entry: figures without a check-in, a check-in without figures, minutes with
    // zero words, and one with an empty date. The last has to be dropped; its 99 minutes would
    // otherwise raise the total from 45 to 144.
    installCalendar(QList<LearningStatisticsService::CheckInDay>{ checkIn(key(0), false, 25, 14), checkIn(key(2), true),
        checkIn(key(10), false, 0, 31), checkIn(QString(), true, 99, 99) });
    const std::optional<LearningStatisticsDto> got = runTask(service().getLearningStatistics());
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(s_calls, 1);
    // The range covers 30 days with both ends included, oldest first: 2026-02-14/2026-03-15. The
    // resulting lists run the other way, with today at index 0.
    EXPECT_EQ(s_lastRange, key(29) + QLatin1Char('/') + key(0));

    ASSERT_EQ(got->recentSevenDays.size(), 7);
    ASSERT_EQ(got->learningCalendar.size(), 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(got->learningCalendar[i].date, key(i)) << i;
    // Marked as learned although the entry is not checked: words or minutes above zero are enough.
    // Day 10 below has 0 words and 31 minutes and counts as well.
    EXPECT_EQ(got->recentSevenDays[0], (LearningDayRecordDto{ key(0), 25, 14, true }));
    EXPECT_EQ(got->recentSevenDays[1], (LearningDayRecordDto{ key(1), 0, 0, false }));
    EXPECT_EQ(got->recentSevenDays[2], (LearningDayRecordDto{ key(2), 0, 0, true })); // checked without figures
    EXPECT_EQ(got->learningCalendar[10], (LearningDayRecordDto{ key(10), 0, 31, true }));
    // 14 + 31 from the calendar replaces the server's 999. Today's 14 likewise replaces the
    // server's 12, and the streak of 12 comes from the signed-in user where the server says 7.
    EXPECT_EQ(got->totalLearningMinutes, 45);
    EXPECT_EQ(got->todayLearningMinutes, 14);
    EXPECT_EQ(got->continuousLearningDays, 12);
    // Server-only fields pass through.
    EXPECT_EQ(got->totalLearnedWords, 120);
    EXPECT_EQ(got->timeSlotDistribution.size(), 2);
}

TEST_F(LearningStatisticsServiceTest, AnUnreadableCalendarFallsBackToTheLocalDaysWithTodayFromTheServer)
{
    struct Case {
        const char *name;
        bool installed;
    };
    for (const Case &c : { Case{ "unreadable", true }, Case{ "no reader", false } }) {
        SCOPED_TRACE(c.name);
        // Without this the second case would be served from the record cached by the first, as the
        // clock does not move between them.
        service().clearCache();
        LearningDayRecordDto earlier{ key(3), 40, 20, true };
        runTask(LearningStatisticsStorageService::instance().saveTodayData(earlier));
        // An installed source that yields none and no source at all are different states that must
        // end in the same fallback.
        if (c.installed)
            installCalendar(std::nullopt);
        else
            LearningStatisticsService::setCheckInCalendarSource({});
        answerStatistics(statisticsJson(120, 50, 30, 7));
        const std::optional<LearningStatisticsDto> got = runTask(service().getLearningStatistics());
        ASSERT_TRUE(got.has_value());
        ASSERT_EQ(got->recentSevenDays.size(), 7);
        ASSERT_EQ(got->learningCalendar.size(), 30);
        // 30 words and 12 minutes are the server's figures for today. Day 3 comes from the record
        // saved locally above, since the server's own day lists are empty.
        EXPECT_EQ(got->recentSevenDays[0], (LearningDayRecordDto{ key(0), 30, 12, true }));
        EXPECT_EQ(got->recentSevenDays[3], earlier);
        EXPECT_EQ(got->learningCalendar[3], earlier);
        EXPECT_EQ(got->continuousLearningDays, 7); // the server's, not the user record's
        EXPECT_EQ(got->totalLearningMinutes, 999);
    }
}

TEST_F(LearningStatisticsServiceTest, AFetchSavesTodayLocally)
{
    // The server answers 31 words too but 12 minutes, so the 9 found in storage shows that today
    // is saved after the calendar has been merged in.
    installCalendar(QList<LearningStatisticsService::CheckInDay>{ checkIn(key(0), true, 31, 9) });
    answerStatistics(statisticsJson(120, 50, 31));
    ASSERT_TRUE(runTask(service().getLearningStatistics()).has_value());
    const QList<LearningDayRecordDto> local = LearningStatisticsStorageService::instance().getRecentSevenDays();
    ASSERT_EQ(local.size(), 7);
    EXPECT_EQ(local[0], (LearningDayRecordDto{ key(0), 31, 9, true }));
    EXPECT_FALSE(find<SpService>().getString(QStringLiteral("learning_statistics_u1_today")).isEmpty());
}

TEST_F(LearningStatisticsServiceTest, TheCachedRecordBelongsToTheUserItWasFetchedFor)
{
    answerStatistics(statisticsJson(120));
    ASSERT_TRUE(runTask(service().getLearningStatistics()).has_value());
    ASSERT_TRUE(service().cachedStatistics().has_value());

    // The clock stands still, so the second request below is caused by the change of user and not
    // by the record's age.
    signInAs(QStringLiteral("u2"));
    EXPECT_FALSE(service().cachedStatistics().has_value());
    answerStatistics(statisticsJson(7));
    const std::optional<LearningStatisticsDto> other = runTask(service().getLearningStatistics());
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(other->totalLearnedWords, 7);
    EXPECT_EQ(statisticsRequests(), 2);
}

TEST_F(LearningStatisticsServiceTest, ARequestEndingAfterTheUserChangedStoresNothing)
{
    answerStatistics(statisticsJson(120));
    QCoro::Task<std::optional<LearningStatisticsDto>> pending = service().getLearningStatistics();
    // The user record changes before the answer is read.
    QCoro::Task<> publish = UserManager::instance().updateLoginUserInfo(UserInfoBean{ .userId = QStringLiteral("u2") });
    EXPECT_FALSE(runTask(std::move(pending)).has_value());
    runTask(std::move(publish));
    EXPECT_FALSE(service().cachedStatistics().has_value());
    // Both keys are checked because a late save could land under the user who started the request
    // or under the one present when it ended.
    SpService &sp = find<SpService>();
    EXPECT_TRUE(sp.getString(QStringLiteral("learning_statistics_u1_today")).isEmpty());
    EXPECT_TRUE(sp.getString(QStringLiteral("learning_statistics_u2_today")).isEmpty());
}

TEST_F(LearningStatisticsServiceTest, ClearCacheForgetsTheRecordAndTheInFlightMark)
{
    answerStatistics();
    ASSERT_TRUE(runTask(service().getLearningStatistics()).has_value());
    // The record is still fresh at this point, so only the clearing can lead to the second
    // request.
    service().clearCache();
    EXPECT_FALSE(service().cachedStatistics().has_value());
    ASSERT_TRUE(runTask(service().getLearningStatistics()).has_value());
    EXPECT_EQ(statisticsRequests(), 2);
}

TEST_F(LearningStatisticsServiceTest, AFakeRegisteredInTheContainerIsTheInstance)
{
    class Fake : public LearningStatisticsService {
    public:
        QCoro::Task<std::optional<LearningStatisticsDto>> getLearningStatistics() override
        {
            LearningStatisticsDto d;
            d.totalLearnedWords = 4242;
            co_return d;
        }
    };
    // The container takes ownership, and `instance()` then yields this object. Callers reach the
    // override through the base type, which is why `getLearningStatistics` has to stay virtual.
    fw::Container::instance().put<LearningStatisticsService>(std::make_unique<Fake>());
    const std::optional<LearningStatisticsDto> got
        = runTask(LearningStatisticsService::instance().getLearningStatistics());
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->totalLearnedWords, 4242);
    EXPECT_EQ(statisticsRequests(), 0);
}

// Badges -------------------------------------------------------------------------------------

LearningStatisticsDto statistics(
    qint64 learned, qint64 mastered, qint64 today, qint64 streak, int learnedDays = 7, bool slots = true)
{
    // Builds only the fields the badges are tested on. `learnedDays` marks that many of the seven
    // days as learned, starting from the first; `slots` set to false leaves the distribution
    // empty.
    LearningStatisticsDto s;
    s.totalLearnedWords = learned;
    s.totalMasteredWords = mastered;
    s.todayLearnedWords = today;
    s.continuousLearningDays = streak;
    // Each day gets 1 word and 1 minute whether learned or not, so a result like 5/7 shows that
    // the flag is counted and not the figures.
    for (int i = 0; i < 7; ++i)
        s.recentSevenDays.append(LearningDayRecordDto{ QStringLiteral("d%1").arg(i), 1, 1, i < learnedDays });
    if (slots) {
        // The last two slots tie at 80 against 50 for the first, which lets the tests see that the
        // earlier of two equals wins.
        s.timeSlotDistribution.append(LearningTimeSlotDto{ QStringLiteral("上午"), 1, 50, 0 });
        s.timeSlotDistribution.append(LearningTimeSlotDto{ QStringLiteral("晚上"), 1, 80, 0 });
        s.timeSlotDistribution.append(LearningTimeSlotDto{ QStringLiteral("深夜"), 1, 80, 0 });
    }
    return s;
}

QHash<QString, LearningAchievement> byId(const QList<LearningAchievement> &list)
{
    // A repeated id would overwrite the earlier badge here without notice; the order test compares
    // the plain list of ids instead.
    QHash<QString, LearningAchievement> out;
    for (const LearningAchievement &a : list)
        out.insert(a.id, a);
    return out;
}

TEST(LearningStatisticsBadges, AchievedFlagsAndValueTexts)
{
    struct Case {
        const char *name;
        LearningStatisticsDto stats;
        const char *id;
        bool achieved;
        const char *value;
    };
    // The daily goal is 200 words: 199 is 99.5%, which is shown as 100% and counts as achieved,
    // while 198 is 99% and does not. Mastery is mastered over learned, so 119 of 200 is 59.5% and
    // shows as 60%; with nothing learned it is 0% in place of a division by zero.
    const QList<Case> cases{
        { "199 words today round to 100%", statistics(500, 0, 199, 1), "today_goal", true, "100%" },
        { "198 words today are 99%", statistics(500, 0, 198, 1), "today_goal", false, "99%" },
        { "250 words today are capped", statistics(500, 0, 250, 1), "today_goal", true, "100%" },
        { "no words: mastery 0%", statistics(0, 30, 0, 0), "mastery_rate", false, "0%" },
        { "59.5% mastery rounds up", statistics(200, 119, 0, 0), "mastery_rate", true, "60%" },
        { "no streak", statistics(0, 0, 0, 0), "streak", false, "0天" },
        { "a streak", statistics(0, 0, 0, 9), "streak", true, "9天" },
        { "99 words", statistics(99, 0, 0, 0), "total_words", false, "99" },
        { "100 words", statistics(100, 0, 0, 0), "total_words", true, "100" },
        { "busiest slot, first among equals", statistics(0, 0, 0, 0), "active_slot", true, "晚上" },
        { "seven of seven", statistics(0, 0, 0, 0, 7), "seven_day_consistency", true, "7/7" },
        { "five of seven", statistics(0, 0, 0, 0, 5), "seven_day_consistency", false, "5/7" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QHash<QString, LearningAchievement> badges = byId(LearningStatisticsService::buildAchievements(c.stats));
        // Has to come before the lookup, since `value` returns a default-built badge for an absent
        // id and the checks below would then compare against that.
        ASSERT_TRUE(badges.contains(QString::fromLatin1(c.id)));
        const LearningAchievement &a = badges.value(QString::fromLatin1(c.id));
        EXPECT_EQ(a.isAchieved, c.achieved);
        // The expected texts hold Chinese characters and need UTF-8 decoding, while the ids are
        // plain ASCII.
        EXPECT_EQ(a.valueText, QString::fromUtf8(c.value));
    }
}

TEST(LearningStatisticsBadges, OrderTextsAndTheMissingSlotBadge)
{
    // 50 of 120 words is 41.67%, hence the 42% expected below. Four learned days out of seven
    // select the encouraging text instead of the one for a full week.
    const QList<LearningAchievement> six = LearningStatisticsService::buildAchievements(statistics(120, 50, 30, 7, 4));
    QStringList ids;
    for (const LearningAchievement &a : six)
        ids << a.id;
    EXPECT_EQ(ids,
        (QStringList{ "streak", "total_words", "mastery_rate", "today_goal", "active_slot", "seven_day_consistency" }));
    EXPECT_EQ(six[0].description, QStringLiteral("你已连续学习 7 天"));
    EXPECT_EQ(six[2].description, QStringLiteral("掌握率达到 42%（已掌握/累计学习）"));
    EXPECT_EQ(six[4].description, QStringLiteral("你最常在「晚上」高效学习"));
    EXPECT_EQ(six[5].description, QStringLiteral("保持每日学习更稳！"));
    EXPECT_EQ(six[0].color, 0xFFFF7043u);

    // With no slots the badge is left out, not shown as missed, so the seven-day badge moves from
    // index 5 to index 4.
    const QList<LearningAchievement> five
        = LearningStatisticsService::buildAchievements(statistics(120, 50, 30, 7, 7, false));
    ASSERT_EQ(five.size(), 5);
    EXPECT_EQ(five[4].id, QStringLiteral("seven_day_consistency"));
    EXPECT_EQ(five[4].description, QStringLiteral("过去7天坚持每天学习"));

    // Fewer than seven records never count as a steady week.
    LearningStatisticsDto shortWeek = statistics(0, 0, 0, 0);
    shortWeek.recentSevenDays.resize(3);
    EXPECT_FALSE(
        byId(LearningStatisticsService::buildAchievements(shortWeek)).value("seven_day_consistency").isAchieved);
}

TEST(LearningStatisticsFormats, DurationsAndSlotColours)
{
    // Covers both sides of the hour. A zero part is dropped, so 60 gives no minutes and 59 no
    // hours, but 0 still yields a text. 135 is 2 × 60 + 15.
    const QList<std::pair<qint64, QString>> durations{ { 0, QStringLiteral("0分钟") }, { 59, QStringLiteral("59分钟") },
        { 60, QStringLiteral("1小时") }, { 135, QStringLiteral("2小时15分钟") }, { 600, QStringLiteral("10小时") } };
    for (const auto &[minutes, text] : durations)
        EXPECT_EQ(LearningStatisticsService::formatLearningDuration(minutes), text) << minutes;

    using Colour = std::array<int, 4>;
    // A label is matched by the name it contains, so extra text such as hours does no harm. When
    // two names occur, 早晨 wins over 晚上, and a label with none of them gets the grey fallback.
    const QList<std::pair<QString, Colour>> colours{ { QStringLiteral("早晨 6-9点"), Colour{ 255, 193, 7, 255 } },
        { QStringLiteral("上午"), Colour{ 76, 175, 80, 255 } }, { QStringLiteral("下午"), Colour{ 33, 150, 243, 255 } },
        { QStringLiteral("晚上"), Colour{ 156, 39, 176, 255 } }, { QStringLiteral("深夜"), Colour{ 63, 81, 181, 255 } },
        { QStringLiteral("早晨与晚上"), Colour{ 255, 193, 7, 255 } },
        { QStringLiteral("other"), Colour{ 158, 158, 158, 255 } } };
    for (const auto &[label, colour] : colours)
        EXPECT_EQ(LearningStatisticsService::getTimeSlotColor(label), colour) << label.toStdString();

    LearningStatisticsDto s;
    // A negative count is held at 0 instead of giving a negative percentage. The 199 below gives
    // 99.5 unrounded: rounding belongs to the badge text, not to this function.
    s.todayLearnedWords = -5;
    EXPECT_EQ(LearningStatisticsService::getTodayProgressPercentage(s), 0.0);
    s.todayLearnedWords = 199;
    EXPECT_DOUBLE_EQ(LearningStatisticsService::getTodayProgressPercentage(s), 99.5);
}

} // namespace
} // namespace testsupport
