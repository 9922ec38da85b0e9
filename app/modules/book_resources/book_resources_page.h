#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

class BookResourceCard;
class BookResourcesController;
class QScrollArea;
class QStackedLayout;
class QBoxLayout;
class UnifiedSearchBar;
class UnifiedSliverRefreshControl;

/// The cards of the result grid, laid out in equal columns at the card aspect ratio; its height
/// follows its width.
class BookResourceGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 14;

    explicit BookResourceGrid(QWidget *parent = nullptr);

    void setCards(const QList<BookResourceCard *> &cards);
    void setColumns(int columns);
    int columns() const { return m_columns; }
    const QList<BookResourceCard *> &cards() const { return m_cards; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QList<BookResourceCard *> m_cards;
    int m_columns = 3;
};

/// The book file catalogue: search field, category filters (a side list when wide, a chip row
/// when narrow), the card grid with pull-to-refresh and a paging footer, loading and empty
/// states. Binds to the BookResourcesController; keeps no state of its own.
class BookResourcesPage : public QWidget {
    Q_OBJECT
public:
    enum class ListState { loading, grid, empty };

    static constexpr int widePanelWidth = 280;
    static constexpr int wideMinWidth = 700;

    explicit BookResourcesPage(QWidget *parent = nullptr);

    ListState listState() const { return m_state; }
    bool isWideLayout() const { return m_wide; }
    int columnCount() const;
    BookResourceGrid *grid() const { return m_grid; }
    UnifiedSearchBar *searchBar() const { return m_search; }
    QScrollArea *scrollArea() const { return m_scroll; }
    /// The category items in order ("全部" first); empty when the panel is absent.
    QList<QAbstractButton *> categoryItems() const;
    /// Whether the paging footer follows the grid, and whether it shows "加载更多...".
    bool showsFooter() const;
    bool footerShowsLoading() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();
    void rebuildCategories();
    void rebuildResults();
    void rebuildFooter();
    void syncColumns();
    bool wantsWide() const;
    QWidget *buildEmptyState();

    QPointer<BookResourcesController> m_controller;
    QWidget *m_body = nullptr;
    QWidget *m_frame = nullptr;
    UnifiedSearchBar *m_search = nullptr;
    QPointer<QWidget> m_categoryPanel;
    QWidget *m_categoryHolder = nullptr;
    QWidget *m_results = nullptr;
    QStackedLayout *m_resultStack = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    UnifiedSliverRefreshControl *m_refresh = nullptr;
    BookResourceGrid *m_grid = nullptr;
    QWidget *m_footer = nullptr;
    QList<QAbstractButton *> m_categoryItems;
    ListState m_state = ListState::empty;
    bool m_wide = false;
    bool m_arranged = false;
};
