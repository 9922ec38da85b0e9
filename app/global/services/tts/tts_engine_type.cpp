/*
 * Converts engine values to and from their stored names, using the enum's integer value as an
 * index into one name list, so that list must keep the enum's declaration order.
 */
#include "global/services/tts/tts_engine_type.h"

QStringList ttsEngineTypeNames()
{
    return {QStringLiteral("system"), QStringLiteral("edgeTts"), QStringLiteral("edgeTtsV2"),
            QStringLiteral("qwenTts"), QStringLiteral("sherpaOnnx")};
}

QString ttsEngineTypeName(TtsEngineType type)
{
    const QStringList names = ttsEngineTypeNames();
    const int index = int(type);
    return index >= 0 && index < names.size() ? names.at(index) : QStringLiteral("unknown");
}

QString ttsEngineTypeText(TtsEngineType type)
{
    return QStringLiteral("TtsEngineType.") + ttsEngineTypeName(type);
}

std::optional<TtsEngineType> ttsEngineTypeFromName(const QString &name)
{
    // The match is case-sensitive: "edgeTtsV2" gives index 2, "edgettsv2" gives none.
    const int index = int(ttsEngineTypeNames().indexOf(name));
    if (index < 0)
        return std::nullopt;
    return TtsEngineType(index);
}
