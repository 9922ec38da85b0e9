#pragma once

#include <QString>

/// What the audio file player is doing. `continued` is never set by the player; readers that wait
/// for playback treat it like `playing`.
enum class TtsState { playing, stopped, paused, continued };

/// The bare value name ("playing").
QString ttsStateName(TtsState state);
/// The log form: "TtsState.playing".
QString ttsStateText(TtsState state);
