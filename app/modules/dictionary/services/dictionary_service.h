#pragma once

#include "base/bean/dictionary_data.h"
#include "base/http_response.h"
#include "base/json.h"
#include "base/json_elements.h"
#include "modules/dictionary/models/case_relation.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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

    /// The raw items of the last list search that brought a data array, found by "queryWord" (of
    /// items with one word, the last). The cache holds no entry per item: a small answer's items
    /// as parsed values, a large one's as their places in its text (JsonElements), and 8 bytes an
    /// item to find them by word; an item found is parsed again when it is asked for. Kept whole
    /// by a read beside the UI while a new search replaces it.
    class RawEntries {
    public:
        RawEntries() = default;
        /// Items of an answer kept as their places.
        explicit RawEntries(std::shared_ptr<const JsonElements> elements);

        /// Keeps item `index` of the elements under `word` (not empty).
        void addPlace(const QString &word, qsizetype index);
        /// Keeps `item` under `word` (not empty).
        void addItem(const QString &word, Json item);
        /// Done adding: sorted for look-ups, and of items with one word only the last kept.
        void finish();
        void reserve(qsizetype items);

        /// How many words it finds.
        qsizetype size() const { return qsizetype(m_places.size()); }
        bool isEmpty() const { return m_places.empty(); }
        /// The item of `word`, or nullptr: a kept value, or one parsed into `parsed`.
        const Json *find(const QString &word, Json &parsed) const;
        bool contains(const QString &word) const;
        /// Whether an item may be found for `word`, told without reading any (a "no" is sure).
        bool mayFind(const QString &word) const;
        /// The bytes it holds beside the answer's items: the look-up's and the kept values' own.
        std::size_t indexBytes() const;

    private:
        struct Place {
            std::uint32_t hash;
            std::uint32_t index;
        };
        static std::uint32_t hashOf(const QString &word);
        /// Item `index`: a kept value, or one parsed into `parsed`.
        const Json &itemAt(std::uint32_t index, Json &parsed) const;
        QString wordAt(std::uint32_t index) const;
        std::pair<std::vector<Place>::const_iterator, std::vector<Place>::const_iterator> candidates(
            const QString &word) const;

        std::shared_ptr<const JsonElements> m_elements;
        std::vector<Json> m_items;
        std::vector<Place> m_places;
    };
    const RawEntries &rawEntryCache() const { return *m_rawEntryCache; }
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
        std::shared_ptr<RawEntries> entries;
        std::optional<QString> serverFailure;
    };

    DictionaryService() = default;
    static ListReading _readList(HttpResponse<Json> response, bool chinese);
    void _replaceCache(std::shared_ptr<RawEntries> entries, bool large);
    QCoro::Task<std::optional<DictionaryData>> _queryFromAPI(QString word);
    static std::optional<DictionaryData> _readEntry(HttpResponse<Json> response, const QString &word);
    static std::optional<CaseRelationResult> _readCaseRelation(HttpResponse<Json> response);
    static std::optional<DictionaryData> _fallbackParse(const Json &body);

    std::shared_ptr<const RawEntries> m_rawEntryCache = std::make_shared<const RawEntries>();
    /// The cache came from a large answer: reading or freeing it goes beside the UI.
    bool m_largeEntries = false;
};
