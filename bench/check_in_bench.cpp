// The check-in month: building March's grid and laying 31 server records over it, and one
// repaint of the content page (challenge card, calendar, bottom bar) at 1280 × 720.
#include "bench_suite.h"
#include "modules/check_in/check_in_calendar_handler.h"
#include "modules/check_in/check_in_content_page.h"
#include "modules/check_in/check_in_controller.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

namespace {

// Makes one record for each of March's 31 days, with values derived from the day number so that
// every run sees the same month.
QList<CalendarDay> marchRecords()
{
    QList<CalendarDay> records;
    for (int d = 1; d <= 31; ++d) {
        CalendarDay day;
        day.date = QDate(2026, 3, d).toString(QStringLiteral("yyyy-MM-dd"));
        // Days 5, 10, 15, 20, 25 and 30 are missed and can be made up; the other 25 are checked.
        day.status = d % 5 == 0 ? CheckInDayStatus::missed : CheckInDayStatus::checked;
        day.canMakeUp = d % 5 == 0;
        // Days 7, 14, 21 and 28 are make-ups. None is a multiple of 5, so no day is both missed
        // and made up.
        day.isMakeUp = d % 7 == 0;
        day.learnedWords = 20 + d;
        // The minutes cycle between 15 and 23: day 17 gives 15 + 8 = 23, and day 18 starts again
        // at 15.
        day.learningMinutes = 15 + d % 9;
        records << day;
    }
    return records;
}

void BM_CheckInMonthGridAndMerge(benchmark::State &state)
{
    const QList<CalendarDay> records = marchRecords();
    // With an invalid QTime, QDateTime takes midnight, so the start is the very beginning of March
    // 1.
    const QDateTime start(QDate(2026, 3, 1), QTime());
    const QDate today(2026, 3, 31);
    for (auto _ : state) {
        // The merge writes into the grid, so each pass needs a fresh one; the records are only
        // read and can be shared.
        QList<CalendarDay> grid = CheckInCalendarHandler::_generateMonthCalendar(2026, 3, start, today);
        CheckInCalendarHandler::mergeServerDays(grid, records);
        benchmark::DoNotOptimize(grid.data());
    }
    state.counters["records"] = double(records.size());
}
BENCHMARK(BM_CheckInMonthGridAndMerge)->Unit(benchmark::kMicrosecond);

void BM_CheckInContentRepaint(benchmark::State &state)
{
    // The controller is filled before the page is built on it, and being declared first it also
    // outlives the page that holds its pointer.
    CheckInController controller;
    ActivityInfo info;
    info.partStatus = PartStatus::joinCompleted;
    controller.activityInfo.set(info);
    ChallengeDetail detail;
    // 12 days checked in and 19 remaining add up to March's 31.
    detail.totalCheckInDays = 12;
    detail.remainingDays = 19;
    detail.continuousDays = 5;
    controller.challengeDetail.set(detail);
    controller.currentMonth.set(QDate(2026, 3, 1));
    QList<CalendarDay> grid = CheckInCalendarHandler::_generateMonthCalendar(2026, 3, std::nullopt, QDate(2026, 3, 31));
    CheckInCalendarHandler::mergeServerDays(grid, marchRecords());
    controller.calendarDays.set(grid);
    CheckInContentPage page(&controller);
    page.resize(1280, 720);
    // Showing the page and handling the pending events here keeps the first layout out of the
    // timed loop.
    page.show();
    QApplication::processEvents();
    QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        page.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_CheckInContentRepaint)->Unit(benchmark::kMillisecond);

} // namespace

ZORVIK_BENCH_MAIN("check_in")(int argc, char **argv)
{
    return bench::runInApp(argc, argv);
}
