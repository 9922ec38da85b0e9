#pragma once

#include "base/bean/dictionary_data.h"
#include "framework/observable.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

/// The full-height list of search results (the word lookup sheet shows it instead of the
/// drop-down): a header with the count and the query, then one card per row, not limited to five.
class SearchResultsListWidget : public QWidget {
    Q_OBJECT
public:
    SearchResultsListWidget(const fw::ObservableList<SearchResultItem> &results,
        std::function<void(const SearchResultItem &)> onResultSelected, QString query, QWidget *parent = nullptr);

    void setQuery(const QString &query);
    /// Rows on show (the empty state has none).
    int rowCount() const { return m_rows; }

    /// The colour of a part-of-speech tag: the first substring test that matches.
    static QColor getColorForPartOfSpeech(const QString &partOfSpeech);

private:
    void _rebuild();

    const fw::ObservableList<SearchResultItem> &m_results;
    std::function<void(const SearchResultItem &)> m_onResultSelected;
    QString m_query;
    QVBoxLayout *m_column;
    int m_rows = 0;
};
