#pragma once

#include "modules/epub_reader/models/epub_book_model.h"

#include <QPointer>
#include <QWidget>

class EpubReaderController;
class EpubBookCard;
class QScrollArea;
class QStackedLayout;
class QPushButton;
class QLabel;
class UnifiedAppBar;

/// The bookshelf: the app bar with help and import, a floating import button, and the grid of
/// book cards (or the loading view, or the empty state). Keeps no state of its own.
class EpubReaderPage : public QWidget {
    Q_OBJECT
public:
    enum class BodyState { loading, empty, grid };

    explicit EpubReaderPage(QWidget *parent = nullptr);

    BodyState bodyState() const { return m_state; }
    /// Columns for a window `width` logical pixels wide: 6, 5 or 3.
    static int columnsFor(int width);
    int columns() const;
    QList<EpubBookCard *> cards() const;
    QPushButton *floatingAddButton() const { return m_fab; }
    UnifiedAppBar *appBar() const { return m_appBar; }
    /// The book menu of a long press: "书籍信息" and "删除书籍".
    void showBookMenu(const EpubBookModel &book);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void layoutGrid();

    QPointer<EpubReaderController> m_controller;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_grid = nullptr;
    QList<EpubBookCard *> m_cards;
    QPushButton *m_fab = nullptr;
    UnifiedAppBar *m_appBar = nullptr;
    BodyState m_state = BodyState::loading;
};
