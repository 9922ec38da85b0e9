// Which egg a day gets, the once-a-day flag, the debug override and the morning hearts.
#include "support/holiday_harness.h"

#include "support/log_capture.h"

#include <QTimeZone>

using namespace std::chrono_literals;

using HolidaysFixture = testsupport::HolidayHarness;

namespace {

// One expected outcome for a date. With a null name the remaining columns are not compared.
struct DayCase {
    QDate date;
    const char *name; ///< null: no holiday
    HolidayEffectType effect;
    int alternatives;
    const char *emoji;
};

// A manual clock whose local time follows a given zone instead of the machine's, so that a
// daylight-saving change can be tested anywhere. Both conversions must use the same zone, or a
// date turned into milliseconds would not come back as the same local time.
class ZoneClock : public fw::ManualClock {
public:
    explicit ZoneClock(QTimeZone zone) : m_zone(std::move(zone)) {}
    QDateTime localTime(qint64 ms) const override { return QDateTime::fromMSecsSinceEpoch(ms, m_zone); }
    QDateTime localDateTime(const QDate &date, const QTime &time) const override
    {
        return QDateTime(date, time, m_zone);
    }

private:
    QTimeZone m_zone;
};

} // namespace

TEST_F(HolidaysFixture, EachDayGetsTheEggOfTheFirstTableThatDecides)
{
    using E = HolidayEffectType;
    // The year matters as well as the day: 20 May is 端午节 in 2026 but 情人节 in 2025. Rows that expect
    // nothing guard the gaps between the rules, so a new rule that is too broad shows up here.
    const DayCase cases[] = {
        {QDate(2026, 5, 20), "端午节", E::none, 0, "🐉"},        // year table before the fixed "5-20"
        {QDate(2025, 5, 20), "情人节", E::heartRain, 5, "💕"},
        {QDate(2027, 2, 6), "春节", E::fireworks, 5, "🧧"},       // a Saturday: year table before the weekend
        {QDate(2025, 12, 31), "跨年", E::fireworks, 0, "🎆"},
        {QDate(2025, 12, 24), "圣诞节", E::snowRain, 0, "🍎"},
        {QDate(2026, 1, 7), "东正教圣诞节", E::snowRain, 5, "🎄"},
        {QDate(2025, 11, 4), nullptr, E::none, 0, ""},            // an ordinary Tuesday
        {QDate(2026, 5, 31), nullptr, E::none, 0, ""},            // lunar-named key, a Sunday: no weekend egg
        {QDate(2026, 1, 29), nullptr, E::none, 0, ""},            // lunar-named key, not month-end
        {QDate(2031, 1, 29), nullptr, E::none, 0, ""},            // after the year table ends
        {QDate(2030, 2, 2), "春节", E::fireworks, 5, "🧧"},
        {QDate(2025, 7, 7), "对称日", E::none, 0, ""},            // symmetric before lucky, empty emoji
        {QDate(2025, 12, 12), "对称日", E::none, 0, ""},
        {QDate(2025, 3, 3), "月初新开始", E::none, 0, "🌱"},
        {QDate(2025, 6, 17), "幸运日", E::none, 0, "🍀"},
        {QDate(2025, 6, 10), "夏日学习", E::none, 0, "☀️"},
        {QDate(2025, 4, 19), "周末快乐", E::none, 0, "🌅"},
        {QDate(2025, 4, 29), "月末冲刺", E::none, 0, "🏃‍♂️"},
        {QDate(2025, 12, 10), "年末冲刺", E::none, 0, "🏃‍♂️"},
        {QDate(2025, 9, 10), "教师节", E::none, 0, "👨‍🏫"}, // joined sequences, one glyph each
    };
    for (const DayCase &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        HolidayEggService &service = serviceOn(c.date);
        const std::optional<HolidayInfo> holiday = service.currentHoliday();
        if (!c.name) {
            // The streamed text is evaluated only when the expectation fails, which is when the
            // optional holds a value, so the dereference never meets an empty one.
            EXPECT_FALSE(holiday.has_value()) << holiday->toString().toStdString();
            EXPECT_FALSE(service.shouldShowEgg());
            continue;
        }
        // ASSERT stops the test here because the lines below dereference the optional.
        ASSERT_TRUE(holiday.has_value());
        EXPECT_EQ(holiday->name, QString::fromUtf8(c.name));
        EXPECT_EQ(holiday->effectType, c.effect);
        EXPECT_EQ(holiday->alternativeGreetings.size(), c.alternatives);
        EXPECT_EQ(holiday->emoji, QString::fromUtf8(c.emoji));
        EXPECT_TRUE(service.shouldShowEgg());
    }
}

