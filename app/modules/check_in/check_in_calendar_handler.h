#pragma once

#include "modules/check_in/models/check_in_models.h"

#include <QDate>
#include <QDateTime>
#include <QList>

#include <QCoroTask>

#include <optional>

class CheckInApi;

/// Builds the grid of one month: Monday-first rows of `CalendarDay`, the days of the month with
/// the leading days of the month before and the trailing days of the month after (those always
/// `future`). Statuses are worked out from today and the activity's start, then overwritten with
/// the day records the server holds for the month. Keeps no state between calls.
class CheckInCalendarHandler {
public:
    explicit CheckInCalendarHandler(CheckInApi &api) : api(api) { }

    CheckInApi &api;

    /// The merged grid. A failing merge keeps the grid as far as it got.
    QCoro::Task<QList<CalendarDay>> cargarCalendar(int year, int month, std::optional<QDateTime> activityStart);

    /// The grid before the server's records; `today` is the local date.
    static QList<CalendarDay> _generateMonthCalendar(
        int year, int month, const std::optional<QDateTime> &activityStart, const QDate &today);
    /// Lays `records` over `grid`: a later record of one date replaces an earlier one; a cell made
    /// `past` stays `past` and cannot be made up; records of dates outside the grid are ignored.
    static void mergeServerDays(QList<CalendarDay> &grid, const QList<CalendarDay> &records);

private:
    QCoro::Task<> _updateCalendarWithCheckInStatus(int year, int month, QList<CalendarDay> *grid);
};
