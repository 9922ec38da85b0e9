#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// The engines of the speech stack, in this order; stored in the preferences by value name.
enum class TtsEngineType { system, edgeTts, edgeTtsV2, qwenTts, sherpaOnnx };

/// The bare value name ("edgeTtsV2"), as stored.
QString ttsEngineTypeName(TtsEngineType type);
/// The log form: "TtsEngineType.edgeTtsV2".
QString ttsEngineTypeText(TtsEngineType type);
/// The value whose name is exactly `name`; none otherwise.
std::optional<TtsEngineType> ttsEngineTypeFromName(const QString &name);
/// Every value name, in declaration order.
QStringList ttsEngineTypeNames();
