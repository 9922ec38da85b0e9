#pragma once

#include "base/bean/dictionary_data.h"
#include "base/json.h"
#include "modules/dictionary/models/case_relation.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>
#include <stdexcept>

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

    /// Raw items of the last list search that brought a data array, by "queryWord".
    const QHash<QString, Json> &rawEntryCache() const { return m_rawEntryCache; }
    void clearCache() { m_rawEntryCache.clear(); }

    static Json requestBody(const QString &input);
    static bool _isChinese(const QString &text);
    /// A search item as an entry; nothing for an item without "queryWord" or "translation" or
    /// with a value of the wrong kind anywhere.
    static std::optional<DictionaryData> _adaptApiDataToModel(const Json &item);
    /// The best item of `data` (an array) for `word`: exact, else last partial, else first other.
    static std::optional<DictionaryData> _pickEntry(const QString &word, const Json &data);
    static std::optional<Json> _parseContentJson(const Json *value);
    static bool _hasDetailedContent(const Json &item);
    static std::optional<QStringList> _parseInflections(const Json *value);
    static QString _cleanTranscription(QString text);

private:
    DictionaryService() = default;
    QCoro::Task<std::optional<DictionaryData>> _queryFromAPI(QString word);
    static std::optional<DictionaryData> _fallbackParse(const Json &body);

    QHash<QString, Json> m_rawEntryCache;
};
