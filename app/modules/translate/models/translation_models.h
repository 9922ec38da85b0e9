#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

/// The body of one translation call. `sourceText` is already trimmed by the caller.
struct TranslationRequest {
    QString sourceText;
    QString sourceLanguage;
    QString targetLanguage;

    /// Exactly "sourceText", "sourceLanguage" and "targetLanguage".
    Json toJson() const;
};

/// The payload of a successful translation.
struct TranslationData {
    QString translatedText;
    /// The server answered from its own cache of earlier translations.
    bool fromCache = false;
    QString sourceLanguage;
    QString targetLanguage;

    /// Strict: a member of another JSON type throws JsonDecodeError; absent or null reads as the default.
    static TranslationData fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const TranslationData &) const = default;
};

/// The translation endpoint's envelope with its typed payload and an extra map.
struct TranslationResponse {
    bool success = false;
    QString message;
    qint64 code = 0;
    std::optional<TranslationData> data;
    /// Any JSON values by key, kept as the server sent them.
    std::optional<Json> extra;

    /// Strict as TranslationData; "data" and "extra" must be objects when not null.
    static TranslationResponse fromJson(const Json &json);
    Json toJson() const;

    /// A failure made here, not by the server.
    static TranslationResponse failure(const QString &message, qint64 code);

    bool operator==(const TranslationResponse &) const = default;
};
