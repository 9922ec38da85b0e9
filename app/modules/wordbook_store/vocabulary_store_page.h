#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

class QGridLayout;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
struct Wordbook;
class VocabularyStoreCard;
class VocabularyStoreController;

/// "/vocabulary/store": the phone layout below 600 logical pixels (search, chips, a list of
/// cards), from 600 a sidebar and a grid of 2 cards a row, from 1200 of 3. Both layouts scroll
/// the controller's one scroll position, so paging works in either.
class VocabularyStorePage : public QWidget {
    Q_OBJECT
public:
    enum class Layout { mobile, tablet, desktop };

    explicit VocabularyStorePage(QWidget *parent = nullptr);

    Layout layoutKind() const { return m_layout; }
    QList<VocabularyStoreCard *> cards() const;
    /// Columns of the grid (1 in the phone layout).
    int columns() const;
    bool showsLoadingMore() const;

    static Layout layoutFor(int width);
    static QCoro::Task<> _showLoginPrompt();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _build(Layout layout);
    QWidget *_buildAppBar();
    QWidget *_buildMobileLayout();
    QWidget *_buildTabletLayout();
    void _rebuildBooks();
    void _sizeGridCells();
    void _onBookTap(const Wordbook &book);
    void _handleBookAction(const Wordbook &book);
    void _goToMyVocabularyPage();

    QPointer<VocabularyStoreController> m_controller;
    Layout m_layout = Layout::mobile;
    bool m_built = false;
    QVBoxLayout *m_frameColumn = nullptr;
    QWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_bookArea = nullptr;
    QGridLayout *m_grid = nullptr;
    QWidget *m_loadingMore = nullptr;
};
