#pragma once

#include "modules/progressive_learning/models/learning_stage.h"

class ProgressiveLearningGroup;

/// The skip rule of the stage machine: a stage with nothing to ask, or one the learner switched
/// off in the study settings, is passed at once. Reads the settings on every call.
class ProgressiveLearningStageService {
public:
    static inline const char *const spellingSkippedKey = "progressiveSpellingSkipped";
    static inline const char *const sentenceSkippedKey = "progressiveSentenceReconstructionSkipped";

    /// Whether the controller moves past `stage` (the group's own current stage) at once. A
    /// stage skipped by a setting never builds its word list.
    bool shouldSkipStage(LearningStage stage, ProgressiveLearningGroup &group) const;
    bool shouldSkipSpellingStage() const;
    bool shouldSkipSentenceReconstructionStage() const;
};
