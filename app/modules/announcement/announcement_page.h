#pragma once

#include <QPointer>
#include <QWidget>

#include "modules/announcement/announcement_controller.h"
class QScrollArea;
class QStackedWidget;
class UnifiedSliverRefreshControl;

/// The page of "/announcement": the standard app bar ("公告", with the past challenges and a
/// refresh), then a full-page loader while the first page loads, the empty state, or the cards
/// under a pull-to-refresh: one column, or a grid (2 columns; 3 on a desktop window) when the body
/// is wider than 700 and wider than high. A "点击加载更多" row loads the next page.
class AnnouncementPage : public QWidget {
    Q_OBJECT
public:
    enum class Body { loading, empty, list, grid };

    explicit AnnouncementPage(QWidget *parent = nullptr);

    Body body() const { return m_body; }
    AnnouncementController *controller() const { return m_controller; }
    QWidget *itemsHolder() const { return m_items; }
    UnifiedSliverRefreshControl *refreshControl() const { return m_refresh; }
    /// Grid columns in use (1 for the list).
    int columns() const { return m_columns; }

    /// The layout rule: grid when `width` > 700 and > `height`, or on a desktop window.
    static bool usesGrid(int width, int height, bool desktopWindow);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();
    void rebuildItems();
    QWidget *buildEmptyState();
    QWidget *buildLoadMoreRow();

    QPointer<AnnouncementController> m_controller;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_items = nullptr;
    UnifiedSliverRefreshControl *m_refresh = nullptr;
    Body m_body = Body::loading;
    int m_columns = 1;
};
