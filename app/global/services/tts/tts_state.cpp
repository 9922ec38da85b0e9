/*
 * Turns a playback state into text for logs: the log form puts a fixed prefix before the bare
 * name, and a value outside the enum reads "unknown".
 */
#include "global/services/tts/tts_state.h"

QString ttsStateName(TtsState state)
{
    switch (state) {
    case TtsState::playing:
        return QStringLiteral("playing");
    case TtsState::stopped:
        return QStringLiteral("stopped");
    case TtsState::paused:
        return QStringLiteral("paused");
    case TtsState::continued:
        return QStringLiteral("continued");
    }
    return QStringLiteral("unknown");
}

QString ttsStateText(TtsState state)
{
    return QStringLiteral("TtsState.") + ttsStateName(state);
}