TEST_F(HolidaysFixture, NewYearsEveGreetsTheComingYearAndPrintsItsRecord)
{
    const HolidayEggService &service = serviceOn(QDate(2025, 12, 31));
    ASSERT_TRUE(service.currentHoliday().has_value());
    const HolidayInfo &eve = *service.currentHoliday();
    // Both years come from the clock's date: on 2025-12-31 the greeting takes leave of 2025 and
    // welcomes 2026.
    EXPECT_TRUE(eve.greeting.endsWith(QStringLiteral("再见2025，你好2026！"))) << eve.greeting.toStdString();
    EXPECT_EQ(eve.displayDuration, 5s);
    // The printed record has just the name, greeting, emoji and effect; duration and alternative
    // greetings are left out.
    EXPECT_EQ(eve.toString(), QStringLiteral("HolidayInfo(name: 跨年, greeting: ") + eve.greeting
                                  + QStringLiteral(", emoji: 🎆, effectType: HolidayEffectType.fireworks)"));
}

// Several holidays can share one getter: 跨年 and 1 January both count as New Year, 小年 counts as
// Spring Festival season, and 七夕节 is green like 20 May. A holiday whose name merely contains a
// known one does not count, as Orthodox Christmas shows.
TEST_F(HolidaysFixture, NameGettersFollowTheCurrentHoliday)
{
    struct Case {
        QDate date;
        bool newYear, christmas, aprilFools, spring, green;
    } cases[] = {
        {QDate(2025, 12, 31), true, false, false, false, false},
        {QDate(2026, 1, 1), true, false, false, false, false},
        {QDate(2025, 12, 25), false, true, false, false, false},
        {QDate(2026, 1, 7), false, false, false, false, false}, // Orthodox Christmas is not "圣诞节"
        {QDate(2025, 4, 1), false, false, true, false, false},
        {QDate(2026, 2, 10), false, false, false, true, false}, // 小年
        {QDate(2025, 5, 20), false, false, false, false, true},
        {QDate(2025, 8, 6), false, false, false, false, true},  // 七夕节
        {QDate(2025, 11, 4), false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        const HolidayEggService &s = serviceOn(c.date);
        EXPECT_EQ(s.isNewYear(), c.newYear);
        EXPECT_EQ(s.isChristmas(), c.christmas);
        EXPECT_EQ(s.isAprilFools(), c.aprilFools);
        EXPECT_EQ(s.isSpringFestivalSeason(), c.spring);
        EXPECT_EQ(s.isGreenHoliday(), c.green);
    }
}

// The window runs from 05:20:00 through 05:21:59, both included, and uses the 24-hour clock, so
// 17:20 is outside. The check is static and reads the shared clock, so no service is created.
TEST_F(HolidaysFixture, MorningHeartsBelongToTheMinutes0520And0521)
{
    struct Case {
        QTime time;
        bool special;
    } cases[] = {{QTime(5, 20, 0), true}, {QTime(5, 21, 59), true}, {QTime(5, 19, 59), false},
                 {QTime(5, 22, 0), false}, {QTime(17, 20, 0), false}};
    for (const Case &c : cases) {
        setLocal(QDate(2025, 11, 4), c.time);
        EXPECT_EQ(HolidayEggService::isMorningSpecialTime(), c.special) << c.time.toString().toStdString();
    }
}

TEST_F(HolidaysFixture, MilestonesCountCalendarDaysFromTheStartDate)
{
    // Wraps a fixed start in the callback form the service takes. The start is captured by value
    // because the callback outlives this lambda's locals.
    const auto startAt = [this](QDate date, QTime time) {
        const QDateTime start = clock->clock.localDateTime(date, time);
        return HolidayEggService::StartDateSource([start] { return std::optional<QDateTime>(start); });
    };
    // Milestones rank below the fixed table and the weekend: 4 to 11 November is 7 days, yet 光棍节
    // wins, and 100 days that end on a Saturday give 周末快乐. The 16-day row shows that a milestone
    // holds for its exact day and does not linger.
    struct Case {
        const char *label;
        QDate today;
        QDate start;
        QTime startTime;
        const char *name;
    } cases[] = {
        {"100 days, a Wednesday", QDate(2025, 4, 16), QDate(2025, 1, 6), QTime(8, 0), "百日里程碑"},
        // Started in the evening: 99.8 whole 24-hour spans, but the hundredth calendar day.
        {"started later in the day", QDate(2025, 4, 16), QDate(2025, 1, 6), QTime(23, 30), "百日里程碑"},
        {"same user on a Saturday", QDate(2025, 4, 19), QDate(2025, 1, 9), QTime(8, 0), "周末快乐"},
        {"7 days", QDate(2025, 11, 11), QDate(2025, 11, 4), QTime(8, 0), "光棍节"}, // fixed table first
        {"15 days", QDate(2025, 11, 19), QDate(2025, 11, 4), QTime(8, 0), "半月里程碑"},
        {"16 days", QDate(2025, 11, 20), QDate(2025, 11, 4), QTime(8, 0), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const HolidayEggService &s = serviceOn(c.today, startAt(c.start, c.startTime));
        if (!c.name) {
            EXPECT_FALSE(s.currentHoliday().has_value());
            continue;
        }
        ASSERT_TRUE(s.currentHoliday().has_value());
        EXPECT_EQ(s.currentHoliday()->name, QString::fromUtf8(c.name));
    }
    // 6 January to 16 April is 25 + 28 + 31 + 16 = 100 days; this milestone stays up for five
    // seconds, like New Year's Eve.
    const HolidayEggService &hundred = serviceOn(QDate(2025, 4, 16), startAt(QDate(2025, 1, 6), QTime(8, 0)));
    EXPECT_EQ(hundred.currentHoliday()->displayDuration, 5s);
}

TEST_F(HolidaysFixture, AMilestoneAcrossTheSpringClockChangeIsStillReached)
{
    // Berlin moves its clocks forward on 2025-03-30: 30 calendar days are 29.97 spans of 24 hours.
    ZoneClock berlin(QTimeZone("Europe/Berlin"));
    fw::Clock::setInstance(&berlin);
    berlin.setNowMs(berlin.localDateTime(QDate(2025, 4, 7), QTime(0, 10)).toMSecsSinceEpoch());
    const QDateTime start = berlin.localDateTime(QDate(2025, 3, 8), QTime(0, 30));
    // Built by hand instead of through serviceOn(), with the start date source in place before
    // onInit() runs.
    auto service = std::make_unique<HolidayEggService>();
    service->setStartDateSource([start] { return std::optional<QDateTime>(start); });
    service->onInit();
    const std::optional<HolidayInfo> holiday = service->currentHoliday();
    // The fixture's clock goes back before the first ASSERT, because a failing ASSERT returns at
    // once and would leave the global clock pointing at the destroyed local one. The holiday was
    // copied out above, so nothing below needs Berlin time.
    fw::Clock::setInstance(&clock->clock);
    ASSERT_TRUE(holiday.has_value());
    EXPECT_EQ(holiday->name, QStringLiteral("一月里程碑"));
}

// No start date source is passed here, so the hundred days can come only from the signed-in user's
// record.
TEST_F(HolidaysFixture, SignedInUserStartDateComesFromTheUserRecord)
{
    setLocal(QDate(2025, 4, 16));
    UserManager::instance().userInfo.set(UserInfoBean{
        .userId = QStringLiteral("u1"), .startDate = clock->clock.localDateTime(QDate(2025, 1, 6), QTime(9, 0))});
    const HolidayEggService &s = serviceOn(QDate(2025, 4, 16));
    ASSERT_TRUE(s.currentHoliday().has_value());
    EXPECT_EQ(s.currentHoliday()->name, QStringLiteral("百日里程碑"));
}

// The flag counts only together with its date: a true left from 19 May does not hide the egg on 20
// May, and neither does a true without a date. The date is stored without padding, as 2025-5-20,
// so a padded form would be a different text.
TEST_F(HolidaysFixture, TheShownFlagHoldsForTheDayItWasStoredOn)
{
    struct Case {
        const char *label;
        QString lastShown;
        QVariant shownToday; ///< bool, text, or invalid for absent
        bool expectShown;
    } cases[] = {
        {"same day, true", QStringLiteral("2025-5-20"), true, true},
        {"same day, text TRUE", QStringLiteral("2025-5-20"), QStringLiteral("TRUE"), true},
        {"same day, absent", QStringLiteral("2025-5-20"), QVariant(), false},
        {"earlier day, true", QStringLiteral("2025-5-19"), true, false},
        {"never shown", QString(), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Each row starts from an empty store, otherwise a key that a row leaves out would still
        // hold the previous row's value.
        runTask(store->clear());
        if (!c.lastShown.isEmpty())
            runTask(store->setString(QStringLiteral("holiday_egg_last_shown_date"), c.lastShown));
        // The type of the variant picks how the flag is stored: a bool as a bool, other valid
        // values as text, and an invalid one leaves the key absent. The bool test comes first
        // because a bool is valid too.
        if (c.shownToday.typeId() == QMetaType::Bool)
            runTask(store->setBool(QStringLiteral("holiday_egg_has_shown_today"), c.shownToday.toBool()));
        else if (c.shownToday.isValid())
            runTask(store->setString(QStringLiteral("holiday_egg_has_shown_today"), c.shownToday.toString()));
        const HolidayEggService &s = serviceOn(QDate(2025, 5, 20));
        EXPECT_EQ(s.hasShownToday(), c.expectShown);
        EXPECT_EQ(s.shouldShowEgg(), !c.expectShown);
    }
}

TEST_F(HolidaysFixture, MarkingTheEggStoresTodayAndSwitchedOffEggsNeverShow)
{
    LogCapture log(QStringLiteral("HolidayEggService"));
    HolidayEggService &s = serviceOn(QDate(2025, 5, 20), {});
    s.markEggAsShown();
    EXPECT_TRUE(s.hasShownToday());
    EXPECT_FALSE(s.shouldShowEgg());
    // The flag in memory is already set above; the event loop gets a turn before the stored values
    // are checked.
    testsupport::spinEvents(0);
    EXPECT_EQ(store->getString(QStringLiteral("holiday_egg_last_shown_date")), QStringLiteral("2025-5-20"));
    EXPECT_TRUE(store->getBool(QStringLiteral("holiday_egg_has_shown_today")));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("标记今日彩蛋已显示，日期: 2025-5-20")), 1);

    // The next start on the same day remembers it.
    EXPECT_FALSE(serviceOn(QDate(2025, 5, 20)).shouldShowEgg());

    runTask(store->clear());
    // The switch is stored as text in mixed case and must still read as off.
    runTask(store->setString(QStringLiteral("holiday_egg_enabled"), QStringLiteral("False")));
    const HolidayEggService &off = serviceOn(QDate(2025, 5, 20));
    EXPECT_FALSE(off.eggEnabled());
    EXPECT_FALSE(off.isEnabled());
    // Switching eggs off stops the showing, not the calculation: the holiday of the day is still
    // known.
    EXPECT_TRUE(off.currentHoliday().has_value());
    EXPECT_FALSE(off.shouldShowEgg());
}

TEST_F(HolidaysFixture, WithoutPreferencesTheEggStaysOnAndMarkingLogsTheFailure)
{
    // Removing the preferences makes both start-up reads fail. They are logged separately, once
    // each, and the service falls back to enabled and not yet shown.
    fw::Container::instance().remove<SpService>({}, true);
    LogCapture log(QStringLiteral("HolidayEggService"));
    HolidayEggService &s = serviceOn(QDate(2025, 5, 20));
    EXPECT_TRUE(s.eggEnabled());
    EXPECT_FALSE(s.hasShownToday());
    EXPECT_EQ(log.countStartingWith(QStringLiteral("加载设置失败: ")), 1);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("检查日期变化失败: ")), 1);
    s.markEggAsShown();
    // The mark holds in memory although it could not be saved, so the egg does not come back while
    // this service lives.
    EXPECT_TRUE(s.hasShownToday());
    EXPECT_EQ(log.countStartingWith(QStringLiteral("保存彩蛋显示状态失败: ")), 1);
    // The fixture's pointer still refers to the service removed above, so it is set to freshly
    // opened preferences.
    store = &testsupport::openPrefs();
}

