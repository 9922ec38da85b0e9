#pragma once

#include "base/json.h"

#include <optional>

/// The walkman's eight playback settings, stored as JSON under "walkman_config".
struct WalkmanConfig {
    int repeatCount = 1;
    bool showWordInfo = true;
    bool autoPlayNext = true;
    double playbackSpeed = 1.0;
    int wordInterval = 1; ///< seconds after each repetition in local playback
    bool spellLettersEnabled = false;
    bool skipExamples = false;
    bool onlyPlayWord = false;

    /// A missing or null key keeps its default. Throws JsonDecodeError when a count is not an
    /// integer, a switch not a boolean or the speed not a number.
    static WalkmanConfig fromJson(const Json &json);
    Json toJson() const;

    struct Changes {
        std::optional<bool> autoPlayNext;
        std::optional<bool> onlyPlayWord;
        std::optional<double> playbackSpeed;
        std::optional<int> repeatCount;
        std::optional<bool> skipExamples;
        std::optional<bool> spellLettersEnabled;
        std::optional<int> wordInterval;
    };
    /// showWordInfo is not among the changes: only a stored or the default record sets it.
    WalkmanConfig copyWith(const Changes &changes) const;

    bool operator==(const WalkmanConfig &) const = default;
};
