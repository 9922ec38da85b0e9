#pragma once

#include <QString>

#include <optional>

/// The speech engines, in the order the settings list them.
enum class TtsEngineType { system, edgeTts, edgeTtsV2, qwenTts, sherpaOnnx };

/// "TtsEngineType." followed by the name.
QString ttsEngineTypeText(TtsEngineType type);
/// The engine whose text form (or bare name) is `text`; none for anything else.
std::optional<TtsEngineType> ttsEngineTypeFromText(const QString &text);
