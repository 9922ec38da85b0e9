#pragma once

#include <QString>
#include <QtGlobal>

/// Counts a server sends (words, days, minutes, invites) as the app shows and compares them. A
/// negative figure is 0; a figure of ten million or more is no figure at all (0): no learner gets
/// near it in words, days or minutes (ten million minutes are nineteen years), so it is a fault on
/// the wire, such as a stand-in 2^31 − 1, and taken at its word it would unlock every milestone.
namespace sensible {

constexpr qint64 maxCount = 9'999'999;

qint64 count(qint64 value);
/// Whole part of `value`; not finite → 0.
qint64 count(double value);

/// The largest score the leaderboard prints; a larger one (or one not finite) prints bounded.
constexpr double maxScore = 999999999.9;
/// Within ±`maxScore`: a whole score without decimals ("1500"), any other with one ("12.3"); not
/// a number → "0".
QString scoreText(double value);

} // namespace sensible
