#pragma once

#include "base/json.h"

#include <QString>
#include <QStringList>

#include <optional>

/// One word of a wordbook's word page, as the server sends it.
struct RerororWordDto {
    QString wordId;
    QString word;
    QString translation;
    std::optional<QString> pronunciation;
    std::optional<QString> partOfSpeech;
    std::optional<QString> difficulty;
    /// One example text, not a list.
    std::optional<QString> examples;
    std::optional<QString> description;
    std::optional<QString> exampleTranslation;
    std::optional<QStringList> tags;

    /// Id under "wordId", else "id" (any JSON value as text); other texts lenient, "tags" an
    /// array of strings. Throws JsonDecodeError when `json` is no object.
    static RerororWordDto fromJson(const Json &json);
};

/// The wordbook header of a word page; every member may be absent.
struct WordbookInfoDto {
    std::optional<QString> wordbookId;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> category;
    std::optional<double> wordCount;

    /// An empty object gives a header with nothing set.
    static WordbookInfoDto fromJson(const Json &json);
};
