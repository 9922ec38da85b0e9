#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

/// The 30-bit hash of a text's UTF-16 units that names a book (its id) and picks a card colour.
/// Never 0: a zero result becomes 1.
quint32 epubPathHash(const QString &text);
/// The decimal text of `epubPathHash`.
QString epubPathHashText(const QString &text);

/// Local wall-clock ISO text with milliseconds and no zone ("2024-05-01T21:07:33.512").
QString epubFormatTime(const QDateTime &time);
/// Any ISO 8601 date-time; throws JsonDecodeError naming `key` when it does not parse.
QDateTime epubParseTime(const Json &obj, const char *key);

/// One book on the shelf: its copy, its cover, what its package says and how far it was read.
struct EpubBookModel {
    QString id;
    QString title;
    std::optional<QString> author;
    std::optional<QString> coverPath;
    QString filePath;
    QDateTime lastReadTime;
    qint64 currentChapterIndex = 0;
    qint64 currentPosition = 0;
    qint64 totalChapters = 0;
    qint64 fileSize = 0;
    QDateTime importTime;
    std::optional<QString> description;
    std::optional<QString> publisher;
    std::optional<QString> language;
    QStringList subjects;
    std::optional<QString> publishDate;
    std::optional<QString> rights;
    std::optional<QString> contributor;
    std::optional<QString> identifier;
    std::optional<QString> source;

    /// Throws JsonDecodeError on a missing required key, a wrong type or a bad date-time.
    static EpubBookModel fromJson(const Json &json);
    Json toJson() const;

    /// The named values a copy may change; unset ones keep the field.
    struct Changes {
        std::optional<qint64> currentChapterIndex;
        std::optional<qint64> currentPosition;
        std::optional<QDateTime> lastReadTime;
        std::optional<QString> description;
        std::optional<QString> publisher;
        std::optional<QString> language;
        std::optional<QStringList> subjects;
        std::optional<QString> publishDate;
        std::optional<QString> rights;
        std::optional<QString> contributor;
        std::optional<QString> identifier;
        std::optional<QString> source;
    };
    EpubBookModel copyWith(const Changes &changes) const;

    bool hasMetadata() const;
};

#include <QMetaType>
Q_DECLARE_METATYPE(EpubBookModel)
