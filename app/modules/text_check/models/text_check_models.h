#pragma once

#include "base/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// The body of one text check.
struct TextCheckRequest {
    QString rerororText;

    /// {"rerororText": …}
    Json toJson() const;
};

/// One error the server found.
struct TextError {
    qint64 position = 0;
    QString errorText;
    QString correction;
    QString description;
    /// "grammar", "spelling" or any other value; a missing type reads as "grammar".
    QString errorType = QStringLiteral("grammar");

    static TextError fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const TextError &) const = default;
};

/// The graded result of one check.
struct TextCheckData {
    QString originalText;
    QString correctedText;
    double overallScore = 0.0;
    double grammarScore = 0.0;
    double spellingScore = 0.0;
    QList<TextError> grammarErrors;
    QList<TextError> spellingErrors;
    QString overallComment;
    QStringList suggestions;

    /// Grammar errors, then spelling errors, each in server order.
    QList<TextError> allErrors() const { return grammarErrors + spellingErrors; }
    qsizetype errorCount() const { return grammarErrors.size() + spellingErrors.size(); }

    static TextCheckData fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const TextCheckData &) const = default;
};

/// The text check's envelope.
struct TextCheckResponse {
    bool success = false;
    /// Empty when the server's envelope had none; absent when made locally for a failed status
    /// without status text.
    std::optional<QString> message = QString();
    qint64 code = 0;
    std::optional<TextCheckData> data;

    /// Strict: a member of the wrong JSON type anywhere throws JsonDecodeError.
    static TextCheckResponse fromJson(const Json &json);
    Json toJson() const;

    /// A failure made here; an empty `message` is kept as absent.
    static TextCheckResponse failure(const QString &message, qint64 code);

    bool operator==(const TextCheckResponse &) const = default;
};
