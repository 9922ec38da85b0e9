#pragma once

#include <QString>

/// Tolerant reads of the speech preferences: a missing store, a missing key or a value of another
/// kind gives the default (an integer stored where a real is expected is read as that number).
namespace ttsprefs {

double readDouble(const QString &key, double defaultValue);
bool readBool(const QString &key, bool defaultValue);

/// The speech rate offset "hybrid_tts_rate" (0.0 normal).
double rate();
/// The volume factor "hybrid_tts_volume" (1.0 normal).
double volume();
/// The pitch factor "hybrid_tts_pitch" (1.0 normal).
double pitch();

} // namespace ttsprefs
