/*
 * Turns a throttle priority into its bare name, and into the log form by prefixing that name.
 */
#include "global/services/tts/tts_request_priority.h"

QString ttsRequestPriorityName(TtsRequestPriority priority)
{
    switch (priority) {
    case TtsRequestPriority::critical:
        return QStringLiteral("critical");
    case TtsRequestPriority::high:
        return QStringLiteral("high");
    case TtsRequestPriority::normal:
        return QStringLiteral("normal");
    case TtsRequestPriority::low:
        return QStringLiteral("low");
    }
    // Reached by a value cast from outside the enum, such as 7; the enumerators return above.
    return QStringLiteral("unknown");
}

QString ttsRequestPriorityText(TtsRequestPriority priority)
{
    return QStringLiteral("TtsRequestPriority.") + ttsRequestPriorityName(priority);
}
