#pragma once

#include "base/bean/reroror_word_dto.h"
#include "base/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// One word of a custom wordbook or of a word search. Every present value must be a string.
struct RerororWord {
    QString wordId; ///< "wordId", then "id"
    QString word;
    QString translation;
    std::optional<QString> pronunciation;
    std::optional<QString> explanation;
    std::optional<QString> exampleSentence;
    std::optional<QString> exampleTranslation;
    std::optional<QString> category;
    std::optional<QString> difficulty;

    /// Throws JsonDecodeError on a value that is not a string.
    static RerororWord fromJson(const Json &json);
    /// "id", "word", "translation" always, then the set optional keys in field order.
    Json toJson() const;
    bool operator==(const RerororWord &) const = default;
};

/// One page of a wordbook's word list (the "data" of "/api/wordbooks/words").
struct WordbookWordsResponse {
    QList<RerororWordDto> words;
    qint64 totalCount = 0;
    qint64 currentPage = 1;
    qint64 pageSize = 20;
    qint64 totalPages = 1;
    bool hasNext = false;
    bool hasPrevious = false;
    WordbookInfoDto wordbookInfo;

    /// Strict: a value of the wrong type, or a word that is not an object, throws JsonDecodeError.
    static WordbookWordsResponse fromJson(const Json &json);
};

/// Body of the custom-wordbook word search.
struct RerororWordSearchRequest {
    QString keyword;
    bool chinese = false; ///< always written as false

    Json toJson() const;
};

/// Body of adding words to a custom wordbook, ids in the user's selection order.
struct AddWordsToWordbookRequest {
    QString wordbookId;
    QStringList wordIds;

    Json toJson() const;
};
