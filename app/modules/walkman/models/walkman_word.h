#pragma once

#include "base/json.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

/// One word of the walkman's list.
struct WalkmanWord {
    QString wordId;
    QString word;
    QString translation;
    std::optional<QString> pronunciation;
    std::optional<QString> partOfSpeech;
    std::optional<QString> difficulty;
    std::optional<QString> examples; ///< the Reroror example sentence
    std::optional<QString> exampleTranslation;
    QStringList tags;
    std::optional<QString> imageUrl;
    QString learningMode; ///< the source: "new", "review" or "all"
    QString wordbookId;
    QString wordbookTitle;
    int memoryStage = 0;
    std::optional<QDate> nextReviewDate;
    bool isMastered = false;
    std::optional<QDate> firstLearnedAt;
    std::optional<QDate> lastLearnedAt;

    /// The eighteen keys in field order; the dates as null.
    Json toJson() const;
    bool operator==(const WalkmanWord &) const = default;
};
