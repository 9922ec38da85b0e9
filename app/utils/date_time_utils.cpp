/*
 * Builds date and time texts from padded numbers instead of a locale's format, so they read the
 * same in every interface language.
 */
#include "utils/date_time_utils.h"

namespace {
// Pads to at least two digits, so 5 gives "05".
QString two(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString year(int value)
{
    // QString::arg pads the sign too, so keep it outside the padded digits.
    const QString digits = QStringLiteral("%1").arg(qAbs(value), 4, 10, QLatin1Char('0'));
    // For the year -44 the digits are "0044" and the result is "-0044".
    return value < 0 ? QLatin1Char('-') + digits : digits;
}
} // namespace

// Expects a valid date-time: Qt gives -1 for the parts of an invalid time, and they would be
// printed as they are.
QString DateTimeUtils::formatHms(const QDateTime &dateTime)
{
    const QTime t = dateTime.time();
    return two(t.hour()) + QLatin1Char(':') + two(t.minute()) + QLatin1Char(':') + two(t.second());
}

QString DateTimeUtils::formatYmd(const QDateTime &dateTime)
{
    const QDate d = dateTime.date();
    return year(d.year()) + QLatin1Char('-') + two(d.month()) + QLatin1Char('-') + two(d.day());
}

QString DateTimeUtils::formatYmdHms(const QDateTime &dateTime)
{
    return formatYmd(dateTime) + QLatin1Char(' ') + formatHms(dateTime);
}

QString DateTimeUtils::formatMonthDayHm(const QDateTime &dateTime)
{
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    return two(d.month()) + QLatin1Char('-') + two(d.day()) + QLatin1Char(' ') + two(t.hour()) + QLatin1Char(':')
        + two(t.minute());
}
