#pragma once

#include "base/json.h"

/// The three learning counts a profile shows.
struct LearningStatistics {
    qint64 wordsLearned = 0;
    qint64 wordsToReview = 0;
    qint64 consecutiveDays = 0;

    /// {"wordsLearned", "wordsToReview", "consecutiveDays"}.
    Json toJson() const
    {
        Json out = Json::object();
        out["wordsLearned"] = wordsLearned;
        out["wordsToReview"] = wordsToReview;
        out["consecutiveDays"] = consecutiveDays;
        return out;
    }

    bool operator==(const LearningStatistics &) const = default;
};