// The override may be set at any time but counts only while debug mode is on. Clearing it, or
// leaving debug mode, brings back the holiday of the clock's date, even if the override is still
// stored.
TEST_F(HolidaysFixture, TheOverrideTakesEffectOnlyInDebugMode)
{
    HolidayEggService &s = serviceOn(QDate(2025, 5, 20));
    const HolidayInfo forced{QStringLiteral("春节"), QStringLiteral("测试节日祝福语"), QStringLiteral("🎉"), 0xFFFF0000,
                             3s, HolidayEffectType::none, {}};
    s.setOverrideHoliday(forced);
    EXPECT_EQ(s.currentHoliday()->name, QStringLiteral("情人节"));
    s.setDebugMode(true);
    EXPECT_TRUE(s.isDebugMode());
    EXPECT_EQ(s.currentHoliday(), std::optional<HolidayInfo>(forced));
    // The name getters follow the override as well, since the forced holiday is called 春节 although
    // the date is 20 May.
    EXPECT_TRUE(s.isSpringFestivalSeason());
    s.setOverrideHoliday(std::nullopt);
    EXPECT_EQ(s.currentHoliday()->name, QStringLiteral("情人节"));
    s.setOverrideHoliday(forced);
    s.setDebugMode(false);
    EXPECT_EQ(s.currentHoliday()->name, QStringLiteral("情人节"));

    // Debug mode without an override recomputes the day from the clock.
    setLocal(QDate(2025, 12, 25));
    // The override kept from above has to be cleared first, or turning debug mode on would bring
    // it back instead of the holiday for 25 December.
    s.setOverrideHoliday(std::nullopt);
    s.setDebugMode(true);
    EXPECT_EQ(s.currentHoliday()->name, QStringLiteral("圣诞节"));
}
