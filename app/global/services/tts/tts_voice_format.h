#pragma once

#include <QString>

/// The prosody strings both generations of online voices send.
namespace ttsformat {

/// Rounds half away from zero.
int roundHalfAway(double value);
/// "+0%" for 0, "-40%" for a negative number, "+50%" for a positive one.
QString signedPercent(int n);

/// First generation: clamp(rate, -0.5, 0.5) × 200 as a signed percentage.
QString edgeRateText(double rate);
/// Second generation: clamp(rate, -0.5, 0.5) × 100, "+0%" near -0.4, and "-30%" for Reroror text
/// longer than 50 characters at normal speed.
QString edgeV2RateText(const QString &text, const QString &language, double rate);
/// (volume − 1) × 100 as a signed percentage ("+0%" at 1.0).
QString volumeText(double volume);
/// (pitch − 1) × 50 followed by "Hz", signed ("+0Hz" at 1.0).
QString pitchText(double pitch);

} // namespace ttsformat
