#pragma once

#include <QColor>
#include <QSize>
#include <QWidget>

/// The frame of a bottom sheet: a panel with rounded top corners, a thin border and a drag handle
/// centred at its top. Children go in its layout; the top margin leaves room for the handle.
class SheetPanel : public QWidget {
    Q_OBJECT
public:
    SheetPanel(qreal radius, QSize handle, QWidget *parent = nullptr);

    /// The sheet's height: `ratio` of the window showing it (of `fallback` when none shows).
    static int heightFor(qreal ratio, int fallback = 720);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    QSize m_handle;
};
