/*
 * Declares a square icon widget with its own press tracking: the mouse handlers keep the pressed
 * state, and painting reads it.
 */
#pragma once

#include "design/app_icon.h"
#include <QColor>
#include <QWidget>

/// A borderless icon button: an icon centred in a square tap area.
class GlyphButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor colour READ colour WRITE setColour)
public:
    GlyphButton(IconName glyph, qreal iconSize, QColor colour, int side, QWidget *parent = nullptr);

    IconName glyph() const { return m_glyph; }
    QColor colour() const { return m_colour; }
    void setGlyph(IconName glyph);
    void setColour(const QColor &colour);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    IconName m_glyph;
    qreal m_iconSize;
    QColor m_colour;
    // True from a left press until the left release, wherever the pointer is by then.
    bool m_pressed = false;
};
