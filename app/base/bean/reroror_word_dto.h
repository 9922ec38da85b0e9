#pragma once

#include "base/json.h"

#include <QString>
#include <QStringList>

#include <optional>

struct RerororWord;

/// One word of a wordbook's word page, as the server sends it. Strict: a present value of another
/// type, or a date text that does not parse, throws JsonDecodeError.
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

    /// Also checks, without keeping them, "imageUrl", "distractors", "createdAt" and "updatedAt".
    static RerororWordDto fromJson(const Json &json);
    /// The custom-wordbook form: description as explanation, part of speech as category; examples
    /// and tags are not carried over.
    RerororWord toRerororWord() const;
};

/// The wordbook header of a word page.
struct WordbookInfoDto {
    QString title;
    qint64 wordCount = 0;
    std::optional<QString> difficulty;

    /// Strict like the word; "isPublic" must be a boolean here. An empty object gives an empty
    /// title, no words and no difficulty.
    static WordbookInfoDto fromJson(const Json &json);
};
