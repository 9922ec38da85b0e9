/*
 * Reads the app clock as dates and zone-less stamps, and turns such stamps back into date-times.
 */
#include "global/services/statistics_dates.h"

#include "framework/clock.h"

namespace StatisticsDates {

QDate today()
{
    return fw::Clock::instance().now().date();
}

QString dayKey(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString nowIsoText()
{
    const QDateTime now = fw::Clock::instance().now();
    // Rebuilding from date and time drops any zone, so the text has no offset.
    return QDateTime(now.date(), now.time()).toString(Qt::ISODateWithMs);
}

std::optional<QDateTime> parseIsoText(const QString &text)
{
    QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // A text with Z or an offset keeps its own zone.
    if (parsed.timeSpec() == Qt::LocalTime)
        parsed = fw::Clock::instance().localDateTime(parsed.date(), parsed.time());
    return parsed;
}

} // namespace StatisticsDates
