#pragma once

#include <QPointer>
#include <QWidget>

/// Keeps content at a readable width: from 600 wide on, the child is centred at no more than
/// `maxWidth`; below that it fills the width.
class TabletAdaptiveContainer : public QWidget {
    Q_OBJECT
public:
    static constexpr int tabletWidth = 600;

    TabletAdaptiveContainer(QWidget *child, int maxWidth, QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QPointer<QWidget> m_child;
    int m_maxWidth;
};
