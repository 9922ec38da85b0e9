#pragma once

#include "framework/observable.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

class DictionaryController;
class QVBoxLayout;

/// One row of the history page: the word and the time its age text is made from.
struct HistoryItem {
    QString word;
    QString translation;
    QDateTime timestamp;
};

/// The search history: filter, delete one, clear all (after a confirmation) and pick a word to
/// search again, which closes the page with that word as its result.
class DictionaryHistoryPage : public QWidget {
    Q_OBJECT
public:
    explicit DictionaryHistoryPage(QWidget *parent = nullptr);

    fw::Observable<QString> searchText;

    /// Rows from the history, newest first, 5 minutes apart.
    QList<HistoryItem> _historyItems() const;
    static QString _formatTimestamp(const QDateTime &timestamp, const QDateTime &now);
    void _searchHistory(const QString &text);
    /// `index` is the row's place in the full history, so a filter never deletes another word.
    void _deleteHistoryItem(int index);
    void _clearHistory();
    void _reQuery(const QString &word);

    /// Words of the rows on show (tests).
    QStringList shownWords() const { return m_shown; }
    bool showsEmptyView() const { return m_emptyShown; }

private:
    void _buildHistoryContent();

    DictionaryController *_controller;
    QVBoxLayout *m_list;
    QStringList m_shown;
    bool m_emptyShown = false;
};
