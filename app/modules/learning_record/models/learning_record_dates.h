#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

/// How the learning record words its times. A time with a zone designator is an instant and is
/// shown in the learner's local time; one written without a zone is already a local wall-clock
/// time. "Now" is the process clock. Days are elapsed periods of 24 hours, not calendar days.
namespace LearningRecordDates {

/// The instant of `time` in milliseconds since the epoch (a local time read on the app's clock).
qint64 instantMs(const QDateTime &time);
/// `time`'s wall-clock fields as the learner reads them.
QDateTime localFields(const QDateTime &time);
/// Whole 24-hour periods from `time` to now, truncated toward zero (negative for a future time).
qint64 elapsedDays(const QDateTime &time);

/// The list card: "刚刚", "n分钟前", "n小时前", "昨天", "n天前", else "M/d"; none gives "". A time
/// ahead of the clock reads "刚刚".
QString cardText(const std::optional<QDateTime> &time);
/// The list's detail pane: "今天 HH:mm", "昨天 HH:mm", "n天前", else "yyyy-MM-dd". A future time
/// reads "今天 HH:mm", except a review date one or more whole days ahead: "n天后".
QString paneText(const QDateTime &time, bool isReviewDate = false);
/// The word-detail pager: "今天 HH:mm", "昨天", "n天前", else "M月d日"; a future time "今天 HH:mm".
QString pagerText(const QDateTime &time);

} // namespace LearningRecordDates
