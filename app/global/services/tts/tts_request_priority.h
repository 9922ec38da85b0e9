#pragma once

#include <QString>

/// Priority of a request to the speech throttle, highest first. Only `critical` may wait for a
/// token; the others differ in the log line only.
enum class TtsRequestPriority { critical, high, normal, low };

/// The bare value name ("low"), as the refusal log line prints it.
QString ttsRequestPriorityName(TtsRequestPriority priority);
/// The log form: "TtsRequestPriority.low".
QString ttsRequestPriorityText(TtsRequestPriority priority);
