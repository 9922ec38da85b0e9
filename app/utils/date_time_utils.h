#pragma once

#include <QDateTime>
#include <QString>

/// Fixed date and time texts. Every field is zero-padded, and a date-time is formatted in its own
/// time zone (no conversion to local time).
class DateTimeUtils {
public:
    /// "HH:mm:ss", e.g. 09:05:07.
    static QString formatHms(const QDateTime &dateTime);
    /// "yyyy-MM-dd" with the year padded to four digits, e.g. 0987-03-03.
    static QString formatYmd(const QDateTime &dateTime);
    /// "yyyy-MM-dd HH:mm:ss".
    static QString formatYmdHms(const QDateTime &dateTime);
    /// "MM-dd HH:mm", e.g. 03-03 09:05.
    static QString formatMonthDayHm(const QDateTime &dateTime);
};
