#pragma once

#include "modules/quest_learning/views/quest_layout.h"

#include <QPointer>
#include <QWidget>

class QuestMapController;
class QScrollArea;
class QStackedLayout;
class QuestMapCanvas;

/// The page of "/quest-map": every level of the catalogue as a node on a winding path, scrolled
/// to the first level never opened; the app-bar menu unlocks all levels or resets the progress.
class QuestMapPage : public QWidget {
    Q_OBJECT
public:
    explicit QuestMapPage(QWidget *parent = nullptr);

    QuestMapController *controller() const;
    QScrollArea *scrollArea() const { return m_scroll; }
    QuestMapCanvas *canvas() const { return m_canvas; }
    const QuestMapLayout &mapLayout() const { return m_mapLayout; }

    void _showMenuDialog();
    void _showResetConfirmDialog();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _buildMapContent();
    void showLoading(bool loading);
    void relayout();

    QPointer<QuestMapController> m_controller;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QScrollArea *m_scroll = nullptr;
    QuestMapCanvas *m_canvas = nullptr;
    QuestMapLayout m_mapLayout;
    int m_laidOutWidth = -1;
};

/// The path area: the painted path and one node widget per level.
class QuestMapCanvas : public QWidget {
    Q_OBJECT
public:
    explicit QuestMapCanvas(QuestMapController *controller, QWidget *parent = nullptr);
    /// Places the nodes of the controller's levels for `layout` in an area `availableWidth` wide.
    void _buildLevelsPath(const QuestMapLayout &layout, int availableWidth);
    double pathLeft() const { return m_left; }
    const QuestMapLayout &layout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QuestMapController> m_controller;
    QuestMapLayout m_layout;
    double m_left = 0;
    int m_count = 0;
};
