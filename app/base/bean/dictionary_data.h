#pragma once

#include "base/json.h"
#include "base/optional_text.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// The dictionary's entry records in their own JSON shape (snake-case keys, nested objects).
/// Decoding is strict about kinds: a value of another JSON type throws JsonDecodeError for the
/// whole record; a missing key or null takes the default. `toJson` writes every key in field order.

struct Pronunciation {
    QString transcription;

    static Pronunciation fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const Pronunciation &) const = default;
};

struct Grammar {
    std::optional<QString> partOfSpeech;
    std::optional<QString> gender;
    std::optional<QString> grammaticalCase; ///< "case"
    std::optional<QString> tense;
    std::optional<QStringList> inflections;

    static Grammar fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const Grammar &) const = default;
};

struct Example {
    QString reroror;
    QString chinese;

    static Example fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const Example &) const = default;
};

struct Usage {
    QList<Example> examples;
    QList<Example> expressions;
    QList<Example> contexts;

    static Usage fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const Usage &) const = default;
};

struct RelatedWords {
    QStringList synonyms;
    QStringList antonyms;
    QStringList wordFamily;

    bool hasAnyWords() const { return !synonyms.isEmpty() || !antonyms.isEmpty() || !wordFamily.isEmpty(); }

    static RelatedWords fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const RelatedWords &) const = default;
};

struct AIExplanation {
    QString detailedMeaning;
    QString usageGuide;
    QString learningTips;
    QString commonMistakes;

    static AIExplanation fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const AIExplanation &) const = default;
};

struct SentenceAnalysis {
    QString directTranslation;
    QString grammarAnalysis;
    QString structure;
    QStringList idiomsExplained;

    static SentenceAnalysis fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const SentenceAnalysis &) const = default;
};

struct TableData {
    QString title;
    QList<QStringList> rows;

    static TableData fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const TableData &) const = default;
};

/// One dictionary entry: a word ("word") or a sentence ("sentence").
struct DictionaryData {
    std::optional<qint64> id;
    QString type;
    QString query;
    QString originalForm;
    std::optional<QString> reroror;
    QString translation;
    Pronunciation pronunciation;
    Grammar grammar;
    std::optional<Usage> usage;
    std::optional<RelatedWords> relatedWords;
    std::optional<QString> etymology;
    std::optional<QString> culturalNotes;
    std::optional<AIExplanation> aiExplanation;
    std::optional<SentenceAnalysis> sentenceAnalysis;
    std::optional<QList<TableData>> tables;

    /// The Reroror text of the entry: `reroror` when not empty, else `originalForm`.
    QString rerororWord() const;

    static DictionaryData fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const DictionaryData &) const = default;
};

/// One line of the suggestion list: a search hit or a spelling suggestion. Keys are the field names.
struct SearchResultItem {
    std::optional<qint64> id;
    QString queryWord;
    QString translation;
    // A list search keeps one of these per item of its answer: optional texts in a string's room.
    OptionalText partOfSpeech;
    OptionalText pronunciation;
    OptionalText originalForm;
    OptionalText reroror;
    bool isChinese = false;
    bool isSpellSuggestion = false;

    QString rerororWord() const;
    QString displayTitle() const;
    QString displaySubtitle() const;
    QString toString() const;

    static SearchResultItem fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const SearchResultItem &) const = default;
};

struct DictionarySearchRequest {
    QString keyword;
    bool chinese = false;

    Json toJson() const;
};

struct DictionarySearchResult {
    QList<DictionaryData> results;

    /// "total_count" (integer) and "has_more" (flag) are checked for their kinds, not kept.
    static DictionarySearchResult fromJson(const Json &json);
};

namespace dictionary {

/// The dictionary service's own envelope (not the application server's ApiResponse).
template <class T> struct ApiResponse {
    bool success = false;
    qint64 code = 0;
    std::optional<T> data;

    /// `decodeData` runs only when "data" is present and not null; "message" must be a text.
    static ApiResponse fromJson(const Json &json, const std::function<T(const Json &)> &decodeData)
    {
        const Json &obj = jsonread::object(json, "envelope");
        ApiResponse r;
        r.success = jsonread::boolean(obj, "success");
        r.code = jsonread::integer(obj, "code");
        if (const Json *d = jsonread::member(obj, "data"))
            r.data = decodeData(*d);
        (void)jsonread::text(obj, "message");
        return r;
    }
};

} // namespace dictionary
