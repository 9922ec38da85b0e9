#pragma once

#include "framework/observable.h"
#include "global/services/tts/tts_engine_type.h"

/// The engine choice as the whole speech stack sees it. `TtsEngineFactory` carries these
/// observables (it derives from this class); `TtsSettingsManager` loads and changes them.
class TtsEngineState {
public:
    virtual ~TtsEngineState() = default;

    /// `system` until the settings are loaded.
    fw::Observable<TtsEngineType> currentEngine{TtsEngineType::system};
    /// Never true on this platform.
    fw::Observable<bool> isSystemTtsAvailable{false};
    /// While true the first-generation online voice may be used although it is not the engine.
    fw::Observable<bool> preferEdge{false};
};
