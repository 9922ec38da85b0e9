/*
 * Converts engines to and from text through one table, so an engine needs a row there to work in
 * both directions.
 */
#include "global/services/tts_engine_type.h"

#include <array>

namespace {
constexpr std::array<std::pair<TtsEngineType, const char *>, 5> kNames{{
    {TtsEngineType::system, "system"},
    {TtsEngineType::edgeTts, "edgeTts"},
    {TtsEngineType::edgeTtsV2, "edgeTtsV2"},
    {TtsEngineType::qwenTts, "qwenTts"},
    {TtsEngineType::sherpaOnnx, "sherpaOnnx"},
}};
const QString kPrefix = QStringLiteral("TtsEngineType.");
} // namespace

QString ttsEngineTypeText(TtsEngineType type)
{
    for (const auto &[value, name] : kNames) {
        if (value == type)
            return kPrefix + QLatin1String(name);
    }
    // An engine without a row is written as system, and reads back as system.
    return kPrefix + QStringLiteral("system");
}

std::optional<TtsEngineType> ttsEngineTypeFromText(const QString &text)
{
    // "TtsEngineType.qwenTts" and "qwenTts" both match; letter case counts, so "QwenTts" gives
    // none.
    const QString name = text.startsWith(kPrefix) ? text.mid(kPrefix.size()) : text;
    for (const auto &[value, n] : kNames) {
        if (name == QLatin1String(n))
            return value;
    }
    return std::nullopt;
}
