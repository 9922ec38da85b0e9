#pragma once

#include "widgets/home_shell_metrics.h"

#include <QWidget>

#include <functional>

class QVariantAnimation;

/// The floating bottom bar of narrow windows: 64 high, frosted, rounded at the top, five equal
/// items (icon 32 selected / 28 otherwise, growing over 200 ms, label 10 px). A tap anywhere on an
/// item calls `onSelect` with its index. It enters by fading in (100 ms) and sliding up from 15 %
/// of its height below its place (300 ms).
class HomeBottomBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = HomeShellMetrics::bottomBarHeight;

    explicit HomeBottomBar(std::function<void(int)> onSelect, QWidget *parent = nullptr);

    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    /// Plays the entry animation (once).
    void enter();
    bool hasEntered() const { return m_entered; }
    QRect itemRect(int index) const;
    /// The icon size item `index` is drawn at now.
    qreal iconSizeAt(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void(int)> m_onSelect;
    int m_current = 0;
    int m_previous = 0;
    bool m_entered = false;
    qreal m_switch = 1;  // 0 → 1 while the icon sizes change
    qreal m_opacity = 0; // entry fade
    qreal m_slide = 0.15; // entry offset, share of the height
    QVariantAnimation *m_switchAnimation = nullptr;
};
