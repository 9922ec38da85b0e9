#pragma once

#include "base/json.h"

#include <QStringList>

#include <optional>

/// The stress server's answer for one word.
struct StressResult {
    bool success = false;
    QString originalWord;
    QString stressedWord;
    bool hasStress = false;
    double confidence = 0.0;
    QString source;
    QStringList alternatives;
    int stressOptionsCount = 0;
    bool isMultiStress = false;
    std::optional<QString> error;

    static StressResult makeError(const QString &word, const QString &message);
    /// Throws JsonDecodeError on a non-object or a value of the wrong type.
    static StressResult fromJson(const Json &value);
    /// The cached form: every key but "error".
    Json toJson() const;
};

/// The answer for a batch of words.
struct BatchStressResult {
    bool success = false;
    QList<StressResult> results;
    std::optional<QString> error;

    static BatchStressResult makeError(const QString &message);
    static BatchStressResult fromJson(const Json &value);
};
