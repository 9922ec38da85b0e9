#pragma once

#include "framework/observable.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

/// The dictionary's search history: newest first, at most ten distinct words, kept in the
/// preferences store under "dictionary_search_history" and written back on every change. The
/// store writes in call order, so overlapping saves end on the newest list.
class DictionaryHistoryManager : public QObject {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("DictionaryHistoryManager");
    static inline const QString prefKey = QStringLiteral("dictionary_search_history");
    static constexpr int maxEntries = 10;

    using QObject::QObject;

    fw::ObservableList<QString> searchHistory;
    fw::ObservableList<QString> popularQueries;

    QCoro::Task<> initialize(QStringList popular);
    void loadSearchHistory();
    /// Ignores a blank word and a word already listed (it keeps its place).
    void addToSearchHistory(const QString &word);
    QCoro::Task<> removeSearchHistoryAt(int index);
    QCoro::Task<> clearSearchHistory();

private:
    QCoro::Task<> _save();
};
