#pragma once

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
};
