#pragma once

#include <QWidget>

/// Holds one child at a fixed width-to-height ratio: its height follows the width the layout
/// gives it, as a grid cell of a given aspect does.
class AspectRatioBox : public QWidget {
    Q_OBJECT
public:
    AspectRatioBox(QWidget *child, qreal ratio, QWidget *parent = nullptr);

    qreal ratio() const { return m_ratio; }
    QWidget *child() const { return m_child; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Layouts that do not ask for a height for the width (a scroll area's page) still get it.
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_child;
    qreal m_ratio;
};
