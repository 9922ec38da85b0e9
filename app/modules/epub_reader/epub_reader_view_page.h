#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

class EpubReaderViewController;
class EpubReaderTopBar;
class EpubReaderBottomBar;
class EpubReaderDrawer;
class EpubPagedView;
class EnhancedPageFlipWidget;
class PageLoading;
class EpubReaderPageContent;

/// The reader screen: the pages full-screen over the background, tap zones (a drag is a swipe,
/// the wheel and the arrow keys turn like the side zones), bars that slide in and out, and the
/// chapter drawer. Keeps no state of its own.
class EpubReaderViewPage : public QWidget {
    Q_OBJECT
public:
    enum class AreaState { loadingBook, paginating, pages };
    static constexpr int barSlideMs = 200;
    static constexpr int swipeThreshold = 40;
    /// A resize lays the pages out again once the size has held this long.
    static constexpr int resizeSettleMs = 200;

    explicit EpubReaderViewPage(QWidget *parent = nullptr);

    AreaState areaState() const { return m_state; }
    EpubPagedView *pagedView() const { return m_paged; }
    /// The page-curl turner while "仿真翻页" is on.
    EnhancedPageFlipWidget *pageFlip() const { return m_flip; }
    EpubReaderTopBar *topBar() const { return m_top; }
    EpubReaderBottomBar *bottomBar() const { return m_bottom; }
    EpubReaderDrawer *drawer() const { return m_drawer; }
    /// The size one page is drawn at in the current turn mode: what pagination cuts for.
    QSizeF pageSize() const;
    bool drawerOpen() const { return m_drawer != nullptr; }
    QString loadingMessage() const;
    /// A tap at `x` on the page area (tap zones).
    void tapAt(double x);
    void openDrawer();
    void closeDrawer();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuildArea();
    /// Lays the book out again when the page size differs from the one it was cut for.
    void relayOutIfResized();
    void placeBars(bool animate);
    /// The text of the page on show under `pos`, if any.
    EpubReaderPageContent *contentAt(QPointF pos) const;

    QPointer<EpubReaderViewController> m_controller;
    QWidget *m_area = nullptr;
    PageLoading *m_loading = nullptr;
    EpubPagedView *m_paged = nullptr;
    EnhancedPageFlipWidget *m_flip = nullptr;
    int m_flipPages = -1;
    /// The paper colour the curl's pages were built on.
    QColor m_flipPaper;
    QPointF m_lastDrag;
    void buildFlip(int index);
    /// Builds the curl afresh at the current page when its paper no longer is the background.
    void repaperFlip();
    /// Moves the curl to the controller's page `target`: one turn for a neighbour, else afresh.
    void followController(int target);
    EpubReaderTopBar *m_top = nullptr;
    EpubReaderBottomBar *m_bottom = nullptr;
    EpubReaderDrawer *m_drawer = nullptr;
    QWidget *m_scrim = nullptr;
    QPropertyAnimation *m_topSlide = nullptr;
    QPropertyAnimation *m_bottomSlide = nullptr;
    AreaState m_state = AreaState::loadingBook;
    int m_builtVersion = -1;
    bool m_builtVertical = false;
    bool m_paginationAsked = false;
    quint64 m_resizeRun = 0;
    QPointF m_pressAt;
    bool m_pressed = false;
    QPointer<EpubReaderPageContent> m_textPress;
    QString m_imagePath;
    QPixmap m_image;
};
