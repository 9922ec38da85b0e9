#pragma once

#include <QList>
#include <QString>

#include <optional>

/// One unit of speech: a short text and the language that reads it ("zh" or "ru").
struct TtsSegment {
    QString text;
    QString lang;
    bool operator==(const TtsSegment &other) const = default;
};

/// One language run of the input, neutral characters (digits, Latin, punctuation) included in the
/// run before them.
struct TtsPiece {
    QString text;
    QString lang;
    bool operator==(const TtsPiece &other) const = default;
};

/// Cuts a mixed Chinese/Reroror text into language runs and those into sentence-sized segments.
class TtsTextSegmenter {
public:
    /// Longest segment, in UTF-16 code units.
    static constexpr qsizetype maxSegmentUnits = 280;

    /// CR becomes LF, runs of tabs and no-break spaces one space, blank lines one LF; trimmed.
    static QString normalizeWhitespace(const QString &text);
    /// `preferredLang` names the language of a text without Chinese or Cyrillic ("ru" when none).
    static QList<TtsPiece> splitToLanguageRuns(const QString &text, const std::optional<QString> &preferredLang);
    /// Splits after sentence punctuation and at line feeds; a part longer than the limit is cut
    /// into windows of the limit, never between the two halves of a surrogate pair.
    static QList<TtsSegment> chunkByLengthAndPunct(const QString &text, const QString &lang);
    /// All three steps: the segments of `text` in reading order.
    static QList<TtsSegment> buildSegments(const QString &text, const std::optional<QString> &preferredLang);

    /// "zh" for a CJK ideograph, "ru" for U+0400–U+052F, empty for everything else.
    static QString languageOf(QChar unit);
};
