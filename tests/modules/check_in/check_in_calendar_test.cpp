/*
 * Checks how a month of check-in days is built, first from local rules alone and then with server
 * records laid over it. The grid tests call the handler's static functions with a fixed today of
 * 15 March 2026, so they need neither clock nor server. The load test takes the path through the
 * API against the fake server and expects a full grid whatever the answer. Cells are addressed by
 * position: March 2026 has six leading cells, so day d sits at index 6 + d - 1.
 */
#include "modules/check_in/check_in_fixture.h"

#include "modules/check_in/check_in_calendar_handler.h"

namespace {

using testsupport::day;
using testsupport::envelope;
using testsupport::Response;

QStringList dates(const QList<CalendarDay> &grid)
{
    QStringList out;
    for (const CalendarDay &c : grid)
        out << c.date;
    return out;
}

TEST(CheckInMonthGrid, MonthsStartOnMondayAndFillWholeWeeks)
{
    // `dayOneAt` is both the index of the 1st and the number of leading cells. January 2026 begins
    // on a Thursday, so three cells lead (29 to 31 December), and 3 + 31 = 34 is filled up to 35.
    struct Case {
        int year;
        int month;
        int cells;
        const char *first;
        int dayOneAt;
        const char *last;
    } cases[] = {
        { 2026, 3, 42, "2026-02-23", 6, "2026-04-05" },
        { 2026, 6, 35, "2026-06-01", 0, "2026-07-05" },
        { 2026, 2, 35, "2026-01-26", 6, "2026-03-01" },
        { 2026, 1, 35, "2025-12-29", 3, "2026-02-01" },
        { 2025, 12, 35, "2025-12-01", 0, "2026-01-04" },
    };
    const QDate today(2026, 3, 15);
    for (const Case &c : cases) {
        const QList<CalendarDay> grid
            = CheckInCalendarHandler::_generateMonthCalendar(c.year, c.month, std::nullopt, today);
        const QString what = QString::number(c.year) + QLatin1Char('-') + QString::number(c.month);
        // Stops the test on a wrong size, because the checks below index into the grid and take
        // its first and last cell.
        ASSERT_EQ(grid.size(), c.cells) << what.toStdString();
        EXPECT_EQ(grid.first().date, QString::fromLatin1(c.first)) << what.toStdString();
        EXPECT_EQ(grid.last().date, QString::fromLatin1(c.last)) << what.toStdString();
        EXPECT_EQ(grid[c.dayOneAt].date.right(2), QStringLiteral("01")) << what.toStdString();
        // Leading cells are future even when their dates lie before today, as 23 February does in
        // the March grid, so they are not offered for make-up.
        for (int i = 0; i < c.dayOneAt; ++i) {
            EXPECT_EQ(grid[i].status, CheckInDayStatus::future) << "leading cells are future";
            EXPECT_FALSE(grid[i].canMakeUp);
        }
    }
}

TEST(CheckInMonthGrid, StatusesFollowTodayAndTheActivityStart)
{
    const QDate today(2026, 3, 15);
    const QList<CalendarDay> grid
        = CheckInCalendarHandler::_generateMonthCalendar(2026, 3, QDateTime(QDate(2026, 3, 10), QTime(8, 30)), today);
    // The 1st is at index 6, so day 10 is grid[15].
    auto cell = [&](int d) { return grid[6 + d - 1]; };
    for (int d = 1; d <= 9; ++d) {
        EXPECT_EQ(cell(d).status, CheckInDayStatus::past) << d;
        EXPECT_FALSE(cell(d).canMakeUp) << d;
    }
    // The start day itself belongs to the open range: a start at 08:30 on the 10th does not leave
    // that day in the past.
    for (int d = 10; d <= 14; ++d) {
        EXPECT_EQ(cell(d).status, CheckInDayStatus::available) << d;
        EXPECT_TRUE(cell(d).canMakeUp) << d;
    }
    EXPECT_EQ(cell(15).status, CheckInDayStatus::available);
    EXPECT_FALSE(cell(15).canMakeUp) << "today is checked in, not made up";
    EXPECT_EQ(cell(16).status, CheckInDayStatus::future);
    EXPECT_FALSE(cell(1).learnedWords) << "local cells carry no figures";

    const QList<CalendarDay> open = CheckInCalendarHandler::_generateMonthCalendar(2026, 3, std::nullopt, today);
    EXPECT_TRUE(open[6].canMakeUp) << "without a start every earlier day can be made up";
}

TEST(CheckInMonthGrid, ServerRecordsOverwriteCellsButNotThePast)
{
    const QDate today(2026, 3, 15);
    QList<CalendarDay> grid
        = CheckInCalendarHandler::_generateMonthCalendar(2026, 3, QDateTime(QDate(2026, 3, 10), QTime()), today);
    QList<CalendarDay> records;
    // One record for each merge rule: a day before the start, the same date twice, and a date that
    // no March cell holds. The two records of the 11th must stay in this order, since the last one
    // is expected to win.
    for (const Json &j : { day("2026-03-05", "CHECKED", true, 9, 9, true), day("2026-03-11", "MISSED", true),
             day("2026-03-11", "CHECKED", false, 30, 20), day("2026-05-01", "CHECKED") })
        records << CalendarDay::fromJson(j);
    CheckInCalendarHandler::mergeServerDays(grid, records);
    // Index 10 is 5 March, before the start on the 10th. The merge keeps its status and its
    // make-up ban but still takes the make-up mark and the figures from the record.
    const CalendarDay past = grid[6 + 4];
    EXPECT_EQ(past.status, CheckInDayStatus::past) << "a past cell stays past";
    EXPECT_FALSE(past.canMakeUp);
    EXPECT_TRUE(past.isMakeUp);
    EXPECT_EQ(past.learnedWords, 9);
    const CalendarDay later = grid[6 + 10];
    EXPECT_EQ(later.status, CheckInDayStatus::checked) << "a later record of one date wins";
    EXPECT_EQ(later.learnedWords, 30);
    EXPECT_EQ(grid.size(), 42) << "a record outside the grid is ignored";
    EXPECT_FALSE(dates(grid).contains(QStringLiteral("2026-05-01")));
}

class CheckInCalendarLoadTest : public testsupport::CheckInTest { };

TEST_F(CheckInCalendarLoadTest, OtherMonthsAndFailedMergesKeepTheirGrid)
{
    CheckInApi api;
    CheckInCalendarHandler handler(api);
    // An empty `checkedDay` means that no cell may be checked. The failed envelope carries the
    // same record as the good one, which shows that its data is dropped and not merged.
    struct Case {
        const char *what;
        Response answer;
        QString checkedDay;
    } cases[] = {
        { "february's records", Response::json(envelope(Json::array({ day("2026-02-03", "CHECKED") }))),
            QStringLiteral("2026-02-03") },
        { "a failed envelope", Response::json(envelope(Json::array({ day("2026-02-03", "CHECKED") }), 5000, false)),
            QString() },
        { "a 500", Response::json(500, "{}"), QString() },
        { "a 204", Response::json(204, ""), QString() },
        { "a broken body", Response::text("<html>"), QString() },
    };
    for (const Case &c : cases) {
        server->on("POST", CheckInApi::calendarPath, c.answer);
        // February has 6 leading cells and 28 days, hence 35 cells. A failed answer must still
        // give this local grid, not an empty list.
        const QList<CalendarDay> grid = runTask(handler.cargarCalendar(2026, 2, std::nullopt));
        ASSERT_EQ(grid.size(), 35) << c.what;
        int checked = 0;
        for (const CalendarDay &cell : grid)
            if (cell.status == CheckInDayStatus::checked) {
                ++checked;
                EXPECT_EQ(cell.date, c.checkedDay) << c.what;
            }
        EXPECT_EQ(checked, c.checkedDay.isEmpty() ? 0 : 1) << c.what;
        EXPECT_EQ(server->lastRequest().rawQuery, QStringLiteral("year=2026&month=2")) << c.what;
    }
    EXPECT_TRUE(shown.isEmpty()) << "failed envelopes are silent: " << messages().join(QLatin1Char('|')).toStdString();
}

} // namespace
