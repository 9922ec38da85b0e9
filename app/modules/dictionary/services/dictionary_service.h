#pragma once

#include "base/bean/dictionary_data.h"
#include "base/http_response.h"
#include "base/json.h"
#include "base/json_elements.h"
#include "modules/dictionary/models/case_relation.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

/// The server said the search failed ("success" false); the text is its message or "搜索失败".
class DictionarySearchFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The dictionary's client of the application server. One per process; it keeps the raw items of
/// the last list search (`rawEntryCache`) so that picking one of them usually needs no request.
/// Nothing leaves it but DictionarySearchFailure from the list search: every other failure is
/// logged and ends in an empty list or no entry.
class DictionaryService {
public:
    static inline const QString logTag = QStringLiteral("DictionaryService");
    static inline const QString searchPath = QStringLiteral("/api/dictionary/search");
    static inline const QString caseRelationPath = QStringLiteral("/api/ai/case-relation");

    static DictionaryService &instance();

    /// Throws DictionarySearchFailure when the server reports failure, and a network error when
    /// no answer came at all (so a dropped connection is not shown as "nothing found").
    QCoro::Task<QList<SearchResultItem>> searchDictionaryList(QString input);
    QCoro::Task<std::optional<DictionaryData>> queryDictionaryByWord(QString word);
    QCoro::Task<std::optional<CaseRelationResult>> queryCaseRelation(QString rerororWord);
    static QStringList getPopularQueries();

    /// One raw item of a list search: its parsed value, or, from an answer read item by item (a
    /// search of megabytes), its place among the answer's items, parsed again only when it is
    /// picked: the cache keeps the answer's text rather than a tree five times it. Shared, so an
    /// item can be read beside the UI while a new search replaces the cache.
    struct RawEntry {
        std::shared_ptr<const Json> item;
        std::shared_ptr<const JsonElements> items;
        qsizetype index = 0;
        /// The item's parsed value (from `items`, parsed now).
        Json value() const;
        /// Whether reading it may take longer than a frame.
        bool large() const;
    };
    /// Raw items of the last list search that brought a data array, by "queryWord".
    using RawEntries = QHash<QString, RawEntry>;
    const RawEntries &rawEntryCache() const { return m_rawEntryCache; }
    void clearCache();

    static Json requestBody(const QString &input);
    static bool _isChinese(const QString &text);
    /// A search item as an entry; nothing for an item without "queryWord" or "translation" or
    /// with a value of the wrong kind anywhere.
    static std::optional<DictionaryData> _adaptApiDataToModel(const Json &item);
    /// The best item of `data` (an array) for `word`: exact, else last partial, else first other.
    static std::optional<DictionaryData> _pickEntry(const QString &word, const Json &data);
    /// The item's content object: `value` itself when it is one, else the object its text holds,
    /// parsed into `parsed` (a reference, not a copy: the content can be megabytes); null when there
    /// is none.
    static const Json *_parseContentJson(const Json *value, Json &parsed);
    static bool _hasDetailedContent(const Json &item);
    static std::optional<QStringList> _parseInflections(const Json *value);
    static QString _cleanTranscription(QString text);

private:
    /// What a list search's answer holds; read without the service, so it may run beside the UI.
    struct ListReading {
        QList<SearchResultItem> items;
        /// The new cache, when the answer brought a data array: built where the answer is read,
        /// so the UI only swaps it in.
        std::optional<RawEntries> entries;
        std::optional<QString> serverFailure;
    };

    DictionaryService() = default;
    static ListReading _readList(HttpResponse<Json> response, bool chinese);
    void _replaceCache(std::optional<RawEntries> entries, bool large);
    QCoro::Task<std::optional<DictionaryData>> _queryFromAPI(QString word);
    static std::optional<DictionaryData> _readEntry(HttpResponse<Json> response, const QString &word);
    static std::optional<CaseRelationResult> _readCaseRelation(HttpResponse<Json> response);
    static std::optional<DictionaryData> _fallbackParse(const Json &body);

    RawEntries m_rawEntryCache;
    /// The cache came from a large answer: reading or freeing it goes beside the UI.
    bool m_largeEntries = false;
};
