/*
 * Declares a button that carries its own click action, so callers pass a function instead of
 * connecting to the clicked signal.
 */
#pragma once

#include "design/palette.h"
#include <QAbstractButton>
#include <QColor>

#include <functional>

/// A wide rounded button (at least 343×48, radius 30) with a black label at 16.
class CustomBtnWidget : public QAbstractButton {
    Q_OBJECT
public:
    CustomBtnWidget(const QString &label, std::function<void()> onPressed, QColor color = QColor(Palette::accent),
        QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {343, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // May be empty; a click then does nothing.
    std::function<void()> m_onPressed;
    QColor m_color;
};
