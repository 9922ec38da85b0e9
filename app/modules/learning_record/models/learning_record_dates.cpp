/*
 * Turns a time into short Chinese wording by its distance from the process clock. elapsedMs
 * supplies that distance, positive for the past, and the text functions pick the first band that
 * fits, from near to far. Their tests therefore depend on order, with future times dealt with
 * first. Clock times and dates go through localFields, so they show the learner's wall clock.
 */
#include "modules/learning_record/models/learning_record_dates.h"

#include "framework/clock.h"

namespace LearningRecordDates {

namespace {

constexpr qint64 minuteMs = 60'000;
constexpr qint64 hourMs = 60 * minuteMs;
constexpr qint64 dayMs = 24 * hourMs;

qint64 elapsedMs(const QDateTime &time)
{
    return fw::Clock::instance().nowMs() - instantMs(time);
}

QString clockOf(const QDateTime &time)
{
    return localFields(time).toString(QStringLiteral("HH:mm"));
}

/// The future wording of pane and pager; none for a past time. A learned-at time ahead of the
/// clock reads as today; a review date says how many whole days are left.
std::optional<QString> futureText(const QDateTime &time, bool countDaysAhead)
{
    const qint64 ms = elapsedMs(time);
    if (ms >= 0)
        return std::nullopt;
    // Division drops the part day: 47 hours ahead counts as 1 day, while 12 hours ahead gives 0
    // and falls through to the wording for today.
    const qint64 ahead = -ms / dayMs;
    if (countDaysAhead && ahead >= 1)
        return QStringLiteral("%1天后").arg(ahead);
    return QStringLiteral("今天 ") + clockOf(time);
}

} // namespace

qint64 instantMs(const QDateTime &time)
{
    // The zoneless fields are read again on the app's clock; toMSecsSinceEpoch alone would use the
    // system's zone.
    if (time.timeSpec() == Qt::LocalTime)
        return fw::Clock::instance().localDateTime(time.date(), time.time()).toMSecsSinceEpoch();
    return time.toMSecsSinceEpoch();
}

QDateTime localFields(const QDateTime &time)
{
    if (time.timeSpec() == Qt::LocalTime)
        return time;
    return fw::Clock::instance().localTime(time.toMSecsSinceEpoch());
}

qint64 elapsedDays(const QDateTime &time)
{
    return elapsedMs(time) / dayMs;
}

QString cardText(const std::optional<QDateTime> &time)
{
    if (!time)
        return QString();
    const qint64 ms = elapsedMs(*time);
    const qint64 days = ms / dayMs;
    // Has to come first: a time 3 days ahead has days at -3, which would otherwise pass the test
    // for under 7.
    if (ms < minuteMs)
        return QStringLiteral("刚刚");
    if (days == 0 && ms >= hourMs)
        return QStringLiteral("%1小时前").arg(ms / hourMs);
    if (days == 0)
        return QStringLiteral("%1分钟前").arg(ms / minuteMs);
    if (days == 1)
        return QStringLiteral("昨天");
    if (days < 7)
        return QStringLiteral("%1天前").arg(days);
    const QDate date = localFields(*time).date();
    return QStringLiteral("%1/%2").arg(date.month()).arg(date.day());
}

QString paneText(const QDateTime &time, bool isReviewDate)
{
    if (const std::optional<QString> future = futureText(time, isReviewDate))
        return *future;
    // Not negative here, as futureText has answered for times ahead; days 2 to 6 reach the counted
    // wording.
    const qint64 days = elapsedDays(time);
    if (days == 0)
        return QStringLiteral("今天 ") + clockOf(time);
    if (days == 1)
        return QStringLiteral("昨天 ") + clockOf(time);
    if (days < 7)
        return QStringLiteral("%1天前").arg(days);
    return localFields(time).toString(QStringLiteral("yyyy-MM-dd"));
}

QString pagerText(const QDateTime &time)
{
    // With false, even a time 3 days ahead reads as today with its clock time.
    if (const std::optional<QString> future = futureText(time, false))
        return *future;
    const qint64 days = elapsedDays(time);
    if (days == 0)
        return QStringLiteral("今天 ") + clockOf(time);
    if (days == 1)
        return QStringLiteral("昨天");
    if (days < 7)
        return QStringLiteral("%1天前").arg(days);
    const QDate date = localFields(time).date();
    return QStringLiteral("%1月%2日").arg(date.month()).arg(date.day());
}

} // namespace LearningRecordDates
