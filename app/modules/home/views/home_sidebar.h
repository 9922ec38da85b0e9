#pragma once

#include <QWidget>

#include <functional>

class CachedLayer;
class QPainter;

/// The sidebar of wide windows: 88 wide (compact: icons only) or 240 (expanded: icon and label),
/// frosted and rounded, with the app logo above the five items. The selected item is filled,
/// bordered and shadowed; an item lights up under the mouse, names itself in a tooltip and calls
/// `onSelect` with its index when tapped.
class HomeSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int compactWidth = 88;
    static constexpr int expandedWidth = 240;
    static constexpr int edgeMargin = 12;

    explicit HomeSidebar(std::function<void(int)> onSelect, QWidget *parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    QRect itemRect(int index) const;
    /// Where the app logo sits, above the items.
    QRectF logoRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    int itemAt(const QPoint &pos) const;
    void updateItem(int index);
    QRectF panelRect() const;
    /// The panel, its shadow and the logo.
    void paintPanel(QPainter &p) const;

    std::function<void(int)> m_onSelect;
    bool m_expanded = false;
    int m_current = 0;
    int m_hover = -1;
    CachedLayer *m_panel = nullptr;
};
