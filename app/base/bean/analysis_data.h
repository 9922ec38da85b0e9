#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

/// The six case forms of a word, nominative first.
struct Cases {
    QString nominative;
    QString genitive;
    QString dative;
    QString accusative;
    QString instrumental;
    QString prepositional;

    static Cases fromJson(const Json &json);
    bool operator==(const Cases &) const = default;
};

/// The declension analysis of one word, from the server's "/api/analyze" or the pronoun table.
/// Every text must be a string or null; "cases" must be an object (and is required).
struct AnalysisData {
    QString normalForm;
    QString partOfSpeech; ///< "pos", as the server sends it
    Cases cases;
    QString gender;
    QString number;

    static AnalysisData fromJson(const Json &json);
    bool operator==(const AnalysisData &) const = default;
};

struct AnalyzeRequest {
    QString word;

    Json toJson() const;
};

struct ApiError {
    QString message;

    static ApiError fromJson(const Json &json);
};

/// The standard answer of "/api/analyze": {"success", "data", "error"}.
struct AnalyzeResponse {
    bool success = false;
    std::optional<AnalysisData> data;
    std::optional<ApiError> error;

    static AnalyzeResponse fromJson(const Json &json);
};
