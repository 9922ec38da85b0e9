/*
 * Builds a month's calendar in two stages: a base grid computed locally, then the server's day
 * records laid over it by date. The base is finished before the request is awaited, so a failing
 * request still leaves a calendar to show. Failures of either stage are reported here and do not
 * reach the caller, who gets a list in both cases, empty only when the base could not be built.
 */
#include "modules/check_in/check_in_calendar_handler.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "modules/check_in/check_in_api.h"
#include "modules/check_in/check_in_messages.h"
#include "modules/check_in/check_in_palette.h"
#include "utils/log_utils.h"

#include <QHash>

#include <exception>

namespace {

// Also the join key for the server's records: cells and records are matched as text, so a
// different format here would leave the records unmatched.
const QString dayFormat = QStringLiteral("yyyy-MM-dd");

CalendarDay outsideCell(const QDate &date)
{
    CalendarDay cell;
    cell.date = date.toString(dayFormat);
    cell.status = CheckInDayStatus::future;
    return cell;
}

} // namespace

// Returns an empty grid for an impossible month such as 13. Otherwise the size is a multiple of
// seven, from 28 to 42 cells.
QList<CalendarDay> CheckInCalendarHandler::_generateMonthCalendar(
    int year, int month, const std::optional<QDateTime> &activityStart, const QDate &today)
{
    QList<CalendarDay> grid;
    const QDate first(year, month, 1);
    if (!first.isValid())
        return grid;
    // An invalid date: no activity start.
    const QDate start = activityStart && activityStart->isValid() ? activityStart->date() : QDate();
    // Qt counts Monday as 1 and Sunday as 7. September 2024 starts on a Sunday, so 6 cells lead;
    // with its 30 days that makes 36, and 6 trailing cells complete the row at 42.
    const int leading = first.dayOfWeek() - 1;
    grid.reserve(42);
    for (int i = leading; i >= 1; --i)
        grid.append(outsideCell(first.addDays(-i)));
    const int days = first.daysInMonth();
    for (int d = 1; d <= days; ++d) {
        const QDate date(year, month, d);
        CalendarDay cell;
        cell.date = date.toString(dayFormat);
        // Tested first, so that a day before the start never becomes open to make-up, even though
        // it also lies before today. The start day itself is not `past`.
        if (start.isValid() && date < start) {
            cell.status = CheckInDayStatus::past;
        } else if (date < today) {
            cell.status = CheckInDayStatus::available;
            cell.canMakeUp = true;
        } else if (date == today) {
            cell.status = CheckInDayStatus::available;
        } else {
            cell.status = CheckInDayStatus::future;
        }
        grid.append(cell);
    }
    const int rest = int(grid.size() % 7);
    // A month that already ends on a Sunday gets no trailing cells; without this test it would
    // gain a whole extra week.
    if (rest != 0) {
        const QDate next = first.addMonths(1);
        for (int i = 0; i < 7 - rest; ++i)
            grid.append(outsideCell(next.addDays(i)));
    }
    return grid;
}

void CheckInCalendarHandler::mergeServerDays(QList<CalendarDay> &grid, const QList<CalendarDay> &records)
{
    // Holds pointers into `records`, which must stay unchanged while the map is in use. Inserting
    // an existing date replaces its pointer, so the last record wins.
    QHash<QString, const CalendarDay *> byDate;
    byDate.reserve(records.size());
    for (const CalendarDay &record : records)
        byDate.insert(record.date, &record);
    for (CalendarDay &cell : grid) {
        const auto it = byDate.constFind(cell.date);
        if (it == byDate.constEnd())
            continue;
        const CalendarDay &record = **it;
        // Starts from a fresh cell, so a field added to CalendarDay must be copied below or it
        // falls back to its default.
        CalendarDay merged;
        merged.date = cell.date;
        if (cell.status == CheckInDayStatus::past) {
            merged.status = CheckInDayStatus::past;
            merged.canMakeUp = false;
        } else {
            merged.status = record.status;
            merged.canMakeUp = record.canMakeUp;
        }
        merged.isMakeUp = record.isMakeUp;
        merged.learnedWords = record.learnedWords;
        merged.learningMinutes = record.learningMinutes;
        merged.checkInTime = record.checkInTime;
        cell = std::move(merged);
    }
}

QCoro::Task<> CheckInCalendarHandler::_updateCalendarWithCheckInStatus(int year, int month, QList<CalendarDay> *grid)
{
    // `grid` is written after the await, so it must live until then; the caller keeps it in its
    // own coroutine frame.
    auto call = api.getCheckInCalendar(year, month);
    const CheckInApi::CalendarResponse response = co_await std::move(call);
    // An answer without success or data ends quietly: the base grid stays and no message appears.
    // Only a thrown error is reported as a failed merge.
    if (!response.data || response.data->success != true || !response.data->data)
        co_return;
    mergeServerDays(*grid, *response.data->data);
}

QCoro::Task<QList<CalendarDay>> CheckInCalendarHandler::cargarCalendar(
    int year, int month, std::optional<QDateTime> activityStart)
{
    QList<CalendarDay> grid;
    std::exception_ptr buildError;
    try {
        grid = _generateMonthCalendar(year, month, activityStart, fw::Clock::instance().now().date());
    } catch (...) {
        buildError = std::current_exception();
    }
    if (buildError) {
        CheckInMessages::showFailure(QStringLiteral("加载日历失败: "), buildError);
        co_return QList<CalendarDay>{};
    }
    bool mergeFailed = false;
    QString mergeError;
    try {
        QCoro::Task<> merge = _updateCalendarWithCheckInStatus(year, month, &grid);
        co_await std::move(merge);
    } catch (...) {
        mergeFailed = true;
        mergeError = fw::describeException(std::current_exception());
    }
    // The grid is still returned below; the user is told that only the basic calendar is shown.
    if (mergeFailed) {
        LogUtils::printLog(QStringLiteral("CheckInCalendarHandler"), QStringLiteral("加载打卡状态失败: ") + mergeError,
            {}, LogLevel::warn);
        CheckInMessages::show(QStringLiteral("提示"), QStringLiteral("加载打卡状态失败，显示基础日历"));
    }
    co_return grid;
}
