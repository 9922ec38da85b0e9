#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

/// Day keys and time stamps shared by the statistics, leaderboard and ranking stores. Days are
/// calendar dates of the app clock's local time: a window steps by dates, never by 24 hours, so a
/// daylight-saving change cannot skip or repeat a day.
namespace StatisticsDates {

/// Today's local date on the app clock.
QDate today();
/// "yyyy-MM-dd".
QString dayKey(const QDate &date);
/// The local date-time now, ISO 8601 without zone ("2026-12-17T13:05:00.000").
QString nowIsoText();
/// An ISO 8601 text as a date-time; a text without zone is local wall-clock time. None when it
/// does not parse.
std::optional<QDateTime> parseIsoText(const QString &text);

} // namespace StatisticsDates
