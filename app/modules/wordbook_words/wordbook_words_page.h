#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class UnifiedAppBarButton;
class UnifiedSearchBar;
class WordItemCard;
class WordbookWordsController;

/// "/wordbook-words": the book's header, the server-side search and one card per word; the app
/// bar exports the book, starts the quick review and refreshes.
class WordbookWordsPage : public QWidget {
    Q_OBJECT
public:
    explicit WordbookWordsPage(QWidget *parent = nullptr);

    QList<WordItemCard *> cards() const;
    UnifiedSearchBar *searchBar() const { return m_search; }
    UnifiedAppBarButton *exportButton() const { return m_export; }
    QScrollArea *scrollArea() const { return m_scroll; }
    /// The body shown: "quickLoading", "loading", "list" or "empty".
    QString bodyState() const { return m_state; }
    bool quickReviewLooksActive() const { return m_quickActive; }

    /// The quick-review button's tap.
    void tapQuickReview();
    /// Save the list, start the review (on `startWordId`), push it, put the list back after.
    static QCoro::Task<> startQuickReviewSequence(
        QPointer<WordbookWordsController> controller, std::optional<QString> startWordId);

private:
    void _rebuild();
    void _rebuildBar();
    void _guardedStart(std::optional<QString> startWordId);

    QPointer<WordbookWordsController> m_controller;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_listPage = nullptr;
    QVBoxLayout *m_headerSlot = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QWidget *m_emptyView = nullptr;
    QScrollArea *m_scroll = nullptr;
    UnifiedSearchBar *m_search = nullptr;
    UnifiedAppBarButton *m_export = nullptr;
    QWidget *m_quickTile = nullptr;
    QWidget *m_refreshTile = nullptr;
    QString m_state;
    bool m_quickActive = false;
};
