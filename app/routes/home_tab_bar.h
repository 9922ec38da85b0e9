#pragma once

#include <QStringList>
#include <QWidget>

/// The bottom bar of the home frame: one item per tab (icon over label), the selected one in the
/// scheme's primary colour over a soft pill. Emits `tabSelected` on a tap.
class HomeTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 64;

    explicit HomeTabBar(QStringList labels, QWidget *parent = nullptr);

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    QStringList labels() const { return m_labels; }
    /// The tap area of item `index`.
    QRect itemRect(int index) const;

    QSize sizeHint() const override { return {360, barHeight + 16}; }

Q_SIGNALS:
    void tabSelected(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF barRect() const;

    QStringList m_labels;
    int m_current = 0;
};
