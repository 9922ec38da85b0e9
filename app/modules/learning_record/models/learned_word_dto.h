#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// One learned word as the server lists it. Decoding is strict: a text key holding a number, a
/// number holding a string or a real, a flag holding anything but a boolean throws
/// JsonDecodeError, so one bad record fails its whole page. Dates are lenient: a text that is no
/// ISO-8601 time reads as no date.
struct LearnedWordDto {
    QString wordId;
    QString word;
    QString translation;
    std::optional<QString> pronunciation;
    std::optional<QString> partOfSpeech;
    std::optional<QString> difficulty;
    std::optional<QString> examples;
    std::optional<QString> exampleTranslation;
    QStringList tags;
    std::optional<QString> imageUrl;
    QString learningMode;
    QString wordbookId;
    QString wordbookTitle;
    qint64 memoryStage = 0;
    std::optional<QDateTime> nextReviewDate;
    bool isMastered = false;
    std::optional<QDateTime> firstLearnedAt;
    std::optional<QDateTime> lastLearnedAt;

    static LearnedWordDto fromJson(const Json &json);
    /// All 18 keys in the server's order, dates as ISO-8601 text or null.
    Json toJson() const;
    bool operator==(const LearnedWordDto &) const = default;
};

/// How the record screens name a learning mode: "传统模式", "卡片模式", else the wire name unchanged.
QString learningModeLabel(const QString &mode);

/// One page of learned words (the envelope's "data", or the envelope itself without "data").
struct LearnedWordsResponseDto {
    QList<LearnedWordDto> learnedWords;
    qint64 totalCount = 0;
    qint64 currentPage = 1;
    qint64 pageSize = 20;
    qint64 totalPages = 0;
    bool hasNext = false;
    bool hasPrevious = false;

    static LearnedWordsResponseDto fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const LearnedWordsResponseDto &) const = default;
};

/// The body of a learned-words request; the filters are sent only when set and not empty.
struct LearnedWordsRequestDto {
    static constexpr qint64 defaultPageSize = 20;

    std::optional<QString> learningMode;
    std::optional<QString> wordbookId;
    bool masteredOnly = false;
    bool reviewOnly = false;
    qint64 page = 1;
    qint64 pageSize = defaultPageSize;
    QString sortBy = QStringLiteral("lastLearnedAt");
    QString sortOrder = QStringLiteral("desc");

    Json toJson() const;
};
