#pragma once

#include <QString>
#include <QtGlobal>

/// Counts a server sends (words, days, minutes, invites) as the app shows and compares them. A
/// negative figure is 0; a figure beyond 2^31 − 1 is no figure at all (0): no learner gets there,
/// so it is a fault on the wire, and taken at its word it would unlock every milestone.
namespace sensible {

constexpr qint64 maxCount = 2147483647;

qint64 count(qint64 value);
/// Whole part of `value`; not finite → 0.
qint64 count(double value);

/// The largest score the leaderboard prints; a larger one (or one not finite) prints bounded.
constexpr double maxScore = 999999999.9;
/// One decimal, within ±`maxScore`; not a number → "0.0".
QString scoreText(double value);

} // namespace sensible
